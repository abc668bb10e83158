#pragma once

// The page the login window shows instead of the login page when the help desk's address in a
// settings file or a policy does not parse: what is wrong, and the file, section and key (or the
// policy's key and value) to fix, in Chinese (the language of the window's caption) and in
// English. It is made here and shown from memory, so it needs no help desk and loads nothing.

#include "common/ServerAddress.h"
#include "common/Settings.h"

#include <string>

namespace loginwindow {

// The page's title, which the login watch copies into the window's caption.
inline constexpr const char* kAddressNoticeTitle = "服务器地址有误 - Help desk address not valid";

// `place` is what holds the value: the settings file, as the user finds it on this machine, or
// for an address set by policy the registry key, which the page then names instead.
std::string addressNoticePage(common::AddressFault fault, const std::string& value,
                              const std::string& place, common::AddressSource source);

} // namespace loginwindow

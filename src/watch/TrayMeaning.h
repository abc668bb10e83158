#pragma once

// The tray icon's meaning in words, for trays that read it out apart from the tip (a screen
// reader on a StatusNotifierItem host): what the agent sees in the picture, put in words. The
// duty state's steady grey picture comes first, as it does in the tray; then a blinking alert;
// else the client listens as normal.

#include "DutyWatch.h"

#include <string>

namespace watch {

inline constexpr const char* kMeaningNormal = "在线客服客户端 - Help desk client, on duty";
inline constexpr const char* kMeaningVisitor = "有访客等待 - Visitor waiting";
inline constexpr const char* kMeaningSignedOut = "已退出登录 - Signed out";
inline constexpr const char* kMeaningOutOfContact = "无法连接客服系统 - Help desk unreachable";

// `blinking`: the blink timer runs, an alert is on.
std::string trayMeaning(DutyState state, bool blinking);

} // namespace watch

/*
 * Holds the URL paths and cookie names in one place, so that links, form actions and redirects
 * agree on them. The page paths spell out the folder in full, so a change to kBasePath alone does
 * not move them.
 */
#pragma once

#include <string_view>

namespace helpdesk {

// Every page lives in the application folder the client addresses.
inline constexpr std::string_view kBasePath = "/Lumrek/";

inline constexpr std::string_view kLoginPage = "/Lumrek/kflogin.asp";
inline constexpr std::string_view kAdminPage = "/Lumrek/kfadmin.asp";
inline constexpr std::string_view kMainPage = "/Lumrek/main.asp";
inline constexpr std::string_view kPollPage = "/Lumrek/l.asp";
inline constexpr std::string_view kLogoutPage = "/Lumrek/logout.asp";
inline constexpr std::string_view kChatPage = "/Lumrek/chat.asp";

inline constexpr std::string_view kSessionCookie = "kfsession";
inline constexpr std::string_view kLoginCookie = "kflogin";
inline constexpr std::string_view kVisitorCookie = "kfvisitor";

} // namespace helpdesk

/*
 * Builds the notice page as one HTML string from a fault, the rejected value and the place that
 * holds it. The fault picks the reason in Chinese and English, and the source picks the
 * instruction: ask an administrator for a policy, edit the file's section and key otherwise. Both
 * languages go into a single page with its style inline. The value and the place are escaped
 * first, so that characters such as < in them show as text.
 */
#include "AddressNotice.h"

#include "common/Html.h"
#include "common/Settings.h"
#include "toolkit/Text.h"

namespace loginwindow {

namespace {

// The value is shown so the agent can see what the file says; a value too long to read is cut.
constexpr std::size_t kShownValueCharacters = 120;

// Both members point to string literals, so a returned copy stays valid after explain() ends.
struct Explanation {
    const char* chinese;
    const char* english;
};

Explanation explain(common::AddressFault fault) {
    using common::AddressFault;
    switch (fault) {
    case AddressFault::TooLong:
        return {"地址超过 2000 个字符。", "The address is longer than 2,000 characters."};
    case AddressFault::Spaces:
        return {"地址中含有空格或控制字符。",
                "The address contains a space or a control character."};
    case AddressFault::UnknownScheme:
        return {"地址只能以 http:// 或 https:// 开头，或只写主机名。",
                "The address must begin with http:// or https://, or name only the host."};
    case AddressFault::UserInfo:
        return {"地址中不能含有用户名或密码（用户:密码@）。",
                "The address must not hold a user name or password (user:password@)."};
    case AddressFault::EmptyHost:
        return {"地址中没有主机名。", "The address names no host."};
    case AddressFault::BadHost:
        return {"主机名中含有主机名不能有的字符。",
                "The host name holds a character that host names cannot have."};
    case AddressFault::BadPort:
        return {"端口必须是 1 到 65535 之间的数字。", "The port must be a number from 1 to 65535."};
    case AddressFault::BadFolder:
        return {"文件夹中不能含有 ?、# 或 ASCII 以外的字符。",
                "The folder must not hold ?, # or characters outside ASCII."};
    case AddressFault::None:
        break;
    }
    // None ends up here, and so would a fault added to the enum without a case above.
    return {"地址无效。", "The address is not valid."};
}

} // namespace

std::string addressNoticePage(common::AddressFault fault, const std::string& value,
                              const std::string& place, common::AddressSource source) {
    const Explanation why = explain(fault);
    // Cut before the escaping further down, so the limit applies to the value's own text and no
    // escaped character is split in half.
    std::string shown = toolkit::text::left(value, kShownValueCharacters);
    // The prefix is shorter only when something was cut, so a value of exactly 120 characters gets
    // no ellipsis.
    if (shown.size() < value.size()) {
        shown += "…";
    }
    const std::string where = "<code>" + common::escapedHtml(place) + "</code>";
    const std::string key = std::string("<code>") + common::kAddressKey + "</code>";
    std::string chineseFix;
    std::string englishFix;
    if (source == common::AddressSource::Policy) {
        // An agent cannot change a policy: the page sends them to whoever sets it.
        chineseFix = "请联系管理员修改策略 " + where + " 中的 " + key + " 值，然后重新启动客户端。";
        englishFix = "Ask your administrator to fix the value " + key + " of the policy " + where +
                     ", then start the client again.";
    } else {
        const std::string section = std::string("<code>[") + common::kServerSection + "]</code>";
        chineseFix =
            "请修改文件 " + where + " 中 " + section + " 节的 " + key + " 项，然后重新启动客户端。";
        englishFix = "Fix the key " + key + " in section " + section + " of " + where +
                     ", then start the client again.";
    }
    // The login watch copies the title into the caption and searches it for the login marker, so
    // the title must not contain that marker, or this notice would pass for a login.
    return std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">") +
           "<title>" + kAddressNoticeTitle + "</title>" +
           "<style>body{font:13px sans-serif;margin:8px}h1{font-size:15px;margin:0 0 6px}"
           "p{margin:4px 0}code{word-break:break-all}</style></head><body>" +
           "<h1>服务器地址有误</h1><p>" + why.chinese + "</p>" + "<p>" + chineseFix + "</p>" +
           "<p>" + key + "=" + "<code>" + common::escapedHtml(shown) + "</code></p>" +
           "<div lang=\"en\"><h1>Help desk address not valid</h1><p>" + why.english + "</p>" +
           "<p>" + englishFix + "</p></div></body></html>\n";
}

} // namespace loginwindow

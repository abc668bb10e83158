/*
 * Builds the page for an HTTP error from the status and a fixed Chinese text, with a link back to
 * the login page.
 */
#include "PageLayout.h"
#include "Pages.h"
#include "Paths.h"

namespace helpdesk {

namespace {

std::string_view describe(int status) {
    switch (status) {
    case 400:
        return "请求无效。";
    case 403:
        return "禁止访问。";
    case 404:
        return "页面不存在。";
    case 413:
        return "提交的内容过大。";
    case 414:
        return "地址过长。";
    case 429:
        return "请求过于频繁，请稍后再试。";
    // Statuses without a text of their own go by range: 503 reads as a server error, 405 as a
    // request that cannot be handled.
    default:
        return status >= 500 ? "服务器内部错误。" : "无法处理该请求。";
    }
}

} // namespace

std::string errorPage(int status) {
    const auto text = std::string(describe(status));
    const auto body = "<h1>" + std::to_string(status) + " " + text + "</h1>\n<p><a href=\"" +
                      std::string(kLoginPage) + "\">返回登录页</a></p>\n";
    return renderPage({"错误 " + std::to_string(status), body});
}

} // namespace helpdesk

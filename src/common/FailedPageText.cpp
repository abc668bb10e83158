/*
 * Turns a LoadFailure into the page shown in place of the missing one and into the line for the
 * support log. Both go through reasonFor, which picks the wording by failure.error and names the
 * host that hostOf cuts from the address. The page takes the two sentences, the log line the short
 * phrase and the address without its query. Nothing is kept between calls.
 */
#include "FailedPageText.h"

#include "Html.h"

namespace common {

namespace {

// The host inside chinese and english is already escaped, so both go into the page as they are;
// escaping them again would show the references as text. log is plain text and leaves the host to
// the address in the log line.
struct Reason {
    std::string chinese;
    std::string english;
    std::string log;
};

Reason reasonFor(const toolkit::LoadFailure& failure, const std::string& host) {
    using toolkit::LoadError;
    const std::string h = escapedHtml(host);
    switch (failure.error) {
    case LoadError::CannotConnect:
        return {"无法连接到 " + h + "。", "Cannot connect to " + h + ".", "cannot connect"};
    case LoadError::NameNotResolved:
        return {"找不到服务器 " + h + "：这个名称无法解析。",
                "The name " + h + " does not resolve to a server.", "the name does not resolve"};
    case LoadError::TimedOut:
        return {h + " 没有及时应答（超时）。", h + " did not answer in time.", "timed out"};
    case LoadError::CertificateUntrusted:
        return {h + " 的证书不受信任，无法建立安全连接。请联系系统管理员。",
                "The certificate of " + h +
                    " is not trusted, so no secure connection can be made. Ask your "
                    "administrator.",
                "the certificate is not trusted"};
    case LoadError::ErrorAnswer: {
        const std::string status = std::to_string(failure.status);
        return {h + " 的服务器返回了错误（HTTP " + status + "）。",
                "The server " + h + " answered with an error (HTTP " + status + ").",
                "the server answered " + status};
    }
    case LoadError::Other:
        break;
    }
    // Other breaks out of the switch to here, and so does a value without a case, so a reason is
    // returned for both.
    return {"无法从 " + h + " 打开页面。", "The page from " + h + " could not be loaded.",
            "the load failed"};
}

} // namespace

std::string hostOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    // A user name and password before the host are nobody's business on the page.
    const std::size_t at = authority.rfind('@');
    return at == std::string::npos ? authority : authority.substr(at + 1);
}

std::string withoutQuery(const std::string& url) {
    // With neither mark the position is npos, and substr then keeps the whole address.
    return url.substr(0, url.find_first_of("?#"));
}

std::string failedPageHtml(const toolkit::LoadFailure& failure, int retrySeconds) {
    const Reason why = reasonFor(failure, hostOf(failure.url));
    const std::string seconds = std::to_string(retrySeconds);
    return std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">") +
           "<title>" + kFailedPageTitle + "</title>" +
           // The login window's browser runs a few pixels past the window's right edge.
           "<style>body{font:13px sans-serif;margin:8px 16px 8px 8px}"
           "h1{font-size:15px;margin:0 0 6px}"
           "p{margin:4px 0;word-break:break-all}</style></head><body>" +
           "<h1>无法打开页面</h1><p>" + why.chinese + "</p><p>每 " + seconds +
           " 秒自动重试一次；按 F5 立即重试。</p>" +
           "<div lang=\"en\"><h1>Page not available</h1><p>" + why.english +
           "</p><p>Trying again every " + seconds + " seconds; press F5 to try now.</p></div>" +
           "</body></html>\n";
}

std::string failedPageLogLine(const toolkit::LoadFailure& failure, int retrySeconds) {
    return "page not loaded: " + withoutQuery(failure.url) + " (" +
           reasonFor(failure, hostOf(failure.url)).log + "); trying again every " +
           std::to_string(retrySeconds) + " s";
}

} // namespace common

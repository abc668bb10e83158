/*
 * Plays a browser for the tests. Each request carries the cookies in the jar, and each answer
 * passes through `absorb`, which updates the jar before the test sees the result. The form helpers
 * first load the page for its token and then post with it, so cookie and token belong together.
 * Failed requests come back as values no real answer gives, or as an empty token, rather than as
 * exceptions.
 */
#include "TestBrowser.h"

#include <regex>

namespace helpdesk::test {

TestBrowser::TestBrowser(int port) : m_client("127.0.0.1", port) {
    // Successive requests share one connection, which the tests that count connections rely on.
    m_client.set_keep_alive(true);
}

httplib::Result TestBrowser::get(const std::string& target) {
    auto result = m_client.Get(target.c_str(), cookieHeader());
    absorb(result);
    return result;
}

httplib::Result TestBrowser::post(const std::string& target, const httplib::Params& fields) {
    auto result = m_client.Post(target.c_str(), cookieHeader(), fields);
    absorb(result);
    return result;
}

httplib::Result TestBrowser::postRaw(const std::string& target, const std::string& body,
                                     const std::string& contentType) {
    auto result = m_client.Post(target.c_str(), cookieHeader(), body, contentType.c_str());
    absorb(result);
    return result;
}

std::string TestBrowser::formToken(const std::string& page) {
    const auto result = get(page);
    // An empty token is returned both when there is no answer and when the page has no such field;
    // a post made with it then shows the failure in its status.
    return result ? csrfFieldOf(result->body) : std::string();
}

bool TestBrowser::login(const std::string& name, const std::string& password) {
    const auto token = formToken("/Lumrek/kflogin.asp");
    const auto result =
        post("/Lumrek/kflogin.asp", {{"name", name}, {"password", password}, {"csrf", token}});
    // The status alone does not count as success: a redirect to any other page gives false.
    return result && result->status == 303 &&
           result->get_header_value("Location") == "/Lumrek/kfadmin.asp";
}

int TestBrowser::writeAsVisitor(const std::string& name, const std::string& message) {
    const auto token = formToken("/Lumrek/chat.asp");
    const auto result =
        post("/Lumrek/chat.asp", {{"name", name}, {"message", message}, {"csrf", token}});
    // No HTTP status is negative, so -1 cannot be taken for an answer.
    return result ? result->status : -1;
}

std::string TestBrowser::poll() {
    const auto result = get("/Lumrek/l.asp?jsuserid=");
    // Not empty, because an empty body is a valid poll answer and a lost connection must not look
    // like one.
    return result ? result->body : "(no answer)";
}

std::optional<std::string> TestBrowser::cookie(const std::string& name) const {
    const auto found = m_cookies.find(name);
    if (found == m_cookies.end()) {
        return std::nullopt;
    }
    return found->second;
}

void TestBrowser::setCookie(const std::string& name, const std::string& value) {
    m_cookies[name] = value;
}

httplib::Headers TestBrowser::cookieHeader() const {
    if (m_cookies.empty()) {
        return {};
    }
    std::string header;
    for (const auto& [name, value] : m_cookies) {
        // Two cookies give `a=1; b=2`, in the order of their names, as the map sorts them.
        header += (header.empty() ? "" : "; ") + name + "=" + value;
    }
    return {{"Cookie", header}};
}

void TestBrowser::absorb(const httplib::Result& result) {
    // Cleared even when the request failed, so the list never shows cookies of an earlier answer.
    m_lastSetCookies.clear();
    if (!result) {
        return;
    }
    const auto count = result->get_header_value_count("Set-Cookie");
    for (std::size_t i = 0; i < count; ++i) {
        const auto header = result->get_header_value("Set-Cookie", i);
        m_lastSetCookies.push_back(header);
        const auto equals = header.find('=');
        const auto end = header.find(';');
        const auto name = header.substr(0, equals);
        // For `kfsession=abc; Path=/` the equals sign is at 9 and the semicolon at 13, so three
        // characters from 10 on are taken. Without a semicolon `end` is `npos` and the value runs
        // to the end of the header.
        const auto value = header.substr(equals + 1, end - equals - 1);
        // A server deletes a cookie by sending it with a lifetime of zero. Other attributes, such
        // as the path, are ignored.
        if (header.find("Max-Age=0") != std::string::npos) {
            m_cookies.erase(name);
        } else {
            m_cookies[name] = value;
        }
    }
}

std::string csrfFieldOf(const std::string& html) {
    // Matches only when `value` directly follows `name`, both in double quotes; a page that orders
    // them otherwise yields an empty token.
    static const std::regex field(R"re(name="csrf" value="([^"]*)")re");
    std::smatch match;
    return std::regex_search(html, match, field) ? match[1].str() : std::string();
}

std::string titleOf(const std::string& html) {
    const auto start = html.find("<title>");
    const auto end = html.find("</title>");
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    // 7 is the length of `<title>`. In `<title>AB</title>` the end tag is at 9, which leaves 9 - 0
    // - 7 = 2 characters.
    return html.substr(start + 7, end - start - 7);
}

} // namespace helpdesk::test

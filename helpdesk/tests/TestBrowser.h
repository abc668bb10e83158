#pragma once

#include <httplib.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace helpdesk::test {

// An HTTP client with a cookie jar, enough of a browser for the help desk's pages. It follows no
// redirects, so that tests see them.
class TestBrowser {
public:
    explicit TestBrowser(int port);

    httplib::Result get(const std::string& target);
    httplib::Result post(const std::string& target, const httplib::Params& fields);
    httplib::Result postRaw(const std::string& target, const std::string& body,
                            const std::string& contentType);

    // Loads the page and returns the form token in it.
    std::string formToken(const std::string& page);
    // Posts the login form; true when the server answers with the way to the management page.
    bool login(const std::string& name, const std::string& password);
    // Posts the visitor form of chat.asp; the status of the answer.
    int writeAsVisitor(const std::string& name, const std::string& message);
    // The poll answer's body, sent the way the client sends it.
    std::string poll();

    std::optional<std::string> cookie(const std::string& name) const;
    void setCookie(const std::string& name, const std::string& value);
    // The Set-Cookie headers of the last answer.
    const std::vector<std::string>& lastSetCookies() const { return m_lastSetCookies; }

private:
    httplib::Headers cookieHeader() const;
    void absorb(const httplib::Result& result);

    httplib::Client m_client;
    std::map<std::string, std::string> m_cookies;
    std::vector<std::string> m_lastSetCookies;
};

// The value of the hidden csrf field in a page; empty when there is none.
std::string csrfFieldOf(const std::string& html);

// The text between <title> and </title>.
std::string titleOf(const std::string& html);

} // namespace helpdesk::test

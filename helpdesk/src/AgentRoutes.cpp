/*
 * Serves the agents' side of the help desk over HTTP. install() binds each path to a handler, and
 * the handlers share nothing but the HelpDesk, through which they reach sessions, agents, chat,
 * throttle and CSRF tokens. A login turns a name and password into a session cookie, and the pages
 * behind it look that cookie up again with currentAgent on each request. Requests without a
 * session go to the login page, except for the poll, which has an answer of its own. Posts must
 * carry a CSRF token that fits their cookie before they change anything.
 */
#include "AgentRoutes.h"

#include "AgentSession.h"
#include "CookieTokens.h"
#include "Cookies.h"
#include "FormInput.h"
#include "HelpDesk.h"
#include "Pages.h"
#include "PasswordHasher.h"
#include "Paths.h"
#include "Responses.h"
#include "Tokens.h"

#include <charconv>
#include <httplib.h>

namespace helpdesk {

namespace {

// The poll answer stays below what the client reads of it (5000 bytes), so that every waiting
// message up to this size still makes the answer longer.
constexpr std::size_t kPollAnswerLimit = 4096;
// "v1 m1" and its line break.
constexpr std::size_t kShortestPollLine = 6;
// The conversation page shows this many of the latest messages; older ones are left out.
constexpr std::size_t kConversationLength = 100;
constexpr std::size_t kAnsweredVisitorsShown = 10;

// Accepts a positive decimal number that fills the whole text. "12" gives 12, while "", "12x",
// "+5", "0", "-3" and a number too large for 64 bits give nothing.
std::optional<std::int64_t> parseId(const std::string& text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// Visitor 3 with message 17 gives "v3 m17" and a line break.
std::string pollLine(const WaitingMessage& message) {
    return "v" + std::to_string(message.visitorId) + " m" + std::to_string(message.id) + "\n";
}

} // namespace

AgentRoutes::AgentRoutes(HelpDesk& desk) : m_desk(desk) {}

// The handlers capture this, so the object and its HelpDesk must outlive the server's use of them.
void AgentRoutes::install(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    server.Get(std::string(kLoginPage),
               [this](const Request& req, Response& res) { showLogin(req, res); });
    server.Post(std::string(kLoginPage),
                [this](const Request& req, Response& res) { submitLogin(req, res); });
    server.Get(std::string(kAdminPage),
               [this](const Request& req, Response& res) { showAdmin(req, res); });
    server.Get(std::string(kMainPage),
               [this](const Request& req, Response& res) { showMain(req, res); });
    server.Post(std::string(kMainPage),
                [this](const Request& req, Response& res) { submitReply(req, res); });
    server.Get(std::string(kPollPage),
               [this](const Request& req, Response& res) { answerPoll(req, res); });
    server.Post(std::string(kLogoutPage),
                [this](const Request& req, Response& res) { logout(req, res); });
}

// Each login form carries a CSRF token derived from the login cookie's token, which is made here
// if the browser has none. submitLogin checks the two against each other, so both have to go out
// in the same response.
void AgentRoutes::sendLoginForm(const httplib::Request& request, httplib::Response& response,
                                int status, const std::string& name, const std::string& error) {
    const auto token = cookieTokenOrNew(request, response, kLoginCookie);
    sendHtml(response,
             loginPage({m_desk.csrf().tokenFor(CsrfGuard::Purpose::Login, token), name, error}),
             status);
}

void AgentRoutes::showLogin(const httplib::Request& request, httplib::Response& response) {
    if (currentAgent(m_desk, request)) {
        redirectTo(response, kAdminPage);
        return;
    }
    sendLoginForm(request, response, 200, "", "");
}

// Checks run from cheap to costly: the CSRF token, the form of the fields, the throttle, and only
// then the password. Each failed check sends the login form again with its own message. Only a
// wrong name or password counts as a failure for the throttle.
void AgentRoutes::submitLogin(const httplib::Request& request, httplib::Response& response) {
    const auto loginToken = cookieToken(request, kLoginCookie);
    if (!loginToken ||
        !m_desk.csrf().verify(CsrfGuard::Purpose::Login, *loginToken, formField(request, "csrf"))) {
        sendLoginForm(request, response, 403, "", "页面已过期，请重新登录。");
        return;
    }
    const auto name = formField(request, "name");
    const auto password = formField(request, "password");
    const auto nameProblem = checkField(name, kNameRule);
    const auto passwordProblem = checkField(password, kPasswordRule);
    // Missing fields are tested before other problems, so an empty password beside an overlong
    // name is reported as missing.
    if (nameProblem == FieldProblem::Missing || passwordProblem == FieldProblem::Missing) {
        sendLoginForm(request, response, 400, name, "请输入用户名和密码。");
        return;
    }
    if (nameProblem != FieldProblem::None || passwordProblem != FieldProblem::None) {
        sendLoginForm(request, response, 400, "", "用户名或密码格式不正确。");
        return;
    }
    // Asked before the password is verified, so an attempt during the wait costs no hashing, and
    // even the right password is refused until the wait is over.
    if (const auto wait = m_desk.throttle().secondsUntilAllowed(name); wait > 0) {
        response.set_header("Retry-After", std::to_string(wait));
        sendLoginForm(request, response, 429, name,
                      "登录失败次数过多，请 " + std::to_string(wait) + " 秒后再试。");
        return;
    }
    const auto agent = m_desk.agents().findByName(name);
    bool valid = false;
    if (agent) {
        valid = verifyPassword(agent->passwordHash, password);
    } else {
        // An unknown name goes through a password check too, so that the response time does not
        // tell which names exist. The result is not used: valid stays false, and the visitor sees
        // the same message as for a wrong password.
        verifyAgainstDecoy(password);
    }
    if (!valid) {
        m_desk.throttle().recordFailure(name);
        sendLoginForm(request, response, 200, name, "用户名或密码错误。");
        return;
    }
    m_desk.throttle().recordSuccess(name);
    // The new cookie replaces the old one in the browser, so the session it named is ended here;
    // otherwise it would stay live with nobody using it.
    if (const auto previous = cookieToken(request, kSessionCookie)) {
        m_desk.sessions().remove(*previous);
    }
    // Every login gets a fresh token, so a token set in the browser beforehand never becomes a
    // logged-in one.
    const auto token = randomToken();
    m_desk.sessions().create(token, agent->id);
    response.set_header("Set-Cookie", setCookie(kSessionCookie, token, overTls(request)));
    redirectTo(response, kAdminPage);
}

void AgentRoutes::showAdmin(const httplib::Request& request, httplib::Response& response) {
    const auto session = currentAgent(m_desk, request);
    if (!session) {
        redirectTo(response, kLoginPage);
        return;
    }
    sendHtml(response,
             adminPage({session->agentName, m_desk.chat().waitingVisitors(session->agentId).size(),
                        m_desk.csrf().tokenFor(CsrfGuard::Purpose::Session, session->token)}));
}

// Without a visitor parameter this shows the lists of waiting and answered visitors; with one it
// shows that visitor's conversation and the reply form.
void AgentRoutes::showMain(const httplib::Request& request, httplib::Response& response) {
    const auto session = currentAgent(m_desk, request);
    if (!session) {
        redirectTo(response, kLoginPage);
        return;
    }
    if (!request.has_param("visitor")) {
        sendHtml(
            response,
            mainPage({session->agentName, m_desk.chat().waitingVisitors(session->agentId),
                      m_desk.chat().answeredVisitors(session->agentId, kAnsweredVisitorsShown)}));
        return;
    }
    const auto visitorId = parseId(request.get_param_value("visitor"));
    // A malformed id and an unknown visitor both end in the 404 below.
    const auto visitor = visitorId ? m_desk.chat().visitorById(*visitorId) : std::nullopt;
    if (!visitor) {
        response.status = 404;
        return;
    }
    sendHtml(response,
             conversationPage({session->agentName, *visitor,
                               m_desk.chat().conversation(visitor->id, kConversationLength),
                               m_desk.csrf().tokenFor(CsrfGuard::Purpose::Session, session->token),
                               "", ""}));
}

// Stores an agent's reply. The session, the CSRF token and the visitor are checked before the
// text, since a text error shows the conversation page again and needs all three.
void AgentRoutes::submitReply(const httplib::Request& request, httplib::Response& response) {
    const auto session = currentAgent(m_desk, request);
    if (!session) {
        redirectTo(response, kLoginPage);
        return;
    }
    const auto csrf = m_desk.csrf().tokenFor(CsrfGuard::Purpose::Session, session->token);
    if (!m_desk.csrf().verify(CsrfGuard::Purpose::Session, session->token,
                              formField(request, "csrf"))) {
        response.status = 403;
        return;
    }
    const auto visitorId = parseId(formField(request, "visitor"));
    const auto visitor = visitorId ? m_desk.chat().visitorById(*visitorId) : std::nullopt;
    if (!visitor) {
        response.status = 404;
        return;
    }
    const auto message = formField(request, "message");
    if (const auto problem = checkField(message, kMessageRule); problem != FieldProblem::None) {
        const auto error = problem == FieldProblem::TooLong
                               ? "回复不能超过 " + std::to_string(kMessageLimit) + " 个字。"
                               : std::string("请输入回复内容。");
        // The agent gets the text back to correct it, unless it is malformed, in which case the
        // field comes back empty.
        const auto draft = problem == FieldProblem::Malformed ? std::string() : message;
        sendHtml(response,
                 conversationPage({session->agentName, *visitor,
                                   m_desk.chat().conversation(visitor->id, kConversationLength),
                                   csrf, error, draft}),
                 400);
        return;
    }
    m_desk.chat().answer(visitor->id, session->agentId, message);
    // Redirecting instead of rendering here keeps a browser reload from posting the reply again.
    redirectTo(response, kMainPage);
}

// Lists the waiting messages one per line, oldest first, and stops at the first line that would
// take the answer over the limit, so it holds whole lines only and the newest messages are the
// ones dropped.
void AgentRoutes::answerPoll(const httplib::Request& request, httplib::Response& response) {
    const auto session = currentAgent(m_desk, request);
    if (!session) {
        sendPollWithoutSession(response);
        return;
    }
    std::string answer;
    // No line is shorter than 6 bytes, so 4096 / 6 = 682 messages are as many as could fit, and
    // the query need not fetch more.
    for (const auto& message :
         m_desk.chat().waitingMessages(session->agentId, kPollAnswerLimit / kShortestPollLine)) {
        auto line = pollLine(message);
        if (answer.size() + line.size() > kPollAnswerLimit) {
            break;
        }
        answer += line;
    }
    sendPollAnswer(response, std::move(answer));
}

void AgentRoutes::logout(const httplib::Request& request, httplib::Response& response) {
    const auto session = currentAgent(m_desk, request);
    if (!session) {
        redirectTo(response, kLoginPage);
        return;
    }
    if (!m_desk.csrf().verify(CsrfGuard::Purpose::Session, session->token,
                              formField(request, "csrf"))) {
        response.status = 403;
        return;
    }
    // The session is removed on the server as well as the cookie in the browser, so a kept copy of
    // the cookie no longer works.
    m_desk.sessions().remove(session->token);
    response.set_header("Set-Cookie", clearCookie(kSessionCookie, overTls(request)));
    redirectTo(response, kLoginPage);
}

} // namespace helpdesk

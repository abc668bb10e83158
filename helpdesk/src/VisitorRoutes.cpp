/*
 * Serves the visitor's chat page and takes the messages posted from it. The visitor cookie ties
 * the two together: showChat() puts a CSRF token made from it into the page, and submitMessage()
 * checks that token before it looks at the fields. A refused post is answered with the page and an
 * error, an accepted one with a redirect back to showChat().
 */
#include "VisitorRoutes.h"

#include "CookieTokens.h"
#include "FormInput.h"
#include "HelpDesk.h"
#include "Pages.h"
#include "Paths.h"
#include "Responses.h"

#include <httplib.h>

namespace helpdesk {

namespace {

constexpr std::size_t kConversationLength = 50;

// The limit matters only for a text that is too long. FieldProblem::None gives an empty string.
std::string describe(FieldProblem problem, std::string_view field, std::size_t limit) {
    switch (problem) {
    case FieldProblem::Missing:
        return "请填写" + std::string(field) + "。";
    case FieldProblem::TooLong:
        return std::string(field) + "不能超过 " + std::to_string(limit) + " 个字。";
    case FieldProblem::Malformed:
        return std::string(field) + "含有无法处理的字符。";
    case FieldProblem::None:
        break;
    }
    return "";
}

} // namespace

VisitorRoutes::VisitorRoutes(HelpDesk& desk) : m_desk(desk) {}

// The handlers capture this, so the object has to live as long as the server can call them.
void VisitorRoutes::install(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    server.Get(std::string(kChatPage),
               [this](const Request& req, Response& res) { showChat(req, res); });
    server.Post(std::string(kChatPage),
                [this](const Request& req, Response& res) { submitMessage(req, res); });
}

void VisitorRoutes::showChat(const httplib::Request& request, httplib::Response& response) {
    const auto token = cookieTokenOrNew(request, response, kVisitorCookie);
    ChatView view;
    view.csrf = m_desk.csrf().tokenFor(CsrfGuard::Purpose::Visitor, token);
    view.sent = request.has_param("sent");
    // A token that matches no visitor leaves the name and the messages empty, and the page is
    // shown all the same.
    if (const auto visitor = m_desk.chat().visitorByToken(token)) {
        view.name = visitor->name;
        view.messages = m_desk.chat().conversation(visitor->id, kConversationLength);
    }
    sendHtml(response, chatPage(view));
}

void VisitorRoutes::submitMessage(const httplib::Request& request, httplib::Response& response) {
    const auto token = cookieToken(request, kVisitorCookie);
    // The missing cookie is tested first, since verify() dereferences the token.
    if (!token ||
        !m_desk.csrf().verify(CsrfGuard::Purpose::Visitor, *token, formField(request, "csrf"))) {
        // The page needs a CSRF token that fits the cookie the browser will send next, so it is
        // made from the token returned here. The posted text is not carried over.
        const auto fresh = cookieTokenOrNew(request, response, kVisitorCookie);
        ChatView view;
        view.csrf = m_desk.csrf().tokenFor(CsrfGuard::Purpose::Visitor, fresh);
        view.error = "页面已过期，请重新发送。";
        sendHtml(response, chatPage(view), 403);
        return;
    }
    const auto name = formField(request, "name");
    const auto message = formField(request, "message");
    const auto nameProblem = checkField(name, kNameRule);
    const auto messageProblem = checkField(message, kMessageRule);
    if (nameProblem != FieldProblem::None || messageProblem != FieldProblem::None) {
        ChatView view;
        view.csrf = m_desk.csrf().tokenFor(CsrfGuard::Purpose::Visitor, *token);
        // One problem is shown at a time, the name's before the message's.
        view.error = nameProblem != FieldProblem::None
                         ? describe(nameProblem, "称呼", kNameLimit)
                         : describe(messageProblem, "留言", kMessageLimit);
        // A text that cannot be shown is not offered back for editing.
        view.name = nameProblem == FieldProblem::Malformed ? std::string() : name;
        view.draft = messageProblem == FieldProblem::Malformed ? std::string() : message;
        sendHtml(response, chatPage(view), 400);
        return;
    }
    // Reached only with a verified token and both fields within their rules.
    m_desk.chat().postFromVisitor(*token, name, message);
    // Redirecting after the post keeps a page reload from sending the message again; showChat()
    // looks only for the presence of "sent", not its value.
    redirectTo(response, std::string(kChatPage) + "?sent=1");
}

} // namespace helpdesk

/*
 * Builds the visitor's page from a ChatView: a notice after sending, the conversation so far, and
 * the form for the next message. After an error the form comes back with the name and draft
 * already typed.
 */
#include "FormInput.h"
#include "Html.h"
#include "PageLayout.h"
#include "Pages.h"
#include "Paths.h"

namespace helpdesk {

std::string chatPage(const ChatView& view) {
    std::string body = "<h1>Orvane在线客服 · 留言</h1>\n";
    if (view.sent) {
        body += "<p class=\"notice\">已发送，客服会尽快回复。</p>\n";
    }
    // The refresh link belongs to the conversation, so a visitor without messages sees only the
    // form.
    if (!view.messages.empty()) {
        body += renderMessages(view.messages, "我") + "<p><a href=\"" + std::string(kChatPage) +
                "\">刷新，查看回复</a></p>\n";
    }
    // Name and draft are visitor input and are escaped before they go into the markup. The length
    // limits and required marks act only in the browser; a request made without this form is not
    // held to them.
    body += errorLine(view.error) + "<form method=\"post\" action=\"" + std::string(kChatPage) +
            "\">\n" + hiddenField("csrf", view.csrf) +
            "<table class=\"form\">\n"
            "<tr><td class=\"label\"><label for=\"name\">您的称呼</label></td>"
            "<td><input type=\"text\" id=\"name\" name=\"name\" maxlength=\"" +
            std::to_string(kNameLimit) + "\" value=\"" + escapeHtml(view.name) +
            "\" required></td></tr>\n</table>\n"
            "<textarea name=\"message\" maxlength=\"" +
            std::to_string(kMessageLimit) + "\" placeholder=\"请输入留言内容\" required>" +
            escapeHtml(view.draft) +
            "</textarea>\n<button type=\"submit\">发送</button>\n</form>\n";
    return renderPage({"在线客服 - 访客留言", body});
}

} // namespace helpdesk

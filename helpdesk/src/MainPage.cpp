/*
 * Builds the HTML of the agent's list of visitors and of the reply page for one conversation. Both
 * pages are assembled as strings from a view the caller has filled, and renderPage() wraps the
 * result. Visitor names, message snippets and drafts pass through escapeHtml() on their way into
 * the body, while the link helper inserts its arguments as they stand.
 */
#include "FormInput.h"
#include "Html.h"
#include "PageLayout.h"
#include "Pages.h"
#include "Paths.h"
#include "Utf8.h"

namespace helpdesk {

namespace {

constexpr std::size_t kSnippetLength = 40;

// Cuts before escaping, so that the cut cannot fall inside an entity such as &amp;. The ellipsis
// depends on the unescaped sizes, since escaping can make a shortened text longer than the
// original.
std::string snippet(std::string_view text) {
    const auto head = firstCodePoints(text, kSnippetLength);
    return escapeHtml(head) + (head.size() < text.size() ? "…" : "");
}

// Label and attributes go in unescaped, so pass only fixed markup; attributes must begin with a
// space to stand apart from the href.
std::string visitorLink(std::int64_t visitorId, std::string_view label,
                        std::string_view attributes = {}) {
    return "<a href=\"" + std::string(kMainPage) + "?visitor=" + std::to_string(visitorId) + "\"" +
           std::string(attributes) + ">" + std::string(label) + "</a>";
}

std::string visitorList(const std::vector<VisitorSummary>& visitors, std::string_view linkLabel,
                        std::string_view emptyText) {
    if (visitors.empty()) {
        return "<p class=\"muted\">" + std::string(emptyText) + "</p>\n";
    }
    std::string html = "<ul class=\"list\">\n";
    for (const auto& visitor : visitors) {
        html += "<li><span class=\"who\">" + escapeHtml(visitor.name) + "</span> <span " +
                "class=\"muted\">" + formatTime(visitor.lastActivity);
        // A visitor with nothing waiting gets no count, so both lists can share this function.
        if (visitor.waitingCount > 0) {
            html += " · " + std::to_string(visitor.waitingCount) + " 条未回复";
        }
        html += "</span> " + visitorLink(visitor.id, linkLabel) + "\n<div class=\"snippet\">" +
                snippet(visitor.lastMessage) + "</div></li>\n";
    }
    return html + "</ul>\n";
}

} // namespace

std::string mainPage(const MainView& view) {
    std::string body = "<h1>工作台</h1>\n<p>当前登录：<b>" + escapeHtml(view.agentName) +
                       "</b> · <a href=\"" + std::string(kAdminPage) + "\">管理端</a></p>\n" +
                       "<h2>等待回复（" + std::to_string(view.waiting.size()) + "）</h2>\n" +
                       visitorList(view.waiting, "回复", "暂无等待的访客。") + "<h2>已接待</h2>\n" +
                       visitorList(view.answered, "查看", "暂无。");
    return renderPage({"客服工作台 - " + view.agentName, body, kMainPageRefreshSeconds});
}

// The reply page does not reload itself: a reload would throw away what the agent is typing.
// Like a real help desk's, it can open the conversation in a window of its own, so that an agent
// keeps several visitors in sight beside the list.
std::string conversationPage(const ConversationView& view) {
    // The form posts to the bare page address, so the hidden field carries the visitor's id.
    // Escaping the draft keeps a typed </textarea> from ending the field early.
    std::string body =
        "<h1>访客：" + escapeHtml(view.visitor.name) + "</h1>\n<p><a href=\"" +
        std::string(kMainPage) + "\">返回列表</a> · " + visitorLink(view.visitor.id, "刷新") +
        " · " +
        visitorLink(view.visitor.id, "在新窗口中打开 Open in a new window", " target=\"_blank\"") +
        "</p>\n" + renderMessages(view.messages, "") + errorLine(view.error) +
        "<form method=\"post\" action=\"" + std::string(kMainPage) + "\">\n" +
        hiddenField("csrf", view.csrf) + hiddenField("visitor", std::to_string(view.visitor.id)) +
        "<textarea name=\"message\" maxlength=\"" + std::to_string(kMessageLimit) +
        "\" required autofocus>" + escapeHtml(view.draft) +
        "</textarea>\n<button type=\"submit\">发送</button>\n</form>\n";
    return renderPage({"回复访客 - " + view.visitor.name, body});
}

} // namespace helpdesk

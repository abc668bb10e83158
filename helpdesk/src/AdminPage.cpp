/*
 * Builds the management page from an AdminView: the agent's name, the number of waiting visitors,
 * links and a logout form.
 */
#include "Html.h"
#include "PageLayout.h"
#include "Pages.h"
#include "Paths.h"

namespace helpdesk {

std::string adminPage(const AdminView& view) {
    const auto name = escapeHtml(view.agentName);
    // Logging out is a form post and not a link because it ends the session; AgentRoutes::logout
    // verifies the hidden csrf field.
    std::string body = "<h1>Orvane在线客服 · 管理端</h1>\n<p>当前登录：<b>" + name + "</b></p>\n" +
                       "<p>等待回复的访客：" + std::to_string(view.waitingVisitors) + " 位</p>\n" +
                       "<p><a href=\"" + std::string(kMainPage) + "\">进入工作台</a> · <a href=\"" +
                       std::string(kChatPage) + "\">访客留言页</a></p>\n" +
                       "<form method=\"post\" action=\"" + std::string(kLogoutPage) + "\">\n" +
                       hiddenField("csrf", view.csrf) +
                       "<button type=\"submit\">退出登录</button>\n</form>\n";
    return renderPage({std::string(kManagementTitleMarker) + " - " + view.agentName, body});
}

} // namespace helpdesk

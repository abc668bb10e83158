/*
 * Builds the login form as one HTML string and lets renderPage wrap the document around it. The
 * form posts to the login page's own path with the CSRF token in a hidden field, and an error,
 * when there is one, stands above it.
 */
#include "FormInput.h"
#include "Html.h"
#include "PageLayout.h"
#include "Pages.h"
#include "Paths.h"

namespace helpdesk {

// The name from the view is filled in again, escaped because it lands inside a quoted attribute;
// the password box always starts empty.
std::string loginPage(const LoginView& view) {
    std::string body = "<h1>Orvane在线客服 · 客服登录</h1>\n" + errorLine(view.error) +
                       "<form method=\"post\" action=\"" + std::string(kLoginPage) + "\">\n" +
                       hiddenField("csrf", view.csrf) +
                       "<table class=\"form\">\n"
                       "<tr><td class=\"label\"><label for=\"name\">用户名</label></td>"
                       "<td><input type=\"text\" id=\"name\" name=\"name\" maxlength=\"" +
                       std::to_string(kNameLimit) + "\" value=\"" + escapeHtml(view.name) +
                       "\" autofocus required></td></tr>\n"
                       "<tr><td class=\"label\"><label for=\"password\">密码</label></td>"
                       "<td><input type=\"password\" id=\"password\" name=\"password\" "
                       "maxlength=\"" +
                       std::to_string(kPasswordLimit) +
                       "\" required></td></tr>\n"
                       "</table>\n<button type=\"submit\">登录</button>\n</form>\n";
    return renderPage({"客服登录", body});
}

} // namespace helpdesk

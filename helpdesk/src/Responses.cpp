/*
 * Fills in the status, headers and body of the kinds of answer the server gives: pages, poll
 * answers and redirects. All of them forbid caching, because what they show depends on the session
 * and the moment.
 */
#include "Responses.h"

#include <httplib.h>

namespace helpdesk {

void sendHtml(httplib::Response& response, std::string html, int status) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Referrer-Policy", "same-origin");
    // Everything is refused by default, so a page that gains a script, image or outside stylesheet
    // needs a matching directive here.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                        "frame-ancestors 'none'; base-uri 'none'");
    response.set_content(std::move(html), "text/html; charset=utf-8");
}

void sendPollAnswer(httplib::Response& response, std::string text) {
    response.status = 200;
    // WinINet would otherwise be free to answer a later poll from its cache.
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::move(text), "text/plain; charset=utf-8");
}

void sendPollWithoutSession(httplib::Response& response) {
    sendPollAnswer(response, "");
    // Has to follow sendPollAnswer(), which sets 200.
    response.status = 401;
}

void redirectTo(httplib::Response& response, std::string_view location) {
    response.set_header("Cache-Control", "no-store");
    response.set_redirect(std::string(location), 303);
}

} // namespace helpdesk

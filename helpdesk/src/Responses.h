#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

namespace helpdesk {

// An HTML page, never cached, never framed, with no scripts allowed to run in it.
void sendHtml(httplib::Response& response, std::string html, int status = 200);
// The poll answer. It carries no more headers than it needs: the client asks every three seconds.
void sendPollAnswer(httplib::Response& response, std::string text);
// The poll answer without a live session: 401 and an empty body, so that a client tells a
// signed-out agent from one for whom nothing waits.
void sendPollWithoutSession(httplib::Response& response);
// Sends the browser on to another page with a GET (after a form post as well).
void redirectTo(httplib::Response& response, std::string_view location);

} // namespace helpdesk

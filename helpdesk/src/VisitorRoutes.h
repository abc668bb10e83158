#pragma once

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace helpdesk {

class HelpDesk;

// The visitor's page: a form to write to the help desk, and the conversation so far. A visitor is
// known by a cookie; the first message puts the visitor on the waiting list.
class VisitorRoutes {
public:
    explicit VisitorRoutes(HelpDesk& desk);

    void install(httplib::Server& server);

private:
    void showChat(const httplib::Request& request, httplib::Response& response);
    void submitMessage(const httplib::Request& request, httplib::Response& response);

    HelpDesk& m_desk;
};

} // namespace helpdesk

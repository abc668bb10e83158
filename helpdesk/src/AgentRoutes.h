#pragma once

#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace helpdesk {

class HelpDesk;

// The agent's pages: the login page and its check, the management page, the working page with
// its replies, the poll answer and the logout.
class AgentRoutes {
public:
    explicit AgentRoutes(HelpDesk& desk);

    void install(httplib::Server& server);

private:
    void showLogin(const httplib::Request& request, httplib::Response& response);
    void submitLogin(const httplib::Request& request, httplib::Response& response);
    void showAdmin(const httplib::Request& request, httplib::Response& response);
    void showMain(const httplib::Request& request, httplib::Response& response);
    void submitReply(const httplib::Request& request, httplib::Response& response);
    void answerPoll(const httplib::Request& request, httplib::Response& response);
    void logout(const httplib::Request& request, httplib::Response& response);

    void sendLoginForm(const httplib::Request& request, httplib::Response& response, int status,
                       const std::string& name, const std::string& error);

    HelpDesk& m_desk;
};

} // namespace helpdesk

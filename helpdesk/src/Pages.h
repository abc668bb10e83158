#pragma once

#include "ChatStore.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helpdesk {

// The client takes a login as done once the page title it shows contains this text.
inline constexpr std::string_view kManagementTitleMarker = "客服-管理端";

// The working page reloads itself this often, so that new visitors show up.
inline constexpr int kMainPageRefreshSeconds = 5;

struct LoginView {
    std::string csrf;
    std::string name;
    std::string error;
};

struct AdminView {
    std::string agentName;
    std::size_t waitingVisitors = 0;
    std::string csrf;
};

struct MainView {
    std::string agentName;
    std::vector<VisitorSummary> waiting;
    std::vector<VisitorSummary> answered;
};

struct ConversationView {
    std::string agentName;
    Visitor visitor;
    std::vector<ChatMessage> messages;
    std::string csrf;
    std::string error;
    std::string draft;
};

struct ChatView {
    std::string csrf;
    std::string name;
    std::vector<ChatMessage> messages;
    std::string error;
    std::string draft;
    bool sent = false;
};

// Each returns a whole HTML document; every text from a request or the database is escaped.
std::string loginPage(const LoginView& view);
std::string adminPage(const AdminView& view);
std::string mainPage(const MainView& view);
std::string conversationPage(const ConversationView& view);
std::string chatPage(const ChatView& view);
std::string errorPage(int status);

} // namespace helpdesk

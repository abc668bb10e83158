#pragma once

#include "Clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helpdesk {

class Database;

struct Visitor {
    std::int64_t id = 0;
    std::string name;
};

struct ChatMessage {
    std::int64_t id = 0;
    bool fromAgent = false;
    std::string author;
    std::string body;
    std::int64_t createdAt = 0;
    bool waiting = false;
};

struct WaitingMessage {
    std::int64_t id = 0;
    std::int64_t visitorId = 0;
};

struct VisitorSummary {
    std::int64_t id = 0;
    std::string name;
    std::int64_t waitingCount = 0;
    std::int64_t lastActivity = 0;
    std::string lastMessage;
};

// Visitors and their conversations. A visitor's messages wait until an agent answers; the first
// agent to answer takes the visitor on, and the visitor's later messages wait for that agent
// alone. A visitor nobody has answered yet waits for every agent.
class ChatStore {
public:
    ChatStore(Database& db, Clock clock);

    std::optional<Visitor> visitorByToken(std::string_view token);
    std::optional<Visitor> visitorById(std::int64_t id);

    // Records a visitor's message, creating the visitor on the first one; returns the visitor.
    std::int64_t postFromVisitor(std::string_view token, const std::string& name,
                                 const std::string& body);
    // Records the agent's reply and takes the visitor off the waiting list; false when there is
    // no such visitor.
    bool answer(std::int64_t visitorId, std::int64_t agentId, const std::string& body);

    // Oldest first.
    std::vector<WaitingMessage> waitingMessages(std::int64_t agentId, std::size_t limit);
    std::vector<VisitorSummary> waitingVisitors(std::int64_t agentId);
    // The agent's own visitors that wait for nothing, most recent first.
    std::vector<VisitorSummary> answeredVisitors(std::int64_t agentId, std::size_t limit);
    // The latest messages, oldest first.
    std::vector<ChatMessage> conversation(std::int64_t visitorId, std::size_t limit);

private:
    Database& m_db;
    Clock m_clock;
};

} // namespace helpdesk

/*
 * Stores visitors, their messages and who answers them. A visitor's post is saved as waiting; an
 * agent's answer clears that mark and ties the visitor to the agent, and the list queries select
 * by these two facts. Each method holds the database lock while it works, and the two that write
 * several rows do so in a transaction.
 */
#include "ChatStore.h"

#include "Database.h"
#include "Tokens.h"
#include "Transaction.h"

namespace helpdesk {

namespace {

// Reads columns by position: id, name, waiting count, last activity, last message. Both queries
// that use it must select them in this order.
std::vector<VisitorSummary> readSummaries(Statement& query) {
    std::vector<VisitorSummary> visitors;
    while (query.step()) {
        visitors.push_back(
            {query.integer(0), query.text(1), query.integer(2), query.integer(3), query.text(4)});
    }
    return visitors;
}

} // namespace

ChatStore::ChatStore(Database& db, Clock clock) : m_db(db), m_clock(std::move(clock)) {}

// The table holds only a digest of the visitor's token, so the lookup digests the given token the
// same way.
std::optional<Visitor> ChatStore::visitorByToken(std::string_view token) {
    const auto digest = tokenDigest(token);
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT id, name FROM visitors WHERE token_digest = ?");
    query.bindBlob(1, digest);
    if (!query.step()) {
        return std::nullopt;
    }
    return Visitor{query.integer(0), query.text(1)};
}

std::optional<Visitor> ChatStore::visitorById(std::int64_t id) {
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT id, name FROM visitors WHERE id = ?");
    query.bind(1, id);
    if (!query.step()) {
        return std::nullopt;
    }
    return Visitor{query.integer(0), query.text(1)};
}

// Finds or creates the visitor and adds the message in one transaction, so a new visitor is not
// left without a message. A known visitor takes on the name given with the latest post.
std::int64_t ChatStore::postFromVisitor(std::string_view token, const std::string& name,
                                        const std::string& body) {
    const auto now = m_clock();
    const auto digest = tokenDigest(token);
    auto lock = m_db.lock();
    Transaction transaction(m_db);
    auto find = m_db.prepare("SELECT id FROM visitors WHERE token_digest = ?");
    find.bindBlob(1, digest);
    std::int64_t visitorId = 0;
    if (find.step()) {
        visitorId = find.integer(0);
        m_db.prepare("UPDATE visitors SET name = ? WHERE id = ?")
            .bind(1, name)
            .bind(2, visitorId)
            .run();
    } else {
        m_db.prepare("INSERT INTO visitors (token_digest, name, created_at) VALUES (?, ?, ?)")
            .bindBlob(1, digest)
            .bind(2, name)
            .bind(3, now)
            .run();
        // Has to be read before the message is inserted, since that insert would replace the last
        // id.
        visitorId = m_db.lastInsertId();
    }
    m_db.prepare("INSERT INTO messages (visitor_id, from_agent, body, created_at, waiting) "
                 "VALUES (?, 0, ?, ?, 1)")
        .bind(1, visitorId)
        .bind(2, body)
        .bind(3, now)
        .run();
    transaction.commit();
    return visitorId;
}

// Each answer sets the visitor's agent, so a reply from a second agent moves the visitor to that
// one. All of the visitor's waiting messages are cleared at once, however many there are.
bool ChatStore::answer(std::int64_t visitorId, std::int64_t agentId, const std::string& body) {
    const auto now = m_clock();
    auto lock = m_db.lock();
    Transaction transaction(m_db);
    m_db.prepare("UPDATE visitors SET agent_id = ? WHERE id = ?")
        .bind(1, agentId)
        .bind(2, visitorId)
        .run();
    // Tells whether the update above matched a visitor, so it must come before any other
    // statement. Returning here leaves the transaction uncommitted and no reply stored.
    if (m_db.changes() == 0) {
        return false;
    }
    m_db.prepare("UPDATE messages SET waiting = 0 WHERE visitor_id = ? AND waiting = 1")
        .bind(1, visitorId)
        .run();
    m_db.prepare("INSERT INTO messages (visitor_id, from_agent, agent_id, body, created_at) "
                 "VALUES (?, 1, ?, ?, ?)")
        .bind(1, visitorId)
        .bind(2, agentId)
        .bind(3, body)
        .bind(4, now)
        .run();
    transaction.commit();
    return true;
}

// Gives the waiting messages this agent may answer: those of visitors without an agent and those
// of the agent's own visitors.
std::vector<WaitingMessage> ChatStore::waitingMessages(std::int64_t agentId, std::size_t limit) {
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT m.id, m.visitor_id FROM messages m "
                              "JOIN visitors v ON v.id = m.visitor_id "
                              "WHERE m.waiting = 1 AND (v.agent_id IS NULL OR v.agent_id = ?) "
                              "ORDER BY m.id LIMIT ?");
    query.bind(1, agentId).bind(2, static_cast<std::int64_t>(limit));
    std::vector<WaitingMessage> messages;
    while (query.step()) {
        messages.push_back({query.integer(0), query.integer(1)});
    }
    return messages;
}

// One row per visitor, the longest waiting first, by the lowest id among the waiting messages. The
// count and last activity cover waiting messages only, while the subquery takes the latest message
// whether waiting or not.
std::vector<VisitorSummary> ChatStore::waitingVisitors(std::int64_t agentId) {
    auto lock = m_db.lock();
    auto query =
        m_db.prepare("SELECT v.id, v.name, COUNT(m.id), MAX(m.created_at), "
                     "(SELECT body FROM messages WHERE visitor_id = v.id ORDER BY id DESC LIMIT 1) "
                     "FROM visitors v JOIN messages m ON m.visitor_id = v.id AND m.waiting = 1 "
                     "WHERE v.agent_id IS NULL OR v.agent_id = ? "
                     "GROUP BY v.id ORDER BY MIN(m.id)");
    query.bind(1, agentId);
    return readSummaries(query);
}

// The constant 0 stands in the waiting count's column for readSummaries. The join takes in all
// messages, so an agent's reply counts as activity here too.
std::vector<VisitorSummary> ChatStore::answeredVisitors(std::int64_t agentId, std::size_t limit) {
    auto lock = m_db.lock();
    auto query =
        m_db.prepare("SELECT v.id, v.name, 0, MAX(m.created_at), "
                     "(SELECT body FROM messages WHERE visitor_id = v.id ORDER BY id DESC LIMIT 1) "
                     "FROM visitors v JOIN messages m ON m.visitor_id = v.id "
                     "WHERE v.agent_id = ? AND NOT EXISTS "
                     "(SELECT 1 FROM messages w WHERE w.visitor_id = v.id AND w.waiting = 1) "
                     "GROUP BY v.id ORDER BY MAX(m.id) DESC LIMIT ?");
    query.bind(1, agentId).bind(2, static_cast<std::int64_t>(limit));
    return readSummaries(query);
}

// The inner query picks the newest messages and the outer one puts them back in order: of ids 1 to
// 150 with a limit of 100 it returns 51 to 150, ascending. The LEFT JOIN keeps replies whose agent
// is not found, with an empty author. Visitor names come from the visitor's row, so a changed name
// shows on older messages as well.
std::vector<ChatMessage> ChatStore::conversation(std::int64_t visitorId, std::size_t limit) {
    auto lock = m_db.lock();
    auto query = m_db.prepare(
        "SELECT id, from_agent, author, body, created_at, waiting FROM ("
        "SELECT m.id, m.from_agent, "
        "CASE WHEN m.from_agent = 1 THEN COALESCE(a.name, '') ELSE v.name END AS author, "
        "m.body, m.created_at, m.waiting FROM messages m "
        "JOIN visitors v ON v.id = m.visitor_id LEFT JOIN agents a ON a.id = m.agent_id "
        "WHERE m.visitor_id = ? ORDER BY m.id DESC LIMIT ?) ORDER BY id");
    query.bind(1, visitorId).bind(2, static_cast<std::int64_t>(limit));
    std::vector<ChatMessage> messages;
    while (query.step()) {
        messages.push_back({query.integer(0), query.integer(1) != 0, query.text(2), query.text(3),
                            query.integer(4), query.integer(5) != 0});
    }
    return messages;
}

} // namespace helpdesk

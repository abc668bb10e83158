/*
 * Keeps login sessions as rows keyed by token digest. create() adds a row at login, find() turns a
 * token into its agent and renews or expires the row on the way, and remove() deletes it. The
 * methods hold the database lock while they work, and the clock counts in seconds.
 */
#include "SessionStore.h"

#include "Database.h"
#include "Tokens.h"

namespace helpdesk {

namespace {

// The last-seen time is written at most this often: the client polls every three seconds, and a
// write per poll would buy a more exact expiry that nobody needs.
constexpr std::int64_t kTouchIntervalSeconds = 60;

} // namespace

SessionStore::SessionStore(Database& db, Clock clock) : m_db(db), m_clock(std::move(clock)) {}

void SessionStore::create(std::string_view token, std::int64_t agentId) {
    const auto now = m_clock();
    auto lock = m_db.lock();
    // Sessions that are never presented again would otherwise stay forever, so each login clears
    // them out. The limit matches find(): a session last seen at 1000 is over at 87400 in both.
    m_db.prepare("DELETE FROM sessions WHERE last_seen <= ?")
        .bind(1, now - kIdleLimitSeconds)
        .run();
    m_db.prepare("INSERT INTO sessions (token_digest, agent_id, created_at, last_seen) "
                 "VALUES (?, ?, ?, ?)")
        .bindBlob(1, tokenDigest(token))
        .bind(2, agentId)
        .bind(3, now)
        .bind(4, now)
        .run();
}

std::optional<SessionAgent> SessionStore::find(std::string_view token) {
    const auto now = m_clock();
    const auto digest = tokenDigest(token);
    auto lock = m_db.lock();
    // The join means that a session whose agent no longer exists finds no row.
    auto query = m_db.prepare("SELECT s.agent_id, a.name, s.last_seen FROM sessions s "
                              "JOIN agents a ON a.id = s.agent_id WHERE s.token_digest = ?");
    query.bindBlob(1, digest);
    if (!query.step()) {
        return std::nullopt;
    }
    SessionAgent agent{query.integer(0), query.text(1)};
    const auto lastSeen = query.integer(2);
    if (now - lastSeen >= kIdleLimitSeconds) {
        m_db.prepare("DELETE FROM sessions WHERE token_digest = ?").bindBlob(1, digest).run();
        return std::nullopt;
    }
    // The stored time can lag the latest request by up to 59 seconds, so a session may end that
    // much short of a full day after it.
    if (now - lastSeen >= kTouchIntervalSeconds) {
        m_db.prepare("UPDATE sessions SET last_seen = ? WHERE token_digest = ?")
            .bind(1, now)
            .bindBlob(2, digest)
            .run();
    }
    return agent;
}

void SessionStore::remove(std::string_view token) {
    const auto digest = tokenDigest(token);
    auto lock = m_db.lock();
    m_db.prepare("DELETE FROM sessions WHERE token_digest = ?").bindBlob(1, digest).run();
}

} // namespace helpdesk

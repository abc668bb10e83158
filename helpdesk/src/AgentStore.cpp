/*
 * Keeps the agents' names and password hashes in the database. Each method takes the database lock
 * before preparing its statements and holds it until it returns, so calls from several threads do
 * not mix. The hash arrives ready-made; no plain password reaches this class.
 */
#include "AgentStore.h"

#include "Database.h"
#include "Transaction.h"

namespace helpdesk {

AgentStore::AgentStore(Database& db, Clock clock) : m_db(db), m_clock(std::move(clock)) {}

std::optional<Agent> AgentStore::findByName(const std::string& name) {
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT id, name, password_hash FROM agents WHERE name = ?");
    query.bind(1, name);
    if (!query.step()) {
        return std::nullopt;
    }
    return Agent{query.integer(0), query.text(1), query.text(2)};
}

std::int64_t AgentStore::count() {
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT COUNT(*) FROM agents");
    // COUNT without GROUP BY yields one row even for an empty table, so the result of step() needs
    // no check.
    query.step();
    return query.integer(0);
}

AgentStore::Change AgentStore::setPassword(const std::string& name,
                                           const std::string& passwordHash) {
    auto lock = m_db.lock();
    // Ties the lookup and the writes together, so a new password cannot take effect while the
    // agent's old sessions stay.
    Transaction transaction(m_db);
    auto find = m_db.prepare("SELECT id FROM agents WHERE name = ?");
    find.bind(1, name);
    Change change = Change::Added;
    if (find.step()) {
        const auto id = find.integer(0);
        m_db.prepare("UPDATE agents SET password_hash = ? WHERE id = ?")
            .bind(1, passwordHash)
            .bind(2, id)
            .run();
        m_db.prepare("DELETE FROM sessions WHERE agent_id = ?").bind(1, id).run();
        change = Change::Updated;
    } else {
        m_db.prepare("INSERT INTO agents (name, password_hash, created_at) VALUES (?, ?, ?)")
            .bind(1, name)
            .bind(2, passwordHash)
            .bind(3, m_clock())
            .run();
    }
    transaction.commit();
    return change;
}

} // namespace helpdesk

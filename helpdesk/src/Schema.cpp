/*
 * Brings a database up to the current table layout. The stored user_version decides whether the
 * script runs, and both happen in one transaction.
 */
#include "Schema.h"

#include "Database.h"
#include "Transaction.h"

namespace helpdesk {

namespace {

// Where foreign keys are enforced, deleting an agent ends its sessions but keeps its visitors and
// messages with a null agent_id, while deleting a visitor removes its messages. The version is set
// inside the script, so a rollback undoes it along with the tables.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE agents (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE sessions (
    token_digest BLOB PRIMARY KEY,
    agent_id INTEGER NOT NULL REFERENCES agents(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    last_seen INTEGER NOT NULL
);
CREATE TABLE visitors (
    id INTEGER PRIMARY KEY,
    token_digest BLOB NOT NULL UNIQUE,
    name TEXT NOT NULL,
    agent_id INTEGER REFERENCES agents(id) ON DELETE SET NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE messages (
    id INTEGER PRIMARY KEY,
    visitor_id INTEGER NOT NULL REFERENCES visitors(id) ON DELETE CASCADE,
    from_agent INTEGER NOT NULL CHECK (from_agent IN (0, 1)),
    agent_id INTEGER REFERENCES agents(id) ON DELETE SET NULL,
    body TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    waiting INTEGER NOT NULL DEFAULT 0 CHECK (waiting IN (0, 1))
);
CREATE INDEX messages_by_visitor ON messages(visitor_id, id);
CREATE INDEX messages_waiting ON messages(id) WHERE waiting = 1;
CREATE TABLE secrets (
    name TEXT PRIMARY KEY,
    value BLOB NOT NULL
);
PRAGMA user_version = 1;
)sql";

// SQLite reports 0 for a new database, which makes migrateSchema() run the script.
int userVersion(Database& db) {
    auto statement = db.prepare("PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

} // namespace

void migrateSchema(Database& db) {
    auto lock = db.lock();
    // Begun before the version is read, so that two processes starting together cannot both find 0
    // and create the tables.
    Transaction transaction(db);
    if (userVersion(db) < 1) {
        db.execute(kVersion1);
    }
    transaction.commit();
}

} // namespace helpdesk

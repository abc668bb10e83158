#include "HelpDesk.h"

#include "Schema.h"
#include "SecretStore.h"

#include <fstream>
#include <sodium.h>

namespace helpdesk {

namespace {

// The database holds password hashes, so the folder and the file are made for their owner's eyes
// only. SQLite gives its journal files the permissions of the database file.
std::filesystem::path prepareDataDir(const std::filesystem::path& dataDir) {
    using std::filesystem::perms;
    if (std::filesystem::create_directories(dataDir)) {
        std::filesystem::permissions(dataDir, perms::owner_all);
    }
    const auto file = HelpDesk::databaseFile(dataDir);
    if (!std::filesystem::exists(file)) {
        std::ofstream{file};
        std::filesystem::permissions(file, perms::owner_read | perms::owner_write);
    }
    return file;
}

// Opens the schema first: the key lives in one of its tables.
std::string formTokenKey(Database& db) {
    migrateSchema(db);
    return loadOrCreateSecret(db, "form-token-key", crypto_auth_hmacsha256_KEYBYTES);
}

} // namespace

HelpDesk::HelpDesk(const std::filesystem::path& dataDir, Clock clock)
    : m_clock(std::move(clock)), m_db(prepareDataDir(dataDir)), m_agents(m_db, m_clock),
      m_sessions(m_db, m_clock), m_chat(m_db, m_clock), m_csrf(formTokenKey(m_db)),
      m_throttle(m_clock) {}

std::filesystem::path HelpDesk::databaseFile(const std::filesystem::path& dataDir) {
    return dataDir / "helpdesk.sqlite3";
}

} // namespace helpdesk

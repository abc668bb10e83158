/*
 * Opens the SQLite file and gives out statements on that one connection, turning errors from
 * opening it or from execute() into exceptions.
 */
#include "Database.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace helpdesk {

// sqlite3_close_v2() puts off the real close while statements are still unfinalized.
void Database::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

Database::Database(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so threads that share it must hold
    // lock().
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // Taken over before the result is checked, since a failed open can still leave a handle that
    // has to be closed.
    m_db.reset(raw);
    if (result != SQLITE_OK) {
        throw std::runtime_error("cannot open " + file.string() + ": " +
                                 (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(result)));
    }
    sqlite3_extended_result_codes(raw, 1);
    // Tests and the add-agent command open the same file while a server runs.
    sqlite3_busy_timeout(raw, 5000);
    // foreign_keys holds for this connection only, so it is set on each open.
    execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
}

void Database::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("database: " + text);
    }
}

Statement Database::prepare(std::string_view sql) {
    return Statement(m_db.get(), sql);
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db.get());
}

int Database::changes() const {
    return sqlite3_changes(m_db.get());
}

std::unique_lock<std::mutex> Database::lock() {
    return std::unique_lock(m_mutex);
}

} // namespace helpdesk

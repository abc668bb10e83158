/*
 * Wraps one SQLite statement: it is compiled on construction, given values through the bind
 * functions, stepped, and read column by column. The result codes of preparing, binding and
 * stepping go through check(), which turns errors into exceptions. The connection is borrowed and
 * has to outlive the statement.
 */
#include "Statement.h"

#include <sqlite3.h>
#include <stdexcept>

namespace helpdesk {

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
    sqlite3_stmt* raw = nullptr;
    // The length is passed because a string_view need not end in a null byte. Only the first SQL
    // statement in the text is compiled, as the tail is not asked for.
    check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr));
    m_statement.reset(raw);
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(m_statement.get(), index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary may be bound. A view whose data
    // pointer is null binds NULL, not an empty text.
    check(sqlite3_bind_text64(m_statement.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    check(sqlite3_bind_blob64(m_statement.get(), index, bytes.data(), bytes.size(),
                              SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(sqlite3_bind_null(m_statement.get(), index));
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(m_statement.get());
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    // Any code other than a row or the end is an error, so this call throws.
    check(result);
    return false;
}

void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement.get(), column);
}

std::string Statement::text(int column) const {
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its length. NULL comes back as an empty string; isNull() tells the two apart.
    const auto* data = sqlite3_column_text(m_statement.get(), column);
    const auto size = sqlite3_column_bytes(m_statement.get(), column);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

std::string Statement::blob(int column) const {
    const auto* data = sqlite3_column_blob(m_statement.get(), column);
    const auto size = sqlite3_column_bytes(m_statement.get(), column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

// Ask before reading the column in another type, because SQLite leaves the reported type undefined
// after a conversion.
bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

void Statement::check(int result) const {
    if (result != SQLITE_OK) {
        // The message belongs to the latest call on the connection, so no other call may come
        // between the failure and this one.
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(m_db));
    }
}

} // namespace helpdesk

#pragma once

#include "Statement.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

struct sqlite3;

namespace helpdesk {

// The one SQLite connection of the process. The server's worker threads share it; each store
// operation holds lock() across all of its statements, so that operations never interleave.
class Database {
public:
    explicit Database(const std::filesystem::path& file);

    // Runs statements that take no parameters: the schema and pragmas.
    void execute(const char* sql);
    Statement prepare(std::string_view sql);
    std::int64_t lastInsertId() const;
    int changes() const;

    [[nodiscard]] std::unique_lock<std::mutex> lock();

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };

    std::unique_ptr<sqlite3, Closer> m_db;
    std::mutex m_mutex;
};

} // namespace helpdesk

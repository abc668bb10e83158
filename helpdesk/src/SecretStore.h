#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helpdesk {

class Database;

// A random secret kept in the database, made on first use, so that it survives restarts.
std::string loadOrCreateSecret(Database& db, std::string_view name, std::size_t bytes);

} // namespace helpdesk

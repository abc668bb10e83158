#pragma once

namespace helpdesk {

class Database;

// Creates the tables on first use of a data folder; later versions of the schema would be added
// here, keyed on SQLite's user_version.
void migrateSchema(Database& db);

} // namespace helpdesk

#include "Transaction.h"

#include "Database.h"

namespace helpdesk {

Transaction::Transaction(Database& db) : m_db(db) {
    m_db.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_db.execute("ROLLBACK");
        } catch (...) {
            // A rollback fails only when SQLite has ended the transaction itself already.
        }
    }
}

void Transaction::commit() {
    m_db.execute("COMMIT");
    m_done = true;
}

} // namespace helpdesk

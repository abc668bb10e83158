#pragma once

namespace helpdesk {

class Database;

// Groups the statements of one change; rolled back unless commit() is reached.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace helpdesk

/*
 * Reads a named secret and creates it when needed, with lookup and insert under one lock and
 * transaction, so that two callers cannot each make a different one.
 */
#include "SecretStore.h"

#include "Database.h"
#include "Sodium.h"
#include "Transaction.h"

#include <sodium.h>

namespace helpdesk {

std::string loadOrCreateSecret(Database& db, std::string_view name, std::size_t bytes) {
    auto lock = db.lock();
    Transaction transaction(db);
    auto query = db.prepare("SELECT value FROM secrets WHERE name = ?");
    query.bind(1, name);
    std::string secret;
    if (query.step()) {
        secret = query.blob(0);
    }
    // A missing row leaves the string empty, so one test covers both absence and a stored value of
    // another length, which is replaced.
    if (secret.size() != bytes) {
        requireSodium();
        secret.assign(bytes, '\0');
        randombytes_buf(secret.data(), secret.size());
        db.prepare("INSERT OR REPLACE INTO secrets (name, value) VALUES (?, ?)")
            .bind(1, name)
            .bindBlob(2, secret)
            .run();
    }
    transaction.commit();
    return secret;
}

} // namespace helpdesk

#pragma once

// The system's certificate authorities for libcurl's TLS connections, read on a thread of its
// own.
//
// libcurl reads its bundle of authorities inside the first TLS connection's step, and OpenSSL 3
// takes well over 100 ms for the system's bundle (some 140 certificates): on the main loop that
// would hold the user interface up at the first HTTPS poll. So the bundle is read here, off the
// main loop, the first time a transfer needs it, and each TLS connection is handed the store
// that was read (CURLOPT_SSL_CTX_FUNCTION) in place of libcurl's own reading. The authorities
// are the same that libcurl would read: its built-in bundle and folder.
//
// Thread: ready() and store() on the main thread; the reading on its own thread, which the
// destructor waits for.

#include <atomic>
#include <curl/curl.h>
#include <openssl/x509.h>
#include <string>
#include <thread>

namespace platform::gtk {

class TrustStore {
public:
    TrustStore();
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    // Whether the authorities have been read (or could not be); the first call starts reading.
    bool ready();
    // The authorities once ready; null when they could not be read, and libcurl then reads its
    // own as before.
    X509_STORE* store() const { return m_store; }

    // Hands a handle's TLS connections this store (once ready).
    void apply(CURL* easy) const;

private:
    static CURLcode onSslContext(CURL* easy, void* sslContext, void* store);
    void read();

    std::string m_bundle;
    std::string m_folder;
    std::thread m_reader;
    X509_STORE* m_store = nullptr; // written by the reader before m_ready
    std::atomic<bool> m_ready{false};
};

} // namespace platform::gtk

#include "platform/gtk/net/TrustStore.h"

#include <openssl/ssl.h>

namespace platform::gtk {

TrustStore::TrustStore() {
    // Where libcurl itself would look, as it was built.
    if (CURL* easy = curl_easy_init()) {
        char* bundle = nullptr;
        char* folder = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAINFO, &bundle);
        curl_easy_getinfo(easy, CURLINFO_CAPATH, &folder);
        m_bundle = bundle ? bundle : "";
        m_folder = folder ? folder : "";
        curl_easy_cleanup(easy);
    }
}

TrustStore::~TrustStore() {
    if (m_reader.joinable()) {
        m_reader.join();
    }
    if (m_store) {
        X509_STORE_free(m_store);
    }
}

bool TrustStore::ready() {
    if (!m_reader.joinable() && !m_ready) {
        try {
            m_reader = std::thread(&TrustStore::read, this);
        } catch (const std::system_error&) {
            m_ready = true; // libcurl reads its own, as it always did
        }
    }
    return m_ready;
}

void TrustStore::read() {
    X509_STORE* store = X509_STORE_new();
    bool read = store != nullptr && !(m_bundle.empty() && m_folder.empty());
    if (read && !m_bundle.empty()) {
        read = X509_STORE_load_file(store, m_bundle.c_str()) == 1;
    }
    if (read && !m_folder.empty()) {
        // A folder is looked up by each certificate's hash when one is checked, not read now.
        read = X509_STORE_load_path(store, m_folder.c_str()) == 1;
    }
    if (!read && store) {
        X509_STORE_free(store);
        store = nullptr;
    }
    m_store = store;
    m_ready = true;
}

void TrustStore::apply(CURL* easy) const {
    if (!m_store) {
        return;
    }
    // libcurl reads nothing itself then; the connection's context takes the store instead.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TrustStore::onSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, m_store);
}

CURLcode TrustStore::onSslContext(CURL*, void* sslContext, void* store) {
    // The context holds a reference of its own to the store.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

} // namespace platform::gtk

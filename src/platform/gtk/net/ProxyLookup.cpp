#include "platform/gtk/net/ProxyLookup.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace platform::gtk {

namespace {

struct Scheme {
    std::string_view glib;
    std::string_view curl;
};

// GLib's proxy protocols and libcurl's names for them. GLib's SOCKS 5 and 4a proxies send the
// host name to the proxy, which looks it up; libcurl does that with socks5h, while its socks5
// would look the name up here and send the address.
constexpr std::array kSchemes = {
    Scheme{"http://", "http://"},      Scheme{"https://", "https://"},
    Scheme{"socks5://", "socks5h://"}, Scheme{"socks4a://", "socks4a://"},
    Scheme{"socks4://", "socks4://"},
};
constexpr std::string_view kDirect = "direct://";

// GLib's fallback when no module gives a resolver; its type is private, its name is not.
constexpr const char* kDummyResolver = "GDummyProxyResolver";

void freeAnswers(gchar** answers) {
    g_strfreev(answers);
}

} // namespace

std::string curlProxy(const gchar* const* answers) {
    for (const gchar* const* it = answers; it && *it; ++it) {
        const std::string_view answer = *it;
        if (answer.starts_with(kDirect)) {
            return {};
        }
        for (const Scheme& scheme : kSchemes) {
            if (answer.starts_with(scheme.glib)) {
                return std::string(scheme.curl) + std::string(answer.substr(scheme.glib.size()));
            }
        }
        // A protocol libcurl does not speak: the resolver's next choice.
    }
    return {};
}

ProxyLookup::ProxyLookup(GProxyResolver* resolver)
    : m_resolver(GObjectPtr<GProxyResolver>(
          G_PROXY_RESOLVER(g_object_ref(resolver ? resolver : g_proxy_resolver_get_default())))) {}

ProxyLookup::~ProxyLookup() {
    cancel();
}

void ProxyLookup::cancel() {
    if (m_request) {
        // The answer still arrives, with a cancellation error, and then leaves this object
        // alone.
        g_cancellable_cancel(m_request.get());
        m_request.reset();
    }
    m_done = nullptr;
}

void ProxyLookup::find(const std::string& url, Done done) {
    cancel();
    m_done = std::move(done);
    m_request = adopt(g_cancellable_new());
    g_proxy_resolver_lookup_async(m_resolver.get(), url.c_str(), m_request.get(),
                                  &ProxyLookup::onAnswer, this);
}

void ProxyLookup::onAnswer(GObject* resolver, GAsyncResult* result, gpointer self) {
    GError* rawError = nullptr;
    const std::unique_ptr<gchar*, decltype(&freeAnswers)> answers(
        g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, &rawError),
        &freeAnswers);
    const GErrorPtr error(rawError);
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // dropped by cancel(), a new find() or the destructor: `self` may be gone
    }
    ProxyAnswer answer;
    if (std::strcmp(G_OBJECT_TYPE_NAME(resolver), kDummyResolver) == 0) {
        answer.curlDecides = true;
    } else if (!error) {
        answer.proxy = curlProxy(answers.get());
    }
    // Any other failure (a PAC file that cannot be fetched or run, say) means direct.
    auto* lookup = static_cast<ProxyLookup*>(self);
    lookup->m_request.reset();
    const Done done = std::exchange(lookup->m_done, nullptr);
    done(answer);
}

} // namespace platform::gtk

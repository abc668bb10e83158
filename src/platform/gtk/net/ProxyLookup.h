#pragma once

// The proxy for one address as the desktop names it for the browsers: GLib's default proxy
// resolver, the one WebKitGTK's network stack asks for every page. The transfer control asks it
// for each poll, so that the poll goes where the pages go, and its ignore list (GNOME's holds
// localhost and 127.0.0.0/8) decides what goes direct for both.
//
// Which resolver GLib's default is, on Debian 12 and alike (measured with GLib 2.74 and
// glib-networking 2.74):
//   - on a GNOME desktop (XDG_CURRENT_DESKTOP names GNOME), glib-networking's GNOME resolver,
//     which reads GSettings (org.gnome.system.proxy: none, manual or a PAC file) and nothing of
//     the environment;
//   - elsewhere, glib-networking's libproxy resolver, which reads the environment (http_proxy,
//     https_proxy, no_proxy) and whatever configuration plugins libproxy has; an agent whose
//     proxy is set in the environment alone gets it from the resolver as libcurl read it;
//   - with no proxy module at all (no glib-networking), GLib's dummy resolver, which answers
//     direct:// for every address without looking at anything. Then the answer says nothing,
//     and libcurl's own reading of the environment stands, as it did before this lookup.
//
// Contract: main thread only. find() asks asynchronously on the main loop and calls `done`
// there once, never from inside find(). cancel(), a new find() and the destructor drop a lookup
// that has not answered; its `done` is then never called, and its late answer does not touch
// the object.

#include "platform/gtk/GObjectPtr.h"

#include <functional>
#include <gio/gio.h>
#include <string>

namespace platform::gtk {

struct ProxyAnswer {
    // What CURLOPT_PROXY gets: "" for no proxy at all, else the proxy as libcurl spells it.
    std::string proxy;
    // The resolver knows nothing (GLib's dummy): libcurl's own environment handling applies,
    // and `proxy` is not handed to it.
    bool curlDecides = false;
};

// The first of the resolver's answers (in its order of preference) that libcurl can use, as
// libcurl spells it: direct:// gives "", as does a list with nothing libcurl knows.
std::string curlProxy(const gchar* const* answers);

class ProxyLookup {
public:
    using Done = std::function<void(const ProxyAnswer&)>;

    // `resolver`: the one to ask (a reference is taken); nullptr for GLib's default.
    explicit ProxyLookup(GProxyResolver* resolver = nullptr);
    ~ProxyLookup();
    ProxyLookup(const ProxyLookup&) = delete;
    ProxyLookup& operator=(const ProxyLookup&) = delete;

    void find(const std::string& url, Done done);
    void cancel();

private:
    static void onAnswer(GObject* resolver, GAsyncResult* result, gpointer self);

    GObjectPtr<GProxyResolver> m_resolver;
    GObjectPtr<GCancellable> m_request;
    Done m_done;
};

} // namespace platform::gtk

#pragma once

// libcurl's multi interface driven by the GLib main loop, on the user-interface thread and
// without a thread of its own: curl names the sockets and the time-out it waits for, and the
// main loop calls back into curl when one of them is ready. A slow or hung server therefore
// never holds the user interface up.
//
// All transfers of the process share the one multi handle, and with it the connection cache,
// so consecutive requests to the same server reuse a kept-alive connection.

#include "platform/gtk/SourceId.h"
#include "platform/gtk/net/TrustStore.h"

#include <curl/curl.h>
#include <map>

namespace platform::gtk {

class CurlLoop {
public:
    // Told when its transfer has ended, successfully or not, from the main loop.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void transferDone(CURLcode result) = 0;
    };

    CurlLoop();
    ~CurlLoop();
    CurlLoop(const CurlLoop&) = delete;
    CurlLoop& operator=(const CurlLoop&) = delete;

    // Starts a prepared easy handle; false when curl refused it. The listener is told when the
    // transfer ends, unless the handle is removed first.
    bool start(CURL* easy, Listener& listener);
    // Takes an easy handle out of the loop, ended or not; its listener is not told.
    void remove(CURL* easy);
    // The authorities every TLS connection of the loop checks against.
    TrustStore& trust() { return m_trust; }

private:
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    static gboolean onSocketReady(gint fd, GIOCondition condition, gpointer self);
    static gboolean onTimeout(gpointer self);
    void act(curl_socket_t socket, int events);
    void collectFinished();

    TrustStore m_trust;
    CURLM* m_multi = nullptr;
    std::map<curl_socket_t, SourceId> m_watches;
    SourceId m_timer;
};

} // namespace platform::gtk

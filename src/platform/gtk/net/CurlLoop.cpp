#include "platform/gtk/net/CurlLoop.h"

#include <glib-unix.h>

namespace platform::gtk {

namespace {

// curl_global_init is not thread-safe and must run once before the first handle; the platform
// is made on the main thread before any transfer exists.
void initialiseCurlOnce() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

} // namespace

CurlLoop::CurlLoop() {
    initialiseCurlOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlLoop::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlLoop::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

CurlLoop::~CurlLoop() {
    m_watches.clear();
    m_timer.reset();
    curl_multi_cleanup(m_multi);
}

bool CurlLoop::start(CURL* easy, Listener& listener) {
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&listener));
    return curl_multi_add_handle(m_multi, easy) == CURLM_OK;
}

void CurlLoop::remove(CURL* easy) {
    curl_multi_remove_handle(m_multi, easy);
}

int CurlLoop::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto* loop = static_cast<CurlLoop*>(self);
    if (what == CURL_POLL_REMOVE) {
        loop->m_watches.erase(socket);
        return 0;
    }
    int condition = G_IO_ERR | G_IO_HUP;
    if (what & CURL_POLL_IN) {
        condition |= G_IO_IN;
    }
    if (what & CURL_POLL_OUT) {
        condition |= G_IO_OUT;
    }
    // A changed interest replaces the watch; removing the old one first keeps one per socket.
    SourceId& watch = loop->m_watches[socket];
    watch.reset();
    watch.reset(g_unix_fd_add(socket, static_cast<GIOCondition>(condition),
                              &CurlLoop::onSocketReady, loop));
    return 0;
}

int CurlLoop::onTimer(CURLM*, long timeoutMs, void* self) {
    auto* loop = static_cast<CurlLoop*>(self);
    loop->m_timer.reset();
    if (timeoutMs >= 0) {
        // curl must not be called back from inside this callback, so even a time-out of 0
        // goes through the main loop.
        loop->m_timer.reset(
            g_timeout_add(static_cast<guint>(timeoutMs), &CurlLoop::onTimeout, loop));
    }
    return 0;
}

gboolean CurlLoop::onSocketReady(gint fd, GIOCondition condition, gpointer self) {
    int events = 0;
    if (condition & (G_IO_IN | G_IO_HUP)) {
        events |= CURL_CSELECT_IN;
    }
    if (condition & G_IO_OUT) {
        events |= CURL_CSELECT_OUT;
    }
    if (condition & G_IO_ERR) {
        events |= CURL_CSELECT_ERR;
    }
    // curl may remove or replace this very watch inside act(); the source is then already
    // destroyed and what is returned here does not matter.
    static_cast<CurlLoop*>(self)->act(fd, events);
    return G_SOURCE_CONTINUE;
}

gboolean CurlLoop::onTimeout(gpointer self) {
    auto* loop = static_cast<CurlLoop*>(self);
    // This source ends here; curl may set a new timer from inside act().
    loop->m_timer.release();
    loop->act(CURL_SOCKET_TIMEOUT, 0);
    return G_SOURCE_REMOVE;
}

void CurlLoop::act(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    collectFinished();
}

void CurlLoop::collectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        char* data = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &data);
        auto* listener = reinterpret_cast<Listener*>(data);
        // The message lives inside the multi handle only until the handle is removed.
        curl_multi_remove_handle(m_multi, easy);
        if (listener) {
            listener->transferDone(result);
        }
    }
}

} // namespace platform::gtk

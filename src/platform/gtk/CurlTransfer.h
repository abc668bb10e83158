#pragma once

// The transfer control: one HTTP GET at a time with libcurl, driven by the main loop.
//
// A request carries the browsers' cookies for its address, so the help desk knows the poll for
// the agent's own. They are read from WebKit's cookie manager, which answers asynchronously,
// and only then does the GET start; the cookie file cannot stand in for this, because WebKit
// leaves session cookies (the login's) out of it.
//
// WebKit's network process answers the cookie lookup; should it never answer, the request goes
// out without cookies after a few seconds rather than leave the poll waiting for ever.
//
// The control keeps one easy handle for its life, so that curl reuses the kept-alive
// connection from one poll to the next. curl applies the connect time-out, the low-speed limit
// and the redirect rules; the first-byte and total time-outs are main-loop timers of the
// control's own, counted from Execute, because curl has no first-byte time-out and its total
// time-out would leave out the cookie lookup.
//
// After the cookies, the control asks the desktop's proxy resolver which proxy reaches the
// address (ProxyLookup.h), so that the poll takes the browsers' way; that lookup too counts
// inside the first-byte and total time-outs.

#include "CurlLoop.h"
#include "GObjectPtr.h"
#include "ProxyLookup.h"
#include "SourceId.h"
#include "toolkit/Native.h"

#include <curl/curl.h>
#include <gio/gio.h>
#include <memory>
#include <string>

namespace platform::gtk {

class CurlTransfer final : public toolkit::NativeTransfer, private CurlLoop::Listener {
public:
    explicit CurlTransfer(CurlLoop& loop);
    ~CurlTransfer() override;

    void execute(const std::string& url, std::size_t bodyLimit) override;
    bool stillExecuting() const override { return m_running; }
    std::string getChunk(std::size_t maxBytes) override;
    toolkit::TransferOutcome outcome() const override { return m_outcome; }

private:
    struct EasyCleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };

    static void onCookies(GObject* manager, GAsyncResult* result, gpointer self);
    static gboolean onCookiesLate(gpointer self);
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static gboolean onFirstByteLate(gpointer self);
    static gboolean onTotalLate(gpointer self);
    void startRequest(const std::string& cookieHeader);
    // The request goes out once the desktop's proxy for it is known (ProxyLookup.h).
    void sendRequest(const ProxyAnswer& proxy);
    void transferDone(CURLcode result) override;
    void abandon();
    // Ends the running transfer as a failed one from one of the control's own deadlines.
    void giveUp();

    CurlLoop& m_loop;
    std::unique_ptr<CURL, EasyCleanup> m_easy;
    GObjectPtr<GCancellable> m_cookieRequest;
    ProxyLookup m_proxyLookup;
    SourceId m_cookieDeadline;
    SourceId m_firstByteDeadline;
    SourceId m_totalDeadline;
    bool m_inLoop = false;
    bool m_running = false;
    std::string m_url;
    std::string m_body;
    std::size_t m_bodyLimit = 0;
    // The body reached its limit and the control stopped the transfer there on purpose.
    bool m_bodyFull = false;
    std::size_t m_read = 0;
    toolkit::TransferOutcome m_outcome;
};

} // namespace platform::gtk

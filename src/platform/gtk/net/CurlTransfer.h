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
// The control follows redirects itself, one hop at a time, instead of letting curl follow
// them: each hop carries the cookies WebKit has for that hop's own address, and no other (curl
// would send one Cookie header to every host of the chain), and each hop's scheme is checked
// against the one before it (curl can only restrict the schemes of the whole chain). Handing
// WebKit's cookies to curl's cookie engine instead would mean copying every cookie of the
// browser into it before each poll; asking WebKit for each hop keeps WebKit the one judge of
// which cookie goes where.
//
// The control keeps one easy handle for its life, so that curl reuses the kept-alive
// connection from one poll to the next. curl applies the connect time-out (the name lookup
// included) and the low-speed limit to each hop; the first-byte and total time-outs are
// main-loop timers of the control's own, counted from Execute, because curl has no first-byte
// time-out and its total time-out would leave out the cookie lookups and the hops before.
//
// After a hop's cookies, the control asks the desktop's proxy resolver which proxy reaches the
// hop's address (ProxyLookup.h), so that the poll takes the browsers' way; that lookup too
// counts inside the first-byte and total time-outs.
//
// No curl call may hold up the main loop: curl looks names up on a thread of its own, and a
// transfer that ends while a lookup still runs (a bound, or the control given up) leaves that
// thread to finish on its own rather than waiting for it (CURLOPT_QUICK_EXIT).

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/SourceId.h"
#include "platform/gtk/net/CurlLoop.h"
#include "platform/gtk/net/ProxyLookup.h"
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
    // Asks WebKit for the cookies of the hop's address, then starts the hop's request.
    void startHop(const std::string& url);
    void startRequest(const std::string& cookieHeader);
    // Sends the hop's request once what it needs is there: the desktop's proxy for it
    // (ProxyLookup.h) and, for HTTPS, the authorities.
    void sendRequest();
    static gboolean onTrustWait(gpointer self);
    // Where the answer that just ended sends the transfer next; "" when it is the last answer.
    std::string redirectTarget(long status) const;
    void transferDone(CURLcode result) override;
    // The transfer is over, with this outcome; a failed one keeps no body.
    void end(const toolkit::TransferOutcome& outcome);
    void abandon();
    // Ends the running transfer as a failed one from one of the control's own deadlines.
    void giveUp();

    CurlLoop& m_loop;
    std::unique_ptr<CURL, EasyCleanup> m_easy;
    GObjectPtr<GCancellable> m_cookieRequest;
    ProxyLookup m_proxyLookup;
    SourceId m_cookieDeadline;
    SourceId m_trustWait;
    SourceId m_firstByteDeadline;
    SourceId m_totalDeadline;
    bool m_inLoop = false;
    bool m_running = false;
    // The address of the hop under way, and how many redirects led to it.
    std::string m_url;
    long m_redirects = 0;
    std::string m_cookies; // the hop's Cookie header
    ProxyAnswer m_proxy;   // the desktop's proxy for the hop
    std::string m_body;
    std::size_t m_bodyLimit = 0;
    // The body reached its limit and the control stopped the transfer there on purpose.
    bool m_bodyFull = false;
    std::size_t m_read = 0;
    toolkit::TransferOutcome m_outcome;
};

} // namespace platform::gtk

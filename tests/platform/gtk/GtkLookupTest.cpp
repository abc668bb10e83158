// The transfer control behind the tests' own name lookup (LookupShim.cpp): a slow name server,
// redirects between hosts and schemes, a proxy the environment names, a hung help desk behind a
// quick proxy. Each transfer ends within
// its bound, and the main loop goes on all the while: a timer of its own never sees a gap of
// more than 100 ms.

#include "GtkTestSupport.h"
#include "StandInProcess.h"
#include "platform/gtk/web/WebData.h"
#include "toolkit/Form.h"
#include "toolkit/Inet.h"
#include "toolkit/TransferBounds.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <sstream>
#include <string_view>
#include <sys/mount.h>

namespace platform::gtk::test {
namespace {

// The longest the main loop may stand still: far below anything an agent would notice.
constexpr gint64 kLongestGapUs = 100'000;
// A timer's interval, well below that gap.
constexpr guint kTickMs = 10;
// What a loaded machine may add to a bound.
constexpr long kMarginMs = 1500;

class PollForm : public toolkit::Form {
public:
    PollForm() : toolkit::Form({"Lookup probe", 3000, 2000, toolkit::IconId::Normal}) {}
    toolkit::Inet inet{*this};
};

// The longest time between two ticks of a main-loop timer while it lives.
class GapWatch {
public:
    GapWatch() : m_last(g_get_monotonic_time()), m_source(g_timeout_add(kTickMs, &onTick, this)) {}
    ~GapWatch() { g_source_remove(m_source); }
    GapWatch(const GapWatch&) = delete;
    GapWatch& operator=(const GapWatch&) = delete;
    gint64 longestUs() const { return std::max(m_longest, g_get_monotonic_time() - m_last); }

private:
    static gboolean onTick(gpointer self) {
        auto* watch = static_cast<GapWatch*>(self);
        const gint64 now = g_get_monotonic_time();
        watch->m_longest = std::max(watch->m_longest, now - watch->m_last);
        watch->m_last = now;
        return G_SOURCE_CONTINUE;
    }

    gint64 m_last;
    gint64 m_longest = 0;
    guint m_source;
};

// The sanitized build records a full stack for every allocation (fast_unwind_on_malloc=0),
// which makes each of OpenSSL's many allocations in a TLS handshake slow: the handshake alone
// then takes the main loop some hundred milliseconds, the client's code none of it.
bool allocationsAreSlow() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return options &&
           std::string_view(options).find("fast_unwind_on_malloc=0") != std::string_view::npos;
}

// The address with the server's loopback address replaced by a test host name.
std::string onHost(const std::string& base, const std::string& host) {
    const std::string loopback = "127.0.0.1";
    std::string url = base;
    url.replace(url.find(loopback), loopback.size(), host);
    return url;
}

class Lookup : public GtkTest {
protected:
    struct Ended {
        toolkit::TransferOutcome outcome;
        std::string body;
        long tookMs = 0;
        gint64 longestGapUs = 0;
    };

    Ended fetch(PollForm& form, const std::string& url) {
        GapWatch gaps;
        const gint64 start = g_get_monotonic_time();
        form.inet.Execute(url);
        EXPECT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); },
                                       toolkit::kTransferTotalMs + 10000));
        Ended ended;
        ended.tookMs = static_cast<long>((g_get_monotonic_time() - start) / 1000);
        ended.longestGapUs = gaps.longestUs();
        ended.outcome = form.inet.outcome();
        ended.body = form.inet.GetChunk(5000);
        return ended;
    }

    void addCookie(const std::string& name, const std::string& value, const std::string& host) {
        SoupCookie* cookie = soup_cookie_new(name.c_str(), value.c_str(), host.c_str(), "/", -1);
        bool added = false;
        webkit_cookie_manager_add_cookie(
            sharedCookieManager(), cookie, nullptr,
            [](GObject* manager, GAsyncResult* result, gpointer done) {
                webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result,
                                                        nullptr);
                *static_cast<bool*>(done) = true;
            },
            &added);
        soup_cookie_free(cookie);
        ASSERT_TRUE(harness->pumpUntil([&] { return added; }, 10000));
    }

    // Trusts the HTTPS contract server's authority in this thread's own mount namespace: a copy
    // of the machine's bundle with it added is mounted over the bundle libcurl reads, and the
    // machine's own store is never changed. Needs root; the test is skipped otherwise.
    bool trustTheTestAuthority(PollForm& form) {
        const Ended authority = fetch(form, harness->httpBase() + "authority");
        if (authority.body.find("BEGIN CERTIFICATE") == std::string::npos) {
            ADD_FAILURE() << "the contract server gave no authority";
            return false;
        }
        // GetChunk gave 5000 bytes at most; the whole certificate is well below that.
        return trust(authority.body);
    }

    // Trusts the authority whose certificate (PEM) is `certificate`, as above.
    bool trust(const std::string& certificate) {
        const std::string bundle = harness->folder() + "/bundle.pem";
        std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
        std::ostringstream text;
        text << system.rdbuf() << '\n' << certificate;
        std::ofstream(bundle) << text.str();
        return unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount(bundle.c_str(), "/etc/ssl/certs/ca-certificates.crt", nullptr, MS_BIND,
                     nullptr) == 0;
    }
};

TEST_F(Lookup, EachTransferEndsWithinItsBoundAndTheMainLoopGoesOn) {
    PollForm form;
    form.load();
    const std::string base = harness->httpBase();
    const std::string tls = harness->untrustedHttpsBase();
    const std::string desk = onHost(base, "desk.lookup.test");
    const std::string other = onHost(base, "other.lookup.test");
    addCookie("session", "s3cr3t", "desk.lookup.test");
    addCookie("theirs", "2", "other.lookup.test");
    if (!trustTheTestAuthority(form)) {
        GTEST_SKIP() << "no mount namespace of the test's own (root only)";
    }
    const toolkit::TransferOutcome failed{};
    struct Row {
        const char* what;
        std::string url;
        toolkit::TransferOutcome outcome;
        std::string body;
        long boundMs;
        bool tls = false;
    };
    const std::vector<Row> rows = {
        {"a slow lookup inside the connect bound",
         onHost(base, "slow-3000.lookup.test") + "body?n=10",
         {200, onHost(base, "slow-3000.lookup.test") + "body?n=10"},
         "0123456789",
         toolkit::kTransferTotalMs},
        {"a lookup slower than the connect bound",
         onHost(base, "slow-7000.lookup.test") + "body?n=10", failed, "",
         toolkit::kTransferConnectMs},
        {"the first host's own cookies",
         desk + "echo-cookie",
         {200, desk + "echo-cookie"},
         "session=s3cr3t",
         toolkit::kTransferTotalMs},
        {"a redirect to another host carries that host's cookies only",
         desk + "goto?to=" + other + "echo-cookie",
         {200, other + "echo-cookie"},
         "theirs=2",
         toolkit::kTransferTotalMs},
        {"http -> https -> https is followed",
         desk + "goto?to=" + tls + "goto?to=" + tls + "body?n=10",
         {200, tls + "body?n=10"},
         "0123456789",
         toolkit::kTransferTotalMs,
         true},
        {"http -> https -> http is refused",
         desk + "goto?to=" + tls + "goto?to=" + base + "body?n=10", failed, "",
         toolkit::kTransferTotalMs, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Ended ended = fetch(form, row.url);
        EXPECT_EQ(ended.outcome.status, row.outcome.status);
        EXPECT_EQ(ended.outcome.url, row.outcome.url);
        EXPECT_EQ(ended.body, row.body);
        EXPECT_LE(ended.tookMs, row.boundMs + kMarginMs);
        if (!(row.tls && allocationsAreSlow())) {
            EXPECT_LE(ended.longestGapUs, kLongestGapUs);
        }
    }
}

TEST_F(Lookup, AControlGoneDuringASlowLookupDoesNotWaitForIt) {
    const std::string url = onHost(harness->httpBase(), "slow-3000.lookup.test") + "body?n=10";
    auto form = std::make_unique<PollForm>();
    form->load();
    form->inet.Execute(url);
    // Long enough for the lookup to have begun, well before it ends.
    harness->pump(1000);
    ASSERT_TRUE(form->inet.StillExecuting());
    GapWatch gaps;
    form.reset();
    harness->pump(50);
    EXPECT_LE(gaps.longestUs(), kLongestGapUs);
}

// A proxy for everything, and "*" in no_proxy: nothing goes through the proxy.
TEST_F(Lookup, NoProxyStarKeepsEveryTransferOffTheProxy) {
    setenv("http_proxy", harness->refusedUrl().c_str(), 1);
    setenv("no_proxy", "*", 1);
    PollForm form;
    form.load();
    const std::string url = onHost(harness->httpBase(), "desk.lookup.test") + "body?n=10";
    const Ended ended = fetch(form, url);
    unsetenv("http_proxy");
    unsetenv("no_proxy");
    EXPECT_EQ(ended.outcome.status, 200);
    EXPECT_EQ(ended.body, "0123456789");
}

// A quick proxy in front of a hung help desk: the proxy's "200 Connection established" is not the
// help desk's answer, so the first-byte bound still ends the transfer, before the total bound
// would. The help desk also takes its TLS handshake late (well within the connect bound):
// libcurl's low-speed window begins only once the connection is made, and would otherwise end
// a hung help desk at about the first-byte bound by itself; this way it would come after the
// total bound, and the first-byte bound is the only one that can end the transfer before that.
TEST_F(Lookup, AHungHelpDeskBehindAQuickProxyMeetsTheFirstByteBound) {
    const std::string host = "hung.lookup.test";
    constexpr long kHandshakeDelayMs = 3000;
    static_assert(kHandshakeDelayMs + kMarginMs <= toolkit::kTransferConnectMs);
    static_assert(kHandshakeDelayMs + toolkit::kTransferLowSpeedSeconds * 1000 >
                  toolkit::kTransferTotalMs);
    StandInProcess proxy(*harness, StandInProcess::kConnectProxy,
                         {std::to_string(kHandshakeDelayMs), host});
    std::istringstream listening(proxy.waitFor("listening "));
    std::string word;
    int port = 0;
    std::string authority;
    ASSERT_TRUE(listening >> word >> port >> authority) << "the proxy did not say where it listens";
    std::ifstream certificate(authority);
    std::ostringstream pem;
    pem << certificate.rdbuf();
    PollForm form;
    form.load();
    if (!trust(pem.str())) {
        GTEST_SKIP() << "no mount namespace of the test's own (root only)";
    }
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    const Ended ended = fetch(form, "https://" + host + "/Lumrek/kfchk.asp");
    unsetenv("https_proxy");
    // The transfer reached the help desk through the proxy and was answered by neither.
    EXPECT_EQ(proxy.waitFor("connect "), "connect " + host + ":443");
    EXPECT_EQ(proxy.waitFor("handshake"), "handshake");
    EXPECT_EQ(proxy.waitFor("request "), "request GET /Lumrek/kfchk.asp HTTP/1.1");
    EXPECT_EQ(ended.outcome.status, toolkit::TransferOutcome::kTransferFailed);
    EXPECT_EQ(ended.body, "");
    // Ended by the first-byte bound: not before it, and not by the total bound.
    EXPECT_GE(ended.tookMs, toolkit::kTransferFirstByteMs - kMarginMs);
    EXPECT_LT(ended.tookMs, toolkit::kTransferTotalMs);
}

} // namespace
} // namespace platform::gtk::test

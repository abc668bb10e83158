// The poll's proxy: GLib's answers as libcurl takes them, and the lookup on the main loop.

#include "platform/gtk/net/ProxyLookup.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::gtk::ProxyAnswer;
using platform::gtk::ProxyLookup;

TEST(CurlProxy, TakesTheFirstAnswerLibcurlSpeaks) {
    struct Case {
        std::vector<const char*> answers;
        std::string proxy;
    };
    const std::vector<Case> cases = {
        {{"direct://"}, ""},
        {{"http://10.0.0.1:3128"}, "http://10.0.0.1:3128"},
        {{"http://agent:secret@proxy.example:8080"}, "http://agent:secret@proxy.example:8080"},
        {{"https://proxy.example:443"}, "https://proxy.example:443"},
        // GLib's SOCKS 5 sends the host name to the proxy, as libcurl's socks5h does.
        {{"socks5://10.0.0.2:1080", "socks4a://10.0.0.2:1080", "socks4://10.0.0.2:1080"},
         "socks5h://10.0.0.2:1080"},
        {{"socks4a://10.0.0.2:1080"}, "socks4a://10.0.0.2:1080"},
        {{"socks4://10.0.0.2:1080"}, "socks4://10.0.0.2:1080"},
        {{"ftp://10.0.0.3:21", "http://10.0.0.1:3128"}, "http://10.0.0.1:3128"},
        {{"ftp://10.0.0.3:21"}, ""},
        {{"direct://", "http://10.0.0.1:3128"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proxy);
        std::vector<const gchar*> answers = c.answers;
        answers.push_back(nullptr);
        EXPECT_EQ(platform::gtk::curlProxy(answers.data()), c.proxy);
    }
    EXPECT_EQ(platform::gtk::curlProxy(nullptr), "");
}

// Runs the main loop until the lookup has answered.
ProxyAnswer answerFor(ProxyLookup& lookup, const std::string& url) {
    std::optional<ProxyAnswer> answer;
    lookup.find(url, [&answer](const ProxyAnswer& found) { answer = found; });
    EXPECT_FALSE(answer) << "the lookup answered from inside find()";
    while (!answer) {
        g_main_context_iteration(nullptr, TRUE);
    }
    return *answer;
}

TEST(ProxyLookup, AsksTheResolverAndKeepsItsIgnoreList) {
    const gchar* ignored[] = {"desk.direct", nullptr};
    GProxyResolver* resolver =
        g_simple_proxy_resolver_new("socks5://10.0.0.9:1080", const_cast<gchar**>(ignored));
    ProxyLookup lookup(resolver);
    g_object_unref(resolver);

    const ProxyAnswer proxied = answerFor(lookup, "http://desk.example/Lumrek/kfchk.asp");
    EXPECT_EQ(proxied.proxy, "socks5h://10.0.0.9:1080");
    EXPECT_FALSE(proxied.curlDecides);
    const ProxyAnswer direct = answerFor(lookup, "http://desk.direct/Lumrek/kfchk.asp");
    EXPECT_EQ(direct.proxy, "");
    EXPECT_FALSE(direct.curlDecides);
}

TEST(ProxyLookup, ADroppedLookupNeverAnswers) {
    GProxyResolver* resolver = g_simple_proxy_resolver_new("http://10.0.0.1:3128", nullptr);
    ProxyLookup lookup(resolver);
    int dropped = 0;
    lookup.find("http://desk.example/", [&dropped](const ProxyAnswer&) { ++dropped; });
    lookup.cancel();
    lookup.find("http://desk.example/", [&dropped](const ProxyAnswer&) { ++dropped; });
    // A new lookup drops the one before it, too; the last one answers, and after it nothing.
    EXPECT_EQ(answerFor(lookup, "http://desk.example/").proxy, "http://10.0.0.1:3128");
    {
        ProxyLookup gone(resolver);
        gone.find("http://desk.example/", [&dropped](const ProxyAnswer&) { ++dropped; });
    }
    // The destroyed lookup's late answer arrives before this one and touches nothing.
    EXPECT_EQ(answerFor(lookup, "http://desk.example/").proxy, "http://10.0.0.1:3128");
    EXPECT_EQ(dropped, 0);
    g_object_unref(resolver);
}

TEST(ProxyLookup, WithoutAProxyModuleLibcurlDecides) {
    // GLib's fallback resolver, registered once the default has been looked for.
    g_proxy_resolver_get_default();
    const GType dummy = g_type_from_name("GDummyProxyResolver");
    ASSERT_NE(dummy, G_TYPE_INVALID);
    auto* resolver = G_PROXY_RESOLVER(g_object_new(dummy, nullptr));
    ProxyLookup lookup(resolver);
    g_object_unref(resolver);
    EXPECT_TRUE(answerFor(lookup, "http://desk.example/").curlDecides);
}

} // namespace

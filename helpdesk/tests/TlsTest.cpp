// The help desk over HTTPS: a certificate from the throw-away test authority, the session's
// cookies marked Secure, and a start that refuses a certificate it cannot use.

#include "HelpDesk.h"
#include "HelpDeskServer.h"
#include "TestServer.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace helpdesk::test {
namespace {

// The test authority and the server's certificate, made afresh by the script that ships with
// the help desk.
class Certificates : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string command =
            std::string(ORVANEKF_HELPDESK_MAKE_CA) + " " + (dir.path() / "tls").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string file(const char* name) const { return (dir.path() / "tls" / name).string(); }

    TempDir dir;
};

// The help desk served over HTTPS from a thread of its own.
struct TlsServer {
    explicit TlsServer(const std::filesystem::path& data, ServerOptions options)
        : desk(data), server(desk, std::move(options)) {
        server.bind();
        thread = std::thread([this] { server.run(); });
    }
    ~TlsServer() {
        server.stop();
        thread.join();
    }
    HelpDesk desk;
    HelpDeskServer server;
    std::thread thread;
};

ServerOptions tlsOptions(const std::string& cert, const std::string& key) {
    ServerOptions options;
    options.tlsCert = cert;
    options.tlsKey = key;
    return options;
}

TEST_F(Certificates, ServesHttpsThatTheTestAuthorityVouchesForWithSecureCookies) {
    TlsServer tls(dir.path() / "data", tlsOptions(file("server.pem"), file("server-key.pem")));

    httplib::SSLClient trusting("127.0.0.1", tls.server.port());
    trusting.set_ca_cert_path(file("ca.pem").c_str());
    trusting.enable_server_certificate_verification(true);
    const auto page = trusting.Get("/Lumrek/kflogin.asp");
    ASSERT_TRUE(page) << httplib::to_string(page.error());
    EXPECT_EQ(page->status, 200);
    const std::string cookie = page->get_header_value("Set-Cookie");
    ASSERT_FALSE(cookie.empty());
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;

    // Without the authority the certificate is refused, and plain HTTP gets no page.
    httplib::SSLClient stranger("127.0.0.1", tls.server.port());
    stranger.set_ca_cert_path(file("server-key.pem").c_str());
    stranger.enable_server_certificate_verification(true);
    EXPECT_FALSE(stranger.Get("/Lumrek/kflogin.asp"));
    httplib::Client plain("127.0.0.1", tls.server.port());
    const auto refused = plain.Get("/Lumrek/kflogin.asp");
    EXPECT_TRUE(!refused || refused->status != 200);
}

TEST_F(Certificates, PlainHttpCookiesAreNotMarkedSecure) {
    TestServer plain(dir.path() / "data");
    httplib::Client client("127.0.0.1", plain.port());
    const auto page = client.Get("/Lumrek/kflogin.asp");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Set-Cookie").find("Secure"), std::string::npos);
}

TEST_F(Certificates, AKeyThatDoesNotFitTheCertificateEndsTheStartWithAnError) {
    std::ofstream(file("other-key.pem")) << "not a key\n";
    for (const auto& [cert, key] : {std::pair{file("server.pem"), file("other-key.pem")},
                                    std::pair{file("missing.pem"), file("server-key.pem")}}) {
        SCOPED_TRACE(cert + " " + key);
        HelpDesk desk(dir.path() / "data");
        HelpDeskServer server(desk, tlsOptions(cert, key));
        EXPECT_THROW(server.bind(), std::runtime_error);
    }
}

} // namespace
} // namespace helpdesk::test

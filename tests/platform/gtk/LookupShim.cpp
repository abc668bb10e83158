// A name lookup of the tests' own, in place of the C library's for this test program (a
// definition in the program comes before the library's for every library it loads, libcurl's
// resolver thread included). Names under ".lookup.test" lead to loopback, so that a test has
// hosts of its own without a name server; "slow-<ms>.lookup.test" answers after that many
// milliseconds, as a slow name server would. Every other name goes to the C library.

#include <chrono>
#include <dlfcn.h>
#include <netdb.h>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

constexpr std::string_view kTestDomain = ".lookup.test";
constexpr std::string_view kSlowPrefix = "slow-";

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const std::string_view name = node ? node : "";
    if (name.ends_with(kTestDomain)) {
        if (name.starts_with(kSlowPrefix)) {
            const std::string ms(name.substr(kSlowPrefix.size(), name.size() - kSlowPrefix.size() -
                                                                     kTestDomain.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(ms)));
        }
        node = "127.0.0.1";
    }
    return real(node, service, hints, result);
}

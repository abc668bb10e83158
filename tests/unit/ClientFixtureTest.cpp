// The fixture's own promise: a login that does not happen stops the test there, with the
// reason, instead of letting it go on to fail far from the cause.

#include "ClientFixture.h"

#include <gtest/gtest-spi.h>

namespace app::test {
namespace {

// A second copy of the client ends at once, so it never gets to the login.
void logInAsASecondCopy() {
    platform::sim::Options options;
    options.prevInstance = true;
    ClientFixture f(options);
    ASSERT_TRUE(f.startAndLogin());
    ADD_FAILURE() << "the test went on after the failed login";
}

TEST(ClientFixture, AFailedLoginStopsTheTestAtOnceWithTheReason) {
    EXPECT_FATAL_FAILURE(logInAsASecondCopy(), "the start-up sequence ended the program");
}

} // namespace
} // namespace app::test

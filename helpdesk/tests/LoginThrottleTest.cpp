/*
 * Drives the login throttle with a clock the tests move by hand, so that a one-minute window
 * passes without waiting. A test records failures or a success under a name and then asks how many
 * seconds that name must still wait. The throttle reads the fixture's `now` at each call, so
 * raising it is all it takes to let time pass.
 */
#include "LoginThrottle.h"

#include <gtest/gtest.h>

namespace helpdesk {
namespace {

class LoginThrottleTest : public ::testing::Test {
protected:
    std::int64_t now = 1000;
    LoginThrottle throttle{[this] { return now; }};
};

TEST_F(LoginThrottleTest, FiveFailuresWithinTheWindowHoldTheNameBack) {
    for (int i = 0; i < 4; ++i) {
        throttle.recordFailure("alice");
        now += 10;
    }
    EXPECT_EQ(throttle.secondsUntilAllowed("alice"), 0);
    // The failures fall at 1000, 1010, 1020, 1030 and now 1040. The first leaves the window at
    // 1060, hence 20 seconds; after the one at 1060 the oldest is 1010, hence 10.
    throttle.recordFailure("alice");
    EXPECT_EQ(throttle.secondsUntilAllowed("alice"), 20);
    EXPECT_EQ(throttle.secondsUntilAllowed("bob"), 0);

    // The hold ends when the oldest of the five leaves the window; the next failure after that
    // holds the name back again until the then oldest leaves.
    now += 20;
    EXPECT_EQ(throttle.secondsUntilAllowed("alice"), 0);
    throttle.recordFailure("alice");
    EXPECT_EQ(throttle.secondsUntilAllowed("alice"), 10);
}

TEST_F(LoginThrottleTest, FailuresSpreadOverMoreThanAMinuteDoNotHoldBack) {
    for (int i = 0; i < 20; ++i) {
        throttle.recordFailure("alice");
        EXPECT_EQ(throttle.secondsUntilAllowed("alice"), 0) << "failure " << i;
        // With steps of 16 seconds the fifth failure back is already 64 seconds old, so at most
        // four lie in the window.
        now += 16;
    }
}

TEST_F(LoginThrottleTest, SuccessClearsTheCount) {
    for (int i = 0; i < 4; ++i) {
        throttle.recordFailure("alice");
    }
    throttle.recordSuccess("alice");
    throttle.recordFailure("alice");
    EXPECT_EQ(throttle.secondsUntilAllowed("alice"), 0);
}

TEST_F(LoginThrottleTest, ManyNamesDoNotCrowdOutAHeldBackOne) {
    for (int i = 0; i < 5; ++i) {
        throttle.recordFailure("alice");
    }
    for (int i = 0; i < 5000; ++i) {
        throttle.recordFailure("name" + std::to_string(i));
    }
    // The clock has not moved, so the full minute is still due.
    EXPECT_EQ(throttle.secondsUntilAllowed("alice"), 60);
}

} // namespace
} // namespace helpdesk

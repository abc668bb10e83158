#include "platform/sim/SimPlatform.h"
#include "shell/Client.h"

#include <gtest/gtest.h>

TEST(Smoke, StartsAndShowsLoginWindow) {
    sim::SimPlatform sim;
    shell::Client client;
    EXPECT_TRUE(sim.guard([&] { client.Main(); }));
    EXPECT_TRUE(client.frmMain.visible());
}

// The direct-link port: the game's own, and the tests' port of the system's choosing,
// which a test's change of the settings and their reset leave in place.
#include <gtest/gtest.h>

#include "net/NetSettings.h"

TEST(NetSettings, TheTestsListenForDirectLinksOnAPortTheSystemPicks) {
  EXPECT_EQ(NetSettings().nDirectLinkPort.load(), 9999) << "the game's port";
  EXPECT_EQ(GetNetSettings().nDirectLinkPort.load(), 0);
  GetNetSettings().nDirectLinkPort = 4321;
  ResetNetSettings();
  EXPECT_EQ(GetNetSettings().nDirectLinkPort.load(), 0) << "after a reset";
}

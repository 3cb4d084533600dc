// The test programs' entry point: the test framework's own run, from the settings
// every test starts with.
#include <gtest/gtest.h>

#include "net/NetSettings.h"

int main(int argc, char** argv) {
  // Direct links listen on a port the system picks unless a test names one, so that
  // no test meets a game or another test run on the machine on the game's port.
  SetDefaultDirectLinkPort(0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

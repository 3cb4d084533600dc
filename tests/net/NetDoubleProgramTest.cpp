// The server doubles' program started where one of its ports is held already (by a
// copy running on the same machine, say): a line on its error output naming the
// address, port and protocol, status 1, and no server file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Socket.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

TEST(NetDoubleProgram, AHeldPortIsNamedAndEndsTheProgram) {
  testutil::TempDir dir;
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "TCP" : "UDP");
    plat::OwnedSocket held(stream ? plat::CreateTcpSocket() : plat::CreateUdpSocket());
    ASSERT_TRUE(plat::BindSocket(held.Get(), plat::AddressFromDotted("127.0.0.2"), 0, stream));
    if (stream) ASSERT_TRUE(plat::ListenSocket(held.Get(), 1));
    const std::string port = std::to_string(plat::LocalPort(held.Get()));
    // The other port 0: any free one.
    const support::ProgramRun run = support::RunBuiltProgram(
        "zr5-netdouble", {"--port", stream ? "0" : port, "--room-port", stream ? port : "0", dir.Path()}, {},
        dir.Path(), 60);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("127.0.0.2 port " + port + (stream ? " (TCP)" : " (UDP)") + " cannot be had"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "server.dat"));
  }
}

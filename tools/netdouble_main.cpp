// zr5-netdouble: runs the community server double (UDP) and the chat-room server
// double (TCP) of the test suite as a process, on a loopback address, so that the
// online parts of the game can be tried by hand without any outside server.
//
//   zr5-netdouble [--host A.B.C.D] [--port N] [--room-port N] [--account NAME:PASSWORD]... DIR
//
// Writes DIR/server.dat naming the community server (default 127.0.0.2, port 9797)
// and runs until it is interrupted or its standard input ends. The chat room listens
// on the room port (default 9696, where the game looks for it). Without --account
// it knows two accounts that are friends of each other: "tester1" with the password
// "secret1" and "tester2" with "secret2". Status 1, with a line on standard error,
// when an address or port cannot be had (another copy holds it); 2 for a bad
// command line.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Socket.h"
#include "support/net/ServerDoubles.h"

namespace {

constexpr const char* kNetDoubleUsage =
    "usage: zr5-netdouble [--host A.B.C.D] [--port N] [--room-port N] [--account NAME:PASSWORD]... DIR\n";

std::atomic<bool> g_bStopDoubles{false};

void OnStopSignal(int) { g_bStopDoubles = true; }

bool PortArgument(const char* text, WORD& port) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
  port = static_cast<WORD>(v);
  return true;
}

// Binds what the doubles bind, so that an address or port that cannot be had (taken
// by another copy, say) is a message naming it and the system's reason, not a crash.
bool PortFree(const std::string& host, WORD port, bool stream) {
  plat::OwnedSocket s(stream ? plat::CreateTcpSocket() : plat::CreateUdpSocket());
  if (plat::BindSocket(s.Get(), plat::AddressFromDotted(host.c_str()), port, stream)) return true;
  const int error = errno;
  std::fprintf(stderr, "zr5-netdouble: %s port %u (%s) cannot be had: %s\n", host.c_str(), port,
               stream ? "TCP" : "UDP", std::strerror(error));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.2";
  WORD port = 9797;
  WORD roomPort = 9696;
  std::vector<nettest::DoubleAccount> accounts;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--host" && hasValue) {
      host = argv[++i];
    } else if (arg == "--port" && hasValue) {
      if (!PortArgument(argv[++i], port)) return std::fputs(kNetDoubleUsage, stderr), 2;
    } else if (arg == "--room-port" && hasValue) {
      if (!PortArgument(argv[++i], roomPort)) return std::fputs(kNetDoubleUsage, stderr), 2;
    } else if (arg == "--account" && hasValue) {
      const std::string given = argv[++i];
      const auto colon = given.find(':');
      if (colon == std::string::npos || colon == 0) return std::fputs(kNetDoubleUsage, stderr), 2;
      accounts.push_back(nettest::MakeAccount(static_cast<DWORD>(accounts.size() + 1), given.substr(0, colon),
                                              given.substr(colon + 1)));
    } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
      dir = arg;
    } else {
      std::fputs(kNetDoubleUsage, stderr);
      return 2;
    }
  }
  if (dir.empty() || plat::AddressFromDotted(host.c_str()) == plat::kAddressNone) {
    std::fputs(kNetDoubleUsage, stderr);
    return 2;
  }
  if (accounts.empty()) {
    accounts.push_back(nettest::MakeAccount(1, "tester1", "secret1", 0));
    accounts.push_back(nettest::MakeAccount(2, "tester2", "secret2", 1));
    accounts[0].friends = {2};
    accounts[1].friends = {1};
  }
  if (!PortFree(host, port, false) || !PortFree(host, roomPort, true)) return 1;
  nettest::CommunityServerDouble community(accounts, port, host.c_str());
  nettest::ChatRoomServerDouble room(roomPort, host.c_str());
  const std::string dat = dir + "/server.dat";
  if (!community.WriteServerDat(dat)) {
    std::fprintf(stderr, "zr5-netdouble: cannot write %s\n", dat.c_str());
    return 1;
  }
  std::printf("community server %s:%u (UDP), chat room %s:%u (TCP); %s written\n", host.c_str(), community.Port(),
              host.c_str(), room.Port(), dat.c_str());
  for (const auto& a : accounts) std::printf("  account %s\n", a.name.c_str());
  std::fflush(stdout);

  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  // Standard input ending stops it too (a pipe closed by whoever started it).
  std::thread([] {
    for (std::string line; std::getline(std::cin, line);) {
    }
    g_bStopDoubles = true;
  }).detach();
  while (!g_bStopDoubles) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::printf("zr5-netdouble: stopped after %zu requests\n", community.Received().size());
  return 0;
}

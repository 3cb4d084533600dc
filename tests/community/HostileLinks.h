// What the tests of hostile players over direct links share: requests in any
// player's name, links from any loopback address, and what a link's stream holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "net/NetMessages.h"
#include "platform/Socket.h"
#include "support/net/NetDoubles.h"

// A trade request in a player's id and name, padded to `size` bytes when larger.
inline std::vector<BYTE> TradeRequestIn(DWORD id, const char* name, std::size_t size = 0) {
  QEMGAMEMSG_Sender request;
  request.type = QEM_TRADE_REQUEST;
  request.sender.userId = id;
  std::snprintf(request.sender.name, sizeof(request.sender.name), "%s", name);
  std::vector<BYTE> bytes = request.Write();
  if (size <= bytes.size()) return bytes;
  bytes.resize(size, 'p');
  bytes[2] = static_cast<BYTE>(size & 0xFF);
  bytes[3] = static_cast<BYTE>(size >> 8);
  return bytes;
}

// How many whole messages of the type a link's stream holds.
inline std::size_t LinkCountOf(const std::vector<BYTE>& stream, SHORT type) {
  std::size_t n = 0;
  for (std::size_t at = 0; stream.size() - at >= QEMMSG_HEADER::kSize;) {
    const std::size_t size = NetMsgLength(stream.data() + at);
    if (size < QEMMSG_HEADER::kSize || size > stream.size() - at) break;
    n += NetMsgType(stream.data() + at) == type;
    at += size;
  }
  return n;
}

// A link to `at` from the loopback address `from`.
inline std::unique_ptr<nettest::TcpConnector> LinkFrom(const char* from, const SOCKADDR_IN& at) {
  auto link = std::make_unique<nettest::TcpConnector>(nettest::kPlayerHost, plat::NetToHost16(at.sin_port), from);
  EXPECT_EQ(link->Connections(), 1u) << "from " << from;
  return link;
}

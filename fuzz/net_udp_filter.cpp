// The UDP peer's intake: any datagrams from the server, from two players or put in
// locally go through the keep test and the filter of a peer that is not open, with
// aging between them. Records {sender, time, length, bytes}; nothing may read past
// a datagram or leak.
#include <cstdlib>
#include <cstring>

#include "FuzzSeeds.h"
#include "net/UDPPeer.h"
#include "support/net/NetDoubles.h"

namespace {

std::vector<BYTE> Shorter(std::vector<BYTE> m) {
  m.pop_back();
  return m;
}

std::vector<BYTE> SizeSays(std::vector<BYTE> m, int size) {
  m[2] = static_cast<BYTE>(size);
  m[3] = static_cast<BYTE>(size >> 8);
  return m;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using nettest::Concat;
  using nettest::Message;
  auto ack = Message(0x701, 5);
  ack[6] = 'S';
  return {Concat({{1, 0, 20}, Message(0x501, 5, 12), {1, 0, 20}, Message(0x501, 5, 12), {2, 200, 8}, ack}),
          Concat({{0, 0, 8}, Message(0x20D, 1), {3, 0, 8}, Message(0x405)}),
          Concat({{1, 255, 9}, Message(0x502, 7), {0}}),
          // A player's message again at the end of the window that remembers it and
          // once more just past it.
          Concat({{1, 0, 20}, Message(0x501, 6, 12), {1, 180, 20}, Message(0x501, 6, 12), {1, 1, 20},
                  Message(0x501, 6, 12)}),
          // Datagrams of a header alone and of one byte short of it (its size field
          // saying so), and one whose size field says a byte more or less than it holds.
          Concat({{1, 0, 8}, Message(0x501, 8), {1, 0, 7}, SizeSays(Shorter(Message(0x501, 9)), 7), {2, 0, 10},
                  SizeSays(Message(0x501, 10, 2), 11), {2, 0, 10}, SizeSays(Message(0x501, 11, 2), 9)})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SOCKADDR_IN senders[3] = {nettest::Loopback("127.0.0.2", 9797), nettest::Loopback("127.0.0.1", 4000),
                                         nettest::Loopback("127.0.0.1", 4001)};
  CUDPPeer peer;
  SOCKADDR_IN server;
  peer.SetServerAddress(&server, "", "127.0.0.2", 9797);
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::uint8_t from = data[at];
    const DWORD elapsed = data[at + 1] * 100u;
    const std::size_t len = std::min<std::size_t>(data[at + 2], size - at - 3);
    at += 3;
    peer.OnTimer(elapsed);
    std::vector<BYTE> datagram(data + at, data + at + len);  // exactly as long as received
    at += len;
    if (!CUDPPeer::KeepDatagram(datagram.data(), static_cast<int>(datagram.size()))) continue;
    NetPacketPtr record(new NET_PACKET);
    record->pMsg = new BYTE[len];
    std::memcpy(record->pMsg, datagram.data(), len);
    if (from % 4 != 3) {
      record->addr = senders[from % 4];
      record->nAddrLen = 16;
    }
    peer.Filter(record.get());
  }
  return 0;
}

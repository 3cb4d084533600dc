// What the link server sends: each link's records wait in a bound of their own, a
// link whose peer does not read is closed like any other close, and no link's sends
// wait on another's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "net/NetMessages.h"
#include "net/NetSettings.h"
#include "net/TCPServer.h"
#include "support/net/DeafPeer.h"
#include "support/net/NetDoubles.h"

using namespace nettest;

namespace {

// The player's fight record, as the window answers a request for it.
constexpr int kRecordBytes = 316;
// Requests a link sends at a time; the next lot goes once the window has them all,
// so the link's records on their way to the window stay far below their bound.
constexpr WORD kLot = 64;
// How long an honest member may wait for his answer.
constexpr int kPromptMs = 2000;
// Requests a deaf peer sends at most: their answers fill its small socket, the
// server's and the link's bound many times over, so a link that keeps asking and is
// still open once it has asked them all was never closed.
constexpr WORD kMostDeafAsked = 64 * kLot;

class LinkSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetNetSettings().nDirectLinkPort = 0;
    ASSERT_TRUE(m_server.Listen(m_window.Handle()));
  }
  void TearDown() override {
    m_server.Stop();
    m_window.Drain();
    ResetNetSettings();
  }
  // The link of the first record of this type and sequence the window got.
  NetLinkId LinkOf(SHORT type, WORD sequence) {
    for (const NetDelivery& d : m_window.Net())
      if (d.channel == NET_CHANNEL_ACCEPTED && d.Type() == type && d.Sequence() == sequence) return d.link;
    return kNoNetLink;
  }
  std::size_t ClosesOf(NetLinkId link) {
    std::size_t n = 0;
    for (const NetDelivery& d : m_window.Net()) n += d.link == link && d.Type() == NETMSG_LINK_CLOSED;
    return n;
  }
  NetWindow m_window;
  CTCPServer m_server;
};

// How a link that never reads goes: the settings the game runs with, and whether it
// goes on asking once the answers wait on the server.
struct Deaf {
  const char* name;
  DWORD mostBytes;
  DWORD stallMs;
  bool keepsAsking;
  bool refusedFirst;  // the close comes after a record its bound had no room for
};

void PrintTo(const Deaf& kind, std::ostream* os) { *os << kind.name; }

class DeafLinkTest : public LinkSendTest, public ::testing::WithParamInterface<Deaf> {};

// A link whose socket is never read asks for the player's record again and again and
// the window answers each request, as the game does. An honest member asking on his
// own link meanwhile is answered within moments every time; the deaf link is closed,
// by its bound or for taking nothing, with one 0x600 as if its peer had closed it;
// the bytes waiting on the server never pass the links' bounds; the honest link
// stays open and gets every answer, whole and in order.
TEST_P(DeafLinkTest, ALinkThatDoesNotReadIsClosedAndHoldsUpNoOther) {
  const Deaf kind = GetParam();
  GetNetSettings().dwLinkSendMostBytes = kind.mostBytes;
  GetNetSettings().dwLinkSendStallMs = kind.stallMs;
  const SOCKADDR_IN server = Loopback(kPlayerHost, m_server.GetListenPort());
  plat::OwnedSocket deaf(plat::CreateTcpSocket());
  // Its socket takes little, so that the server's fills after some tens of kilobytes.
  ReceiveLittle(deaf.Get());
  ASSERT_TRUE(plat::BindSocket(deaf.Get(), plat::AddressFromDotted("127.0.0.3"), 0));
  ASSERT_TRUE(plat::ConnectSocket(deaf.Get(), server, 3000));
  TcpConnector honest(kPlayerHost, m_server.GetListenPort());

  WORD deafAsked = 0, honestAsked = 0, honestAnswered = 0;
  NetLinkId deafLink = kNoNetLink;
  bool refused = false;
  std::size_t mostOutgoing = 0;  // the most bytes seen waiting on the server
  std::size_t answered = 0;  // deliveries the window has answered
  std::vector<BYTE> honestExpected;
  const auto ask = [&] {
    if (deafAsked >= kMostDeafAsked) return;
    std::vector<BYTE> lot;
    for (WORD i = 0; i < kLot; ++i) {
      const auto request = Message(QEM_FIGHT_RECORDREQUEST, ++deafAsked);
      lot.insert(lot.end(), request.begin(), request.end());
    }
    const std::atomic<bool> keepTrying{false};
    plat::SendAll(deaf.Get(), lot.data(), static_cast<int>(lot.size()), keepTrying);
  };
  const auto deafHeard = [&] {
    std::size_t n = 0;
    for (const NetDelivery& d : m_window.Net()) n += d.link == deafLink && d.Type() == QEM_FIGHT_RECORDREQUEST;
    return n;
  };
  // The game's part: every request that came is answered on its own link.
  const auto pump = [&] {
    m_window.Drain();
    const auto& got = m_window.Net();
    for (; answered < got.size(); ++answered) {
      const NetDelivery& d = got[answered];
      if (d.channel != NET_CHANNEL_ACCEPTED || d.Type() != QEM_FIGHT_RECORDREQUEST) continue;
      const auto record = Message(QEM_FIGHT_RECORD, d.Sequence(), kRecordBytes - QEMMSG_HEADER::kSize);
      const BOOL sent = m_server.SendToLink(record.data(), d.link);
      if (d.link == deafLink && !sent && ClosesOf(deafLink) == 0) refused = true;
      if (d.link != deafLink) {
        EXPECT_TRUE(sent);
        honestExpected.insert(honestExpected.end(), record.begin(), record.end());
        ++honestAnswered;
      }
    }
    const std::size_t outgoing = m_server.OutgoingBytes();
    mostOutgoing = std::max(mostOutgoing, outgoing);
    const bool lotTaken = deafHeard() == deafAsked;
    const bool answersWait = outgoing > 0;
    if (ClosesOf(deafLink) == 0 && lotTaken && (kind.keepsAsking || !answersWait)) ask();
  };

  ask();
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return (deafLink = LinkOf(QEM_FIGHT_RECORDREQUEST, 1)) != kNoNetLink; }));
  // A link that asks no more waits out its stall; only that close is waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ClosesOf(deafLink) == 0) {
    ASSERT_LT(deafAsked, kMostDeafAsked) << "the deaf link stayed open however much it asked";
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the deaf link stayed open";
    honest.Send(0, Message(QEM_FIGHT_RECORDREQUEST, ++honestAsked));
    ASSERT_TRUE(PumpUntil(
        pump, [&] { return honestAnswered == honestAsked && honest.Received(0).size() == honestExpected.size(); },
        kPromptMs))
        << "the honest member's request " << honestAsked << " went unanswered";
  }
  if (kind.refusedFirst) {
    EXPECT_TRUE(refused) << "the bound closed it";
  }
  EXPECT_LE(mostOutgoing, 2u * kind.mostBytes) << "two links open: at most two bounds wait";
  EXPECT_FALSE(m_server.IsLinkOpen(deafLink));
  EXPECT_LE(m_server.OutgoingBytes(), kind.mostBytes) << "the deaf link's bytes went with it";

  // The honest link goes on as before; the deaf one's close came once.
  honest.Send(0, Message(QEM_FIGHT_RECORDREQUEST, ++honestAsked));
  ASSERT_TRUE(PumpUntil(pump, [&] { return honestAnswered == honestAsked; }));
  ASSERT_TRUE(honest.WaitForBytes(0, honestExpected.size(), kPromptMs));
  EXPECT_EQ(honest.Received(0), honestExpected);
  EXPECT_FALSE(honest.PeerClosed(0));
  EXPECT_EQ(ClosesOf(deafLink), 1u);
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DeafLinkTest,
    ::testing::Values(Deaf{"ItsBoundFills", 2048, 600000, true, true},
                      // Asks nothing more once its answers wait, so its bound never fills.
                      Deaf{"ItTakesNothing", 65536, 200, false, false}),
    [](const ::testing::TestParamInfo<Deaf>& info) { return std::string(info.param.name); });

// With the game's own bound a link that reads is never closed for what the game
// sends it: a burst of a bound's worth at once (a record of the largest size a record
// can have, and ordinary ones behind it) comes whole, and so do many bounds' worth
// sent a bound at a time as the peer reads them.
TEST_F(LinkSendTest, ALinkThatReadsGetsEveryRecordTheGameSends) {
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  peer.Send(0, Message(QEM_FIGHT_RECORDREQUEST));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return LinkOf(QEM_FIGHT_RECORDREQUEST, 0) != kNoNetLink; }));
  const NetLinkId link = LinkOf(QEM_FIGHT_RECORDREQUEST, 0);
  const std::size_t bound = GetNetSettings().dwLinkSendMostBytes.load();
  std::vector<BYTE> expected;
  WORD sequence = 0;
  const auto burst = [&] {
    std::size_t queued = 0;
    const auto send = [&](int payload) {
      const auto record = Message(QEM_FIGHT_RECORD, ++sequence, payload);
      ASSERT_TRUE(m_server.SendToLink(record.data(), link)) << sequence;
      expected.insert(expected.end(), record.begin(), record.end());
      queued += record.size();
    };
    send(0x7FFF - QEMMSG_HEADER::kSize);
    while (queued + kRecordBytes <= bound) send(kRecordBytes - QEMMSG_HEADER::kSize);
  };
  for (int i = 0; i < 16; ++i) {
    burst();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(peer.WaitForBytes(0, expected.size())) << i;
  }
  EXPECT_EQ(peer.Received(0), expected);
  EXPECT_TRUE(m_server.IsLinkOpen(link));
  EXPECT_EQ(m_server.OutgoingBytes(), 0u);
  m_window.Drain();
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED), 0u);
}

// Bytes that wait because the peer's socket was full go out once the peer reads,
// though nothing else happens on the server: its network thread wakes for the room
// to send, not for its now-and-then look at the links (put off here beyond the test).
TEST_F(LinkSendTest, WaitingBytesGoOutOnceThePeerReads) {
  GetNetSettings().dwAgingWakeMs = 600000;
  GetNetSettings().dwLinkSendStallMs = 600000;
  const SOCKADDR_IN server = Loopback(kPlayerHost, m_server.GetListenPort());
  plat::OwnedSocket peer(plat::CreateTcpSocket());
  // A small socket to fill, and little to read back.
  ReceiveLittle(peer.Get());
  ASSERT_TRUE(plat::ConnectSocket(peer.Get(), server, 3000));
  const auto ask = Message(QEM_FIGHT_RECORDREQUEST);
  const std::atomic<bool> keepTrying{false};
  plat::SendAll(peer.Get(), ask.data(), static_cast<int>(ask.size()), keepTrying);
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return LinkOf(QEM_FIGHT_RECORDREQUEST, 0) != kNoNetLink; }));
  const NetLinkId link = LinkOf(QEM_FIGHT_RECORDREQUEST, 0);
  // The game sends until its socket to the peer, which does not read yet, is full.
  std::size_t sent = 0;
  for (WORD sequence = 1; m_server.OutgoingBytes() == 0; ++sequence) {
    ASSERT_LT(sent, std::size_t{64} << 20) << "the socket never filled";
    ASSERT_TRUE(m_server.SendToLink(Message(QEM_FIGHT_RECORD, sequence, kRecordBytes - 8).data(), link));
    sent += kRecordBytes;
  }
  // The peer reads everything; what waited on the server comes too.
  std::size_t got = 0;
  std::vector<BYTE> buffer(1 << 16);
  plat::SocketWaiter waiter;
  const std::vector<plat::SocketWatch> watch{{peer.Get(), plat::FD_READ | plat::FD_CLOSE}};
  std::vector<plat::SocketReady> ready;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPromptMs);
  while (got < sent && std::chrono::steady_clock::now() < deadline) {
    const int n = plat::Recv(peer.Get(), buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0)
      got += static_cast<std::size_t>(n);
    else if (n == plat::kSocketWouldBlock)
      waiter.Wait(watch, ready, 10);
    else
      break;
  }
  EXPECT_EQ(got, sent);
  EXPECT_EQ(m_server.OutgoingBytes(), 0u);
  EXPECT_TRUE(m_server.IsLinkOpen(link));
}

}  // namespace

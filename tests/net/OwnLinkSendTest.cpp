// What the game sends on its own links, the direct link it opens and the room's
// link: each record goes out at once as far as the socket takes it, the rest waits
// in the link's bounded outbox, and a link whose peer does not read is closed as if
// its peer had closed it; a peer that reads gets every record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "net/ChatRoomClient.h"
#include "net/NetMessages.h"
#include "net/NetSettings.h"
#include "net/TCPClient.h"
#include "support/net/DeafPeer.h"
#include "support/net/NetDoubles.h"

namespace ownlinksend {

using namespace nettest;

// The player's record, as the game answers a member's request for it.
constexpr int kAnswerBytes = 48;
// Requests the peer sends at a time; the next lot goes once the window has them
// all, so the link's records on their way to the window stay far below their bound.
constexpr WORD kLot = 64;
// Requests a peer that never reads sends at most: their answers fill its small
// socket, the link's and the game's bound many times over, so a link still open once
// they are all asked and answered was never closed.
constexpr WORD kMostDeafAsked = 256 * kLot;
// Bytes waiting on a link: more than a socket that took the last bytes it had room
// for can take at once, so that some still wait however late the test looks again.
constexpr std::size_t kWaiting = 8192;

// One of the game's own links: the direct link to a member, or the room's link.
struct OwnLink {
  const char* name;
  bool room;
  WPARAM channel;
};

void PrintTo(const OwnLink& kind, std::ostream* os) { *os << kind.name; }

const OwnLink kDirect{"Direct", false, NET_CHANNEL_OPENED};
const OwnLink kRoom{"Room", true, NET_CHANNEL_ROOM};

class OwnLinkTest : public ::testing::Test {
 protected:
  void TearDown() override {
    m_direct.Close();
    m_room.Close();
    m_window.Drain();
    ResetNetSettings();
  }
  // Opens the link of that kind to host:port as the game opens it.
  bool Open(const OwnLink& kind, const char* host, WORD port) {
    m_kind = kind;
    if (kind.room) {
      GetNetSettings().nChatRoomPort = port;
      return m_room.Start(m_window.Handle()) && m_room.Connect(host);
    }
    GetNetSettings().nDirectLinkPort = port;
    const SOCKADDR_IN peer = Loopback(host, 1);  // the port is the direct-link port's
    return m_direct.Start(m_window.Handle()) && m_direct.Connect(&peer);
  }
  CLinkClient& Link() { return m_kind.room ? static_cast<CLinkClient&>(m_room) : m_direct; }
  // Closes the link as the game does when it is done with it.
  void CloseLink() {
    if (m_kind.room)
      m_room.Close();
    else
      m_direct.Close();
  }
  std::size_t Delivered(SHORT type) const { return m_window.CountOf(m_kind.channel, type); }
  // The game's part: each request the window got since the last call is answered on
  // the link, as the game answers a request for the player's record; what the link
  // took goes to m_accepted. How many answers it refused.
  std::size_t AnswerRequests() {
    m_window.Drain();
    const auto& got = m_window.Net();
    std::size_t refused = 0;
    for (; m_answered < got.size(); ++m_answered) {
      if (got[m_answered].Type() != QEM_FIGHT_RECORDREQUEST) continue;
      const auto answer = Message(QEM_FIGHT_RECORD, got[m_answered].Sequence(), kAnswerBytes - QEMMSG_HEADER::kSize);
      if (Link().Send(answer.data()))
        m_accepted.insert(m_accepted.end(), answer.begin(), answer.end());
      else
        ++refused;
    }
    return refused;
  }
  // The peer asks for the record a lot of times at once.
  void AskALot(DeafPeer& peer) {
    if (m_asked >= kMostDeafAsked) return;
    std::vector<BYTE> lot;
    for (WORD i = 0; i < kLot; ++i) lot = Concat({lot, Message(QEM_FIGHT_RECORDREQUEST, ++m_asked)});
    peer.Send(lot);
  }
  bool AllAskedCame() const { return Delivered(QEM_FIGHT_RECORDREQUEST) == m_asked; }

  NetWindow m_window;
  CTCPClient m_direct;
  CChatRoomClient m_room;
  OwnLink m_kind = kDirect;
  WORD m_asked = 0;
  std::size_t m_answered = 0;     // of the window's deliveries
  std::vector<BYTE> m_accepted;  // the answers the link took, in order
};

// How a peer that never reads goes, and how its link ends.
struct Deaf {
  const char* name;
  DWORD mostBytes;
  DWORD stallMs;
  bool keepsAsking;   // goes on asking once the answers wait in the outbox
  bool closedByGame;  // the game closes the link once answers wait (the wait's Cancel)
};

void PrintTo(const Deaf& kind, std::ostream* os) { *os << kind.name; }

class OwnDeafLinkTest : public OwnLinkTest, public ::testing::WithParamInterface<std::tuple<OwnLink, Deaf>> {};

// A peer that takes the link, never reads, and asks for the player's record again
// and again, each request answered by the window as the game does. The bytes
// waiting on the link never pass its bound; the link is closed, by its bound or for
// taking nothing, with one 0x600 after everything it delivered, or at once by the
// game's own close (no 0x600 then); either way nothing more waits or is taken, and
// the peer, once it reads, finds the answers in order up to the end of the stream.
TEST_P(OwnDeafLinkTest, ALinkWhosePeerDoesNotReadIsClosed) {
  const OwnLink link = std::get<0>(GetParam());
  const Deaf kind = std::get<1>(GetParam());
  GetNetSettings().dwLinkSendMostBytes = kind.mostBytes;
  GetNetSettings().dwLinkSendStallMs = kind.stallMs;
  DeafPeer peer(kPlayerHost);
  ASSERT_TRUE(Open(link, kPlayerHost, peer.Port()));
  ASSERT_TRUE(peer.Accept());

  std::size_t mostOutgoing = 0;
  bool refused = false;
  const auto closes = [&] { return Delivered(NETMSG_LINK_CLOSED); };
  const auto pump = [&] {
    if (AnswerRequests() > 0 && closes() == 0) refused = true;
    const std::size_t outgoing = Link().OutgoingBytes();
    mostOutgoing = std::max(mostOutgoing, outgoing);
    if (closes() > 0 || !AllAskedCame()) return;
    if (kind.closedByGame && outgoing >= kWaiting) return CloseLink();
    if (kind.keepsAsking || outgoing == 0) AskALot(peer);
  };

  // Bounded by what the peer asks; only a close for taking nothing waits out a time,
  // the stall's.
  ASSERT_TRUE(PumpUntil(
      pump, [&] { return !Link().IsConnected() || (m_asked == kMostDeafAsked && AllAskedCame()); }, 60000))
      << "the link stayed open";
  ASSERT_FALSE(Link().IsConnected()) << "the link stayed open however much its peer asked";
  const auto closedAt = std::chrono::steady_clock::now();
  EXPECT_LE(mostOutgoing, kind.mostBytes);
  EXPECT_TRUE(mostOutgoing > 0 || refused) << "the answers waited";
  EXPECT_EQ(Link().OutgoingBytes(), 0u);
  EXPECT_FALSE(Link().Send(Message(QEM_FIGHT_RECORD, 1, kAnswerBytes - QEMMSG_HEADER::kSize).data()));
  if (kind.mostBytes < 65536) {
    EXPECT_TRUE(refused) << "the bound closed it";
  }
  if (kind.closedByGame) {
    m_window.Drain();
    EXPECT_EQ(closes(), 0u) << "the game's own close is not reported";
  } else {
    // Everything the link delivered came before its one 0x600.
    ASSERT_TRUE(m_window.WaitFor([&](auto&) { return closes() == 1; }));
    EXPECT_EQ(m_window.Net().back().Type(), NETMSG_LINK_CLOSED);
  }
  ASSERT_TRUE(peer.ReadToEnd(10000)) << "the stream did not end";
  EXPECT_LT(std::chrono::steady_clock::now() - closedAt, std::chrono::seconds(10));
  const std::vector<BYTE>& got = peer.Received();
  ASSERT_LE(got.size(), m_accepted.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), m_accepted.begin())) << "the answers came in order";
  EXPECT_LT(got.size(), m_accepted.size()) << "what waited was dropped with the link";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnDeafLinkTest,
    ::testing::Combine(::testing::Values(kDirect, kRoom),
                       ::testing::Values(Deaf{"ItsBoundFills", 2048, 600000, true, false},
                                         // The game's bound: the stall closes it long before.
                                         Deaf{"ItTakesNothing", 65536, 200, true, false},
                                         // Asks nothing more once its answers wait.
                                         Deaf{"ItAsksNoMore", 65536, 200, false, false},
                                         Deaf{"TheGameClosesIt", 65536, 600000, true, true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class OwnHonestLinkTest : public OwnLinkTest, public ::testing::WithParamInterface<OwnLink> {};

// A peer that stops reading until the answers wait in the outbox, then reads: what
// waited goes out as soon as the socket has room (the network thread wakes for
// it, not for its rounds, which never come here), every answer whole and in order,
// and the link stays open.
TEST_P(OwnHonestLinkTest, WhatWaitsGoesOutOnceThePeerReads) {
  GetNetSettings().dwAgingWakeMs = 600000;
  GetNetSettings().dwLinkSendStallMs = 600000;
  DeafPeer peer(kPlayerHost);
  ASSERT_TRUE(Open(GetParam(), kPlayerHost, peer.Port()));
  ASSERT_TRUE(peer.Accept());
  std::size_t refused = 0;
  const auto pump = [&] {
    refused += AnswerRequests();
    if (Link().OutgoingBytes() < kWaiting && AllAskedCame()) AskALot(peer);
  };
  ASSERT_TRUE(PumpUntil(pump, [&] { return Link().OutgoingBytes() >= kWaiting && AllAskedCame(); }));
  refused += AnswerRequests();  // the last lot's
  EXPECT_EQ(refused, 0u);
  ASSERT_TRUE(peer.ReadUntil(m_accepted.size()));
  EXPECT_EQ(peer.Received(), m_accepted);
  EXPECT_EQ(Link().OutgoingBytes(), 0u);
  EXPECT_TRUE(Link().IsConnected());
  m_window.Drain();
  EXPECT_EQ(Delivered(NETMSG_LINK_CLOSED), 0u);
}

// With the game's own bound, a peer that reads is never cut off for what the game
// sends it: a burst of a bound's worth at once (a record of the largest size a
// record can have, and ordinary ones behind it) comes whole, and so do many bounds'
// worth sent a bound at a time as the peer reads them.
TEST_P(OwnHonestLinkTest, APeerThatReadsGetsEveryRecordTheGameSends) {
  TcpListener peer(kPlayerHost);
  ASSERT_TRUE(Open(GetParam(), kPlayerHost, peer.Port()));
  ASSERT_TRUE(peer.WaitForConnections(1));
  const std::size_t bound = GetNetSettings().dwLinkSendMostBytes.load();
  std::vector<BYTE> expected;
  WORD sequence = 0;
  for (int i = 0; i < 16; ++i) {
    std::size_t queued = 0;
    const auto send = [&](int payload) {
      const auto record = Message(QEM_FIGHT_RECORD, ++sequence, payload);
      ASSERT_TRUE(Link().Send(record.data())) << sequence;
      expected.insert(expected.end(), record.begin(), record.end());
      queued += record.size();
    };
    send(0x7FFF - QEMMSG_HEADER::kSize);
    while (queued + kAnswerBytes <= bound) send(kAnswerBytes - QEMMSG_HEADER::kSize);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(peer.WaitForBytes(0, expected.size())) << i;
  }
  EXPECT_EQ(peer.Received(0), expected);
  EXPECT_TRUE(Link().IsConnected());
  EXPECT_EQ(Link().OutgoingBytes(), 0u);
  m_window.Drain();
  EXPECT_EQ(Delivered(NETMSG_LINK_CLOSED), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OwnHonestLinkTest, ::testing::Values(kDirect, kRoom),
                         [](const auto& info) { return std::string(info.param.name); });

class OwnLinkRefusalTest : public OwnLinkTest, public ::testing::WithParamInterface<OwnLink> {};

// A record the outbox has no room for is refused there and then: Send says so, so
// that the caller knows it did not go, and the link closes as for any refusal, with
// its 0x600; nothing of the refused record went out.
TEST_P(OwnLinkRefusalTest, ARecordTheOutboxHasNoRoomForIsRefusedAndTheLinkCloses) {
  GetNetSettings().dwLinkSendMostBytes = 2 * kAnswerBytes;
  TcpListener peer(kPlayerHost);
  ASSERT_TRUE(Open(GetParam(), kPlayerHost, peer.Port()));
  ASSERT_TRUE(peer.WaitForConnections(1));
  const auto fits = Message(QEM_FIGHT_RECORD, 1, kAnswerBytes - QEMMSG_HEADER::kSize);
  ASSERT_TRUE(Link().Send(fits.data()));
  ASSERT_TRUE(peer.WaitForBytes(0, fits.size()));
  const auto tooLarge = Message(QEM_FIGHT_RECORD, 2, 3 * kAnswerBytes - QEMMSG_HEADER::kSize);
  EXPECT_FALSE(Link().Send(tooLarge.data())) << "a refused record was reported as sent";
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(NETMSG_LINK_CLOSED) == 1; }));
  EXPECT_TRUE(peer.WaitForPeerClose(0));
  EXPECT_FALSE(Link().IsConnected());
  EXPECT_EQ(peer.Received(0), fits);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OwnLinkRefusalTest, ::testing::Values(kDirect, kRoom),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace ownlinksend

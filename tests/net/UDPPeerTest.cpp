// The UDP peer against loopback doubles: a server endpoint on 127.0.0.2 and player
// endpoints on 127.0.0.1. Ages run on the virtual clock: a test moves it instead of
// waiting 6 or 18 seconds, and the peer's dispatch thread notices within a few
// milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <thread>

#include "engine/RunLog.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "net/UDPPeer.h"
#include "platform/Clock.h"
#include "support/net/NetDoubles.h"
#include "support/net/UdpPeerRig.h"

using namespace nettest;

namespace {

constexpr DWORD kStart = 100000;

class UDPPeerTest : public UdpPeerRig {
 protected:
  void SetUp() override { OpenPeer(kStart); }

  // Moves the clock and waits until the dispatch thread has aged its lists by it:
  // two local messages go through it, and the second is handled only after the pass
  // that handled the first has aged.
  void Age(DWORD ms) {
    plat::AdvanceVirtualClock(ms);
    const std::size_t before = m_window.CountOf(NET_CHANNEL_UDP, 0x7FF0);
    m_peer.PostLocal(NewHeaderMessage(0x7FF0), nullptr);
    m_peer.PostLocal(NewHeaderMessage(0x7FF0), nullptr);
    ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_UDP, 0x7FF0) == before + 2; }));
  }

  // The acknowledgements the manager was handed, "OnAck <sequence> <status>".
  std::vector<std::string> AckLog() const {
    std::vector<std::string> out;
    for (const NET_ACKENTRY& a : m_manager.GetAcks())
      out.push_back("OnAck " + std::to_string(a.sequence) + " " + static_cast<char>(a.status));
    return out;
  }

  std::vector<const NetDelivery*> Delivered(SHORT type) {
    std::vector<const NetDelivery*> out;
    for (const NetDelivery& d : m_window.Net())
      if (d.channel == NET_CHANNEL_UDP && d.Type() == type) out.push_back(&d);
    return out;
  }
};

}  // namespace

// Never acknowledged: sent 4 times 6000 ms apart with the retry byte counting up,
// then a local 0x701 'F' with its sequence reaches the window and the manager.
TEST_F(UDPPeerTest, AnUnacknowledgedMessageGoesOutFourTimesThenFails) {
  UdpEndpoint player(kPlayerHost);
  auto msg = Message(0x501, 77, 20);
  msg[7] = 9;
  const SOCKADDR_IN to = player.Address();
  ASSERT_TRUE(m_peer.Send(msg.data(), &to, FALSE));
  EXPECT_EQ(msg[7], 0);  // the caller's retry byte too
  ASSERT_TRUE(player.WaitForCount(1));
  Age(5999);
  EXPECT_EQ(player.Count(), 1u);
  for (std::size_t n = 2; n <= 4; ++n) {
    plat::AdvanceVirtualClock(n == 2 ? 1 : 6000);
    ASSERT_TRUE(player.WaitForCount(n));
  }
  const auto sent = player.Received();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sent[i].bytes[7], i) << i;  // retry byte
    EXPECT_EQ(sent[i].tick, kStart + 6000 * i) << i;
    EXPECT_EQ(std::vector<BYTE>(sent[i].bytes.begin(), sent[i].bytes.begin() + 7),
              std::vector<BYTE>(msg.begin(), msg.begin() + 7));
  }
  EXPECT_TRUE(Delivered(NETMSG_ACK).empty());
  plat::AdvanceVirtualClock(6000);
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return !Delivered(NETMSG_ACK).empty(); }));
  const NetDelivery& fail = *Delivered(NETMSG_ACK)[0];
  EXPECT_EQ(fail.Sequence(), 77);
  EXPECT_EQ(fail.Status(), 'F');
  EXPECT_EQ(fail.msg.size(), 8u);
  EXPECT_EQ(fail.addrLen, 16);
  EXPECT_TRUE(plat::SameSockAddr(fail.addr, to));
  EXPECT_EQ(AckLog(), std::vector<std::string>{"OnAck 77 F"});
  Age(6000);
  Age(6000);
  EXPECT_EQ(player.Count(), 4u);
  EXPECT_EQ(Delivered(NETMSG_ACK).size(), 1u);
}

// An answer that comes back before the send thread has finished with its message
// still finds it pending: it is never sent again and never reported failed. An
// acknowledgement for nothing pending reaches neither the manager nor the window.
TEST_F(UDPPeerTest, AnAcknowledgedMessageIsDoneWith) {
  UdpEndpoint player(kPlayerHost, /*acknowledge=*/true);
  const SOCKADDR_IN to = player.Address();
  for (WORD seq = 5; seq < 10; ++seq) {
    auto msg = Message(0x502, seq, 4);
    ASSERT_TRUE(m_peer.Send(msg.data(), &to, FALSE));
  }
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(NETMSG_ACK).size() == 5; }));
  for (int i = 0; i < 4; ++i) Age(6000);
  EXPECT_EQ(player.Count(), 5u);
  EXPECT_EQ(Delivered(NETMSG_ACK).size(), 5u);
  for (const NetDelivery* d : Delivered(NETMSG_ACK)) EXPECT_EQ(d->Status(), 'S');
  EXPECT_EQ(AckLog(), (std::vector<std::string>{"OnAck 5 S", "OnAck 6 S", "OnAck 7 S", "OnAck 8 S", "OnAck 9 S"}));

  player.SendTo(m_self, [] {
    auto ack = Message(NETMSG_ACK, 999);
    ack[6] = 'S';
    return ack;
  }());
  Pause();
  Age(10);
  EXPECT_EQ(Delivered(NETMSG_ACK).size(), 5u);
  EXPECT_EQ(AckLog().size(), 5u);
  EXPECT_EQ(player.Count(), 5u);  // an acknowledgement is not acknowledged
}

// An acknowledgement counts only from the address and port its message went to:
// another player's, even with the right number, neither ends the message's resends
// nor reaches the manager or the window.
TEST_F(UDPPeerTest, AnAcknowledgementCountsOnlyFromWhereItsMessageWent) {
  UdpEndpoint player(kPlayerHost);
  UdpEndpoint stranger(kPlayerHost);
  UdpEndpoint onServerHost(kServerHost);
  const SOCKADDR_IN to = player.Address();
  auto msg = Message(0x503, 40, 2);
  ASSERT_TRUE(m_peer.Send(msg.data(), &to, FALSE));
  ASSERT_TRUE(player.WaitForCount(1));
  const auto ack = [](WORD sequence) {
    auto a = Message(NETMSG_ACK, sequence);
    a[6] = 'S';
    return a;
  };
  for (UdpEndpoint* other : {&stranger, &onServerHost})
    for (WORD sequence = 38; sequence <= 42; ++sequence) other->SendTo(m_self, ack(sequence));
  Pause();
  Age(6000);
  ASSERT_TRUE(player.WaitForCount(2)) << "still waiting: sent again";
  EXPECT_TRUE(Delivered(NETMSG_ACK).empty());
  EXPECT_TRUE(AckLog().empty());
  player.SendTo(m_self, ack(40));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(NETMSG_ACK).size() == 1; }));
  EXPECT_EQ(AckLog(), std::vector<std::string>{"OnAck 40 S"});
  Age(6000);
  EXPECT_EQ(player.Count(), 2u) << "done with";
}

// A repeat within 18000 ms is acknowledged again but delivered once; after 18000 ms
// it is new again. Another port is another sender.
TEST_F(UDPPeerTest, RepeatsFromAPlayerAreDeliveredOnce) {
  UdpEndpoint player(kPlayerHost);
  UdpEndpoint other(kPlayerHost);
  const auto msg = Message(0x503, 9, 12);
  player.SendTo(m_self, msg);
  ASSERT_TRUE(player.WaitForCount(1));
  player.SendTo(m_self, msg);
  ASSERT_TRUE(player.WaitForCount(2));
  for (const Datagram& ack : player.Received()) {
    EXPECT_EQ(ack.bytes, (std::vector<BYTE>{0x01, 0x07, 8, 0, 9, 0, 'S', 0}));
    EXPECT_EQ(plat::NetToHost16(ack.from.sin_port), m_peer.GetLocalPort());
  }
  other.SendTo(m_self, msg);
  ASSERT_TRUE(other.WaitForCount(1));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x503).size() == 2; }));
  EXPECT_TRUE(plat::SameSockAddr(Delivered(0x503)[0]->addr, player.Address()));
  EXPECT_TRUE(plat::SameSockAddr(Delivered(0x503)[1]->addr, other.Address()));
  EXPECT_EQ(Delivered(0x503)[0]->msg, msg);

  Age(18000);  // not yet above 18000
  player.SendTo(m_self, msg);
  ASSERT_TRUE(player.WaitForCount(3));
  Age(1);
  player.SendTo(m_self, msg);
  ASSERT_TRUE(player.WaitForCount(4));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x503).size() == 3; }));
  Pause();
  m_window.Drain();
  EXPECT_EQ(Delivered(0x503).size(), 3u);
  EXPECT_TRUE(AckLog().empty());
}

// The server is known by its address: its messages are neither acknowledged nor
// checked for repeats, and messages to it are not kept for resending.
TEST_F(UDPPeerTest, TheServerIsNeitherAcknowledgedNorResent) {
  const auto msg = Message(0x20D, 3, 6);
  m_serverEnd.SendTo(m_self, msg);
  m_serverEnd.SendTo(m_self, msg);
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x20D).size() == 2; }));
  auto login = Message(0x201, 4, 30);
  ASSERT_TRUE(m_peer.Send(login.data(), &m_server, FALSE));
  ASSERT_TRUE(m_serverEnd.WaitForCount(1));
  Age(6000);
  Age(6000);
  Pause();
  ASSERT_EQ(m_serverEnd.Count(), 1u);
  EXPECT_EQ(m_serverEnd.Received()[0].bytes, login);
}

// Datagrams shorter than a header or unequal to their size field are dropped without
// a word (not even acknowledged); a message put in locally without an address is
// delivered without an acknowledgement.
TEST_F(UDPPeerTest, MalformedDatagramsAreDroppedAndLocalOnesDelivered) {
  UdpEndpoint player(kPlayerHost);
  auto shortSize = Message(0x504, 1, 4);
  shortSize[2] = 10;
  player.SendTo(m_self, {0x04, 0x05, 7, 0, 2, 0, 0});
  player.SendTo(m_self, shortSize);
  player.SendTo(m_self, Concat({Message(0x504, 3), {1, 2}}));
  player.SendTo(m_self, Message(0x504, 4));
  m_peer.PostLocal(NewHeaderMessage(0x405, 0), nullptr);
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x504).size() == 1 && Delivered(0x405).size() == 1; }));
  EXPECT_EQ(Delivered(0x504)[0]->Sequence(), 4);
  EXPECT_EQ(Delivered(0x405)[0]->addrLen, 0);
  ASSERT_TRUE(player.WaitForCount(1));
  Pause();
  EXPECT_EQ(player.Count(), 1u);  // the one acknowledgement, of sequence 4
  EXPECT_EQ(player.Received()[0].bytes[4], 4);
}

// A logout queued just before the close still goes out; the peer opens again.
TEST_F(UDPPeerTest, CloseSendsWhatIsQueuedAndThePeerOpensAgain) {
  auto logout = Message(0x204, 11, 4);
  ASSERT_TRUE(m_peer.Send(logout.data(), &m_server, FALSE));
  m_peer.Close();
  EXPECT_FALSE(m_peer.IsOpen());
  ASSERT_TRUE(m_serverEnd.WaitForCount(1));
  EXPECT_FALSE(m_peer.Send(logout.data(), &m_server, FALSE));
  ASSERT_TRUE(m_peer.Open(m_window.Handle()));
  const SOCKADDR_IN self = Loopback(kPlayerHost, m_peer.GetLocalPort());
  m_serverEnd.SendTo(self, Message(0x202, 1));
  EXPECT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x202).size() == 1; }));
}

// Messages that wait for their acknowledgement are bounded per destination and in
// all: beyond a limit the oldest waiting there (or anywhere) is given up at once and
// reported failed ('F'), the rest wait on as before.
TEST_F(UDPPeerTest, WaitingMessagesAreBoundedPerDestinationAndInAll) {
  struct Case {
    const char* what;
    std::size_t destinations;
    std::size_t each;
    std::size_t givenUp;  // the first ones sent
  };
  const Case cases[] = {
      {"one destination", 1, CPendingSends::kMostPerPeer + 8, 8},
      {"in all", CPendingSends::kMost / CPendingSends::kMostPerPeer + 1, CPendingSends::kMostPerPeer,
       CPendingSends::kMostPerPeer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_peer.ClearQueues();
    m_window.Clear();
    // Players who never acknowledge (ports of this test's own: no other program's
    // endpoint on a port picked at random could answer).
    std::vector<std::unique_ptr<UdpEndpoint>> silent;
    WORD sequence = 0;
    for (std::size_t d = 0; d < c.destinations; ++d) {
      silent.push_back(std::make_unique<UdpEndpoint>(kPlayerHost));
      const SOCKADDR_IN to = silent.back()->Address();
      for (std::size_t i = 0; i < c.each; ++i) {
        auto msg = Message(0x501, ++sequence);
        ASSERT_TRUE(m_peer.Send(msg.data(), &to, FALSE));
      }
    }
    ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(NETMSG_ACK).size() >= c.givenUp; }));
    Pause();
    m_window.Drain();
    std::vector<WORD> failed, expected(c.givenUp);
    for (const NetDelivery* d : Delivered(NETMSG_ACK)) {
      EXPECT_EQ(d->Status(), 'F');
      failed.push_back(d->Sequence());
    }
    std::iota(expected.begin(), expected.end(), WORD{1});
    EXPECT_EQ(failed, expected);
  }
}

// The aging looks only at what has fallen due: a flood of messages from a player
// while 200 wait makes it look at nothing more, and their resend time makes it look
// at those 200 once.
TEST_F(UDPPeerTest, AgingWorkDoesNotGrowWithTheTraffic) {
  constexpr std::size_t kWaiting = 200, kFlood = 3000;
  UdpEndpoint silent[4] = {UdpEndpoint(kPlayerHost), UdpEndpoint(kPlayerHost), UdpEndpoint(kPlayerHost),
                           UdpEndpoint(kPlayerHost)};
  for (std::size_t i = 0; i < kWaiting; ++i) {
    const SOCKADDR_IN to = silent[i % 4].Address();
    auto msg = Message(0x501, static_cast<WORD>(i + 1));
    ASSERT_TRUE(m_peer.Send(msg.data(), &to, FALSE));
  }
  Age(1);
  const std::uint64_t before = m_peer.PendingEntriesVisited();
  UdpEndpoint player(kPlayerHost);
  std::vector<std::vector<BYTE>> flood;
  for (std::size_t i = 0; i < kFlood; ++i) flood.push_back(Message(0x301, static_cast<WORD>(i + 1), 20));
  ASSERT_TRUE(SendPaced(player, m_self, flood, [&] { return m_peer.DatagramsRead(); }, [&](std::size_t sent) {
    m_window.Drain();  // the window takes them as they come
    return player.Count() >= sent;
  })) << "acknowledged as they come";
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x301).size() == kFlood; }));
  EXPECT_EQ(m_peer.PendingEntriesVisited(), before) << "no entry looked at for the traffic";
  Age(CUDPPeer::kResendAfterMs);
  EXPECT_EQ(m_peer.PendingEntriesVisited(), before + kWaiting + 1) << "each due entry once, and one look";
}

// Messages to players who are no peers of the session: one at a time to each, and a
// few a second among them all, the rest dropped with a counted line; a peer is not
// limited, nor is the server.
TEST_F(UDPPeerTest, MessagesToStrangersAreLimited) {
  ResetRunLogLimits();
  UdpEndpoint peer(kPlayerHost, /*acknowledge=*/true);
  UdpEndpoint silent(kPlayerHost);
  std::vector<std::unique_ptr<UdpEndpoint>> others;
  for (int i = 0; i < 16; ++i) others.push_back(std::make_unique<UdpEndpoint>(kPlayerHost, /*acknowledge=*/true));
  const SOCKADDR_IN peerAt = peer.Address();
  m_peer.SetPeerCheck([peerAt](const SOCKADDR_IN& a) { return SameNetPeer(a, peerAt); });
  WORD sequence = 0;
  const auto send = [&](const SOCKADDR_IN& to) {
    auto answer = Message(0x40C, ++sequence, 40);
    return m_peer.Send(answer.data(), &to, FALSE) != FALSE;
  };

  // 2,000 record answers to one stranger who never acknowledges: one goes out.
  const SOCKADDR_IN silentAt = silent.Address();
  int sent = 0;
  for (int i = 0; i < 2000; ++i) sent += send(silentAt) ? 1 : 0;
  EXPECT_EQ(sent, 1);
  ASSERT_TRUE(silent.WaitForCount(1));
  EXPECT_EQ(RunLogLimitedCount("to no peer of the session while a message there waits"), 1999u);
  // Each one held back is reported failed at once, so that no caller waits for it.
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(NETMSG_ACK).size() == 1999; }));
  for (const NetDelivery* d : Delivered(NETMSG_ACK)) {
    EXPECT_EQ(d->Status(), 'F');
    EXPECT_NE(d->Sequence(), 1);
  }

  // The budget is shared: of one answer to each of 8 strangers, the burst's rest goes
  // out; a second later, a second's worth more.
  const auto round = [&](std::size_t from) {
    int n = 0;
    for (std::size_t i = from; i < from + 8; ++i) n += send(others[i]->Address()) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(round(0), static_cast<int>(CUDPPeer::kStrangerSendBurst) - 1);
  plat::AdvanceVirtualClock(1000);
  EXPECT_EQ(round(8), static_cast<int>(CUDPPeer::kStrangerSendsPerSecond));
  EXPECT_GE(RunLogLimitedCount("to no peer of the session beyond a few a second"), 9u);

  // A peer of the session and the server are not limited.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(send(peerAt)) << i;
  auto keepAlive = Message(0x214, 1, 4);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(m_peer.Send(keepAlive.data(), &m_server, FALSE));
  EXPECT_TRUE(peer.WaitForCount(50));
  EXPECT_TRUE(m_serverEnd.WaitForCount(20));
  // Each endpoint reads what reached it on a thread of its own, in its own time.
  const auto toOthers = [&others] {
    std::size_t n = 0;
    for (const auto& o : others) n += o->Count();
    return n;
  };
  const std::size_t allowed = CUDPPeer::kStrangerSendBurst - 1 + CUDPPeer::kStrangerSendsPerSecond;
  EXPECT_TRUE(Eventually([&] { return toOthers() >= allowed; }));
  Pause();  // for one too many to show
  EXPECT_EQ(silent.Count(), 1u);
  EXPECT_EQ(toOthers(), allowed);
}

std::vector<std::vector<BYTE>> Numbered(SHORT type, WORD first, WORD count) {
  std::vector<std::vector<BYTE>> out;
  for (WORD i = 0; i < count; ++i) out.push_back(Message(type, static_cast<WORD>(first + i), 8));
  return out;
}

// A flood from the server while the window takes nothing: the first records up to
// the peers' bound are kept, in order, and the rest are not taken at all (nothing
// kept is ever dropped). The program's own records and the acknowledgement of a
// message sent meanwhile still get through, and once the window has taken what
// waited there is room again.
TEST_F(UDPPeerTest, AFloodKeepsItsFirstRecordsWithinTheBoundAndTheOwnGetThrough) {
  ResetRunLogLimits();
  ASSERT_TRUE(SendPaced(m_serverEnd, m_self, Numbered(0x20D, 1, 2000), [&] { return m_peer.DatagramsRead(); }));
  ASSERT_TRUE(Eventually([&] { return m_peer.RecordsHeld(true) == CUDPPeer::kMostPeerRecordsHeld; }));
  ASSERT_TRUE(Eventually([&] {
    return RunLogLimitedCount("UDP records dropped from peers of the session while too many of theirs wait") > 0 &&
           plat::MainThreadQueue().Size() == CUDPPeer::kMostPeerRecordsHeld;
  }));
  m_peer.PostLocal(NewHeaderMessage(0x7FF1), nullptr);
  // A message to a player who acknowledges it: the acknowledgement is taken.
  UdpEndpoint player(kPlayerHost, /*acknowledge=*/true);
  const SOCKADDR_IN playerAt = player.Address();
  auto goods = Message(0x501, 31, 4);
  ASSERT_TRUE(m_peer.Send(goods.data(), &playerAt, FALSE));
  EXPECT_TRUE(Eventually([&] { return AckLog() == std::vector<std::string>{"OnAck 31 S"}; }));
  const SOCKADDR_IN nobody = Loopback(kPlayerHost, 1);
  m_peer.SetPeerCheck([](const SOCKADDR_IN&) { return false; });
  for (WORD seq = 1; seq <= 2; ++seq) {
    auto reply = Message(0x40C, seq, 40);
    m_peer.Send(reply.data(), &nobody, FALSE);  // the second while the first waits: 'F' at once
  }
  ASSERT_TRUE(Eventually([&] { return plat::MainThreadQueue().Size() == CUDPPeer::kMostPeerRecordsHeld + 3; }));
  m_window.Drain();
  EXPECT_EQ(m_peer.RecordsHeld(true), 0u) << "freed by the window";
  const auto got = Delivered(0x20D);
  ASSERT_EQ(got.size(), CUDPPeer::kMostPeerRecordsHeld);
  for (std::size_t i = 1; i < got.size(); ++i) ASSERT_GT(got[i]->Sequence(), got[i - 1]->Sequence()) << i;
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_UDP, 0x7FF1), 1u);
  ASSERT_EQ(Delivered(NETMSG_ACK).size(), 2u);
  EXPECT_EQ(Delivered(NETMSG_ACK)[0]->Status(), 'S');
  EXPECT_EQ(Delivered(NETMSG_ACK)[1]->Status(), 'F');
  m_serverEnd.SendTo(m_self, Message(0x20D, 3000, 8));
  EXPECT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x20D).size() == CUDPPeer::kMostPeerRecordsHeld + 1; }));
}

// A stranger floods while the window takes nothing: exactly the records kept are
// acknowledged, and every one of them reaches the window; the rest are neither
// acknowledged nor remembered, so a resend is taken once there is room. A repeat of
// a kept one is acknowledged again even then. The flood takes none of the room of
// a peer of the session, whose records all come through.
TEST_F(UDPPeerTest, NothingAcknowledgedIsLostAndAStrangersFloodLeavesPeersTheirRoom) {
  ResetRunLogLimits();
  UdpEndpoint friendEnd(kPlayerHost);
  UdpEndpoint stranger(kPlayerHost);
  const SOCKADDR_IN friendAt = friendEnd.Address();
  m_peer.SetPeerCheck([friendAt](const SOCKADDR_IN& a) { return SameNetPeer(a, friendAt); });
  // The friend's first record comes before the main thread has judged it.
  friendEnd.SendTo(m_self, Message(0x301, 1, 20));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x301).size() == 1; }));
  m_peer.JudgeSenders();

  // Each lot goes once the acknowledgements of what was kept of the lot before have
  // come: until the bound, everything.
  constexpr WORD kFlood = 1500;
  const auto read = [&] { return m_peer.DatagramsRead(); };
  ASSERT_TRUE(SendPaced(stranger, m_self, Numbered(0x40D, 1, kFlood), read, [&](std::size_t sent) {
    return stranger.Count() >= std::min(sent, CUDPPeer::kMostStrangerRecordsHeld);
  }));
  ASSERT_TRUE(SendPaced(friendEnd, m_self, Numbered(0x301, 2, 40), read,
                        [&](std::size_t sent) { return friendEnd.Count() >= 1 + sent; }))
      << "every one of the friend's acknowledged";
  ASSERT_TRUE(Eventually([&] { return m_peer.RecordsHeld(false) == CUDPPeer::kMostStrangerRecordsHeld; }));
  Pause();
  const auto ackedOf = [&stranger] {
    std::vector<WORD> acked;
    for (const Datagram& d : stranger.Received()) {
      EXPECT_EQ(NetMsgType(d.bytes.data()), NETMSG_ACK);
      acked.push_back(NetMsgSequence(d.bytes.data()));
    }
    return acked;
  };
  std::vector<WORD> acked = ackedOf();
  ASSERT_EQ(acked.size(), CUDPPeer::kMostStrangerRecordsHeld) << "only what was kept";
  stranger.SendTo(m_self, Message(0x40D, acked.front(), 8));
  ASSERT_TRUE(stranger.WaitForCount(acked.size() + 1)) << "a repeat is acknowledged again";
  EXPECT_EQ(ackedOf().back(), acked.front());
  // Another player the player asks something: its acknowledgement is taken even now.
  UdpEndpoint asked(kPlayerHost, /*acknowledge=*/true);
  const SOCKADDR_IN askedAt = asked.Address();
  auto request = Message(0x40D, 77);
  ASSERT_TRUE(m_peer.Send(request.data(), &askedAt, FALSE, CUDPPeer::StrangerSend::OwnRequest));
  EXPECT_TRUE(Eventually([&] { return AckLog() == std::vector<std::string>{"OnAck 77 S"}; }));

  m_window.Drain();
  std::vector<WORD> delivered;
  for (const NetDelivery* d : Delivered(0x40D)) delivered.push_back(d->Sequence());
  std::sort(acked.begin(), acked.end());
  EXPECT_EQ(delivered, acked) << "every record acknowledged reached the window, once";
  EXPECT_EQ(Delivered(0x301).size(), 41u);
  const WORD refused = static_cast<WORD>(*std::max_element(acked.begin(), acked.end()) + 1);
  ASSERT_LE(refused, kFlood);
  stranger.SendTo(m_self, Message(0x40D, refused, 8));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return Delivered(0x40D).size() == acked.size() + 1; }))
      << "the resend of one not kept is taken";
  EXPECT_EQ(Delivered(0x40D).back()->Sequence(), refused);
  ASSERT_TRUE(stranger.WaitForCount(acked.size() + 2));
}

// Hands a record to the peer as if read off its socket until it is kept, the window
// freeing what waits whenever the sender's bound is reached (its sender resends).
bool TakenIn(CUDPPeer& peer, NetWindow& window, const std::vector<BYTE>& record, const SOCKADDR_IN& from) {
  return Eventually([&] {
    if (peer.Receive(record.data(), static_cast<int>(record.size()), from)) return true;
    window.Drain();
    return false;
  });
}

// A sender stops being a peer of the session (a friend logs out, an exchange ends).
// Its verdict is asked for again a verdict's age after it was given, and from the
// main thread's next judgement on its records count against the strangers' bound:
// its flood takes no more than that, and a peer's records still come in.
TEST_F(UDPPeerTest, ASenderWhoStopsBeingAPeerFallsBackToTheStrangersBound) {
  UdpEndpoint formerEnd(kPlayerHost), friendEnd(kPlayerHost);  // they take the acknowledgements
  const SOCKADDR_IN former = formerEnd.Address(), friendAt = friendEnd.Address();
  bool formerIsPeer = true;
  m_peer.SetPeerCheck([&](const SOCKADDR_IN& a) {
    return SameNetPeer(a, friendAt) || (formerIsPeer && SameNetPeer(a, former));
  });
  WORD sequence = 0;
  const auto from = [&](const SOCKADDR_IN& at) {
    const auto record = Message(0x301, ++sequence, 20);
    return m_peer.Receive(record.data(), static_cast<int>(record.size()), at);
  };
  ASSERT_TRUE(from(former));
  ASSERT_TRUE(from(friendAt));
  EXPECT_EQ(m_peer.RecordsHeld(false), 2u) << "not judged yet: strangers";
  m_peer.JudgeSenders();
  ASSERT_TRUE(from(former));
  EXPECT_EQ(m_peer.RecordsHeld(true), 1u) << "judged a peer";

  formerIsPeer = false;
  plat::AdvanceVirtualClock(CUDPPeer::kVerdictMs);
  ASSERT_TRUE(from(former));  // its verdict is old: asked for again
  m_peer.JudgeSenders();
  const std::size_t peersHeld = m_peer.RecordsHeld(true);
  std::size_t kept = 0;
  for (int i = 0; i < 600; ++i) kept += from(former) ? 1 : 0;
  EXPECT_EQ(kept, CUDPPeer::kMostStrangerRecordsHeld - 2) << "within the strangers' bound";
  EXPECT_EQ(m_peer.RecordsHeld(false), CUDPPeer::kMostStrangerRecordsHeld);
  EXPECT_EQ(m_peer.RecordsHeld(true), peersHeld) << "none of them with the peers";
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(from(friendAt)) << i;
  EXPECT_EQ(m_peer.RecordsHeld(true), peersHeld + 10);
}

// While the send thread is held, 2,000 records from a player bring as many
// acknowledgements and the player sends 1,101 messages of its own. The
// acknowledgements wait in a lane of their own within their bound (the oldest
// dropped: each costs its sender a resend); none of the player's own is dropped.
// Once sending goes on, the player's own go out between the acknowledgements, not
// after them, and every one arrives.
TEST_F(UDPPeerTest, AcknowledgementsWaitApartAndNeverHoldUpOrPushOutThePlayersOwnMessages) {
  constexpr WORD kRecords = 2000;
  constexpr std::size_t kServerEnds = 11, kEach = 100;
  UdpEndpoint partner(kPlayerHost);
  const SOCKADDR_IN partnerAt = partner.Address();
  m_peer.HoldSends(true);
  for (WORD sequence = 1; sequence <= kRecords; ++sequence)
    ASSERT_TRUE(TakenIn(m_peer, m_window, Message(0x301, sequence, 8), partnerAt)) << sequence;
  Age(0);  // each one acknowledged once the window had it
  ASSERT_EQ(Delivered(0x301).size(), kRecords);
  EXPECT_EQ(m_peer.SendsWaiting(true), CUDPPeer::kMostAcksWaiting);
  EXPECT_EQ(m_peer.SendsWaiting(false), 0u);

  // The player's own: one to the partner, and many to the server (whose host
  // several endpoints share, so that none gets more than its buffer holds).
  auto own = Message(0x501, 1, 4);
  ASSERT_TRUE(m_peer.Send(own.data(), &partnerAt, FALSE));
  std::vector<std::unique_ptr<UdpEndpoint>> server;
  for (std::size_t e = 0; e < kServerEnds; ++e) {
    server.push_back(std::make_unique<UdpEndpoint>(kServerHost));
    const SOCKADDR_IN to = server.back()->Address();
    for (std::size_t i = 0; i < kEach; ++i) {
      auto msg = Message(0x20D, static_cast<WORD>(i + 1), 4);
      ASSERT_TRUE(m_peer.Send(msg.data(), &to, FALSE));
    }
  }
  EXPECT_EQ(m_peer.SendsWaiting(false), 1 + kServerEnds * kEach) << "none of the player's own dropped";
  EXPECT_EQ(m_peer.SendsWaiting(true), CUDPPeer::kMostAcksWaiting);

  m_peer.HoldSends(false);
  for (std::size_t e = 0; e < kServerEnds; ++e) {
    ASSERT_TRUE(server[e]->WaitForCount(kEach)) << e;
    const auto got = server[e]->Received();
    for (std::size_t i = 0; i < kEach; ++i) EXPECT_EQ(std::size_t{NetMsgSequence(got[i].bytes.data())}, i + 1) << e;
  }
  // What reaches the partner first, before its buffer can have dropped anything:
  // the message among the first two, the newest acknowledgements in order.
  constexpr std::size_t kLooked = 40;
  ASSERT_TRUE(partner.WaitForCount(kLooked));
  const auto got = partner.Received();
  std::size_t ownAt = kLooked;
  std::vector<WORD> acked, expected;
  for (std::size_t i = 0; i < kLooked; ++i) {
    if (NetMsgType(got[i].bytes.data()) == 0x501)
      ownAt = i;
    else
      acked.push_back(NetMsgSequence(got[i].bytes.data()));
  }
  EXPECT_LE(ownAt, 1u) << "the player's message went out between the acknowledgements";
  for (std::size_t i = 0; i < acked.size(); ++i)
    expected.push_back(static_cast<WORD>(kRecords - CUDPPeer::kMostAcksWaiting + 1 + i));
  EXPECT_EQ(acked, expected) << "the newest acknowledgements, in order";
}

// Repeats are known by what was delivered in the last 18 seconds, remembered for
// the peers and for the strangers apart: strangers' records enough to make their
// own oldest forgotten leave a peer's remembered, so its resend is no new record.
TEST_F(UDPPeerTest, StrangersRememberedRecordsNeverPushOutThePeers) {
  UdpEndpoint friendEnd(kPlayerHost), stranger(kPlayerHost);
  const SOCKADDR_IN friendAt = friendEnd.Address(), strangerAt = stranger.Address();
  m_peer.SetPeerCheck([friendAt](const SOCKADDR_IN& a) { return SameNetPeer(a, friendAt); });
  const auto friends = [](WORD sequence) { return Message(0x301, sequence, 20); };
  const auto strangers = [](WORD sequence) { return Message(0x40D, sequence, 8); };
  ASSERT_TRUE(TakenIn(m_peer, m_window, friends(1), friendAt));
  m_peer.JudgeSenders();
  ASSERT_TRUE(TakenIn(m_peer, m_window, friends(2), friendAt));
  constexpr std::size_t kFlood = CUDPPeer::kMostRemembered + 1;
  for (std::size_t i = 1; i <= kFlood; ++i) {
    ASSERT_TRUE(TakenIn(m_peer, m_window, strangers(static_cast<WORD>(i)), strangerAt)) << i;
    if (i % 4096 == 0) m_window.Clear();  // what the window took is not looked at
  }
  Age(0);  // every one delivered, and remembered
  const auto again = [&](const std::vector<BYTE>& record, const SOCKADDR_IN& from) {
    return m_peer.Receive(record.data(), static_cast<int>(record.size()), from);
  };
  EXPECT_FALSE(again(friends(2), friendAt)) << "the friend's is still remembered";
  EXPECT_FALSE(again(strangers(2), strangerAt)) << "so is the stranger's second";
  EXPECT_TRUE(again(strangers(1), strangerAt)) << "the stranger's first is forgotten";
}

// A server that cannot be sent to: more than 10 failed sends bring a local 0x213
// carrying the server's address, so that it is delivered as the server's; every
// further failure brings another.
TEST(UDPPeerServer, MoreThanTenFailedSendsBringAForcedLogout) {
  NetWindow window;
  CUDPPeer peer;
  SOCKADDR_IN server;
  // Port 0 cannot be sent to.
  ASSERT_TRUE(peer.SetServerAddress(&server, "", kServerHost, 0));
  ASSERT_TRUE(peer.Open(window.Handle()));
  auto keepAlive = Message(0x214, 1, 4);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(peer.Send(keepAlive.data(), &server, FALSE));
  Pause(150);
  window.Drain();
  EXPECT_EQ(window.CountOf(NET_CHANNEL_UDP, NETMSG_FORCED_LOGOUT), 0u);
  ASSERT_TRUE(peer.Send(keepAlive.data(), &server, FALSE));
  ASSERT_TRUE(window.WaitFor([](auto& v) { return !v.empty(); }));
  const NetDelivery& logout = window.Net()[0];
  EXPECT_EQ(logout.Type(), NETMSG_FORCED_LOGOUT);
  EXPECT_EQ(logout.msg.size(), 8u);
  EXPECT_EQ(logout.addrLen, 16);
  EXPECT_EQ(logout.addr.sin_addr, plat::AddressFromDotted(kServerHost));
  ASSERT_TRUE(peer.Send(keepAlive.data(), &server, FALSE));
  EXPECT_TRUE(window.WaitFor([](auto& v) { return v.size() == 2; }));
  peer.Close();
  window.Drain();
}

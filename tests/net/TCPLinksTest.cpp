// The direct links (the listening server and the connecting client) and the
// chat-room client against loopback TCP doubles on ephemeral ports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>

#include "net/ChatRoomClient.h"
#include "net/NetMessages.h"
#include "net/NetSettings.h"
#include "net/TCPClient.h"
#include "net/TCPServer.h"
#include "platform/Clock.h"
#include "platform/System.h"
#include "support/net/NetDoubles.h"

using namespace nettest;

namespace {

std::vector<BYTE> WithSize(std::vector<BYTE> m, WORD size) {
  m[2] = static_cast<BYTE>(size);
  m[3] = static_cast<BYTE>(size >> 8);
  return m;
}

class LinkTest : public ::testing::Test {
 protected:
  void TearDown() override {
    m_window.Drain();
    ResetNetSettings();
  }
  // What came on the channel, the marks of ServerLooked left out.
  std::vector<const NetDelivery*> On(WPARAM channel) {
    std::vector<const NetDelivery*> out;
    for (const NetDelivery& d : m_window.Net())
      if (d.channel == channel && d.Type() != kLookedMark) out.push_back(&d);
    return out;
  }
  static constexpr SHORT kLookedMark = 0x0ffe;
  bool WaitOn(WPARAM channel, std::size_t n) {
    return m_window.WaitFor([&](auto&) { return On(channel).size() >= n; });
  }
  // The room's client connected to the room double.
  void ConnectRoom(CChatRoomClient& room, TcpListener& rooms) {
    GetNetSettings().nChatRoomPort = rooms.Port();
    ASSERT_TRUE(room.Start(m_window.Handle()));
    ASSERT_TRUE(room.Connect(kServerHost));
    ASSERT_TRUE(rooms.WaitForConnections(1));
  }
  NetWindow m_window;
};

class TCPServerTest : public LinkTest {
 protected:
  void SetUp() override {
    GetNetSettings().nDirectLinkPort = 0;
    ASSERT_TRUE(m_server.Listen(m_window.Handle()));
    ASSERT_NE(m_server.GetListenPort(), 0);
  }
  void TearDown() override {
    m_server.Stop();
    LinkTest::TearDown();
  }
  // Once it returns, the server has made a whole pass over its links since the call
  // (aged them at the clock's time, read, let in and sent), and the window has every
  // record that pass gave it (a 0x600 of each link it closed): a mark queued behind
  // them has come. So a check that something did not happen has given it its chance.
  void ServerLooked() {
    const std::uint64_t before = m_server.Passes();
    ASSERT_TRUE(Eventually([&] {
      m_server.WakeNetwork();
      return m_server.Passes() >= before + 2;
    }));
    const WORD mark = ++m_nMark;
    m_server.QueueReceived(NewHeaderMessage(kLookedMark, mark), kNoNetLink);
    ASSERT_TRUE(m_window.WaitFor([&](auto&) {
      return std::any_of(m_window.Net().begin(), m_window.Net().end(),
                         [mark](const NetDelivery& d) { return d.Type() == kLookedMark && d.Sequence() == mark; });
    }));
  }
  CTCPServer m_server;
  WORD m_nMark = 0;
};

// The link server's limits on the virtual clock: the server looks at its links
// every few milliseconds of real time, and the test moves the clock by seconds.
class LinkLimitsTest : public TCPServerTest {
 protected:
  static constexpr DWORD kStart = 500000;
  // Attackers come from these, two from each.
  static constexpr const char* kAttackerHosts[] = {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};

  void SetUp() override {
    plat::UseVirtualClock(kStart);
    GetNetSettings().dwAgingWakeMs = 5;
    TCPServerTest::SetUp();
  }
  void TearDown() override {
    TCPServerTest::TearDown();
    plat::UseRealClock();
  }
  // A link from `from` that sends one whole record and then stays silent; its
  // socket on the server, once the record has been delivered.
  NetLinkId Silent(const char* from) {
    static const std::vector<BYTE> kRecord = {0xff, 0x0f, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00};
    const std::size_t before = m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x0fff);
    m_links.push_back(std::make_unique<TcpConnector>(kPlayerHost, m_server.GetListenPort(), from));
    m_links.back()->Send(0, kRecord);
    if (!m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x0fff) == before + 1; }))
      return kNoNetLink;
    return On(NET_CHANNEL_ACCEPTED).back()->link;
  }
  // Eight silent links, two from each attacker address, a second of the clock apart
  // (the first is the quietest).
  void EightSilent() {
    for (std::size_t i = 0; i < CTCPServer::kMostLinks; ++i) {
      m_attackers.push_back(Silent(kAttackerHosts[i / 2]));
      ASSERT_NE(m_attackers.back(), kNoNetLink) << i;
      plat::AdvanceVirtualClock(1000);
    }
  }
  bool Closed(std::size_t i) { return m_links[i]->PeerClosed(0); }
  std::vector<NetLinkId> ClosedLinks() {
    std::vector<NetLinkId> out;
    for (const NetDelivery* d : On(NET_CHANNEL_ACCEPTED))
      if (d->Type() == NETMSG_LINK_CLOSED) out.push_back(d->link);
    return out;
  }

  std::vector<std::unique_ptr<TcpConnector>> m_links;
  std::vector<NetLinkId> m_attackers;
};

// Records back to back, numbered from `first`.
std::vector<BYTE> Flood(SHORT type, WORD count, int payload = 0, WORD first = 0) {
  std::vector<BYTE> flood;
  for (WORD i = first; i < first + count; ++i) {
    const auto m = Message(type, i, payload);
    flood.insert(flood.end(), m.begin(), m.end());
  }
  return flood;
}

// What a flood is made of: the smallest records, of which a link's bound in records
// waits first, or records of the largest size, of which its bound in bytes does.
struct FloodKind {
  const char* name;
  int payload;
  // How many of them a bound of `most` records and `mostBytes` bytes lets wait.
  std::size_t Held(std::size_t most, std::size_t mostBytes) const {
    return std::min(most, mostBytes / static_cast<std::size_t>(QEMMSG_HEADER::kSize + payload));
  }
};
void PrintTo(const FloodKind& kind, std::ostream* os) { *os << kind.name; }
const FloodKind kFloodKinds[] = {{"SmallRecords", 0}, {"LargestRecords", 0x7FFF - QEMMSG_HEADER::kSize}};
std::string FloodKindName(const ::testing::TestParamInfo<FloodKind>& info) { return info.param.name; }

// The window got the records numbered from 0, in order, then the link's 0x600.
void ExpectFirstRecordsThenClosed(const std::vector<const NetDelivery*>& got, std::size_t most) {
  ASSERT_EQ(got.size(), most + 1);
  for (std::size_t i = 0; i < most; ++i) ASSERT_EQ(got[i]->Sequence(), i) << i;
  EXPECT_EQ(got.back()->Type(), NETMSG_LINK_CLOSED);
}

}  // namespace

// Eight links that each sent one whole record and went silent hold every slot: an
// honest link from another address still gets in, in place of the quietest, and
// after 30 seconds of silence the other seven are closed, each with its 0x600,
// while the honest link, which spoke meanwhile, stays.
TEST_F(LinkLimitsTest, SilentLinksGiveWayAndCloseAfterThirtySeconds) {
  EightSilent();
  if (HasFatalFailure()) return;
  TcpConnector honest(kPlayerHost, m_server.GetListenPort());
  honest.Send(0, Message(0x604));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x604) == 1; }))
      << "the honest link was refused";
  const NetLinkId honestLink = On(NET_CHANNEL_ACCEPTED).back()->link;
  EXPECT_TRUE(m_links[0]->WaitForPeerClose(0)) << "the quietest made room";
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return ClosedLinks().size() == 1; }));
  EXPECT_EQ(ClosedLinks(), std::vector<NetLinkId>{m_attackers[0]});

  plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs - CTCPServer::kMostLinks * 1000);
  honest.Send(0, Message(0x605));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x605) == 1; }));
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  EXPECT_EQ(ClosedLinks(), std::vector<NetLinkId>{m_attackers[0]}) << "none of the others is yet 30 s quiet";
  plat::AdvanceVirtualClock(CTCPServer::kMostLinks * 1000);
  for (std::size_t i = 1; i < CTCPServer::kMostLinks; ++i) EXPECT_TRUE(m_links[i]->WaitForPeerClose(0)) << i;
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return ClosedLinks().size() == CTCPServer::kMostLinks; }));
  std::vector<NetLinkId> closed = ClosedLinks(), attackers = m_attackers;
  std::sort(closed.begin(), closed.end());
  std::sort(attackers.begin(), attackers.end());
  EXPECT_EQ(closed, attackers);
  EXPECT_FALSE(honest.PeerClosed(0));
  ASSERT_TRUE(m_server.SendToLink(Message(0x607).data(), honestLink));
  EXPECT_TRUE(honest.WaitForBytes(0, 8));
}

// A third link from one address is closed at once, however many slots are free;
// another address still gets in.
TEST_F(LinkLimitsTest, AtMostTwoLinksFromOneAddress) {
  for (int i = 0; i < 3; ++i)
    m_links.push_back(std::make_unique<TcpConnector>(kPlayerHost, m_server.GetListenPort(), kAttackerHosts[0]));
  EXPECT_TRUE(m_links[2]->WaitForPeerClose(0));
  for (std::size_t i = 0; i < 2; ++i) m_links[i]->Send(0, Message(0x604, static_cast<WORD>(i)));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 2));
  EXPECT_NE(On(NET_CHANNEL_ACCEPTED)[0]->link, On(NET_CHANNEL_ACCEPTED)[1]->link);
  EXPECT_NE(Silent(kAttackerHosts[1]), kNoNetLink);
  // Both first links still deliver, and the server closed none of them.
  for (std::size_t i = 0; i < 2; ++i) m_links[i]->Send(0, Message(0x605, static_cast<WORD>(i)));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x605) == 2; }));
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  EXPECT_TRUE(ClosedLinks().empty());
}

// What a link that holds a slot has done when a newcomer knocks; links with the
// same Slot::address come from one address.
enum class Use {
  kBusy,         // the window holds something of it (a request's answer, a trade)
  kRequest,      // its request waits for the window to handle it
  kRecent,       // sent a whole record just now
  kQuiet,        // sent a whole record five seconds ago
  kSilent,       // has sent nothing since it came, just now
  kSilentAWhile,  // has sent nothing since it came, five seconds ago
  kSpokeAgain     // came five seconds ago, before the kQuiet ones, and sent a whole record again just now
};
struct Slot {
  int address;
  Use use;
};
struct Slots {
  const char* name;
  std::vector<Slot> links;  // every slot
  int givesWay;             // the link the newcomer replaces; -1: it is refused
};

void PrintTo(const Slots& kind, std::ostream* os) { *os << kind.name; }

class LinkStandingTest : public LinkLimitsTest, public ::testing::WithParamInterface<Slots> {};

// Every slot is taken; a newcomer from an address of its own knocks and says
// nothing: it takes the place of the link the case names (which sees its close),
// or is refused and every link stays.
TEST_P(LinkStandingTest, ANewcomerTakesOnlyTheSlotOfALinkThatDoesNotUseIt) {
  const Slots kind = GetParam();
  ASSERT_EQ(kind.links.size(), CTCPServer::kMostLinks);
  const auto from = [](int address) { return "127.0.3." + std::to_string(address + 1); };
  std::vector<TcpConnector*> ends(kind.links.size(), nullptr);
  // Those five seconds older first, those that wait for the window last (nothing is
  // taken from the window after them).
  for (const std::vector<Use>& phase : {std::vector<Use>{Use::kQuiet, Use::kSilentAWhile, Use::kSpokeAgain},
                                        std::vector<Use>{Use::kBusy, Use::kRecent, Use::kSilent},
                                        std::vector<Use>{Use::kRequest}}) {
    if (phase[0] == Use::kBusy) {
      plat::AdvanceVirtualClock(CTCPServer::kQuietBeforeReplacedMs);
      for (std::size_t i = 0; i < kind.links.size(); ++i) {
        if (kind.links[i].use != Use::kSpokeAgain) continue;
        const std::size_t before = m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x0fff);
        ends[i]->Send(0, Message(0x0fff, 1));
        ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x0fff) > before; }));
      }
    }
    for (std::size_t i = 0; i < kind.links.size(); ++i) {
      const Slot slot = kind.links[i];
      if (std::find(phase.begin(), phase.end(), slot.use) == phase.end()) continue;
      const std::string address = from(slot.address);
      if (slot.use == Use::kSilent || slot.use == Use::kSilentAWhile) {
        const std::size_t open = m_server.LinkCount();
        m_links.push_back(std::make_unique<TcpConnector>(kPlayerHost, m_server.GetListenPort(), address.c_str()));
        ASSERT_TRUE(Eventually([&] { return m_server.LinkCount() == open + 1; })) << i;
      } else if (slot.use == Use::kRequest) {
        const std::size_t waiting = plat::MainThreadQueue().Size();
        m_links.push_back(std::make_unique<TcpConnector>(kPlayerHost, m_server.GetListenPort(), address.c_str()));
        m_links.back()->Send(0, Message(QEM_TRADE_REQUEST, 0, QEMGAMEMSG_Sender::kSize - 8));
        ASSERT_TRUE(Eventually([&] { return plat::MainThreadQueue().Size() == waiting + 1; })) << i;
      } else {
        const NetLinkId link = Silent(address.c_str());
        ASSERT_NE(link, kNoNetLink) << i;
        if (slot.use == Use::kBusy) ASSERT_TRUE(m_server.SetLinkBusy(link, true));
      }
      ends[i] = m_links.back().get();
    }
  }
  ASSERT_EQ(m_server.LinkCount(), CTCPServer::kMostLinks);
  TcpConnector newcomer(kPlayerHost, m_server.GetListenPort());
  const auto closed = [&] {
    std::vector<int> out;
    for (std::size_t i = 0; i < ends.size(); ++i)
      if (ends[i]->PeerClosed(0)) out.push_back(static_cast<int>(i));
    return out;
  };
  // The server decides on the newcomer and ends the link it replaces at once.
  ASSERT_TRUE(Eventually([&] { return newcomer.PeerClosed(0) || !closed().empty(); }));
  if (kind.givesWay < 0) {
    EXPECT_TRUE(newcomer.PeerClosed(0)) << "refused";
    EXPECT_EQ(closed(), std::vector<int>{});
  } else {
    EXPECT_FALSE(newcomer.PeerClosed(0)) << "let in";
    EXPECT_EQ(closed(), std::vector<int>{kind.givesWay});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LinkStandingTest,
    ::testing::Values(
        Slots{"EveryLinkBusy",
              {{0, Use::kBusy}, {0, Use::kBusy}, {1, Use::kBusy}, {1, Use::kBusy},
               {2, Use::kBusy}, {2, Use::kBusy}, {3, Use::kBusy}, {3, Use::kBusy}},
              -1},
        // Whatever its age: links just used give way before older quiet ones.
        Slots{"TheMostLinkedAddressFirst",
              {{0, Use::kQuiet}, {1, Use::kQuiet}, {2, Use::kQuiet}, {3, Use::kQuiet},
               {4, Use::kQuiet}, {5, Use::kQuiet}, {6, Use::kRecent}, {6, Use::kRecent}},
              6},
        Slots{"OneWaitingRequestOfAnAddressKeepsItsLink",
              {{0, Use::kRequest}, {0, Use::kRequest}, {1, Use::kRequest}, {1, Use::kRequest},
               {2, Use::kRequest}, {2, Use::kRequest}, {3, Use::kRequest}, {3, Use::kRequest}},
              1},
        Slots{"MembersInUseKeepTheirLinks",
              {{0, Use::kRecent}, {1, Use::kRecent}, {2, Use::kRecent}, {3, Use::kRecent},
               {4, Use::kRecent}, {5, Use::kRecent}, {6, Use::kRecent}, {7, Use::kRecent}},
              -1},
        Slots{"OneQuietForFiveSecondsGivesWay",
              {{0, Use::kRecent}, {1, Use::kRecent}, {2, Use::kRecent}, {3, Use::kQuiet},
               {4, Use::kRecent}, {5, Use::kRecent}, {6, Use::kRecent}, {7, Use::kRecent}},
              3},
        // A newcomer that has said nothing yet pushes out no member in use.
        Slots{"ASilentNewcomerGivesWayAtOnce",
              {{0, Use::kRecent}, {1, Use::kRecent}, {2, Use::kRecent}, {3, Use::kRecent},
               {4, Use::kRecent}, {5, Use::kRecent}, {6, Use::kRecent}, {7, Use::kSilent}},
              7},
        Slots{"ALinkSilentSinceItCameGivesWayBeforeACrowdedOne",
              {{0, Use::kRecent}, {0, Use::kRecent}, {1, Use::kRecent}, {2, Use::kRecent},
               {3, Use::kRecent}, {4, Use::kRecent}, {5, Use::kRecent}, {6, Use::kSilentAWhile}},
              7},
        // Of two links silent since they came, as long, the one whose address holds
        // more links goes, though the other came first.
        Slots{"OfOneStandingTheMostLinkedAddressGoesFirst",
              {{1, Use::kSilentAWhile}, {0, Use::kSilentAWhile}, {0, Use::kRecent}, {2, Use::kRecent},
               {3, Use::kRecent}, {4, Use::kRecent}, {5, Use::kRecent}, {6, Use::kRecent}},
              1},
        // A crowded address's link in use gives way before a newcomer that has not
        // yet had its second to speak.
        Slots{"ACrowdedAddressGivesWayBeforeANewcomer",
              {{0, Use::kRecent}, {0, Use::kRecent}, {1, Use::kRecent}, {2, Use::kRecent},
               {3, Use::kRecent}, {4, Use::kRecent}, {5, Use::kRecent}, {6, Use::kSilent}},
              0},
        // Of two links of one standing and one address, the one quiet the longest
        // goes, though the other came first.
        Slots{"OfOneStandingTheLongestQuietGoesFirst",
              {{0, Use::kSpokeAgain}, {0, Use::kQuiet}, {1, Use::kRecent}, {2, Use::kRecent},
               {3, Use::kRecent}, {4, Use::kRecent}, {5, Use::kRecent}, {6, Use::kRecent}},
              1}),
    [](const ::testing::TestParamInfo<Slots>& info) { return std::string(info.param.name); });

// A request that waits in its answer dialog keeps its link, marked busy as it came:
// 118 links from fresh addresses within six seconds and forty seconds of its
// silence leave it open, and the answer then goes out on it.
TEST_F(LinkLimitsTest, ABusyRequestLinkOutlastsFortySecondsAndAChurnOfNewcomers) {
  TcpConnector request(kPlayerHost, m_server.GetListenPort());
  request.Send(0, Message(0x404, 0, 12));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x404) == 1; }));
  const NetLinkId link = On(NET_CHANNEL_ACCEPTED).back()->link;
  ASSERT_TRUE(m_server.SetLinkBusy(link, true));
  const SOCKADDR_IN server = Loopback(kPlayerHost, m_server.GetListenPort());
  std::vector<plat::OwnedSocket> churn;
  for (int i = 0; i < 118; ++i) {
    const std::string from = "127.1." + std::to_string(i / 100) + "." + std::to_string(i % 100 + 1);
    plat::OwnedSocket s(plat::CreateTcpSocket());
    ASSERT_TRUE(plat::BindSocket(s.Get(), plat::AddressFromDotted(from.c_str()), 0));
    ASSERT_TRUE(plat::ConnectSocket(s.Get(), server, 3000)) << from;
    const auto record = Message(0x40D);
    const std::size_t before = m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x40D);
    plat::Send(s.Get(), record.data(), static_cast<int>(record.size()));
    // The next comes once the server has dealt with this one (taken its record, or
    // closed it), however slowly its thread runs: the listening backlog is short.
    ASSERT_TRUE(m_window.WaitFor([&](auto&) {
      BYTE b[8];
      return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x40D) > before || plat::Recv(s.Get(), b, sizeof b) != plat::kSocketWouldBlock;
    })) << from;
    churn.push_back(std::move(s));
    plat::AdvanceVirtualClock(50);
  }
  for (int i = 0; i < 7; ++i) {
    plat::AdvanceVirtualClock(5000);
    ASSERT_NO_FATAL_FAILURE(ServerLooked());  // the server ages its links at each new time
  }
  EXPECT_FALSE(request.PeerClosed(0));
  for (NetLinkId closed : ClosedLinks()) EXPECT_NE(closed, link);
  EXPECT_TRUE(m_server.IsLinkBusy(link));
  ASSERT_TRUE(m_server.SendToLink(Message(0x405).data(), link));
  EXPECT_TRUE(request.WaitForBytes(0, 8));
}

// A link marked busy (a running trade or battle) is neither replaced nor closed for
// its silence: the quietest free one makes room instead. Once freed, its silence
// counts from then.
TEST_F(LinkLimitsTest, ABusyLinkIsKeptAndTheQuietestFreeOneMakesRoom) {
  EightSilent();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(m_server.SetLinkBusy(NetLinkId{12345}, true)) << "no such link";
  ASSERT_TRUE(m_server.SetLinkBusy(m_attackers[0], true));
  EXPECT_NE(Silent(kPlayerHost), kNoNetLink);
  EXPECT_TRUE(m_links[1]->WaitForPeerClose(0)) << "the quietest free link made room";
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return ClosedLinks().size() == 1; }));
  EXPECT_EQ(ClosedLinks(), std::vector<NetLinkId>{m_attackers[1]});

  plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs);
  for (std::size_t i = 2; i <= CTCPServer::kMostLinks; ++i) EXPECT_TRUE(m_links[i]->WaitForPeerClose(0)) << i;
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  const auto closedBusy = [&] {
    const std::vector<NetLinkId> closed = ClosedLinks();
    return std::find(closed.begin(), closed.end(), m_attackers[0]) != closed.end();
  };
  EXPECT_EQ(ClosedLinks().size(), CTCPServer::kMostLinks);
  EXPECT_FALSE(closedBusy()) << "busy";

  ASSERT_TRUE(m_server.SetLinkBusy(m_attackers[0], false));
  plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs - 1);
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  EXPECT_FALSE(closedBusy()) << "quiet since its release only";
  plat::AdvanceVirtualClock(1);
  EXPECT_TRUE(m_links[0]->WaitForPeerClose(0));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return closedBusy(); }));
}

// A request that waits for the window to handle it keeps its link however long it
// has been open: with every slot taken and every link open for ten seconds, the
// oldest link's request is on its way (taken off the window's queue, not yet
// freed), and a newcomer takes the place of the next oldest. Once handled, the
// request keeps nothing.
TEST_F(LinkLimitsTest, AWaitingRequestKeepsItsLink) {
  EightSilent();
  if (HasFatalFailure()) return;
  m_links[0]->Send(0, Message(0x404, 0, 12));
  plat::QueuedMessage waiting{};
  ASSERT_TRUE(Eventually([&] { return plat::MainThreadQueue().Peek(waiting); })) << "the request came";
  const std::unique_ptr<void, std::function<void(void*)>> handled(
      &waiting, [&](void*) { FreeNetDelivery(waiting.wParam, waiting.lParam); });
  ASSERT_EQ(waiting.message, static_cast<UINT>(MSG_NET));
  ASSERT_EQ(waiting.wParam, static_cast<WPARAM>(NET_CHANNEL_ACCEPTED));
  const auto* record = reinterpret_cast<const NET_LINKPACKET*>(waiting.lParam);
  ASSERT_EQ(NetMsgType(record->pMsg), 0x404);
  ASSERT_EQ(record->link, m_attackers[0]);

  plat::AdvanceVirtualClock(2 * CTCPServer::kQuietBeforeReplacedMs);
  EXPECT_NE(Silent(kPlayerHost), kNoNetLink) << "taken";
  EXPECT_TRUE(m_links[1]->WaitForPeerClose(0)) << "in place of the next oldest";
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return ClosedLinks().size() == 1; }));
  EXPECT_EQ(ClosedLinks(), std::vector<NetLinkId>{m_attackers[1]});
  EXPECT_FALSE(Closed(0)) << "its request waits";
  EXPECT_TRUE(m_server.IsLinkOpen(m_attackers[0]));
}

// How attackers hold the slots.
enum class Attack {
  kChatter,    // a record on each link every four seconds
  kRequests,   // a request on each link every second, and whenever the member knocks
               // every link's request waits for the window (as with requests sent
               // about as fast as the window handles them)
  kReopening,  // each link closed and opened again every four seconds, in turn
  kSilentNewcomers,  // 42 links a second from ever-new addresses, saying nothing
};

// How attackers keep their links talking: each link's records (a link's first one
// as it opens), whether the window keeps one link busy all along (an answer dialog
// open for a request on it), how they hold the slots, and whether the member's
// request waits for the player (its link marked busy) or is answered at once, the
// member then asking for the player's record every two seconds.
struct Chatter {
  const char* name;
  SHORT type;
  int payload;  // bytes after the header
  bool firstBusy;
  Attack attack = Attack::kChatter;
  bool memberWaits = true;
};

void PrintTo(const Chatter& kind, std::ostream* os) { *os << kind.name; }

class LinkChatterTest : public LinkLimitsTest, public ::testing::WithParamInterface<Chatter> {};

// Four addresses keep every slot, two links each, opening a link again as soon as
// the server closes it (or the kind's attack: ever-new addresses instead); the
// window handles (frees) every record at once but where the kind says otherwise,
// and marks no attacker's link busy but, where the kind says so, the first. An
// honest member who asks for a trade every two seconds gets a link within ten, and
// keeps it through forty seconds of the attack and the attackers' churn.
TEST_P(LinkChatterTest, AnHonestMemberGetsInPastChatterOnEverySlot) {
  constexpr DWORD kChatterMs = 4000;
  constexpr int kSilentPerSecond = 42;
  const Chatter kind = GetParam();
  WORD tag = 0;  // each link's first record says whose it is
  const auto deliveredAs = [this](SHORT type, WORD mine) {
    for (const NetDelivery* d : On(NET_CHANNEL_ACCEPTED))
      if (d->Type() == type && d->Sequence() == mine) return d->link;
    return kNoNetLink;
  };
  struct Attacker {
    const char* from;
    std::unique_ptr<TcpConnector> link;
    NetLinkId id;
    DWORD lastSent;
  };
  std::vector<Attacker> attackers;
  std::unique_ptr<TcpConnector> honest;
  std::vector<plat::OwnedSocket> silent;  // links from ever-new addresses
  const auto closed = [](const plat::OwnedSocket& end) {
    BYTE b[8];
    return plat::Recv(end.Get(), b, sizeof b) != plat::kSocketWouldBlock;
  };
  // How many links but `mine` the server has closed, the silent ones left out.
  const auto othersClosed = [&](const std::unique_ptr<TcpConnector>& mine) {
    std::size_t n = &honest != &mine && honest && honest->PeerClosed(0);
    for (const Attacker& a : attackers) n += &a.link != &mine && a.link && a.link->PeerClosed(0);
    return n;
  };
  // Whether the server has dealt with a newcomer: refused it, let it in in place of
  // another link (which sees its close) or in a free slot.
  const auto dealtWith = [&](bool refused, const std::unique_ptr<TcpConnector>& mine, std::size_t closedBefore,
                             std::size_t linksBefore) {
    return refused || othersClosed(mine) > closedBefore || m_server.LinkCount() > linksBefore ||
           std::any_of(silent.begin(), silent.end(), closed);
  };
  // A link from `from` sending one record: its number once the window has the
  // record, none when the server refused it. The window takes nothing before the
  // server has dealt with the link, so what waits for the window when it knocks still
  // waits as the server decides.
  const auto open = [&](const char* from, SHORT type, int payload, std::unique_ptr<TcpConnector>& link) {
    const WORD mine = ++tag;
    const std::size_t closedBefore = othersClosed(link), linksBefore = m_server.LinkCount();
    link = std::make_unique<TcpConnector>(kPlayerHost, m_server.GetListenPort(), from);
    link->Send(0, Message(type, mine, payload));
    EXPECT_TRUE(Eventually([&] { return dealtWith(link->PeerClosed(0), link, closedBefore, linksBefore); })) << from;
    m_window.WaitFor([&](auto&) { return deliveredAs(type, mine) != kNoNetLink || link->PeerClosed(0); });
    return deliveredAs(type, mine);
  };
  for (std::size_t i = 0; i < CTCPServer::kMostLinks; ++i) {
    attackers.push_back(Attacker{kAttackerHosts[i / 2], nullptr, kNoNetLink, plat::GetTickCount()});
    attackers.back().id = open(attackers.back().from, kind.type, kind.payload, attackers.back().link);
    ASSERT_NE(attackers.back().id, kNoNetLink) << i;
    if (i == 0 && kind.firstBusy) ASSERT_TRUE(m_server.SetLinkBusy(attackers.back().id, true));
  }
  // A link from an address never seen before that says nothing, once the server has
  // dealt with it. True when it was let in.
  int fresh = 0;
  plat::SocketWaiter waiter;
  const auto knock = [&] {
    const std::string from = "127.2." + std::to_string(fresh / 250) + "." + std::to_string(fresh % 250 + 1);
    ++fresh;
    const std::size_t closedBefore = othersClosed(nullptr), linksBefore = m_server.LinkCount();
    plat::OwnedSocket s(plat::CreateTcpSocket());
    EXPECT_TRUE(plat::BindSocket(s.Get(), plat::AddressFromDotted(from.c_str()), 0));
    EXPECT_TRUE(plat::ConnectSocket(s.Get(), Loopback(kPlayerHost, m_server.GetListenPort()), 3000)) << from;
    silent.push_back(std::move(s));
    std::vector<plat::SocketWatch> watches;
    for (const plat::OwnedSocket& end : silent) watches.push_back({end.Get(), plat::FD_READ | plat::FD_CLOSE});
    std::vector<plat::SocketReady> ready;
    // Woken by the close of a silent link, or every millisecond to look at the others.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!dealtWith(false, nullptr, closedBefore, linksBefore)) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << from << " was not dealt with";
        break;
      }
      waiter.Wait(watches, ready, 1);
    }
    const bool in = !closed(silent.back());
    silent.erase(std::remove_if(silent.begin(), silent.end(), closed), silent.end());
    return in;
  };
  NetLinkId honestLink = kNoNetLink;
  int honestIn = 0, reopened = 0;
  for (int second = 1; second <= 50; ++second) {
    if (kind.attack == Attack::kSilentNewcomers) {
      for (int i = 0; i < kSilentPerSecond; ++i) {
        plat::AdvanceVirtualClock(static_cast<DWORD>((i + 1) * 1000 / kSilentPerSecond - i * 1000 / kSilentPerSecond));
        reopened += knock();
      }
    } else {
      plat::AdvanceVirtualClock(1000);
      ASSERT_NO_FATAL_FAILURE(ServerLooked());  // the server ages its links at the new time
    }
    const DWORD now = plat::GetTickCount();
    const bool knocks = honestLink == kNoNetLink && second % 2 == 0;
    for (std::size_t i = 0; i < attackers.size() && kind.attack != Attack::kSilentNewcomers; ++i) {
      Attacker& a = attackers[i];
      bool again = a.link->PeerClosed(0);
      if (!again && kind.attack == Attack::kReopening && (second + i) % 4 == 0) {
        a.link->Close(0);
        const NetLinkId gone = a.id;
        ASSERT_TRUE(m_window.WaitFor([&](auto&) {
          const auto closed = ClosedLinks();
          return std::find(closed.begin(), closed.end(), gone) != closed.end();
        })) << "the server let go of it";
        again = true;
      }
      if (again && (a.id = open(a.from, kind.type, kind.payload, a.link)) != kNoNetLink) {
        a.lastSent = now;
        ++reopened;
      }
    }
    m_window.Drain();
    std::size_t sent = 0;
    for (Attacker& a : attackers) {
      if (a.link->PeerClosed(0) || a.id == kNoNetLink) continue;
      if (kind.attack == Attack::kRequests || (kind.attack == Attack::kChatter && now - a.lastSent >= kChatterMs)) {
        a.link->Send(0, Message(kind.type, ++tag, kind.payload));
        a.lastSent = now;
        ++sent;
      }
    }
    if (kind.attack == Attack::kRequests && knocks)
      ASSERT_TRUE(Eventually([&] { return plat::MainThreadQueue().Size() >= sent; })) << "every request waits";
    else
      m_window.Drain();
    if (knocks) {
      honestLink = open(kPlayerHost, QEM_TRADE_REQUEST, QEMGAMEMSG_Sender::kSize - 8, honest);
      if (honestLink != kNoNetLink) {
        honestIn = second;
        if (kind.memberWaits) ASSERT_TRUE(m_server.SetLinkBusy(honestLink, true));  // its request waits for the player
      }
    } else if (honestLink != kNoNetLink && !kind.memberWaits && second % 2 == 0) {
      honest->Send(0, Message(0x40D, ++tag));
    }
  }
  ASSERT_NE(honestLink, kNoNetLink) << "the honest member was refused for 50 seconds";
  EXPECT_LE(honestIn, 10);
  EXPECT_GT(reopened, 0) << "the attackers came back";
  EXPECT_FALSE(honest->PeerClosed(0));
  if (kind.firstBusy) EXPECT_FALSE(attackers[0].link->PeerClosed(0)) << "busy";
  ASSERT_TRUE(m_server.SendToLink(Message(0x509).data(), honestLink));
  EXPECT_TRUE(honest->WaitForBytes(0, 8));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LinkChatterTest,
    ::testing::Values(Chatter{"RoomRecords", 0x40D, 0, false},
                      // A trade request too short to read: the window drops it.
                      Chatter{"ShortTradeRequests", QEM_TRADE_REQUEST, 0, false},
                      // Whole trade requests in a name the player never invited: the
                      // window refuses them, but for the first, whose answer waits.
                      Chatter{"RefusedTradeRequests", QEM_TRADE_REQUEST, QEMGAMEMSG_Sender::kSize - 8, true},
                      Chatter{"RequestsAsFastAsTheyAreHandled", QEM_TRADE_REQUEST, QEMGAMEMSG_Sender::kSize - 8, true,
                              Attack::kRequests, false},
                      Chatter{"LinksReopenedEveryFourSeconds", 0x40D, 0, false, Attack::kReopening, false},
                      Chatter{"SilentLinksFromEverNewAddresses", 0x40D, 0, false, Attack::kSilentNewcomers, false}),
    [](const ::testing::TestParamInfo<Chatter>& info) { return std::string(info.param.name); });

class TCPServerFloodTest : public TCPServerTest, public ::testing::WithParamInterface<FloodKind> {};

// One link floods while the window takes none: nothing it sent is dropped unseen.
// Once its bound of records, or of their bytes (a few records of the largest size),
// waits, the link is closed (its peer sees the close) and the window gets the first
// records in order and then the 0x600; another link goes on.
TEST_P(TCPServerFloodTest, ALinkThatFloodsIsClosedWithNothingDroppedUnseen) {
  const FloodKind kind = GetParam();
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  TcpConnector other(kPlayerHost, m_server.GetListenPort());
  other.Send(0, Message(0x604, 1));
  ASSERT_TRUE(Eventually([] { return plat::MainThreadQueue().Size() == 1; }));
  peer.Send(0, Flood(0x60A, 2000 / (kind.payload / 1024 + 1), kind.payload));
  EXPECT_TRUE(peer.WaitForPeerClose(0));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED) == 1; }));
  const auto got = On(NET_CHANNEL_ACCEPTED);
  ASSERT_FALSE(got.empty());
  const NetLinkId flooder = got.back()->link;
  std::vector<const NetDelivery*> flooded;
  for (const NetDelivery* d : got)
    if (d->link == flooder) flooded.push_back(d);
  ExpectFirstRecordsThenClosed(flooded, kind.Held(CTCPServer::kMostHeldPerLink, CNetLink::kMostHeldBytes));
  other.Send(0, Message(0x604, 2));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x604) == 2; }));
  EXPECT_FALSE(other.PeerClosed(0));
}

// Links that flood one after another, each closed at its own bound, are held to
// the server's bound together, in records or in bytes: while the window takes none, a
// link beyond it is closed at its first record; once the window has taken them, links
// are heard again. A link closed before any record of it went to the window was never
// known there: its close is not reported, so links opened and closed again as fast as
// a peer can add nothing to the window's queue (each close would wait there ahead of
// every record behind it, a friend's included).
TEST_P(TCPServerFloodTest, FloodingLinksOneAfterAnotherAreHeldToTheServersBound) {
  const FloodKind kind = GetParam();
  const std::size_t perLink = kind.Held(CTCPServer::kMostHeldPerLink, CNetLink::kMostHeldBytes);
  const std::size_t most = kind.Held(CTCPServer::kMostHeld, CTCPServer::kMostHeldBytes);
  const std::size_t links = most / perLink;
  ASSERT_EQ(links * perLink, most) << "the server's bound is a whole number of links' bounds";
  for (std::size_t i = 0; i < links; ++i) {
    TcpConnector flooder(kPlayerHost, m_server.GetListenPort());
    flooder.Send(0, Flood(0x60A, static_cast<WORD>(perLink + 1), kind.payload));
    ASSERT_TRUE(flooder.WaitForPeerClose(0)) << i;
  }
  constexpr int kLate = 40;
  for (int i = 0; i < kLate; ++i) {
    TcpConnector late(kPlayerHost, m_server.GetListenPort());
    late.Send(0, Message(0x604, 0, kind.payload));
    ASSERT_TRUE(late.WaitForPeerClose(0)) << i;
  }
  EXPECT_LE(plat::MainThreadQueue().Size(), most + links);
  ASSERT_TRUE(
      m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED) >= links; }));
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED), links);
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x60A), most);
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x604), 0u);
  TcpConnector again(kPlayerHost, m_server.GetListenPort());
  again.Send(0, Message(0x604, 0, kind.payload));
  EXPECT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x604) == 1; }));
  // Heard of, its close is reported.
  again.Close(0);
  EXPECT_TRUE(m_window.WaitFor(
      [&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED) == links + 1; }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TCPServerFloodTest, ::testing::ValuesIn(kFloodKinds), FloodKindName);

// A link that closes before sending a whole record was never known to the window:
// no 0x600 for it.
TEST_F(TCPServerTest, ALinkClosedBeforeAWholeRecordIsNotReported) {
  TcpConnector silent(kPlayerHost, m_server.GetListenPort());
  TcpConnector partial(kPlayerHost, m_server.GetListenPort());
  ASSERT_TRUE(silent.WaitForConnections(1));
  const auto whole = Message(0x604, 0, 20);
  partial.Send(0, std::vector<BYTE>(whole.begin(), whole.begin() + 10));
  silent.Close(0);
  partial.Close(0);
  TcpConnector marker(kPlayerHost, m_server.GetListenPort(), "127.0.0.3");  // two links per address
  marker.Send(0, Message(0x605));
  marker.Close(0);
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED) >= 1; }));
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  const auto got = On(NET_CHANNEL_ACCEPTED);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->Type(), 0x605);
  EXPECT_EQ(got[1]->Type(), NETMSG_LINK_CLOSED);
  EXPECT_EQ(got[1]->link, got[0]->link);
}

// Two messages in one segment arrive as two, one in three segments as one, each
// with the link it came on; the caller answers on that link.
TEST_F(TCPServerTest, MessagesArriveWholeWithTheirLink) {
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  ASSERT_EQ(peer.Connections(), 1u);
  const auto a = Message(0x604, 0, 10, 0xA1), b = Message(0x605, 0, 3, 0xB2), c = Message(0x606, 0, 300, 0xC3);
  peer.Send(0, Concat({a, b}));
  peer.SendInPieces(0, c, {5, 100});
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 3));
  const auto got = On(NET_CHANNEL_ACCEPTED);
  EXPECT_EQ(got[0]->msg, a);
  EXPECT_EQ(got[1]->msg, b);
  EXPECT_EQ(got[2]->msg, c);
  const NetLinkId link = got[0]->link;
  EXPECT_NE(link, kNoNetLink);
  EXPECT_EQ(got[2]->link, link);

  const auto answer = Message(0x607, 0, 20);
  ASSERT_TRUE(m_server.SendToLink(answer.data(), link));
  ASSERT_TRUE(peer.WaitForBytes(0, answer.size()));
  EXPECT_EQ(peer.Received(0), answer);

  // Loopback puts a message in as if from link -1.
  m_server.QueueReceived(NewHeaderMessage(0x405), kNoNetLink);
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 4));
  EXPECT_EQ(On(NET_CHANNEL_ACCEPTED)[3]->link, kNoNetLink);
}

// A peer's close gives exactly one 0x600 for that link, after everything the link
// sent just before it; nothing more goes out on it.
TEST_F(TCPServerTest, APeerCloseGivesOneLinkClosedAfterWhatCameBefore) {
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  TcpConnector other(kPlayerHost, m_server.GetListenPort());
  other.Send(0, Message(0x604));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 1));
  const NetLinkId otherLink = On(NET_CHANNEL_ACCEPTED)[0]->link;
  // As many at once as may wait, so that the close is seen while they still wait
  // to be delivered.
  constexpr WORD kBurst = CTCPServer::kMostHeldPerLink;
  std::vector<BYTE> burst;
  for (WORD i = 0; i < kBurst; ++i) {
    const auto m = Message(0x60A, i);
    burst.insert(burst.end(), m.begin(), m.end());
  }
  peer.Send(0, burst);
  peer.Close(0);
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED) == 1; }));
  const auto got = On(NET_CHANNEL_ACCEPTED);
  ASSERT_EQ(got.size(), kBurst + 2u);
  std::vector<WORD> sequences;
  for (WORD i = 0; i < kBurst; ++i) sequences.push_back(got[1 + i]->Sequence());
  std::vector<WORD> expected(kBurst);
  std::iota(expected.begin(), expected.end(), WORD{0});
  EXPECT_EQ(sequences, expected);
  const NetDelivery& closed = *got.back();
  EXPECT_EQ(closed.msg, Message(NETMSG_LINK_CLOSED));
  EXPECT_EQ(closed.link, got[1]->link);
  EXPECT_NE(closed.link, otherLink);
  m_server.SendToLink(Message(0x607).data(), closed.link);
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED), 1u);
  // The other link is untouched.
  ASSERT_TRUE(m_server.SendToLink(Message(0x608).data(), otherLink));
  EXPECT_TRUE(other.WaitForBytes(0, 8));
}

// A size field below 8 (or above 32767, negative when read signed) closes the link
// with one 0x600; nothing partial or later is delivered.
TEST_F(TCPServerTest, ABadSizeClosesTheLink) {
  for (WORD size : {WORD{4}, WORD{0x8001}}) {
    m_window.Clear();
    TcpConnector peer(kPlayerHost, m_server.GetListenPort());
    peer.Send(0, Concat({Message(0x604), WithSize(Message(0x605, 0, 8), size), Message(0x606)}));
    ASSERT_TRUE(peer.WaitForPeerClose(0)) << size;
    ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 2));
    ASSERT_NO_FATAL_FAILURE(ServerLooked());
    const auto got = On(NET_CHANNEL_ACCEPTED);
    ASSERT_EQ(got.size(), 2u) << size;
    EXPECT_EQ(got[0]->Type(), 0x604);
    EXPECT_EQ(got[1]->Type(), NETMSG_LINK_CLOSED);
  }
}

// Closing a link from this side drops what was queued for it, its records not yet
// delivered included, and gives its one 0x600 in their place, as every close does;
// Stop ends the server with every link, and it can listen again.
TEST_F(TCPServerTest, ClosingFromThisSide) {
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  TcpConnector other(kPlayerHost, m_server.GetListenPort(), "127.0.0.3");
  peer.Send(0, Message(0x604));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 1));
  const NetLinkId link = On(NET_CHANNEL_ACCEPTED)[0]->link;
  // Records of both links wait to be delivered, the other link's last.
  m_server.HoldDeliveries(true);
  peer.Send(0, Flood(0x605, 3));
  ASSERT_TRUE(Eventually([&] { return m_server.DeliveriesWaiting() == 3; }));
  other.Send(0, Message(0x606));
  ASSERT_TRUE(Eventually([&] { return m_server.DeliveriesWaiting() == 4; }));
  m_server.CloseLink(link);
  m_server.HoldDeliveries(false);
  EXPECT_TRUE(peer.WaitForPeerClose(0));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) {
    return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x606) == 1 &&
           m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED) == 1;
  }));
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x605), 0u) << "dropped: they would have come before the 0x600";
  const auto got = On(NET_CHANNEL_ACCEPTED);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2]->Type(), NETMSG_LINK_CLOSED) << "behind what was queued before the close";
  EXPECT_EQ(got[2]->link, link);
  // A second close of the closed link reports nothing more: the other link's next
  // record comes with no 0x600 ahead of it.
  m_server.CloseLink(link);
  other.Send(0, Message(0x607));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x607) == 1; }));
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED), 1u);

  TcpConnector second(kPlayerHost, m_server.GetListenPort());
  ASSERT_TRUE(second.WaitForConnections(1));
  m_server.Stop();
  EXPECT_FALSE(m_server.IsStarted());
  EXPECT_TRUE(second.WaitForPeerClose(0));
  ASSERT_TRUE(m_server.Listen(m_window.Handle()));
  TcpConnector third(kPlayerHost, m_server.GetListenPort());
  third.Send(0, Message(0x609));
  EXPECT_TRUE(m_window.WaitFor([](auto& v) { return !v.empty() && v.back().Type() == 0x609; }));
}

// The window closes a link just as the network thread, having read a record of it,
// is about to queue that record: the record goes with the link, and nothing of the
// link reaches the window after its 0x600.
class CloseAsQueuedTest : public TCPServerTest {
 protected:
  void SetUp() override {
    // The second record read is the moment: the first made the link known to the window.
    m_server.SetBeforeQueued([this](NetLinkId link) {
      if (++m_nQueued == 2) m_server.CloseLink(link);
    });
    TCPServerTest::SetUp();
  }
  std::atomic<int> m_nQueued{0};
};

TEST_F(CloseAsQueuedTest, ARecordQueuedAsItsLinkClosesNeverComesAfterTheClose) {
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  peer.Send(0, Message(0x604));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 1));
  const NetLinkId link = On(NET_CHANNEL_ACCEPTED)[0]->link;
  peer.Send(0, Message(0x605));
  EXPECT_TRUE(peer.WaitForPeerClose(0));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, NETMSG_LINK_CLOSED) == 1; }));
  ASSERT_NO_FATAL_FAILURE(ServerLooked());
  const auto got = On(NET_CHANNEL_ACCEPTED);
  ASSERT_EQ(got.size(), 2u) << "a record came after the close";
  EXPECT_EQ(got[0]->Type(), 0x604);
  EXPECT_EQ(got[1]->Type(), NETMSG_LINK_CLOSED);
  EXPECT_EQ(got[1]->link, link);
}

// This process's sockets connected from `fromDotted` to the port `port` of its own
// (the server's ends of such links): their numbers.
std::vector<SOCKET> ServerEndsFrom(WORD port, const char* fromDotted) {
  std::vector<SOCKET> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    const SOCKET s = std::atoi(e.path().filename().c_str());
    if (plat::LocalPort(s) == port && plat::RemoteAddress(s) == plat::AddressFromDotted(fromDotted)) out.push_back(s);
  }
  return out;
}

// Numbers of files held open for a while.
struct HeldNumbers {
  ~HeldNumbers() {
    for (int fd : fds) close(fd);
  }
  std::vector<int> fds;
};

// Ends of a link whose socket the test connected itself.
class ConnectedEnds : public TcpEnds {
 public:
  explicit ConnectedEnds(SOCKET s) {
    Add(s);
    Begin(INVALID_SOCKET);
  }
};

// A link's number is its own: once the link has closed, by its peer or by this
// side, a newcomer that the system gives the same socket gets another number, and
// what is sent to the closed number reaches nobody. The system gives a new socket
// the lowest free number: the test holds every free number below the closed one,
// and frees that one only once the newcomer's own socket is made.
TEST_F(TCPServerTest, AClosedLinksNumberIsNeverGivenAgainAndWhatIsSentToItGoesNowhere) {
  constexpr const char* kNewcomerHost = "127.0.0.7";
  const WORD port = m_server.GetListenPort();
  const auto released = [](SOCKET s) { return Eventually([s] { return fcntl(s, F_GETFD) == -1; }); };
  for (const bool byPeer : {true, false}) {
    SCOPED_TRACE(byPeer ? "closed by its peer" : "closed by this side");
    m_window.Clear();
    auto first = std::make_unique<TcpConnector>(kPlayerHost, port);
    first->Send(0, Message(0x506));
    ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x506) == 1; }));
    NetLinkId gone = kNoNetLink;
    for (const NetDelivery* d : On(NET_CHANNEL_ACCEPTED))
      if (d->Type() == 0x506) gone = d->link;
    const std::vector<SOCKET> firstEnds = ServerEndsFrom(port, kPlayerHost);
    ASSERT_EQ(firstEnds.size(), 1u);
    const SOCKET closedSocket = firstEnds[0];
    if (byPeer) {
      first->Close(0);
      ASSERT_TRUE(m_window.WaitFor([&](auto&) {
        return std::any_of(m_window.Net().begin(), m_window.Net().end(),
                           [gone](const NetDelivery& d) { return d.Type() == NETMSG_LINK_CLOSED && d.link == gone; });
      }));
    } else {
      m_server.CloseLink(gone);
      ASSERT_TRUE(first->WaitForPeerClose(0));
    }
    ASSERT_TRUE(released(closedSocket)) << "the server let go of the closed socket";
    first.reset();

    std::unique_ptr<ConnectedEnds> newcomer;
    {
      HeldNumbers held;
      while (held.fds.empty() || held.fds.back() < closedSocket) {
        held.fds.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_GE(held.fds.back(), 0);
      }
      ASSERT_EQ(held.fds.back(), closedSocket) << "the closed socket's number was free";
      plat::OwnedSocket own(plat::CreateTcpSocket());
      ASSERT_TRUE(plat::BindSocket(own.Get(), plat::AddressFromDotted(kNewcomerHost), 0));
      close(held.fds.back());
      held.fds.pop_back();
      ASSERT_TRUE(plat::ConnectSocket(own.Get(), Loopback(kPlayerHost, port), 5000));
      // Nothing here makes a file until the server has accepted.
      const std::vector<BYTE> hello = Message(0x604);
      ASSERT_EQ(plat::Send(own.Get(), hello.data(), static_cast<int>(hello.size())), static_cast<int>(hello.size()));
      ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_ACCEPTED, 0x604) == 1; }));
      newcomer = std::make_unique<ConnectedEnds>(own.Release());
    }
    ASSERT_EQ(ServerEndsFrom(port, kNewcomerHost), std::vector<SOCKET>{closedSocket}) << "the newcomer has its socket";
    const NetLinkId fresh = On(NET_CHANNEL_ACCEPTED).back()->link;
    EXPECT_NE(fresh, gone);
    EXPECT_TRUE(IsAcceptedLink(fresh));
    EXPECT_FALSE(m_server.SetLinkBusy(gone, true));
    // Sent in this order by one thread: the newcomer's own message coming alone
    // shows that the first went nowhere.
    m_server.SendToLink(Message(0x509).data(), gone);
    ASSERT_TRUE(m_server.SendToLink(Message(0x505).data(), fresh));
    ASSERT_TRUE(newcomer->WaitForBytes(0, 8));
    EXPECT_EQ(newcomer->Received(0), Message(0x505));
    // Gone before the next round holds the free numbers.
    newcomer.reset();
    ASSERT_TRUE(released(closedSocket));
  }
}

// The connecting side: connects within the time limit to the inviter's address on
// the direct-link port, sends, delivers on 1027, reports the peer's close once, and
// connects again over the same threads.
TEST_F(LinkTest, TheClientLinkComesAndGoes) {
  TcpListener inviter(kPlayerHost);
  GetNetSettings().nDirectLinkPort = inviter.Port();
  CTCPClient client;
  ASSERT_TRUE(client.Start(m_window.Handle()));
  const SOCKADDR_IN peer = Loopback(kPlayerHost, 1);  // the port is the direct-link port's
  ASSERT_TRUE(client.Connect(&peer));
  EXPECT_FALSE(client.Connect(&peer));  // connected: the link is left alone
  ASSERT_TRUE(inviter.WaitForConnections(1));
  const auto hello = Message(0x405, 0, 16);
  client.Send(hello.data());
  ASSERT_TRUE(inviter.WaitForBytes(0, hello.size()));
  EXPECT_EQ(inviter.Received(0), hello);
  EXPECT_EQ(inviter.Connections(), 1u);

  const auto a = Message(0x604, 0, 2), b = Message(0x605, 0, 70);
  inviter.Send(0, a);
  inviter.SendInPieces(0, Concat({b, a}), {1, 9, 40});
  ASSERT_TRUE(WaitOn(NET_CHANNEL_OPENED, 3));
  EXPECT_EQ(On(NET_CHANNEL_OPENED)[1]->msg, b);
  inviter.Close(0);
  ASSERT_TRUE(WaitOn(NET_CHANNEL_OPENED, 4));
  EXPECT_EQ(On(NET_CHANNEL_OPENED)[3]->msg, Message(NETMSG_LINK_CLOSED));
  EXPECT_TRUE(nettest::Eventually([&] { return !client.IsConnected(); }));

  ASSERT_TRUE(client.Start(m_window.Handle()));
  ASSERT_TRUE(client.Connect(&peer));
  ASSERT_TRUE(inviter.WaitForConnections(2));
  inviter.Send(1, WithSize(Message(0x604), 4));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_OPENED, 5));
  EXPECT_EQ(On(NET_CHANNEL_OPENED)[4]->Type(), NETMSG_LINK_CLOSED);
  EXPECT_TRUE(inviter.WaitForPeerClose(1));
  client.Close();
  Pause();
  m_window.Drain();
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_OPENED, NETMSG_LINK_CLOSED), 2u);
}

// The game closes the link it opened at either moment a record of it is between the
// threads: as the network thread, having read it, is about to queue it, and as the
// delivering thread, having taken it from its queue, is about to post it. The record
// goes with the link, and the next link's records come with nothing of the closed one
// ahead of them.
TEST_F(LinkTest, ARecordQueuedAsTheGameClosesItsLinkNeverComes) {
  using Hook = void (CLinkClient::*)(std::function<void()>);
  const struct {
    const char* moment;
    Hook set;
  } kMoments[] = {{"read, not yet queued", &CLinkClient::SetBeforeQueued},
                  {"taken from the queue, not yet posted", &CLinkClient::SetBeforePosted}};
  for (const auto& moment : kMoments) {
    SCOPED_TRACE(moment.moment);
    m_window.Drain();
    m_window.Clear();
    TcpListener inviter(kPlayerHost);
    GetNetSettings().nDirectLinkPort = inviter.Port();
    CTCPClient client;
    std::atomic<int> passed{0};
    std::atomic<bool> closed{false};
    (client.*moment.set)([&] {
      if (++passed != 2) return;
      client.Close();
      closed = true;
    });
    ASSERT_TRUE(client.Start(m_window.Handle()));
    const SOCKADDR_IN peer = Loopback(kPlayerHost, 1);
    ASSERT_TRUE(client.Connect(&peer));
    ASSERT_TRUE(inviter.WaitForConnections(1));
    inviter.Send(0, Message(0x604));
    ASSERT_TRUE(WaitOn(NET_CHANNEL_OPENED, 1));
    inviter.Send(0, Message(0x605));
    ASSERT_TRUE(nettest::Eventually([&] { return closed.load(); }));
    EXPECT_TRUE(inviter.WaitForPeerClose(0));
    ASSERT_TRUE(client.Start(m_window.Handle()));
    ASSERT_TRUE(client.Connect(&peer));
    ASSERT_TRUE(inviter.WaitForConnections(2));
    inviter.Send(1, Message(0x606));
    ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_OPENED, 0x606) == 1; }));
    const auto got = On(NET_CHANNEL_OPENED);
    ASSERT_EQ(got.size(), 2u) << "a record of the closed link came";
    EXPECT_EQ(got[0]->Type(), 0x604);
    EXPECT_EQ(got[1]->Type(), 0x606);
  }
}

// A refused connect returns false at once; one that no one answers gives up at the
// connect time limit instead of blocking the caller for minutes.
TEST_F(LinkTest, AConnectThatFailsReturnsFalseInTime) {
  WORD closedPort = 0;
  {
    TcpListener gone(kPlayerHost);
    closedPort = gone.Port();
  }
  GetNetSettings().nDirectLinkPort = closedPort;
  GetNetSettings().dwConnectLimitMs = 200;
  CTCPClient client;
  ASSERT_TRUE(client.Start(m_window.Handle()));
  const SOCKADDR_IN peer = Loopback(kPlayerHost, 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect(&peer));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(client.IsConnected());

  // A listener that never accepts, with its queue full: further connects go
  // unanswered.
  plat::OwnedSocket deaf(plat::CreateTcpSocket());
  ASSERT_TRUE(plat::BindSocket(deaf.Get(), plat::AddressFromDotted(kPlayerHost), 0));
  ASSERT_TRUE(plat::ListenSocket(deaf.Get(), 0));
  GetNetSettings().nDirectLinkPort = plat::LocalPort(deaf.Get());
  std::vector<plat::OwnedSocket> fillers;
  for (int i = 0; i < 3; ++i) {
    fillers.emplace_back(plat::CreateTcpSocket());
    plat::ConnectSocket(fillers.back().Get(), Loopback(kPlayerHost, plat::LocalPort(deaf.Get())), 100);
  }
  ASSERT_TRUE(client.Start(m_window.Handle()));
  const auto waited = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect(&peer));
  const auto spent = std::chrono::steady_clock::now() - waited;
  EXPECT_GE(spent, std::chrono::milliseconds(190));
  EXPECT_LT(spent, std::chrono::seconds(3));
}

// Entering a room twice closes the first connection before the second is made; the
// room's close gives one 0x600 on 1028; a message split over segments comes once.
TEST_F(LinkTest, TheChatRoomStartsAfreshEachTime) {
  TcpListener rooms(kServerHost);
  GetNetSettings().nChatRoomPort = rooms.Port();
  CChatRoomClient room;
  EXPECT_FALSE(room.Connect(kServerHost));  // not started
  ASSERT_TRUE(room.Start(m_window.Handle()));
  EXPECT_FALSE(room.Connect(""));  // no name to resolve
  ASSERT_TRUE(room.Connect(kServerHost));
  ASSERT_TRUE(rooms.WaitForConnections(1));
  const auto enter = Message(0x601, 0, 50);
  room.Send(enter.data());
  ASSERT_TRUE(rooms.WaitForBytes(0, enter.size()));

  ASSERT_TRUE(room.Start(m_window.Handle()));
  EXPECT_TRUE(rooms.WaitForPeerClose(0));
  ASSERT_TRUE(room.Connect(kServerHost));
  ASSERT_TRUE(rooms.WaitForConnections(2));
  const auto member = Message(0x602, 0, 120);
  rooms.SendInPieces(1, member, {3, 60});
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ROOM, 1));
  EXPECT_EQ(On(NET_CHANNEL_ROOM)[0]->msg, member);
  rooms.Close(1);
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ROOM, 2));
  EXPECT_EQ(On(NET_CHANNEL_ROOM)[1]->msg, Message(NETMSG_LINK_CLOSED));
  EXPECT_FALSE(room.IsConnected());
  Pause();
  room.Close();
  m_window.Drain();
  EXPECT_EQ(On(NET_CHANNEL_ROOM).size(), 2u);
  EXPECT_EQ(rooms.Connections(), 2u);
}

class ClientLinkFloodTest : public LinkTest, public ::testing::WithParamInterface<FloodKind> {};

// The direct link this side opened and the room's link, each flooded while the
// window takes none: closed once their bound of records, or of their bytes (a few
// records of the largest size), waits (the room's once the window has run its
// frames for the stall time and taken none of them), the first records in order and
// then the 0x600 delivered, the peer sees the close.
TEST_P(ClientLinkFloodTest, AClientLinkThatFloodsIsClosedWithNothingDroppedUnseen) {
  const FloodKind kind = GetParam();
  const WORD count = static_cast<WORD>(1000 / (kind.payload / 1024 + 1));
  {
    SCOPED_TRACE("the opened link");
    TcpListener inviter(kPlayerHost);
    GetNetSettings().nDirectLinkPort = inviter.Port();
    CTCPClient client;
    ASSERT_TRUE(client.Start(m_window.Handle()));
    const SOCKADDR_IN peer = Loopback(kPlayerHost, 1);
    ASSERT_TRUE(client.Connect(&peer));
    ASSERT_TRUE(inviter.WaitForConnections(1));
    inviter.Send(0, Flood(0x40B, count, kind.payload));
    EXPECT_TRUE(inviter.WaitForPeerClose(0));
    const std::size_t held = kind.Held(CTCPClient::kMostHeld, CNetLink::kMostHeldBytes);
    ASSERT_TRUE(WaitOn(NET_CHANNEL_OPENED, held + 1));
    ExpectFirstRecordsThenClosed(On(NET_CHANNEL_OPENED), held);
    EXPECT_FALSE(client.IsConnected());
  }
  {
    SCOPED_TRACE("the room");
    GetNetSettings().dwLinkWindowStallMs = 200;
    TcpListener rooms(kServerHost);
    CChatRoomClient room;
    ASSERT_NO_FATAL_FAILURE(ConnectRoom(room, rooms));
    rooms.Send(0, Flood(0x604, count, kind.payload));
    EXPECT_TRUE(PumpUntil([&room] { room.OnWindowPass(); }, [&rooms] { return rooms.PeerClosed(0); }));
    const std::size_t held = kind.Held(CChatRoomClient::kMostHeld, CNetLink::kMostHeldBytes);
    ASSERT_TRUE(WaitOn(NET_CHANNEL_ROOM, held + 1));
    ExpectFirstRecordsThenClosed(On(NET_CHANNEL_ROOM), held);
    room.Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClientLinkFloodTest, ::testing::ValuesIn(kFloodKinds), FloodKindName);

// The room's link, every member's records on it, sent four times its bound in one
// burst while the window takes what comes: it waits for the window beyond its
// bound instead of closing, and every record arrives in order.
TEST_F(LinkTest, TheRoomsLinkWaitsForTheWindowBeyondItsBound) {
  TcpListener rooms(kServerHost);
  CChatRoomClient room;
  ASSERT_NO_FATAL_FAILURE(ConnectRoom(room, rooms));
  constexpr WORD kCount = 4 * CChatRoomClient::kMostHeld;
  rooms.Send(0, Flood(0x604, kCount));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ROOM, kCount));
  const auto got = On(NET_CHANNEL_ROOM);
  ASSERT_EQ(got.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(got[i]->Sequence(), i) << i;
  EXPECT_TRUE(room.IsConnected());
  EXPECT_FALSE(rooms.PeerClosed(0));
  room.Close();
}

// The room's link on the virtual clock: a burst beyond its bound comes while the
// window runs no frames (the game waits for an acknowledgement) and takes none.
class RoomStallTest : public LinkTest {
 protected:
  void SetUp() override { plat::UseVirtualClock(100000); }
  void TearDown() override {
    LinkTest::TearDown();
    plat::UseRealClock();
  }
};

// Long past the stall time without a frame, and after one frame that ends the
// wait, the link is open and has read nothing beyond what waits: what the room sent
// meanwhile neither pushes out nor passes it. Once the window takes them, every
// record comes in order.
TEST_F(RoomStallTest, TheRoomsLinkWaitsThroughAStretchWithoutFramesAndReadsNoFurther) {
  TcpListener rooms(kServerHost);
  CChatRoomClient room;
  std::atomic<std::size_t> read{0};
  room.SetBeforeQueued([&read] { ++read; });
  ASSERT_NO_FATAL_FAILURE(ConnectRoom(room, rooms));
  constexpr WORD kFirst = CChatRoomClient::kMostHeld + 10, kLater = 10;
  rooms.Send(0, Flood(0x604, kFirst));
  // The record beyond the bound is the last the link reads: it and the rest wait.
  ASSERT_TRUE(Eventually([&read] { return read == CChatRoomClient::kMostHeld + 1; }));
  rooms.Send(0, Flood(0x604, kLater, 0, kFirst));
  plat::AdvanceVirtualClock(3 * GetNetSettings().dwLinkWindowStallMs.load());
  Pause(100);
  EXPECT_TRUE(room.IsConnected()) << "the stretch without frames counted";
  room.OnWindowPass();
  Pause(100);
  EXPECT_TRUE(room.IsConnected()) << "the frame after the stretch counted it";
  EXPECT_EQ(read, CChatRoomClient::kMostHeld + 1) << "the link read on";
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ROOM, kFirst + kLater));
  const auto got = On(NET_CHANNEL_ROOM);
  ASSERT_EQ(got.size(), kFirst + kLater);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i]->Sequence(), i) << i;
  EXPECT_TRUE(room.IsConnected());
  EXPECT_FALSE(rooms.PeerClosed(0));
  room.Close();
}

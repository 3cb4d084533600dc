// The direct links (the listening server and the connecting client) and the
// chat-room client against loopback TCP doubles on ephemeral ports.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "net/ChatRoomClient.h"
#include "net/NetSettings.h"
#include "net/TCPClient.h"
#include "net/TCPServer.h"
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
  std::vector<const NetDelivery*> On(WPARAM channel) {
    std::vector<const NetDelivery*> out;
    for (const NetDelivery& d : m_window.Net())
      if (d.channel == channel) out.push_back(&d);
    return out;
  }
  bool WaitOn(WPARAM channel, std::size_t n) {
    return m_window.WaitFor([&](auto&) { return On(channel).size() >= n; });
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
    m_server.CloseLink(INVALID_SOCKET);
    LinkTest::TearDown();
  }
  CTCPServer m_server;
};

}  // namespace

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
  const SOCKET link = got[0]->link;
  EXPECT_NE(link, INVALID_SOCKET);
  EXPECT_EQ(got[2]->link, link);

  const auto answer = Message(0x607, 0, 20);
  ASSERT_TRUE(m_server.SendToLink(answer.data(), link));
  ASSERT_TRUE(peer.WaitForBytes(0, answer.size()));
  EXPECT_EQ(peer.Received(0), answer);

  // Loopback puts a message in as if from link -1.
  m_server.QueueReceived(NewHeaderMessage(0x405), INVALID_SOCKET);
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 4));
  EXPECT_EQ(On(NET_CHANNEL_ACCEPTED)[3]->link, INVALID_SOCKET);
}

// A peer's close gives exactly one 0x600 for that link, after everything the link
// sent just before it; nothing more goes out on it.
TEST_F(TCPServerTest, APeerCloseGivesOneLinkClosedAfterWhatCameBefore) {
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  TcpConnector other(kPlayerHost, m_server.GetListenPort());
  other.Send(0, Message(0x604));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 1));
  const SOCKET otherLink = On(NET_CHANNEL_ACCEPTED)[0]->link;
  // Many at once, so that the close is seen while they still wait to be delivered.
  constexpr WORD kBurst = 1000;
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
  Pause();
  m_window.Drain();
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
    Pause();
    m_window.Drain();
    const auto got = On(NET_CHANNEL_ACCEPTED);
    ASSERT_EQ(got.size(), 2u) << size;
    EXPECT_EQ(got[0]->Type(), 0x604);
    EXPECT_EQ(got[1]->Type(), NETMSG_LINK_CLOSED);
  }
}

// Closing a link from this side drops what was queued for it and gives no 0x600;
// closing link -1 stops the server, which can listen again.
TEST_F(TCPServerTest, ClosingFromThisSide) {
  TcpConnector peer(kPlayerHost, m_server.GetListenPort());
  peer.Send(0, Message(0x604));
  ASSERT_TRUE(WaitOn(NET_CHANNEL_ACCEPTED, 1));
  const SOCKET link = On(NET_CHANNEL_ACCEPTED)[0]->link;
  m_server.CloseLink(link);
  EXPECT_TRUE(peer.WaitForPeerClose(0));
  Pause();
  m_window.Drain();
  EXPECT_EQ(On(NET_CHANNEL_ACCEPTED).size(), 1u);

  TcpConnector second(kPlayerHost, m_server.GetListenPort());
  ASSERT_TRUE(second.WaitForConnections(1));
  m_server.CloseLink(INVALID_SOCKET);
  EXPECT_FALSE(m_server.IsStarted());
  EXPECT_TRUE(second.WaitForPeerClose(0));
  ASSERT_TRUE(m_server.Listen(m_window.Handle()));
  TcpConnector third(kPlayerHost, m_server.GetListenPort());
  third.Send(0, Message(0x609));
  EXPECT_TRUE(m_window.WaitFor([](auto& v) { return !v.empty() && v.back().Type() == 0x609; }));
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

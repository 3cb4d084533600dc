// The connection manager against the loopback server doubles: login, keep-alive,
// the connect time limit, logout, the acknowledgement wait, every request the
// community server answers, and the builders over direct links, loopback and the
// chat room. Timers run on the virtual clock; the test pumps them as the message
// loop does, and hands what comes on the UDP channel to the manager as the panel
// does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>

#include "engine/RunLog.h"
#include "net/NetLink.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "support/TempDir.h"
#include "support/net/NoResolver.h"
#include "support/net/ServerDoubles.h"

using namespace nettest;

namespace {

constexpr DWORD kStartTick = 200000;
constexpr DWORD kLinId = 0x11223344;
constexpr DWORD kMeiId = 0x200;

std::vector<DoubleAccount> Accounts() {
  DoubleAccount lin = MakeAccount(kLinId, "Lin", "secret", 9);
  lin.profile.attribute = 3;  // the manager takes the face index (9), not this
  lin.friends = {kMeiId};
  lin.question = "Pet?";
  lin.answer = "cat";
  DoubleAccount mei = MakeAccount(kMeiId, "Mei", "plum", 4);
  mei.friends = {kLinId};
  return {lin, mei};
}

std::vector<BYTE> LoginMessage(const std::string& name, const std::string& password) {
  QEMMSG_LOGIN_SelfLogin m;
  m.name = name;
  m.password = password;
  return m.Write();
}

// The whole messages a stream of bytes holds.
std::vector<std::vector<BYTE>> MessagesIn(const std::vector<BYTE>& stream) {
  CLinkReader reader;
  std::vector<NetMessagePtr> out;
  reader.Feed(stream.data(), stream.size(), out);
  std::vector<std::vector<BYTE>> messages;
  for (const NetMessagePtr& m : out) messages.emplace_back(m.get(), m.get() + NetMsgSize(m.get()));
  return messages;
}

SHORT TypeOf(const std::vector<BYTE>& m) { return NetMsgType(m.data()); }

// A TCP port on 127.0.0.1 that nobody listens on.
WORD ClosedPort() {
  plat::OwnedSocket s(plat::CreateTcpSocket());
  plat::BindSocket(s.Get(), plat::AddressFromDotted(kPlayerHost), 0);
  return plat::LocalPort(s.Get());
}

long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class NetManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseVirtualClock(kStartTick);
    GetNetSettings().dwAgingWakeMs = 5;
    GetNetSettings().nDirectLinkPort = 0;
    ResetNetState();
    g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE);
    ResetRunLogLimits();  // every kind's first line reaches this test's log
    m_manager = std::make_unique<CNetManager>();
    g_NetState.m_pNetManager = m_manager.get();
    m_manager->SetWindow(m_window.Handle());
  }
  void TearDown() override {
    m_manager.reset();
    EXPECT_EQ(plat::TimerCount(), 0u);
    ResetNetState();
    g_RunLogFile.Open("", FALSE);
    m_window.Drain();
    ResetNetSettings();
    plat::UseRealClock();
  }
  static void ResetNetState() {
    g_NetState.m_bLoggedIn = FALSE;
    g_NetState.m_bConnecting = FALSE;
    g_NetState.m_pNetManager = nullptr;
  }

  BOOL Connect(const std::string& name, const std::string& password) {
    auto msg = LoginMessage(name, password);
    return m_manager->ConnectToUDPServer("", kServerHost, m_server.Port(), msg.data());
  }
  bool Login() {
    return Connect("Lin", "secret") && PumpUntil([] { return g_NetState.m_bLoggedIn.load() != FALSE; });
  }

  // What the message loop and the panel do: due timers run, and every message of
  // the UDP channel goes to the manager first.
  void Pump() {
    m_window.Drain();
    for (; m_handled < m_window.Net().size(); ++m_handled) {
      NetDelivery d = m_window.Net()[m_handled];
      if (d.channel != NET_CHANNEL_UDP) continue;
      NET_PACKET record;
      record.pMsg = d.msg.data();
      record.addr = d.addr;
      record.nAddrLen = d.addrLen;
      m_manager->OnServerMessage(&record);
    }
    plat::RunDueTimers();
  }
  bool PumpUntil(const std::function<bool()>& cond) { return nettest::PumpUntil([this] { Pump(); }, cond); }
  void Tick(DWORD ms) {
    plat::AdvanceVirtualClock(ms);
    Pump();
  }
  std::vector<NetDelivery> Got(WPARAM channel, SHORT type) {
    std::vector<NetDelivery> out;
    for (const NetDelivery& d : m_window.Net())
      if (d.channel == channel && d.Type() == type) out.push_back(d);
    return out;
  }
  // The n-th message of the type on the channel (1 the first), once it came.
  NetDelivery WaitFor(SHORT type, std::size_t n = 1, WPARAM channel = NET_CHANNEL_UDP) {
    if (!PumpUntil([&] { return Got(channel, type).size() >= n; })) {
      ADD_FAILURE() << "no message 0x" << std::hex << type;
      return {};
    }
    return Got(channel, type)[n - 1];
  }
  // Moves the clock and waits until the UDP peer's dispatch thread has aged its
  // lists by it (two local messages go through it after the move).
  void Age(DWORD ms) {
    plat::AdvanceVirtualClock(ms);
    const std::size_t before = Got(NET_CHANNEL_UDP, 0x7FF0).size();
    m_manager->GetUDPPeer().PostLocal(NewHeaderMessage(0x7FF0), nullptr);
    m_manager->GetUDPPeer().PostLocal(NewHeaderMessage(0x7FF0), nullptr);
    WaitFor(0x7FF0, before + 2);
  }
  std::string RunLog() const { return m_dir.Read("RunLog.txt"); }
  QEMMSG_SENDER LinSender() const {
    QEMMSG_SENDER s;
    s.userId = kLinId;
    std::strcpy(s.name, "Lin");
    s.attribute = 9;
    return s;
  }

  testutil::TempDir m_dir;
  CommunityServerDouble m_server{Accounts()};
  NetWindow m_window;
  std::unique_ptr<CNetManager> m_manager;
  std::size_t m_handled = 0;
};

}  // namespace

// The server file names the double; the login goes out with the first sequence
// number and bytes 8 to 29 zero, the caller's copy is cleared, and the answer gives
// the own id (offset 12), name (16) and attribute (118). Then a keep-alive goes out
// every 10000 ms. The password never reaches the run log.
TEST_F(NetManagerTest, LoginTakesItsIdentityFromTheAnswerAndKeepsAlive) {
  const std::string dat = m_dir / "server.dat";
  ASSERT_TRUE(m_server.WriteServerDat(dat));
  char name[260] = {}, ip[260] = {};
  GetPrivateProfileString("Server", "Name", "", name, sizeof(name), dat.c_str());
  GetPrivateProfileString("Server", "IP", "", ip, sizeof(ip), dat.c_str());
  const auto port = static_cast<WORD>(GetPrivateProfileInt("Server", "Port", 9797, dat.c_str()));

  auto msg = LoginMessage("Lin", "secret");
  ASSERT_TRUE(m_manager->ConnectToUDPServer(name, ip, port, msg.data()));
  EXPECT_EQ(msg, std::vector<BYTE>(54, 0));
  EXPECT_TRUE(g_NetState.m_bConnecting);
  ASSERT_TRUE(PumpUntil([] { return g_NetState.m_bLoggedIn.load() != FALSE; }));
  EXPECT_FALSE(g_NetState.m_bConnecting);
  EXPECT_EQ(m_manager->GetUserId(), kLinId);
  EXPECT_STREQ(m_manager->GetUserName(), "Lin");
  EXPECT_EQ(m_manager->GetAttribute(), 9);
  EXPECT_EQ(m_manager->GetPasswordCounter(), 1);

  const ServerRequest login = m_server.Received().at(0);
  ASSERT_EQ(login.bytes.size(), 54u);
  EXPECT_EQ(login.Type(), 0x201);
  EXPECT_EQ(login.Sequence(), 2);
  EXPECT_EQ(std::vector<BYTE>(login.bytes.begin() + 8, login.bytes.begin() + 30), std::vector<BYTE>(22, 0));
  EXPECT_EQ(NetFieldText(reinterpret_cast<const char*>(&login.bytes[41]), 13), "secret");

  Tick(9999);
  Pause(30);
  EXPECT_EQ(m_server.CountOf(0x214), 0u);
  Tick(1);
  ASSERT_TRUE(m_server.WaitForType(0x214, 1));
  Tick(10000);
  ASSERT_TRUE(m_server.WaitForType(0x214, 2));
  std::vector<ServerRequest> alive;
  for (const ServerRequest& r : m_server.Received())
    if (r.Type() == 0x214) alive.push_back(r);
  ASSERT_EQ(alive.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(alive[i].bytes.size(), 12u);
    EXPECT_EQ(alive[i].Sequence(), 3 + i);
    EXPECT_EQ(alive[i].tick, kStartTick + 10000 * (i + 1));
    QEMMSG_UserId id;
    ASSERT_TRUE(QEMMSG_UserId::Read(alive[i].bytes.data(), alive[i].bytes.size(), id));
    EXPECT_EQ(id.userId, kLinId);
  }
  const std::string log = RunLog();
  EXPECT_NE(log.find("ConnectToUDPServer In"), std::string::npos);
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

// A refusal (or a wrong password) leaves the manager logged out with no timer
// running; a short answer is dropped before anything is taken from it.
TEST_F(NetManagerTest, ARefusedOrShortLoginAnswerLeavesTheManagerLoggedOut) {
  for (bool refuse : {true, false}) {
    m_server.SetMode(refuse ? CommunityServerDouble::Mode::Refuse : CommunityServerDouble::Mode::Answer);
    ASSERT_TRUE(Connect("Lin", refuse ? "secret" : "wrong"));
    const std::size_t answers = Got(NET_CHANNEL_UDP, 0x202).size();
    ASSERT_TRUE(PumpUntil([&] { return Got(NET_CHANNEL_UDP, 0x202).size() > answers; }));
    EXPECT_FALSE(g_NetState.m_bConnecting);
    EXPECT_FALSE(g_NetState.m_bLoggedIn);
    EXPECT_EQ(plat::TimerCount(), 0u);
  }
  Tick(20000);
  EXPECT_EQ(m_server.CountOf(0x214), 0u);

  m_server.SetMode(CommunityServerDouble::Mode::Silent);
  ASSERT_TRUE(Connect("Lin", "secret"));
  QEMMSG_LOGIN_SelfLoginResult ok;
  ok.result = QEM_LOGIN_OK;
  ok.profile.userId = 77;
  std::vector<BYTE> shortOne = ok.Write();
  shortOne.resize(303);
  shortOne[2] = static_cast<BYTE>(303);
  shortOne[3] = static_cast<BYTE>(303 >> 8);
  NET_PACKET record;
  record.pMsg = shortOne.data();
  record.addr = m_manager->GetServerAddress();
  record.nAddrLen = static_cast<int>(sizeof(SOCKADDR_IN));
  m_manager->OnServerMessage(&record);
  EXPECT_FALSE(g_NetState.m_bLoggedIn);
  EXPECT_TRUE(g_NetState.m_bConnecting);
  EXPECT_EQ(m_manager->GetUserId(), 0u);
  EXPECT_NE(RunLog().find("Online message 0x202 dropped: 303 bytes, at least 304 needed"), std::string::npos);
}

// A login answer that does not come from the server's address, or comes without an
// address, is dropped: another player cannot log this one in or out in its name.
TEST_F(NetManagerTest, ALoginAnswerFromAnotherSenderIsDropped) {
  m_server.SetMode(CommunityServerDouble::Mode::Silent);
  ASSERT_TRUE(Connect("Lin", "secret"));
  QEMMSG_LOGIN_SelfLoginResult ok;
  ok.result = QEM_LOGIN_OK;
  ok.profile.userId = 77;
  std::vector<BYTE> answer = ok.Write();
  SOCKADDR_IN other = m_manager->GetServerAddress();
  other.sin_port = static_cast<WORD>(other.sin_port + 1);
  for (int addrLen : {static_cast<int>(sizeof(SOCKADDR_IN)), 0}) {
    NET_PACKET record;
    record.pMsg = answer.data();
    record.addr = other;
    record.nAddrLen = addrLen;
    m_manager->OnServerMessage(&record);
    EXPECT_FALSE(g_NetState.m_bLoggedIn) << addrLen;
    EXPECT_EQ(m_manager->GetUserId(), 0u);
  }
  EXPECT_NE(RunLog().find("Online message 0x202 dropped: not from the server"), std::string::npos);
  EXPECT_EQ(RunLogLimitedCount("not from the server"), 2u);
  NET_PACKET fromServer;
  fromServer.pMsg = answer.data();
  fromServer.addr = m_manager->GetServerAddress();
  fromServer.nAddrLen = static_cast<int>(sizeof(SOCKADDR_IN));
  m_manager->OnServerMessage(&fromServer);
  EXPECT_TRUE(g_NetState.m_bLoggedIn);
  EXPECT_EQ(m_manager->GetUserId(), 77u);
}

// A forger floods session messages of every type in the server's name: none is
// taken, each is counted, and the run log gets a line a second, the next one saying
// how many were held back meanwhile.
TEST_F(NetManagerTest, AFloodOfForgedServerMessagesWritesALineASecond) {
  m_server.SetMode(CommunityServerDouble::Mode::Silent);
  ASSERT_TRUE(Connect("Lin", "secret"));
  SOCKADDR_IN other = m_manager->GetServerAddress();
  other.sin_port = static_cast<WORD>(other.sin_port + 1);
  const auto forge = [&](WORD type) {
    QEMMSG_HeaderOnly m;
    m.type = static_cast<SHORT>(type);
    std::vector<BYTE> bytes = m.Write();
    NET_PACKET record;
    record.pMsg = bytes.data();
    record.addr = other;
    record.nAddrLen = static_cast<int>(sizeof(SOCKADDR_IN));
    EXPECT_FALSE(m_manager->OnServerMessage(&record));
  };
  const auto lines = [this] {
    std::vector<std::string> out;
    std::istringstream in(RunLog());
    for (std::string line; std::getline(in, line);)
      if (line.find("not from the server") != std::string::npos) out.push_back(line);
    return out;
  };
  constexpr unsigned kFlood = 2000;
  for (unsigned i = 0; i < kFlood; ++i) forge(static_cast<WORD>(0x100 + i % 0x200));
  EXPECT_EQ(lines().size(), 1u);
  plat::AdvanceVirtualClock(999);
  forge(QEM_LOGIN_SELFLOGIN);
  EXPECT_EQ(lines().size(), 1u) << "still within the second";
  plat::AdvanceVirtualClock(1);
  forge(QEM_LOGIN_SELFLOGIN);
  const std::vector<std::string> written = lines();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], "Online message 0x100 dropped: not from the server\r");
  EXPECT_EQ(written[1],
            "Online message 0x201 dropped: not from the server (and 2000 more like it held back before this line)\r");
  EXPECT_EQ(RunLogLimitedCount("not from the server"), kFlood + 2);
  EXPECT_FALSE(g_NetState.m_bLoggedIn);
  EXPECT_EQ(m_manager->GetUserId(), 0u);
}

// No answer: a second attempt meanwhile sends nothing, the connect ends exactly
// 10000 ms on, and the peer stays open, so an answer that comes late still logs in.
TEST_F(NetManagerTest, SilenceEndsTheConnectAfter10000msAndALateAnswerStillCounts) {
  m_server.SetMode(CommunityServerDouble::Mode::Late);
  ASSERT_TRUE(Connect("Lin", "secret"));
  ASSERT_TRUE(m_server.WaitForType(0x201));
  EXPECT_TRUE(Connect("Lin", "secret"));
  Pause(30);
  EXPECT_EQ(m_server.CountOf(0x201), 1u);
  Tick(9999);
  EXPECT_TRUE(g_NetState.m_bConnecting);
  Tick(1);
  EXPECT_FALSE(g_NetState.m_bConnecting);
  EXPECT_FALSE(g_NetState.m_bLoggedIn);
  EXPECT_EQ(plat::TimerCount(), 0u);
  m_server.ReleaseLate();
  ASSERT_TRUE(PumpUntil([] { return g_NetState.m_bLoggedIn.load() != FALSE; }));
  EXPECT_EQ(m_manager->GetUserId(), kLinId);
}

TEST_F(NetManagerTest, AnUnresolvableServerFailsAtOnce) {
  const nettest::NoResolver noNames;
  auto msg = LoginMessage("Lin", "secret");
  EXPECT_FALSE(m_manager->ConnectToUDPServer("bad..name.invalid", "", 9797, msg.data()));
  EXPECT_GE(nettest::NoResolver::Asked(), 1) << "the name was never asked: the failure came from elsewhere";
  EXPECT_FALSE(g_NetState.m_bConnecting);
  EXPECT_EQ(plat::TimerCount(), 0u);
  EXPECT_NE(RunLog().find("ConnectToUDPServer In\r\nInitUDPServer Failed!\r\n"), std::string::npos);
}

TEST_F(NetManagerTest, SequencesRunFrom2To32767ThenStartAt1) {
  int wrong = 0;
  for (int expected = 2; expected <= 32767; ++expected) wrong += m_manager->NextSequence() != expected;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(m_manager->NextSequence(), 1);
  EXPECT_EQ(m_manager->NextSequence(), 2);
}

// 'F' ends the wait at once with false, 'S' with true. Acknowledgements that came
// before the waits are found whichever is waited for first. Of 101 unclaimed ones
// the oldest is gone: waiting for it ends by time-out.
TEST_F(NetManagerTest, WaitSendResultFollowsTheAcknowledgements) {
  ASSERT_TRUE(m_manager->InitUDPServer("", kServerHost, m_server.Port()));
  g_NetState.m_bLoggedIn = TRUE;
  UdpEndpoint player(kPlayerHost);
  const SOCKADDR_IN self = Loopback(kPlayerHost, m_manager->GetUDPPeer().GetLocalPort());
  const SOCKADDR_IN to = player.Address();
  // A message to the player, then the player's answer to it.
  const auto ack = [&](WORD sequence, BYTE status) {
    auto m = Message(0x502, sequence, 2);
    const std::size_t before = player.Count();
    ASSERT_TRUE(m_manager->GetUDPPeer().Send(m.data(), &to, FALSE));
    ASSERT_TRUE(player.WaitForCount(before + 1));
    auto a = Message(NETMSG_ACK, sequence);
    a[6] = status;
    player.SendTo(self, a);
  };
  auto start = std::chrono::steady_clock::now();
  ack(7, 'F');
  EXPECT_FALSE(m_manager->WaitSendResult(7));
  ack(8, 'S');
  EXPECT_TRUE(m_manager->WaitSendResult(8));
  EXPECT_LT(MsSince(start), 5000);

  GetNetSettings().dwSendResultWaitMs = 300;
  ack(9, 'S');
  ack(10, 'S');
  ASSERT_TRUE(Eventually([&] { return m_manager->GetAcks().size() == 2; }));
  EXPECT_TRUE(m_manager->WaitSendResult(10));
  EXPECT_TRUE(m_manager->WaitSendResult(9));

  for (WORD sequence = 1; sequence <= 101; ++sequence) {
    NET_PACKET record;
    NetMessagePtr msg(NewHeaderMessage(NETMSG_ACK, sequence, 'S'));
    record.pMsg = msg.get();
    m_manager->OnAck(&record);
  }
  EXPECT_EQ(m_manager->GetAcks().size(), 100u);
  EXPECT_EQ(m_manager->GetAcks().front().sequence, 2);
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(m_manager->WaitSendResult(1));
  EXPECT_GE(MsSince(start), 290);
  EXPECT_TRUE(m_manager->WaitSendResult(101));
  EXPECT_TRUE(m_manager->WaitSendResult(2));
}

// A wait with no acknowledgement lasts the settings' time and pumps the window
// between its slices (the desktop must not take the game as hung).
TEST_F(NetManagerTest, AWaitPumpsTheWindowBetweenSlicesAndEndsOnTime) {
  ASSERT_TRUE(m_manager->InitUDPServer("", kServerHost, m_server.Port()));
  g_NetState.m_bLoggedIn = TRUE;
  GetNetSettings().dwSendResultWaitMs = 350;
  static std::atomic<int> s_nPumps;
  s_nPumps = 0;
  CNetManager::SetWaitPump([] { ++s_nPumps; });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(m_manager->WaitSendResult(33));
  CNetManager::SetWaitPump(nullptr);
  EXPECT_GE(MsSince(start), 340);
  EXPECT_LT(MsSince(start), 3000);
  EXPECT_GE(s_nPumps.load(), 3);
}

// Logout sends 0x204 with the id and the next number, closes the peer, stops the
// keep-alive and ends every wait at once. A logout while connecting only stops it.
TEST_F(NetManagerTest, LogoutTellsTheServerAndEndsWaiting) {
  ASSERT_TRUE(Login());
  ASSERT_TRUE(m_server.IsOnline(kLinId));
  m_manager->Logout(kLinId);
  EXPECT_FALSE(g_NetState.m_bLoggedIn);
  EXPECT_EQ(m_manager->GetPasswordCounter(), 0);
  EXPECT_FALSE(m_manager->GetUDPPeer().IsOpen());
  EXPECT_EQ(plat::TimerCount(), 0u);
  ASSERT_TRUE(m_server.WaitForType(0x204));
  const ServerRequest logout = m_server.Received().back();
  EXPECT_EQ(logout.bytes, (std::vector<BYTE>{0x04, 0x02, 12, 0, 3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
  EXPECT_FALSE(m_server.IsOnline(kLinId));

  NET_PACKET record;
  NetMessagePtr a(NewHeaderMessage(NETMSG_ACK, 5, 'S'));
  record.pMsg = a.get();
  m_manager->OnAck(&record);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(m_manager->WaitSendResult(5));
  EXPECT_LT(MsSince(start), 1000);

  m_server.SetMode(CommunityServerDouble::Mode::Late);
  ASSERT_TRUE(Connect("Lin", "secret"));
  m_manager->Logout(0);
  EXPECT_FALSE(g_NetState.m_bConnecting);
  EXPECT_EQ(plat::TimerCount(), 0u);
  ASSERT_TRUE(m_server.WaitForType(0x204, 1));
  Pause(30);
  EXPECT_EQ(m_server.CountOf(0x204), 1u);
}

// Disconnect ends the login like a logout but tells nobody and keeps the
// acknowledgements.
TEST_F(NetManagerTest, DisconnectEndsTheLoginQuietly) {
  ASSERT_TRUE(Login());
  NET_PACKET record;
  NetMessagePtr a(NewHeaderMessage(NETMSG_ACK, 5, 'S'));
  record.pMsg = a.get();
  m_manager->OnAck(&record);
  m_manager->Disconnect();
  EXPECT_FALSE(g_NetState.m_bLoggedIn);
  EXPECT_FALSE(m_manager->GetUDPPeer().IsOpen());
  EXPECT_EQ(m_manager->GetPasswordCounter(), 0);
  EXPECT_EQ(plat::TimerCount(), 0u);
  EXPECT_EQ(m_manager->GetAcks().size(), 1u);
  Pause(30);
  EXPECT_EQ(m_server.CountOf(0x204), 0u);
}

// The registration program's requests: a name check connects first and its answer
// ends the connect; an account is made under a free name only.
TEST_F(NetManagerTest, NameChecksAndNewAccounts) {
  struct NameCase {
    const char* name;
    WORD result;
  } cases[] = {{"Lin", QEM_NAME_TAKEN}, {"Neu", QEM_NAME_FREE}};
  for (const NameCase& c : cases) {
    ASSERT_TRUE(m_manager->SendCheckName("", kServerHost, m_server.Port(), c.name));
    EXPECT_TRUE(g_NetState.m_bConnecting);
    const NetDelivery d = WaitFor(0x103, &c - cases + 1);
    QEMMSG_Result answer;
    ASSERT_TRUE(QEMMSG_Result::Read(d.msg.data(), d.msg.size(), answer));
    EXPECT_EQ(answer.result, c.result) << c.name;
    EXPECT_FALSE(g_NetState.m_bConnecting);
    EXPECT_EQ(plat::TimerCount(), 0u);
  }
  std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes> profile{};
  ASSERT_TRUE(m_manager->SendCreateAccount("Neu", "pw", profile));
  ASSERT_TRUE(m_manager->SendCreateAccount("Mei", "pw", profile));
  const WORD created[] = {QEM_ACCOUNT_CREATED, QEM_NAME_TAKEN};
  for (int i = 0; i < 2; ++i) {
    const NetDelivery d = WaitFor(0x103, 3 + i);
    QEMMSG_Result answer;
    ASSERT_TRUE(QEMMSG_Result::Read(d.msg.data(), d.msg.size(), answer));
    EXPECT_EQ(answer.result, created[i]);
  }
  EXPECT_EQ(m_server.Account(kLinId + 1).name, "Neu");
}

// Every request the community makes, answered by the double; and what the double
// sends unasked: friends going online with their real UDP addresses, status
// changes, a friend going offline and a forced logout.
TEST_F(NetManagerTest, TheCommunityServerAnswersEveryRequest) {
  UdpEndpoint mei(kPlayerHost);
  mei.SendTo(m_server.Address(), LoginMessage("Mei", "plum"));
  ASSERT_TRUE(mei.WaitForCount(1));
  EXPECT_EQ(NetMsgType(mei.Received()[0].bytes.data()), 0x202);
  EXPECT_FALSE(m_manager->SendGetOnlineFriend(kLinId, 0, -1));  // logged out: nothing goes
  ASSERT_TRUE(Login());
  EXPECT_FALSE(m_manager->SendGetOnlineFriend(0, 0, -1));

  // Each learns where the other is.
  QEMGAMEMSG_LOGIN_OnlineFriend online;
  NetDelivery d = WaitFor(0x20D);
  ASSERT_TRUE(QEMGAMEMSG_LOGIN_OnlineFriend::Read(d.msg.data(), d.msg.size(), online));
  EXPECT_EQ(online.buddy.userId, kMeiId);
  EXPECT_STREQ(online.buddy.name, "Mei");
  EXPECT_EQ(online.buddy.attribute, 4);
  EXPECT_TRUE(plat::SameSockAddr(online.addr, mei.Address()));
  ASSERT_TRUE(mei.WaitForCount(2));
  const auto toMei = mei.Received()[1].bytes;
  ASSERT_TRUE(QEMGAMEMSG_LOGIN_OnlineFriend::Read(toMei.data(), toMei.size(), online));
  EXPECT_EQ(online.buddy.userId, kLinId);
  EXPECT_TRUE(plat::SameSockAddr(online.addr, Loopback(kPlayerHost, m_manager->GetUDPPeer().GetLocalPort())));

  ASSERT_TRUE(m_manager->SendGetOnlineFriend(kLinId, 0, -1));
  d = WaitFor(0x20A);
  QEMMSG_LOGIN_OnlineFriendPage page;
  ASSERT_TRUE(QEMMSG_LOGIN_OnlineFriendPage::Read(d.msg.data(), d.msg.size(), page));
  EXPECT_EQ(page.total, 1);
  ASSERT_EQ(page.friends.size(), 1u);
  EXPECT_EQ(page.friends[0].userId, kMeiId);

  ASSERT_TRUE(m_manager->SendUserInfo(kMeiId));
  d = WaitFor(0x211);
  QEMMSG_Profile info;
  ASSERT_TRUE(QEMMSG_Profile::Read(d.msg.data(), d.msg.size(), info));
  EXPECT_EQ(info.profile.userId, kMeiId);
  EXPECT_EQ(info.profile.face, 4);

  ASSERT_TRUE(m_manager->SendSearchNext("", 0));
  d = WaitFor(0x210);
  QEMMSG_FRIEND_SearchResult found;
  ASSERT_TRUE(QEMMSG_FRIEND_SearchResult::Read(d.msg.data(), d.msg.size(), found));
  EXPECT_EQ(found.total, 2u);
  EXPECT_EQ(found.entries[0].userId, kMeiId);
  EXPECT_TRUE(plat::SameSockAddr(found.entries[0].addr, mei.Address()));
  EXPECT_EQ(found.entries[1].userId, kLinId);
  EXPECT_EQ(found.entries[2].userId, 0u);
  ASSERT_TRUE(m_manager->SendSearchPrev("Me", kLinId));
  d = WaitFor(0x210, 2);
  ASSERT_TRUE(QEMMSG_FRIEND_SearchResult::Read(d.msg.data(), d.msg.size(), found));
  EXPECT_EQ(found.total, 1u);
  EXPECT_EQ(found.entries[0].userId, kMeiId);

  QEMMSG_SENDER buddy;
  buddy.userId = 0x300;
  ASSERT_TRUE(m_manager->SendAddFriend(buddy));
  ASSERT_TRUE(m_manager->SendDeleteFriend(m_manager->OwnSender()));  // not a friend: nothing changes
  ASSERT_TRUE(m_server.WaitForType(0x20C));
  EXPECT_EQ(m_server.Account(kLinId).friends, (std::vector<DWORD>{kMeiId, 0x300}));

  NET_USERINFO profile = m_server.Account(kLinId).profile;
  profile.age = 33;
  profile.marker[0] = 1;
  ASSERT_TRUE(m_manager->SendSelfInfo(profile));
  d = WaitFor(0x206);
  QEMMSG_Result result;
  ASSERT_TRUE(QEMMSG_Result::Read(d.msg.data(), d.msg.size(), result));
  EXPECT_EQ(result.result, 0x20B);
  EXPECT_EQ(m_server.Account(kLinId).profile.age, 33);

  // Password change: each answer moves the counter that the next request carries.
  ASSERT_TRUE(m_manager->SendChangePassword("secret", "newpw"));
  d = WaitFor(0x205);
  ASSERT_TRUE(QEMMSG_Result::Read(d.msg.data(), d.msg.size(), result));
  EXPECT_EQ(result.result, 0x20B);
  EXPECT_EQ(m_manager->GetPasswordCounter(), 2);
  ASSERT_TRUE(m_manager->SendChangePassword("wrong", "x"));
  d = WaitFor(0x205, 2);
  ASSERT_TRUE(QEMMSG_Result::Read(d.msg.data(), d.msg.size(), result));
  EXPECT_EQ(result.result, 0x20A);
  EXPECT_EQ(m_manager->GetPasswordCounter(), 3);
  EXPECT_EQ(m_server.Account(kLinId).password, "newpw");
  QEMMSG_LOGIN_ChangePassword change;
  const auto requests = m_server.Received();
  const auto second = std::find_if(requests.rbegin(), requests.rend(), [](auto& r) { return r.Type() == 0x205; });
  ASSERT_TRUE(QEMMSG_LOGIN_ChangePassword::Read(second->bytes.data(), second->bytes.size(), change));
  EXPECT_EQ(change.counter, 2);
  EXPECT_EQ(change.sender.userId, kLinId);
  // The counter runs up to 30, then starts again at 1.
  NET_PACKET answer;
  answer.pMsg = d.msg.data();
  answer.addr = m_manager->GetServerAddress();
  answer.nAddrLen = static_cast<int>(sizeof(SOCKADDR_IN));
  for (int counter = 4; counter <= 30; ++counter) m_manager->OnServerMessage(&answer);
  EXPECT_EQ(m_manager->GetPasswordCounter(), 30);
  m_manager->OnServerMessage(&answer);
  EXPECT_EQ(m_manager->GetPasswordCounter(), 1);

  // Recovery: the question, a wrong and a right answer, the new password.
  ASSERT_TRUE(m_manager->SendForgetPassword1("Lin"));
  d = WaitFor(0x207);
  QEMMSG_LOGIN_ForgetQuestion question;
  ASSERT_TRUE(QEMMSG_LOGIN_ForgetQuestion::Read(d.msg.data(), d.msg.size(), question));
  EXPECT_EQ(question.question, "Pet?");
  struct Step {
    int which;
    const char* answer;
    WORD code;
  } steps[] = {{2, "dog", 0x209}, {2, "cat", 0x208}, {3, "cat", 0x208}};
  std::size_t seen208 = 0, seen209 = 0;
  for (const Step& step : steps) {
    if (step.which == 2)
      ASSERT_TRUE(m_manager->SendForgetPassword2("Lin", step.answer));
    else
      ASSERT_TRUE(m_manager->SendForgetPassword3("Lin", step.answer, "pw2"));
    d = step.which == 2 ? WaitFor(0x208, ++seen208) : WaitFor(0x209, ++seen209);
    ASSERT_TRUE(QEMMSG_Result::Read(d.msg.data(), d.msg.size(), result));
    EXPECT_EQ(result.result, step.code) << step.answer;
  }
  EXPECT_EQ(m_server.Account(kLinId).password, "pw2");

  // Unasked.
  ASSERT_TRUE(m_server.SendStatusChange(kLinId, kMeiId, 2));
  d = WaitFor(0x212);
  QEMMSG_FRIEND_StatusChange status;
  ASSERT_TRUE(QEMMSG_FRIEND_StatusChange::Read(d.msg.data(), d.msg.size(), status));
  EXPECT_EQ(status.state, 2);
  EXPECT_EQ(status.userId, kMeiId);
  QEMMSG_UserId gone;
  gone.type = QEM_LOGIN_LOGOUT;
  gone.userId = kMeiId;
  mei.SendTo(m_server.Address(), gone.Write());
  d = WaitFor(0x204);
  QEMMSG_UserId offline;
  ASSERT_TRUE(QEMMSG_UserId::Read(d.msg.data(), d.msg.size(), offline));
  EXPECT_EQ(offline.userId, kMeiId);
  EXPECT_FALSE(m_server.SendFriendOffline(kMeiId, kLinId));  // not online any more
  ASSERT_TRUE(m_server.SendForcedLogout(kLinId));
  EXPECT_EQ(WaitFor(0x213).msg.size(), 8u);
}

// With the connect flag a request opens the direct link first: where nobody
// listens it fails and nothing goes by UDP. Without it, it goes by UDP with the
// caller's number.
TEST_F(NetManagerTest, ARequestThatCannotOpenItsLinkSendsNothing) {
  ASSERT_TRUE(m_manager->InitUDPServer("", kServerHost, m_server.Port()));
  UdpEndpoint player(kPlayerHost);
  GetNetSettings().nDirectLinkPort = ClosedPort();
  GetNetSettings().dwConnectLimitMs = 2000;
  const SOCKADDR_IN to = player.Address();
  NET_PLAYERRECORD record{};
  record[0] = 0x42;
  EXPECT_FALSE(m_manager->SendFightRequest(&to, record, TRUE, 5));
  EXPECT_FALSE(m_manager->SendTradeRequest(&to, TRUE, 6));
  Pause(60);
  EXPECT_EQ(player.Count(), 0u);
  EXPECT_TRUE(m_manager->SendFightRequest(&to, record, FALSE, 7));
  ASSERT_TRUE(player.WaitForCount(1));
  QEMGAMEMSG_FIGHT_Request request;
  const auto bytes = player.Received()[0].bytes;
  ASSERT_TRUE(QEMGAMEMSG_FIGHT_Request::Read(bytes.data(), bytes.size(), request));
  EXPECT_EQ(NetMsgSequence(bytes.data()), 7);
  EXPECT_EQ(request.record, record);
}

// Loopback puts the message into the own receiving path: over TCP it reaches the
// window on the accepted-link channel with link -1, over UDP on the UDP channel with
// the address given; neither goes anywhere.
TEST_F(NetManagerTest, LoopbackFightDataReachesTheOwnWindow) {
  ASSERT_TRUE(m_manager->InitUDPServer("", kServerHost, m_server.Port()));
  ASSERT_TRUE(m_manager->GetTCPServer().Listen(m_window.Handle()));
  UdpEndpoint player(kPlayerHost);
  const BYTE data[] = {1, 2, 3, 4};
  EXPECT_TRUE(m_manager->SendFightHostData(data, 4, kNoNetLink, TRUE));
  const NetDelivery host = WaitFor(0x40B, 1, NET_CHANNEL_ACCEPTED);
  EXPECT_EQ(host.link, kNoNetLink);
  QEMGAMEMSG_FIGHT_Data fight;
  ASSERT_TRUE(QEMGAMEMSG_FIGHT_Data::Read(host.msg.data(), host.msg.size(), fight));
  EXPECT_EQ(fight.data, std::vector<BYTE>(data, data + 4));

  const SOCKADDR_IN from = player.Address();
  EXPECT_TRUE(m_manager->SendFightGuestDataUDP(data, 4, &from, TRUE, 9));
  const NetDelivery guest = WaitFor(0x40A);
  EXPECT_EQ(guest.addrLen, 16);
  EXPECT_TRUE(plat::SameSockAddr(guest.addr, from));
  EXPECT_EQ(guest.Sequence(), 9);
  Pause(30);
  for (const Datagram& dg : player.Received()) EXPECT_EQ(NetMsgType(dg.bytes.data()), NETMSG_ACK);
  EXPECT_EQ(m_server.Received().size(), 0u);
}

// The link-broken message drops everything queued and waiting for an
// acknowledgement, then goes out first: afterwards only it is sent again.
TEST_F(NetManagerTest, LinkBrokenDropsWhatWaitsBeforeItGoes) {
  ASSERT_TRUE(m_manager->InitUDPServer("", kServerHost, m_server.Port()));
  UdpEndpoint player(kPlayerHost);
  const SOCKADDR_IN to = player.Address();
  ASSERT_TRUE(m_manager->SendTradeStartUDP(&to, 5));
  ASSERT_TRUE(m_manager->SendTradeReadyUDP(&to, 1, 6));
  ASSERT_TRUE(player.WaitForCount(2));
  ASSERT_TRUE(m_manager->SendLinkBroken(&to));
  ASSERT_TRUE(player.WaitForCount(3));
  QEMGAMEMSG_Sender broken;
  const auto b = player.Received()[2].bytes;
  ASSERT_TRUE(QEMGAMEMSG_Sender::Read(b.data(), b.size(), broken));
  EXPECT_EQ(broken.type, 0x702);
  EXPECT_EQ(NetMsgSequence(b.data()), 2);  // the next number
  Age(6000);
  ASSERT_TRUE(player.WaitForCount(4));
  Pause(30);
  const auto sent = player.Received();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(NetMsgType(sent[3].bytes.data()), 0x702);
  EXPECT_EQ(sent[3].bytes[7], 1);  // its first resend
}

// Entering gets the own record (with its member key) and one 0x602 per member
// already there; texts, invitations, record requests and room switches pass
// through the room double. An invitation carries the local address of the room
// connection and the port the direct-link server listens on.
TEST_F(NetManagerTest, TheChatRoomRoutesTheRoomMessages) {
  ChatRoomServerDouble room;
  GetNetSettings().nChatRoomPort = room.Port();
  ASSERT_TRUE(Login());
  TcpConnector mei(kServerHost, room.Port());
  ASSERT_EQ(mei.Connections(), 1u);
  QEMMSG_ROOM_Enter meiEnter;
  meiEnter.sender.userId = kMeiId;
  std::strcpy(meiEnter.sender.name, "Mei");
  meiEnter.profile.sender = meiEnter.sender;
  meiEnter.profile.level = 12;
  mei.Send(0, meiEnter.Write());
  ASSERT_TRUE(room.WaitForMembers(1));

  ROOM_PROFILE profile;
  profile.sender = LinSender();
  profile.maxHP = 99;
  ASSERT_TRUE(m_manager->EnterChatRoom(kServerHost, profile, LinSender()));
  const NetDelivery entered = WaitFor(0x601, 1, NET_CHANNEL_ROOM);
  QEMMSG_ROOM_Enter self;
  ASSERT_TRUE(QEMMSG_ROOM_Enter::Read(entered.msg.data(), entered.msg.size(), self));
  EXPECT_EQ(self.memberKey, 2);
  EXPECT_EQ(self.room, 0);
  EXPECT_EQ(self.profile.maxHP, 99);
  const NetDelivery added = WaitFor(0x602, 1, NET_CHANNEL_ROOM);
  QEMMSG_ROOM_AddMember member;
  ASSERT_TRUE(QEMMSG_ROOM_AddMember::Read(added.msg.data(), added.msg.size(), member));
  EXPECT_EQ(member.memberKey, 1);
  EXPECT_STREQ(member.sender.name, "Mei");
  EXPECT_EQ(member.profile.level, 12);

  ASSERT_TRUE(m_manager->SendRoomText(-1, "hello", 1));
  const NetDelivery text = WaitFor(0x604, 1, NET_CHANNEL_ROOM);
  QEMMSG_ROOM_Text said;
  ASSERT_TRUE(QEMMSG_ROOM_Text::Read(text.msg.data(), text.msg.size(), said));
  EXPECT_EQ(said.senderKey, 2);
  EXPECT_EQ(said.text, "hello");
  ASSERT_TRUE(m_manager->SendRoomFightInvite(1));
  ASSERT_TRUE(m_manager->SendRoomFightRecordRequest(1));
  ASSERT_TRUE(room.WaitForType(0x60A));
  ASSERT_TRUE(Eventually([&] { return MessagesIn(mei.Received(0)).size() >= 5; }));
  const auto toMei = MessagesIn(mei.Received(0));
  ASSERT_EQ(toMei.size(), 5u);
  EXPECT_EQ(TypeOf(toMei[0]), 0x601);  // its own entry
  EXPECT_EQ(TypeOf(toMei[1]), 0x601);  // Lin's
  EXPECT_EQ(TypeOf(toMei[2]), 0x604);
  QEMMSG_ROOM_Invite invite;
  ASSERT_TRUE(QEMMSG_ROOM_Invite::Read(toMei[3].data(), toMei[3].size(), invite));
  EXPECT_EQ(invite.target, 1);
  EXPECT_NE(invite.addr.sin_addr, 0u);
  EXPECT_EQ(invite.addr.sin_addr, m_manager->GetChatRoom().LocalAddress());
  EXPECT_EQ(plat::NetToHost16(invite.addr.sin_port), m_manager->GetTCPServer().GetListenPort());
  EXPECT_EQ(invite.sender.userId, kLinId);
  QEMMSG_ROOM_FightRecordRequest ask;
  ASSERT_TRUE(QEMMSG_ROOM_FightRecordRequest::Read(toMei[4].data(), toMei[4].size(), ask));
  EXPECT_EQ(ask.askerKey, 2);

  ASSERT_TRUE(m_manager->SendRoomSwitch(3));
  ASSERT_TRUE(m_manager->SendRoomSwitch(99));
  QEMMSG_ROOM_SwitchResult switched;
  const NetDelivery first = WaitFor(0x60C, 1, NET_CHANNEL_ROOM);
  ASSERT_TRUE(QEMMSG_ROOM_SwitchResult::Read(first.msg.data(), first.msg.size(), switched));
  EXPECT_EQ(switched.room, 3);
  EXPECT_EQ(switched.result, 1);
  const NetDelivery second = WaitFor(0x60C, 2, NET_CHANNEL_ROOM);
  ASSERT_TRUE(QEMMSG_ROOM_SwitchResult::Read(second.msg.data(), second.msg.size(), switched));
  EXPECT_EQ(switched.result, 0);
  ASSERT_TRUE(Eventually([&] { return MessagesIn(mei.Received(0)).size() >= 6; }));
  EXPECT_EQ(TypeOf(MessagesIn(mei.Received(0))[5]), 0x603);
  m_manager->LeaveChatRoom();
}

// The player's own requests to players who are no peers of the session (the
// search's record request, the invitations) have a budget apart from the replies to
// such players: a stranger whose requests spent the replies' budget leaves the
// player's own as they were.
TEST_F(NetManagerTest, ThePlayersOwnRequestsHaveABudgetApartFromReplies) {
  ASSERT_TRUE(m_manager->InitUDPServer("", kServerHost, m_server.Port()));
  m_manager->SetSessionPeerCheck([](const SOCKADDR_IN&) { return false; });
  std::vector<std::unique_ptr<UdpEndpoint>> strangers;
  for (std::size_t i = 0; i < CUDPPeer::kStrangerSendBurst + 4; ++i)
    strangers.push_back(std::make_unique<UdpEndpoint>(kPlayerHost));
  const auto at = [&strangers](std::size_t i) { return strangers[i]->Address(); };
  ROOM_PROFILE own;
  own.sender = LinSender();
  std::size_t i = 0;
  for (; i < CUDPPeer::kStrangerSendBurst; ++i) {
    const SOCKADDR_IN to = at(i);
    EXPECT_TRUE(m_manager->SendFightRecordUDP(own, &to)) << i;
  }
  SOCKADDR_IN to = at(i++);
  EXPECT_FALSE(m_manager->SendFightRecordUDP(own, &to)) << "the replies' budget is spent";
  to = at(i++);
  EXPECT_TRUE(m_manager->SendFightRecordRequestUDP(&to, 100));
  to = at(i++);
  EXPECT_TRUE(m_manager->SendFightInvite(&to, 101, FALSE));
  to = at(i++);
  EXPECT_TRUE(m_manager->SendTradeInvite(&to, 102, FALSE));
  for (std::size_t j = CUDPPeer::kStrangerSendBurst + 1; j < strangers.size(); ++j)
    EXPECT_TRUE(strangers[j]->WaitForCount(1)) << j;
  m_manager->SetSessionPeerCheck(nullptr);
}

// Records of a direct link and of the room never make room for a UDP flood: they
// came first and the window took nothing meanwhile, yet after 5,000 UDP records
// every one of them is there; of the flood only its bound was taken.
TEST_F(NetManagerTest, LinkAndRoomRecordsOutlastAUDPFlood) {
  ASSERT_TRUE(m_manager->InitUDPServer("", kServerHost, m_server.Port()));
  ASSERT_TRUE(m_manager->GetTCPServer().Listen(m_window.Handle()));
  TcpListener rooms(kServerHost);
  GetNetSettings().nChatRoomPort = rooms.Port();
  ASSERT_TRUE(m_manager->EnterChatRoom(kServerHost, ROOM_PROFILE{}, LinSender()));
  ASSERT_TRUE(rooms.WaitForConnections(1));
  TcpConnector link(kPlayerHost, m_manager->GetTCPServer().GetListenPort());
  for (WORD i = 0; i < 20; ++i) {
    link.Send(0, Message(0x501, i));
    rooms.Send(0, Message(0x604, i));
  }
  ASSERT_TRUE(Eventually([] { return plat::MainThreadQueue().Size() >= 40; }));
  UdpEndpoint flooder(kServerHost);
  const SOCKADDR_IN self = Loopback(kPlayerHost, m_manager->GetUDPPeer().GetLocalPort());
  std::vector<std::vector<BYTE>> flood;
  for (int i = 0; i < 5000; ++i) flood.push_back(Message(0x20D, static_cast<WORD>(i), 8));
  ASSERT_TRUE(SendPaced(flooder, self, flood, [&] { return m_manager->GetUDPPeer().DatagramsRead(); }));
  ASSERT_TRUE(Eventually([&] { return m_manager->GetUDPPeer().RecordsHeld(true) == CUDPPeer::kMostPeerRecordsHeld; }));
  Pause();
  m_window.Drain();
  EXPECT_EQ(Got(NET_CHANNEL_ACCEPTED, 0x501).size(), 20u);
  EXPECT_EQ(Got(NET_CHANNEL_ROOM, 0x604).size(), 20u);
  EXPECT_EQ(Got(NET_CHANNEL_UDP, 0x20D).size(), CUDPPeer::kMostPeerRecordsHeld);
  m_manager->LeaveChatRoom();
}

namespace {

// The room's link waits for the window beyond its bound while the window takes none
// of its records; the frames the panel runs meanwhile (CNetManager::AddElapsed, with
// the clock moved by the frame's time) are what its stall clock counts. A frame's
// time counts up to 250 ms, a stretch of the clock without frames not at all, and a
// record the window takes starts the clock again.
class RoomStallFrames : public NetManagerTest {
 protected:
  static constexpr DWORD kStallMs = 1000;
  struct Step {
    enum Kind { kFrames, kClockOnly, kTake } kind;
    DWORD ms = 0;  // of each frame, or each move of the clock
    int times = 1;
    bool open = true;  // the link is still open after the step
  };

  void SetUp() override {
    NetManagerTest::SetUp();
    GetNetSettings().dwLinkWindowStallMs = kStallMs;
    GetNetSettings().nChatRoomPort = m_rooms.Port();
    m_manager->GetChatRoom().SetAfterWindowLook([this] { ++m_nLooks; });
  }
  CChatRoomClient& Room() { return m_manager->GetChatRoom(); }

  // The room in, the window holding its bound of the room's records, and a burst
  // beyond it waiting: the stall clock runs from now.
  void FillTheWindow() {
    ASSERT_TRUE(m_manager->EnterChatRoom(kServerHost, ROOM_PROFILE{}, LinSender()));
    ASSERT_TRUE(m_rooms.WaitForConnections(++m_nConnections));
    m_rooms.Send(Connection(), Records(0, CChatRoomClient::kMostHeld));
    ASSERT_TRUE(Eventually([] { return plat::MainThreadQueue().Size() >= CChatRoomClient::kMostHeld; }));
    // One send: the link reads it whole, and all of it waits.
    m_rooms.Send(Connection(), Records(CChatRoomClient::kMostHeld, kWaiting));
    ASSERT_TRUE(Eventually([this] { return m_nLooks.load() > 0; }));
  }
  static std::vector<BYTE> Records(WORD first, WORD count) {
    std::vector<BYTE> out;
    for (WORD i = first; i < first + count; ++i) {
      const auto m = Message(0x604, i);
      out.insert(out.end(), m.begin(), m.end());
    }
    return out;
  }
  // Two more looks of the link's thread after the change: the second began after it.
  bool Seen() {
    const int after = m_nLooks.load() + 2;
    return Eventually([&] { return m_nLooks.load() >= after || !Room().IsConnected(); });
  }
  // The window takes the oldest of the room's records it holds.
  static void TakeOne() {
    plat::QueuedMessage m;
    while (plat::MainThreadQueue().Peek(m))
      if (m.message == MSG_NET) return FreeNetDelivery(m.wParam, m.lParam);
  }
  void Run(const Step& step) {
    for (int i = 0; i < step.times; ++i) {
      if (step.kind == Step::kTake) {
        TakeOne();
      } else {
        plat::AdvanceVirtualClock(step.ms);
        // The thread reads the clock before it looks for passes: a look that sees
        // the frame's pass has read the clock after the move.
        if (step.kind == Step::kFrames) {
          ASSERT_TRUE(Seen());
          m_manager->AddElapsed(static_cast<int>(step.ms));
        }
      }
      ASSERT_TRUE(Seen());
    }
  }

  // The room server's end of the link entered last.
  std::size_t Connection() const { return m_nConnections - 1; }

  static constexpr WORD kWaiting = 20;
  TcpListener m_rooms{kServerHost};
  std::size_t m_nConnections = 0;
  std::atomic<int> m_nLooks{0};
};

}  // namespace

// Each case runs frames and stretches beside a window that takes none of the room's
// records (but where it says), and the link is open or closed after each step as it
// says: it closes the step its counted time reaches the stall time, and the room's
// server sees the close.
TEST_F(RoomStallFrames, TheStallCountsOnlyTheFramesTimeSinceTheWindowLastTookARecord) {
  using S = Step;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"frames of 100 ms",
       {{S::kFrames, 100, 9, true}, {S::kFrames, 100, 1, false}}},
      {"frames a second apart count 250 ms each",
       {{S::kFrames, 1000, 3, true}, {S::kFrames, 1000, 1, false}}},
      {"a stretch without frames between frames counts nothing, the frame after it 250 ms",
       {{S::kFrames, 100, 5, true},
        {S::kClockOnly, 100, 30, true},
        {S::kFrames, 100, 3, true},
        {S::kFrames, 100, 1, false}}},
      {"each record the window takes starts the clock again",
       {{S::kFrames, 100, 9, true},
        {S::kTake},
        {S::kFrames, 100, 9, true},
        {S::kTake},
        {S::kFrames, 100, 9, true},
        {S::kFrames, 100, 1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_nLooks = 0;
    ASSERT_NO_FATAL_FAILURE(FillTheWindow());
    DWORD frames = 0;
    for (const Step& step : c.steps) {
      ASSERT_NO_FATAL_FAILURE(Run(step));
      if (step.kind == Step::kFrames) frames += step.ms * static_cast<DWORD>(step.times);
      if (step.open) {
        ASSERT_TRUE(Room().IsConnected()) << "closed by " << frames << " ms of frames";
      } else {
        ASSERT_TRUE(Eventually([this] { return !Room().IsConnected(); })) << "open after " << frames << " ms of frames";
        EXPECT_TRUE(m_rooms.WaitForPeerClose(Connection()));
      }
    }
    m_manager->LeaveChatRoom();
    m_window.Drain();
  }
}

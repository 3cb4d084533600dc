// The community panel's pump over any record on its four channels: the first
// input byte picks the channel and the message type (written into the header,
// with the size field set to the message's length, as the transport guarantees);
// the rest is the message from its third byte on. Every handler reads through the
// checked readers and frees what it was given: nothing may read past a message or
// leak. A record of the link this side opens (channel 1027) names the link open
// then, to a listener of the process's own, so that it reaches its handler as a
// peer's record would; a link the game closed is opened again for the next one.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "FuzzNetMessage.h"
#include "FuzzSeeds.h"
#include "community/ChatInterface.h"
#include "community/SendMsgDlg.h"
#include "community/TradeDlg.h"
#include "engine/DXDialog.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Socket.h"
#include "platform/Sync.h"

namespace {

const SHORT kPumpTypes[] = {0x202, 0x204, 0x205, 0x206, 0x207, 0x208, 0x209, 0x20A, 0x20D, 0x210, 0x211,
                            0x212, 0x213, 0x301, 0x302, 0x402, 0x403, 0x404, 0x405, 0x406, 0x407, 0x408,
                            0x40A, 0x40B, 0x40C, 0x40D, 0x501, 0x502, 0x503, 0x504, 0x505, 0x506, 0x507,
                            0x508, 0x509, 0x600, 0x601, 0x607, 0x608, 0x60A, 0x702, 0x123};

std::vector<std::uint8_t> PumpSeed(int channel, const std::vector<BYTE>& msg) {
  const SHORT type = NetMsgType(msg.data());
  const auto at = std::find(std::begin(kPumpTypes), std::end(kPumpTypes), type) - std::begin(kPumpTypes);
  std::vector<std::uint8_t> seed;
  seed.reserve(msg.size() - 1);
  seed.push_back(static_cast<std::uint8_t>(at * 4 + channel));
  seed.insert(seed.end(), msg.begin() + 2, msg.end());
  return seed;
}

// The link the panel has open to the process's own listener, opened first when there
// is none; kNoNetLink when it cannot be. The far ends of the links before it are
// closed: only the one open waits at the listener, never read.
NetLinkId PumpOpenedLink(CChatInterface& panel) {
  static const SOCKET listener = [] {
    const SOCKET s = plat::CreateTcpSocket();
    if (!plat::BindSocket(s, plat::AddressFromDotted("127.0.0.1"), 0) || !plat::ListenSocket(s, 4)) std::abort();
    return s;
  }();
  CTCPClient& client = panel.GetNetManager()->GetTCPClient();
  if (client.IsConnected()) return client.LastLink();
  for (SOCKET s; (s = plat::AcceptSocket(listener)) != INVALID_SOCKET;) plat::CloseSocket(s);
  const WORD port = GetNetSettings().nDirectLinkPort.load();
  GetNetSettings().nDirectLinkPort = plat::LocalPort(listener);
  const SOCKADDR_IN to = plat::MakeSockAddr(plat::AddressFromDotted("127.0.0.1"), 0);
  const bool connected = client.Start(reinterpret_cast<HWND>(&panel)) && client.Connect(&to);
  GetNetSettings().nDirectLinkPort = port;
  return connected ? client.LastLink() : kNoNetLink;
}

// Frees what the link's threads posted to the window (a close of the link): the
// pump is handed only the input's record.
void PumpFreePosted() {
  plat::QueuedMessage m;
  while (plat::MainThreadQueue().Peek(m))
    if (m.message == MSG_NET) FreeNetDelivery(m.wParam, m.lParam);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  QEMMSG_LOGIN_SelfLoginResult login;
  login.result = QEM_LOGIN_OK;
  login.profile.userId = 5;
  QEMMSG_LOGIN_OnlineFriendPage page;
  page.total = 45;
  page.friends.resize(3);
  page.friends[1].userId = 9;
  QEMGAMEMSG_LOGIN_OnlineFriend online;
  online.buddy.userId = 9;
  QEMCHATMSG chat;
  chat.senderId = 12;
  chat.text = "hello";
  QEMGAMEMSG_FIGHT_Request fight;
  QEMMSG_Profile profile;
  profile.type = QEM_FRIEND_USERINFO;
  QEMMSG_HeaderOnly recordRequest, closed;
  recordRequest.type = QEM_FIGHT_RECORDREQUEST;
  closed.type = QEM_NET_LINKCLOSED;
  std::vector<std::vector<std::uint8_t>> seeds = {
      PumpSeed(0, login.Write()),          PumpSeed(0, page.Write()),  PumpSeed(0, online.Write()),
      PumpSeed(0, chat.Write()),           PumpSeed(1, fight.Write()), PumpSeed(0, profile.Write()),
      PumpSeed(2, recordRequest.Write()), PumpSeed(2, closed.Write())};
  // Texts at the limits the peers' editors keep to: the most bytes and one more, a
  // double-byte character across that limit, the most lines of a private message and
  // one more; texts running to the message's end, their length saying so or one
  // byte more.
  const auto texts = [](std::size_t most) {
    return std::vector<std::string>{std::string(most, 'W'), std::string(most + 1, 'W'),
                                    std::string(most - 1, 'W') + "\xC4\xE3"};
  };
  for (const std::string& text : texts(CSendMsgDlg::kMostBytes)) {
    chat.text = text;
    seeds.push_back(PumpSeed(0, chat.Write()));
  }
  for (std::size_t lines : {std::size_t{CSendMsgDlg::kMostLines}, std::size_t{CSendMsgDlg::kMostLines} + 1}) {
    chat.text.clear();
    for (std::size_t i = 0; i < lines; ++i) chat.text += i ? "\nl" : "l";
    seeds.push_back(PumpSeed(0, chat.Write()));
  }
  QEMMSG_CHAT_SessionText line;
  for (const std::string& text : texts(CTradeDlg::kChatBytes)) {
    line.text = text;
    seeds.push_back(PumpSeed(1, line.Write()));
  }
  for (int past : {0, 1}) {
    seeds.push_back(PumpSeed(0, TextToEnd(chat.Write(), QEMCHATMSG::kTextAt, 58, past)));
    seeds.push_back(PumpSeed(1, TextToEnd(line.Write(), QEMMSG_CHAT_SessionText::kTextAt, 8, past)));
  }
  // A page of friends at its most entries and one past it.
  for (int n : {QEMMSG_LOGIN_OnlineFriendPage::kMostEntries, QEMMSG_LOGIN_OnlineFriendPage::kMostEntries + 1}) {
    page.total = n;
    page.friends.resize(static_cast<std::size_t>(n));
    seeds.push_back(PumpSeed(0, page.Write()));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  // No frames run here: a dialog a message opens (the message window of a
  // private message) ends at once, as on the way out of the program.
  g_bAppQuit = 1;
  // Kept for the process: only the threads of the link it opens run in it, idle.
  static CChatInterface* panel = new CChatInterface;
  if (size < 1) return 0;
  const std::size_t len = size + 1;
  if (len < static_cast<std::size_t>(QEMMSG_HEADER::kSize) || len > 32767) return 0;
  const int channel = data[0] % 4;
  const SHORT type = kPumpTypes[(data[0] / 4) % std::size(kPumpTypes)];
  BYTE* msg = new BYTE[len];
  FillFuzzNetMessage(msg, type, data, size);
  LPARAM record = reinterpret_cast<LPARAM>(msg);
  if (channel == 0) {
    auto* packet = new NET_PACKET;
    packet->pMsg = msg;
    packet->nAddrLen = sizeof(SOCKADDR_IN);  // from the address the server has before a connect
    record = reinterpret_cast<LPARAM>(packet);
  } else if (channel == 1 || channel == 2) {
    // An accepted link's record put in by loopback, or one of the link this side has open.
    auto* link = new NET_LINKPACKET;
    link->pMsg = msg;
    if (channel == 2) link->link = PumpOpenedLink(*panel);
    record = reinterpret_cast<LPARAM>(link);
  }
  UINT message = MSG_NET;
  WPARAM w = NET_CHANNEL_UDP + static_cast<WPARAM>(channel);
  panel->WindowProc(&message, &w, &record);
  panel->PumpMessages();
  PumpFreePosted();
  // Back to where it started, the chat history included: kept, it would grow with
  // every input and each private message would load all of it.
  panel->Logout();
  std::error_code noHistory;
  std::filesystem::remove_all("NetChatData", noHistory);
  g_NetState.m_bLoggedIn = FALSE;
  g_NetState.m_bConnecting = FALSE;
  return 0;
}

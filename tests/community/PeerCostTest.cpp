// What another player's records cost the game: their texts cut to what the
// sender's own input makes, a room line that places itself alone however full the
// list is, and the panel's pump that leaves the rest for the next frame once its
// time is spent (the virtual clock stands for what handling costs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "HeldRecordPosts.h"
#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "community/FriendList.h"
#include "community/PeerText.h"
#include "community/SendMsgDlg.h"
#include "community/TradeDlg.h"
#include "engine/DialogList.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "net/NetTally.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/net/NetDoubles.h"

namespace {

// A text of n bytes: letters, or with a double-byte character whose lead byte lies
// at `leadAt`.
std::string PeerCostText(std::size_t n, std::size_t leadAt = std::string::npos) {
  std::string text(n, 'x');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
  if (leadAt != std::string::npos && leadAt + 1 < n) {
    text[leadAt] = static_cast<char>(0xC4);
    text[leadAt + 1] = static_cast<char>(0xE3);
  }
  return text;
}

std::vector<BYTE> RoomLine(LONG from, const std::string& text) {
  QEMMSG_ROOM_Text m;
  m.senderKey = from;
  m.target = -1;
  m.text = text;
  return m.Write();
}

std::vector<BYTE> PrivateMessage(const std::string& text) {
  QEMCHATMSG m;
  m.senderId = 2;
  m.senderName = "tester2";
  m.text = text;
  return m.Write(5);
}

std::vector<BYTE> SessionLine(const std::string& text) {
  QEMMSG_CHAT_SessionText m;
  m.text = text;
  return m.Write();
}

// The text a message's reader finds; "!" when the reader refuses the message.
std::string PeerCostRead(const BYTE* bytes) {
  const std::size_t size = NetMsgLength(bytes);
  switch (NetMsgType(bytes)) {
    case QEM_ROOM_TEXT: {
      QEMMSG_ROOM_Text m;
      return QEMMSG_ROOM_Text::Read(bytes, size, m) ? m.text : "!";
    }
    case QEM_CHATMSG: {
      QEMCHATMSG m;
      return QEMCHATMSG::Read(bytes, size, m) ? m.text : "!";
    }
    default: {
      QEMMSG_CHAT_SessionText m;
      return QEMMSG_CHAT_SessionText::Read(bytes, size, m) ? m.text : "!";
    }
  }
}

// The text a message's reader finds after the cut for its channel.
std::string PeerCostReadAfterCut(WPARAM channel, std::vector<BYTE> bytes) {
  CutPeerText(channel, bytes.data());
  return PeerCostRead(bytes.data());
}

// The message with `pad` bytes more behind its text, its header's size counting them.
std::vector<BYTE> Padded(std::vector<BYTE> message, std::size_t pad) {
  message.resize(message.size() + pad, 'p');
  message[2] = static_cast<BYTE>(message.size() & 0xFF);
  message[3] = static_cast<BYTE>(message.size() >> 8);
  return message;
}

// Each kind of text at 32 KB, and at its input's limit, on a whole character.
TEST(PeerText, EachTextIsCutToWhatItsSendersInputMakes) {
  constexpr std::size_t kBig = 32000;
  const std::size_t room = CChatRoom::kEditorBytes, chat = CSendMsgDlg::kMostBytes, trade = CTradeDlg::kChatBytes;
  struct Case {
    const char* what;
    WPARAM channel;
    std::vector<BYTE> message;
    std::string shown;
  };
  const Case cases[] = {
      {"a room line", NET_CHANNEL_ROOM, RoomLine(7, PeerCostText(kBig)), PeerCostText(room)},
      {"a private message", NET_CHANNEL_UDP, PrivateMessage(PeerCostText(kBig)), PeerCostText(chat)},
      {"a trade line by UDP", NET_CHANNEL_UDP, SessionLine(PeerCostText(kBig)), PeerCostText(trade)},
      {"a trade line on an accepted link", NET_CHANNEL_ACCEPTED, SessionLine(PeerCostText(kBig)), PeerCostText(trade)},
      {"a trade line on the opened link", NET_CHANNEL_OPENED, SessionLine(PeerCostText(kBig)), PeerCostText(trade)},
      // A double-byte character across the limit is left out whole.
      {"a room line cut before a character", NET_CHANNEL_ROOM, RoomLine(7, PeerCostText(kBig, room - 1)),
       PeerCostText(room - 1)},
      {"a room line ending on a character", NET_CHANNEL_ROOM, RoomLine(7, PeerCostText(kBig, room - 2)),
       PeerCostText(room, room - 2)},
      {"a private message cut before a character", NET_CHANNEL_UDP, PrivateMessage(PeerCostText(kBig, chat - 1)),
       PeerCostText(chat - 1)},
      // What the input makes is left as it is.
      {"a room line at the limit", NET_CHANNEL_ROOM, RoomLine(7, PeerCostText(room)), PeerCostText(room)},
      {"a short private message", NET_CHANNEL_UDP, PrivateMessage("hello"), "hello"},
      // A one-line input makes no line break and no control character: they show
      // as spaces. The message window's editor makes line breaks, as many as its
      // lines take, and nothing else of the kind.
      {"a room line's breaks and control characters", NET_CHANNEL_ROOM,
       RoomLine(7, "one\ntwo\r\n\tthree\x01\x1B\x7F"), "one two   three   "},
      {"a trade line's break", NET_CHANNEL_ACCEPTED, SessionLine("deal\n?"), "deal ?"},
      {"a private message's lines", NET_CHANNEL_UDP, PrivateMessage("one\r\ntwo\nthree\a"), "one \ntwo\nthree "},
      {"a private message of more lines than its editor takes", NET_CHANNEL_UDP,
       PrivateMessage("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), "1\n2\n3\n4\n5\n6\n7\n8 9 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PeerCostReadAfterCut(c.channel, c.message), c.shown);
  }
  // Another channel's message of the same number is no text.
  std::vector<BYTE> notText = RoomLine(7, PeerCostText(kBig));
  const std::vector<BYTE> before = notText;
  EXPECT_FALSE(CutPeerText(NET_CHANNEL_UDP, notText.data()));
  EXPECT_EQ(notText, before);
  // A text longer than its message is left to its reader, which refuses it.
  std::vector<BYTE> overlong = RoomLine(7, PeerCostText(200));
  overlong[16] = 0xFF;
  overlong[17] = 0x7F;
  EXPECT_FALSE(CutPeerText(NET_CHANNEL_ROOM, overlong.data()));
  EXPECT_EQ(PeerCostReadAfterCut(NET_CHANNEL_ROOM, overlong), "!");
}

// What waits to be handled keeps no more than the text it shows: a text padded far
// past its length, one that ends at a NUL before its length, one too long for its
// message (it shows nothing and its reader still refuses it); a message at its size
// is kept as it came.
TEST(PeerText, AMessageWaitsAtTheSizeItShows) {
  constexpr std::size_t kPad = 32000;
  std::vector<BYTE> stopped = RoomLine(7, "hi" + std::string(28, 'x'));
  stopped[QEMMSG_ROOM_Text::kTextAt + 2] = 0;
  std::vector<BYTE> overlong = RoomLine(7, PeerCostText(200));
  overlong[16] = 0xFF;
  overlong[17] = 0x7F;
  struct Case {
    const char* what;
    WPARAM channel;
    std::vector<BYTE> message;
    std::size_t size;
    std::string shown;
  };
  const Case cases[] = {
      {"a padded room line", NET_CHANNEL_ROOM, Padded(RoomLine(7, "hello"), kPad), QEMMSG_ROOM_Text::kMinSize + 5u,
       "hello"},
      {"a padded private message", NET_CHANNEL_UDP, Padded(PrivateMessage("hello"), kPad), QEMCHATMSG::kMinSize + 5u,
       "hello"},
      {"a padded trade line", NET_CHANNEL_OPENED, Padded(SessionLine("hello"), kPad),
       QEMMSG_CHAT_SessionText::kMinSize + 5u, "hello"},
      {"a room line that ends before its length", NET_CHANNEL_ROOM, stopped, QEMMSG_ROOM_Text::kMinSize + 2u, "hi"},
      {"a text too long for its message", NET_CHANNEL_ROOM, overlong, QEMMSG_ROOM_Text::kMinSize, "!"},
      {"a room line at its size", NET_CHANNEL_ROOM, RoomLine(7, "hello"), QEMMSG_ROOM_Text::kMinSize + 5u, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE* queued = CopyNetMessage(c.message.data());
    BYTE* kept = ShrinkPeerText(c.channel, queued);
    EXPECT_EQ(NetMsgLength(kept), c.size);
    EXPECT_EQ(PeerCostRead(kept), c.shown);
    if (c.message.size() == c.size) EXPECT_EQ(kept, queued) << "a message at its size is kept as it came";
    FreeNetMessage(kept);
  }
}

// A room line that counts how often the list moves it.
class CountedRoomLine : public C_DXStaticText {
 public:
  explicit CountedRoomLine(std::map<const C_BaseWnd*, int>& moves) : m_moves(moves) {}
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override {
    ++m_moves[this];
    return C_DXStaticText::MoveTo(x, y, bInvalidate);
  }

 private:
  std::map<const C_BaseWnd*, int>& m_moves;
};

// The panel with a handler that costs the virtual clock its time.
class PeerCostPanel : public CChatInterface {
 public:
  DWORD m_dwCostMs = 0;
  int m_nHandled = 0;
  int m_nReleases = 0;
  std::function<void(const CHATMSG_ACCEPT&)> m_onDispatch;  // called as each record is handed on

 protected:
  void ReleaseFreeMemory() override { ++m_nReleases; }
  void DispatchRecord(const CHATMSG_ACCEPT& entry) override {
    plat::AdvanceVirtualClock(m_dwCostMs);
    ++m_nHandled;
    if (m_onDispatch) m_onDispatch(entry);
    CChatInterface::DispatchRecord(entry);
  }
};

class PeerCost : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pCwd = std::make_unique<testutil::ScopedCwd>(m_Dir.Path());
    support::SetResStrings({{706, "%s came to %s"}, {709, "{/d%s/d} to %s:"}, {729, "everyone"}});
    plat::UseVirtualClock(5000);
  }
  void TearDown() override {
    ResetNetSettings();
    plat::UseRealClock();
    support::ClearResStrings();
    m_pCwd.reset();
  }
  // The player's link server listening on a port the system picks, and a link to it
  // from bob's host (the invited member's), taken.
  static std::unique_ptr<nettest::TcpConnector> LinkFromBob(CChatInterface& panel) {
    CTCPServer& server = panel.GetNetManager()->GetTCPServer();
    GetNetSettings().nDirectLinkPort = 0;
    EXPECT_TRUE(server.Listen(reinterpret_cast<HWND>(&panel)));
    auto bob = std::make_unique<nettest::TcpConnector>(nettest::kPlayerHost, server.GetListenPort(), "127.0.1.3");
    EXPECT_EQ(bob->Connections(), 1u);
    return bob;
  }
  static std::string LastLine(CChatRoom& room) {
    auto* line = dynamic_cast<C_DXStaticText*>(room.Lines().GetItem(room.Lines().GetItemCount() - 1));
    return line ? line->GetText() : "";
  }

  testutil::TempDir m_Dir;
  std::unique_ptr<testutil::ScopedCwd> m_pCwd;
};

// A member's 32 KB room line, through the panel's queue and pump, waits as a line
// of 40 bytes (counted as it was) and shows its first 40 bytes.
TEST_F(PeerCost, ARoomLineOf32KBShowsWhatTheRoomsEditorMakes) {
  CChatInterface panel;
  CChatRoom room;
  ASSERT_NO_FATAL_FAILURE(OpenRoomWith(panel, room, "bob"));
  // The line counts against the room's bound, as the transport keeps it.
  const std::shared_ptr<CNetTally> tally = CNetTally::Make(16);
  const std::vector<BYTE> said = RoomLine(7, PeerCostText(32000));
  BYTE* kept = CopyNetMessage(said.data());
  ASSERT_TRUE(tally->Admit(kept, said.size()));
  UINT msg = MSG_NET;
  WPARAM channel = NET_CHANNEL_ROOM;
  LPARAM l = reinterpret_cast<LPARAM>(kept);
  panel.WindowProc(&msg, &channel, &l);
  // While it waits it keeps what it shows, and still counts.
  ASSERT_EQ(panel.GetQueue().size(), 2u);
  const BYTE* waiting = reinterpret_cast<const BYTE*>(panel.GetQueue().back().record);
  EXPECT_EQ(NetMsgLength(waiting), QEMMSG_ROOM_Text::kMinSize + CChatRoom::kEditorBytes);
  EXPECT_TRUE(IsNetRecordCounted(waiting));
  EXPECT_EQ(tally->Held(), 1u);
  panel.PumpMessages();
  EXPECT_EQ(tally->Held(), 0u) << "freed once handled";
  EXPECT_TRUE(panel.GetQueue().empty());
  EXPECT_EQ(LastLine(room), "{/dbob/d} to everyone:  " + PeerCostText(CChatRoom::kEditorBytes));
  auto* line = dynamic_cast<C_DXStaticText*>(room.Lines().GetItem(room.Lines().GetItemCount() - 1));
  ASSERT_NE(line, nullptr);
  EXPECT_LE(line->m_nHeight, 32) << "one or two rows of text, not a page";
  panel.m_pChatRoom = nullptr;
}

// A private message keeps as many line breaks as its window's editor makes, and the
// window shows every line it keeps inside its box, whatever starts each line: with a
// space after each break, as many rows as lines and none past the box's height.
TEST_F(PeerCost, APrivateMessageShowsEveryLineItKeepsInsideItsBox) {
  std::string text = "1";
  for (int i = 2; i <= CSendMsgDlg::kMostLines + 2; ++i) text += "\n " + std::to_string(i);
  const std::string kept = PeerCostReadAfterCut(NET_CHANNEL_UDP, PrivateMessage(text));
  ASSERT_EQ(std::count(kept.begin(), kept.end(), '\n'), CSendMsgDlg::kMostLines - 1);
  CSendMsgDlg window;
  ASSERT_EQ(window.Init(nullptr, 0, 0, 0), 1);
  window.Editor().SetText(kept.c_str());
  const C_TextInfor& shown = window.Editor().GetLabel().m_TextInfo;
  EXPECT_EQ(shown.GetLineCount(), CSendMsgDlg::kMostLines);
  EXPECT_LE(shown.GetTextHeight(), window.Editor().GetLabel().m_nHeight) << "the last lines fall out of the box";
}

// A room line shows on its one row of the list, whatever it holds: line breaks (as
// spaces) and a text wider than the row (cut at its edge; the language's texts
// make the row's words longer) take no room below it.
TEST_F(PeerCost, ARoomLineKeepsToItsRow) {
  support::AddResStrings({{709, "{/d%s/d} says to %s, for all to read:"}});
  CChatInterface panel;
  CChatRoom room;
  ASSERT_NO_FATAL_FAILURE(OpenRoomWith(panel, room, "WWWWWWWWWW"));
  const std::string said(CChatRoom::kEditorBytes, 'W');
  const std::string prefix = "WWWWWWWWWW says to everyone, for all to read:  ";
  {
    // The wide line needs more than one row where it may break.
    C_DXStaticText probe;
    probe.Create("", 590, 16, 0, 0, 0, nullptr);
    probe.SetFont("Arial", 400, 12, 0);
    ASSERT_GT(probe.CalcTextSize((prefix + said).c_str(), 590, 600).cy, 16);
  }
  Post(panel, NET_CHANNEL_ROOM, RoomLine(7, "one\ntwo\nthree\nfour"));
  Post(panel, NET_CHANNEL_ROOM, RoomLine(7, said));
  panel.PumpMessages();
  const int count = room.Lines().GetItemCount();
  ASSERT_GE(count, 2);
  const std::string shown[] = {"{/dWWWWWWWWWW/d} says to everyone, for all to read:  one two three four",
                               "{/dWWWWWWWWWW/d} says to everyone, for all to read:  " + said};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(shown[i]);
    auto* line = dynamic_cast<C_DXStaticText*>(room.Lines().GetItem(count - 2 + i));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText(), shown[i]);
    EXPECT_EQ(line->m_nHeight, 16) << "the line takes its row alone";
    // Laid out as one line: broken, its rows past the first fall outside its cell.
    EXPECT_EQ(line->m_TextInfo.GetLineCount(), 1);
  }
  panel.m_pChatRoom = nullptr;
}

// The list is full (301 lines); each further line deletes the oldest and is
// placed alone: no line the list kept is moved, whether the view stays or turns to
// the new line.
TEST_F(PeerCost, ALineAddedToAFullListMovesNoOtherLine) {
  CChatRoom room;
  ASSERT_EQ(room.Init(nullptr, 0, 0), 1);
  std::map<const C_BaseWnd*, int> moves;
  const auto add = [&](int i) {
    auto* line = new CountedRoomLine(moves);
    line->Create(("line " + std::to_string(i)).c_str(), 590, 16, 0, 0, 0, &room);
    moves.clear();
    room.AddLine(line);
    return line;
  };
  for (int i = 0; i < CChatRoom::kMostLines; ++i) add(i);
  ASSERT_EQ(room.Lines().GetItemCount(), CChatRoom::kMostLines);
  for (int i = CChatRoom::kMostLines; i < CChatRoom::kMostLines + 40; ++i) {
    SCOPED_TRACE(i);
    const C_BaseWnd* added = add(i);
    EXPECT_EQ(room.Lines().GetItemCount(), CChatRoom::kMostLines);
    EXPECT_EQ(LastLine(room), "line " + std::to_string(i));
    for (const auto& [line, count] : moves)
      if (line != added) ADD_FAILURE() << "a kept line moved " << count << " times";
    EXPECT_GE(moves[added], 1) << "the new line is placed";
    const C_BaseWnd* first = room.Lines().GetItem(room.Lines().GetFirstVisible());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(added->GetY() - first->GetY(),
              16 * (room.Lines().GetItemCount() - 1 - room.Lines().GetFirstVisible()))
        << "in its cell below the lines shown";
  }
}

// Each record costs 20 ms: a pass takes those that begin within the 50 ms budget
// and leaves the rest for the next frames, in order; a pass always takes one.
TEST_F(PeerCost, ThePumpLeavesTheRestForTheNextFrameOnceItsBudgetIsSpent) {
  PeerCostPanel panel;
  panel.m_dwCostMs = 20;
  for (int i = 0; i < 10; ++i) Post(panel, NET_CHANNEL_ROOM, RoomLine(7, "hello"));
  panel.PumpMessages();
  EXPECT_EQ(panel.m_nHandled, 3) << "at 0, 20 and 40 ms";
  EXPECT_EQ(panel.GetQueue().size(), 7u);
  panel.PumpMessages();
  EXPECT_EQ(panel.m_nHandled, 6);
  panel.m_dwCostMs = 500;
  panel.PumpMessages();
  EXPECT_EQ(panel.m_nHandled, 7) << "a slow record: one a pass";
  EXPECT_EQ(panel.GetQueue().size(), 3u);
  panel.m_dwCostMs = 0;
  panel.PumpMessages();
  EXPECT_TRUE(panel.GetQueue().empty());
  EXPECT_EQ(panel.m_nHandled, 10);
}

// A flood's records are freed here after the transport's threads made them: once
// a backlog of them has drained, the heap's free memory goes back to the system;
// a trickle asks for it once in kReleaseMemoryAfter records at most.
TEST_F(PeerCost, ADrainedFloodGivesTheHeapsFreeMemoryBack) {
  PeerCostPanel panel;
  for (int i = 0; i < 200; ++i) {
    Post(panel, NET_CHANNEL_ROOM, RoomLine(7, "hello"));
    panel.PumpMessages();
  }
  EXPECT_EQ(panel.m_nReleases, 0) << "200 records one by one";
  for (std::size_t i = 0; i < CChatInterface::kReleaseMemoryAfter; ++i) Post(panel, NET_CHANNEL_ROOM, RoomLine(7, "hi"));
  panel.m_dwCostMs = 1;
  panel.PumpMessages();
  EXPECT_EQ(panel.m_nReleases, 0) << "not while records still wait";
  panel.m_dwCostMs = 0;
  while (!panel.GetQueue().empty()) panel.PumpMessages();
  EXPECT_EQ(panel.m_nReleases, 1);
  panel.PumpMessages();
  EXPECT_EQ(panel.m_nReleases, 1) << "once for each drained backlog";
}

// A record of a direct link as the transport posts it: counted by `tally`, as what
// comes from outside is, unless it is the program's own (no tally).
void PostOnLink(CChatInterface& panel, WPARAM channel, NetLinkId link, const std::vector<BYTE>& bytes,
                CNetTally* tally = nullptr) {
  auto* record = new NET_LINKPACKET;
  record->pMsg = CopyNetMessage(bytes.data());
  record->link = link;
  if (tally) EXPECT_TRUE(tally->Admit(record->pMsg, bytes.size()));
  UINT msg = MSG_NET;
  LPARAM l = reinterpret_cast<LPARAM>(record);
  panel.WindowProc(&msg, &channel, &l);
}

// bob's sender block: user 2, "bob".
QEMMSG_SENDER BobSender() {
  QEMMSG_SENDER sender;
  sender.userId = 2;
  std::snprintf(sender.name, sizeof(sender.name), "bob");
  return sender;
}

// A trade request (0x506) in the sender's name.
std::vector<BYTE> SenderOnlyRequest(const QEMMSG_SENDER& sender) {
  QEMGAMEMSG_Sender m;
  m.type = QEM_TRADE_REQUEST;
  m.sender = sender;
  return m.Write();
}

// A trade invitation (0x504) from a player the game does not know.
std::vector<BYTE> SenderOnlyInvitation() {
  QEMGAMEMSG_Sender m;
  m.type = QEM_TRADE_INVITE;
  m.sender.userId = 40;
  std::snprintf(m.sender.name, sizeof(m.sender.name), "visitor");
  return m.Write();
}

std::vector<BYTE> PeerCostHeader(SHORT type) {
  QEMMSG_HeaderOnly m;
  m.type = type;
  return m.Write();
}

// With no board in front, a start on the link this side opened waits while the room
// would take it (it opens a trade or a battle). It is judged against the link it
// came over, never against whatever link is up when it is let go: freed once the
// close of its link has been handled, once the game has closed its link (which
// sends no close), and once the game has opened another link in its place. Held,
// it no longer counts against its link's bound; what is held keeps to its bytes,
// never at the cost of the program's own records.
TEST_F(PeerCost, AHeldStartIsJudgedAgainstTheLinkItCameOver) {
  PeerCostPanel panel;
  CChatRoom room;
  ASSERT_NO_FATAL_FAILURE(OpenRoomWith(panel, room, "bob"));
  panel.PumpMessages();
  const std::shared_ptr<CNetTally> outside = CNetTally::Make(SIZE_MAX);
  nettest::TcpListener peer(nettest::kPlayerHost);
  GetNetSettings().nDirectLinkPort = peer.Port();
  CTCPClient& client = panel.GetNetManager()->GetTCPClient();
  ASSERT_TRUE(client.Start(nullptr));
  const SOCKADDR_IN to = nettest::Loopback(nettest::kPlayerHost, peer.Port());
  const auto connect = [&client, &to] {
    EXPECT_TRUE(client.Start(nullptr));
    EXPECT_TRUE(client.Connect(&to));
    return client.LastLink();
  };
  const int handledBefore = panel.m_nHandled;
  struct Case {
    const char* what;
    std::function<void(NetLinkId)> then;
    int handled;  // of what follows the start
  };
  const Case cases[] = {
      {"its close handled", [&panel](NetLinkId link) { PostOnLink(panel, NET_CHANNEL_OPENED, link, PeerCostHeader(QEM_NET_LINKCLOSED)); }, 1},
      {"the game closed its link", [&client](NetLinkId) { client.Close(); }, 0},
      {"the game opened another link", [&connect](NetLinkId) { connect(); }, 0},
  };
  int handled = panel.m_nHandled;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NetLinkId link = client.IsConnected() ? client.LastLink() : connect();
    ASSERT_TRUE(IsOpenedLink(link));
    PostOnLink(panel, NET_CHANNEL_OPENED, link, PeerCostHeader(QEM_TRADE_START), outside.get());
    panel.PumpMessages();
    ASSERT_EQ(panel.GetHeldCount(), 1u);
    EXPECT_EQ(outside->Held(), 0u) << "held, it no longer counts against its link's bound";
    c.then(link);
    panel.PumpMessages();
    EXPECT_EQ(panel.GetHeldCount(), 0u);
    EXPECT_EQ(panel.m_nHandled - handled, c.handled) << "the start is never handed on";
    handled = panel.m_nHandled;
  }
  EXPECT_GT(panel.m_nHandled, handledBefore);

  constexpr std::size_t kBytes = 32767;
  const NetLinkId link = client.LastLink();
  PostOnLink(panel, NET_CHANNEL_OPENED, link, Padded(PeerCostHeader(QEM_FIGHT_START), kBytes - QEMMSG_HEADER::kSize));
  for (std::size_t i = 0; i < 2 * CChatInterface::kMostHeldBytes / kBytes; ++i)
    PostOnLink(panel, NET_CHANNEL_OPENED, link, Padded(PeerCostHeader(QEM_TRADE_START), kBytes - QEMMSG_HEADER::kSize),
               outside.get());
  panel.PumpMessages();
  EXPECT_EQ(panel.GetHeldBytes(), panel.GetHeldCount() * kBytes);
  EXPECT_LE(panel.GetHeldBytes(), CChatInterface::kMostHeldBytes);
  EXPECT_GT(panel.GetHeldBytes() + kBytes, CChatInterface::kMostHeldBytes) << "only as many as make room";
  // The program's own start is the oldest held: a close of another link leaves it.
  panel.m_pChatRoom = nullptr;
  client.Close();
  panel.PumpMessages();
  EXPECT_EQ(panel.GetHeldCount(), 0u);
  EXPECT_EQ(outside->Held(), 0u);
}

// Two members' requests wait on two accepted links while the board is covered; one
// member closes its link. Its close frees only its own request: the other's waits on.
TEST_F(PeerCost, AClosedLinkFreesOnlyWhatItsOwnRecordsHeld) {
  PeerCostPanel panel;
  CTCPServer& server = panel.GetNetManager()->GetTCPServer();
  GetNetSettings().nDirectLinkPort = 0;  // the player's link server on a port the system picks
  ASSERT_TRUE(server.Listen(reinterpret_cast<HWND>(&panel)));
  nettest::TcpConnector bob(nettest::kPlayerHost, server.GetListenPort(), "127.0.1.3");
  nettest::TcpConnector mei(nettest::kPlayerHost, server.GetListenPort(), "127.0.1.4");
  ASSERT_EQ(bob.Connections(), 1u);
  ASSERT_EQ(mei.Connections(), 1u);
  QEMMSG_SENDER sender;
  sender.userId = 3;
  std::snprintf(sender.name, sizeof(sender.name), "bob");
  bob.Send(0, SenderOnlyRequest(sender));
  sender.userId = 2;
  std::snprintf(sender.name, sizeof(sender.name), "mei");
  mei.Send(0, SenderOnlyRequest(sender));
  ASSERT_TRUE(DeliverUntil(panel, [&panel] {
    panel.PumpMessages();
    return panel.GetHeldCount() == 2;
  }));
  const int handled = panel.m_nHandled;
  mei.Close(0);
  ASSERT_TRUE(DeliverUntil(panel, [&panel, handled] {
    panel.PumpMessages();
    return panel.m_nHandled > handled;
  }));
  EXPECT_EQ(panel.m_nHandled - handled, 1) << "mei's close alone";
  ASSERT_EQ(panel.GetHeldCount(), 1u) << "bob's request waits on";
  server.Stop();
}

// A member the player invited in the room sends two fight requests on one accepted
// link while the board is covered, each with a player record the game refuses: both
// wait, keeping the link (marked busy). Once the board shows they are handed on in
// turn: while the second still waits the link stays marked, and since neither
// handler keeps anything (each request is refused), the link is no longer marked
// once both are gone.
TEST_F(PeerCost, AHeldRequestKeepsItsLinkWhileAnyHeldRecordOfItWaits) {
  PeerCostPanel panel;
  CChatRoom room;
  ASSERT_NO_FATAL_FAILURE(OpenRoomWith(panel, room, "bob"));
  panel.PumpMessages();
  panel.NoteRoomInvitationSent(2, "bob", 0);
  CTCPServer& server = panel.GetNetManager()->GetTCPServer();
  const std::unique_ptr<nettest::TcpConnector> link_from_bob = LinkFromBob(panel);
  if (HasFailure()) return;
  nettest::TcpConnector& bob = *link_from_bob;
  QEMGAMEMSG_FIGHT_Request request;
  request.sender.userId = 2;
  std::snprintf(request.sender.name, sizeof(request.sender.name), "bob");
  request.record.fill(0xFF);
  bob.Send(0, request.Write());
  bob.Send(0, request.Write());
  ASSERT_TRUE(DeliverUntil(panel, [&panel] {
    panel.PumpMessages();
    return panel.GetHeldCount() == 2;
  }));
  std::vector<bool> busyAsHandedOn;
  NetLinkId link = kNoNetLink;
  panel.m_onDispatch = [&server, &busyAsHandedOn, &link](const CHATMSG_ACCEPT& entry) {
    ASSERT_EQ(entry.channel, static_cast<DWORD>(NET_CHANNEL_ACCEPTED));
    link = reinterpret_cast<const NET_LINKPACKET*>(entry.record)->link;
    busyAsHandedOn.push_back(server.IsLinkBusy(link));
  };
  g_nChatModal = 1;  // a community dialog in front: the board shows
  panel.PumpMessages();
  g_nChatModal = 0;
  EXPECT_EQ(panel.GetHeldCount(), 0u);
  EXPECT_EQ(busyAsHandedOn, (std::vector<bool>{true, false})) << "marked while the second request waits, and only then";
  EXPECT_TRUE(server.IsLinkOpen(link));
  EXPECT_FALSE(server.IsLinkBusy(link)) << "no handler kept anything of the link";
  panel.m_pChatRoom = nullptr;
  server.Stop();
}

// bob, the room's member the player invited, asks over his link for a trade while a
// trade runs: the request waits in his row, keeping the link, whose number goes to
// `link`.
void KeepTradeRequestInBobsRow(PeerCostPanel& panel, CChatRoom& room, nettest::TcpConnector& bob, NetLinkId& link) {
  link = kNoNetLink;
  panel.m_onDispatch = [&link](const CHATMSG_ACCEPT& entry) {
    if (entry.channel == NET_CHANNEL_ACCEPTED) link = reinterpret_cast<const NET_LINKPACKET*>(entry.record)->link;
  };
  CChatRoomUserListBox& members = room.Members();
  C_DXDialog trade;  // a trade runs, its dialog over the room
  g_DialogList.Push(&trade, FALSE);
  members.m_bBusy = 1;
  bob.Send(0, SenderOnlyRequest(BobSender()));
  const bool delivered = DeliverUntil(panel, [&panel, &link] {
    panel.PumpMessages();
    return link != kNoNetLink;
  });
  g_DialogList.Remove(&trade);
  members.m_bBusy = 0;
  panel.m_onDispatch = nullptr;
  ASSERT_TRUE(delivered);
  ASSERT_TRUE(panel.GetNetManager()->GetTCPServer().IsLinkBusy(link)) << "the request in the row keeps the link";
}

// bob's fight request, with a player record the game refuses, held back behind the
// covered board.
void HoldBobsFightRequest(PeerCostPanel& panel, nettest::TcpConnector& bob) {
  QEMGAMEMSG_FIGHT_Request request;
  request.sender = BobSender();
  request.record.fill(0xFF);
  bob.Send(0, request.Write());
  ASSERT_TRUE(DeliverUntil(panel, [&panel] {
    panel.PumpMessages();
    return panel.GetHeldCount() == 1;
  }));
}

// The board shows (a community dialog in front): what is held is handed on.
void LetHeldRecordsGo(PeerCostPanel& panel) {
  g_nChatModal = 1;
  panel.PumpMessages();
  g_nChatModal = 0;
}

// A member the player invited in the room asks for a trade while a trade runs: the
// request waits in its row, keeping the link. Once the trade is over, the member's
// fight request comes over the same link behind a covered board, and waits there.
// The member leaves the room, its row and the request in it with it: the link stays
// marked while the held request waits, and no longer once it has been handed on
// (refused: its player record is wrong).
TEST_F(PeerCost, ALinkStaysMarkedWhileTheHeldRequestWaitsAfterItsRowLetsItGo) {
  PeerCostPanel panel;
  CChatRoom room;
  ASSERT_NO_FATAL_FAILURE(OpenRoomWith(panel, room, "bob", true));
  panel.PumpMessages();
  panel.NoteRoomInvitationSent(2, "bob", 1);
  panel.NoteRoomInvitationSent(2, "bob", 0);
  CTCPServer& server = panel.GetNetManager()->GetTCPServer();
  const std::unique_ptr<nettest::TcpConnector> link_from_bob = LinkFromBob(panel);
  if (HasFailure()) return;
  NetLinkId link = kNoNetLink;
  ASSERT_NO_FATAL_FAILURE(KeepTradeRequestInBobsRow(panel, room, *link_from_bob, link));
  ASSERT_NO_FATAL_FAILURE(HoldBobsFightRequest(panel, *link_from_bob));
  CChatRoomUserListBox& members = room.Members();
  for (int i = 0; i < members.GetItemCount(); ++i)
    if (members.Row(i) && members.Row(i)->GetName() == "bob") members.RemoveMember(i);
  EXPECT_TRUE(server.IsLinkBusy(link)) << "the held request keeps it";
  LetHeldRecordsGo(panel);
  EXPECT_EQ(panel.GetHeldCount(), 0u);
  EXPECT_TRUE(server.IsLinkOpen(link));
  EXPECT_FALSE(server.IsLinkBusy(link));
  panel.m_pChatRoom = nullptr;
  server.Stop();
}

// bob's trade request waits in his row while a trade runs, keeping its link (the
// member list marked it busy). Something else keeps the same link as the room ends:
// a fight request of bob's held back behind a covered board, or a request of his
// kept in the friend list's row of him. The member list going with the room leaves
// the link marked; once the other keeper lets it go, it is no longer marked.
TEST_F(PeerCost, ALinkStaysMarkedWhenTheRoomEndsWhileThePanelStillKeepsIt) {
  struct Case {
    const char* what;
    bool bHeld;  // a held request keeps it, else a friend row's
  };
  for (const Case& c : {Case{"a held request", true}, Case{"the friend list's row", false}}) {
    SCOPED_TRACE(c.what);
    PeerCostPanel panel;
    auto room = std::make_unique<CChatRoom>();
    ASSERT_NO_FATAL_FAILURE(OpenRoomWith(panel, *room, "bob", true));
    panel.PumpMessages();
    panel.NoteRoomInvitationSent(2, "bob", 1);
    panel.NoteRoomInvitationSent(2, "bob", 0);
    CTCPServer& server = panel.GetNetManager()->GetTCPServer();
    const std::unique_ptr<nettest::TcpConnector> link_from_bob = LinkFromBob(panel);
    ASSERT_EQ(link_from_bob->Connections(), 1u);
    NetLinkId link = kNoNetLink;
    ASSERT_NO_FATAL_FAILURE(KeepTradeRequestInBobsRow(panel, *room, *link_from_bob, link));
    CFriendListItem* friendRow = nullptr;
    if (c.bHeld) {
      ASSERT_NO_FATAL_FAILURE(HoldBobsFightRequest(panel, *link_from_bob));
    } else {
      friendRow = new CFriendListItem(BobSender(), &panel);
      panel.InsertRow(friendRow, -1);
      friendRow->AddRequest(link, 0);
      panel.GetFriendList().MarkHeldLinks();
    }
    panel.m_pChatRoom = nullptr;  // the room ends
    room.reset();
    EXPECT_TRUE(server.IsLinkBusy(link)) << "the room's end let go of a link the panel keeps";
    if (c.bHeld) {
      LetHeldRecordsGo(panel);
      EXPECT_EQ(panel.GetHeldCount(), 0u);
    } else {
      friendRow->RemoveRequests();
      panel.GetFriendList().MarkHeldLinks();
    }
    EXPECT_TRUE(server.IsLinkOpen(link));
    EXPECT_FALSE(server.IsLinkBusy(link)) << "nothing keeps the link any more";
    server.Stop();
  }
}

// Beyond the bytes held back, a stranger's records give way first: those of the
// stranger who holds the most bytes, its oldest first, while a session peer's and
// the program's own are kept; with no stranger's held, the oldest from outside goes,
// never the program's own. Each case holds just under the bound; its last record or
// two take it over, and as many records give way. Strangers and the session peer
// are known by their address, each counted by a tally of its own (the program's own
// by none).
TEST_F(PeerCost, TheStrangerHoldingTheMostBytesGivesWayFirstItsOldestRecordFirst) {
  enum Who { kA, kB, kC, kPeer, kOwn, kWho };
  struct Held {
    Who who;
    std::size_t bytes, times;
  };
  struct Case {
    const char* what;
    std::vector<Held> held;                        // in the order they come
    std::vector<std::pair<Who, std::size_t>> gone;  // the records that give way: whose, and their size
  };
  const Case cases[] = {
      {"the stranger with the most bytes, neither the first nor the newest to send",
       {{kA, 32000, 10}, {kB, 31000, 1}, {kB, 32000, 19}, {kPeer, 32000, 2}, {kA, 32000, 1}}, {{kB, 31000}}},
      {"a stranger's small newest record before the session peer's and the program's own",
       {{kOwn, 32000, 20}, {kPeer, 32000, 11}, {kC, 30000, 1}, {kPeer, 32000, 1}}, {{kC, 30000}}},
      {"what a stranger holds counted anew once its record gave way",
       {{kA, 32000, 16}, {kB, 31000, 1}, {kB, 32000, 15}, {kA, 32700, 1}, {kB, 32000, 1}}, {{kA, 32000}, {kB, 31000}}},
      {"no stranger's: the oldest from outside, never the program's own",
       {{kOwn, 32000, 10}, {kPeer, 31000, 1}, {kPeer, 32000, 21}, {kOwn, 32000, 1}}, {{kPeer, 31000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PeerCostPanel panel;
    std::shared_ptr<CNetTally> tallies[kWho];
    SOCKADDR_IN from[kWho];
    for (int who = 0; who < kWho; ++who) {
      tallies[who] = CNetTally::Make(SIZE_MAX);
      from[who] = nettest::Loopback(nettest::kPlayerHost, static_cast<WORD>(4000 + who));
    }
    panel.NoteInvitationSent(from[kPeer], "peer", 1);
    std::size_t total = 0;
    for (const Held& h : c.held) {
      const std::vector<BYTE> bytes = Padded(SenderOnlyInvitation(), h.bytes - QEMGAMEMSG_Sender::kSize);
      for (std::size_t i = 0; i < h.times; ++i)
        PostFrom(panel, bytes, from[h.who], h.who == kOwn ? nullptr : tallies[h.who].get());
      total += h.bytes * h.times;
      // The board is covered (there is none): each record is held as it is taken.
      panel.PumpMessages();
    }
    std::size_t kept[kWho] = {};
    for (const Held& h : c.held) kept[h.who] += h.bytes * h.times;
    for (const auto& [who, bytes] : c.gone) {
      kept[who] -= bytes;
      total -= bytes;
    }
    EXPECT_EQ(panel.GetHeldBytes(), total) << "only the records named gave way";
    for (int who = 0; who < kWho; ++who)
      if (who != kOwn) EXPECT_EQ(tallies[who]->HeldBytes(), kept[who]) << "sender " << who;
  }
}

}  // namespace

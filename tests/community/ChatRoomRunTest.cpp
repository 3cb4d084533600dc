// The chat room reached from the panel's left menu, in the headless driver: the
// player logs in against the community server double, enters the room on the
// chat-room server double and meets other members run by the test (each a room
// connection of its own). The colour dialog and its plate are clicked on the
// room's written pictures. Trades and the handshake of battles run over direct
// links between the player and a member's link side, and so do the battles: the
// member's link side plays the other program (host or guest) on the board's battle
// screen, everything going through the room's own dispatch of direct links. The
// server's forced logout ends the room and the panel's other open dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "CommunityScript.h"
#include "RoomRunSuite.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "engine/ProgramFolder.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "battle/widgets/FightCardDeclare.h"
#include "community/ChatInterface.h"
#include "community/ChatMenus.h"
#include "community/ChatRoom.h"
#include "community/InviteDlg.h"
#include "community/LoginDlg.h"
#include "community/PeerDataCheck.h"
#include "community/SearchDlg.h"
#include "community/TradeDlg.h"
#include "community/UserInfoDlg.h"
#include "community/UserFightData.h"
#include "community/WaitForMsgDlg.h"
#include "data/GameDoc.h"
#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/NetFightData.h"
#include "engine/IniFile.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "fixtures/BattleArt.h"
#include "fixtures/BattleWorld.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/CardArt.h"
#include "fixtures/ChatRoomArt.h"
#include "fixtures/CommunityDealArt.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/GameTables.h"
#include "net/ChatRoomClient.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "platform/Sync.h"
#include "platform/KeyCodes.h"
#include "support/BattlePlayer.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/net/DeafPeer.h"
#include "support/net/FightPeerDouble.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/RoomMemberDouble.h"
#include "support/net/ServerDoubles.h"

namespace {

using nettest::ChatRoomServerDouble;
using nettest::CommunityServerDouble;
using nettest::RoomMemberDouble;

// The texts the room shows, each saying what it is.
const std::vector<std::pair<UINT, std::string>>& RoomRunTexts() {
  static const std::vector<std::pair<UINT, std::string>> texts = {
      {706, "%s came to %s"}, {707, "%s left"},       {709, "{/d%s/d} to %s:"}, {710, "{/d%s/d} whispers to %s:"},
      {729, "everyone"},      {731, "Action"},         {732, "Invite"},          {733, "Ignore"},
      {734, "Unignore"},      {735, "Ignore list"},    {736, "not everyone"},    {737, "%s already"},
      {738, "%s not ignored"}, {739, "ignoring %s"},  {740, "ignored:"},        {741, "%s again"},
      {742, "no room %s"}};
  return texts;
}

// Messages of the member's link side.
std::vector<BYTE> RoomLinkSender(SHORT type, const QEMMSG_SENDER& sender) {
  QEMGAMEMSG_Sender m;
  m.type = type;
  m.sender = sender;
  return m.Write();
}

// A port on the player's address where nothing listens.
WORD RoomLinkDeadPort() {
  nettest::TcpListener gone(nettest::kPlayerHost);
  return gone.Port();
}

class ChatRoomRun : public ::testing::Test, public ScriptedPanelRig, public RoomRunSuite<ChatRoomRun>,
                     public RoomRunMembers {
 protected:
  ChatRoomRun() : ScriptedPanelRig(6000) {}

  using RoomRunSuite<ChatRoomRun>::SetUpTestSuite;
  using RoomRunSuite<ChatRoomRun>::TearDownTestSuite;

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(Folder()));
    plat::RemoveFile("Login.dat");
    plat::RemoveFile("ColorSet");
    ASSERT_TRUE(s_pServer->WriteServerDat(Folder() + "/server.dat"));
    s_pServer->SetMode(CommunityServerDouble::Mode::Answer);
    s_pServer->ClearReceived();
    // Two rooms: asking for the third is refused.
    m_pRoomServer = std::make_unique<ChatRoomServerDouble>(0, nettest::kServerHost, 2);
    GetNetSettings().nChatRoomPort = m_pRoomServer->Port();
    // The player's link server on a port the system picks: whatever else runs on the
    // machine (a game online) may hold the default one.
    GetNetSettings().nDirectLinkPort = 0;
    g_RunLogFile.Open((Folder() + "/RunLog.txt").c_str(), TRUE);
    ResetRunLogLimits();  // every kind's first line reaches this test's log
    support::SetResStrings(fixtures::CommunityTexts());
    support::AddResStrings(RoomRunTexts());
    support::AddResStrings(fixtures::CommunityDealTexts());
    g_MainNpc.Reset(0);
    ShownMessages().clear();
    ASSERT_EQ(StartPanelRig([this] { BeforeFrame(); }), 1);
  }

  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    m_Each = nullptr;
    if (m_bBattleWorld) {
      m_bBattleWorld = false;
      m_pPlayer.reset();
      std::copy(std::begin(m_abySavedHotKeys), std::end(m_abySavedHotKeys), g_docGame.m_abyHotKey);
      fixtures::FillTables(g_ZR5Data);
    }
    StopPanel();
    m_Members.clear();
    m_pRoomServer.reset();
    StopBoardRig();
    g_MainNpc.Reset(0);
    ResetNetSettings();
    support::ClearResStrings();
    g_RunLogFile.Open("", FALSE);
    LeaveRigFolder();
  }

  static std::string Folder() { return s_pFolder->Path(); }
  // The message box's picture, for one test only and once the room is open: with it
  // the game's boxes run (and are answered by the test), without it they are only
  // noted.
  struct BoxPicture {
    std::string path = Folder() + "/uidata/pvd/modulate_card/dialog_ui/ditu.bmp";
    BoxPicture() {
      fixtures::WriteHostFile(path, fixtures::BmpDirect(300, 150, 24, std::vector<COLORREF>(300 * 150, RGB(40, 60, 200))));
    }
    ~BoxPicture() { plat::RemoveFile(path); }
  };
  CChatInterface& Panel() { return *m_pPanel; }

  // Logged in as tester1 through the dialog.
  void LogIn() {
    TypeLoginInDialog();
    When("logged in", Net([this] { return !Panel().IsLoggedOut(); }));
    RunScript();
    ASSERT_FALSE(Panel().IsLoggedOut());
    ShownMessages().clear();
  }
  // The left menu's chat-room entry, clicked.
  void EnterByMenu() {
    Do("menu", [this] { Panel().ShowLeftMenu(300, 300); });
    When("the menu", [] { return dynamic_cast<CMainLeftMenu*>(g_DialogList.GetTop()) != nullptr; }, [this] {
      auto* menu = dynamic_cast<CMainLeftMenu*>(g_DialogList.GetTop());
      ASSERT_EQ(menu->GetEntryCount(), 3);
      Click(POINT{menu->Entry(2).GetX() + 2, menu->Entry(2).GetY() + 1});
    });
  }
  static CChatRoom* Room() { return dynamic_cast<CChatRoom*>(g_DialogList.GetTop()); }
  // The room on top with this many members.
  void WhenMembers(const std::string& what, int n) {
    When(what, Net([n] { return Room() != nullptr && Room()->Members().GetItemCount() == n; }));
  }
  void WhenLines(const std::string& what, int n) {
    When(what, Net([n] { return Room() != nullptr && Room()->Lines().GetItemCount() >= n; }));
  }
  static std::string LineText(int i) {
    auto* line = dynamic_cast<C_DXStaticText*>(Room()->Lines().GetItem(i));
    return line ? line->GetText() : "";
  }
  static std::string LastLine() { return LineText(Room()->Lines().GetItemCount() - 1); }
  // Every line of the room reads from the left, from the top.
  static bool LinesLeftAligned() {
    for (int i = 0; i < Room()->Lines().GetItemCount(); ++i)
      if (auto* line = dynamic_cast<C_DXStaticText*>(Room()->Lines().GetItem(i)); line && line->m_TextInfo.GetAlign() != 0)
        return false;
    return true;
  }
  // Logged in, then bob (3) and mei (2) in the room before the player enters it by
  // the menu; the script waits for the three listed. m_pBob and m_pMei are theirs.
  void LogInBesideBobAndMei() {
    LogIn();
    m_pBob = &Member(3, "bob");
    ASSERT_NE(m_pBob->Enter(), 0);
    m_pMei = &Member(2, "mei");
    ASSERT_NE(m_pMei->Enter(), 0);
    EnterByMenu();
    WhenMembers("me, bob and mei", 3);
  }
  // bob in the room, his link side listening where the player's links go, before
  // the player enters by the menu; the script waits for both listed. bob's port.
  WORD EnterBesideListeningBob() {
    m_pBob = &Member(3, "bob");
    EXPECT_NE(m_pBob->Enter(), 0);
    const WORD port = m_pBob->ListenForLink();
    GetNetSettings().nDirectLinkPort = port;
    EnterByMenu();
    WhenMembers("me and bob", 2);
    return port;
  }
  // bob (3) in the room before the player enters it by the menu; the script waits
  // for both listed. bob.
  RoomMemberDouble& EnterBesideBob() {
    m_pBob = &Member(3, "bob");
    EXPECT_NE(m_pBob->Enter(), 0);
    EnterByMenu();
    WhenMembers("me and bob", 2);
    return *m_pBob;
  }
  // The texts the player sent, as the room server read them.
  std::vector<QEMMSG_ROOM_Text> SentTexts() const {
    std::vector<QEMMSG_ROOM_Text> out;
    for (const ChatRoomServerDouble::Got& g : m_pRoomServer->Received()) {
      QEMMSG_ROOM_Text t;
      if (g.Type() == QEM_ROOM_TEXT && g.memberKey == m_nOwnKey && QEMMSG_ROOM_Text::Read(g.bytes.data(), g.bytes.size(), t))
        out.push_back(t);
    }
    return out;
  }
  // Says the editor's text with the send button.
  void SendByButton(const std::string& text) {
    Room()->Editor().SetText(text.c_str());
    C_DXButton& send = Room()->SendButton();
    Click(POINT{send.GetX() + 5, send.GetY() + 5});
  }
  static int RowOf(const std::string& name) {
  CChatRoom* room = dynamic_cast<CChatRoom*>(g_DialogList.GetTop());
  if (room == nullptr) return -1;
  for (int i = 0; i < room->Members().GetItemCount(); ++i)
    if (room->Members().Row(i)->GetName() == name) return i;
  return -1;
}

  static bool AnyLineHas(const std::string& text) {
  for (int i = 0; i < Room()->Lines().GetItemCount(); ++i)
    if (LineText(i).find(text) != std::string::npos) return true;
  return false;
}

  // The choice among the rooms reports a choice as the list does when clicked.
  static void ChooseRoom(int index) { Room()->Rooms().OnSelect(index); }

  // A click on a member's row.
  void ClickRow(const std::string& name) {
    const POINT home = Room()->Members().Row(RowOf(name))->GetHome();
    Click(POINT{home.x + 30, home.y + 8});
  }
  // What the room server got of one type from the player.
  std::size_t FromPlayer(SHORT type) const {
    std::size_t n = 0;
    for (const ChatRoomServerDouble::Got& g : m_pRoomServer->Received()) n += g.Type() == type && g.memberKey == m_nOwnKey;
    return n;
  }
  static std::string RunLogText() {
    std::ifstream in(Folder() + "/RunLog.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A fight request from a member with a record that holds, or one naming card 999.
  static std::vector<BYTE> FightRequestOf(const QEMMSG_SENDER& sender, bool bGoodRecord) {
    NetFightData record;
    record.m_nMaxHP = 50;
    record.m_nCurHP = 40;
    record.m_aCard[0].m_nIndex = bGoodRecord ? 3 : 999;
    QEMGAMEMSG_FIGHT_Request m;
    m.sender = sender;
    const auto bytes = record.Write();
    std::memcpy(m.record.data(), bytes.data(), m.record.size());
    return m.Write();
  }

  // --- Battles on the board's battle screen: the battle world's tables, the player
  // as one of its fighters (a frail one falls soon, for short battles a member
  // hosts), the screen made as the board's loader makes it, and a scripted player
  // of the screen. `m_Each` runs before every frame after the script's step.
  void PrepareBattle(bool bFrail) {
    m_bBattleWorld = true;
    fixtures::battle::FillBattleTables(g_ZR5Data);
    std::copy(std::begin(g_docGame.m_abyHotKey), std::end(g_docGame.m_abyHotKey), m_abySavedHotKeys);
    support::BattlePlayer::UseDefaultHotKeys();
    fixtures::battle::FighterProfile profile;
    if (bFrail) profile.maxHP = 100;
    NetFightData own;
    fixtures::battle::MakePlayer(profile)->InitNetDate(own);
    g_MainNpc = own;
    m_pScreen = m_pBoard->m_pdlgFight;
    ASSERT_NE(m_pScreen, nullptr);
    ASSERT_TRUE(m_pScreen->Create(1, nullptr, 0, 0));
    m_pPlayer = std::make_unique<support::BattlePlayer>(*m_pDevices);
    m_pPlayer->SetFrameMs(50);
    m_pDriver->SetBeforeFrame([this](int) {
      BeforeFrame();
      m_pPlayer->Step();
      if (m_Each) m_Each();
    });
    plat::srand(5);
  }
  // A member's fight request with a fighter of the battle world as its record.
  static std::vector<BYTE> FighterRequestOf(const QEMMSG_SENDER& sender) {
    NetFightData record;
    fixtures::battle::MakePlayer()->InitNetDate(record);
    QEMGAMEMSG_FIGHT_Request m;
    m.sender = sender;
    const auto bytes = record.Write();
    std::memcpy(m.record.data(), bytes.data(), m.record.size());
    return m.Write();
  }
  bool InBattle() const { return g_DialogList.GetTop() == m_pScreen; }
  static CChatRoomUserListBox& Members() { return Room()->Members(); }
  // The player's fight record, as the board counts it.
  static int Fights() { return g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses; }

  // A member's row whatever is on top.
  CChatRoomUserListBoxItem* RowNamed(const std::string& name) {
    CChatRoomUserListBox& members = Panel().m_pChatRoom->Members();
    for (int i = 0; i < members.GetItemCount(); ++i)
      if (members.Row(i)->GetName() == name) return members.Row(i);
    return nullptr;
  }
  int EntriesOf(const std::string& name) {
    CChatRoomUserListBoxItem* row = RowNamed(name);
    return row ? row->GetInvitationCount() : -1;
  }
  static std::vector<BYTE> RecordAsk() {
    QEMMSG_HeaderOnly ask;
    ask.type = QEM_FIGHT_RECORDREQUEST;
    return ask.Write();
  }

  // The player's invitations from the rows: mei's to a fight or a trade, bob's to a trade.
  static void InviteMeiAndBob(bool bMeiToFight) {
    Room()->Members().OnMenuCommand(bMeiToFight ? 1112 : 1113, RowOf("mei"));
    Room()->Members().OnMenuCommand(1113, RowOf("bob"));
  }
  // Once bob and mei have those invitations (mei's the `meiInvites`th of its kind),
  // bob asks for the trade over a new link to the address his names, `game`; once
  // his answer dialog is open, mei asks over a link of her own with `meiAsks`.
  void BobAndThenMeiAsk(RoomMemberDouble& bob, RoomMemberDouble& mei, bool bMeiToFight, std::size_t meiInvites,
                        SOCKADDR_IN& game, std::vector<BYTE> meiAsks) {
    const SHORT meiKind = bMeiToFight ? QEM_ROOM_FIGHTINVITE : QEM_ROOM_TRADEINVITE;
    When("both invited", Net([&bob, &mei, meiKind, meiInvites] {
           return mei.CountOf(meiKind) == meiInvites && bob.CountOf(QEM_ROOM_TRADEINVITE) == 1;
         }),
         [&bob, &game] {
           game = bob.LastInvitationAddress();
           ASSERT_TRUE(bob.ConnectLink(game));
           bob.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, bob.Sender()));
         });
    When("bob's answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
         [&mei, &game, meiAsks = std::move(meiAsks)] {
           ASSERT_TRUE(mei.ConnectLink(game));
           mei.SendOnLink(meiAsks);
         });
  }

  // bob's trade invitation, taken up by the player: bob's start on the link he took
  // opens the trade as guest (the script's next step waits for it).
  void TradeAsGuestWithBob(RoomMemberDouble& bob, WORD bobPort) {
    Do("a trade invitation", [this, &bob, bobPort] {
      m_nOwnKey = Room()->GetOwnKey();
      bob.Invite(m_nOwnKey, true, bobPort);
    });
    When("queued", Net([] { return Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
         [this] { ClickRow("bob"); });
    When("the invitation", [] { return Top<CInviteDlg>() != nullptr; },
         [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
    When("asked over the link", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REQUEST) == 1; }),
         [&bob] { bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_START, bob.Sender())); });
  }

  CDXFightDialog2* m_pScreen = nullptr;
  std::unique_ptr<support::BattlePlayer> m_pPlayer;
  std::function<void()> m_Each;
  bool m_bBattleWorld = false;  // the battle world's tables and hot keys are in use
  std::size_t m_nMeiTexts = 0;
  BYTE m_abySavedHotKeys[CGameDoc::HK_SIZE] = {};
};

TEST_F(ChatRoomRun, MembersTalkWhisperAreIgnoredAndSwitchRoomsAgainstTheRoomServer) {
  LogIn();
  RoomMemberDouble& mei = Member(2, "mei");
  ASSERT_NE(mei.Enter(), 0);
  RoomMemberDouble* bob = nullptr;
  EnterByMenu();
  WhenMembers("me, and mei listed", 2);
  Do("the own entry chose its room without a notice", [this, &mei] {
    m_nOwnKey = Room()->GetOwnKey();
    EXPECT_NE(m_nOwnKey, 0);
    EXPECT_EQ(Room()->GetCurrentRoom(), 0);
    EXPECT_EQ(Room()->Rooms().GetCurSel(), 0);
    EXPECT_EQ(Room()->Lines().GetItemCount(), 0);
    ASSERT_GE(RowOf("mei"), 0);
    EXPECT_EQ(Room()->Members().Row(RowOf("mei"))->GetMemberKey(), mei.Key());
    EXPECT_EQ(Room()->Targets().GetCount(), 3);
  });
  Do("bob enters", [this, &bob] {
    bob = &Member(3, "bob");
    EXPECT_NE(bob->Enter(), 0);
  });
  WhenLines("bob's notice", 1);
  Do("talk", [this, &bob] {
    EXPECT_EQ(LineText(0), "bob came to ChatRoom-1");
    bob->Say(-1, "hi");
    bob->Say(m_nOwnKey, "psst", 1);
  });
  WhenLines("bob's texts", 3);
  Do("say to everyone", [this] {
    EXPECT_EQ(LineText(1), "{/dbob/d} to everyone:  hi");
    EXPECT_EQ(LineText(2), "{/dbob/d} whispers to tester1:  psst");
    auto* line = dynamic_cast<C_DXStaticText*>(Room()->Lines().GetItem(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_crText, Room()->OtherTextColor());
    Room()->Targets().SetCurSel(0);
    SendByButton("hello");
  });
  When("the text sent", Net([this] { return SentTexts().size() == 1; }), [this] {
    Room()->WhisperButton().SetCheck(TRUE);
    SendByButton("quiet");
  });
  When("the whisper sent", Net([this] { return SentTexts().size() == 2; }));
  WhenLines("both echoed", 5);
  Do("ignore bob", [this] {
    const std::vector<QEMMSG_ROOM_Text> sent = SentTexts();
    EXPECT_EQ(sent[0].target, -1);
    EXPECT_EQ(sent[0].flag, 0);
    EXPECT_EQ(sent[0].text, "hello");
    EXPECT_EQ(sent[1].target, -1);
    EXPECT_EQ(sent[1].flag, 1);
    EXPECT_EQ(LineText(4), "{/dtester1/d} whispers to everyone:  quiet");
    Room()->SelectTarget(RowOf("bob"), "bob");
    Room()->Actions().OnSelect(2);  // as the action list reports a click
    EXPECT_EQ(LastLine(), "ignoring bob");
    EXPECT_TRUE(LinesLeftAligned());
  });
  Do("bob talks and invites", [this, &bob] {
    bob->Say(-1, "spam");
    bob->Invite(m_nOwnKey, false);
  });
  // What bob sent reached the server first: mei's text comes after it on the player's link.
  When("bob's messages at the server", Net([this] { return m_pRoomServer->CountOf(QEM_ROOM_FIGHTINVITE) == 1; }),
       [&mei] { mei.Say(-1, "after"); });
  When("mei's text", Net([] { return LastLine() == "{/dmei/d} to everyone:  after"; }), [] {
    EXPECT_FALSE(AnyLineHas("spam"));
    EXPECT_EQ(Room()->Members().Row(RowOf("bob"))->GetInvitationCount(), 0);
    ChooseRoom(2);  // the server has two rooms
  });
  When("the refusal", Net([] { return !ShownMessages().empty(); }), [] {
    EXPECT_EQ(ShownMessages().back().text, "no room ChatRoom-3");
    EXPECT_EQ(Room()->Members().GetItemCount(), 3);
    ChooseRoom(0);  // the current room: nothing is sent
    ChooseRoom(1);
  });
  When("switched", Net([] { return Room()->GetCurrentRoom() == 1 && Room()->Members().GetItemCount() == 1; }),
       [this, &bob, &mei] {
         std::vector<LONG> asked;
         for (const ChatRoomServerDouble::Got& g : m_pRoomServer->Received()) {
           QEMMSG_ROOM_Switch m;
           if (g.Type() == QEM_ROOM_SWITCH && QEMMSG_ROOM_Switch::Read(g.bytes.data(), g.bytes.size(), m))
             asked.push_back(m.room);
         }
         EXPECT_EQ(asked, (std::vector<LONG>{2, 1}));
         EXPECT_EQ(Room()->Rooms().GetCurSel(), 1);
         EXPECT_EQ(Room()->Members().Row(0)->GetMemberKey(), m_nOwnKey);
         EXPECT_EQ(Room()->IgnoreList(), (std::vector<std::string>{"bob"}));
         bob->SwitchRoom(1);
         mei.SwitchRoom(1);
       });
  WhenMembers("bob and mei followed", 3);
  Do("bob talks in the new room", [&bob] { bob->Say(-1, "still"); });
  When("bob's text at the server", Net([this, &bob] {
         std::size_t n = 0;
         for (const ChatRoomServerDouble::Got& g : m_pRoomServer->Received())
           n += g.Type() == QEM_ROOM_TEXT && g.memberKey == bob->Key();
         return n == 4;  // hi, psst, spam and this one
       }),
       [&mei] {
         for (int i = 0; i < 300; ++i) mei.Say(-1, "line " + std::to_string(i));
       });
  When("mei's lines", Net([] { return LastLine() == "{/dmei/d} to everyone:  line 299"; }), [this] {
    EXPECT_FALSE(AnyLineHas("still"));
    EXPECT_EQ(Room()->Lines().GetItemCount(), CChatRoom::kMostLines);
    Click(POINT{Room()->LeaveButton().GetX() + 5, Room()->LeaveButton().GetY() + 5});
  });
  When("left", [this] { return g_DialogList.GetTop() == m_pBoard.get(); }, [&bob] { bob->SwitchRoom(0); });
  When("bob back in the first room", Net([this, &bob] {
    std::size_t n = 0;
    for (const ChatRoomServerDouble::Got& g : m_pRoomServer->Received())
      n += g.Type() == QEM_ROOM_SWITCH && g.memberKey == bob->Key();
    return n == 2 && m_pRoomServer->Members() == 2;
  }));
  RunScript();
  ASSERT_NE(bob, nullptr);

  // Entering again: the ignore list went with the room.
  EnterByMenu();
  WhenMembers("me and bob", 2);
  Do("bob talks", [&bob] {
    EXPECT_TRUE(Room()->IgnoreList().empty());
    bob->Say(-1, "back");
  });
  When("bob's text", Net([] { return Room()->Lines().GetItemCount() > 0 && LastLine() == "{/dbob/d} to everyone:  back"; }),
       [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
  EXPECT_EQ(g_nChatModal, 0);
}

// The target choice open while a line waits in the editor: Enter is the room's and
// says the line to the target chosen, the list staying open; Down chooses the
// next target (the first member listed) and closes the list at once, and the next
// line goes to that member.
TEST_F(ChatRoomRun, EnterWithTheTargetsOpenSaysTheLineAndDownChoosesTheNextTarget) {
  LogIn();
  ASSERT_NE(Member(2, "mei").Enter(), 0);
  EnterByMenu();
  WhenMembers("me and mei listed", 2);
  Do("a line typed, the targets opened", [this] {
    m_nOwnKey = Room()->GetOwnKey();
    ASSERT_EQ(Room()->Targets().GetCurSel(), 0) << "everyone";
    Room()->Editor().SetText("hello");
    const RECT& drop = *Room()->Targets().GetButton()->GetRect();
    Click(POINT{(drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2});
  });
  When("the targets open", [] { return Room()->Targets().IsDropped(); }, [this] { Key(DIK_RETURN); });
  When("the line said", Net([this] { return SentTexts().size() == 1; }), [this] {
    EXPECT_EQ(SentTexts()[0].text, "hello");
    EXPECT_EQ(SentTexts()[0].target, -1) << "to everyone";
    EXPECT_TRUE(Room()->Targets().IsDropped()) << "Enter chose nothing";
    EXPECT_EQ(Room()->Targets().GetCurSel(), 0);
    Key(DIK_DOWN);
  });
  When("the next target chosen", [] { return !Room()->Targets().IsDropped(); }, [this] {
    EXPECT_EQ(Room()->Targets().GetCurSel(), 1);
    EXPECT_EQ(std::string(Room()->Targets().GetLBText(1)), Room()->Members().Row(0)->GetName());
    Room()->Editor().SetText("psst");
    Key(DIK_RETURN);
  });
  When("the line to that member", Net([this] { return SentTexts().size() == 2; }), [this] {
    EXPECT_EQ(SentTexts()[1].text, "psst");
    EXPECT_EQ(SentTexts()[1].target, Room()->Members().Row(0)->GetMemberKey());
  });
  RunScript();
}

TEST_F(ChatRoomRun, AMembersInvitationsMakeItsRowHopOnceAndExpireBackHome) {
  LogIn();
  RoomMemberDouble& bob = EnterBesideBob();
  POINT home{};
  Do("two fight invitations", [this, &bob, &home] {
    m_nOwnKey = Room()->GetOwnKey();
    home = Room()->Members().Row(RowOf("bob"))->GetHome();
    EXPECT_FALSE(Room()->Members().Row(RowOf("bob"))->IsHopping());
    bob.Invite(m_nOwnKey, false);
    bob.Invite(m_nOwnKey, false);
    bob.Say(-1, "marker");  // after both on the same link
  });
  WhenLines("the marker", 1);
  Do("one entry", [] {
    CChatRoomUserListBoxItem* row = Room()->Members().Row(RowOf("bob"));
    ASSERT_EQ(row->GetInvitationCount(), 1);
    EXPECT_EQ(row->GetPending()[0].state, 2);
    EXPECT_TRUE(row->IsHopping());
  });
  When("the row hops", [&home] {
    CChatRoomUserListBoxItem* row = Room()->Members().Row(RowOf("bob"));
    return row->GetFace().GetX() != home.x || row->GetFace().GetY() != home.y;
  });
  Do("unanswered for 30000 frames", [] {
    CChatRoomUserListBoxItem* row = Room()->Members().Row(RowOf("bob"));
    int ms = 0;
    for (int i = 0; i < CChatRoomUserListBoxItem::kInvitationLifeFrames; ++i) row->Update(&ms);
  });
  When("gone", [] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 0; }, [&home] {
    CChatRoomUserListBoxItem* row = Room()->Members().Row(RowOf("bob"));
    EXPECT_FALSE(row->IsHopping());
    EXPECT_EQ(row->GetFace().GetX(), home.x);
    EXPECT_EQ(row->GetFace().GetY(), home.y);
    Room()->EndDialog(0);
  });
  RunScript();
}


// The colour dialog reached by the room's colour button, clicked throughout: the
// swatches show the defaults, a swatch opens the plate, the plate keeps still
// between its cells and closes unchanged outside its picture, OK saves the five
// settings and colours the room, Back changes nothing.
TEST_F(ChatRoomRun, TheColourDialogIsClickedAndOnlyOkSavesTheColours) {
  LogIn();
  EnterByMenu();
  WhenMembers("me", 1);
  const auto dialog = [] { return dynamic_cast<CSetColorDlg*>(g_DialogList.GetTop()); };
  const auto plate = [] { return dynamic_cast<CColorPlate*>(g_DialogList.GetTop()); };
  const auto icon = [](int number) {
    static const char* const kNames[] = {"", "hong", "jiu", "liu", "huang", "lan", "zi", "zhong", "hui", "hei"};
    return std::string("netd\\net\\single\\liaotian\\icon-") + kNames[number] + ".bmp";
  };
  const auto centre = [](const C_BaseWnd& w) { return POINT{w.m_nX + w.m_nWidth / 2, w.m_nY + w.m_nHeight / 2}; };
  const auto openDialog = [this, centre] {
    Do("the colour button", [this, centre] { Click(centre(Room()->ColorButton())); });
  };
  // Clicks swatch k (from 0); the plate opens beside it.
  const auto openPlate = [this, dialog, plate, centre](int k) {
    When("the dialog", [dialog] { return dialog() != nullptr; },
         [this, dialog, centre, k] { Click(centre(dialog()->Swatch(k))); });
    When("the plate", [plate] { return plate() != nullptr; });
  };
  const auto cell = [](CColorPlate* p, int number) {
    const RECT& r = p->GetCells()[static_cast<std::size_t>(number - 1)];
    return POINT{r.left + 2, r.top + 2};
  };
  const auto fileBytes = [] {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile("ColorSet", bytes);
    return bytes;
  };

  openDialog();
  When("the dialog", [dialog] { return dialog() != nullptr; }, [dialog, icon] {
    EXPECT_EQ(dialog()->GetSettings(), kDefaultChatColors);
    for (int k = 0; k < kChatColorSettings; ++k)
      EXPECT_EQ(dialog()->Swatch(k).GetFileName(), icon(kDefaultChatColors[static_cast<std::size_t>(k)])) << k;
  });
  openPlate(1);
  Do("between the cells", [this, plate] {
    const RECT& first = plate()->GetCells()[0];
    Click(POINT{first.left - 1, first.top - 1});
  });
  Do("still open: pick yellow", [this, plate, cell] {
    ASSERT_NE(plate(), nullptr);
    Click(cell(plate(), 4));
  });
  When("the plate closed", [dialog] { return dialog() != nullptr; }, [dialog, icon] {
    EXPECT_EQ(dialog()->GetSettings(), (ChatColorSettings{9, 4, 7, 6, 2}));
    EXPECT_EQ(dialog()->Swatch(1).GetFileName(), icon(4));
  });
  openPlate(2);
  Do("outside the plate", [this, plate] {
    const C_DXBitmap& picture = plate()->GetPicture();
    Click(POINT{picture.GetX() + picture.m_nWidth + 5, picture.GetY() + 2});
  });
  When("the plate closed unchanged", [dialog] { return dialog() != nullptr; }, [this, dialog, icon] {
    EXPECT_EQ(dialog()->GetSettings(), (ChatColorSettings{9, 4, 7, 6, 2}));
    EXPECT_EQ(dialog()->Swatch(2).GetFileName(), icon(7));
    EXPECT_FALSE(plat::FileExists("ColorSet"));
    // Near OK's corner, beside swatch 5.
    Click(POINT{dialog()->OkButton().GetX() + 5, dialog()->OkButton().GetY() + 5});
  });
  When("OK closed the dialog", [] { return Room() != nullptr; }, [fileBytes] {
    EXPECT_EQ(fileBytes(), WriteColorSet({9, 4, 7, 6, 2}));
    EXPECT_EQ(fileBytes().size(), kColorSetSize);
    EXPECT_EQ(Room()->GetColorSettings(), (ChatColorSettings{9, 4, 7, 6, 2}));
    EXPECT_EQ(Room()->NoticeColor(), g_aChatColors[9]);
    EXPECT_EQ(Room()->OwnTextColor(), g_aChatColors[4]);
    EXPECT_EQ(Room()->OtherTextColor(), g_aChatColors[7]);
    EXPECT_EQ(Room()->OwnSegmentColor(), g_aChatColors[6]);
    EXPECT_EQ(Room()->OtherSegmentColor(), g_aChatColors[2]);
    EXPECT_EQ(plat::ListDirectory("*ColorSet*"), std::vector<std::string>{"ColorSet"});  // no temporary left
  });
  // Back after a pick leaves the room and the file as they were.
  openDialog();
  openPlate(0);
  Do("pick blue", [this, plate, cell] { Click(cell(plate(), 5)); });
  When("the pick shown", [dialog] { return dialog() != nullptr && dialog()->GetSettings()[0] == 5; },
       [this, dialog, centre] { Click(centre(dialog()->BackButton())); });
  When("Back closed the dialog", [] { return Room() != nullptr; }, [fileBytes] {
    EXPECT_EQ(fileBytes(), WriteColorSet({9, 4, 7, 6, 2}));
    EXPECT_EQ(Room()->GetColorSettings(), (ChatColorSettings{9, 4, 7, 6, 2}));
    EXPECT_EQ(Room()->NoticeColor(), g_aChatColors[9]);
    Room()->EndDialog(0);
  });
  RunScript();
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
}

// bob invites to a fight and a trade; the first click opens the fight invitation,
// and the trade clicked while it is open is refused through the room. Accepting
// asks bob over a new link with the player's record while the waiting dialog
// runs; bob's refusal closes it with bob's name (whatever name it carries) and the
// link. A refusal with no
// waiting dialog changes nothing; a second acceptance ends with the link lost.
TEST_F(ChatRoomRun, AFightInvitationIsAskedForOverANewLinkAndRefused) {
  LogIn();
  RoomMemberDouble& bob = Member(3, "bob");
  ASSERT_NE(bob.Enter(), 0);
  const WORD bobPort = bob.ListenForLink();
  GetNetSettings().nDirectLinkPort = bobPort;  // where the player's link goes
  EnterByMenu();
  WhenMembers("me and bob", 2);
  Do("two invitations", [this, &bob, bobPort] {
    m_nOwnKey = Room()->GetOwnKey();
    bob.Invite(m_nOwnKey, false, bobPort);
    bob.Invite(m_nOwnKey, true, bobPort);
  });
  When("queued", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 2; }),
       [this] { ClickRow("bob"); });
  When("the fight invitation", [] { return Top<CInviteDlg>() != nullptr; }, [this] {
    EXPECT_EQ(Top<CInviteDlg>()->Message().GetText(), "bob invites you to fight");
    EXPECT_EQ(g_nChatModal, 2);
    // The trade invitation, clicked while the player is not free (the room is under the dialog).
    CChatRoomUserListBox& members = Panel().m_pChatRoom->Members();
    ASSERT_EQ(members.GetItemCount(), 2);
    const int bob = members.Row(0)->GetName() == "bob" ? 0 : 1;
    members.OnItemClick(bob);
    EXPECT_EQ(members.Row(bob)->GetInvitationCount(), 0);
  });
  When("the trade refused through the room", Net([this] { return FromPlayer(QEM_ROOM_TRADEREFUSE) == 1; }), [] {
    Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT);
  });
  When("waiting", [] { return Top<CWaitForMsgDlg>() != nullptr; }, [] {
    EXPECT_EQ(Top<CWaitForMsgDlg>()->Text().GetText(), "Waiting for the fight");
  });
  When("the request over the link", Net([&bob] { return bob.LinkCountOf(QEM_FIGHT_REQUEST) == 1; }), [this, &bob] {
    QEMGAMEMSG_FIGHT_Request request;
    const std::vector<BYTE> got = bob.LinkMessages()[0];
    ASSERT_TRUE(QEMGAMEMSG_FIGHT_Request::Read(got.data(), got.size(), request));
    EXPECT_EQ(request.sender.userId, 1u);
    EXPECT_EQ(NetFieldText(request.sender.name), "tester1");
    EXPECT_EQ(request.record, OwnPlayerRecord());
    EXPECT_EQ(FromPlayer(QEM_ROOM_FIGHTREFUSE), 0u);
    // In another name: the box names the member asked over the link.
    QEMMSG_SENDER other = bob.Sender();
    std::snprintf(other.name, sizeof(other.name), "mallory");
    bob.SendOnLink(RoomLinkSender(QEM_FIGHT_REFUSE, other));
  });
  When("refused", Net([] { return Room() != nullptr; }), [] {
    EXPECT_TRUE(Shown("bob left the fight"));
    EXPECT_EQ(Room()->Members().m_pWaitDlg, nullptr);
  });
  When("the link closed", Net([&bob] { return bob.LinkClosedByGame(); }), [this, &bob, bobPort] {
    // A refusal with no waiting dialog: nothing happens.
    ShownMessages().clear();
    const std::vector<BYTE> late = RoomLinkSender(QEM_TRADE_REFUSE, bob.Sender());
    Room()->Members().OnOpenedLinkMessage(late.data(), late.size());
    EXPECT_TRUE(ShownMessages().empty());
    EXPECT_EQ(Top<CChatRoom>(), Room());
    bob.Invite(m_nOwnKey, false, bobPort);
  });
  When("invited again", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("asked again on a second link", Net([&bob] {
         return bob.LinkCount() == 2 && bob.LinkCountOf(QEM_FIGHT_REQUEST) == 1 && Top<CWaitForMsgDlg>() != nullptr;
       }),
       [&bob] { bob.CloseLink(); });
  When("the link lost", Net([] { return Room() != nullptr; }), [] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(Room()->Members().IsFree(), 1);
    Room()->EndDialog(0);
  });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The player invites bob to trade and mei to fight from the member menu; bob
// connects to the player's link server and asks; the answer dialog starts the
// trade, which runs over the link to the exchange. Meanwhile only what answers an
// invitation waits in a row. Then bob asks and cancels while the answer dialog is
// open, and asks and drops the link.
TEST_F(ChatRoomRun, ATradeRequestOnTheAcceptedLinkIsStartedAndTraded) {
  GivePlayerCards();
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  RoomMemberDouble& nine = Member(9, "nine");  // not in the room
  SOCKADDR_IN game{};
  CTradeDlg* trade = nullptr;
  Do("invite bob and mei", [this] {
    m_nOwnKey = Room()->GetOwnKey();
    Room()->Members().OnMenuCommand(1113, RowOf("bob"));
    Room()->Members().OnMenuCommand(1112, RowOf("mei"));
  });
  When("both invited", Net([&bob, &mei] {
         return bob.CountOf(QEM_ROOM_TRADEINVITE) == 1 && mei.CountOf(QEM_ROOM_FIGHTINVITE) == 1;
       }),
       [&bob, &game] {
    game = bob.LastInvitationAddress();
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(RecordAsk());  // the player's record, asked over the link
    bob.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, bob.Sender()));
  });
  // The record went out before the dialog opened; it reaches bob in its own time.
  When("the answer dialog, and the record at bob",
       Net([&bob] { return Top<CInviteReturnDlg>() != nullptr && bob.LinkCountOf(QEM_FIGHT_RECORD) == 1; }), [&bob] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->Message().GetText(), "bob accepted the trade");
    QEMGAMEMSG_FIGHT_Record record;
    record.profile = FightRecordOf(bob.Sender(), 12);
    bob.SendOnLink(record.Write());
  });
  When("bob's record in the dialog", Net([] { return Top<CInviteReturnDlg>()->HasRecord() != 0; }), [] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->GetRecord().level, 12);
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START);
  });
  NetLinkId tradeLink = kNoNetLink;
  When("the trade", [&trade] { return (trade = Top<CTradeDlg>()) != nullptr; },
       [this, &trade, &mei, &nine, &game, &tradeLink] {
    EXPECT_TRUE(IsAcceptedLink(trade->GetLink()));
    tradeLink = trade->GetLink();
    EXPECT_TRUE(Panel().GetNetManager()->GetTCPServer().IsLinkBusy(trade->GetLink()))
        << "the trade's link is spared while quiet";
    // Requests while the player trades: mei's fight request waits in her row (one
    // whose record does not hold is refused), her trade request, which answers no
    // invitation, is refused, and so are a stranger's.
    ASSERT_TRUE(mei.ConnectLink(game));
    mei.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, mei.Sender()));
    mei.SendOnLink(FightRequestOf(mei.Sender(), false));
    mei.SendOnLink(FightRequestOf(mei.Sender(), true));
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, nine.Sender()));
    nine.SendOnLink(FightRequestOf(nine.Sender(), true));
    // Card 2 dragged from the list onto the first slot.
    UINT flags = 0;
    POINT down{150, 370}, up{150, 160};
    trade->OnLButtonDown(&flags, &down);
    trade->OnLButtonUp(&flags, &up);
    ASSERT_NE(trade->OwnSlot(0), nullptr);
  });
  When("the refusals", Net([&nine, &mei] {
         return nine.LinkCountOf(QEM_FIGHT_REFUSE) == 1 && mei.LinkCountOf(QEM_FIGHT_REFUSE) == 1;
       }),
       [this, &nine, &mei] {
    EXPECT_EQ(nine.LinkCountOf(QEM_TRADE_REFUSE), 1u);
    EXPECT_NE(RunLogText().find("card 999"), std::string::npos);
    const std::vector<BYTE> refusal = nine.LinkMessages()[0];
    EXPECT_EQ(refusal.size(), static_cast<std::size_t>(QEMGAMEMSG_Sender::kSize));
    EXPECT_EQ(mei.LinkCountOf(QEM_TRADE_REFUSE), 1u);
    CChatRoomUserListBoxItem* row = RowNamed("mei");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetInvitationCount(), 1);
    EXPECT_EQ(row->GetPending()[0].state, 3);
    QEMGAMEMSG_FIGHT_Request sent;
    const std::vector<BYTE> bytes = FightRequestOf(mei.Sender(), true);
    ASSERT_TRUE(QEMGAMEMSG_FIGHT_Request::Read(bytes.data(), bytes.size(), sent));
    EXPECT_EQ(row->GetRequestRecord(), sent.record);
  });
  When("the start and the goods", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_GOODS) == 1; }), [&bob] {
    EXPECT_EQ(bob.LinkCountOf(QEM_TRADE_START), 1u);
    EXPECT_EQ(NetMsgType(bob.LinkMessages()[1].data()), QEM_TRADE_START);
    bob.SendOnLink(GoodsMsg(300, {TRADE_GOOD{999, 1}}));  // no such card: refused
    QEMMSG_CHAT_SessionText text;
    text.text = "deal?";
    bob.SendOnLink(text.Write());
  });
  When("bob's line", Net([&trade] { return !trade->History().empty(); }), [&trade, &bob] {
    EXPECT_EQ(trade->History().back(), "<bob>:deal?");
    EXPECT_EQ(trade->OtherSlot(0), nullptr) << "the unknown card was refused";
    bob.SendOnLink(GoodsMsg(300, {TRADE_GOOD{7, 21}}));
  });
  When("bob's goods", Net([&trade] { return trade->OtherSlot(0) != nullptr; }), [&trade] {
    EXPECT_EQ(trade->GetOtherOffer(), 300);
    trade->ReadyButton().SetCheck(TRUE);
    Press(trade, CTradeDlg::IDC_READY);
  });
  When("ready sent", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_READY) == 1; }),
       [&bob] { bob.SendOnLink(ByteMsg(QEM_TRADE_READY, 1)); });
  When("traded", Net([] { return Room() != nullptr; }), [this, &tradeLink] {
    // bob's link is still open: its silence counts again now that the trade is over.
    EXPECT_FALSE(Panel().GetNetManager()->GetTCPServer().IsLinkBusy(tradeLink));
    EXPECT_TRUE(Shown("Trade done"));
    EXPECT_EQ(g_MainNpc.GetMoney(), 1300);
    std::vector<int> cards;
    for (const CCardCalcData& c : g_MainNpc.m_aCard) cards.push_back(c.GetCardIndex());
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 2), 0) << "the own card left";
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 7), 1) << "bob's arrived";
    EXPECT_EQ(Room()->Members().m_bBusy, 0);
    EXPECT_EQ(Room()->Members().m_pTradeDlg, nullptr);
  });
  When("the confirmation", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_CONFIRM) == 1; }), [&bob] {
    EXPECT_EQ(bob.LinkMessages().back()[8], 1);
    // bob's own confirmation finds the trade over; bob then drops the link.
    bob.SendOnLink(ByteMsg(QEM_TRADE_CONFIRM, 1));
    bob.CloseLink();
  });
  Do("a closed link after the trade shows nothing", [&bob, &game] {
    EXPECT_EQ(Room()->Members().m_pTradeDlg, nullptr);
    ShownMessages().clear();
    // Asked again, then cancelled while the answer dialog is open.
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, bob.Sender()));
  });
  When("the answer dialog again", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [&bob] { bob.SendOnLink(RoomLinkSender(QEM_TRADE_CANCELREQUEST, bob.Sender())); });
  When("cancelled", Net([] { return Room() != nullptr; }), [] { EXPECT_TRUE(Shown("bob left the trade")); });
  When("the cancelled link closed", Net([&bob] { return bob.LinkClosedByGame(); }), [&bob, &game] {
    ShownMessages().clear();
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, bob.Sender()));
  });
  When("the answer dialog once more", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [&bob] { bob.CloseLink(); });
  When("the link lost", Net([] { return Room() != nullptr; }), [this] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(FromPlayer(QEM_ROOM_TRADEREFUSE), 0u);
    // mei's request, kept in her row.
    ClickRow("mei");
  });
  When("mei's fight request", [] { return Top<CInviteReturnDlg>() != nullptr; }, [&mei] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->Message().GetText(), "mei accepted the fight");
    mei.SendOnLink(RoomLinkSender(QEM_FIGHT_CANCELREQUEST, mei.Sender()));
  });
  When("mei cancelled", Net([] { return Room() != nullptr; }), [] {
    EXPECT_TRUE(Shown("mei left the fight"));
    EXPECT_EQ(Room()->Members().Row(RowOf("mei"))->GetInvitationCount(), 0);
  });
  When("mei's link closed", Net([&mei] { return mei.LinkClosedByGame(); }), [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The invited side of a trade: bob's start on the player's link opens the trade
// as guest over that link; bob's line and goods arrive, the player's goods go out
// over the link, and bob dropping the link ends the trade with nothing exchanged.
TEST_F(ChatRoomRun, AnAcceptedTradeInvitationTradesAsGuestUntilTheLinkIsLost) {
  GivePlayerCards();
  LogIn();
  const WORD bobPort = EnterBesideListeningBob();
  RoomMemberDouble& bob = *m_pBob;
  CTradeDlg* trade = nullptr;
  Do("a trade invitation", [this, &bob, bobPort] {
    m_nOwnKey = Room()->GetOwnKey();
    bob.Invite(m_nOwnKey, true, bobPort);
  });
  When("queued", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the invitation", [] { return Top<CInviteDlg>() != nullptr; }, [] {
    EXPECT_EQ(Top<CInviteDlg>()->Message().GetText(), "bob invites you to trade");
    Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT);
  });
  When("asked over the link", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REQUEST) == 1; }), [&bob] {
    EXPECT_NE(Top<CWaitForMsgDlg>(), nullptr);
    EXPECT_EQ(Top<CWaitForMsgDlg>()->Text().GetText(), "Waiting for the trade");
    QEMMSG_HeaderOnly start;
    start.type = QEM_TRADE_START;
    bob.SendOnLink(start.Write());
  });
  When("the trade as guest", Net([&trade] { return (trade = Top<CTradeDlg>()) != nullptr; }), [this, &trade, &bob] {
    EXPECT_TRUE(trade->IsLinkMode());
    EXPECT_FALSE(IsAcceptedLink(trade->GetLink())) << "the player's own link";
    EXPECT_EQ(Panel().m_pChatRoom->Members().m_pWaitDlg, nullptr);
    EXPECT_EQ(Panel().m_pChatRoom->Members().m_bBusy, 1);
    QEMMSG_CHAT_SessionText text;
    text.text = "hi";
    bob.SendOnLink(text.Write());
    bob.SendOnLink(GoodsMsg(300, {TRADE_GOOD{7, 21}}));
    UINT flags = 0;
    POINT down{150, 370}, up{150, 160};
    trade->OnLButtonDown(&flags, &down);
    trade->OnLButtonUp(&flags, &up);
  });
  When("both goods", Net([&trade, &bob] { return trade->OtherSlot(0) != nullptr && bob.LinkCountOf(QEM_TRADE_GOODS) == 1; }),
       [&trade, &bob] {
         EXPECT_EQ(trade->History().back(), "<bob>:hi");
         bob.CloseLink();
       });
  When("the link lost", Net([] { return Room() != nullptr; }), [] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_FALSE(Shown("Trade done"));
    EXPECT_EQ(Room()->Members().m_pTradeDlg, nullptr);
    EXPECT_EQ(Room()->Members().m_bBusy, 0);
    Room()->EndDialog(0);
  });
  RunScript();
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000);
  EXPECT_EQ(g_MainNpc.m_aCard.size(), 3u);
  EXPECT_EQ(g_nChatModal, 0);
}

// The player trades as guest with bob over the link the player opened; bob sends
// the start of another trade, or of a battle, and closes the link at once. The
// start waits behind the trade's dialog; the close ends the trade with one 704,
// and the start then opens nothing on the closed link: no battle screen that waits
// for a host who is gone, no empty trade. The room answers after both: a line said
// reaches bob, and Leave leaves.
TEST_F(ChatRoomRun, AStartThatCameBeforeTheTradesLinkClosedOpensNothing) {
  LogIn();
  PrepareBattle(false);
  const WORD bobPort = EnterBesideListeningBob();
  RoomMemberDouble& bob = *m_pBob;
  Do("the own key", [this] { m_nOwnKey = Room()->GetOwnKey(); });
  const auto lostShown = [] {
    return std::count_if(ShownMessages().begin(), ShownMessages().end(),
                         [](const ShownMessage& m) { return m.text == "The other player is gone"; });
  };
  struct Case {
    const char* what;
    SHORT start;
  };
  static constexpr Case kCases[] = {{"a trade's start", QEM_TRADE_START}, {"a battle's start", QEM_FIGHT_START}};
  std::size_t links = 0;
  for (const Case& c : kCases) {
    ++links;
    Do(std::string("bob invites to trade before ") + c.what,
       [this, &bob, bobPort] { bob.Invite(m_nOwnKey, true, bobPort); });
    When("queued", Net([] { return Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
         [this] { ClickRow("bob"); });
    When("the invitation", [] { return Top<CInviteDlg>() != nullptr; },
         [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
    When("asked over a new link",
         Net([&bob, links] { return bob.LinkCount() == links && bob.LinkCountOf(QEM_TRADE_REQUEST) == 1; }),
         [&bob] { bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_START, bob.Sender())); });
    When("the trade as guest", Net([] { return Top<CTradeDlg>() != nullptr; }), [&bob, &c] {
      ShownMessages().clear();
      bob.SendOnLink(SenderOnlyMsg(c.start, bob.Sender()));
      bob.CloseLink();
    });
    // The room stays on top for a few frames, or something opened after the loss:
    // that is ended, so that the run goes on.
    When("the trade over", Net([this, &lostShown, inRoom = 0]() mutable {
           const CTradeDlg* trade = Top<CTradeDlg>();
           inRoom = Room() != nullptr ? inRoom + 1 : 0;
           return inRoom > 3 || InBattle() || (trade && !trade->m_bEndModal && lostShown() > 0);
         }),
         [this, &c, &lostShown] {
           SCOPED_TRACE(c.what);
           EXPECT_FALSE(InBattle()) << "a battle screen opened on the closed link";
           EXPECT_EQ(Top<CTradeDlg>(), nullptr) << "a trade opened on the closed link";
           EXPECT_EQ(lostShown(), 1);
           if (InBattle()) m_pScreen->EndDialog(0);
           if (auto* trade = Top<CTradeDlg>()) trade->EndDialog(0);
         });
    When("back in the room", [] { return Room() != nullptr; }, [&c] {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(Members().m_bBusy, 0);
      EXPECT_EQ(Members().m_pFightScreen, nullptr);
    });
  }
  Do("say a line", [this] { SendByButton("still here?"); });
  When("bob hears it", Net([&bob] { return bob.CountOf(QEM_ROOM_TEXT) == 1; }),
       [this] { Click(POINT{Room()->LeaveButton().GetX() + 5, Room()->LeaveButton().GetY() + 5}); });
  When("left", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// A request that cannot be sent asks with 680: yes sends it again (here to where
// bob now listens) and waits, where the player's cancel goes over the link; any
// other answer gives up with nothing sent. The message box runs here, so it is
// answered.
TEST_F(ChatRoomRun, ARequestThatCannotBeSentIsRetriedOnYesOnly) {
  std::optional<BoxPicture> box;
  LogIn();
  RoomMemberDouble& bob = Member(3, "bob");
  ASSERT_NE(bob.Enter(), 0);
  const WORD bobPort = bob.ListenForLink();
  GetNetSettings().nDirectLinkPort = RoomLinkDeadPort();
  EnterByMenu();
  WhenMembers("me and bob", 2);
  const auto answerBox = [](int answer) { Top<CDXMessageBox>()->EndDialog(answer); };
  Do("a trade invitation", [this, &bob, bobPort, &box] {
    box.emplace();
    m_nOwnKey = Room()->GetOwnKey();
    bob.Invite(m_nOwnKey, true, bobPort);
  });
  When("queued", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("not sent: retry?", [] { return Top<CDXMessageBox>() != nullptr; }, [answerBox, bobPort] {
    EXPECT_EQ(ShownMessages().back().text, "No answer. Retry?");
    GetNetSettings().nDirectLinkPort = bobPort;
    answerBox(6);
  });
  When("waiting", [] { return Top<CWaitForMsgDlg>() != nullptr; });
  When("the request", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REQUEST) == 1; }),
       [] { Press(Top<CWaitForMsgDlg>(), CWaitForMsgDlg::IDC_CANCEL); });
  When("the cancel over the link", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_CANCELREQUEST) == 1; }),
       [this, &bob, bobPort] {
         EXPECT_EQ(Room()->Members().IsFree(), 1);
         GetNetSettings().nDirectLinkPort = RoomLinkDeadPort();
         bob.Invite(m_nOwnKey, false, bobPort);
       });
  When("a fight invitation", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the fight invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("not sent again", [] { return Top<CDXMessageBox>() != nullptr; }, [answerBox] { answerBox(7); });
  When("given up", [] { return Room() != nullptr; }, [&bob] {
    EXPECT_EQ(bob.LinkCountOf(QEM_FIGHT_REQUEST), 0u);
    EXPECT_EQ(Room()->Members().m_pWaitDlg, nullptr);
    EXPECT_EQ(Room()->Members().IsFree(), 1);
    Room()->EndDialog(0);
  });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The game closes the room's link under the player: a burst of bob's lines, more
// than the game lets wait at once, comes while the player's frames stand still (and
// the link waits for them no time at all).
// Until that close reaches the room, a line the player says stays in the editor,
// and a trade with bob starts nothing (no invitation can go, so nothing listens for
// its answer). Then the room ends as leaving it does, and 680's box asks over the
// board whether to try again: yes enters the room again.
TEST_F(ChatRoomRun, ARoomWhoseLinkTheGameClosesEndsWithTheRetryBoxWhoseYesEntersAgain) {
  std::optional<BoxPicture> box;
  LogIn();
  RoomMemberDouble& bob = EnterBesideBob();
  Do("bob's burst while the frames stand still", [this, &bob, &box] {
    box.emplace();
    m_nOwnKey = Room()->GetOwnKey();
    QEMMSG_ROOM_Text line;
    line.senderKey = bob.Key();
    line.text = "burst";
    CChatRoomClient& link = Panel().GetNetManager()->GetChatRoom();
    GetNetSettings().dwLinkWindowStallMs = 0;
    ASSERT_TRUE(m_pRoomServer->FloodUntil(m_nOwnKey, line.Write(), [&link] { return !link.IsConnected(); }))
        << "the game kept the link";
    Room()->Editor().SetText("unsent");
    Press(Room(), CChatRoom::IDC_SEND);
    EXPECT_EQ(Room()->Editor().GetText(), "unsent") << "the line that did not go stays";
    Room()->Members().OnMenuCommand(1113, RowOf("bob"));
    EXPECT_EQ(Panel().GetNetManager()->GetTCPServer().GetListenPort(), 0) << "nothing listens for an answer";
  });
  When("680's box", [] { return Top<CDXMessageBox>() != nullptr; }, [this] {
    EXPECT_EQ(ShownMessages().back().text, "No answer. Retry?");
    EXPECT_EQ(Panel().m_pChatRoom, nullptr) << "the room ended";
    EXPECT_EQ(g_nChatModal, 0);
    EXPECT_EQ(FromPlayer(QEM_ROOM_TRADEINVITE), 0u);
    EXPECT_EQ(m_pRoomServer->CountOf(QEM_ROOM_ENTER), 2u) << "bob's entry and the player's";
    Top<CDXMessageBox>()->EndDialog(6);
  });
  WhenMembers("in the room again", 2);
  Do("entered again", [this] {
    EXPECT_EQ(m_pRoomServer->CountOf(QEM_ROOM_ENTER), 3u) << "the player's second entry";
    EXPECT_NE(Room()->GetOwnKey(), m_nOwnKey) << "a new member of the room";
    EXPECT_EQ(Room()->Lines().GetItemCount(), 0);
    Room()->EndDialog(0);
  });
  RunScript();
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
  EXPECT_EQ(g_nChatModal, 0);
}

// The server's forced logout (0x213) ends whatever community dialog the session has
// open, a found player's profile over the search it was opened from as well, the
// room with whatever its member list opened over it, and its box shows over the
// board at once: the player closes nothing to see it.
TEST_F(ChatRoomRun, AForcedLogoutEndsTheOpenCommunityDialogsAndTellsAtOnce) {
  const auto openSearch = [this] { Do("the search", [this] { Press(&Panel(), CChatInterface::IDC_SEARCH); }); };
  // bob stays in the room from one case to the next; the player enters it anew.
  const auto enterBesideBob = [this] {
    if (m_pBob == nullptr) {
      m_pBob = &Member(3, "bob");
      ASSERT_NE(m_pBob->Enter(), 0);
    }
    EnterByMenu();
    WhenMembers("me and bob", 2);
  };
  struct Case {
    const char* what;
    std::function<void()> open;  // the script's steps that open it
    std::function<bool()> opened;
  };
  const Case cases[] = {
      {"the search", openSearch, [] { return Top<CSearchDlg>() != nullptr; }},
      {"a found player's profile over the search",
       [this, openSearch] {
         openSearch();
         When("a player found", [] { return Top<CSearchDlg>() != nullptr; }, [] {
           QEMMSG_FRIEND_SearchResult found;
           found.total = 1;
           found.entries[0].userId = 7;
           std::snprintf(found.entries[0].name, sizeof(found.entries[0].name), "found");
           const std::vector<BYTE> bytes = found.Write();
           CSearchDlg* search = Top<CSearchDlg>();
           search->OnSearchResult(bytes.data(), bytes.size());
           search->OnRowDoubleClick(dynamic_cast<CSearchListItem*>(search->List().GetItem(0)));
         });
       },
       [] { return Top<CUserInfoDlg>() != nullptr; }},
      {"the chat room", [this] { EnterByMenu(); }, [] { return Room() != nullptr; }},
      {"a trade the room opened",
       [this] {
         // bob listens for the player's link, and stays in the room for the cases after.
         const WORD bobPort = EnterBesideListeningBob();
         TradeAsGuestWithBob(*m_pBob, bobPort);
       },
       [] { return Top<CTradeDlg>() != nullptr; }},
      {"a room member's profile",
       [this, enterBesideBob] {
         enterBesideBob();
         Do("bob's details", [] { Members().OnMenuCommand(1114, RowOf("bob")); });
       },
       [] { return Top<CUserInfoDlg>() != nullptr; }},
      {"the room's invitation dialog",
       [this, enterBesideBob] {
         enterBesideBob();
         Do("bob invites", [this] { m_pBob->Invite(Room()->GetOwnKey(), false); });
         When("queued", Net([] { return Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
              [this] { ClickRow("bob"); });
       },
       [] { return Top<CInviteDlg>() != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogIn();
    c.open();
    ExpectForcedLogoutTellsAtOnce(c.opened, [] { ASSERT_TRUE(s_pServer->SendForcedLogout(1)); });
    EXPECT_EQ(Panel().m_pChatRoom, nullptr);
    EXPECT_EQ(g_nChatModal, 0);
  }
}

// The player as guest, all through the room: bob's fight invitation is clicked and
// accepted, the request with the player's record goes over a new link to bob's
// link side, which then plays the other program as host: its own engine fought
// the battle against that record first, and it replays the stream for the
// player's side as 0x40B, one batch after each of the screen's answers, and its
// end (0x402) at once after the last. The screen runs remote and its commands
// leave as 0x40A; the end applies bob's record, counts its code and closes the
// link. A second battle loses its link midway: 704, the screen's code 0, nothing
// counted.
TEST_F(ChatRoomRun, AnAcceptedFightInvitationIsFoughtAsGuestOverTheLink) {
  LogIn();
  PrepareBattle(true);
  const WORD bobPort = EnterBesideListeningBob();
  RoomMemberDouble& bob = *m_pBob;
  const auto received = [&bob] { return bob.LinkMessages(); };
  const auto send = [&bob](std::vector<BYTE> bytes) { bob.SendOnLink(bytes); };
  nettest::FightPeerDouble host(received, send);
  nettest::PinnedHostBattle battle;
  const NET_PLAYERRECORD before = OwnPlayerRecord();
  QEMGAMEMSG_Sender start;
  start.type = QEM_FIGHT_START;
  start.sender = bob.Sender();
  Do("a fight invitation", [this, &bob, bobPort] {
    m_nOwnKey = Room()->GetOwnKey();
    bob.Invite(m_nOwnKey, false, bobPort);
  });
  When("queued", Net([] { return Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the invitation", [] { return Top<CInviteDlg>() != nullptr; }, [] {
    EXPECT_EQ(Top<CInviteDlg>()->Message().GetText(), "bob invites you to fight");
    Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT);
  });
  When("asked over the link while waiting",
       Net([&bob] { return Top<CWaitForMsgDlg>() != nullptr && bob.LinkCountOf(QEM_FIGHT_REQUEST) == 1; }),
       [this, &bob, &battle, &host, &start, &before] {
         EXPECT_EQ(Top<CWaitForMsgDlg>()->Text().GetText(), "Waiting for the fight");
         QEMGAMEMSG_FIGHT_Request request;
         const std::vector<BYTE> got = bob.LinkMessages()[0];
         ASSERT_TRUE(QEMGAMEMSG_FIGHT_Request::Read(got.data(), got.size(), request));
         EXPECT_EQ(request.record, before);
         battle = nettest::PinHostBattle(request.record);
         ASSERT_FALSE(battle.stream.empty());
         ShownMessages().clear();  // what bob's own players said when made
         host.SetHostStream(battle.stream);
         // As a host does: the opening follows the start at once.
         bob.SendOnLink(start.Write());
         host.StepHost();
         // The end follows the last record at once, as the host's engine ends: the
         // screen is still showing the battle's close when it comes.
         m_Each = [&host, &bob, &battle] {
           if (host.Sent() < battle.stream.size() && host.StepHost())
             bob.SendOnLink(nettest::FightEndMessage(battle.guestResult, battle.after));
         };
       });
  When("the battle", Net([this] { return InBattle(); }), [this] {
    EXPECT_EQ(m_pScreen->m_bRemote, 1);
    EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
    EXPECT_EQ(Panel().m_pChatRoom->Members().m_pWaitDlg, nullptr);
    EXPECT_EQ(Panel().m_pChatRoom->Members().m_bBusy, 1);
    EXPECT_EQ(Panel().m_pChatRoom->Members().m_bHost, 0);
    EXPECT_EQ(Fights(), 0);
  });
  When("back in the room", Net([] { return Room() != nullptr; }), [this, &battle] {
    // The screen showed bob's stream through the room: the player's side as it left.
    EXPECT_EQ(m_pScreen->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].m_nHP, battle.after.m_nCurHP);
  });
  When("counted", Net([] { return Fights() == 1; }), [this, &battle] {
    m_Each = nullptr;
    EXPECT_EQ(m_pScreen->m_bRemote, 0);
    EXPECT_EQ(g_MainNpc.m_nNetWins, battle.guestResult == FIGHT_RESULT_WON ? 1 : 0);
    EXPECT_EQ(g_MainNpc.GetCurHP(), battle.after.m_nCurHP);
    EXPECT_EQ(g_MainNpc.m_nExp, battle.after.m_nExp);
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_GE(m_pBoard->m_nStatusUpdates, 1);
  });
  When("the link closed by the player", Net([&bob] { return bob.LinkClosedByGame(); }), [this, &bob, &host, bobPort] {
    // The screen's own commands went to bob as fighter 1; nothing went as host data.
    bool endWait = false, actionDone = false;
    for (const FightBytes& c : host.GameCommands(QEM_FIGHT_GUESTDATA)) {
      FIGHTCOMMAND h;
      ASSERT_TRUE(ReadFightHeader(c.data(), c.size(), h));
      EXPECT_EQ(h.m_nFighter, 1);
      endWait = endWait || h.m_nType == FIGHTCOMMAND_TYPE_EndWait;
      actionDone = actionDone || h.m_nType == FIGHTCOMMAND_TYPE_ActionDone;
    }
    EXPECT_TRUE(endWait);
    EXPECT_TRUE(actionDone);
    EXPECT_EQ(bob.LinkCountOf(QEM_FIGHT_HOSTDATA), 0u);
    EXPECT_EQ(bob.LinkCountOf(QEM_FIGHT_END), 0u);
    EXPECT_TRUE(ShownMessages().empty());
    // The second battle.
    bob.Invite(m_nOwnKey, false, bobPort);
  });
  When("queued again", Net([] { return Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the second invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("asked over a second link", Net([&bob] {
         return bob.LinkCount() == 2 && bob.LinkCountOf(QEM_FIGHT_REQUEST) == 1 && Top<CWaitForMsgDlg>() != nullptr;
       }),
       [&bob, &start] { bob.SendOnLink(start.Write()); });
  When("the second battle", Net([this] { return InBattle(); }), [this, &bob] {
    m_pScreen->m_nResult = -1;  // the first run's code goes
    bob.CloseLink();
  });
  When("the link lost", Net([] { return Room() != nullptr; }), [this] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(m_pScreen->m_nResult, 0) << "the screen's run ended with 0";
    EXPECT_EQ(m_pScreen->m_bRemote, 0);
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_EQ(Members().m_pFightScreen, nullptr);
    EXPECT_EQ(Fights(), 1);
    Room()->EndDialog(0);
  });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The player as host, all through the room: the player invites bob from the
// member menu; bob connects to the player's link server and asks with its record
// (0x404); the answer dialog's start sends 0x405 and the battle runs on the board's
// screen over that accepted link, bob playing guest (it escapes when it may act):
// the records for bob's side leave as 0x40B, the player's own come back through
// the loopback, bob's commands act as fighter 1, and the end (0x402) carries bob's
// result and record; the player counts its own. A link bob drops afterwards shows
// nothing; a second battle whose link bob drops ends with 704 and code 0, and so
// does a third that bob's cancel reaches after the player's start.
TEST_F(ChatRoomRun, AFightRequestOnTheAcceptedLinkIsHostedOverIt) {
  LogIn();
  PrepareBattle(false);
  RoomMemberDouble& bob = EnterBesideBob();
  SOCKADDR_IN game{};
  const auto received = [&bob] { return bob.LinkMessages(); };
  const auto send = [&bob](std::vector<BYTE> bytes) { bob.SendOnLink(bytes); };
  nettest::FightPeerDouble guest(received, send);
  Do("invite bob to fight", [this] {
    m_nOwnKey = Room()->GetOwnKey();
    Room()->Members().OnMenuCommand(1112, RowOf("bob"));
  });
  When("bob invited", Net([&bob] { return bob.CountOf(QEM_ROOM_FIGHTINVITE) == 1; }), [&bob, &game] {
    game = bob.LastInvitationAddress();
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(FighterRequestOf(bob.Sender()));
  });
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->Message().GetText(), "bob accepted the fight");
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START);
  });
  NetLinkId battleLink = kNoNetLink;
  When("the battle", [this] { return InBattle(); }, [this, &guest, &battleLink] {
    CChatRoomUserListBox& members = Panel().m_pChatRoom->Members();
    battleLink = members.m_BattleLink;
    EXPECT_EQ(m_pScreen->m_bOnlineHost, 1);
    EXPECT_EQ(members.m_bHost, 1);
    EXPECT_EQ(members.m_bBusy, 1);
    ASSERT_NE(members.m_pOpponent, nullptr);
    EXPECT_EQ(members.m_pOpponent->GetCurMV(), 0);
    EXPECT_EQ(g_MainNpc.GetCurMV(), 0);
    ASSERT_NE(members.m_pFightEngine, nullptr);
    EXPECT_EQ(members.m_pFightEngine->GetTimeLimit(), CFightManager::NO_LIMIT);
    EXPECT_TRUE(Panel().GetNetManager()->GetTCPServer().IsLinkBusy(members.m_BattleLink))
        << "the battle's link is spared while quiet";
    m_Each = [&guest] { guest.PlayGuest(); };
  });
  When("back in the room", Net([] { return Room() != nullptr; }), [this, &battleLink] {
    m_Each = nullptr;
    // bob's link is still open: its silence counts again now that the battle is over.
    EXPECT_TRUE(Panel().GetNetManager()->GetTCPServer().IsLinkOpen(battleLink));
    EXPECT_FALSE(Panel().GetNetManager()->GetTCPServer().IsLinkBusy(battleLink));
    EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_EQ(Members().m_pOpponent, nullptr);
    EXPECT_EQ(Members().m_pFightScreen, nullptr);
    EXPECT_EQ(m_pScreen->FightManager()->Role(1), nullptr) << "the deleted opponent is not kept";
    EXPECT_EQ(g_MainNpc.m_nNetWins, 1);
    EXPECT_EQ(g_MainNpc.m_nNetLosses, 0);
    EXPECT_GE(m_pBoard->m_nStatusUpdates, 1);
  });
  When("the end at bob", Net([&bob] { return bob.LinkCountOf(QEM_FIGHT_END) == 1; }), [&bob, &guest] {
    const std::vector<std::vector<BYTE>> got = bob.LinkMessages();
    // The start, then the battle, then its end.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(NetMsgType(got[0].data()), QEM_FIGHT_START);
    EXPECT_EQ(NetMsgType(got.back().data()), QEM_FIGHT_END);
    QEMGAMEMSG_FIGHT_End end;
    ASSERT_TRUE(QEMGAMEMSG_FIGHT_End::Read(got.back().data(), got.back().size(), end));
    EXPECT_EQ(got.back().size(), 328u);
    EXPECT_EQ(end.result, FIGHT_RESULT_ESCAPED);
    NetFightData record;
    std::string why;
    EXPECT_TRUE(CheckPeerPlayerRecord(end.record, record, &why)) << why;
    // Only records for bob's screen came over the link: one opening, bob's escape in them.
    std::size_t openings = 0;
    bool escaped = false;
    for (const FightBytes& r : guest.HostRecords()) {
      if (FightSetData data; data.Read(r.data(), r.size())) {
        ++openings;
        EXPECT_EQ(data.m_nFighter, 1);
      }
      if (CFightCommand_AttackAction a; a.Read(r.data(), r.size()) && a.m_nFighter == 1 &&
                                        a.m_byCode == FIGHT_ACTION_ESCAPE && a.m_byDetail == 1)
        escaped = true;
    }
    EXPECT_EQ(openings, 1u);
    EXPECT_TRUE(escaped) << "bob's escape acted as fighter 1";
    bob.CloseLink();  // the guest's side closes after the end
  });
  Do("a closed link after the battle shows nothing", [&bob, &game] {
    ShownMessages().clear();
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(FighterRequestOf(bob.Sender()));
  });
  When("asked again", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [] {
    EXPECT_TRUE(ShownMessages().empty());
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START);
  });
  When("the second battle", [this] { return InBattle(); }, [this, &bob] {
    m_pScreen->m_nResult = -1;  // the first run's code goes
    bob.CloseLink();
  });
  When("the link lost", Net([] { return Room() != nullptr; }), [this, &bob, &game] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(m_pScreen->m_nResult, 0) << "the screen's run ended with 0";
    EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_EQ(Members().m_pOpponent, nullptr);
    EXPECT_EQ(Fights(), 1);
    // bob's cancel crosses the player's start: the player closes the link, and so
    // the battle on it ends.
    ShownMessages().clear();
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(FighterRequestOf(bob.Sender()));
  });
  When("asked a third time", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  When("the third battle", [this] { return InBattle(); }, [this, &bob] {
    m_pScreen->m_nResult = -1;
    bob.SendOnLink(RoomLinkSender(QEM_FIGHT_CANCELREQUEST, bob.Sender()));
  });
  When("the cancelled battle over", Net([] { return Room() != nullptr; }), [this] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(m_pScreen->m_nResult, 0) << "the screen's run ended with 0";
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_EQ(Members().m_pOpponent, nullptr);
    EXPECT_EQ(Fights(), 1);
  });
  When("the cancelled link closed", Net([&bob] { return bob.LinkClosedByGame(); }), [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}


// Requests wait for the player as long as it takes: bob's in the answer dialog and
// mei's, which came meanwhile, in her row. Forty seconds on, beyond the thirty a
// quiet link is given, both links are open: bob's trade starts on his and mei's
// fight request is still there to be answered over hers.
TEST_F(ChatRoomRun, WaitingRequestsKeepTheirLinksBeyondThirtySeconds) {
  GivePlayerCards();
  GetNetSettings().dwAgingWakeMs = 20;
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  RoomMemberDouble& nine = Member(9, "nine");  // not in the room: asks for a record
  CTCPServer& links = Panel().GetNetManager()->GetTCPServer();
  SOCKADDR_IN game{};
  Do("invite mei and bob", [] { InviteMeiAndBob(true); });
  BobAndThenMeiAsk(bob, mei, true, 1, game, FightRequestOf(mei.Sender(), true));
  When("mei's request in her row", Net([this] { return EntriesOf("mei") == 1; }), [&] {
    EXPECT_TRUE(links.IsLinkBusy(Top<CInviteReturnDlg>()->GetLink()));
    EXPECT_TRUE(links.IsLinkBusy(RowNamed("mei")->GetLink(0)));
    plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs + 10000);
    // What the link server does on waking comes before what it then reads.
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(RecordAsk());
  });
  When("nine answered", Net([&nine] { return nine.LinkCountOf(QEM_FIGHT_RECORD) == 1; }), [] {
    EXPECT_FALSE(Shown("The other player is gone"));
    ASSERT_NE(Top<CInviteReturnDlg>(), nullptr) << "bob's request was cut off";
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START);
  });
  When("the trade", [] { return Top<CTradeDlg>() != nullptr; }, [] { Press(Top<CTradeDlg>(), CTradeDlg::IDC_LEAVE); });
  When("bob's start", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_START) == 1 && Room() != nullptr; }),
       [this, &bob] {
         EXPECT_FALSE(bob.LinkClosedByGame());
         ASSERT_NE(RowNamed("mei"), nullptr);
         ASSERT_EQ(RowNamed("mei")->GetInvitationCount(), 1) << "mei's request was dropped";
         ClickRow("mei");
       });
  When("mei's answer dialog", [] { return Top<CInviteReturnDlg>() != nullptr; },
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL); });
  When("refused over mei's link", Net([&mei] { return mei.LinkCountOf(QEM_FIGHT_REFUSE) == 1; }),
       [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// Refusals that the room passes on count only for an invitation the player sent to
// that member, of that kind, once: bob's before any invitation, mei's in her own
// name or bob's for another kind show nothing; bob's refusal of the fight shows one
// box, and a second one nothing.
TEST_F(ChatRoomRun, RelayedRefusalsCountOnlyForAnInvitationSentToThatMember) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  const auto refusal = [this](RoomMemberDouble& from, bool trade) {
    QEMMSG_ROOM_Refuse m;
    m.type = trade ? QEM_ROOM_TRADEREFUSE : QEM_ROOM_FIGHTREFUSE;
    m.target = m_nOwnKey;
    m.sender = from.Sender();
    return m.Write();
  };
  constexpr const char* kWhy = "no invitation to that member is out";
  Do("refusals of nothing", [&] {
    m_nOwnKey = Room()->GetOwnKey();
    bob.SendToRoom(refusal(bob, false));
    bob.SendToRoom(refusal(bob, true));
  });
  When("dropped", Net([] { return RunLogLimitedCount(kWhy) == 2; }), [] {
    EXPECT_TRUE(ShownMessages().empty());
    Room()->Members().OnMenuCommand(1112, RowOf("bob"));
  });
  When("bob invited", Net([&bob] { return bob.CountOf(QEM_ROOM_FIGHTINVITE) == 1; }), [&] {
    mei.SendToRoom(refusal(mei, false));
    bob.SendToRoom(refusal(bob, true));
    bob.SendToRoom(refusal(bob, false));
    bob.SendToRoom(refusal(bob, false));
  });
  When("taken", Net([] { return RunLogLimitedCount(kWhy) == 5 && !ShownMessages().empty(); }), [] {
    std::vector<std::string> boxes;
    for (const ShownMessage& m : ShownMessages()) boxes.push_back(m.text);
    EXPECT_EQ(boxes, std::vector<std::string>{ChatTextWithName(703, "bob")});
    Room()->EndDialog(0);
  });
  RunScript();
}

// An address that a member's room invitation names is a peer of the session only
// once the player accepted that invitation, and only while the link to it is open:
// not the third address of an invitation the player refused, not the inviter's
// before the acceptance or after its link closed.
TEST_F(ChatRoomRun, AnInvitersAddressIsAPeerOnlyWhileTheAcceptedInvitationsLinkIsOpen) {
  LogIn();
  RoomMemberDouble& bob = Member(3, "bob");
  ASSERT_NE(bob.Enter(), 0);
  const WORD bobPort = bob.ListenForLink();
  GetNetSettings().nDirectLinkPort = bobPort;
  const WORD thirdPort = RoomLinkDeadPort();
  const SOCKADDR_IN third = plat::MakeSockAddr(plat::AddressFromDotted(nettest::kPlayerHost), thirdPort);
  const SOCKADDR_IN inviter = plat::MakeSockAddr(plat::AddressFromDotted(nettest::kPlayerHost), bobPort);
  EnterByMenu();
  WhenMembers("me and bob", 2);
  Do("a trade invitation naming a third address", [this, &bob, thirdPort] {
    m_nOwnKey = Room()->GetOwnKey();
    bob.Invite(m_nOwnKey, true, thirdPort);
  });
  When("queued", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }), [&] {
    EXPECT_FALSE(Panel().IsSessionPeer(third)) << "named in an invitation";
    ClickRow("bob");
  });
  When("the trade invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE); });
  When("refused", [] { return Room() != nullptr; }, [&] {
    EXPECT_FALSE(Panel().IsSessionPeer(third)) << "named in a refused invitation";
    bob.Invite(m_nOwnKey, false, bobPort);
  });
  When("the fight invitation queued", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [&] {
         EXPECT_FALSE(Panel().IsSessionPeer(inviter)) << "not accepted yet";
         ClickRow("bob");
       });
  When("the fight invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("asked over the link", Net([&bob] { return bob.LinkCountOf(QEM_FIGHT_REQUEST) == 1; }), [&] {
    EXPECT_TRUE(Panel().IsSessionPeer(inviter)) << "accepted, its link open";
    EXPECT_FALSE(Panel().IsSessionPeer(third));
    bob.SendOnLink(RoomLinkSender(QEM_FIGHT_REFUSE, bob.Sender()));
  });
  When("the link closed", Net([&bob] { return bob.LinkClosedByGame() && Room() != nullptr; }), [&] {
    EXPECT_FALSE(Panel().IsSessionPeer(inviter)) << "its link closed";
    Room()->EndDialog(0);
  });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// bob's link side takes the player's link and never reads it, asking for the
// player's record while the player waits for the trade he invited to. The game's
// answers fill the link: the player's cancel closes it at once whether the cancel
// could go or not, and without a cancel the game closes it once bob has taken
// nothing for the stall time, the waiting dialog ending with the player told that
// the other player is gone. Either way bob, when he reads, finds the stream ended.
// bob asks only while none of the answers waits to go out, and while the window
// has taken all but a few of his requests: however the machine runs the game's
// threads, the link comes near neither its bound of records on their way to the
// window nor its bound of bytes waiting to go out, and only the stall or the
// cancel can end it.
class DeafInviterRun : public ChatRoomRun, public ::testing::WithParamInterface<bool> {
 protected:
  // bob's requests: those he sent, and those that have reached the window.
  std::size_t m_nAsked = 0, m_nTaken = 0;
};

TEST_P(DeafInviterRun, ALinkTheInviterDoesNotReadEndsAndThePlayerIsTold) {
  const bool bCancel = GetParam();
  GetNetSettings().dwLinkSendStallMs = bCancel ? 600000 : 300;
  // Once bob stops asking, no answer wakes the link's network thread to look at the
  // bytes waiting: it wakes by itself this often.
  GetNetSettings().dwAgingWakeMs = 20;
  LogIn();
  RoomMemberDouble& bob = Member(3, "bob");
  ASSERT_NE(bob.Enter(), 0);
  nettest::DeafPeer deaf(nettest::kPlayerHost);
  GetNetSettings().nDirectLinkPort = deaf.Port();
  EnterByMenu();
  WhenMembers("me and bob", 2);
  CTCPClient& link = g_NetState.m_pNetManager.load()->GetTCPClient();
  m_pBoard->m_Intercept = [this](UINT msg, WPARAM channel, LPARAM record) {
    if (msg != MSG_NET || channel != NET_CHANNEL_OPENED || record == 0) return false;
    const BYTE* got = reinterpret_cast<const NET_LINKPACKET*>(record)->pMsg;
    if (got != nullptr && NetMsgType(got) == QEM_FIGHT_RECORDREQUEST) ++m_nTaken;
    return false;
  };
  // Sixteen requests at a time, at most a quarter of the link's bound of them on
  // their way to the window.
  constexpr std::size_t kLot = 16;
  const auto ask = [&] {
    if (link.OutgoingBytes() > 0 || m_nAsked - m_nTaken + kLot > CTCPClient::kMostHeld / 4) return;
    std::vector<BYTE> lot;
    for (std::size_t i = 0; i < kLot; ++i) lot = nettest::Concat({lot, RecordAsk()});
    deaf.Send(lot);
    m_nAsked += kLot;
  };
  std::chrono::steady_clock::time_point cancelled;
  Do("a trade invitation", [this, &bob, &deaf] {
    m_nOwnKey = Room()->GetOwnKey();
    bob.Invite(m_nOwnKey, true, deaf.Port());
  });
  When("queued", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("waiting on the link bob took", Net([&deaf] { return Top<CWaitForMsgDlg>() != nullptr && deaf.Accept(0); }));
  if (bCancel) {
    When("answers wait on the link", Net([&] {
           ask();
           return link.OutgoingBytes() > 0;
         }),
         [&cancelled] {
           cancelled = std::chrono::steady_clock::now();
           Press(Top<CWaitForMsgDlg>(), CWaitForMsgDlg::IDC_CANCEL);
         });
  }
  When("the wait over", Net([&] {
         if (Top<CWaitForMsgDlg>() != nullptr) ask();
         return Room() != nullptr && !link.IsConnected();
       }),
       [&] {
         if (bCancel) {
           EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
           EXPECT_TRUE(ShownMessages().empty()) << "the player's own cancel";
         } else {
           EXPECT_TRUE(Shown("The other player is gone"));
           EXPECT_NE(RunLogText().find("Link closed: its peer took none of the bytes"), std::string::npos);
         }
         EXPECT_EQ(Room()->Members().m_pWaitDlg, nullptr);
         EXPECT_EQ(Room()->Members().IsFree(), 1);
         EXPECT_EQ(link.OutgoingBytes(), 0u);
         EXPECT_TRUE(deaf.ReadToEnd(10000)) << "the stream did not end";
         Room()->EndDialog(0);
       });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, DeafInviterRun, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Cancelled" : "Stalled"); });

// A request kept in a member's row belongs to its link: when the link closes, by
// the member (while the answer dialog of its other request is open) or by the game
// (a cancel on it in another member's name, which leaves that member's request
// alone), the row drops the request. A newcomer's link, to which the system may
// give the closed link's socket, gets nothing meant for the member: clicking the
// row then only chooses the member to talk to.
TEST_F(ChatRoomRun, ARowsRequestEndsWithItsLinkAndNothingReachesANewcomer) {
  GivePlayerCards();
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  RoomMemberDouble& nine = Member(9, "nine");  // not in the room: the newcomer
  SOCKADDR_IN game{};
  int frames = 0;
  // The newcomer's link, taken once the game has answered on it; then mei's row is
  // clicked, and whatever it opens is answered as the player would. The newcomer
  // then asks again: the game's second answer follows on the link whatever the
  // click sent there, so once it came, the click has had its chance.
  const auto newcomerAndClick = [&](const std::string& what) {
    When(what + ": the newcomer answered", Net([&nine] { return nine.LinkCountOf(QEM_FIGHT_RECORD) == 1; }),
         [this, &frames] {
           frames = 0;
           ClickRow("mei");
         });
    When(what + ": clicked", [&frames] { return ++frames > 10; }, [&nine] {
      if (auto* answer = Top<CInviteReturnDlg>()) Press(answer, CInviteReturnDlg::IDC_START);
      nine.SendOnLink(RecordAsk());
    });
    When(what + ": nothing for the newcomer", Net([&nine] {
           return nine.LinkCountOf(QEM_FIGHT_RECORD) == 2 || nine.LinkCountOf(QEM_TRADE_START) > 0;
         }),
         [&nine, what] {
      SCOPED_TRACE(what);
      EXPECT_EQ(nine.LinkCountOf(QEM_TRADE_START), 0u);
      EXPECT_EQ(Top<CTradeDlg>(), nullptr);
      const char* target = Room()->Targets().GetLBText(Room()->Targets().GetCurSel());
      EXPECT_STREQ(target ? target : "", "mei") << "the click chose mei to talk to";
      if (auto* trade = Top<CTradeDlg>()) Press(trade, CTradeDlg::IDC_LEAVE);
    });
  };

  // By the member: mei's fight request is in its answer dialog, her trade request
  // over the same link in her row; she drops the link.
  Do("invite mei", [] {
    Room()->Members().OnMenuCommand(1112, RowOf("mei"));
    Room()->Members().OnMenuCommand(1113, RowOf("mei"));
  });
  When("mei invited", Net([&mei] {
         return mei.CountOf(QEM_ROOM_FIGHTINVITE) == 1 && mei.CountOf(QEM_ROOM_TRADEINVITE) == 1;
       }),
       [&mei, &game] {
         game = mei.LastInvitationAddress();
         ASSERT_TRUE(mei.ConnectLink(game));
         mei.SendOnLink(FightRequestOf(mei.Sender(), true));
       });
  When("mei's fight answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [&mei] { mei.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, mei.Sender())); });
  When("her trade request in her row", Net([this] { return EntriesOf("mei") == 1; }), [&mei] { mei.CloseLink(); });
  When("her link lost", Net([] { return Room() != nullptr; }), [this, &nine, &game] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(EntriesOf("mei"), 0) << "the closed link's request stayed in the row";
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(RecordAsk());
  });
  newcomerAndClick("closed by mei");

  // By the game: bob's trade request is in its answer dialog, mei's in her row; a
  // cancel in bob's name comes over mei's link.
  When("back in the room", [] { return Room() != nullptr; }, [&nine] {
    nine.CloseLink();
    InviteMeiAndBob(false);
  });
  BobAndThenMeiAsk(bob, mei, false, 2, game, RoomLinkSender(QEM_TRADE_REQUEST, mei.Sender()));
  When("mei's request in her row", Net([this] { return EntriesOf("mei") == 1; }),
       [&mei, &bob] { mei.SendOnLink(RoomLinkSender(QEM_TRADE_CANCELREQUEST, bob.Sender())); });
  When("mei's link closed by the game", Net([&mei] { return mei.LinkClosedByGame(); }), [this, &nine, &game] {
    ASSERT_NE(Top<CInviteReturnDlg>(), nullptr) << "a cancel from another link ended bob's request";
    EXPECT_EQ(Top<CInviteReturnDlg>()->PeerName(), "bob");
    EXPECT_EQ(EntriesOf("mei"), 0) << "the closed link's request stayed in the row";
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(RecordAsk());
  });
  When("nine answered beside bob's dialog", Net([&nine] { return nine.LinkCountOf(QEM_FIGHT_RECORD) == 1; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL); });
  When("bob refused", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REFUSE) == 1 && Room() != nullptr; }));
  newcomerAndClick("closed by the game");
  When("done", [] { return Room() != nullptr; }, [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// A fight record the room passes on reaches only the invitation dialog that asked
// that member for it, once for each time it asked: mei's record in bob's name
// before the dialog asked, her own while it asks bob, and one in bob's name after
// bob's answer are dropped; bob's answer shows in the viewer and stays.
TEST_F(ChatRoomRun, ARoomFightRecordReachesOnlyTheInvitationThatAskedThatMember) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  const auto record = [this](const QEMMSG_SENDER& named, int level) { return RoomFightRecord(named, level); };
  constexpr const char* kWhy = "no record was asked of that member through the room";
  CInviteDlg* invitation = nullptr;
  Do("bob invites", [this, &bob] {
    m_nOwnKey = Room()->GetOwnKey();
    bob.Invite(m_nOwnKey, false);
  });
  When("queued", Net([this] { return EntriesOf("bob") == 1; }), [this] { ClickRow("bob"); });
  When("the invitation", [&invitation] { return (invitation = Top<CInviteDlg>()) != nullptr; },
       [&] { mei.SendToRoom(record(bob.Sender(), 98)); });
  When("dropped, nothing asked", Net([] { return RunLogLimitedCount(kWhy) == 1; }), [&invitation] {
    EXPECT_FALSE(invitation->HasRecord());
    Press(invitation, CInviteDlg::IDC_RECORD);
  });
  When("asked through the room",
       Net([&bob] { return bob.CountOf(QEM_ROOM_FIGHTRECORDREQUEST) == 1 && Top<CUserFightData>() != nullptr; }),
       [&] { mei.SendToRoom(record(mei.Sender(), 98)); });
  When("mei's own dropped", Net([] { return RunLogLimitedCount(kWhy) == 2; }), [&] {
    EXPECT_FALSE(invitation->HasRecord());
    bob.SendToRoom(record(bob.Sender(), 12));
  });
  When("bob's record", Net([&invitation] { return invitation->HasRecord() != 0; }), [&] {
    EXPECT_EQ(invitation->GetRecord().level, 12);
    EXPECT_NE(Top<CUserFightData>()->LevelText().find("12"), std::string::npos);
    mei.SendToRoom(record(bob.Sender(), 98));
  });
  When("one in bob's name after his dropped", Net([] { return RunLogLimitedCount(kWhy) == 3; }), [&invitation] {
    EXPECT_EQ(invitation->GetRecord().level, 12);
    EXPECT_NE(Top<CUserFightData>()->LevelText().find("12"), std::string::npos);
    Top<CUserFightData>()->EndDialog(0);
  });
  When("back at the invitation", [&invitation] { return Top<CInviteDlg>() == invitation; },
       [&invitation] { Press(invitation, CInviteDlg::IDC_REFUSE); });
  When("refused", [] { return Room() != nullptr; }, [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// What a busy player keeps in a row is the invited member's own: a request in mei's
// id with another name is refused and not kept, her own is; a cancel in her name
// on another link leaves it; and when mei leaves the room, her link's busy mark
// goes with her row.
TEST_F(ChatRoomRun, ARowKeepsOnlyItsMembersOwnRequestAndItsMarkLeavesWithTheMember) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  RoomMemberDouble& nine = Member(9, "nine");  // not in the room
  CTCPServer& links = Panel().GetNetManager()->GetTCPServer();
  SOCKADDR_IN game{};
  NetLinkId meiLink = kNoNetLink;
  QEMMSG_SENDER mallory = mei.Sender();
  std::snprintf(mallory.name, sizeof(mallory.name), "mallory");
  Do("invite mei and bob", [] { InviteMeiAndBob(false); });
  BobAndThenMeiAsk(bob, mei, false, 1, game, RoomLinkSender(QEM_TRADE_REQUEST, mallory));
  When("the other name refused", Net([&mei] { return mei.LinkCountOf(QEM_TRADE_REFUSE) == 1; }), [this, &mei] {
    EXPECT_EQ(EntriesOf("mei"), 0);
    mei.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, mei.Sender()));
  });
  When("her own kept", Net([this] { return EntriesOf("mei") == 1; }), [this, &nine, &mei, &game, &links, &meiLink] {
    meiLink = RowNamed("mei")->GetLink(1);
    EXPECT_TRUE(links.IsLinkBusy(meiLink));
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(RoomLinkSender(QEM_TRADE_CANCELREQUEST, mei.Sender()));
  });
  When("nine's link closed", Net([&nine] { return nine.LinkClosedByGame(); }), [this, &mei, &links, &meiLink] {
    EXPECT_EQ(EntriesOf("mei"), 1) << "cancelled from another link";
    EXPECT_TRUE(links.IsLinkBusy(meiLink));
    mei.Leave();
  });
  When("mei left", Net([this] { return Panel().m_pChatRoom->Members().GetItemCount() == 2; }), [&links, &meiLink, &mei] {
    EXPECT_FALSE(mei.LinkClosedByGame());
    EXPECT_TRUE(links.IsLinkOpen(meiLink));
    EXPECT_FALSE(links.IsLinkBusy(meiLink)) << "her link is still marked";
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
  });
  When("bob refused", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REFUSE) == 1 && Room() != nullptr; }),
       [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The player trades as guest with bob; bob sends nine more trade starts on the same
// link. The first finds the player busy: it closes the link, which ends the trade
// with one 704, and opens nothing; the rest came over a link the game has closed
// and open nothing either. No trade follows in the room, which answers.
TEST_F(ChatRoomRun, MoreStartsDuringARoomTradeCloseItsLinkAndOpenNoOtherTrade) {
  LogIn();
  const WORD bobPort = EnterBesideListeningBob();
  RoomMemberDouble& bob = *m_pBob;
  int moreTrades = 0;
  TradeAsGuestWithBob(bob, bobPort);
  When("the trade as guest", Net([] { return Top<CTradeDlg>() != nullptr; }), [&bob] {
    ShownMessages().clear();
    for (int i = 0; i < 9; ++i) bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_START, bob.Sender()));
  });
  // A trade that shows once the link is closed is one more: counted, and ended.
  When("the link closed and the room on top a while", Net([&bob, &moreTrades, inRoom = 0]() mutable {
         if (auto* trade = Top<CTradeDlg>(); trade && !trade->m_bEndModal && bob.LinkClosedByGame()) {
           ++moreTrades;
           trade->EndDialog(0);
         }
         inRoom = Room() != nullptr ? inRoom + 1 : 0;
         return bob.LinkClosedByGame() && inRoom > 10;
       }),
       [this] {
         EXPECT_EQ(std::count_if(ShownMessages().begin(), ShownMessages().end(),
                                 [](const ShownMessage& m) { return m.text == "The other player is gone"; }),
                   1);
         EXPECT_EQ(Members().m_bBusy, 0);
         SendByButton("still here?");
       });
  When("bob hears it", Net([&bob] { return bob.CountOf(QEM_ROOM_TEXT) == 1; }), [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(moreTrades, 0);
  EXPECT_EQ(g_nChatModal, 0);
}

// While the player trades as guest with bob, mei sends 600 trade invitations through
// the room, more than the room's link lets wait. Each marks her row as it comes,
// none waits behind the trade: the room's link stays, mei's line after them shows
// while the trade runs, and after the trade the room answers.
TEST_F(ChatRoomRun, RoomInvitationsDuringATradeMarkTheRowAndLeaveTheRoomsLink) {
  LogIn();
  m_pMei = &Member(2, "mei");
  ASSERT_NE(m_pMei->Enter(), 0);
  RoomMemberDouble& mei = *m_pMei;
  m_pBob = &Member(3, "bob");
  ASSERT_NE(m_pBob->Enter(), 0);
  RoomMemberDouble& bob = *m_pBob;
  const WORD bobPort = bob.ListenForLink();
  GetNetSettings().nDirectLinkPort = bobPort;
  EnterByMenu();
  WhenMembers("me, mei and bob", 3);
  const auto roomHas = [this](const std::string& text) {
    CChatRoom* room = Panel().m_pChatRoom;
    for (int i = 0; room && i < room->Lines().GetItemCount(); ++i)
      if (auto* line = dynamic_cast<C_DXStaticText*>(room->Lines().GetItem(i)); line && line->GetText().find(text) != std::string::npos)
        return true;
    return false;
  };
  TradeAsGuestWithBob(bob, bobPort);
  When("the trade as guest", Net([] { return Top<CTradeDlg>() != nullptr; }), [this, &mei] {
    ShownMessages().clear();
    for (int i = 0; i < 600; ++i) mei.Invite(m_nOwnKey, true, 9);
    mei.Say(-1, "after the invitations");
  });
  When("mei's line in the room behind the trade", Net([&roomHas] { return roomHas("after the invitations"); }), [this] {
    EXPECT_NE(Top<CTradeDlg>(), nullptr) << "the trade still runs";
    EXPECT_GE(RowNamed("mei")->GetInvitationCount(), 1);
    EXPECT_TRUE(Panel().GetNetManager()->GetChatRoom().IsConnected());
    Press(Top<CTradeDlg>(), CTradeDlg::IDC_LEAVE);
  });
  When("back in the room", [] { return Room() != nullptr; }, [this, &mei] {
    EXPECT_TRUE(ShownMessages().empty()) << ShownMessages().front().text;
    m_nMeiTexts = mei.CountOf(QEM_ROOM_TEXT);
    SendByButton("still here?");
  });
  When("mei hears it", Net([this, &mei] { return mei.CountOf(QEM_ROOM_TEXT) > m_nMeiTexts; }),
       [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// In the room, the player answers a stranger's trade request (Cancel, or Start),
// and the answer goes by UDP to a game that does not acknowledge it: the game waits
// for the acknowledgement without a frame, its whole 18 s on the game's clock, while
// bob sends 1,000 room invitations, more than the room's link lets wait for the
// window. The real wait is held open until the script has seen the link at its
// bound and the link's thread has looked at the window after each step of the
// clock; then the stranger's late 'F' ends it, as the game's own giving up would.
// The room stays: no retry box, and a line the player says afterwards reaches bob.
TEST_F(ChatRoomRun, TheGamesWaitForAnAcknowledgementDoesNotCostTheRoom) {
  struct Case {
    std::string what;
    int button;
    SHORT answer;
  };
  const Case cases[] = {{"Cancel", CInviteReturnDlg::IDC_CANCEL, QEM_TRADE_REFUSE},
                        {"Start", CInviteReturnDlg::IDC_START, QEM_TRADE_START}};
  // Far longer than the script needs, however loaded the machine: the stranger's
  // answer ends the wait, never its time.
  GetNetSettings().dwSendResultWaitMs = 60000;
  LogIn();
  // The room link's looks at whether the window has room: they come only while
  // records wait beyond the link's bound.
  const auto looks = std::make_shared<std::atomic<int>>(0);
  CChatRoomClient& roomLink = Panel().GetNetManager()->GetChatRoom();
  roomLink.SetAfterWindowLook([looks] { looks->fetch_add(1); });
  RoomMemberDouble& bob = EnterBesideBob();
  Do("in the room", [this] { m_nOwnKey = Room()->GetOwnKey(); });
  nettest::PlayerPeerDouble stranger(9, "nine");
  std::size_t bobTexts = 0;
  nettest::Datagram answer;
  int looksSeen = 0;
  // Two looks after the clock moved: the link's thread has seen the moved clock with
  // no frame between. A link that closed looks no more.
  const auto lookedTwice = [&looks, &looksSeen, &roomLink] {
    return Net([&looks, &looksSeen, &roomLink] { return looks->load() >= looksSeen + 2 || !roomLink.IsConnected(); });
  };
  const auto advance = [&looks, &looksSeen] {
    looksSeen = looks->load();
    plat::AdvanceVirtualClock(9000);
  };
  for (const Case& c : cases) {
    Do(c.what + ": the stranger asks", [&stranger, &c] {
      stranger.StopAcknowledging(c.answer);
      QEMMSG_SENDER sender{};
      sender.userId = stranger.Id();
      std::snprintf(sender.name, sizeof(sender.name), "%s", stranger.Name().c_str());
      stranger.SendMessage(s_pServer->AddressOf(1), SenderOnlyMsg(QEM_TRADE_REQUEST, sender));
    });
    When(c.what + ": the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
         [&c] { Press(Top<CInviteReturnDlg>(), c.button); });
    When(c.what + ": the answer sent, the game waiting", Net([&stranger, &c, &answer] {
           for (const nettest::Datagram& d : stranger.Received())
             if (NetMsgType(d.bytes.data()) == c.answer) {
               answer = d;
               return true;
             }
           return false;
         }),
         [this, &bob, &looks, &looksSeen] {
           looksSeen = looks->load();
           for (int i = 0; i < 1000; ++i) bob.Invite(m_nOwnKey, true, 9);
         });
    // The window takes nothing while the game waits: the room's records pile up
    // until the link's bound (some of them may have reached the panel's own queue
    // first) and then stand still, the link waiting for the window and reading no
    // further (its thread looks at the window again and again).
    When(c.what + ": the room's link at its bound",
         Net([&looks, &looksSeen, last = std::size_t{0}, lastLooks = 0]() mutable {
           const std::size_t queued = plat::MainThreadQueue().Size();
           const int looked = looks->load();
           const bool still = queued == last && lastLooks > looksSeen && looked > lastLooks;
           last = queued;
           lastLooks = looked;
           return still;
         }),
         advance);
    When(c.what + ": the link looked at the clock", lookedTwice(), advance);
    When(c.what + ": the rest of the wait", lookedTwice(), [&stranger, &answer] {
      stranger.Acknowledge(answer.from, NetMsgSequence(answer.bytes.data()), NET_ACK_FAILED);
    });
    // Every record of bob's handled, none left in the panel's queues: the next case's
    // flood finds the link's whole bound free.
    When(c.what + ": the frames again", Net([this] {
           return plat::MainThreadQueue().Size() == 0 && Panel().GetQueue().empty() && Panel().GetHeldCount() == 0;
         }),
         [this, &c, &bob, &bobTexts] {
      for (const ShownMessage& m : ShownMessages()) EXPECT_NE(m.text, "No answer. Retry?") << c.what;
      EXPECT_TRUE(Panel().GetNetManager()->GetChatRoom().IsConnected()) << c.what;
      ASSERT_NE(Room(), nullptr) << c.what << ": the room ended";
      bobTexts = bob.CountOf(QEM_ROOM_TEXT);
      SendByButton("still here?");
    });
    When(c.what + ": bob hears the player", Net([&bob, &bobTexts] { return bob.CountOf(QEM_ROOM_TEXT) > bobTexts; }));
  }
  Do("out of the room", [] { Room()->EndDialog(0); });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The player waits for bob's answer to a room invitation and cancels as bob's start
// comes: the start has reached the game when the cancel is pressed. The cancel goes
// to bob, the link closes, and the start then opens nothing and shows nothing: no
// trade, no battle, no box. For a trade and for a battle.
TEST_F(ChatRoomRun, AStartThatCameAsThePlayerCancelledOpensAndShowsNothing) {
  LogIn();
  const WORD bobPort = EnterBesideListeningBob();
  RoomMemberDouble& bob = *m_pBob;
  LPARAM caught = 0;
  m_pBoard->m_Intercept = [&caught](UINT msg, WPARAM w, LPARAM l) {
    if (msg != MSG_NET || w != NET_CHANNEL_OPENED) return false;
    const BYTE* got = reinterpret_cast<const NET_LINKPACKET*>(l)->pMsg;
    if (got == nullptr || NetMsgLength(got) < QEMMSG_HEADER::kSize) return false;
    if (NetMsgType(got) != QEM_TRADE_START && NetMsgType(got) != QEM_FIGHT_START) return false;
    caught = l;
    return true;
  };
  Do("the own key", [this] { m_nOwnKey = Room()->GetOwnKey(); });
  bool opened = false;
  std::size_t links = 0;
  for (const bool bTrade : {true, false}) {
    ++links;
    const SHORT asked = bTrade ? QEM_TRADE_REQUEST : QEM_FIGHT_REQUEST;
    const SHORT cancelled = bTrade ? QEM_TRADE_CANCELREQUEST : QEM_FIGHT_CANCELREQUEST;
    Do("an invitation", [this, &bob, bobPort, bTrade] { bob.Invite(m_nOwnKey, bTrade, bobPort); });
    When("queued", Net([] { return Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
         [this] { ClickRow("bob"); });
    When("the invitation", [] { return Top<CInviteDlg>() != nullptr; },
         [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
    When("asked over a new link", Net([&bob, links, asked] { return bob.LinkCount() == links && bob.LinkCountOf(asked) == 1; }),
         [&bob, bTrade] { bob.SendOnLink(SenderOnlyMsg(bTrade ? QEM_TRADE_START : QEM_FIGHT_START, bob.Sender())); });
    When("the start at the game", Net([&caught] { return caught != 0; }), [this, &caught] {
      ShownMessages().clear();
      ASSERT_NE(Top<CWaitForMsgDlg>(), nullptr);
      Press(Top<CWaitForMsgDlg>(), CWaitForMsgDlg::IDC_CANCEL);
      UINT msg = MSG_NET;
      WPARAM w = NET_CHANNEL_OPENED;
      LPARAM l = caught;
      caught = 0;
      Panel().WindowProc(&msg, &w, &l);
    });
    When("cancelled and back in the room a while", Net([&bob, &opened, cancelled, inRoom = 0]() mutable {
           if (auto* trade = Top<CTradeDlg>(); trade && !trade->m_bEndModal) {
             opened = true;
             trade->EndDialog(0);
           }
           inRoom = Room() != nullptr ? inRoom + 1 : 0;
           return bob.LinkCountOf(cancelled) == 1 && bob.LinkClosedByGame() && inRoom > 10;
         }),
         [] {
           EXPECT_TRUE(ShownMessages().empty()) << ShownMessages().front().text;
           EXPECT_EQ(Members().m_bBusy, 0);
           EXPECT_EQ(Members().m_pFightScreen, nullptr);
         });
  }
  Do("leave", [] { Room()->EndDialog(0); });
  RunScript();
  m_pBoard->m_Intercept = nullptr;
  if (caught != 0) FreeNetDelivery(NET_CHANNEL_OPENED, caught);
  EXPECT_FALSE(opened) << "a trade opened on the cancelled link";
  EXPECT_EQ(g_nChatModal, 0);
}

// A trade the player left as guest keeps bob's link open. bob invites again, his
// new link side elsewhere, and sends a start on the old link, which reaches the
// game once the player has accepted and the game has closed the old link and
// opened the new one. That start came over the old link: it is freed and opens no
// trade over the new one, whose member never started one; the new link's own start
// then opens the trade.
TEST_F(ChatRoomRun, AStartOfTheOldLinkOpensNoTradeOnTheNewOne) {
  LogIn();
  const WORD bobPort = EnterBesideListeningBob();
  RoomMemberDouble& bob = *m_pBob;
  nettest::TcpListener second(nettest::kPlayerHost);
  LPARAM caught = 0;
  bool catching = false, early = false;
  m_pBoard->m_Intercept = [&caught, &catching](UINT msg, WPARAM w, LPARAM l) {
    if (!catching || msg != MSG_NET || w != NET_CHANNEL_OPENED) return false;
    const BYTE* got = reinterpret_cast<const NET_LINKPACKET*>(l)->pMsg;
    if (got == nullptr || NetMsgLength(got) < QEMMSG_HEADER::kSize || NetMsgType(got) != QEM_TRADE_START) return false;
    caught = l;
    catching = false;
    return true;
  };
  const auto secondGot = [&second](SHORT type) {
    if (second.Connections() == 0) return std::size_t{0};
    const auto all = nettest::SplitLinkMessages(second.Received(0));
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [type](const std::vector<BYTE>& m) { return NetMsgType(m.data()) == type; }));
  };
  TradeAsGuestWithBob(bob, bobPort);
  When("the trade as guest", Net([] { return Top<CTradeDlg>() != nullptr; }),
       [] { Press(Top<CTradeDlg>(), CTradeDlg::IDC_LEAVE); });
  When("left, the link kept", [] { return Room() != nullptr; }, [&bob, &catching] {
    EXPECT_FALSE(bob.LinkClosedByGame());
    catching = true;
    bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_START, bob.Sender()));
  });
  When("the old link's start at the game", Net([&caught] { return caught != 0; }), [this, &bob, &second] {
    GetNetSettings().nDirectLinkPort = second.Port();
    bob.Invite(m_nOwnKey, true, second.Port());
  });
  When("queued again", Net([] { return Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [this] { ClickRow("bob"); });
  When("the invitation again", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  // The old link's close reaches bob's end on a thread of its own, whenever it
  // does: it is waited for, not taken as read once the new link has asked.
  When("asked over the new link, the old one closed",
       Net([&secondGot, &bob] { return secondGot(QEM_TRADE_REQUEST) == 1 && bob.LinkClosedByGame(); }), [this, &caught] {
    ASSERT_NE(Top<CWaitForMsgDlg>(), nullptr);
    UINT msg = MSG_NET;
    WPARAM w = NET_CHANNEL_OPENED;
    LPARAM l = caught;
    caught = 0;
    Panel().WindowProc(&msg, &w, &l);
  });
  When("still waiting a while", [&early, n = 0]() mutable {
    if (auto* trade = Top<CTradeDlg>(); trade && !trade->m_bEndModal) {
      early = true;
      trade->EndDialog(0);
    }
    return ++n > 10;
  }, [&second, &bob] {
    EXPECT_NE(Top<CWaitForMsgDlg>(), nullptr);
    second.Send(0, SenderOnlyMsg(QEM_TRADE_START, bob.Sender()));
  });
  When("the new link's trade", Net([] { return Top<CTradeDlg>() != nullptr; }),
       [] { Press(Top<CTradeDlg>(), CTradeDlg::IDC_LEAVE); });
  When("back in the room", [] { return Room() != nullptr; }, [] { Room()->EndDialog(0); });
  RunScript();
  m_pBoard->m_Intercept = nullptr;
  if (caught != 0) FreeNetDelivery(NET_CHANNEL_OPENED, caught);
  EXPECT_FALSE(early) << "the old link's start opened a trade over the new link";
  EXPECT_EQ(g_nChatModal, 0);
}

// ---------------------------------------------------------------------------
// After the room: a member who accepted the player's invitation there asks over a
// link of its own once the player has left the room, and the friend list answers.

// bob and mei, invited to trade in the room, ask after the player left it. bob's
// request opens the answer dialog, and Start runs the trade as host over his link:
// his line and goods reach the trade, the player's goods reach him. Meanwhile, the
// player busy, mei's requests (a friend's: a trade and a fight, with her record)
// wait in her friend row, keeping their link, and nine's (no friend) is refused
// over his. bob then drops the link: the trade ends with 704. Clicked, mei's row
// opens each of her requests over her link, and Cancel refuses each over it.
TEST_F(ChatRoomRun, AfterTheRoomTheFriendListAnswersARequestOverItsLinkAndTradesAsHost) {
  GivePlayerCards();
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  RoomMemberDouble& nine = Member(9, "nine");  // not in the room, no friend
  CTCPServer& links = Panel().GetNetManager()->GetTCPServer();
  CFriendListBox& friends = Panel().GetFriendList();
  SOCKADDR_IN game{};
  CTradeDlg* trade = nullptr;
  Do("mei a friend, online at her address; mei and bob invited", [this, &mei] {
    Panel().AddFriendRow(mei.Sender(), -1);
    const SOCKADDR_IN at = mei.GameAddress();
    Panel().GetFriendList().UpdateOnline(mei.Sender().userId, 1, &at);
    InviteMeiAndBob(false);
  });
  When("both invited", Net([&bob, &mei] {
         return mei.CountOf(QEM_ROOM_TRADEINVITE) == 1 && bob.CountOf(QEM_ROOM_TRADEINVITE) == 1;
       }),
       [&bob, &game] {
         game = bob.LastInvitationAddress();
         Room()->EndDialog(0);
       });
  When("the room left", [this] { return Panel().m_pChatRoom == nullptr && g_DialogList.GetTop() == m_pBoard.get(); },
       [&bob, &game] {
         ASSERT_TRUE(bob.ConnectLink(game));
         bob.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, bob.Sender()));
       });
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [&friends, &links] {
    CInviteReturnDlg* answer = Top<CInviteReturnDlg>();
    EXPECT_EQ(answer->Message().GetText(), "bob accepted the trade");
    EXPECT_TRUE(answer->IsLink());
    EXPECT_EQ(friends.GetReturnDlg(), answer);
    EXPECT_TRUE(links.IsLinkBusy(answer->GetLink())) << "the request keeps its link while it waits";
    Press(answer, CInviteReturnDlg::IDC_START);
  });
  When("the trade", [&trade] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
    EXPECT_TRUE(trade->IsLinkMode());
    EXPECT_TRUE(IsAcceptedLink(trade->GetLink()));
    EXPECT_TRUE(links.IsLinkBusy(trade->GetLink()));
    EXPECT_EQ(friends.IsBusy(), 1);
    ASSERT_TRUE(mei.ConnectLink(game));
    mei.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, mei.Sender()));
    mei.SendOnLink(FightRequestOf(mei.Sender(), true));
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, nine.Sender()));
    // Card 2 dragged from the list onto the first slot.
    UINT flags = 0;
    POINT down{150, 370}, up{150, 160};
    trade->OnLButtonDown(&flags, &down);
    trade->OnLButtonUp(&flags, &up);
  });
  When("nine refused, mei's requests kept", Net([this, &nine] {
         return nine.LinkCountOf(QEM_TRADE_REFUSE) == 1 && FriendRow(2) && FriendRow(2)->GetPendingCount() == 2;
       }),
       [this, &links, &mei] {
         CFriendListItem* row = FriendRow(2);
         EXPECT_EQ(row->GetPending()[0].state, 1);
         EXPECT_EQ(row->GetPending()[1].state, 3);
         EXPECT_TRUE(IsAcceptedLink(row->GetLink(1)));
         EXPECT_EQ(row->GetLink(0), row->GetLink(1));
         EXPECT_TRUE(links.IsLinkBusy(row->GetLink(1))) << "the kept requests keep their link";
         QEMGAMEMSG_FIGHT_Request sent;
         const std::vector<BYTE> bytes = FightRequestOf(mei.Sender(), true);
         ASSERT_TRUE(QEMGAMEMSG_FIGHT_Request::Read(bytes.data(), bytes.size(), sent));
         EXPECT_EQ(row->GetRequestRecord(), sent.record);
         EXPECT_EQ(mei.LinkCount(), 1u);
         EXPECT_EQ(mei.LinkCountOf(QEM_TRADE_REFUSE) + mei.LinkCountOf(QEM_FIGHT_REFUSE), 0u);
       });
  When("the start and the goods at bob", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_GOODS) == 1; }), [&bob] {
    EXPECT_EQ(NetMsgType(bob.LinkMessages()[0].data()), QEM_TRADE_START);
    QEMMSG_CHAT_SessionText text;
    text.text = "deal?";
    bob.SendOnLink(text.Write());
    bob.SendOnLink(GoodsMsg(300, {TRADE_GOOD{7, 21}}));
  });
  When("bob's line and goods", Net([&trade] { return trade->OtherSlot(0) != nullptr; }), [&trade, &bob] {
    EXPECT_EQ(trade->History().back(), "<bob>:deal?");
    EXPECT_EQ(trade->GetOtherOffer(), 300);
    bob.CloseLink();
  });
  When("the link lost", Net([this] {
         return g_DialogList.GetTop() == m_pBoard.get() && Shown("The other player is gone");
       }),
       [&friends] {
         EXPECT_EQ(friends.GetTradeDlg(), nullptr);
         EXPECT_EQ(friends.IsBusy(), 0);
         friends.OnItemClick(friends.FindRow(2));
       });
  When("mei's trade answer dialog", [] { return Top<CInviteReturnDlg>() != nullptr; }, [] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->Message().GetText(), "mei accepted the trade");
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
  });
  When("the trade refused over mei's link", Net([this, &mei] {
         return mei.LinkCountOf(QEM_TRADE_REFUSE) == 1 && g_DialogList.GetTop() == m_pBoard.get();
       }),
       [&friends] { friends.OnItemClick(friends.FindRow(2)); });
  When("mei's fight answer dialog", [] { return Top<CInviteReturnDlg>() != nullptr; }, [] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->Message().GetText(), "mei accepted the fight");
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
  });
  When("the fight refused over mei's link", Net([&mei] { return mei.LinkCountOf(QEM_FIGHT_REFUSE) == 1; }),
       [this] { EXPECT_EQ(FriendRow(2)->GetPendingCount(), 0); });
  RunScript();
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000) << "nothing was exchanged";
  EXPECT_EQ(g_nChatModal, 0);
}

// bob, invited to fight in the room, asks after the player left it: Start hosts the
// battle over his link, his side playing the guest there; the end reaches him over
// it and the player's record counts the battle.
TEST_F(ChatRoomRun, AfterTheRoomTheFriendListHostsTheBattleOverTheRequestsLink) {
  LogIn();
  PrepareBattle(false);
  RoomMemberDouble& bob = EnterBesideBob();
  CFriendListBox& friends = Panel().GetFriendList();
  SOCKADDR_IN game{};
  nettest::FightPeerDouble guest([&bob] { return bob.LinkMessages(); },
                                 [&bob](std::vector<BYTE> bytes) { bob.SendOnLink(bytes); });
  Do("bob invited", [] { Room()->Members().OnMenuCommand(1112, RowOf("bob")); });
  When("the invitation at bob", Net([&bob] { return bob.CountOf(QEM_ROOM_FIGHTINVITE) == 1; }), [&bob, &game] {
    game = bob.LastInvitationAddress();
    Room()->EndDialog(0);
  });
  When("the room left", [this] { return Panel().m_pChatRoom == nullptr && g_DialogList.GetTop() == m_pBoard.get(); },
       [&bob, &game] {
         ASSERT_TRUE(bob.ConnectLink(game));
         bob.SendOnLink(FighterRequestOf(bob.Sender()));
       });
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->Message().GetText(), "bob accepted the fight");
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START);
  });
  When("the battle", [this] { return InBattle(); }, [this, &friends, &guest] {
    EXPECT_EQ(m_pScreen->m_bOnlineHost, 1);
    EXPECT_EQ(friends.IsHost(), 1);
    EXPECT_TRUE(Panel().GetNetManager()->GetTCPServer().IsLinkBusy(friends.m_BattleLink));
    m_Each = [&guest] { guest.PlayGuest(); };
  });
  When("back on the board", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }), [this, &friends] {
    m_Each = nullptr;
    EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
    EXPECT_EQ(friends.IsBusy(), 0);
    EXPECT_EQ(friends.m_pOpponent, nullptr);
    EXPECT_EQ(g_MainNpc.m_nNetWins, 1);
  });
  When("the end at bob", Net([&bob] { return bob.LinkCountOf(QEM_FIGHT_END) == 1; }), [&bob] {
    EXPECT_EQ(NetMsgType(bob.LinkMessages()[0].data()), QEM_FIGHT_START);
    bob.CloseLink();
  });
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// bob, a friend, was invited to trade in the room; the player has left it and
// another screen covers the board when bob asks over a link of his own. His
// request waits there, keeping its link beyond thirty seconds of silence, and once
// the board shows the friend list's answer dialog opens over that link.
TEST_F(ChatRoomRun, AFriendsRequestHeldBehindAScreenKeepsItsLinkBeyondThirtySeconds) {
  GetNetSettings().dwAgingWakeMs = 20;
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& nine = Member(9, "nine");  // not in the room: asks for a record
  CTCPServer& links = Panel().GetNetManager()->GetTCPServer();
  C_DXDialog screen;
  SOCKADDR_IN game{};
  Do("bob a friend, online at his address, and invited", [this] {
    Panel().AddFriendRow(m_pBob->Sender(), -1);
    const SOCKADDR_IN at = m_pBob->GameAddress();
    Panel().GetFriendList().UpdateOnline(m_pBob->Sender().userId, 1, &at);
    Room()->Members().OnMenuCommand(1113, RowOf("bob"));
  });
  When("bob invited", Net([&bob] { return bob.CountOf(QEM_ROOM_TRADEINVITE) == 1; }), [&bob, &game] {
    game = bob.LastInvitationAddress();
    Room()->EndDialog(0);
  });
  When("the room left", [this] { return Panel().m_pChatRoom == nullptr && g_DialogList.GetTop() == m_pBoard.get(); },
       [&bob, &game, &screen] {
         g_DialogList.Push(&screen, FALSE);
         ASSERT_TRUE(bob.ConnectLink(game));
         bob.SendOnLink(RoomLinkSender(QEM_TRADE_REQUEST, bob.Sender()));
       });
  When("bob's request held", Net([this] { return Panel().GetHeldCount() == 1; }), [&game, &nine] {
    plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs + 10000);
    // What the link server does on waking comes before what it then reads.
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(RecordAsk());
  });
  When("nine answered", Net([&nine] { return nine.LinkCountOf(QEM_FIGHT_RECORD) == 1; }), [this, &bob, &screen] {
    EXPECT_FALSE(bob.LinkClosedByGame()) << "closed for its silence";
    EXPECT_EQ(Panel().GetHeldCount(), 1u);
    g_DialogList.Remove(&screen);
  });
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [&links] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->PeerName(), "bob");
    EXPECT_TRUE(links.IsLinkBusy(Top<CInviteReturnDlg>()->GetLink()));
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
  });
  When("refused over bob's link", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REFUSE) == 1; }));
  RunScript();
  g_DialogList.Remove(&screen);
  EXPECT_EQ(g_nChatModal, 0);
}

}  // namespace

// What the headless runs of the community panel share: the board as far as the
// panel needs one, the script of steps taken in order before frames (those of modal
// runs too), each when its condition holds, the keys and clicks such a script sends,
// the login by the panel's dialog and tester2's from its own game, and the trade
// messages and fight records a peer sends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/MainProc.h"
#include "engine/ProgramFolder.h"
#include "community/ChatInterface.h"
#include "community/LoginDlg.h"
#include "data/LanguageText.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/BaseWnd.h"
#include "engine/DialogList.h"
#include "net/NetMessages.h"
#include "net/NetPacket.h"
#include "platform/KeyCodes.h"
#include "platform/Sync.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ScriptedPlayer.h"
#include "support/TempDir.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/ServerDoubles.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/GameTables.h"
#include "services/GameMessageBox.h"

// The board hands the panel its frame (through the board's own update), its mouse
// and its messages, and counts the refreshes of its display.
class CommunityBoard : public CMainProc {
 public:
  void UpdateStatus() override { ++m_nStatusUpdates; }
  // The board's own frame runs as in the game (hidden or not); its panel is the test's.
  bool UpdateCommunity(int* pElapsedMs) override {
    if (!m_pPanel) return false;
    m_pPanel->Update(pElapsedMs);
    return m_pPanel->IsPanelActive();
  }
  int Draw() override { return m_pPanel ? m_pPanel->Draw() : 0; }
  void ProcessMouse() override {
    if (m_pPanel) m_pPanel->ProcessMouse();
  }
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    if (m_Intercept && m_Intercept(*pMsg, *pW, *pL)) return TRUE;
    if (m_pPanel) m_pPanel->WindowProc(pMsg, pW, pL);
    return TRUE;
  }
  CChatInterface* m_pPanel = nullptr;
  // Sees each message before the panel; true when it took it.
  std::function<bool(UINT, WPARAM, LPARAM)> m_Intercept;
  int m_nStatusUpdates = 0;
};

// The player of the trades: 1000 in money, cards 1 (monster) and 2 (magic) to
// trade, card 5 (magic) in the deck.
inline void GivePlayerCards() {
  g_MainNpc.SetMoney(1000);
  g_MainNpc.m_aCard.clear();
  g_MainNpc.m_aDeck.clear();
  for (int index : {5, 1, 2}) {
    CCardCalcData card;
    card.SetCard(index, 10 + index);
    g_MainNpc.m_aCard.push_back(card);
  }
  g_MainNpc.m_aDeck.push_back(0);
}

// A peer's trade goods (0x501) and its ready or confirm byte.
inline std::vector<BYTE> GoodsMsg(LONG amount, std::initializer_list<TRADE_GOOD> goods) {
  QEMGAMEMSG_TRADE_Goods m;
  m.amount = amount;
  std::size_t i = 0;
  for (const TRADE_GOOD& g : goods) m.goods[i++] = g;
  return m.Write();
}
inline std::vector<BYTE> ByteMsg(SHORT type, BYTE value) {
  QEMGAMEMSG_TRADE_Byte m;
  m.type = type;
  m.value = value;
  return m.Write();
}

// A peer's message that carries only its sender: a request, a cancel, a refusal.
inline std::vector<BYTE> SenderOnlyMsg(SHORT type, const QEMMSG_SENDER& sender) {
  QEMGAMEMSG_Sender m;
  m.type = type;
  m.sender = sender;
  return m.Write();
}

// A player's fight record: the sender at the level, with half of a hundred hit
// points left.
inline ROOM_PROFILE FightRecordOf(const QEMMSG_SENDER& sender, int level) {
  ROOM_PROFILE profile;
  profile.sender = sender;
  profile.level = static_cast<SHORT>(level);
  profile.maxHP = 100;
  profile.curHP = 50;
  return profile;
}

// The panel on a board stand-in, with the headless driver and input devices: what
// every headless run of the community panel sets up and takes down.
class CommunityPanelRig {
 protected:
  // The screen on top of the stack, when it is a T.
  template <class T>
  static T* Top() {
    return dynamic_cast<T*>(g_DialogList.GetTop());
  }
  // A press of the window's control `id`, as the control reports it.
  static void Press(C_BaseWnd* wnd, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    wnd->OnCommand(&w, &l);
  }
  // Whether a game message box showed the text.
  static bool Shown(const std::string& text) {
    for (const ShownMessage& m : ShownMessages())
      if (m.text == text) return true;
    return false;
  }
  // The panel's friend row of the user; null when the list has none.
  CFriendListItem* FriendRow(DWORD id) {
    CFriendListBox& list = m_pPanel->GetFriendList();
    const int index = list.FindRow(id);
    return index >= 0 ? list.Row(index) : nullptr;
  }

  // Runs the test in the game folder dir (the current folder as well); whether the
  // folder could be entered. LeaveRigFolder puts back what it changed.
  bool EnterRigFolder(const std::string& dir) {
    m_pCwd = std::make_unique<testutil::ScopedCwd>(dir);
    m_strSavedExeDir = g_strExeDir;
    m_strSavedServerDat = g_strServerDat;
    if (!EnterProgramFolder(dir)) return false;
    GetModulePath();
    return true;
  }
  void LeaveRigFolder() {
    g_strExeDir = m_strSavedExeDir;
    g_strServerDat = m_strSavedServerDat;
    m_pCwd.reset();
  }
  // Builds the driver, the input, the board on the screen stack and the panel on it;
  // the panel's Init result.
  int StartPanelRig(std::function<void()> beforeFrame) {
    m_pDriver = std::make_unique<support::HeadlessDriver>();
    m_pDevices = std::make_unique<support::InputDriver>();
    m_pInput = std::make_unique<C_BaseInput>();
    g_pInput = m_pInput.get();
    m_pInput->Create(TRUE, TRUE);
    m_pBoard = std::make_unique<CommunityBoard>();
    g_DialogList.Push(m_pBoard.get(), FALSE);
    g_pMainProc = m_pBoard.get();
    m_pPanel = std::make_unique<CChatInterface>();
    const int made = m_pPanel->Init(m_pBoard.get(), 100, 100);
    m_pBoard->m_pPanel = m_pPanel.get();
    m_pDriver->SetBeforeFrame([fn = std::move(beforeFrame)](int) { fn(); });
    return made;
  }
  // Ends the panel. What the transport posted after the last frame (a late answer
  // of a double) belongs to no frame any more: freed as the panel frees what it is given.
  void StopPanel() {
    m_pDriver->SetBeforeFrame(nullptr);
    m_pBoard->m_pPanel = nullptr;
    m_pPanel.reset();
    plat::QueuedMessage queued;
    while (plat::MainThreadQueue().Peek(queued))
      if (queued.message == MSG_NET) FreeNetDelivery(queued.wParam, queued.lParam);
  }
  // Ends the board, the input and the driver.
  void StopBoardRig() {
    g_pMainProc = nullptr;
    g_DialogList.Remove(m_pBoard.get());
    m_pBoard.reset();
    g_pInput = nullptr;
    m_pInput.reset();
    m_pDevices.reset();
    m_pDriver.reset();
    g_nChatModal = 0;
  }

  std::unique_ptr<support::HeadlessDriver> m_pDriver;
  std::unique_ptr<support::InputDriver> m_pDevices;
  std::unique_ptr<C_BaseInput> m_pInput;
  std::unique_ptr<CommunityBoard> m_pBoard;
  std::unique_ptr<CChatInterface> m_pPanel;
  std::unique_ptr<testutil::ScopedCwd> m_pCwd;
  std::string m_strSavedExeDir, m_strSavedServerDat;
};

// The panel's rig run by a script: steps the shared scripted player takes in order
// before frames (those of modal runs too), each when its condition holds, and its
// keys and clicks, which go out before the steps with pumps of quiet between (a
// frame may pump more than once, and each record must reach a poll of its own). A
// script that has not finished after its frame limit fails, and a modal run the
// script cannot end is closed.
class ScriptedPanelRig : public CommunityPanelRig {
 public:
  void When(std::string what, std::function<bool()> ready, std::function<void()> act = {}) {
    m_Player.Then(std::move(what), std::move(ready), std::move(act));
  }
  void Do(std::string what, std::function<void()> act) { When(std::move(what), [] { return true; }, std::move(act)); }
  // A condition that holds after a few frames: what the step before changed is drawn.
  static std::function<bool()> Drawn() {
    return [n = 0]() mutable { return ++n > 2; };
  }
  // A condition on what the network brings: a little real time passes while it fails.
  static std::function<bool()> Net(std::function<bool()> cond) {
    return [cond] {
      if (cond()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return false;
    };
  }

 protected:
  explicit ScriptedPanelRig(int limit) : m_nScriptLimit(limit) { m_Player.SetInputGap(3); }
  virtual ~ScriptedPanelRig() = default;

  void Key(int scan) { m_Player.TypeKey(scan); }
  void Click(POINT p) { m_Player.Click(p); }
  // The steps of tester1's login by the panel's dialog: the dialog asked for, the
  // name and the password typed into it and sent with Enter. The step the test
  // adds after them waits for what counts as logged in there.
  void TypeLoginInDialog() {
    m_pPanel->m_bNoAutoLogin = 0;
    Do("prompt", [this] { m_pPanel->PromptLogin(); });
    When("the login dialog", [] { return dynamic_cast<CLoginDlg*>(g_DialogList.GetTop()) != nullptr; }, [this] {
      auto* dlg = dynamic_cast<CLoginDlg*>(g_DialogList.GetTop());
      dlg->GetNameBox().GetEdit().SetText("tester1");
      dlg->GetPasswordEdit().SetText("secret1");
      Key(DIK_RETURN);
    });
  }
  // Frames until the script and its input are done: `limit` at the most, the
  // fixture's limit when none is given.
  void RunScript(int limit = 0) {
    m_nFrameLimit = limit > 0 ? limit : m_nScriptLimit;
    m_nScriptFrames = 0;
    m_Player.SetPatience(m_nFrameLimit, true);
    for (int i = 0; i < m_nFrameLimit && !m_Player.Finished(); ++i) m_pDriver->RunFrame();
    if (!m_Player.Finished()) ADD_FAILURE() << "the script waited in vain: " << m_Player.Waiting();
    m_Player.Drop();
  }
  // The steps after those that open something: once `opened` holds, `sendLogout` has
  // the server log the player out (its 0x213); the logout's box must show within two
  // frames, over the board alone. Whatever the logout left open is ended then, so that
  // the run goes on.
  void ExpectForcedLogoutTellsAtOnce(const std::function<bool()>& opened, const std::function<void()>& sendLogout) {
    const std::string told = LoadResString(kForcedLogoutText);
    When("open", Net(opened), sendLogout);
    When("logged out", Net([this] { return m_pPanel->IsLoggedOut(); }));
    int frames = 0;
    bool boardOnTop = false;
    When("told", [&] { return Shown(told) || ++frames > 10; }, [&] {
      boardOnTop = g_DialogList.GetTop() == m_pBoard.get();
      for (C_BaseWnd* w : g_DialogList.m_List)
        if (auto* left = dynamic_cast<C_DXDialog*>(w); left && w != m_pBoard.get()) left->EndDialog(0);
    });
    RunScript();
    EXPECT_TRUE(Shown(told));
    EXPECT_LE(frames, 2) << "the box waited for the dialog to be closed";
    EXPECT_TRUE(boardOnTop) << "the box shows over a dialog the logout left open";
    EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
  }
  static constexpr UINT kForcedLogoutText = 150;

  // What a fixture looks at before each frame's input.
  virtual void SeeFrame() {}
  void BeforeFrame() {
    if (++m_nScriptFrames > m_nFrameLimit) {
      m_pDriver->CloseWindow();  // a modal run the script cannot end: every run ends
      return;
    }
    SeeFrame();
    m_Player.RunWhileBusy();
  }

  support::ScriptedPlayer m_Player;

 private:
  const int m_nScriptLimit;
  int m_nFrameLimit = m_nScriptLimit;
  int m_nScriptFrames = 0;
};

// tester1 and tester2, each the other's friend: the accounts most community suites run on.
inline std::vector<nettest::DoubleAccount> TwoFriendAccounts() {
  std::vector<nettest::DoubleAccount> accounts = {nettest::MakeAccount(1, "tester1", "secret1", 3),
                                                  nettest::MakeAccount(2, "tester2", "secret2", 5)};
  accounts[0].friends = {2};
  accounts[1].friends = {1};
  return accounts;
}

// tester2 logs in, or out, from its own game (the player double `game`) at the
// community server; whether the server has it so within the wait.
inline bool Tester2LogsIn(nettest::PlayerPeerDouble& game, const nettest::CommunityServerDouble& server) {
  QEMMSG_LOGIN_SelfLogin login;
  login.name = "tester2";
  login.password = "secret2";
  game.SendMessage(server.Address(), login.Write());
  return nettest::Eventually([&server] { return server.IsOnline(2); });
}
inline bool Tester2LogsOut(nettest::PlayerPeerDouble& game, const nettest::CommunityServerDouble& server) {
  QEMMSG_UserId logout;
  logout.type = QEM_LOGIN_LOGOUT;
  logout.userId = 2;
  game.SendMessage(server.Address(), logout.Write());
  return nettest::Eventually([&server] { return !server.IsOnline(2); });
}

// What the tests of one suite share (one per fixture, which names itself as Suite):
// a game folder with the art the suite writes into it, the community server double
// of its accounts and, when the suite asks, the game tables.
template <class Suite>
class CommunitySuite {
 protected:
  using Art = std::function<void(const std::string& folder)>;

  static void OpenSuite(std::vector<nettest::DoubleAccount> accounts, std::initializer_list<Art> art,
                        bool tables = false) {
    s_pFolder = new testutil::TempDir;
    for (const Art& write : art) write(s_pFolder->Path());
    if (tables) fixtures::FillTables(g_ZR5Data);
    s_bTables = tables;
    s_pServer = new nettest::CommunityServerDouble(std::move(accounts));
  }
  static void CloseSuite() {
    if (s_bTables) fixtures::FillTables(g_ZR5Data, fixtures::GameTableSizes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    delete s_pServer;
    s_pServer = nullptr;
    delete s_pFolder;
    s_pFolder = nullptr;
  }

  inline static testutil::TempDir* s_pFolder = nullptr;
  inline static nettest::CommunityServerDouble* s_pServer = nullptr;

 private:
  inline static bool s_bTables = false;
};

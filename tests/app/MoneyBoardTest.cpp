// The money screens on the main board of the board world (written once for the
// suite): the work certificate that the work tool brings up, closed by a scripted
// click once it may be, and the money roll of the wealth and bad-luck spirits
// through their real effects at the board's turn of the spirits, seeded.
#include "BoardTestSupport.h"

#include <filesystem>

#include "fixtures/MoneyScreensArt.h"
#include "platform/Rand.h"
#include "screens/activity/BoardActivities.h"

namespace {


constexpr int kSpiritWealth = 3, kSpiritBadLuck = 4;
constexpr int kToolWork = 4;

class MoneyBoard : public boardtest::SuiteBoardWorld {
 protected:
  void WriteWorld() override {
    SuiteBoardWorld::WriteWorld();
    support::AddResStrings(fixtures::MoneyScreenTexts());
  }
  void SetUp() override {
    BoardWorld::SetUp();
    m_pActivities->AnswerMoneyScreens(false);
  }
  // A board after a new game, the piece standing.
  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    EXPECT_FALSE(g_bPieceBusy);
    boardtest::ClearLogs();
    return board;
  }
  // Before each frame the board's scripts, then the test's own on the screen on top.
  void OnTop(std::function<void(C_BaseWnd* top)> script) {
    m_pDriver->SetBeforeFrame([this, script](int) {
      SeeTop();
      m_pCardClicks->Step();
      m_pActivities->Step();
      m_pBattles->Step();
      script(GetTopDialog());
    });
  }
  // The first seed whose first draw passes the test.
  static unsigned SeedFor(const std::function<bool(int draw)>& wanted) {
    for (unsigned s = 1;; ++s) {
      plat::srand(s);
      if (wanted(plat::rand())) return s;
    }
  }
  // One turn of the spirits with a spirit of the type taken, seeded.
  static void TurnWith(CMainProc& board, int type, unsigned seed) {
    g_MainNpc.m_aPriest.clear();
    g_MainNpc.AddSpirit(type, nullptr);
    plat::srand(seed);
    board.TickSpirits();
  }

};


// The work tool raises the work and the certificate follows the level-up: a click
// after 1000 ms leaves it open, one after 1600 ms closes it.
TEST_F(MoneyBoard, TheWorkToolsCertificateClosesOnALateClick) {
  CMainProc& board = Board();
  fixtures::GiveWorkTitles(g_ZR5Data);
  g_MainNpc.SetName("Ann");
  g_MainNpc.SetWorkEnabled(5, 1);
  g_MainNpc.ChangeWork(5);
  g_MainNpc.SetWorkLevel(5, 2);
  g_MainNpc.UpdateWorkLooks();
  g_MainNpc.AddTool(kToolWork, FALSE);
  m_pActivities->SetBagUses({kToolWork});
  CUpdateCertifiedDlg* seen = nullptr;
  std::string text;
  int phase = 0, openAfter = -1, closedAfter = -1;
  bool openAfterEarlyClick = false;
  OnTop([&](C_BaseWnd* top) {
    auto* certificate = dynamic_cast<CUpdateCertifiedDlg*>(top);
    if (!certificate) return;
    if (!seen) seen = certificate, text = certificate->m_Text.GetText();
    const int shown = certificate->m_nShownMs;
    // A click: the mouse goes down in one frame and up in a later one.
    if (openAfter < 0 && shown >= 1000) {
      if (phase == 0) m_pDevices->Move(400, 300), m_pDevices->Press();
      if (phase == 2) m_pDevices->Release();
      if (++phase == 6) {
        openAfter = shown;
        openAfterEarlyClick = !certificate->m_bEndModal;
        phase = 0;
      }
    } else if (openAfter >= 0 && closedAfter < 0 && shown >= 1600) {
      if (phase == 0) m_pDevices->Press();
      if (phase == 2) m_pDevices->Release(), closedAfter = shown;
      ++phase;
    }
  });
  WPARAM w = CMainProc::IDC_ITEM;
  LPARAM l = 0;
  board.OnCommand(&w, &l);
  AnswerPopups();
  ASSERT_NE(seen, nullptr) << "no certificate";
  EXPECT_EQ(g_MainNpc.GetWorkLevel(5), 3);
  EXPECT_EQ(text, "\n\nName Ann, title Work 5 L3, pay " + std::to_string(g_MainNpc.m_nWorkValue) + ".");
  EXPECT_TRUE(openAfterEarlyClick);
  EXPECT_LT(openAfter, 1500);
  EXPECT_GE(closedAfter, 1600);
  EXPECT_EQ(GetTopDialog(), &board) << "the click after 1600 ms closed it";
}

// The money roll of the spirits, seeded: bad luck drawing 0 is done after five
// frames and leaves the money; a key during the roll is dropped and one after it
// closes the roll with 0. The wealth god past 9999999 stops there.
TEST_F(MoneyBoard, TheSpiritsMoneyRollSettlesOnTheClampedSum) {
  CMainProc& board = Board();
  struct Roll {
    int frames = 0, doneAfter = -1, code = -99;
    bool keptOpen = false, keyed = false;
  };
  Roll roll;
  // A key pressed on the devices during the roll; once the counter is done, the
  // key goes to the roll itself, whose end code is then read.
  OnTop([&](C_BaseWnd* top) {
    auto* t = dynamic_cast<CToyDlg*>(top);
    if (!t || t->m_bEndModal) return;
    ++roll.frames;
    if (!t->m_Counter.m_bDone) {
      if (!roll.keyed) {
        m_pDevices->PressKey(57);
        roll.keyed = true;
      } else {
        m_pDevices->ReleaseKey(57);
      }
      if (roll.frames == 4) roll.keptOpen = !t->m_bEndModal;
      return;
    }
    roll.doneAfter = roll.frames - 1;
    UINT key = 57, repeat = 0, flags = 0;
    t->OnKeyDown(&key, &repeat, &flags);
    if (t->m_bEndModal) roll.code = t->m_nResult;
  });

  g_MainNpc.SetMoney(4321);
  TurnWith(board, kSpiritBadLuck, SeedFor([](int draw) { return draw % 1000 == 0; }));
  EXPECT_EQ(roll.doneAfter, 5);
  EXPECT_TRUE(roll.keptOpen) << "the key during the roll";
  EXPECT_EQ(roll.code, 0);
  EXPECT_EQ(g_MainNpc.GetMoney(), 4321);

  roll = Roll{};
  g_MainNpc.SetMoney(9995000);
  TurnWith(board, kSpiritWealth, SeedFor([](int draw) { return draw % 10000 > 5000; }));
  EXPECT_EQ(roll.code, 0);
  EXPECT_EQ(g_MainNpc.GetMoney(), 9999999);
  AnswerPopups();
}

}  // namespace

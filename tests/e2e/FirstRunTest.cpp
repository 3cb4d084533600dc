// The first run end to end: the real program started headless on the test world
// with virtual time, played by a scripted player from the title through a new
// game, a turn, the system dialog, two saves into slot 0, the way back to the
// title and the load of the slot.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/BasicApp.h"
#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "app/MainProc.h"
#include "app/PlayWnd.h"
#include "app/SaveLoadDialog.h"
#include "app/SystemDialog.h"
#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/GameServerFiles.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/SquaresWorld.h"
#include "fixtures/TestWorld.h"
#include "map/FSGroup.h"
#include "map/MapGeometry.h"
#include "map/ZRMap.h"
#include "net/GameServerClient.h"
#include "net/NetEventData.h"
#include "net/NetObjects.h"
#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "platform/headless/HeadlessInput.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// Screen places the player uses.
constexpr POINT kLoadMenu{707, 353};
constexpr POINT kSystemSave{398, 273}, kSystemExit{398, 434};
constexpr POINT kSaveSlot0{263, 267}, kSaveOk{382, 452};
constexpr POINT kTitleSlot0{304, 262};
// The date of the title's first two slots.
constexpr RECT kTitleSlot0Date{247, 263, 343, 286}, kTitleSlot1Date{356, 263, 452, 286};
// A place of the system dialog's backdrop that no button covers.
constexpr POINT kSystemBackdrop{200, 300};
constexpr std::uint32_t kSystemBackdropArgb = 0xFF283848;
// The generator's seed for the run, and for the throw of the die.
constexpr unsigned kSeed = 5, kDieSeed = 11;

std::string BoxText() {
  auto* box = Top<CDXMessageBox>();
  return box ? box->GetText().GetText() : std::string();
}

class FirstRun : public support::WorldRun {
 protected:
  // The run goes on until the player closes the window; saves made in it bear
  // this time.
  FirstRun() {
    RunUntilClosed();
    plat::SetFixedTime(CTime(2026, 5, 9, 14, 7, 0).GetTime());
  }
  ~FirstRun() override { plat::SetFixedTime(0); }

  static std::uint16_t Pixel(POINT p) { return g_lpDD->GetBackBuffer()->Row(p.y)[p.x]; }
  static std::uint16_t Colour(COLORREF c) { return g_lpDD->GetBackBuffer()->Format().FromColor(c); }
  static std::uint16_t Argb(std::uint32_t argb) {
    return Colour(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
  }
  // Two pixels alike but for a step of rounding in each channel (a frame file's
  // colours reach the screen through its own conversion).
  static bool Alike(std::uint16_t a, std::uint16_t b) {
    const auto near = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
    return near(a >> 11, b >> 11) && near((a >> 5) & 63, (b >> 5) & 63) && near(a & 31, b & 31);
  }
  // Whether a rectangle of the back buffer holds a pixel of a colour.
  static bool Shows(const RECT& r, COLORREF c) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (Pixel(POINT{x, y}) == Colour(c)) return true;
    return false;
  }
  // Whether the dice show the idle die (on its edge, the grey edge down its
  // middle), not the face of a count.
  static bool IdleDieShown() {
    return Alike(Pixel(support::RectMiddle(fixtures::kBoardDice)), Argb(fixtures::kBoardIdleDieEdgeArgb));
  }
  // The square the piece stands on: its place among the board's.
  static int PieceSquare() {
    if (!g_pMap || g_FSGroup.GetCount() == 0) return -1;
    const auto& nodes = g_pMap->m_apNode;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].get() == g_FSGroup.GetAt(0)->m_qtCurGrid) return static_cast<int>(i);
    return -1;
  }
  // Where a picture's frames show: what they draw, where the picture stands.
  static RECT DrawnRect(C_ImageList& picture) {
    RECT drawn{};
    picture.GetFrameRect(&drawn);
    OffsetRect(&drawn, picture.GetX(), picture.GetY());
    return drawn;
  }
  // What the board shows about the player: its controls (the texts, the bar, the
  // buttons), the numbers, the portrait and the level marks.
  static std::vector<RECT> BoardStatus() {
    CMainProc& board = *MainProc();
    std::vector<RECT> status;
    for (int i = 0; i < board.GetCreatedCount(); ++i)
      if (const C_BaseWnd* control = board.GetCreated(i)) status.push_back(support::ShownRect(*control));
    for (const CBitmapNumber* number : {&board.m_numReputation, &board.m_numStamina, &board.m_numIntelligence,
                                        &board.m_numCharm, &board.m_numMoney, &board.m_numHp, &board.m_numMaxHp})
      status.push_back(support::ShownRect(*number));
    status.push_back(support::ShownRect(board.m_bmpHead));
    for (const C_DXBitmap& mark : board.m_abmpLevelMark) status.push_back(support::ShownRect(mark));
    return status;
  }
  static std::string Text(C_BaseWnd* control) {
    auto* text = dynamic_cast<C_DXStaticText*>(control);
    return text ? text->GetText() : std::string("<none>");
  }
  // A screen of the kind on top, drawn there (two frames on top).
  template <class T>
  std::function<bool()> Shown() {
    return [this] { return Top<T>() != nullptr && m_Player.TopAge() >= 2; };
  }
  // The OK button of the box on top.
  static POINT BoxOk() {
    const C_BaseWnd* ok = Top<CDXMessageBox>()->GetAddedControl(0);
    return POINT{ok->GetX() + ok->m_nWidth / 2, ok->GetY() + 5};
  }

  // Escape on the board, the system dialog's save, slot 0 and OK; the overwrite
  // question when `used`, answered OK; then the note that the game was saved.
  void SaveIntoSlot0(bool used) {
    ScriptedPlayer& p = m_Player;
    p.Then("the board before a save", BoardWaits, [&p] { p.Key(DIK_ESCAPE); });
    p.Then("the system dialog", Shown<CSystemDialog>(), [&p] {
      EXPECT_EQ(Pixel(kSystemBackdrop), Argb(kSystemBackdropArgb));
      p.Click(kSystemSave);
    });
    p.Then("the save dialog", [] { return Top<CSaveDialog>() != nullptr; }, [&p, used] {
      EXPECT_EQ(Top<CSaveDialog>()->m_aSlot[0].m_bHasSave, used ? 1 : 0);
      p.Click(kSaveSlot0);
      p.Click(kSaveOk);
    });
    if (used) {
      p.Then("the overwrite question", [] { return Top<CDXMessageBox>() != nullptr; }, [&p] {
        EXPECT_EQ(BoxText(), "Overwrite this save?");
        p.Click(BoxOk());
      });
    }
    p.Then("the note of the save", [] { return BoxText() == "Saved."; }, [&p] { p.Key(DIK_RETURN); });
  }

  // The save of slot 0 in the world: none before and after a run that makes one.
  void RemoveSlot0() {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(s_pWorld->Path()) / "save" / "sav0.sav", ec);
  }

  ScriptedPlayer m_Player;
};

// The title; F2 plays the new game's video under the loading screen and the board
// comes with its welcome; a seeded die walks the piece and ends turn 1; Escape
// opens the system dialog, which saves into slot 0 without a question while the
// slot is empty and with one when it is used; the system dialog leaves for the
// title, whose load panel shows slot 0 with its date; a double click loads it, and
// the board stands as it was saved.
TEST_F(FirstRun, FromTheTitleThroughATurnASaveAndItsLoad) {
  ASSERT_TRUE(m_app.InitInstance());
  // The start seeds the generator from the time of day: the run is seeded anew.
  plat::srand(kSeed);
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  support::CloseEnteredScreens(p);

  int loadingFrames = 0;
  DWORD f2At = 0;
  p.Then("the title", Shown<C_First_UI>(), [&] {
    EXPECT_TRUE(Alike(Pixel(POINT{400, 100}), Argb(fixtures::kTitleBackArgb)));
    loadingFrames = g_pPlayWnd->GetLoadingFrames();
    f2At = GetTickCount();
    p.Key(support::kScanF2);
  });
  p.Then("the welcome", [] { return BoxText() == "Welcome!"; }, [&] {
    EXPECT_GE(GetTickCount() - f2At, 900u) << "the new game's second of video played";
    EXPECT_GT(g_pPlayWnd->GetLoadingFrames(), loadingFrames) << "the loading screen showed";
    EXPECT_EQ(g_DialogList.GetBottom(), g_pMainProc);
    p.Key(DIK_RETURN);
  });

  // A seeded die.
  int expected = 0;
  p.Then("the board", BoardWaits, [&] {
    EXPECT_EQ(g_MainNpc.GetName(), "Hero");
    EXPECT_TRUE(IdleDieShown()) << "no count thrown yet";
    EXPECT_EQ(Text(MainProc()->m_pTxtPassTurn), "    Pass1    Turn 0");
    EXPECT_EQ(PieceSquare(), 0) << "the start square";
    EXPECT_TRUE(support::PieceFigureOnItsSquare());
    // The whole ring shows, each square's name on it to be read: none lies off the
    // map's view or under a control of the board (the piece stands on the start).
    const fixtures::BoardFiles ring = fixtures::TestWorldRing();
    ASSERT_EQ(g_pMap->GetNodeCount(), static_cast<int>(ring.map.squares.size()));
    for (std::size_t n = 1; n < ring.map.squares.size(); ++n) {
      const fixtures::MapSquareSpec& square = ring.map.squares[n];
      const std::string& name = ring.pictures.at(square.chipId - 0x30000).caption;
      POINT at{};
      g_pMap->MapToScreen(&at, POINT{square.x, square.y});
      EXPECT_TRUE(support::FindCaption(RECT{at.x - 55, at.y - 28, at.x + 55, at.y + 28}, name))
          << "square " << square.id << ", " << name;
    }
    // The dice show whole on the screen, off the map's view and clear of what the
    // board shows about the player.
    const RECT screen{0, 0, 800, 600};
    const std::vector<RECT> status = BoardStatus();
    for (C_DXTGA& die : MainProc()->m_tgaDice) {
      const RECT drawn = DrawnRect(die);
      RECT cut{};
      EXPECT_TRUE(IntersectRect(&cut, &drawn, &screen) && EqualRect(&cut, &drawn));
      EXPECT_FALSE(IntersectRect(&cut, &drawn, &g_MapViewRect));
      for (const RECT& r : status) EXPECT_FALSE(IntersectRect(&cut, &drawn, &r)) << r.left << ", " << r.top;
    }
    // The status bar's money and hit points read as numbers, the player's own.
    EXPECT_EQ(support::ShownNumber(support::ShownRect(MainProc()->m_numMoney)), g_MainNpc.GetMoney());
    EXPECT_EQ(support::ShownNumber(support::ShownRect(MainProc()->m_numHp)), g_MainNpc.GetCurHP());
    EXPECT_EQ(support::ShownNumber(support::ShownRect(MainProc()->m_numMaxHp)), g_MainNpc.GetMaxHP());
    // The board made the online client objects: their files read, no connection.
    ASSERT_NE(g_pGameServerClient, nullptr);
    EXPECT_EQ(g_pGameServerClient->m_astrEmote, fixtures::OnlineEmotes());
    EXPECT_EQ(g_pGameServerClient->GetSocket()->GetState(), CSocketClient::STATE_CLOSED);
    ASSERT_NE(g_pNetEventData, nullptr);
    EXPECT_EQ(g_pNetEventData->Index().size(), 1u);
    plat::srand(kDieSeed);
    expected = plat::rand() % 8 + 1;
    plat::srand(kDieSeed);
    p.Click(support::DieButtonMiddle());
  });
  int square = -1, week = -1;
  p.Then("turn 1", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; }, [&] {
    EXPECT_EQ(g_MainNpc.m_nThrowSteps, expected);
    square = PieceSquare();
    week = g_MainNpc.m_nWeek;
    EXPECT_EQ(std::min(square, fixtures::kTestWorldRingSquares - square), expected) << "the piece walked the count round the ring";
    EXPECT_TRUE(support::PieceFigureOnItsSquare());
    EXPECT_EQ(Text(MainProc()->m_pTxtPassTurn), "    Pass1    Turn 1");
    EXPECT_EQ(Pixel(POINT{fixtures::kBoardHpBar.left + 45, fixtures::kBoardHpBar.top + 5}),
              Colour(fixtures::kBoardHpColour));
  });

  // Two saves into slot 0: the second asks first.
  SaveIntoSlot0(false);
  SaveIntoSlot0(true);

  // Back to the title.
  p.Then("the board after the saves", BoardWaits, [&p] { p.Key(DIK_ESCAPE); });
  p.Then("the system dialog to leave", [] { return Top<CSystemDialog>() != nullptr; }, [&p] { p.Click(kSystemExit); });
  p.Then("the question to leave", [] { return BoxText() == "Leave the game?"; }, [&p] { p.Click(BoxOk()); });
  p.Then("the title again", [] { return Top<C_First_UI>() != nullptr; }, [&p] { p.Click(kLoadMenu); });
  p.Then("the load panel", [] { return Top<C_First_UI>() && Top<C_First_UI>()->IsLoadPanelShown(); }, [&p] {
    const C_First_UI& title = *Top<C_First_UI>();
    EXPECT_TRUE(title.m_aSlotRow[0].m_bUsed);
    EXPECT_FALSE(title.m_aSlotRow[1].m_bUsed);
    EXPECT_EQ(title.m_aSlotRow[0].m_PassName.GetText(), "Pass1");
    EXPECT_EQ(title.m_aSlotRow[0].m_Date.GetText(), "2026-05-09\n14:07");
    EXPECT_TRUE(Shows(kTitleSlot0Date, C_First_UI::kSlotColour)) << "slot 0's date is drawn";
    EXPECT_FALSE(Shows(kTitleSlot1Date, C_First_UI::kSlotColour)) << "slot 1 is empty";
    p.DoubleClick(kTitleSlot0);
  });

  // The load: the board as it was saved.
  p.Then("the loaded board", BoardWaits, [&] {
    EXPECT_EQ(g_MainNpc.m_nBout, 1);
    EXPECT_EQ(g_MainNpc.m_nWeek, week);
    EXPECT_EQ(g_MainNpc.GetName(), "Hero");
    EXPECT_EQ(PieceSquare(), square);
    EXPECT_TRUE(support::PieceFigureOnItsSquare());
    EXPECT_EQ(Text(MainProc()->m_pTxtPassTurn), "    Pass1    Turn 1");
    EXPECT_EQ(Pixel(POINT{fixtures::kBoardHpBar.left + 45, fixtures::kBoardHpBar.top + 5}),
              Colour(fixtures::kBoardHpColour));
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  std::vector<std::string> shown;
  for (const ShownMessage& m : ShownMessages()) shown.push_back(m.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"Welcome!", "Saved.", "Overwrite this save?", "Saved."}));
  const std::vector<std::string> failures = support::FileFailures(RunLog());
  EXPECT_EQ(std::set<std::string>(failures.begin(), failures.end()), std::set<std::string>{});
}

// A game saved after a throw and loaded by the program started again shows the
// die of the count the save holds over the idle die: the board made in this run
// has every count's die shown, until the walk of a throw hides it.
TEST_F(FirstRun, AGameLoadedAtTheStartShowsTheDieOfItsCount) {
  RemoveSlot0();
  ASSERT_TRUE(m_app.InitInstance());
  plat::srand(kSeed);
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  support::CloseEnteredScreens(p);
  p.Then("the title", Shown<C_First_UI>(), [&p] { p.Key(support::kScanF2); });
  p.Then("the welcome", [] { return BoxText() == "Welcome!"; }, [&p] { p.Key(DIK_RETURN); });
  p.Then("the board", BoardWaits, [&p] {
    plat::srand(kDieSeed);
    p.Click(support::DieButtonMiddle());
  });
  int thrown = 0;
  p.Then("turn 1", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; },
         [&thrown] { thrown = g_MainNpc.m_nThrowSteps; });
  SaveIntoSlot0(false);
  p.Then("the board after the save", BoardWaits, [] { g_bAppQuit = 1; });
  m_app.RunMessageLoop();
  ASSERT_TRUE(p.Finished()) << "after: " << p.LastStep();
  ASSERT_GE(thrown, 1);

  ASSERT_TRUE(RestartProgram());
  ScriptedPlayer again;
  ASSERT_TRUE(StartPlaying(again, {}));
  support::CloseEnteredScreens(again);
  again.Then("the title after the restart", [&again] { return Top<C_First_UI>() && again.TopAge() >= 2; },
              [&again] { again.Click(kLoadMenu); });
  again.Then("the load panel", [] { return Top<C_First_UI>() && Top<C_First_UI>()->IsLoadPanelShown(); },
             [&again] { again.DoubleClick(kTitleSlot0); });
  again.Then("the loaded board", [&again] { return BoardWaits() && again.TopAge() >= 2; }, [thrown] {
    EXPECT_EQ(g_MainNpc.m_nBout, 1);
    EXPECT_EQ(g_MainNpc.m_nThrowSteps, thrown) << "the save holds the count thrown";
    EXPECT_TRUE(MainProc()->m_tgaDice[thrown].IsVisible());
    EXPECT_FALSE(IdleDieShown()) << "the die of the count " << thrown << " is over the idle die";
    EXPECT_TRUE(support::PieceFigureOnItsSquare());
    g_bAppQuit = 1;
  });
  m_app.RunMessageLoop();
  EXPECT_TRUE(again.Finished()) << "after: " << again.LastStep();
  RemoveSlot0();
}

}  // namespace

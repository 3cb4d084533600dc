// What a newcomer's keys and clicks do around the jump square, end to end: the real
// program started headless on the test world with virtual time, played by a
// scripted player from the title. Seeded throws walk a new game's piece onto the
// jump square. Enter pressed while the screen changes (the flight chooser fading
// out, home fading out) acts on nothing: back on the board the die is not thrown by
// it. A flight that fails shows its notice, which says so in words, and the piece
// stays on the jump square. After the shop street, where a work was taken, the
// letter's sign on the board says what it is and opens the letter at the first click;
// the letter's tabs say what they are, its close spot shows, and the work's turns
// left on the sign leave its word whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/FirstUI.h"
#include "app/GridScreens.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "data/StoryServices.h"
#include "event/PictureDialogs.h"
#include "event/SceneExchange.h"
#include "fixtures/ActivityArt.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/SquaresWorld.h"
#include "map/Chip.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "screens/activity/JumpDialog.h"
#include "screens/activity/ListEventDlg.h"
#include "screens/activity/ShowLetter.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// The throws from the start to the jump square opposite it (the work square on the
// way): three turns.
constexpr int kThrowsToJump[] = {2, 7, 3};
constexpr int kTurnsToJump = 3;
// Where the flight chooser's view of the board shows the home square.
constexpr POINT kChooserHomeSquare{215, 100};
// How long the board is watched after the screen change: a throw the board took
// shows its rolling die well within it.
constexpr DWORD kQuietMs = 1000;
// Where the board shows the letter's sign, right of the die.
constexpr RECT kLetterSignArea{600, 300, 800, 520};
// The turn at whose end the board marks the first work of the shop street's board
// with its turns left (in its last three turns then).
constexpr int kTurnsToTheMark = 3;
// The shop street's clerk whose board offers works.
constexpr int kWorkBoardPerson = fixtures::kShopClerk;
// Frames a step may wait: the walk of three turns.
constexpr int kPatience = 3000;

// A seed whose first draw lies at or above the percentage: a flight drawn with it
// fails whatever the chooser's chance (90 % at most).
unsigned FailingFlightSeed() {
  unsigned seed = 1;
  while (plat::CrtRand(seed)() % 100 < 90) ++seed;
  return seed;
}
// A seed whose first draw lies below every chance (70 % at least): the flight flies.
unsigned FlyingFlightSeed() {
  unsigned seed = 1;
  while (plat::CrtRand(seed)() % 100 >= 70) ++seed;
  return seed;
}

// A question's box: its OK and Cancel buttons say so and stand apart, so that
// neither reads as part of the other.
void ExpectOkAndCancelApart(CDXMessageBox& box) {
  std::optional<RECT> ok, cancel;
  for (int i = 0; i < box.GetControlCount(); ++i) {
    const C_BaseWnd& control = *box.GetAddedControl(i);
    if (control.GetID() == CDXMessageBox::ID_OK) ok = support::ShownRect(control);
    if (control.GetID() == CDXMessageBox::ID_CANCEL) cancel = support::ShownRect(control);
  }
  ASSERT_TRUE(ok && cancel) << "the question's two buttons";
  EXPECT_TRUE(support::FindCaption(*ok, "OK"));
  EXPECT_TRUE(support::FindCaption(*cancel, "Cancel"));
  EXPECT_GE(cancel->left - ok->right, 6) << "the room between OK and Cancel";
}

class NewcomerClicksRun : public support::WorldRun {
 protected:
  NewcomerClicksRun() { RunUntilClosed(); }

  // Starts the program, its standing rules (but for the screens under test) and
  // the throws to the jump square. While the flight chooser has a square chosen,
  // each frame seeds the flight's draw with `flightSeed`; from the chooser on, a
  // throw of the die is noted.
  void StartToTheJumpSquare(unsigned flightSeed, std::function<bool(C_BaseWnd*)> underTest) {
    ASSERT_TRUE(m_app.InitInstance());
    PlayOptions o;
    o.startSeed = 1;
    o.eachFrame = [this, flightSeed] {
      if (Top<CJumpDialog>()) m_bChooserSeen = true;
      if (Top<CJumpDialog>() && Top<CJumpDialog>()->m_bChosen) plat::srand(flightSeed);
      if (m_bChooserSeen && MainProc() && MainProc()->m_nDiceState != 0) m_bThrownAfter = true;
    };
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
    ScriptedPlayer& p = m_Player;
    p.SetPatience(kPatience, true);
    support::ClosePopups(p, [underTest](C_BaseWnd* top) {
      return dynamic_cast<CJumpDialog*>(top) || dynamic_cast<CPlayBmpDlg*>(top) || underTest(top);
    });
    for (int turn = 0; turn < kTurnsToJump; ++turn)
      p.Whenever([&p, turn] { return BoardWaits() && g_MainNpc.m_nBout == turn && p.TopAge() >= 4; },
                 [this, turn] { Throw(kThrowsToJump[turn]); });
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  // Steps: the flight chooser on the jump square, the home square chosen in it;
  // then `act`.
  void ChooseHome(std::function<void()> act) {
    ScriptedPlayer& p = m_Player;
    p.Then("the flight chooser", [&p] { return Top<CJumpDialog>() && p.TopAge() >= 4; }, [&p] {
      EXPECT_EQ(g_MainNpc.m_nCurGridType, GRIDTYPE_JUMP);
      p.Click(kChooserHomeSquare);
    });
    p.Then("home chosen", [&p] { return Top<CJumpDialog>() && Top<CJumpDialog>()->m_bChosen && p.TopAge() >= 4; },
           std::move(act));
  }

  // Steps: the board back after the squares' screens, watched for kQuietMs of the
  // clock; then `check`.
  void WatchTheBoard(std::function<void()> check) {
    ScriptedPlayer& p = m_Player;
    auto since = std::make_shared<DWORD>(0);
    p.Then("the board after the jump square", [] { return BoardWaits() && Top<CMainProc>(); },
           [since] { *since = plat::GetTickCount(); });
    p.Then("the board a while later", [since] { return plat::GetTickCount() - *since >= kQuietMs; },
           std::move(check));
  }

  // Starts the program and its standing rules (a letter left open while
  // `letterUnderTest` holds); steps: the new game from the title, the throw onto the
  // shop street, a click on the clerk, the first work of its board taken (its
  // question answered with OK) and the street left by its door.
  void TakeAWorkAtTheShopStreet(std::function<bool()> letterUnderTest) {
    ScriptedPlayer& p = m_Player;
    StartToTheShopStreetPerson(p, kPatience, kWorkBoardPerson);
    // The board's question whether to take the work: its OK button (Enter, which the
    // standing rules press on boxes, does not answer a question).
    p.Whenever(
        [&p] {
          return Top<CDXMessageBox>() && Top<CDXMessageBox>()->GetBoxType() == CDXMessageBox::TYPE_OKCANCEL &&
                 p.TopAge() >= 4;
        },
        [&p] {
          CDXMessageBox& box = *Top<CDXMessageBox>();
          ExpectOkAndCancelApart(box);
          p.Click(POINT{box.GetX() + box.GetOKPos().x + 8, box.GetY() + box.GetOKPos().y + 8});
        });
    support::ClosePopups(p, [letterUnderTest](C_BaseWnd* top) {
      return dynamic_cast<CShopGrid*>(top) || dynamic_cast<CListEventDlg*>(top) ||
             (letterUnderTest() && dynamic_cast<CShowLetter*>(top));
    });
    // Each work offered is named whole on its row, clear of the stars of its level.
    p.Then("the work board", [&p] { return Top<CListEventDlg>() && p.TopAge() >= 4; }, [&p] {
      CListEventDlg& board = *Top<CListEventDlg>();
      for (int r = 0; r < board.OfferCount(); ++r) {
        stOfferRow& row = board.GetRow(r);
        EXPECT_TRUE(support::FindLabelText(row.name)) << row.name.GetText() << " shows whole";
        for (int s = 0; s < row.nStars; ++s)
          EXPECT_GT(support::ShownRect(row.star[s]).left, row.rect.right) << row.name.GetText() << ": star " << s;
      }
      p.Click(support::RectMiddle(board.GetRow(0).rect));
    });
    p.Then("a work chosen", [] { return Top<CListEventDlg>() && Top<CListEventDlg>()->GetSelected() == 0; },
           [&p] { p.Click(support::WindowMiddle(Top<CListEventDlg>()->GetAcceptButton())); });
    p.Then("the shop street again", [&p] { return support::RoomUp<CShopGrid>(p); },
           [&p] { p.Click(support::RectMiddle(fixtures::kShopAreas[0])); });
  }

  void Play() {
    m_app.RunMessageLoop();
    EXPECT_TRUE(m_Player.Finished()) << "after: " << m_Player.LastStep();
  }

  ScriptedPlayer m_Player;
  bool m_bChooserSeen = false;
  bool m_bThrownAfter = false;  // the die rolled after the chooser showed
};

// A way off the jump square back to the board, through changes of scene: the
// chooser's button clicked with home chosen, and then, when it flies the piece
// home, home's door.
struct WayBack {
  const char* name;
  unsigned (*flightSeed)();
  C_DXButton CJumpDialog::*button;
  bool viaHome;
};
void PrintTo(const WayBack& w, std::ostream* os) { *os << w.name; }

bool NoScreen(C_BaseWnd*) { return false; }

class KeysWhileTheSceneChanges : public NewcomerClicksRun, public ::testing::WithParamInterface<WayBack> {};

// Enter, pressed now and then while a change of scene runs, acts on nothing: the
// board after it waits for the player's throw. Ways back: the chooser's Back
// button; the flight home (the first "Fly there" flies the piece there) and home's
// door.
TEST_P(KeysWhileTheSceneChanges, EnterPressedWhileTheSceneChangesDoesNotThrowTheDieAfter) {
  const WayBack& way = GetParam();
  StartToTheJumpSquare(way.flightSeed(), [](C_BaseWnd* top) { return dynamic_cast<CHomeGrid*>(top) != nullptr; });
  ScriptedPlayer& p = m_Player;
  int presses = 0;
  p.Whenever([this, &p] { return Top<CSceneExchange>() && m_bChooserSeen && p.TopAge() % 6 == 2; },
             [&p, &presses] {
               ++presses;
               p.Key(DIK_RETURN);
             });
  ChooseHome([&p, &way] { p.Click(support::WindowMiddle(Top<CJumpDialog>()->*way.button)); });
  if (way.viaHome)
    p.Then("home", [&p] { return support::RoomUp<CHomeGrid>(p); }, [&p] {
      EXPECT_EQ(g_MainNpc.m_nCurGridType, GRIDTYPE_START) << "the piece flew home";
      p.Click(support::RectMiddle(fixtures::kHomeAreas[7]));
    });
  WatchTheBoard([this] {
    EXPECT_FALSE(m_bThrownAfter) << "the die rolled";
    EXPECT_EQ(g_MainNpc.m_nBout, kTurnsToJump);
    EXPECT_EQ(MainProc()->m_nDiceState, 0);
  });
  Play();
  EXPECT_GT(presses, 0) << "Enter pressed while the scene changed";
}

INSTANTIATE_TEST_SUITE_P(
    NewcomerClicksRun, KeysWhileTheSceneChanges,
    ::testing::Values(WayBack{"BackFromTheChooser", FailingFlightSeed, &CJumpDialog::m_btnCancel, false},
                      WayBack{"FlownHomeAndOutOfItsDoor", FlyingFlightSeed, &CJumpDialog::m_btnFly, true}),
    [](const ::testing::TestParamInfo<WayBack>& info) { return std::string(info.param.name); });

// After the shop street, where the player took a work from its board (and read its
// letter), the board shows the letter's sign, which says what it is: the first
// click on it opens the letter again.
TEST_F(NewcomerClicksRun, TheLettersSignAfterTheShopSaysSoAndOpensTheLetterAtTheFirstClick) {
  bool letterAsked = false;
  TakeAWorkAtTheShopStreet([&letterAsked] { return letterAsked; });
  ScriptedPlayer& p = m_Player;
  auto deadline = std::make_shared<DWORD>(0);
  p.Then("the board with the letter's sign",
         [&p] { return BoardWaits() && MainProc()->m_bLetterShown && p.TopAge() >= 4; },
         [&p, &letterAsked, deadline] {
           const std::optional<RECT> sign = support::FindCaption(kLetterSignArea, "Letter");
           ASSERT_TRUE(sign.has_value()) << "the sign says what it is";
           letterAsked = true;
           *deadline = plat::GetTickCount() + kQuietMs;
           p.Click(support::RectMiddle(*sign));
         });
  p.Then("the letter or a second", [deadline] { return Top<CShowLetter>() || plat::GetTickCount() >= *deadline; },
         [] { EXPECT_NE(Top<CShowLetter>(), nullptr) << "the click opened the letter"; });
  Play();
}

// After the shop street, where the player took a work, the letter that opens by
// itself says what each of its tabs is (those with nothing to show greyed: they do
// nothing), and shows its close spot, whose click closes it. Two turns later the
// board's letter sign shows the work's turns left below its word, both whole, and
// a click on the word opens the letter again.
TEST_F(NewcomerClicksRun, TheLettersTabsAndCloseSpotShowAndTheTurnsLeftLeaveTheSignsWordWhole) {
  TakeAWorkAtTheShopStreet([] { return true; });
  ScriptedPlayer& p = m_Player;
  p.Then("the work's letter", [&p] { return Top<CShowLetter>() && Top<CShowLetter>()->m_bOpened && p.TopAge() >= 4; },
         [&p] {
           CShowLetter& letter = *Top<CShowLetter>();
           const C_DXButton* tabs[3] = {&letter.m_btnLetter, &letter.m_btnTask, &letter.m_btnWork};
           for (int t = 0; t < 3; ++t)
             EXPECT_TRUE(support::FindCaption(support::ShownRect(*tabs[t]), fixtures::kLetterTabCaptions[t]))
                 << "the tab says " << fixtures::kLetterTabCaptions[t];
           EXPECT_EQ(letter.m_btnLetter.GetState(), C_DXButton::STATE_DISABLED) << "no letter text to show";
           EXPECT_EQ(letter.m_btnTask.GetState(), C_DXButton::STATE_DISABLED) << "no task to show";
           const std::optional<RECT> close =
               support::FindCaption(fixtures::kLetterCloseSpot, fixtures::kLetterCloseCaption);
           ASSERT_TRUE(close.has_value()) << "the close spot shows";
           p.Click(support::RectMiddle(*close));
         });
  for (int turn = 1; turn < kTurnsToTheMark; ++turn)
    p.Then("the board after turn " + std::to_string(turn),
           [&p, turn] { return BoardWaits() && g_MainNpc.m_nBout == turn && p.TopAge() >= 4; }, [this] { Throw(1); });
  p.Then("the board with the turns left",
         [&p] { return BoardWaits() && g_MainNpc.m_nBout == kTurnsToTheMark && p.TopAge() >= 4; }, [&p] {
           // The mark the board shows for the turns the work has left (its last three).
           ASSERT_FALSE(g_apWorkContent.empty());
           const CWorkContent& work = *g_apWorkContent.back();
           const int left = work.m_nStartBout + work.m_nBouts - g_MainNpc.m_nBout;
           ASSERT_TRUE(left >= 0 && left < 3) << left << " turns left";
           const std::optional<RECT> turns = support::FindCaption(kLetterSignArea, std::to_string(left + 1));
           const std::optional<RECT> sign = support::FindCaption(kLetterSignArea, "Letter");
           EXPECT_TRUE(turns.has_value()) << "the work's turns left show";
           ASSERT_TRUE(sign.has_value()) << "the sign's word shows whole";
           RECT both{};
           if (turns) EXPECT_FALSE(IntersectRect(&both, &*turns, &*sign)) << "the turns left stand clear of the word";
           p.Click(support::RectMiddle(*sign));
         });
  p.Then("the letter again", [] { return Top<CShowLetter>() != nullptr; });
  Play();
}

// A flight that fails: its notice says so in words, Enter ends it, and the piece
// stays on the jump square with the die at rest.
TEST_F(NewcomerClicksRun, AFailedFlightSaysSoAndThePieceStaysOnTheJumpSquare) {
  StartToTheJumpSquare(FailingFlightSeed(), NoScreen);
  ScriptedPlayer& p = m_Player;
  ChooseHome([&p] { p.Click(support::WindowMiddle(Top<CJumpDialog>()->m_btnFly)); });
  p.Then("the failure's notice", [&p] { return Top<CPlayBmpDlg>() && p.TopAge() >= 4; }, [&p] {
    EXPECT_TRUE(support::FindCaption(support::ShownRect(*Top<CPlayBmpDlg>()), fixtures::kFlightFailedCaption));
    p.Key(DIK_RETURN);
  });
  WatchTheBoard([this] {
    EXPECT_EQ(support::PieceSquare(), fixtures::kTestWorldRingSquares / 2) << "the jump square";
    EXPECT_EQ(g_MainNpc.m_nCurGridType, GRIDTYPE_JUMP);
    EXPECT_FALSE(m_bThrownAfter) << "the die rolled";
  });
  Play();
}

}  // namespace

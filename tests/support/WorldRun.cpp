/*
 * Runs the whole program inside a test process, on a headless screen and a virtual clock, and lets
 * a scripted player answer what appears. Position helpers read the board, the rooms and the
 * dialogs from the engine's globals, and the checks that return an assertion result compare pixels
 * of the screen with the colours of the test art. A hook set on the presenter drives each frame:
 * it keeps pictures of new screens, seeds the random numbers for the wanted throw, moves the clock
 * and then runs the player. The program must be started before the hook can be set, and
 * StartPlaying must come before Throw, which clicks through the player stored there. Engine state
 * is global, so it is reset at both ends of a run.
 */
#include "support/WorldRun.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <typeinfo>
#include <utility>

#include "services/BeginData.h"
#include "app/BoardPopups.h"
#include "data/EventLog.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "app/MainProc.h"
#include "event/ChooseDialog.h"
#include "event/SceneExchange.h"
#include "data/Switch.h"
#include "event/TalkDialog.h"
#include "data/GameData.h"
#include "data/MainNpcData.h"
#include "data/QuestionBank.h"
#include "engine/DirectDraw.h"
#include "engine/EngineState.h"
#include "engine/RunLog.h"
#include "fixtures/FairStoryWorld.h"
#include "fixtures/MainBoardWorld.h"
#include "support/ScreenReader.h"
#include "support/ScreenShot.h"
#include "fixtures/TestWorld.h"
#include "games/event/SellectClothes.h"
#include "map/FSGroup.h"
#include "map/FloatSprite.h"
#include "map/MapGeometry.h"
#include "map/MapItem.h"
#include "map/DirChooseDlg.h"
#include "fixtures/MissingArtA.h"
#include "services/WorkSkillEffect.h"
#include "fixtures/BattleArt.h"
#include "fixtures/CharacterArt.h"
#include "app/GridScreens.h"
#include "map/RoomMap.h"
#include "map/ZRMap.h"
#include "platform/Rand.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Presenter.h"
#include "platform/System.h"
#include "platform/headless/HeadlessPresenter.h"
#include "screens/activity/TestDlg.h"
#include "screens/activity/TradeDlg.h"
#include "support/LinkedWorld.h"
#include "support/ScriptedPlayer.h"
#include "ui/ReadUIS.h"

namespace support {

bool BoardWaits() {
  // A walk's end is reported (the square's events) at the piece's next step, after
  // it stands: until then the turn is not over.
  const CFloatSprite* piece = g_FSGroup.GetAt(0);
  // The null test comes first because the later terms go through MainProc(). Comparing the top
  // dialog with the board makes the answer false while anything lies over it.
  return g_pMainProc && Top<CMainProc>() == g_pMainProc && !g_bPieceBusy && !(piece && piece->m_bArrivePending) &&
         !MainProc()->m_bThrowing && !MainProc()->m_bJustEntered && MainProc()->m_nDiceState == 0;
}

POINT WindowMiddle(const C_BaseWnd& w) { return POINT{w.GetX() + w.m_nWidth / 2, w.GetY() + w.m_nHeight / 2}; }

POINT DieButtonMiddle() {
  const RECT& die = fixtures::kBoardDieButton;
  return POINT{(die.left + die.right) / 2, (die.top + die.bottom) / 2};
}

// Finds the smallest seed whose first draw gives the count: a first draw of 13 gives 13 % 8 + 1 =
// 6. The count must be 1 to 8, as no other value can match and end the loop; SeedThrow checks this
// before calling.
unsigned ThrowSeed(int count) {
  for (unsigned seed = 1;; ++seed)
    if (plat::CrtRand(seed)() % 8 + 1 == count) return seed;
}

// Gives the index of the piece's square in the map's node list, found by comparing addresses. It
// is -1 without a map or a piece, and also when the piece's square is not in that list.
int PieceSquare() {
  if (!g_pMap || g_FSGroup.GetCount() == 0) return -1;
  const auto& nodes = g_pMap->m_apNode;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].get() == g_FSGroup.GetAt(0)->m_qtCurGrid) return static_cast<int>(i);
  return -1;
}

int SquaresAhead(int way) {
  const int place = PieceSquare();
  const int n = g_pMap ? g_pMap->GetNodeCount() : 0;
  // Counts from node 0 in the direction walked. On a ring of 20 a piece on node 3 is 3 ahead going
  // forward and 17 going backward; the last modulo turns 20 back into 0 for a piece on node 0.
  return way > 0 || n == 0 ? place : (n - place) % n;
}

// Gives the direction of an offered arrow that leads to the next or previous node by number, or -1
// when no chooser is on top or no such arrow exists. With two fitting arrows the lower direction
// wins.
int RingWayAtFork() {
  const auto* chooser = Top<CDXDirChooseDlg>();
  const int from = PieceSquare();
  if (!chooser || from < 0) return -1;
  const auto& nodes = g_pMap->m_apNode;
  const int n = static_cast<int>(nodes.size());
  for (int dir = 0; dir < 4; ++dir) {
    const QUARTERTREE* to = g_FSGroup.GetAt(0)->m_qtCurGrid->apLink[dir];
    // The mask, the button and the link must all be there: the caller clicks the button, and the
    // link is needed to tell where the way leads.
    if (!(chooser->GetMask() & (1 << dir)) || !chooser->GetButton(dir) || !to) continue;
    const auto at = std::find_if(nodes.begin(), nodes.end(), [to](const auto& node) { return node.get() == to; });
    // Taken modulo the ring, so the seam between the last node and node 0 counts as one step: from
    // 0 to 19 of 20 gives 19, which is n - 1, and from 19 to 0 gives 1.
    const int step = (static_cast<int>(at - nodes.begin()) - from + n) % n;
    if (at != nodes.end() && (step == 1 || step == n - 1)) return dir;
  }
  return -1;
}

void KeepToTheRing(ScriptedPlayer& p) {
  p.Whenever([&p] { return RingWayAtFork() >= 0 && p.TopAge() >= 2; },
             [&p] { p.Click(WindowMiddle(*Top<CDXDirChooseDlg>()->GetButton(RingWayAtFork()))); });
}

// Looks for a throw that ends on a square of the type whichever way the piece walks. If no count
// from 1 to 8 does so both ways, it gives the smallest that does so one way, and 0 if there is
// none. With such squares at +2, +5 and -5 the answer is 5, not 2.
int CountToSquareOfType(int type) {
  const int from = PieceSquare();
  const int n = g_pMap ? g_pMap->GetNodeCount() : 0;
  if (from < 0 || n == 0) return 0;
  const auto typeAt = [n, type](int node) {
    // The remainder of a negative number is negative in C++, so n is added before the second
    // modulo: node -2 of 20 becomes 18.
    CGrid* square = g_pMap->GetGridOfNode(((node % n) + n) % n);
    return square && static_cast<int>(square->m_nType) == type;
  };
  int oneWay = 0;
  for (int count = 1; count <= 8; ++count) {
    const bool forward = typeAt(from + count), back = typeAt(from - count);
    if (forward && back) return count;
    if ((forward || back) && !oneWay) oneWay = count;
  }
  return oneWay;
}

namespace {

// Whether a pixel of the back buffer shows a colour of a frame file: its colours
// reach the screen through a conversion of their own, so a step of rounding in
// each channel is the same colour.
bool ShowsArgb(const plat::Surface& screen, std::uint16_t c, std::uint32_t argb) {
  // RGB() wants the channels one by one because a COLORREF holds red in its lowest byte, while
  // argb holds blue there. The alpha byte plays no part.
  const std::uint16_t ink = screen.Format().FromColor(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
  const auto step = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  // Splits a 5-6-5 pixel into red, green and blue. A red of 30 against 31 still matches; 29 does
  // not.
  return step(c >> 11, ink >> 11) && step((c >> 5) & 63, (ink >> 5) & 63) && step(c & 31, ink & 31);
}

// The centre on the screen of the square the player's piece stands on; false when
// there is none.
bool PieceSquareCentre(POINT& centre) {
  const CFloatSprite* piece = g_FSGroup.GetCount() > 0 ? g_FSGroup.GetAt(0) : nullptr;
  // Tests the screen as well as the piece, so a caller that gets true may use the back buffer and
  // the piece's grid without testing them again.
  if (!g_pMap || !g_lpDD || !piece || !piece->m_qtCurGrid || !piece->m_qtCurGrid->pGrid) return false;
  const ZRGrid& square = *piece->m_qtCurGrid->pGrid;
  g_pMap->MapToScreen(&centre, POINT{square.m_nX, square.m_nY});
  return true;
}

}  // namespace

bool PieceBandShows(std::uint32_t argb) {
  POINT centre{};
  if (!PieceSquareCentre(centre)) return false;
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  // Round the band's place over the square, some rows either way.
  const RECT around{centre.x - fixtures::kPieceWidth, centre.y - fixtures::kPieceHeight - 16,
                    centre.x + fixtures::kPieceWidth, centre.y - fixtures::kPieceHeight + fixtures::kPieceBandHeight + 16};
  RECT seen{};
  // Only the part inside the map's view is searched; a piece scrolled out of it leaves nothing to
  // search and counts as not shown.
  if (!IntersectRect(&seen, &around, &g_MapViewRect)) return false;
  int shown = 0;
  for (int y = seen.top; y < seen.bottom; ++y)
    for (int x = seen.left; x < seen.right; ++x) shown += ShowsArgb(screen, screen.Row(y)[x], argb) ? 1 : 0;
  // Half of the band's pixels are enough. A band of 20 by 6 would need 60.
  return shown >= fixtures::kPieceWidth * fixtures::kPieceBandHeight / 2;
}

::testing::AssertionResult SkillPopupShown(const C_Common_WorkSkill_UI_1& popup, int skill) {
  // The first and last children are read below, so a pop-up without children has to be turned away
  // here.
  if (!g_lpDD || popup.Children().empty()) return ::testing::AssertionFailure() << "no pop-up to look at";
  // What the player sees: the frame last presented, not what was drawn for it.
  const plat::Presenter* presenter = g_lpDD->GetPresenter();
  const std::unique_ptr<plat::Surface> shown = presenter ? presenter->Capture() : nullptr;
  if (!shown) return ::testing::AssertionFailure() << "no screen to look at";
  const plat::Surface& screen = *shown;
  // Looks at one pixel only, the middle of the part. The bounds come first because a part may lie
  // partly or wholly off the screen, where there is no row to read.
  const auto shows = [&screen](const C_BaseWnd& part, COLORREF colour) {
    const POINT middle = RectMiddle(ShownRect(part));
    // Moves red from the lowest byte of the COLORREF to the third byte of the ARGB value: RGB(255,
    // 128, 0), stored as 0x000080FF, becomes 0xFFFF8000.
    return middle.x >= 0 && middle.y >= 0 && middle.x < screen.Width() && middle.y < screen.Height() &&
           ShowsArgb(screen, screen.Row(middle.y)[middle.x],
                     0xFF000000u | GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
  };
  // The skill's picture comes first; the portrait last.
  if (!shows(*popup.Children().front(), fixtures::SkillColour(skill)))
    return ::testing::AssertionFailure() << "the picture of skill " << skill << " does not show";
  // The world's portraits of the work types are the battle's (written over the board's).
  if (!shows(*popup.Children().back(), fixtures::kBattlePortraitColour))
    return ::testing::AssertionFailure() << "the portrait does not show";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ForkWaysShown(const CDXDirChooseDlg& chooser) {
  if (!g_lpDD) return ::testing::AssertionFailure() << "no screen";
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  const auto argb = [](COLORREF c) {
    return 0xFF000000u | static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  };
  // All four directions are tested, so an arrow that shows without being offered fails just as a
  // missing one does. An offered way whose place is outside the map's view counts 0 pixels and
  // fails too.
  for (int dir = 0; dir < 4; ++dir) {
    const POINT at = CDXDirChooseDlg::WayPosition(chooser.GetAnchor(), dir);
    RECT seen{};
    const RECT way{at.x, at.y, at.x + kForkArrowSize.cx, at.y + kForkArrowSize.cy};
    int shown = 0;
    if (IntersectRect(&seen, &way, &g_MapViewRect))
      for (int y = seen.top; y < seen.bottom; ++y)
        for (int x = seen.left; x < seen.right; ++x) {
          const std::uint16_t c = screen.Row(y)[x];
          // Either of the arrow's two colours counts, so the result does not depend on which of
          // its two looks it has at the moment.
          shown += ShowsArgb(screen, c, argb(fixtures::ForkArrowColour(dir, false))) ||
                           ShowsArgb(screen, c, argb(fixtures::ForkArrowColour(dir, true)))
                       ? 1
                       : 0;
        }
    const bool offered = (chooser.GetMask() & (1 << dir)) != 0;
    // An arrow is a shaft and a head: some tens of pixels.
    if (offered != (shown >= 30))
      return ::testing::AssertionFailure() << "way " << dir << (offered ? " offered" : " not offered") << ", "
                                           << shown << " pixels of its arrow show";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PieceFigureOnItsSquare() {
  POINT centre{};
  if (!PieceSquareCentre(centre)) return ::testing::AssertionFailure() << "no piece on a square of a board";
  // Needs no null tests: PieceSquareCentre has just gone through the same pointers and the screen.
  const ZRGrid& square = *g_FSGroup.GetAt(0)->m_qtCurGrid->pGrid;
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  const auto near = [&screen](std::uint16_t c) { return ShowsArgb(screen, c, fixtures::kPieceArgb); };
  int lowest = -1;
  std::vector<int> feet;
  for (int y = g_MapViewRect.top; y < g_MapViewRect.bottom; ++y)
    for (int x = g_MapViewRect.left; x < g_MapViewRect.right; ++x) {
      if (!near(screen.Row(y)[x])) continue;
      // Rows are read from the top down, so a match further down drops the pixels gathered so far.
      // At the end feet holds the x of each matching pixel in the lowest row that has any.
      if (y > lowest) feet.clear();
      lowest = y;
      feet.push_back(x);
    }
  if (lowest < 0) return ::testing::AssertionFailure() << "no figure of the piece's colour in the map's view";
  for (int x : feet) {
    const POINT foot{x, lowest};
    // Each pixel of the lowest row must lie inside the diamond; a figure with one foot over the
    // edge fails.
    if (!IsSquareAt(&foot, &centre))
      return ::testing::AssertionFailure() << "the figure's foot (" << x << ", " << lowest
                                           << ") lies outside the diamond of square " << square.m_nId
                                           << " centred at (" << centre.x << ", " << centre.y << ")";
  }
  return ::testing::AssertionSuccess();
}

// Finds the first piece of the room whose sprite carries this person's index and gives the middle
// of the figure. The point (-1, -1) means that no such room is open or the person is not in it, so
// test it before relying on a click.
POINT PersonOnScreen(int person) {
  auto* room = dynamic_cast<CSelRoomMap*>(g_pRoomMap);
  if (!room) return POINT{-1, -1};
  for (const auto& item : room->m_apPiece) {
    auto* piece = dynamic_cast<CFloatSprite*>(room->GetSprite(item->m_nChip));
    if (!piece || piece->m_nNpcIndex != person) continue;
    const SIZE size = piece->GetAnimSize();
    POINT at;
    room->MapToScreen(&at, item->m_ptPic);
    // The converted picture point is the figure's upper left corner, so half the animation's size
    // leads to its middle: a figure of 40 by 60 at (100, 80) gives (120, 110).
    return POINT{at.x + size.cx / 2, at.y + size.cy / 2};
  }
  return POINT{-1, -1};
}

// Takes the last index asked as the question on the screen, so at least one question must have
// been asked. The search stops at the first answer that is right or wrong as wanted: flags
// beginning 0, 1 give answer 1 for right and 0 for wrong. If none fits, the last answer is taken.
POINT ExamAnswerPoint(const CTestDlg& exam, bool right) {
  const int index = exam.GetAskedIndexes().back();
  const CQuesAData& q = *g_apQuesAData.at(static_cast<std::size_t>(index));
  int chosen = 0;
  while (chosen < CTestDlg::kAnswers - 1 && (q.m_aAnswer[chosen].m_bRight != 0) != right) ++chosen;
  return RectMiddle(exam.GetAnswerRect(chosen));
}

void CloseEnteredScreens(ScriptedPlayer& p) {
  // The screen last closed and whether it was the help viewer: a screen made where
  // the last one stood has its address.
  auto closed = std::make_shared<std::pair<const C_BaseWnd*, bool>>(nullptr, false);
  // Both lambdas hold the same shared pair, because the action must tell the condition which
  // screen has had its key. A screen that takes a few frames to close is thus not sent a second
  // key, which could reach the screen below.
  p.Whenever(
      [&p, closed] {
        const bool help = Top<CDXHelpShow>() != nullptr;
        if (!help && !Top<CDialogActInfor>()) return false;
        return p.TopAge() >= 2 && *closed != std::make_pair<const C_BaseWnd*, bool>(g_DialogList.GetTop(), bool(help));
      },
      [&p, closed] {
        const bool help = Top<CDXHelpShow>() != nullptr;
        *closed = {g_DialogList.GetTop(), help};
        p.Key(help ? DIK_ESCAPE : DIK_RETURN);
      });
}

// Unlike CloseEnteredScreens this keeps no memory of what it answered: the conditions hold for as
// long as the screen stays up. It also answers message boxes.
void CloseHelpAndBoxes(ScriptedPlayer& p) {
  p.Whenever([&p] { return Top<CDXHelpShow>() && p.TopAge() >= 2; }, [&p] { p.Key(DIK_ESCAPE); });
  p.Whenever([&p] { return (Top<CDialogActInfor>() || Top<CDXMessageBox>()) && p.TopAge() >= 2; },
             [&p] { p.Key(DIK_RETURN); });
}

// Tries several ways of closing a screen in turn, since not every pop-up listens to the same
// input. Screens for which underTest gives true are left to the test; the help viewer and the
// boxes are left to the rules added first.
void ClosePopups(ScriptedPlayer& p, std::function<bool(C_BaseWnd*)> underTest, bool rightClickToo) {
  CloseHelpAndBoxes(p);
  // Never the change of scene before a screen: a key there would reach the screen.
  p.Whenever(
      [&p, underTest] {
        C_BaseWnd* top = g_DialogList.GetTop();
        // The title and the board are not pop-ups and must stay. The last term lets one input
        // through every eight frames, at ages 2, 10, 18 and so on, which gives the screen time to
        // react.
        return top && !Top<C_First_UI>() && !Top<CMainProc>() && !Top<CDXHelpShow>() && !Top<CDialogActInfor>() &&
               !Top<CDXMessageBox>() && !Top<CSceneExchange>() && !underTest(top) && p.TopAge() >= 2 &&
               p.TopAge() % 8 == 2;
      },
      [&p, rightClickToo] {
        constexpr POINT kNowhere{5, 5};  // a click on nothing ends a pop-up that waits for any click
        if (rightClickToo) {
          // Age 2 gives Escape, age 10 a right click, age 18 a left click, and age 26 starts again
          // with Escape.
          switch (p.TopAge() / 8 % 3) {
            case 0: p.Key(DIK_ESCAPE); break;
            case 1: p.RightClick(kNowhere); break;
            default: p.Click(kNowhere); break;
          }
        } else if (p.TopAge() % 16 == 2) {
          // Without right clicks two inputs alternate: a click at ages 2 and 18, Escape at 10 and
          // 26.
          p.Click(kNowhere);
        } else {
          p.Key(DIK_ESCAPE);
        }
      });
}

namespace {

// Whether the mother's talk on top tells where the chosen attraction waits.
bool TellsWhereTheAttractionWaits() {
  // Searches for the words inside the text, as each attraction has its own full sentence.
  const CTalkDialog* talk = Top<CTalkDialog>();
  return talk && talk->GetRichText().GetText().find(fixtures::kFairWhereWords) != std::string::npos;
}

}  // namespace

void FairStoryRules(ScriptedPlayer& p, std::function<bool(C_BaseWnd*)> underTest) {
  // Clicks through the talks except the one that names the attraction's place. That one must stay
  // up for the step in ChooseAtTheFair that compares its text.
  p.Whenever([&p] { return Top<CTalkDialog>() && !TellsWhereTheAttractionWaits() && p.TopAge() >= 2; },
             [&p] { p.Click(POINT{5, 5}); });
  // The screens the story acts on are added to those under test; otherwise the closing rules would
  // shut the shop or the choice before the script could use it.
  ClosePopups(p, [underTest](C_BaseWnd* top) {
    return Top<CTalkDialog>() || Top<CShopGrid>() || Top<CChooseDialog>() || Top<C_Trade_Dlg>() || underTest(top);
  });
}

void ChooseAtTheFair(ScriptedPlayer& p, int attraction, std::function<void(int count)> throwDie,
                     std::function<void()> onTheBoard) {
  constexpr int kShopWalkSquare = 4;
  // The steps follow the story's order: throw to the shop walk, click the mother, choose, read the
  // answer, leave, and return to the board one turn later. The turn number tells the first wait on
  // the board from the last.
  p.Then("the board", [] { return BoardWaits() && g_MainNpc.m_nBout == 0; }, [throwDie] {
    const int count = CountToSquareOfType(kShopWalkSquare);
    // A failed ASSERT leaves only this lambda, so a count of 0 never reaches throwDie.
    ASSERT_GT(count, 0) << "a shop walk square is within a throw of the start";
    throwDie(count);
  });
  // A choice of an attraction leads to the attraction, not to the trader.
  auto traderOpened = std::make_shared<bool>(false);
  // The flag limits the report to one failure, while Escape is sent each time the rule runs until
  // the trader is gone.
  p.Whenever([&p] { return Top<C_Trade_Dlg>() && p.TopAge() >= 2; }, [&p, traderOpened] {
    if (!*traderOpened) ADD_FAILURE() << "the mother's choice opened the trader";
    *traderOpened = true;
    p.Key(DIK_ESCAPE);
  });
  p.Then("the shop walk", [&p] { return Top<CShopGrid>() && p.TopAge() >= 10; }, [&p] {
    // She is found by the word her figure shows.
    const POINT mother = PersonOnScreen(fixtures::kFairPerson);
    // PersonOnScreen gives -1 for a missing person; stopping here avoids a click at that point.
    ASSERT_GE(mother.x, 0) << "the mother stands in the shop";
    EXPECT_TRUE(FindCaption(RECT{mother.x - 30, mother.y - 30, mother.x + 30, mother.y + 30}, "Mother"))
        << "her figure says who she is";
    p.Click(mother);
  });
  p.Then("the mother's question", [&p] { return Top<CChooseDialog>() && p.TopAge() >= 2; }, [&p, attraction] {
    // The choice is found by the word the player reads on it.
    const std::string word = fixtures::kFairAttractions[attraction].choice;
    const auto& labels = g_ChooseDialog.GetLabels();
    ASSERT_EQ(labels.size(), std::size(fixtures::kFairAttractions));
    // Found by text and not by position, so the labels need not stand in the order of
    // kFairAttractions.
    const auto chosen = std::find_if(labels.begin(), labels.end(), [&word](const auto& l) { return l->GetText() == word; });
    ASSERT_NE(chosen, labels.end()) << "a choice reads " << word;
    EXPECT_TRUE(FindLabelText(**chosen)) << word << " shows whole";
    p.Click(WindowMiddle(**chosen));
  });
  p.Then("where the attraction waits", [&p] { return TellsWhereTheAttractionWaits() && p.TopAge() >= 2; },
         [&p, attraction] {
           const fixtures::FairAttraction& chosen = fixtures::kFairAttractions[attraction];
           // The choice must leave two traces: the attraction's switch set to 1 and the exact
           // sentence about its place.
           EXPECT_EQ(GetSwitchByName(chosen.switchName), 1);
           EXPECT_EQ(Top<CTalkDialog>()->GetRichText().GetText(), chosen.where);
           p.Click(POINT{5, 5});
         });
  p.Then("the shop walk again", [&p] { return Top<CShopGrid>() && p.TopAge() >= 2; },
         [&p] { p.Click(RectMiddle(fixtures::kShopAreas[0])); });
  p.Then("the board after the shop", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; }, std::move(onTheBoard));
}

void MakeTheClothesChoice(ScriptedPlayer& p) {
  p.Then("the clothes", [&p] { return Top<CSellectClothes>() && p.TopAge() >= 2; },
         [&p] { p.Click(WindowMiddle(Top<CSellectClothes>()->m_aChoice[2])); });
  // The button's visibility marks the end of the choice; a closing click before that would come
  // too early for the step.
  p.Then("the choice made",
         [] { return Top<CSellectClothes>() && Top<CSellectClothes>()->GetStage().m_Push.IsVisible(); },
         [&p] { p.Click(kEventGameCloseClick); });
}

// typeid on a reference to a polymorphic class names the object's real class, not C_BaseWnd. The
// demangled text comes from malloc, hence std::free as the deleter; if demangling fails the raw
// name is used.
std::string ScreenKeeper::KindOf(const C_BaseWnd& screen) {
  const char* mangled = typeid(screen).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : mangled;
}

// A screen is kept once it has been drawn twice (scripted players answer many
// screens then), and kept again later while it stays on top, so that what fades or
// slides in has arrived.
constexpr int kScreenKeptAtAges[] = {2, 6, 40};

namespace {

// The kinds kept by this process.
std::set<std::string>& KeptKinds() {
  static std::set<std::string> kept;
  return kept;
}
std::mutex g_KeptKindsLock;

}  // namespace

bool ScreenKeeper::Kept(const std::string& kind) {
  {
    // Held only for the look into the set, not for the file test that follows.
    std::lock_guard<std::mutex> guard(g_KeptKindsLock);
    if (KeptKinds().count(kind) == 0) return false;
  }
  std::error_code ec;
  // The set alone is not enough, since BeforeFrame enters a kind before it saves the picture. The
  // file alone is not either, as it could be left from an earlier process. The error code makes a
  // missing folder read as false instead of throwing.
  return std::filesystem::is_regular_file(PictureFolder() / (kind + ".bmp"), ec);
}

void ScreenKeeper::BeforeFrame() {
  const C_BaseWnd* top = g_DialogList.GetTop();
  // The first frame of a new top screen has age 0. Both comparisons need the old pointer, so
  // m_pTop is updated after them.
  m_nAge = top == m_pTop ? m_nAge + 1 : 0;
  if (top != m_pTop) m_bKeeping = false;
  m_pTop = top;
  if (!top) return;
  if (m_nAge == kScreenKeptAtAges[0]) {
    std::lock_guard<std::mutex> guard(g_KeptKindsLock);
    // insert reports true only for the first screen of its kind in this process, so later ones do
    // not overwrite its picture.
    m_bKeeping = KeptKinds().insert(KindOf(*top)).second;
  }
  if (!m_bKeeping || std::find(std::begin(kScreenKeptAtAges), std::end(kScreenKeptAtAges), m_nAge) ==
                         std::end(kScreenKeptAtAges))
    return;
  auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD ? g_lpDD->GetPresenter() : nullptr);
  // The name is the same at each age, so the picture from age 6 replaces that from age 2, and age
  // 40 replaces both.
  if (screen) screen->SaveFrame((PictureFolder() / (KindOf(*top) + ".bmp")).string());
}

// "Can't" takes in a text the language library lacks ("Can't find string <N>!") too.
std::vector<std::string> FileFailures(const std::string& log) {
  std::vector<std::string> found;
  std::size_t at = 0;
  // Only lines ended by CR LF are read; text after the last line end is left out.
  for (std::size_t end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = log.substr(at, end - at);
    // The signs are matched letter for letter, odd spellings and capitals included, so correcting
    // one here would stop it from matching the log. A line is added once for each sign it
    // contains.
    for (const char* sign : {"Can not open", "Can't", "return false", "failse", "failed", "Faild", "not found",
                             "not existing", "No video", "Refused", "can not load", "ErrorCode",
                             "File name is NULL"})
      if (line.find(sign) != std::string::npos) found.push_back(line);
  }
  return found;
}

void WorldRun::SetUpTestSuite() {
  // One world serves all tests of the suite, so a file that one test changes or removes stays that
  // way for the next.
  s_pWorld = new testutil::TempDir;
  LinkTestWorld(s_pWorld->Path());
}

void WorldRun::TearDownTestSuite() {
  delete s_pWorld;
  s_pWorld = nullptr;
}

// The old folders are read in the initialisers, before the run can change them, so that the
// destructor can put them back.
InProcessRun::InProcessRun() : m_oldCwd(std::filesystem::current_path()), m_oldProgramDir(plat::ProgramDir()) {
  plat::ForceHeadless(true);
  plat::UseVirtualClock(1000);
  ResetEngineState();
  // A run of the program before this one ended with the player's piece gone; a
  // fresh program has one.
  if (g_FSGroup.m_apPiece.empty()) g_FSGroup.m_apPiece.push_back(std::make_unique<CFloatSprite>());
}

InProcessRun::~InProcessRun() {
  std::filesystem::current_path(m_oldCwd);
  g_RunLogFile.Open("", FALSE);
  plat::SetProgramDir(m_oldProgramDir);
  ResetEngineState();
  // The layout the run read belongs to its world: a later test reads its own.
  g_ReadUIS.~CReadUIS();
  // The new object must be built at once in the same place: the global's destructor runs again at
  // the end of the process and needs a live object.
  new (&g_ReadUIS) CReadUIS();
  // The run's mouse cursor and its event-log block end with it, as at the end of
  // the process: a later test starts without a cursor and opens a block of its own.
  g_MouseCursor.~C_DXFlic();
  new (&g_MouseCursor) C_DXFlic();
  CloseEventLog();
  plat::UseRealClock();
  plat::ForceHeadless(false);
}

WorldRun::WorldRun() {
  // The run log is this test's own: not one an earlier test of the suite left.
  std::error_code ec;
  // The error code form is used because the first test of a suite has no log to remove, which must
  // not throw.
  std::filesystem::remove(s_pWorld->Path() + "/RunLog.txt", ec);
  // These message logs belong to the process, not to the fixture, and would still hold what an
  // earlier test showed.
  ShownMessages().clear();
  plat::ClearMessageBoxLog();
  g_bGameDataLoaded = 0;
  CBasicApp::Options o;
  o.gameDir = s_pWorld->Path();
  o.headless = true;
  o.frames = 5;
  m_app.SetOptions(o);
}

WorldRun::~WorldRun() {
  // Runs before the members are destroyed, so the program shuts down while the engine state it
  // uses still stands.
  m_app.ExitInstance();
  g_bGameDataLoaded = 0;
}

void WorldRun::TearDown() {
  // A failure is accepted when its line contains the name of a file the test removed itself.
  const auto expected = [this](const std::string& line) {
    return std::any_of(m_astrRemoved.begin(), m_astrRemoved.end(),
                       [&line](const std::string& file) { return line.find(file) != std::string::npos; });
  };
  for (const std::string& line : FileFailures(RunLog()))
    if (!expected(line)) ADD_FAILURE() << "a file or text the run could not have: " << line;
}

// The name is noted as given and later searched for in the log, so pass it spelled as the program
// writes it.
void WorldRun::RemoveWorldFile(const std::string& file) {
  plat::RemoveFile(s_pWorld->Path() + "\\" + file);
  m_astrRemoved.push_back(file);
}

std::string WorldRun::RunLog() const { return s_pWorld->Read("RunLog.txt"); }

void WorldRun::RunUntilClosed() {
  // Works on a copy of the current options, so the game folder and the headless setting stay as
  // they were.
  CBasicApp::Options o = m_app.GetOptions();
  o.frames = -1;
  m_app.SetOptions(o);
}

::testing::AssertionResult WorldRun::RestartProgram() {
  m_app.ExitInstance();
  g_bGameDataLoaded = 0;
  // Ending and rebuilding the run in place gives the globals a new start, as a new process would,
  // while the world's files stay for the program to read again. The program must have left first,
  // because this resets the engine under it.
  m_run.~InProcessRun();
  new (&m_run) InProcessRun();
  if (!m_app.InitInstance()) return ::testing::AssertionFailure() << "the program did not start again";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WorldRun::EachFrame(std::function<void()> eachFrame) {
  // The presenter exists only once the program has started, so a call before InitInstance ends in
  // the failure below.
  auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD ? g_lpDD->GetPresenter() : nullptr);
  if (screen == nullptr) return ::testing::AssertionFailure() << "the program has no headless screen";
  // The keeper lives inside the hook, which is mutable so that its ages carry over from frame to
  // frame. It runs first and sees the top screen before the player acts on it.
  screen->SetPumpHook([eachFrame = std::move(eachFrame), keeper = ScreenKeeper()]() mutable {
    keeper.BeforeFrame();
    eachFrame();
  });
  return ::testing::AssertionSuccess();
}

WorldRun::PlayOptions WorldRun::BoardWalkOptions(DWORD frameMs) {
  PlayOptions o;
  o.startSeed = 1;
  o.seedWhileRolling = true;
  o.seedOnTheBoardOnly = true;
  o.fasterWhile = [] { return g_pMainProc != nullptr; };
  o.clockStepMs = frameMs;
  return o;
}

::testing::AssertionResult WorldRun::StartPlaying(ScriptedPlayer& player, PlayOptions options) {
  // Only the address is kept, here and in the hook, so the player must live as long as frames are
  // run.
  m_pPlayer = &player;
  if (options.keepToTheRing) KeepToTheRing(player);
  return EachFrame([this, &player, o = std::move(options)] {
    if (!g_pMainProc) {
      // Before the board exists the generator is set again on each frame, so the start draws the
      // same numbers however many frames it takes. A startSeed of 0 turns this off.
      if (o.startSeed) plat::srand(o.startSeed);
    } else if (m_throw.seed) {
      CMainProc& board = *MainProc();
      // Once set, taken stays set until the next SeedThrow, even when the die is at rest again.
      if (board.m_bThrowing || board.m_nDiceState != 0 || g_MainNpc.m_nBout != m_throw.bout) m_throw.taken = true;
      const bool rolling = m_throw.taken && g_MainNpc.m_nBout == m_throw.bout;
      // The turn number has already gone up when the piece walks: a throw seeded in turn 0 rolls
      // in turn 0 and walks in turn 1.
      const bool walking = g_MainNpc.m_nBout == m_throw.bout + 1 && g_bPieceBusy;
      // Until the throw is taken the seed is set on every frame, because any other draw in between
      // would use up the number meant for the die.
      bool seed = !m_throw.taken || (o.seedWhileRolling && rolling) || (o.seedWhileWalking && walking);
      if (o.seedOnTheBoardOnly) seed = seed && (g_bPieceBusy || Top<CMainProc>());
      // Replaces the decision made so far instead of narrowing it, so with this option the other
      // seeding options have no effect.
      if (o.seedWhileTheBoardWaits) seed = BoardWaits();
      if (seed) plat::srand(m_throw.seed);
    }
    if (o.eachFrame) o.eachFrame();
    if (o.fasterWhile && o.fasterWhile()) plat::AdvanceVirtualClock(o.clockStepMs);
    // Comes last, so that a click made by the player meets the seed and the clock set for this
    // frame.
    player.Run();
  });
}

void WorldRun::SeedThrow(int count) {
  // Must stand before ThrowSeed, whose search has no end for a count outside this range.
  ASSERT_TRUE(count >= 1 && count <= 8) << count;
  m_throw = SeededThrow{ThrowSeed(count), g_MainNpc.m_nBout, false};
  // Seeds at once, as the hook will not do so before the next frame.
  plat::srand(m_throw.seed);
}

void WorldRun::Throw(int count) {
  SeedThrow(count);
  m_pPlayer->Click(DieButtonMiddle());
}

// True from SeedThrow until the hook sees the die move or the turn change. Seed 0 stands for no
// throw, which is free for this because ThrowSeed starts at 1.
bool WorldRun::ThrowAwaited() const { return m_throw.seed && !m_throw.taken; }

void WorldRun::StartToTheShopStreetPerson(ScriptedPlayer& p, int patience, int person) {
  ASSERT_TRUE(m_app.InitInstance());
  PlayOptions o;
  o.startSeed = 1;
  o.seedWhileWalking = true;
  ASSERT_TRUE(StartPlaying(p, std::move(o)));
  p.SetPatience(patience, true);
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(kScanF2); });
  p.Then("the board", [] { return BoardWaits() && g_MainNpc.m_nBout == 0; }, [this] { Throw(1); });
  // The person is looked up when the step runs, since the place on the screen is known only once
  // the room is up.
  p.Then("the shop street", [&p] { return RoomUp<CShopGrid>(p); }, [&p, person] { p.Click(PersonOnScreen(person)); });
}

}  // namespace support

// The party date end to end: the real program started headless on the test world
// with virtual time, played by a scripted player from the title. Nine turns of
// seeded throws bring the board to its party date; the hall opens between its scene
// changes, its poster is clicked, and the quiz is played with the number keys to
// the player's win; the prize reaches the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cstdint>
#include <string>
#include <vector>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "app/GameMessageBox.h"
#include "app/HelpShow.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/AssetSet.h"
#include "fixtures/PictureCaption.h"
#include "event/PictureDialogs.h"
#include "event/SceneExchange.h"
#include "games/party/FNGameMainDialog.h"
#include "games/party/WenDaDialogs.h"
#include "games/party/WenDaGameDialog.h"
#include "map/Chip.h"
#include "map/FSGroup.h"
#include "map/FloatSprite.h"
#include "map/MapItem.h"
#include "map/PathGraph.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "platform/headless/HeadlessPresenter.h"
#include "screens/character/common/PlayPropertyAnimation.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// The turn whose stop opens the hall for a player in the first work.
constexpr int kPartyDateTurn = 9;
// While the hall or the quiz is on top, each frame moves the clock this much
// further: the host's lines and the pauses between questions take seconds.
constexpr DWORD kPartyFrameMs = 100;
// Frames a step may wait: the quiz's ten rounds run inside one.
constexpr int kPartyPatience = 3000;
// The quiz's answer keys: the digits 1 to 4 of the main keyboard.
constexpr int kQuizAnswerKeys[4] = {2, 3, 4, 5};
// Frames after a click on the die that the board did not take before it is clicked again.
constexpr int kPartyClickAgain = 20;

// The square a throw of n stops on, walking as the piece walks, when the way is
// plain: no fork to choose at, no link to jump by, no end to turn back at. Null
// otherwise.
const QUARTERTREE* PartyRunLanding(int n) {
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  const QUARTERTREE* at = piece ? piece->m_qtCurGrid : nullptr;
  if (!at || !at->pGrid) return nullptr;
  int dir = piece->m_nDir;
  if (dir < 0 || dir > 3 || CountLinks(at, dir) >= 2) return nullptr;
  for (int steps = n; steps > 0;) {
    if (at->pGrid->m_pLink || !at->apLink[dir]) return nullptr;
    at = at->apLink[dir];
    const CGrid* kind = at->pGrid ? at->pGrid->m_pGrid : nullptr;
    if (!kind) return nullptr;
    if (kind->m_nGridFlags & 1) --steps;
    if (steps == 0) break;
    // A corner turns the piece the only way on; a fork would ask the player.
    if (CountLinks(at, dir) >= 2) {
      int ways = 0, way = -1;
      for (int d = 0; d < 4; ++d)
        if (at->apLink[d] && d != 3 - dir) ++ways, way = d;
      if (ways != 1) return nullptr;
      dir = way;
    }
  }
  return at->pGrid->m_pLink ? nullptr : at;
}

int SquareType(const QUARTERTREE* node) {
  const CGrid* kind = node && node->pGrid ? node->pGrid->m_pGrid : nullptr;
  return kind ? static_cast<int>(kind->m_nType) : -1;
}

// A throw that stops on the quietest square within reach: a plain one (type 0),
// else the work square (a note), a home, a shop's room or the job list (left with
// a key); never a fight, a shop or a game. Six when the way cannot be told.
int PartyRunThrow() {
  for (int quiet : {0, 19, 14, 4, 10})
    for (int n = 1; n <= 8; ++n)
      if (SquareType(PartyRunLanding(n)) == quiet) return n;
  return 6;
}

// How many pixels of a rectangle of the back buffer show a colour (give or take a
// step of rounding in each channel: a frame file's colours reach the screen
// through its own conversion).
int PartyRunPixels(RECT r, COLORREF colour) {
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  const std::uint16_t want = screen.Format().FromColor(colour);
  const auto near = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  int n = 0;
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, screen.Height()); ++y)
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, screen.Width()); ++x) {
      const std::uint16_t px = screen.Row(y)[x];
      if (near(px >> 11, want >> 11) && near((px >> 5) & 63, (want >> 5) & 63) && near(px & 31, want & 31)) ++n;
    }
  return n;
}

// The player's cards: their numbers and experience.
std::vector<std::pair<int, int>> PartyRunCards() {
  std::vector<std::pair<int, int>> cards;
  for (const CCardCalcData& card : g_MainNpc.m_aCard) cards.emplace_back(card.GetCardIndex(), card.GetExp());
  return cards;
}

class PartyRun : public support::WorldRun {
 protected:
  PartyRun() {
    CBasicApp::Options o = m_app.GetOptions();
    o.frames = -1;
    m_app.SetOptions(o);
  }

  // The quiz's own screens: while one is on top, the quiz lives.
  static bool QuizOnTop() {
    return Top<CWenDaGameDialog>() || Top<CWaitDialog>() || Top<CQuestionNumberDialog>() ||
           Top<C_PlayPropertyAnimation>();
  }
  static bool PartyOnTop() { return Top<CFNGameMainDialog>() || Top<CPlayBmpDlg>() || QuizOnTop(); }

  // Starts the run with the player's pump hook. The die is seeded before every
  // frame from the click until the piece walks, so that what else draws numbers in
  // those frames leaves the throw alone. The party's frames run faster.
  void Start() {
    auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
    ASSERT_NE(screen, nullptr);
    screen->SetPumpHook([this] {
      if (m_nThrowSeed && g_bPieceBusy) m_nThrowSeed = 0;
      if (m_nThrowSeed) plat::srand(m_nThrowSeed);
      ++m_nFrame;
      if (PartyOnTop()) plat::AdvanceVirtualClock(kPartyFrameMs);
      m_Player.Run();
    });
  }

  // The standing rules (support::ClosePopups), leaving the party's screens and the
  // scene changes alone.
  void StandingRules() {
    ScriptedPlayer& p = m_Player;
    support::ClosePopups(p, [](C_BaseWnd*) { return Top<CSceneExchange>() || PartyOnTop(); });
    // A click on the die that the board did not take (it came in a frame the board
    // still took no input in) is made again.
    p.Whenever([this] { return m_nThrowSeed && BoardWaits() && m_nFrame - m_nClickedAt > kPartyClickAgain; },
               [this] { ClickDie(); });
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  void ClickDie() {
    m_nClickedAt = m_nFrame;
    m_Player.Click(support::DieButtonMiddle());
  }

  // On the board: the die seeded for a throw onto a quiet square and thrown.
  void Throw() {
    const int count = PartyRunThrow();
    for (unsigned seed = 1;; ++seed)
      if (plat::CrtRand(seed)() % 8 + 1 == count) {
        m_nThrowSeed = seed;
        break;
      }
    plat::srand(m_nThrowSeed);
    ClickDie();
  }

  ScriptedPlayer m_Player;
  unsigned m_nThrowSeed = 0;  // while not 0, each frame seeds the die
  int m_nFrame = 0, m_nClickedAt = 0;
};

// A new game; seeded throws onto quiet squares until the stop of turn nine, where
// the board's party date opens the hall. After its intro a click on the poster
// starts the quiz; a click ends its intro picture, and each question is answered
// right with its number key as soon as it shows. At ten points the player wins,
// the prize's money rise is clicked away, and back on the board the money has grown
// by the prize and a card has come. Every file of the hall and the quiz was there.
TEST_F(PartyRun, TheQuizOfThePartyDateIsWonAndItsPrizeReachesTheBoard) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kPartyPatience, true);
  StandingRules();

  for (int turn = 0; turn < kPartyDateTurn; ++turn)
    p.Then("the board at turn " + std::to_string(turn),
           [turn] { return BoardWaits() && g_MainNpc.m_nBout == turn && g_MainNpc.GetIndex() == 0; },
           [this] { Throw(); });

  std::vector<std::pair<int, int>> cards;
  int money = -1, sceneWidth = 0, posterPixels = 0, captionPixels = 0;
  const auto hallReady = [] { return Top<CFNGameMainDialog>() && !Top<CFNGameMainDialog>()->IsIntroRunning(); };
  p.Then("the hall, its intro over", hallReady, [&] {
    CFNGameMainDialog& hall = *Top<CFNGameMainDialog>();
    EXPECT_EQ(g_MainNpc.m_nBout, kPartyDateTurn);
    EXPECT_EQ(hall.GetSelection(), CFNGameMainDialog::SELECT_QUIZ);
    sceneWidth = hall.GetScene().GetFrameWidth();
    money = g_MainNpc.m_nMoney;
    cards = PartyRunCards();
    const POINT origin = hall.GetOrigin();
    // The poster shows through its frame, with its caption.
    const RECT poster{origin.x + 430, origin.y + 175, origin.x + 600, origin.y + 305};
    const COLORREF posterColour = fixtures::AssetColour("data\\fngame\\main\\1.tgl");
    posterPixels = PartyRunPixels(poster, posterColour);
    captionPixels = PartyRunPixels(poster, fixtures::CaptionInk(posterColour));
    p.Click(POINT{origin.x + 424 + 90, origin.y + 167 + 70});
  });
  p.Then("the quiz's intro picture", [&p] { return Top<CPlayBmpDlg>() && p.TopAge() >= 2; },
         [&p] { p.Click(POINT{400, 300}); });

  // Every question answered right with its key as soon as it shows.
  CWenDaGameDialog* quiz = nullptr;
  int answered = 0;
  p.Whenever(
      [&quiz, &answered] {
        if (Top<CWenDaGameDialog>()) quiz = Top<CWenDaGameDialog>();
        return Top<CWenDaGameDialog>() && quiz->IsQuestionOpen() &&
               quiz->GetJoiner(CWenDaGameDialog::PLAYER).IsActive() && quiz->GetRound() > answered;
      },
      [&p, &quiz, &answered] {
        answered = quiz->GetRound();
        p.Key(kQuizAnswerKeys[quiz->GetBoard().GetRightAnswer()]);
      });
  int playerScore = -1, computerScore = -1;
  p.Then("the quiz won", [&quiz] { return quiz && QuizOnTop() && quiz->PlayerWon(); }, [&] {
    playerScore = quiz->GetJoiner(CWenDaGameDialog::PLAYER).GetScore();
    computerScore = quiz->GetJoiner(CWenDaGameDialog::COMPUTER).GetScore();
  });
  p.Then("the prize's money rise", [&p] { return Top<C_PlayPropertyAnimation>() && p.TopAge() >= 2; },
         [&p] { p.Click(POINT{400, 300}); });
  p.Then("the board after the party", [] { return BoardWaits() && !PartyOnTop(); });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(sceneWidth, 640) << "the hall's scene is there";
  EXPECT_GT(posterPixels, 1000) << "the poster shows through its frame";
  EXPECT_GT(captionPixels, 50) << "the poster's caption shows";
  EXPECT_EQ(playerScore, CWenDaGameDialog::kWinningScore);
  EXPECT_LT(computerScore, CWenDaGameDialog::kWinningScore);
  EXPECT_EQ(g_MainNpc.m_nMoney, money + CWenDaGameDialog::kPrizeMoney) << "the prize's money";
  // The prize's card: a new one, or one more of an owned card mixed into it.
  const std::vector<std::pair<int, int>> after = PartyRunCards();
  EXPECT_TRUE(after.size() == cards.size() + 1 || (after.size() == cards.size() && after != cards))
      << "the prize's card: " << cards.size() << " cards before, " << after.size() << " after";
  // Every file of the way there, the hall and the quiz was there: no missing-file
  // box, no run-log line of a file that could not be loaded (an animation is looked
  // for under its other extension first).
  for (const std::string& box : plat::MessageBoxLog()) ADD_FAILURE() << "a box: " << box;
  for (const std::string& line : support::FileFailures(RunLog()))
    if (line.find(") now ") == std::string::npos) ADD_FAILURE() << line;
}

}  // namespace

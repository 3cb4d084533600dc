// The party date and the school stages end to end: the real program started
// headless on the test world with virtual time, played by a scripted player from
// the title. Nine turns of seeded throws bring the board to its party date; the
// hall opens between its scene changes, its poster is clicked, and the quiz is
// played with the number keys to the player's win (the prize reaches the board) or
// loss. Two turns more end the test world's short school stages: the second stage
// begins, then the exam is set and answered with the mouse, and its pass reaches
// the board. The player reads each question and its answers as the screen shows
// them and works the answer out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/AssetSet.h"
#include "fixtures/GameTables.h"
#include "fixtures/PictureCaption.h"
#include "fixtures/TestWorld.h"
#include "fixtures/TestWorldTables.h"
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
#include "platform/KeyCodes.h"
#include "platform/System.h"
#include "platform/headless/HeadlessPresenter.h"
#include "screens/activity/TestDlg.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "support/ScreenReader.h"
#include "support/ScreenShot.h"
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
// The picture of the quiz's first question, beside the kept pictures of the screens.
constexpr const char* kQuizQuestionPicture = "CWenDaGameDialog.question.bmp";
// Frames after a click on the die that the board did not take before it is clicked again.
constexpr int kPartyClickAgain = 20;
// The exam after the party: the first question answered wrong, the others right.
constexpr int kExamRightAnswers = 9;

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

// The number a question of the test world's bank asks for ("What is 7 + 5?",
// after the exam's "3. " maybe), worked out from its shown text as a player would;
// none for a question of another form.
std::optional<int> WorkOut(const std::string& question) {
  static const std::regex form(R"((?:\d+\. )?What is (\d+) ([-+x]) (\d+)\?)");
  std::smatch m;
  if (!std::regex_match(question, m, form)) return std::nullopt;
  const int a = std::stoi(m[1]), b = std::stoi(m[3]);
  switch (m[2].str()[0]) {
    case '+': return a + b;
    case '-': return a - b;
    default: return a * b;
  }
}

// The number an answer's shown text says ("12", or the quiz's "2.  12").
std::optional<int> AnswerSays(const std::string& answer) {
  static const std::regex form(R"((?:\d\.\s+)?(\d+))");
  std::smatch m;
  if (!std::regex_match(answer, m, form)) return std::nullopt;
  return std::stoi(m[1]);
}

// Of answers 0..3 as shown (`text` gives each one's text), the first that reads
// right (or, for `right` false, the first that reads wrong and `open` says may
// still be chosen). None, and a test failure, when the question or an answer
// cannot be read or no answer fits.
std::optional<int> ChooseAnswer(const std::string& question, const std::function<std::string(int)>& text,
                                bool right, const std::function<bool(int)>& open) {
  const std::optional<int> value = WorkOut(question);
  if (!value) {
    ADD_FAILURE() << "a question the player cannot read: " << question;
    return std::nullopt;
  }
  for (int k = 0; k < 4; ++k) {
    const std::optional<int> says = AnswerSays(text(k));
    if (!says) {
      ADD_FAILURE() << "an answer the player cannot read: " << text(k);
      return std::nullopt;
    }
    if ((*says == *value) == right && (right || open(k))) return k;
  }
  ADD_FAILURE() << "no answer reads " << (right ? "right" : "wrong") << " for: " << question;
  return std::nullopt;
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
    RunUntilClosed();
  }

  // The quiz's own screens: while one is on top, the quiz lives.
  static bool QuizOnTop() {
    return Top<CWenDaGameDialog>() || Top<CWaitDialog>() || Top<CQuestionNumberDialog>() ||
           Top<C_PlayPropertyAnimation>();
  }
  static bool PartyOnTop() { return Top<CFNGameMainDialog>() || Top<CPlayBmpDlg>() || QuizOnTop(); }
  static bool ExamOnTop() { return Top<CTestDlg>() || Top<CTestResult>(); }

  // Starts the run with the player's pump hook, the standing rules and the throws
  // of a new game up to the party date. The die is seeded before every
  // frame from the click until the piece walks, so that what else draws numbers in
  // those frames leaves the throw alone. The party's frames run faster.
  void Start() {
    PlayOptions o;
    o.seedWhileRolling = true;
    o.eachFrame = [this] { ++m_nFrame; };
    o.fasterWhile = PartyOnTop;
    o.clockStepMs = kPartyFrameMs;
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
    m_Player.SetPatience(kPartyPatience, true);
    StandingRules();
    // A new game's throws up to the party date.
    ThrowsUntil(0, kPartyDateTurn, 0);
  }

  // The standing rules (support::ClosePopups), leaving the party's and the exam's
  // screens and the scene changes alone.
  void StandingRules() {
    ScriptedPlayer& p = m_Player;
    support::ClosePopups(p, [](C_BaseWnd*) { return Top<CSceneExchange>() || PartyOnTop() || ExamOnTop(); });
    // A click on the die that the board did not take (it came in a frame the board
    // still took no input in) is made again.
    p.Whenever([this] { return ThrowAwaited() && BoardWaits() && m_nFrame - m_nClickedAt > kPartyClickAgain; },
               [this] { ClickDie(); });
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  void ClickDie() {
    m_nClickedAt = m_nFrame;
    m_Player.Click(support::DieButtonMiddle());
  }

  // On the board: the die seeded for a throw onto a quiet square and thrown.
  void ThrowQuietly() {
    SeedThrow(PartyRunThrow());
    ClickDie();
  }

  // Seeded throws on the board from the turn `from` until the stop of the turn `to`,
  // the player in the work `work` meanwhile.
  void ThrowsUntil(int from, int to, int work) {
    for (int turn = from; turn < to; ++turn)
      m_Player.Then("the board at turn " + std::to_string(turn),
                    [turn, work] { return BoardWaits() && g_MainNpc.m_nBout == turn && g_MainNpc.GetIndex() == work; },
                    [this] { ThrowQuietly(); });
  }

  // The hall, its intro over: `look` sees it, then a click on the poster starts the
  // quiz, and a click ends the quiz's intro picture.
  void EnterTheQuiz(std::function<void(CFNGameMainDialog&)> look) {
    ScriptedPlayer& p = m_Player;
    const auto hallReady = [] { return Top<CFNGameMainDialog>() && !Top<CFNGameMainDialog>()->IsIntroRunning(); };
    p.Then("the hall, its intro over", hallReady, [&p, look] {
      CFNGameMainDialog& hall = *Top<CFNGameMainDialog>();
      // The scene's white name, under the orange tint the hall lays over it at half
      // strength.
      const support::TextLook tinted{16, FW_BOLD, RGB(255, 215, 159)};
      EXPECT_TRUE(support::FindText(RECT{0, 0, 800, 600}, "Party hall", tinted)) << "the hall names itself";
      look(hall);
      const POINT origin = hall.GetOrigin();
      p.Click(POINT{origin.x + 424 + 90, origin.y + 167 + 70});
    });
    p.Then("the quiz's intro picture", [&p] { return Top<CPlayBmpDlg>() && p.TopAge() >= 2; },
           [&p] { p.Click(POINT{400, 300}); });
  }

  // Every question of the quiz answered with its key as soon as it shows, read from
  // the board: the answer that reads right, or one that reads wrong and is not
  // greyed (its text as bright as the question's).
  void AnswerTheQuiz(bool right) {
    m_Player.Whenever(
        [this] {
          if (Top<CWenDaGameDialog>()) m_pQuiz = Top<CWenDaGameDialog>();
          return Top<CWenDaGameDialog>() && m_pQuiz->IsQuestionOpen() &&
                 m_pQuiz->GetJoiner(CWenDaGameDialog::PLAYER).IsActive() && m_pQuiz->GetRound() > m_nAnswered;
        },
        [this, right] {
          m_nAnswered = m_pQuiz->GetRound();
          // The first question as the player read it, kept for a person to look at.
          auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
          if (screen && m_nAnswered == 1)
            screen->SaveFrame((support::PictureFolder() / kQuizQuestionPicture).string());
          // The player's figure shows whole on the screen and says whose it is.
          if (const C_DXTGA* you = m_pQuiz->GetJoinerView(CWenDaGameDialog::PLAYER).GetCurrent();
              you && m_nAnswered == 1) {
            RECT drawn{};
            const_cast<C_DXTGA*>(you)->GetFrameRect(&drawn);
            OffsetRect(&drawn, you->GetX(), you->GetY());
            EXPECT_GE(drawn.left, 0);
            EXPECT_LE(drawn.right, 800);
            EXPECT_TRUE(support::FindCaption(drawn, "You"));
          }
          CQuestionBoard& board = m_pQuiz->GetBoard();
          const std::optional<int> chosen = ChooseAnswer(
              board.GetQuestionText().GetText(), [&board](int k) { return board.GetAnswerText(k).GetText(); },
              right, [&board](int k) { return board.GetAnswerText(k).m_crText == board.GetQuestionText().m_crText; });
          if (chosen) m_Player.Key(kQuizAnswerKeys[*chosen]);
        });
  }
  // The quiz's scores, while a screen of the quiz is on top (it lives then).
  int QuizScore(int joiner) const { return m_pQuiz && QuizOnTop() ? m_pQuiz->GetJoiner(joiner).GetScore() : -1; }

  ScriptedPlayer m_Player;
  CWenDaGameDialog* m_pQuiz = nullptr;  // the quiz last seen on top
  int m_nAnswered = 0;                  // the quiz's rounds answered
  int m_nFrame = 0, m_nClickedAt = 0;
};

// A new game; seeded throws onto quiet squares until the stop of turn nine, where
// the board's party date opens the hall. After its intro a click on the poster
// starts the quiz; a click ends its intro picture; the host's words stand in his
// balloon, and he has left the screen once the first question is open; each
// question is answered right with its number key as soon as it shows. At ten
// points the player wins, the prize's money rise is clicked away, and back on the
// board the money has grown by the prize and a card has come. Every file of the
// hall and the quiz was there.
TEST_F(PartyRun, TheQuizOfThePartyDateIsWonAndItsPrizeReachesTheBoard) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;

  std::vector<std::pair<int, int>> cards;
  int money = -1, sceneWidth = 0, posterPixels = 0, captionPixels = 0;
  EnterTheQuiz([&](CFNGameMainDialog& hall) {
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
  });
  // The host's words stand inside the balloon.
  bool hostRead = false;
  p.Whenever(
      [&hostRead, &p] {
        CWenDaGameDialog* quiz = Top<CWenDaGameDialog>();
        return !hostRead && quiz && quiz->GetHostView().IsLineShown() && p.TopAge() >= 2;
      },
      [&hostRead] {
        hostRead = true;
        PartyHostView& host = Top<CWenDaGameDialog>()->GetHostView();
        RECT balloon{};
        host.GetBubble().GetFrameRect(&balloon);
        OffsetRect(&balloon, host.GetBubble().GetX(), host.GetBubble().GetY());
        const RECT text = support::ShownRect(host.GetText());
        RECT both{};
        IntersectRect(&both, &text, &balloon);
        EXPECT_TRUE(EqualRect(&both, &text)) << "text " << text.left << "," << text.top << "-" << text.right << ","
                                             << text.bottom << " balloon " << balloon.left << "," << balloon.top << "-"
                                             << balloon.right << "," << balloon.bottom;
      });
  // Once the first question is open the host has gone below the screen's bottom
  // edge, balloon and all: nothing of his lies over the board the player clicks.
  bool hostAwaySeen = false;
  p.Whenever(
      [&] {
        CWenDaGameDialog* quiz = Top<CWenDaGameDialog>();
        return !hostAwaySeen && hostRead && quiz && quiz->IsQuestionOpen();
      },
      [&] {
        hostAwaySeen = true;
        PartyHostView& host = Top<CWenDaGameDialog>()->GetHostView();
        RECT balloon{};
        host.GetBubble().GetFrameRect(&balloon);
        OffsetRect(&balloon, host.GetBubble().GetX(), host.GetBubble().GetY());
        EXPECT_GE(balloon.top, 600) << "the host's balloon stands on the screen while a question is open";
        EXPECT_GE(host.GetHostPicture().GetY(), 600) << "the host stands on the screen while a question is open";
      });
  AnswerTheQuiz(true);
  int playerScore = -1, computerScore = -1;
  p.Then("the quiz won", [this] { return m_pQuiz && QuizOnTop() && m_pQuiz->PlayerWon(); }, [&] {
    playerScore = QuizScore(CWenDaGameDialog::PLAYER);
    computerScore = QuizScore(CWenDaGameDialog::COMPUTER);
  });
  p.Then("the prize's money rise", [&p] { return Top<C_PlayPropertyAnimation>() && p.TopAge() >= 2; },
         [&p] { p.Click(POINT{400, 300}); });
  p.Then("the board after the party", [] { return BoardWaits() && !PartyOnTop(); });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_TRUE(hostRead) << "the host spoke";
  EXPECT_TRUE(hostAwaySeen) << "the first question opened";
  EXPECT_EQ(sceneWidth, 640) << "the hall's scene is there";
  EXPECT_TRUE(support::ScreenKeeper::Kept("CWenDaGameDialog")) << "a picture of the quiz for a person to look at";
  EXPECT_TRUE(std::filesystem::is_regular_file(support::PictureFolder() / kQuizQuestionPicture));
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
  // box, no run-log line of a file that could not be loaded.
  for (const std::string& box : plat::MessageBoxLog()) ADD_FAILURE() << "a box: " << box;
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

// A new game through the test world's short school stages by seeded throws onto
// quiet squares. At the party date of turn nine the quiz is lost, every question
// answered wrong with its key: the hall ends without a prize. The stop of turn ten
// ends the first stage and puts the player in work 1; the stop of turn eleven ends
// the second: its notice shows and the exam follows. Its questions are answered
// with the mouse, the first wrong and the others right; the result scene says
// passed with 90 on the score digits. Back on the board the player is in work 2:
// the job title of the status bar and the piece's look are work 2's, the journal
// tells of both stages, and the next throw is a turn in work 2. Every file of the
// way was there.
TEST_F(PartyRun, TheShortSchoolStagesEndInTheExamWhosePassReachesTheBoard) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  std::vector<std::pair<int, int>> cards;
  int money = -1;
  EnterTheQuiz([&](CFNGameMainDialog&) {
    EXPECT_EQ(g_MainNpc.m_nBout, kPartyDateTurn);
    money = g_MainNpc.m_nMoney;
    cards = PartyRunCards();
  });
  AnswerTheQuiz(false);
  int playerScore = -1, computerScore = -1;
  p.Then("the quiz lost",
         [this] { return QuizScore(CWenDaGameDialog::COMPUTER) >= CWenDaGameDialog::kWinningScore; }, [&] {
           playerScore = QuizScore(CWenDaGameDialog::PLAYER);
           computerScore = QuizScore(CWenDaGameDialog::COMPUTER);
         });
  std::size_t journal = 0;  // the journal's lines before the stages' ends
  p.Then("the board after the party", [] { return BoardWaits() && !PartyOnTop(); }, [&] {
    EXPECT_EQ(g_MainNpc.m_nBout, kPartyDateTurn);
    EXPECT_EQ(g_MainNpc.m_nMoney, money) << "no prize";
    EXPECT_EQ(PartyRunCards(), cards) << "no prize";
    journal = g_MainNpc.m_astrJournal.size();
  });

  // Each stage ends at the stop of its last turn.
  ThrowsUntil(kPartyDateTurn, fixtures::kTestWorldSecondStageTurn, 0);
  std::string stageTitle;
  long long week = -1;
  ThrowsUntil(fixtures::kTestWorldSecondStageTurn, fixtures::kTestWorldExamTurn, 1);
  p.Then("the second stage's notice",
         [] { return Top<CDXWorkUpgrade>() && g_MainNpc.m_nBout == fixtures::kTestWorldExamTurn; }, [&] {
           EXPECT_EQ(g_MainNpc.GetIndex(), 1);
           stageTitle = MainProc()->m_tipJob.GetText();
           week = g_MainNpc.m_nWeek;
         });

  // The exam: the first answer wrong, the others right.
  CTestDlg* exam = nullptr;
  for (int n = 1; n <= 10; ++n)
    p.Then("question " + std::to_string(n),
           [&exam, n] {
             exam = Top<CTestDlg>();
             return exam && exam->IsAwaiting() && exam->GetAsked() == n;
           },
           [&p, &exam, n] {
             const std::optional<int> chosen = ChooseAnswer(
                 exam->GetQuestionText().GetText(), [&exam](int k) { return exam->GetAnswerText(k).GetText(); },
                 n > 10 - kExamRightAnswers, [](int) { return true; });
             if (chosen) p.Click(support::RectMiddle(exam->GetAnswerRect(*chosen)));
           });
  int result = -1, right = -1;
  std::vector<std::string> digits;
  p.Then("the result scene", [] { return Top<CTestResult>() != nullptr; }, [&] {
    result = Top<CTestResult>()->GetResultShown();
    right = exam->GetRight();
    for (int i = 0; i < 3; ++i) digits.push_back(exam->GetScoreDigit(i));
  });
  std::string jobTitle, look;
  std::vector<std::string> lines;
  p.Then("the board after the exam", [] { return BoardWaits() && g_MainNpc.GetIndex() == 2; }, [&] {
    EXPECT_EQ(g_MainNpc.m_nBout, fixtures::kTestWorldExamTurn);
    jobTitle = MainProc()->m_tipJob.GetText();
    C_DXPlayer& standing = g_FSGroup.GetAt(0)->LookAnim(0, 0);
    look = standing.GetTga() ? standing.GetTga()->GetFileName() : standing.GetFlic()->GetFileName();
    lines.assign(g_MainNpc.m_astrJournal.begin() + static_cast<std::ptrdiff_t>(journal), g_MainNpc.m_astrJournal.end());
    ThrowQuietly();
  });
  p.Then("the board at the turn after the exam",
         [] { return BoardWaits() && g_MainNpc.m_nBout == fixtures::kTestWorldExamTurn + 1; },
         [] { EXPECT_EQ(g_MainNpc.GetIndex(), 2) << "the game goes on in work 2"; });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_LT(playerScore, CWenDaGameDialog::kWinningScore);
  EXPECT_EQ(computerScore, CWenDaGameDialog::kWinningScore);
  EXPECT_EQ(result, 0) << "passed";
  EXPECT_EQ(right, kExamRightAnswers);
  EXPECT_EQ(digits, (std::vector<std::string>{"", "9.bmp", "0.bmp"}));
  // The status bar's job title named work 1's type, and names work 2's now.
  EXPECT_NE(stageTitle.find(fixtures::TestWorldWorkTypeName(1)), std::string::npos) << stageTitle;
  EXPECT_NE(jobTitle.find(fixtures::TestWorldWorkTypeName(2)), std::string::npos) << jobTitle;
  EXPECT_EQ(jobTitle.find(fixtures::TestWorldWorkTypeName(1)), std::string::npos) << jobTitle;
  EXPECT_EQ(look, fixtures::MakeWorkType(2)->m_astrDT[0]) << "the piece's look";
  EXPECT_EQ(lines, (std::vector<std::string>{FormatResText(LoadResString(370), {week}),
                                             FormatResText(LoadResString(371), {week})}));
  for (const std::string& box : plat::MessageBoxLog()) ADD_FAILURE() << "a box: " << box;
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

}  // namespace

// The party-game hall and the quiz run modally with scripted keys and clicks: the
// hall's intro, its poster and keys, a whole quiz won by the player with its
// reward, a quiz won by the computer, an empty question bank, the computer's
// answer and the keys that answer; and the party main view.

#include <algorithm>
#include <utility>
#include <vector>

#include "PartyTestWorld.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DXSound.h"
#include "platform/Presenter.h"
#include "event/PictureDialogs.h"
#include "games/party/FNGameMainDialog.h"
#include "games/party/MainView.h"
#include "games/party/WenDaDialogs.h"
#include "games/party/WenDaGameDialog.h"
#include "ui/MoveWndCtl.h"

namespace partytest {
namespace {

constexpr int kKeyEscape = 1, kKeyEnter = 28, kKeyUp = 200, kKeyDown = 208;
// The keys of answers 0 to 3: the main keyboard's digits 1 to 4, then the keypad's.
constexpr int kMainDigit[4] = {2, 3, 4, 5};
constexpr int kPadDigit[4] = {79, 80, 81, 75};
constexpr POINT kHallAt{80, 60};

class PartyQuiz : public PartyWorld {
 protected:
  // Ends a picture on top with Enter.
  void EndIntroPicture(C_BaseWnd* top, int age) {
    if (As<CPlayBmpDlg>(top) && age == 3) TapKey(kKeyEnter);
  }
  // The host's lines as they change, with the time each came.
  void WatchHost(CWenDaGameDialog* quiz) {
    WenDaPresenterView& host = quiz->GetHostView();
    const int now = host.IsLineShown() ? host.GetCurrentLine() : 0;
    if (now != m_nLastLine) {
      if (now) m_Lines.emplace_back(now, plat::GetTickCount());
      if (!now) m_dwLineEnd = plat::GetTickCount();
      m_nLastLine = now;
    }
  }
  // The shown lines' numbers, and each line's time until the next (or until no line).
  std::vector<int> LineNumbers() const {
    std::vector<int> numbers;
    for (const auto& l : m_Lines) numbers.push_back(l.first);
    return numbers;
  }
  // Answers each open question once, a few frames after it opened, with `pick`.
  void AnswerQuestions(CWenDaGameDialog* quiz, int age, const std::function<int(CWenDaGameDialog&)>& pick) {
    if (!quiz->IsQuestionOpen() || !quiz->GetJoiner(0).IsActive() || age < 3) return;
    if (m_nAnsweredRound == quiz->GetRound()) return;
    m_nAnsweredRound = quiz->GetRound();
    const int answer = pick(*quiz);
    TapKey(m_nAnsweredRound % 2 ? kMainDigit[answer] : kPadDigit[answer]);
  }
  void WatchNumbers(C_BaseWnd* top, int age) {
    auto* number = As<CQuestionNumberDialog>(top);
    if (!number || age != 0) return;
    std::string shown = number->GetChildCount() == 3 ? number->GetTens().GetFileName() : "";
    m_Numbers.push_back(shown + "|" + number->GetUnits().GetFileName());
  }

  std::vector<std::pair<int, DWORD>> m_Lines;
  int m_nLastLine = 0;
  DWORD m_dwLineEnd = 0;  // when the last line went
  int m_nAnsweredRound = 0;
  std::vector<std::string> m_Numbers;
};

std::string NumberFile(int d) { return "data\\fngame\\wenda\\number\\" + std::to_string(d) + ".bmp"; }

TEST_F(PartyQuiz, HallStartsTheQuizAndThePlayerWinsTheReward) {
  m_nWorkMs = 50;
  g_pInput->ShowMouse(FALSE);
  CFNGameMainDialog hall;
  hall.Create(0, &screen, kHallAt.x, kHallAt.y);
  EXPECT_EQ(hall.GetSelection(), CFNGameMainDialog::SELECT_QUIZ);
  EXPECT_EQ(hall.GetTile(0).GetX(), 0);
  EXPECT_EQ(hall.GetTile(0).GetY(), -150);
  EXPECT_EQ(hall.GetTile(34).GetX(), 900);
  EXPECT_EQ(hall.GetCover().m_nWidth, fixtures::kPartySceneWidth);
  EXPECT_EQ(hall.GetPosterWindow(0).GetX(), kHallAt.x + 422);
  EXPECT_FALSE(hall.GetPosterWindow(0).IsVisible());

  int afterIntro = 0;
  bool hallAfterEnter = false, hallAfterMisses = false, posterShown = false;
  CWenDaGameDialog* pQuiz = nullptr;
  Script([&](C_BaseWnd* top, int age) {
    ReleasePending();
    if (m_bReleaseMouse) devices.Release();
    m_bReleaseMouse = false;
    EndIntroPicture(top, age);
    WatchNumbers(top, age);
    if (top == &hall) {
      if (hall.IsIntroRunning()) {
        if (age == 10) TapKey(kKeyEnter);  // ignored during the intro
        if (age == 14) hallAfterEnter = g_DialogList.GetTop() == &hall && hall.IsIntroRunning();
        return;
      }
      switch (++afterIntro) {
        case 1:
          posterShown = hall.GetPosterWindow(0).IsVisible() && hall.GetBubbleText(0).IsVisible();
          TapKey(kKeyEscape);
          break;
        case 4: TapKey(kKeyUp); break;
        case 7: TapKey(kKeyDown); break;
        case 10: devices.Move(kHallAt.x + 610, kHallAt.y + 200); break;
        case 12: devices.Press(); m_bReleaseMouse = true; break;
        case 16: devices.Move(kHallAt.x + 500, kHallAt.y + 312); break;
        case 18: devices.Press(); m_bReleaseMouse = true; break;
        case 22:
          hallAfterMisses = hall.GetSelection() == CFNGameMainDialog::SELECT_QUIZ;
          devices.Move(kHallAt.x + 424, kHallAt.y + 167);
          break;
        case 24: devices.Press(); m_bReleaseMouse = true; break;
        default: break;
      }
      return;
    }
    // The quiz's pauses and pop-ups run above it while it lives.
    if (auto* quiz = As<CWenDaGameDialog>(top)) {
      pQuiz = quiz;
      AnswerQuestions(quiz, age, [](CWenDaGameDialog& q) { return q.GetBoard().GetRightAnswer(); });
    }
    if (pQuiz && (As<CWenDaGameDialog>(top) || As<CWaitDialog>(top) || As<CQuestionNumberDialog>(top) ||
                  As<C_PlayPropertyAnimation>(top)))
      WatchHost(pQuiz);
    if (age > 3000) As<C_DXDialog>(top)->EndDialog(-1);  // stuck
  });
  EXPECT_EQ(hall.DoModal(), 0);
  Script(nullptr);
  ReleasePending();

  EXPECT_TRUE(hallAfterEnter);
  EXPECT_TRUE(posterShown);
  EXPECT_TRUE(hallAfterMisses);
  EXPECT_GE(afterIntro, 24) << "Escape, Up, Down or a click beside the poster ended the hall";
  // The introduction's lines and their times (frames of 60 ms).
  ASSERT_GE(m_Lines.size(), 6u);
  const std::vector<int> numbers = LineNumbers();
  EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + 5), (std::vector<int>{629, 630, 645, 631, 632}));
  const int want[4] = {2000, 5000, 5000, 2000};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(static_cast<int>(m_Lines[i + 1].second - m_Lines[i].second), want[i], 60) << i;
  EXPECT_EQ(m_Lines.back().first, 643);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 643), 1);
  // Ten rounds, each announced by its number.
  ASSERT_EQ(m_Numbers.size(), 10u);
  EXPECT_EQ(m_Numbers[0], "|" + NumberFile(1));
  EXPECT_EQ(m_Numbers[6], "|" + NumberFile(7));
  EXPECT_EQ(m_Numbers[9], NumberFile(1) + "|" + NumberFile(0));
  const DWORD closing = m_Lines.back().second;
  EXPECT_NEAR(static_cast<int>(m_dwLineEnd - closing), 4000, 60);
  // The reward.
  EXPECT_EQ(g_MainNpc.GetMoney(), 10000);
  ASSERT_EQ(PropertyAnimationRuns().size(), 1u);
  EXPECT_EQ(PropertyAnimationRuns()[0], (std::vector<C_PlayPropertyAnimation::Item>{{PROPERTY_ANI_MONEY, 1, 10000}}));
  ASSERT_EQ(g_MainNpc.m_aCard.size(), 1u);
  const CCardCalcData& card = g_MainNpc.m_aCard[0];
  EXPECT_TRUE(card.GetKind() == 1 || card.GetKind() == 2) << card.GetKind();
  EXPECT_LE(card.GetLevel(), 98);
  EXPECT_EQ(ShownMessages().size(), 1u);
  // The hall ends after its one game, with the cursor shown.
  EXPECT_TRUE(g_pInput->IsMouseShown());
  EXPECT_FALSE(hall.IsVisible());
}

// The rate of the piece the music player plays now; 0 when none plays.
DWORD MusicRate() {
  C_DXSoundBuffer* b = g_BGWavePlayer.GetBuffer(g_BGWavePlayer.GetCurrent());
  plat::SoundBuffer* sound = b ? b->GetBuffer() : nullptr;
  DWORD status = 0;
  if (!sound || FAILED(sound->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return 0;
  return sound->Format().nSamplesPerSec;
}

using PartyHall = PartyWorld;

TEST_F(PartyHall, PlaysItsOwnMusicAndLeavesItPlaying) {
  plat::ForceHeadless(true);
  ASSERT_EQ(g_DXSound.Create(nullptr), DS_OK);
  ASSERT_TRUE(g_BGWavePlayer.Init(&g_DXSound, 0));
  {
    CFNGameMainDialog hall;
    hall.Create(0, &screen, kHallAt.x, kHallAt.y);
    Frames(2);
    EXPECT_EQ(MusicRate(), static_cast<DWORD>(fixtures::kPartyMusicRate));
  }
  EXPECT_EQ(MusicRate(), static_cast<DWORD>(fixtures::kPartyMusicRate));
  g_BGWavePlayer.Shutdown();
  g_DXSound.Release();
}

TEST_F(PartyHall, MissingPicturesLeaveWindowsEmpty) {
  const std::filesystem::path main = std::filesystem::current_path() / "data/fngame/main";
  const char* const gone[] = {"background.bmp", "1.tgl", "zhuchi.tgl"};
  for (const char* name : gone) std::filesystem::rename(main / name, main / (std::string(name) + ".away"));
  {
    CFNGameMainDialog hall;
    hall.Create(0, &screen, kHallAt.x, kHallAt.y);
    EXPECT_EQ(hall.GetTile(0).GetBmp(), nullptr);
    EXPECT_EQ(hall.GetPosterWindow(0).GetData(), nullptr);
    EXPECT_EQ(hall.GetHost().GetFrameCount(), 0);
    Frames(5);
  }
  for (const char* name : gone) std::filesystem::rename(main / (std::string(name) + ".away"), main / name);
  EXPECT_NE(folder.Read("RunLog.txt").find("zhuchi.tgl"), std::string::npos);
}

// A suite of its own: each whole quiz is about a minute of game time.
using PartyQuizLost = PartyQuiz;

TEST_F(PartyQuizLost, TheComputersWinEndsWithoutReward) {
  m_nWorkMs = 90;
  CWenDaGameDialog quiz;
  quiz.Create(0, &screen, 0, 0);
  Script([&](C_BaseWnd* top, int age) {
    ReleasePending();
    EndIntroPicture(top, age);
    if (auto* q = As<CWenDaGameDialog>(top)) {
      // The player answers wrong at once; the computer then answers at 6000 ms.
      AnswerQuestions(q, age, [](CWenDaGameDialog& q) { return (q.GetBoard().GetRightAnswer() + 1) % 4; });
      // The first wrong answer greys its text; the host comes back after ten points.
    }
    if (age > 3000) As<C_DXDialog>(top)->EndDialog(-1);
  });
  EXPECT_EQ(quiz.DoModal(), 0);
  Script(nullptr);
  ReleasePending();
  EXPECT_EQ(quiz.GetJoiner(1).GetScore(), 10);
  EXPECT_EQ(quiz.GetJoiner(0).GetScore(), 0);
  EXPECT_FALSE(quiz.PlayerWon());
  EXPECT_EQ(g_MainNpc.GetMoney(), 0);
  EXPECT_TRUE(PropertyAnimationRuns().empty());
  EXPECT_TRUE(g_MainNpc.m_aCard.empty());
  // Rounds in which both answered wrong count too.
  EXPECT_GE(quiz.GetRound(), 10);
}

TEST_F(PartyQuiz, AnEmptyQuestionBankEndsTheQuizAfterTheIntroduction) {
  m_nWorkMs = 90;
  g_apQuesAData.clear();
  CWenDaGameDialog quiz;
  quiz.Create(0, &screen, 0, 0);
  bool introSpoken = false;
  Script([&](C_BaseWnd* top, int age) {
    ReleasePending();
    EndIntroPicture(top, age);
    if (auto* q = As<CWenDaGameDialog>(top)) introSpoken |= q->GetHostView().GetCurrentLine() == 632;
    if (age > 1000) As<C_DXDialog>(top)->EndDialog(-1);
  });
  EXPECT_EQ(quiz.DoModal(), 0);
  Script(nullptr);
  ReleasePending();
  EXPECT_TRUE(introSpoken);
  EXPECT_EQ(quiz.GetRound(), 0);
  EXPECT_EQ(g_MainNpc.GetMoney(), 0);
  EXPECT_TRUE(PropertyAnimationRuns().empty());
  const std::string log = folder.Read("RunLog.txt");
  EXPECT_NE(log.find("question bank A holds no question"), std::string::npos) << log;
}

// The host waits below the screen's bottom edge at (300, 600); once the intro
// picture has gone he comes up to (300, 240) in 500 ms on the square curve of the
// window motions, speaks there, and has gone back to (300, 600) before the first
// question opens, so that no click on his balloon can meet an answer.
TEST_F(PartyQuiz, TheHostComesUpToSpeakAndIsAwayWhileAQuestionIsOpen) {
  m_nWorkMs = 50;
  CWenDaGameDialog quiz;
  quiz.Create(0, &screen, 0, 0);
  WenDaPresenterView& host = quiz.GetHostView();
  const auto at = [&host] { return std::make_pair(host.GetX(), host.GetY()); };
  EXPECT_EQ(at(), std::make_pair(300, 600));
  // Where the host stands this far into his 500 ms way up.
  const auto upAt = [](int ms) { return 600.0 - 360.0 * EaseSquare(std::clamp(ms / 500.0, 0.0, 1.0)); };
  DWORD startedAt = 0, arrivedAt = 0;
  std::vector<std::pair<int, std::pair<int, int>>> comingUp;  // ms after the start, place
  std::pair<int, int> speaking{}, atQuestion{};
  Script(
      [&](C_BaseWnd* top, int age) {
        ReleasePending();
        EndIntroPicture(top, age);
        auto* q = As<CWenDaGameDialog>(top);
        if (!q || !q->IsStarted()) return;
        const DWORD now = plat::GetTickCount();
        if (!startedAt) startedAt = now;
        if (!arrivedAt && host.IsLineShown()) {
          arrivedAt = now;
          speaking = at();
        }
        if (!arrivedAt) comingUp.emplace_back(static_cast<int>(now - startedAt), at());
        if (q->IsQuestionOpen() && age >= 2) {
          atQuestion = at();
          q->EndDialog(-1);
        }
      },
      2000);
  quiz.DoModal();
  Script(nullptr);
  ReleasePending();
  EXPECT_FALSE(m_bBoundHit);
  EXPECT_EQ(speaking, std::make_pair(300, 240));
  EXPECT_NEAR(static_cast<int>(arrivedAt - startedAt), 500, 60);
  ASSERT_GE(comingUp.size(), 5u);
  for (const auto& [ms, place] : comingUp) {
    EXPECT_EQ(place.first, 300) << ms;
    // Within a frame of the curve.
    EXPECT_LE(place.second, upAt(ms - 60) + 1) << ms;
    EXPECT_GE(place.second, upAt(ms + 60) - 1) << ms;
  }
  EXPECT_EQ(atQuestion, std::make_pair(300, 600)) << "the host is away while the question is open";
}

TEST_F(PartyQuiz, BoardLevelFollowsIntelligence) {
  const std::pair<int, int> table[] = {{499, 0}, {500, 1}, {1499, 1}, {1500, 2}, {2999, 2}, {3000, 3}};
  for (const auto& [intelligence, level] : table) {
    g_MainNpc.m_nIntelligence = intelligence;
    CWenDaGameDialog quiz;
    quiz.Create(0, &screen, 0, 0);
    EXPECT_EQ(quiz.GetBoard().GetLevel(), level) << intelligence;
  }
}

// The quiz with a question open and its intro over, outside a modal run of its own.
class OpenQuiz : public PartyWorld {
 protected:
  OpenQuiz() {
    quiz.Create(0, &screen, 0, 0);
    quiz.NewQuestion();  // the number dialog runs by itself
  }
  // A record whose right answer is `right`.
  static CQuesAData Question(int right) {
    CQuesAData q;
    for (int k = 0; k < 4; ++k) q.m_aAnswer[k].m_bRight = k == right;
    return q;
  }
  // A seed whose first draw modulo 101 is r.
  static unsigned SeedForDraw(int r) {
    for (unsigned seed = 1;; ++seed) {
      plat::srand(seed);
      if (plat::rand() % 101 == r) return seed;
    }
  }
  CWenDaGameDialog quiz;
};

TEST_F(OpenQuiz, KeysOfTheMainKeyboardAndTheKeypadAnswer) {
  ASSERT_TRUE(quiz.IsQuestionOpen());
  for (int answer = 0; answer < 4; ++answer) {
    for (UINT key : {static_cast<UINT>(kMainDigit[answer]), static_cast<UINT>(kPadDigit[answer])}) {
      quiz.GetBoard().ShowQuestion(Question((answer + 2) % 4));
      quiz.GetJoiner(0).SetActive(true);
      UINT repeat = 0, flags = 0;
      quiz.OnKeyDown(&key, &repeat, &flags);
      EXPECT_TRUE(quiz.GetBoard().IsTried(answer)) << key;
      EXPECT_FALSE(quiz.GetJoiner(0).IsActive()) << key;
    }
  }
  // A greyed answer is not taken.
  quiz.GetBoard().ShowQuestion(Question(3));
  quiz.GetJoiner(0).SetActive(true);
  quiz.GetBoard().MarkTried(0);
  UINT key = kMainDigit[0], repeat = 0, flags = 0;
  quiz.OnKeyDown(&key, &repeat, &flags);
  EXPECT_TRUE(quiz.GetJoiner(0).IsActive());
}

TEST_F(OpenQuiz, TheComputerAnswersWhenItsTimeIsOutMoreOftenRightAfterAWrongPlayer) {
  // A draw of 80: wrong at 0.7 while the player may answer, right at 0.9 after
  // the player's wrong answer.
  const unsigned seed = SeedForDraw(80);
  std::vector<int> progress;
  struct Log {
    std::vector<int>* p;
    void On(Subject*, int v) { p->push_back(v); }
  } log{&progress};
  WenDaJoiner& computer = quiz.GetJoiner(1);
  computer.Attach(computer.ProgressObservers(), MakeObserver(&log, &Log::On));

  quiz.GetBoard().ShowQuestion(Question(2));
  computer.StartTimer();
  plat::srand(seed);
  while (computer.IsTimerRunning()) computer.Update(100);
  EXPECT_EQ(progress.back(), 6000);
  EXPECT_EQ(computer.GetScore(), 0);
  EXPECT_FALSE(computer.IsActive());
  EXPECT_TRUE(quiz.GetBoard().GetMarker(CQuestionBoard::MARK_COMPUTER_WRONG).IsVisible());

  quiz.GetBoard().ShowQuestion(Question(2));
  computer.SetActive(true);
  quiz.PlayerAnswer(0);  // wrong
  computer.StartTimer();
  plat::srand(seed);
  for (int ms = 0; ms < 6000 && computer.GetScore() == 0; ms += 100) computer.Update(100);
  EXPECT_EQ(computer.GetScore(), 1);
  EXPECT_EQ(quiz.GetRound(), 1);  // the next round began
}

TEST_F(OpenQuiz, NoAnswerCountsOnceTheWinnerIsKnown) {
  quiz.GetBoard().ShowQuestion(Question(1));
  quiz.GetJoiner(0).SetScore(9);
  quiz.PlayerAnswer(1);  // the tenth point: the win, and a pause of 5000 ms
  ASSERT_EQ(quiz.GetJoiner(0).GetScore(), 10);
  EXPECT_EQ(quiz.FindWinner(), 0);
  EXPECT_FALSE(quiz.IsQuestionOpen());
  // The player is still active and the right answer untried: a late answer would
  // run the end of the game again.
  ASSERT_TRUE(quiz.GetJoiner(0).IsActive());
  const DWORD before = plat::GetTickCount();
  quiz.PlayerAnswer(1);
  EXPECT_EQ(quiz.GetJoiner(0).GetScore(), 10);
  EXPECT_EQ(plat::GetTickCount(), before);  // no second pause
  UINT key = kMainDigit[1], repeat = 0, flags = 0;
  quiz.OnKeyDown(&key, &repeat, &flags);
  EXPECT_EQ(quiz.GetJoiner(0).GetScore(), 10);
}

TEST_F(OpenQuiz, ACardTableWithoutCardsOfKindOneOrTwoGivesTheMoneyAlone) {
  for (auto& card : g_ZR5Data.m_apCardInfor) card->m_nKind = card->m_nKind == 3 ? 3 : 0;
  quiz.GetJoiner(0).SetScore(10);
  quiz.OnClosingSpoken();
  EXPECT_EQ(g_MainNpc.GetMoney(), 10000);
  EXPECT_TRUE(g_MainNpc.m_aCard.empty());
  EXPECT_NE(folder.Read("RunLog.txt").find("no card of kind 1 or 2"), std::string::npos);

  // Money stays within its limit.
  g_MainNpc.AddMoney(9999999);
  quiz.OnClosingSpoken();
  EXPECT_EQ(g_MainNpc.GetMoney(), 9999999);
}

using PartyMainView = PartyWorld;

TEST_F(PartyMainView, FadesInThirtyTwoStepsThenShowsTitlesAndRearrangesPosters) {
  CMainView view;
  ASSERT_EQ(view.Create(0, &screen, 300, 300), 1);
  EXPECT_EQ(view.GetBackground().GetX(), 80);
  auto second = [&view] {
    int ms = 1000;
    view.Update(&ms);
  };
  for (int i = 0; i < 31; ++i) second();
  EXPECT_EQ(view.GetBackground().GetAlphaLevel(), 1);
  EXPECT_TRUE(view.GetTimer(CMainView::TIMER_SCENE).IsStopped());
  second();
  EXPECT_EQ(view.GetBackground().GetAlphaLevel(), 0);
  EXPECT_TRUE(view.GetTimer(CMainView::TIMER_FADE).IsStopped());
  EXPECT_FALSE(view.GetTimer(CMainView::TIMER_SCENE).IsStopped());
  EXPECT_FALSE(view.GetTimer(CMainView::TIMER_BLINK).IsStopped());
  EXPECT_FALSE(view.IsReady());
  for (int i = 0; i < 3; ++i) {
    int ms = 700;
    view.Update(&ms);
  }
  EXPECT_TRUE(view.IsReady());
  EXPECT_TRUE(view.GetTitle(2).IsVisible());

  // The posters on the titles' row, left to right (1-based), for each selection.
  const struct {
    UINT key;
    int selection;
    int order[3];
  } table[] = {{kKeyDown, 2, {2, 3, 1}}, {kKeyDown, 0, {3, 1, 2}}, {kKeyDown, 1, {1, 2, 3}}, {kKeyUp, 0, {3, 1, 2}}};
  const int rowX[3] = {110, 212, 317};
  for (const auto& row : table) {
    UINT key = row.key, repeat = 0, flags = 0;
    view.OnKeyDown(&key, &repeat, &flags);
    EXPECT_EQ(view.GetSelection(), row.selection);
    for (int place = 0; place < 3; ++place) {
      EXPECT_EQ(view.GetPoster(row.order[place] - 1).GetX(), rowX[place]) << row.selection << " " << place;
      EXPECT_EQ(view.GetPoster(row.order[place] - 1).GetY(), 62);
    }
  }
  UINT other = kKeyEnter, repeat = 0, flags = 0;
  view.OnKeyDown(&other, &repeat, &flags);
  EXPECT_EQ(view.GetSelection(), 0);
}

}  // namespace
}  // namespace partytest

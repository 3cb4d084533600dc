// The party games' common pieces and the quiz's parts on their own: the chance
// test, the weighted pick, the countdown clock, the question board, the number
// dialog, the contestant's timer and the host's line times.

#include <map>
#include <vector>

#include "PartyTestWorld.h"
#include "games/party/ClockView.h"
#include "games/party/PartyChance.h"
#include "games/party/QuestionBoard.h"
#include "games/party/WenDaDialogs.h"
#include "games/party/WenDaJoiner.h"
#include "games/party/WenDaPresenter.h"

namespace partytest {
namespace {

// For every draw r of 0 to 100, whether Chance(p) succeeds when the generator
// gives r: each draw is brought about by a seed whose first value gives it.
std::map<int, bool> ChanceByDraw(double p) {
  std::map<int, bool> byDraw;
  // The loop ends once each of the 101 draws has turned up. The limit on seeds only keeps it from
  // running without end, so a caller has to check that the map holds 101 entries.
  for (unsigned seed = 1; byDraw.size() < 101 && seed < 1000000; ++seed) {
    plat::srand(seed);
    const int r = plat::rand() % 101;
    if (byDraw.count(r)) continue;
    // Seeding again rewinds the generator, so Chance draws the same r that was just read. Without
    // it Chance would use the seed's second value and its result would be filed under the wrong
    // draw.
    plat::srand(seed);
    byDraw[r] = Chance(p);
  }
  return byDraw;
}

// A draw has 101 values and succeeds when it is at most 100 times p, so 0.2 gives 21 successes (0
// to 20), not 20. Values of p outside 0 to 1 act as the nearer end: -0.5 still succeeds for the
// draw 0, and 1.5 succeeds for all 101.
TEST(PartyChance, SucceedsForTheDrawsUpToOneHundredTimesP) {
  const struct {
    double p;
    int successes;
  } table[] = {{0.2, 21}, {0.4, 41}, {0.5, 51}, {0.7, 71}, {0.8, 81},
               {0.9, 91}, {0, 1},   {-0.5, 1}, {1, 101},  {1.5, 101}};
  for (const auto& row : table) {
    const std::map<int, bool> byDraw = ChanceByDraw(row.p);
    ASSERT_EQ(byDraw.size(), 101u);
    int successes = 0;
    for (const auto& [r, ok] : byDraw) {
      successes += ok;
      const double clamped = row.p < 0 ? 0 : row.p > 1 ? 1 : row.p;
      // The cast cuts off the fraction, so the tiny addend keeps a product that rounding left just
      // under a whole number from losing a full step.
      EXPECT_EQ(ok, r <= static_cast<int>(clamped * 100 + 1e-9)) << "p " << row.p << " r " << r;
    }
    EXPECT_EQ(successes, row.successes) << "p " << row.p;
  }
  EXPECT_TRUE(ChanceByDraw(0).at(0));
  EXPECT_FALSE(ChanceByDraw(0).at(1));
}

// Add returns the new total when it takes a weight and 0 when it does not. An ignored weight gets
// no range number either: 70, 20 and 10 become ranges 0, 1 and 2, covering 0 to 69, 70 to 89 and
// 90 to 99.
TEST(PartyWeightedPick, RangesFollowTheWeightsAndIgnoreWeightsBelowOne) {
  CWeightedPick pick;
  EXPECT_EQ(pick.Add(70), 70);
  EXPECT_EQ(pick.Add(0), 0);
  EXPECT_EQ(pick.Add(-5), 0);
  EXPECT_EQ(pick.Add(20), 90);
  EXPECT_EQ(pick.Add(10), 100);
  for (int r = 0; r < 100; ++r) EXPECT_EQ(pick.FindRange(r), r < 70 ? 0 : r < 90 ? 1 : 2) << r;
  // The total itself is already outside, since the ranges end at total - 1.
  EXPECT_EQ(pick.FindRange(100), -1);
  EXPECT_EQ(pick.FindRange(-1), -1);
  // The pick is the range of one draw modulo the total.
  plat::srand(7);
  const int r = plat::rand() % 100;
  plat::srand(7);
  EXPECT_EQ(pick.Pick(), pick.FindRange(r));
}

TEST(PartyWeightedPick, AnEmptyPickGivesMinusOneWithoutDrawing) {
  CWeightedPick pick;
  pick.Add(0);
  plat::srand(3);
  const int first = plat::rand();
  plat::srand(3);
  EXPECT_EQ(pick.Pick(), -1);
  // The generator still gives its first value here, which shows that Pick used none. A draw on an
  // empty pick would shift every later random result.
  EXPECT_EQ(plat::rand(), first);
}

TEST(PartyWeightedPick, AWeightThatWouldOverflowTheTotalIsRefused) {
  CWeightedPick pick;
  EXPECT_EQ(pick.Add(0x7FFFFFF0), 0x7FFFFFF0);
  // Only 15 more fit below the largest int, 0x7FFFFFFF, so 0x20 is refused whole rather than cut
  // down, and the total stays as it was.
  EXPECT_EQ(pick.Add(0x20), 0);
  EXPECT_EQ(pick.GetTotal(), 0x7FFFFFF0);
}

using PartyPieces = PartyWorld;

TEST_F(PartyPieces, ClockCountsDownOnceFromSixtyAndStopFreezesIt) {
  CClockView clock;
  clock.Create(0, &screen, 100, 50);
  // Joins the two digit pictures into the number a player would read, so the checks cover what is
  // shown and not an inner counter.
  auto reads = [&clock] { return clock.DigitShown(clock.GetTens()) * 10 + clock.DigitShown(clock.GetUnits()); };
  EXPECT_EQ(reads(), 60);
  EXPECT_EQ(clock.GetTens().GetX(), 100);
  EXPECT_EQ(clock.GetUnits().GetX(), 132);
  EXPECT_EQ(clock.m_nWidth, 800);
  // Update takes the frame time by pointer, so the lambda's own parameter gives it something to
  // point to.
  auto update = [&clock](int ms) { clock.Update(&ms); };
  update(5000);  // not started: nothing counts
  EXPECT_EQ(reads(), 60);
  clock.Start();
  update(999);
  EXPECT_EQ(reads(), 60);
  // The 999 ms of the frame before are kept, so this single millisecond completes the first
  // second.
  update(1);
  EXPECT_EQ(reads(), 59);
  update(50 * 1000);  // one long frame: one tick per whole second
  EXPECT_EQ(reads(), 9);
  update(9000);
  EXPECT_EQ(reads(), 0);
  // At 0 the clock stays put; it neither wraps round nor goes negative.
  update(5000);
  EXPECT_EQ(reads(), 0);

  CClockView frozen;
  frozen.Create(0, &screen, 0, 0);
  auto updateFrozen = [&frozen](int ms) { frozen.Update(&ms); };
  frozen.Start();
  updateFrozen(3000);
  frozen.Stop();
  updateFrozen(5000);
  // Three seconds counted before Stop leave 57, and the 5000 ms after it are not counted.
  EXPECT_EQ(frozen.DigitShown(frozen.GetTens()) * 10 + frozen.DigitShown(frozen.GetUnits()), 57);
}

// The level is the number of wrong answers greyed, taken in order from the top and passing over
// the right one. With answer 1 right, level 2 greys 0 and 2, and level 3 leaves only the right
// answer open.
TEST_F(PartyPieces, BoardGreysTheFirstWrongAnswersByLevelAndMarksAnswers) {
  CQuesAData record;
  record.m_strQuestion = "which?";
  for (int k = 0; k < 4; ++k) {
    record.m_aAnswer[k].m_strText = "answer " + std::to_string(k);
    record.m_aAnswer[k].m_bRight = k == 1;
  }
  const struct {
    int level;
    std::vector<int> greyed;
  } table[] = {{0, {}}, {1, {0}}, {2, {0, 2}}, {3, {0, 2, 3}}};
  for (const auto& row : table) {
    CQuestionBoard board;
    board.Create(0, &screen, 215, 180, row.level);
    board.ShowQuestion(record);
    EXPECT_EQ(board.GetGreyed(), row.greyed) << "level " << row.level;
    EXPECT_EQ(board.GetRightAnswer(), 1);
  }
  CQuestionBoard board;
  board.Create(0, &screen, 0, 0, 0);
  board.ShowQuestion(record);
  EXPECT_EQ(board.GetAnswerText(0).GetText(), "1.  answer 0");
  EXPECT_EQ(board.GetAnswerText(0).GetX(), 185);
  EXPECT_EQ(board.GetAnswerText(3).GetY(), 352);
  int answer = -1;
  EXPECT_TRUE(board.AnswerAt(POINT{200, 280}, &answer));
  EXPECT_EQ(answer, 1);
  // The point lies 38 pixels below the top of the last answer's text and belongs to no answer.
  EXPECT_FALSE(board.AnswerAt(POINT{200, 390}, &answer));

  EXPECT_TRUE(board.PlayerChoose(1));
  // A right choice is marked but not entered among the tried answers; only a wrong one, like 3
  // below, is.
  EXPECT_TRUE(board.GetTried().empty());
  EXPECT_TRUE(board.GetMarker(CQuestionBoard::MARK_PLAYER_RIGHT).IsVisible());
  EXPECT_EQ(board.GetMarker(CQuestionBoard::MARK_PLAYER_RIGHT).GetX(), 155);
  EXPECT_EQ(board.GetMarker(CQuestionBoard::MARK_PLAYER_RIGHT).GetY(), 276 - 18);
  EXPECT_FALSE(board.PlayerChoose(3));
  EXPECT_TRUE(board.IsTried(3));
  // The computer's wrong answer is never the right one nor one tried already.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    board.ShowQuestion(record);
    EXPECT_FALSE(board.GetMarker(CQuestionBoard::MARK_PLAYER_RIGHT).IsVisible());
    board.PlayerChoose(3);
    plat::srand(seed);
    board.MarkComputerWrong();
    // Exactly two entries, the player's 3 and the computer's pick, also show that ShowQuestion
    // emptied the list left by the round before. The board has level 0, so nothing is greyed and
    // the computer can only have taken 0 or 2.
    ASSERT_EQ(board.GetTried().size(), 2u);
    EXPECT_NE(board.GetTried()[1], 1);
    EXPECT_NE(board.GetTried()[1], 3);
  }
}

TEST_F(PartyPieces, NumberDialogShowsOneOrTwoDigitPictures) {
  CQuestionNumberDialog seven;
  seven.Create(0, &screen, 0, 0, 7, 1000);
  // A number below ten has no tens picture, so it has one child fewer than ten does below.
  EXPECT_EQ(seven.GetChildCount(), 2);
  EXPECT_EQ(std::string(seven.GetUnits().GetFileName()), "data\\fngame\\wenda\\number\\7.bmp");
  EXPECT_EQ(seven.GetUnits().GetX(), 536);
  EXPECT_EQ(seven.GetUnits().GetY(), 186);
  CQuestionNumberDialog ten;
  ten.Create(0, &screen, 0, 0, 10, 1000);
  EXPECT_EQ(ten.GetChildCount(), 3);
  EXPECT_EQ(std::string(ten.GetTens().GetFileName()), "data\\fngame\\wenda\\number\\1.bmp");
  EXPECT_EQ(ten.GetTens().GetX(), 500);
  EXPECT_EQ(std::string(ten.GetUnits().GetFileName()), "data\\fngame\\wenda\\number\\0.bmp");
  // Run modally, it ends by itself after its time.
  const DWORD start = plat::GetTickCount();
  EXPECT_EQ(RunModal(ten, {}, 500), 0);
  EXPECT_GE(plat::GetTickCount() - start, 980u);  // the run's first frame time is reset
  EXPECT_LT(plat::GetTickCount() - start, 1300u);
}

// Records what a contestant tells its observers.
struct JoinerLog {
  void OnProgress(Subject*, int v) { progress.push_back(v); }
  void OnStopped(Subject*, int v) { stopped.push_back(v); }
  std::vector<int> progress, stopped;
};

TEST(PartyJoiner, TimerReportsEveryFiveHundredMsAndStopsPastFiveThousandNineHundredNinetyNine) {
  WenDaJoiner joiner;
  JoinerLog log;
  joiner.Attach(joiner.ProgressObservers(), MakeObserver(&log, &JoinerLog::OnProgress));
  joiner.Attach(joiner.StoppedObservers(), MakeObserver(&log, &JoinerLog::OnStopped));
  joiner.StopTimer();  // not running: the observers still hear of it
  // The value passed on is 0 because no time has been counted yet.
  EXPECT_EQ(log.stopped, std::vector<int>{0});
  joiner.StartTimer();
  EXPECT_EQ(log.progress, std::vector<int>{0});
  int frames = 0;
  // The frame limit makes a timer that never stops fail the checks below instead of hanging the
  // test.
  while (joiner.IsTimerRunning() && frames < 1000) {
    joiner.Update(30);
    ++frames;
  }
  // 510 ms counted at each report, 10 kept over: elapsed runs ahead of the time.
  ASSERT_GE(log.progress.size(), 3u);
  EXPECT_EQ(log.progress[1], 510);
  EXPECT_EQ(log.progress[2], 1030);  // 10 kept + 17 frames of 30 ms
  // The last report is exactly 6000, even though steps of uneven length need not land on that
  // number.
  EXPECT_EQ(log.progress.back(), 6000);
  // The first 0 came from the StopTimer call above, the second from the timer running out.
  EXPECT_EQ(log.stopped, (std::vector<int>{0, 0}));
  EXPECT_EQ(joiner.GetElapsed(), 0);
  // Time kept over is counted again in the next report, so the timer may run out before 6000 ms of
  // frames have passed, but not after.
  EXPECT_LE(frames * 30, 6000);
}

// The view is bound to the joiner before any point is added and is never told of changes directly:
// points and the timer's start reach it through the joiner.
TEST_F(PartyPieces, JoinerViewClimbsAndShowsItsTime) {
  WenDaJoiner joiner;
  WenDaJoinerView view;
  view.Create(0, &screen, 0, 0, 0);
  view.Bind(&joiner);
  EXPECT_EQ(view.GetCurrent(), &view.GetAnimation(WenDaJoinerView::ANIM_WAIT));
  EXPECT_EQ(view.GetStage().GetY(), 548);
  for (int i = 0; i < 10; ++i) joiner.AddPoint();
  // Ten points raise the stage from 548 to 198, which is 35 pixels a point.
  EXPECT_EQ(view.GetStage().GetY(), 198);
  EXPECT_EQ(view.GetStage().GetX(), 27);
  EXPECT_FALSE(view.GetTimeBar().IsVisible());
  joiner.StartTimer();
  EXPECT_TRUE(view.GetTimeBar().IsVisible());
  EXPECT_FLOAT_EQ(view.GetTimeBar().GetPos(), 1.0f);
  view.ShowRight();
  C_DXTGA& right = view.GetAnimation(WenDaJoinerView::ANIM_RIGHT);
  int ms = 100;
  // The animation is moved on first, so that a restart by the second ShowRight could show up as a
  // different frame.
  right.Update(&ms);
  const int frame = right.GetCurrentFrame();
  view.ShowRight();  // the same animation again does not start over
  EXPECT_EQ(right.GetCurrentFrame(), frame);
  EXPECT_FALSE(view.GetAnimation(WenDaJoinerView::ANIM_WAIT).IsVisible());
}

// The lines a host view shows and for how long, on 10 ms updates.
struct LineTimes {
  std::vector<std::pair<int, int>> shown;  // line number, ms shown
  int intros = 0, closings = 0;
  void Intro() { ++intros; }
  void Closing() { ++closings; }
};

// Plays totalMs of time in steps of 10 ms and records each line when it gives way to another or to
// none. A line still showing at the end is not recorded, so totalMs must outlast the last one. Two
// lines of the same number in a row would count as one.
void RunLines(WenDaPresenterView& view, LineTimes& times, int totalMs, std::function<void(int ms)> during = {}) {
  // 0 stands for no line. Starting from the line already on view lets a line spoken before the
  // call be timed as well.
  int last = view.IsLineShown() ? view.GetCurrentLine() : 0;
  int since = 0;
  const auto look = [&] {
    const int now = view.IsLineShown() ? view.GetCurrentLine() : 0;
    if (now == last) return;
    if (last) times.shown.emplace_back(last, since);
    last = now;
    since = 0;
  };
  for (int t = 0; t < totalMs; t += 10) {
    if (during) {
      during(t);
      // Looking before the update ends the old line at the moment of the click; otherwise the
      // coming 10 ms would be added to it and 500 would read 510.
      look();
    }
    int ms = 10;
    view.Update(&ms);
    since += 10;
    look();
  }
}

TEST_F(PartyPieces, HostShowsEachIntroductionLineForItsTimeThenCallsBack) {
  WenDaPresenter host;
  WenDaPresenterView view;
  view.Create(0, &screen, 300, 240, &host);
  LineTimes times;
  view.SetAfterIntro(make_callback(&times, &LineTimes::Intro));
  view.SetAfterClosing(make_callback(&times, &LineTimes::Closing));
  EXPECT_EQ(view.GetBubble().GetX(), 140);
  EXPECT_EQ(view.GetText().GetY(), 302);
  // The five lines are queued together and take 16000 ms in all, well inside the 20000 ms run
  // below.
  for (int line : {629, 630, 645, 631, 632}) host.Say(line, "line " + std::to_string(line));
  RunLines(view, times, 20000);
  const std::vector<std::pair<int, int>> intro = {{629, 2000}, {630, 5000}, {645, 5000}, {631, 2000}, {632, 2000}};
  EXPECT_EQ(times.shown, intro);
  EXPECT_EQ(times.intros, 1);
  EXPECT_FALSE(view.GetBubble().IsVisible());

  times.shown.clear();
  host.PlayerWins();
  EXPECT_EQ(view.GetText().GetText(), "party text 643");
  RunLines(view, times, 6000);
  EXPECT_EQ(times.shown, (std::vector<std::pair<int, int>>{{643, 4000}}));
  // The closing line calls its own callback, and the introduction's is not called a second time.
  EXPECT_EQ(times.closings, 1);
  EXPECT_EQ(times.intros, 1);
}

TEST_F(PartyPieces, AClickShowsTheNextLineAtOnce) {
  WenDaPresenter host;
  WenDaPresenterView view;
  view.Create(0, &screen, 300, 240, &host);
  LineTimes times;
  view.SetAfterIntro(make_callback(&times, &LineTimes::Intro));
  for (int line : {629, 630, 645, 631, 632}) host.Say(line, "line");
  // Clicked through: each click shows the next line; 632 then stays 2000 ms.
  RunLines(view, times, 4000, [&view](int t) {
    // Four clicks lead from 629 to 632, which appears at 800 ms and goes at 2800 ms, before the
    // run ends at 4000 ms.
    if (t == 500 || t == 600 || t == 700 || t == 800) view.ShowNextLine();
  });
  ASSERT_EQ(times.shown.size(), 5u);
  EXPECT_EQ(times.shown[0], (std::pair<int, int>{629, 500}));
  EXPECT_EQ(times.shown[4], (std::pair<int, int>{632, 2000}));
  // Skipping lines does not skip the callback: it still comes once, after the last line has gone.
  EXPECT_EQ(times.intros, 1);
  // With nothing queued a click changes nothing.
  view.ShowNextLine();
  EXPECT_FALSE(view.IsLineShown());
}

}  // namespace
}  // namespace partytest

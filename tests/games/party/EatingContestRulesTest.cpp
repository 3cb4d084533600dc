// The eating contest's model on its own: the dish line, the contestants' state
// machine, the bite outcomes, the referee's takes and ends, and the host script's
// lines. No screen is involved; the texts come from the party fixture texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PartyTestWorld.h"
#include "games/party/DelicaciesGameRule.h"
#include "games/party/PartyChance.h"

namespace partytest {
namespace {

// Counts calls of a callback or observer.
struct EatCounter {
  int calls = 0;
  std::vector<int> positions;
  void Call() { ++calls; }
  bool Taken(FOOD_POSITION p) {
    positions.push_back(p);
    return true;
  }
};

// Records what the host says.
struct EatListener {
  std::vector<std::pair<int, std::string>> lines;
  bool OnSay(int line, std::string text) {
    lines.emplace_back(line, std::move(text));
    return true;
  }
};

// A contestant whose fullness a test sets.
class EatTestJoiner : public FoodGameJoiner {
 public:
  // Writes the field directly, so setting up a fullness does not reach the observer: the table
  // test below counts two calls for a whole bite although this runs after SetObserver.
  void SetFullness(int n) { m_nFullness = n; }
};

TEST(EatingCarrier, StartsFullPausesMovesAndCarriesTakenPlacesOnAsEmpty) {
  FoodCarrier carrier;
  EatCounter moved, stopped, taken;
  carrier.SetMovedCallback(make_callback(&moved, &EatCounter::Call));
  carrier.SetStoppedCallback(make_callback(&stopped, &EatCounter::Call));
  carrier.SetTakenCallback(make_function_1param<FoodCarrier::TakenObserver>(&taken, &EatCounter::Taken));
  EXPECT_FALSE(carrier.HasDish(1)) << "an empty line before Start";
  EXPECT_FALSE(carrier.TakeFood(1));
  carrier.Start();
  ASSERT_EQ(carrier.GetLine().size(), 7u);
  for (bool dish : carrier.GetLine()) EXPECT_TRUE(dish);
  EXPECT_EQ(carrier.GetState(), FoodCarrier::MOVING);
  // Only 1 to 3 are places where a dish can be taken. The numbers just outside that range must
  // answer false even though the line is full.
  EXPECT_FALSE(carrier.HasDish(0));
  EXPECT_FALSE(carrier.HasDish(4));
  // Positions 1, 2 and 3 are line indexes 5, 3 and 1.
  const struct {
    int position;
    int index;
  } places[] = {{1, 5}, {2, 3}, {3, 1}};
  // Each place gets a fresh carrier, so the one gap found in the line can only come from this
  // take. The index is 7 - 2 * position, so position 2 empties index 3 and leaves the other six.
  for (const auto& place : places) {
    FoodCarrier line;
    line.Start();
    EXPECT_TRUE(line.TakeFood(place.position));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(line.GetLine()[i], i != place.index) << place.position << " " << i;
  }
  // The line moves for 1000 ms and then pauses for 1000 ms. Splitting the time into 999 and 1 pins
  // the switch to the exact millisecond.
  carrier.Update(999);
  EXPECT_EQ(carrier.GetState(), FoodCarrier::MOVING);
  carrier.Update(1);
  EXPECT_EQ(carrier.GetState(), FoodCarrier::STOPPED);
  EXPECT_EQ(stopped.calls, 1);
  EXPECT_TRUE(carrier.TakeFood(1));
  EXPECT_FALSE(carrier.TakeFood(1)) << "a second take of the place";
  EXPECT_EQ(taken.positions, std::vector<int>{1});
  carrier.Update(999);
  EXPECT_EQ(moved.calls, 0);
  carrier.Update(1);  // 2000 ms: the line advances, a fresh dish at the back
  EXPECT_EQ(moved.calls, 1);
  EXPECT_EQ(carrier.GetState(), FoodCarrier::MOVING);
  EXPECT_TRUE(carrier.GetLine().back());
  EXPECT_EQ(carrier.GetLine().size(), 7u);
  // From 2000 to 5000 ms the line pauses at 3000, moves on at 4000 and pauses again at 5000. Each
  // advance drops the front entry and adds one at the back, so the gap made at index 5 goes to 4
  // and then to 3, which is position 2.
  for (int ms = 0; ms < 3000; ms += 100) carrier.Update(100);
  EXPECT_EQ(carrier.GetState(), FoodCarrier::STOPPED);
  EXPECT_FALSE(carrier.HasDish(2)) << "the taken place passes position 2 four seconds later";
  EXPECT_TRUE(carrier.HasDish(1));
  EXPECT_TRUE(carrier.HasDish(3));
  EXPECT_EQ(stopped.calls, 3);
  EXPECT_EQ(moved.calls, 2);
}

TEST(EatingJoiner, FullnessStaysWithinBoundsAndEatingEndsInWaitingOrLose) {
  const struct {
    // The rows sit on the edges: 5 - 10 is held at 0 and 90 + 25 at 100, while 75 + 25 reaches
    // exactly 100 and loses and 74 + 25 = 99 does not.
    int fullness;
    TakeResult take;
    int after;
    int endState;
  } table[] = {
      {5, {2, -10}, 0, FoodGameJoinerState::WAITING},  {90, {0, 25}, 100, FoodGameJoinerState::LOSE},
      {75, {0, 25}, 100, FoodGameJoinerState::LOSE},   {74, {0, 25}, 99, FoodGameJoinerState::WAITING},
      {40, {1, 0}, 40, FoodGameJoinerState::WAITING},
  };
  for (const auto& row : table) {
    EatTestJoiner joiner;
    EatCounter changes;
    joiner.SetObserver(make_callback(&changes, &EatCounter::Call));
    joiner.SetFullness(row.fullness);
    TakeResult take = row.take;
    joiner.Eat(&take);
    // Fullness and the dish count change as soon as Eat is called. Only the verdict, waiting or
    // lose, is held back until the 5000 ms of eating are over.
    EXPECT_EQ(joiner.GetFullness(), row.after) << row.fullness;
    EXPECT_EQ(joiner.GetStateId(), FoodGameJoinerState::EATING);
    EXPECT_EQ(joiner.GetDishes(), 1);
    joiner.Update(4999);
    EXPECT_EQ(joiner.GetStateId(), FoodGameJoinerState::EATING);
    joiner.Update(1);
    EXPECT_EQ(joiner.GetStateId(), row.endState) << row.fullness;
    // One bite gives two notifications in total, however it ends.
    EXPECT_EQ(changes.calls, 2);
  }
}

TEST(EatingJoiner, EatOutsideWaitingIsOnlyStoredAndWinWhileEatingStopsTheTimer) {
  EatTestJoiner joiner;
  TakeResult noodles{0, 25}, ice{2, -10};
  // 80 + 25 is capped at 100, so this contestant would burst when his eating ends. That makes the
  // later check on Win meaningful: the stopped timer is what keeps him from losing.
  joiner.SetFullness(80);
  joiner.Eat(&noodles);
  joiner.Eat(&ice);  // while eating: only kept as the last take
  EXPECT_EQ(joiner.GetDishes(), 1);
  EXPECT_EQ(joiner.GetFullness(), 100);
  EXPECT_EQ(joiner.GetLastTake()->outcome, 2);
  joiner.Win();
  EXPECT_EQ(joiner.GetStateId(), FoodGameJoinerState::WIN);
  EXPECT_FALSE(joiner.GetStateTimer().IsEnabled());
  // Twice the eating time, so a timer still running would have fired by now.
  joiner.Update(10000);
  EXPECT_EQ(joiner.GetStateId(), FoodGameJoinerState::WIN) << "a winner never bursts afterwards";
  joiner.Eat(&noodles);
  EXPECT_EQ(joiner.GetDishes(), 1);

  EatTestJoiner loser;
  // A full contestant can still be saved: the burst is judged on the fullness after the bite, and
  // 100 - 10 = 90 lets him wait again.
  loser.SetFullness(100);
  loser.Eat(&ice);
  loser.Update(5000);  // 90: waits again
  EXPECT_EQ(loser.GetStateId(), FoodGameJoinerState::WAITING);
  loser.SetFullness(100);
  TakeResult burger{1, 0};
  // The hamburger changes nothing, so fullness is still 100 when the eating ends, and that alone
  // makes him lose.
  loser.Eat(&burger);
  loser.Update(5000);
  ASSERT_EQ(loser.GetStateId(), FoodGameJoinerState::LOSE);
  // Losing is final. Neither Win nor another bite changes the state, and the refused hamburger
  // appears neither in the count nor in the list of outcomes.
  loser.Win();
  loser.Eat(&burger);
  EXPECT_EQ(loser.GetStateId(), FoodGameJoinerState::LOSE);
  EXPECT_EQ(loser.GetDishes(), 2);
  EXPECT_EQ(loser.GetDishList(), (std::vector<int>{2, 1}));
}

// The outcome a weight table gives for the draw r of 0 to 99.
int EatBucket(int r, int noodles, int hamburger) { return r < noodles ? 0 : r < noodles + hamburger ? 1 : 2; }

TEST(EatingTakeCalc, CharmAndComputerTypeChooseTheWeights) {
  const struct {
    int charm;  // -1: computer of type `type`
    int type;
    // Percentages out of 100, with ice cream getting the rest. For 70 and 20, draws 0 to 69 give
    // noodles, 70 to 89 a hamburger and 90 to 99 ice cream. The charm rows stand on both sides of
    // the limits 500 and 3000.
    int noodles, hamburger;
  } table[] = {{0, 0, 70, 20},    {500, 0, 70, 20},  {501, 0, 60, 30}, {3000, 0, 60, 30},
               {3001, 0, 50, 40}, {-1, 1, 70, 20},   {-1, 2, 50, 30},  {-1, 3, 50, 30}};
  const CTakeFoodCalc calc;
  const int changes[3] = {25, 0, -10};
  for (const auto& row : table) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
      // Seeding twice with the same value lets the test see the draw that the calculation will use
      // next. This holds only while the calculation decides by its first draw modulo 100.
      plat::srand(seed);
      const int r = plat::rand() % 100;
      plat::srand(seed);
      const TakeResult result = row.charm >= 0 ? calc.ForPlayer(row.charm) : calc.ForComputer(row.type);
      // An assertion that stops the test, because the outcome is used as an index into the three
      // changes on the next line.
      ASSERT_EQ(result.outcome, EatBucket(r, row.noodles, row.hamburger)) << row.charm << " " << row.type << " " << r;
      EXPECT_EQ(result.change, changes[result.outcome]);
    }
  }
  // A computer type outside 1 to 3 has no weights and yields outcome -1, which must not be used as
  // an index.
  EXPECT_EQ(calc.ForComputer(4).outcome, -1);
}

class EatingRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { support::SetResStrings(fixtures::PartyTexts()); }
  static void TearDownTestSuite() { support::ClearResStrings(); }

  EatingRules() {
    // The player is global state, so he is reset before and after each test. The fixed seed makes
    // the draws repeatable in tests that do not seed again themselves.
    ResetPlayer();
    g_MainNpc.m_strName = "Hero";
    plat::srand(3);
  }
  ~EatingRules() override { ResetPlayer(); }

  void Begin() {
    R().Init();
    R().GetPresenter().SetListener(&host, &EatListener::OnSay);
    R().SetEndCallback(make_callback(&ends, &EatCounter::Call));
    R().Start();
  }
  // Frames of `step` ms for `ms` ms; with `idle`, the computers' places are
  // emptied before every frame so that they never take.
  void Run(int ms, int step = 50, bool idle = true) {
    // Time adds up over successive calls, which is why the tests note running totals. `ms` should
    // be a multiple of `step`, since a remainder still costs a whole frame: 70 ms at 50 would run
    // 100.
    for (int t = 0; t < ms; t += step) {
      if (idle) {
        R().GetCarrier().TakeFood(2);
        R().GetCarrier().TakeFood(3);
      }
      R().Update(static_cast<unsigned>(step));
    }
  }
  void Feed(int seat, int outcome, int change) {
    TakeResult take{outcome, change};
    // Feeds the seat directly, past the dish line and the half second before a bite. The seat must
    // be waiting, or the bite does not count.
    R().GetSeat(seat)->Eat(&take);
  }
  void AddDishes(int seat, int n) {
    TakeResult burger{1, 0};
    // Raises the dish count without starting to eat, so the seat can still be fed afterwards. The
    // change of 0 keeps fullness out of it.
    for (int i = 0; i < n; ++i) R().GetSeat(seat)->AddFood(&burger);
  }
  int State(int seat) { return R().GetSeat(seat)->GetStateId(); }
  // Looks the pointer up on every call, so tests can replace m_pRules in a loop and the helpers
  // follow. A reference kept from before such a replacement would dangle.
  CDelicaciesGameRule& R() { return *m_pRules; }

  std::unique_ptr<CDelicaciesGameRule> m_pRules = std::make_unique<CDelicaciesGameRule>();
  EatListener host;
  EatCounter ends;
};

TEST_F(EatingRules, InitSeatsThePlayerAndTheComputersByName) {
  g_MainNpc.AddCharm(777);
  R().Init();
  EXPECT_EQ(R().GetSeat(0)->GetName(), "Hero");
  EXPECT_EQ(R().GetSeat(0)->GetValue(), 777);
  EXPECT_EQ(R().GetSeat(1)->GetName(), "party text 658");
  EXPECT_EQ(R().GetSeat(2)->GetName(), "party text 659");
  EXPECT_EQ(R().GetJoiner(2), R().GetSeat(2));
  EXPECT_EQ(R().GetJoiner(3), nullptr);
  EXPECT_EQ(R().IndexOfJoiner(1), 1);
  EXPECT_EQ(R().IndexOfJoiner(-1), -1);
  EXPECT_EQ(R().GetState(), CDelicaciesGameRule::STATE_CREATED);
}

TEST_F(EatingRules, ThePlayerTakesOnlyInAPauseHavingWaitedAndBitesHalfASecondLater) {
  Begin();
  EXPECT_FALSE(R().CanTake(0)) << "the line moves first";
  Run(950);
  EXPECT_FALSE(R().CanTake(0));
  Run(50);  // 1000 ms: the first pause
  ASSERT_TRUE(R().CanTake(0));
  EXPECT_FALSE(R().CanTake(7));
  R().Take(0);
  R().Take(0);  // the place is empty now: nothing
  EXPECT_FALSE(R().GetCarrier().HasDish(1));
  // Taken at 1000 ms, bitten at 1500: this stops one frame short, at 1450. The single dish counted
  // afterwards also shows that the second Take started no bite of its own.
  Run(450);
  EXPECT_EQ(State(0), FoodGameJoinerState::WAITING);
  Run(50);  // the bite
  EXPECT_EQ(State(0), FoodGameJoinerState::EATING);
  EXPECT_EQ(R().GetSeat(0)->GetDishes(), 1);
  ASSERT_EQ(host.lines.size(), 1u);
  const auto& [line, text] = host.lines[0];
  if (line == 602 || line == 603 || line == 606 || line == 613)
    EXPECT_EQ(text.substr(text.size() - 6), "seat 1") << "the player is seat 1 to the host";
  Run(500);  // 2000: the line moves, the flags clear
  EXPECT_FALSE(R().CanTake(0));
  // Eating until 6500: the pause from 5000 finds him eating, the one from 7000 waiting.
  Run(3050);
  EXPECT_FALSE(R().CanTake(0));
  Run(1900);  // 6950
  EXPECT_EQ(State(0), FoodGameJoinerState::WAITING);
  EXPECT_FALSE(R().CanTake(0));
  Run(50);  // 7000
  EXPECT_TRUE(R().CanTake(0));
}

TEST_F(EatingRules, AContestantWhoseEatingEndsInAPauseCannotTakeInThatPause) {
  Begin();
  Run(500);
  Feed(0, 1, 0);  // eating from 500 to 5500
  Run(4950);      // 5450
  EXPECT_EQ(State(0), FoodGameJoinerState::EATING);
  Run(100);  // 5550: waiting, in the pause from 5000 to 6000
  EXPECT_EQ(State(0), FoodGameJoinerState::WAITING);
  // The dish is still in place, so the refusal comes from the contestant: the right to take is
  // given when a pause begins, and he was still eating at 5000.
  EXPECT_TRUE(R().GetCarrier().HasDish(1));
  EXPECT_FALSE(R().CanTake(0));
}

// A seed whose draws modulo 101 first come to `bound` or below with a draw less
// than 10 below it, after a draw less than 10 above it: a chance 0.1 higher or lower
// would take at another frame. Also gives the index of that draw.
std::pair<unsigned, int> EatingSeedForBound(int bound) {
  for (unsigned seed = 1;; ++seed) {
    // A generator of its own, so the search leaves the global one alone. It must yield the same
    // sequence as plat::srand with this seed.
    plat::CrtRand draws(seed);
    bool nearAbove = false;
    // The limit keeps the success inside the first pause: draw 79 falls at 1000 + 79 * 10 = 1790
    // ms, before the line moves on at 2000.
    for (int k = 0; k < 80; ++k) {
      const int d = draws() % 101;
      // With bound 20, the draws 55, 27, 14 are accepted with index 2, since 27 is within 10 above
      // and 14 within 10 below. In 55, 14 nothing came near from above, so the seed is dropped:
      // the computer would take at 14 and draw no further.
      if (d <= bound) {
        if (nearAbove && d > bound - 10) return {seed, k};
        break;
      }
      if (d <= bound + 10) nearAbove = true;
    }
  }
}

// Each computer tries its chance every frame while its flag stands: computer 1 takes
// on draws 0 to 20 of 101 (0.2), computer 2 on 0 to 40 (0.4).
TEST_F(EatingRules, EachComputerTriesItsChanceEveryFrameWhileItsFlagStands) {
  for (const auto& [seat, bound] : {std::pair{1, 20}, std::pair{2, 40}}) {
    SCOPED_TRACE(seat);
    m_pRules = std::make_unique<CDelicaciesGameRule>();
    const auto [seed, success] = EatingSeedForBound(bound);
    // Seeded before Init, so the expected frame is right only as long as nothing up to the first
    // try uses up a draw.
    plat::srand(seed);
    R().Init();
    R().GetSeat(3 - seat)->Win();  // the other computer never gets a flag: only this one draws
    R().Start();
    R().Update(1000);  // frame 0: the line stops, the computer tries
    // Draw k belongs to frame k, and frame 0 was the update above. The dish must therefore survive
    // every frame before `success`; the check comes before the update that may take it.
    for (int frame = 1; frame <= success; ++frame) {
      EXPECT_TRUE(R().GetCarrier().HasDish(seat + 1)) << frame;
      R().Update(10);
    }
    EXPECT_FALSE(R().GetCarrier().HasDish(seat + 1)) << "taken at the frame of the first success";
    EXPECT_FALSE(R().CanTake(seat));
    EXPECT_TRUE(R().GetCarrier().HasDish(1));
    EXPECT_TRUE(R().CanTake(0)) << "the player's flag stays";
  }
}

TEST_F(EatingRules, TwoBurstAndTheThirdWinsAtTheNextTickEvenWhileEating) {
  Begin();
  // Both eat from 0 to 5000 ms and are full, so they burst together there. The referee looks once
  // a second and therefore first sees a single contestant left at 6000.
  Feed(0, 0, 100);
  Feed(1, 0, 100);
  Run(2500);
  Feed(2, 1, 0);  // eating until 7500
  Run(2500);      // 5000: the tick comes before the bursts in that frame
  EXPECT_EQ(State(0), FoodGameJoinerState::LOSE);
  EXPECT_EQ(R().GetState(), CDelicaciesGameRule::STATE_RUNNING);
  Run(1000);  // 6000
  EXPECT_EQ(R().GetState(), CDelicaciesGameRule::STATE_OVER);
  EXPECT_EQ(R().GetWinner(), R().GetSeat(2));
  EXPECT_EQ(State(2), FoodGameJoinerState::WIN);
  EXPECT_FALSE(R().GetSeat(2)->GetStateTimer().IsEnabled());
  ASSERT_FALSE(host.lines.empty());
  EXPECT_EQ(host.lines.back().first, Presenter::kLineLastOneWins);
  EXPECT_EQ(host.lines.back().second, "party text 618 winner party text 659");
  // Runs past the time limit as well, with the computers free to take, to show that a decided
  // contest neither ends again nor changes its winner.
  Run(70000, 50, false);
  EXPECT_EQ(ends.calls, 1);
  EXPECT_EQ(R().GetWinner(), R().GetSeat(2));
}

TEST_F(EatingRules, AllThreeBurstBeforeOneTickAndNobodyWins) {
  Begin();
  for (int seat = 0; seat < 3; ++seat) Feed(seat, 0, 100);
  Run(6000);
  EXPECT_EQ(R().GetState(), CDelicaciesGameRule::STATE_OVER);
  EXPECT_EQ(R().GetWinner(), nullptr);
  EXPECT_EQ(ends.calls, 1);
  EXPECT_EQ(host.lines.back(), (std::pair<int, std::string>{618, "party text 618 winner "}));
}

TEST_F(EatingRules, TimeUpAtTheSixtyFirstTickGoesToTheTopEaterWhoHasNotBurst) {
  const struct {
    int dishes[3];
    bool thirdBursts;
    int winner;  // seat, -1 none
  } table[] = {{{3, 3, 2}, false, 0}, {{0, 0, 0}, false, -1}, {{3, 2, 9}, true, 0}, {{0, 1, 9}, true, 1}};
  for (const auto& row : table) {
    // The listener and the counter outlive the replaced rules, so they are cleared for each row.
    host.lines.clear();
    ends.calls = 0;
    m_pRules = std::make_unique<CDelicaciesGameRule>();
    Begin();
    for (int seat = 0; seat < 3; ++seat) AddDishes(seat, row.dishes[seat]);
    if (row.thirdBursts) Feed(2, 0, 100);
    // The computers are kept from taking and the player never asks to, so the dish counts stay as
    // the row set them.
    Run(60000, 100);
    EXPECT_EQ(R().GetState(), CDelicaciesGameRule::STATE_RUNNING) << "60 ticks: still running";
    Run(1000, 100);
    ASSERT_EQ(R().GetState(), CDelicaciesGameRule::STATE_OVER);
    EXPECT_EQ(R().GetWinner(), row.winner < 0 ? nullptr : R().GetSeat(row.winner));
    EXPECT_EQ(ends.calls, 1);
    const std::string name = row.winner < 0 ? "" : R().GetSeat(row.winner)->GetName();
    EXPECT_EQ(host.lines.back(), (std::pair<int, std::string>{619, "party text 624 winner " + name}));
  }
}

TEST_F(EatingRules, HostLinesNameTheSeatsInOrderAndNobodyListeningDropsThem) {
  R().Init();
  Presenter& script = R().GetPresenter();
  // Exactly three lines are expected below, so this one must be lost and not delivered once a
  // listener is set.
  script.SayContestants();  // no listener: dropped
  script.SetListener(&host, &EatListener::OnSay);
  script.SayWelcome();
  script.SayContestants();
  script.SayStart();
  ASSERT_EQ(host.lines.size(), 3u);
  EXPECT_EQ(host.lines[0], (std::pair<int, std::string>{596, "party text 596"}));
  EXPECT_EQ(host.lines[1], (std::pair<int, std::string>{597, "party text 597 Hero|party text 658|party text 659"}));
  EXPECT_EQ(host.lines[2].first, 601);
  // Every comment line, drawn, with its seat number where its text asks for one.
  std::vector<int> seen;
  for (unsigned seed = 1; seed < 40; ++seed) {
    plat::srand(seed);
    host.lines.clear();
    script.CommentNoodles(2);
    script.CommentIceCream(0);
    script.CommentHamburger(1);
    ASSERT_EQ(host.lines.size(), 3u);
    // The seats passed above, 2, 0 and 1, each plus one, because the host counts from 1.
    const int seats[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
      const auto& [line, text] = host.lines[static_cast<std::size_t>(i)];
      const bool format = line == 602 || line == 603 || line == 606 || line == 613;
      const std::string expected = "party text " + std::to_string(line) +
                                   (format ? " seat " + std::to_string(seats[i]) : std::string());
      EXPECT_EQ(text, expected);
      seen.push_back(line);
    }
  }
  // The loop above checks only lines that happened to be drawn. This makes sure that all nine turn
  // up within the 39 seeds, so none goes unchecked.
  for (int line : {602, 603, 604, 606, 607, 608, 612, 613, 614})
    EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end()) << line;
}

}  // namespace
}  // namespace partytest

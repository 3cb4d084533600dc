// The eating contest's screens: the contestant view's animation sequences, bar and
// dish stack, the dish line view, the hosts' line times, and a whole contest run
// modally as the hall runs it, with scripted keys and clicks on the virtual clock.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "PartyTestWorld.h"
#include "event/PictureDialogs.h"
#include "games/party/DelicaciesGame.h"

namespace partytest {
namespace {

constexpr int kEatKeyEnter = 28;

class EatingScreens : public PartyWorld {
 protected:
  // The keys the view passes through, each with the empty dishes and bar fraction
  // it started with, over `ms` of 50 ms updates.
  struct Shown {
    int key;
    int dishes;
    float bar;
    int atMs;
  };
  std::vector<Shown> Follow(FoodPlayerView& view, int ms) {
    std::vector<Shown> shown;
    for (int t = 0; t <= ms; t += 50) {
      if (shown.empty() || shown.back().key != view.GetCurrentKey())
        shown.push_back({view.GetCurrentKey(), view.GetEmptyDishes(), view.GetFullnessBar().GetPos(), t});
      int step = 50;
      view.Update(&step);
    }
    return shown;
  }
  static std::vector<int> Keys(const std::vector<Shown>& shown) {
    std::vector<int> keys;
    for (const Shown& s : shown) keys.push_back(s.key);
    return keys;
  }
};

struct EatCalls {
  int calls = 0;
  void Done() { ++calls; }
};

// A contestant of the given id with a view bound to it.
struct EatSeat {
  FoodGameComputer joiner;
  FoodPlayerView view;
  EatSeat(C_BaseWnd* parent, int seat) {
    joiner.Init("eater", seat);
    view.Create(0, parent, seat * 265, 240, &joiner, seat * 12);
    joiner.SetObserver(make_callback(&view, &FoodPlayerView::OnJoinerChanged));
  }
  void Eat(int outcome, int change) {
    TakeResult take{outcome, change};
    joiner.Eat(&take);
  }
};

TEST_F(EatingScreens, EachFoodPlaysItsSequenceAndMovesBarAndDishesAtItsEatUpPoint) {
  EatSeat burger(&screen, 0);
  EXPECT_EQ(burger.view.GetCurrentKey(), FoodPlayerView::ANIM_WAIT);
  EXPECT_EQ(burger.view.GetFullnessBar().GetX(), 92);
  burger.Eat(1, 0);
  std::vector<Shown> shown = Follow(burger.view, 2000);
  ASSERT_EQ(Keys(shown), (std::vector<int>{3, 4, 5, 0}));
  EXPECT_EQ(shown[2].dishes, 1) << "the hamburger's dish comes when its eat-up starts";
  EXPECT_EQ(shown[1].dishes, 0);
  EXPECT_FLOAT_EQ(shown[2].bar, 1.0f);
  EXPECT_EQ(shown[2].atMs - shown[1].atMs, 600) << "eat plays three times";

  // Noodles: the dish and a quarter off the bar only when the eat-up ends, whose
  // last frame then stays. Seat 1's eat plays four times, seat 0's three.
  for (int seat : {0, 1}) {
    EatSeat noodles(&screen, seat);
    noodles.Eat(0, 25);
    shown = Follow(noodles.view, 2500);
    ASSERT_EQ(Keys(shown), (std::vector<int>{6, 7, 8})) << seat;
    EXPECT_EQ(shown[2].dishes, 0);
    EXPECT_FLOAT_EQ(shown[2].bar, 1.0f);
    EXPECT_EQ(noodles.view.GetEmptyDishes(), 1);
    EXPECT_FLOAT_EQ(noodles.view.GetFullnessBar().GetPos(), 0.75f);
    EXPECT_EQ(shown[2].atMs - shown[1].atMs, seat == 1 ? 800 : 600) << seat;
  }

  // Ice cream: the bar rises by a tenth when the eat-up starts; the dishes stack
  // upward from 440 in steps of 10.
  EatSeat ice(&screen, 2);
  ice.Eat(0, 25);
  Follow(ice.view, 2500);
  ice.joiner.Update(5000);
  ice.Eat(2, -10);
  shown = Follow(ice.view, 2000);
  ASSERT_EQ(Keys(shown), (std::vector<int>{9, 10, 11, 0}));
  EXPECT_FLOAT_EQ(shown[2].bar, 0.85f);
  ASSERT_EQ(ice.view.GetEmptyDishes(), 2);
  std::vector<int> dishY;
  for (int i = 0; i < ice.view.GetChildCount(); ++i)
    if (ice.view.GetChild(i) != &ice.view.GetFullnessBar()) dishY.push_back(ice.view.GetChild(i)->GetY());
  EXPECT_EQ(dishY, (std::vector<int>{440, 430}));
  EXPECT_EQ(ice.view.GetChild(1)->GetX(), 2 * 265 + 12);

  // A winner while eating switches straight to the looping win.
  ice.joiner.Update(5000);
  ice.Eat(0, 25);
  ice.joiner.Win();
  EXPECT_EQ(ice.view.GetCurrentKey(), FoodPlayerView::ANIM_WIN);
  shown = Follow(ice.view, 1000);
  EXPECT_EQ(Keys(shown), std::vector<int>{1});
}

TEST_F(EatingScreens, AnimationsThatDidNotLoadStillLetTheSequenceMoveOn) {
  const std::filesystem::path art = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());  // no party art here
  {
    EatSeat seat(&screen, 1);
    seat.Eat(1, 0);
    std::vector<Shown> shown = Follow(seat.view, 500);
    EXPECT_EQ(Keys(shown), (std::vector<int>{3, 4, 5, 0}));
    EXPECT_EQ(seat.view.GetEmptyDishes(), 1);
    seat.joiner.Update(5000);
    seat.Eat(0, 25);
    shown = Follow(seat.view, 500);
    EXPECT_EQ(Keys(shown), (std::vector<int>{6, 7, 8}));
    EXPECT_FLOAT_EQ(seat.view.GetFullnessBar().GetPos(), 0.75f);
    EXPECT_EQ(seat.view.GetEmptyDishes(), 2);
  }
  std::filesystem::current_path(art);
}

TEST_F(EatingScreens, TheDishLineLiftsTakenBowlsAndShowsThemAgainAtTheLeftEdge) {
  FoodCarrierView line;
  line.Create(0, &screen, 0, 499);
  int ms = 1100;
  line.Update(&ms);
  EXPECT_EQ(line.GetBowl(0).GetX(), 790) << "the first slide ends at 790 - 133k";
  EXPECT_EQ(line.GetBowl(6).GetX(), 790 - 6 * 133);
  EXPECT_TRUE(line.OnFoodTaken(FOOD_POSITION_PLAYER));
  C_DXBitmap* taken = line.GetQueuedBowl(5);
  EXPECT_FALSE(taken->IsVisible());
  EXPECT_TRUE(line.GetLift(0).IsRunning());
  EXPECT_FALSE(line.GetLift(1).IsRunning());
  ms = 600;
  line.Update(&ms);
  EXPECT_FALSE(line.GetLift(0).IsRunning()) << "a lift runs 500 ms";
  EXPECT_EQ(line.GetLifted(0).GetY(), 499 - 36);
  // The taken place moves on until its bowl is recycled at the left edge.
  for (int step = 0; step < 6; ++step) {
    ms = 2000;
    line.Update(&ms);
    if (step < 5) EXPECT_FALSE(taken->IsVisible()) << step;
  }
  EXPECT_TRUE(taken->IsVisible());
  EXPECT_EQ(line.GetQueuedBowl(6), taken);
  EXPECT_EQ(taken->GetX(), 0);
  EXPECT_EQ(line.GetQueuedBowl(0)->GetX(), 6 * 133);
}

TEST_F(EatingScreens, HostsShowTheirLinesForTheirTimes) {
  // The big host: a click while 598 shows brings 599 at once, for 5000 ms; 601
  // gets 2000 ms and then the intro-done callback.
  Presenter script;
  FoodPresenterView big;
  big.Create(0, &screen, 300, 240, &script);
  EatCalls done;
  big.SetIntroDoneCallback(make_callback(&done, &EatCalls::Done));
  for (int line = 596; line <= 601; ++line) script.Say(line, "line " + std::to_string(line));
  EXPECT_FALSE(big.IsLineShown()) << "queued lines wait for ShowNext";
  big.ShowNext();
  EXPECT_EQ(big.GetCurrentLine(), 596);
  int ms = 5000;
  big.Update(&ms);
  EXPECT_EQ(big.GetCurrentLine(), 597);
  big.Update(&ms);
  EXPECT_EQ(big.GetCurrentLine(), 598);
  big.ShowNext();
  EXPECT_EQ(big.GetCurrentLine(), 599);
  ms = 4950;
  big.Update(&ms);
  EXPECT_EQ(big.GetCurrentLine(), 599);
  ms = 50;
  big.Update(&ms);
  EXPECT_EQ(big.GetCurrentLine(), 600);
  big.ShowNext();
  EXPECT_EQ(big.GetCurrentLine(), 601);
  big.ShowNext();  // nothing queued: changes nothing
  ms = 1950;
  big.Update(&ms);
  EXPECT_EQ(done.calls, 0);
  ms = 50;
  big.Update(&ms);
  EXPECT_EQ(done.calls, 1);
  EXPECT_FALSE(big.IsLineShown());

  // The small host: two lines of one frame 2000 ms each, the closing one 100000.
  CPresenterView small;
  small.Create(0, &screen, 42, 6);
  script.SetListener(&small, &CPresenterView::OnSay);
  script.Say(602, "a");
  script.Say(619, "b");
  EXPECT_EQ(small.GetShownLine(), 602);
  EXPECT_EQ(small.GetWords().GetText().GetText(), std::string("a"));
  ms = 2000;
  small.Update(&ms);
  EXPECT_EQ(small.GetShownLine(), 619);
  ms = 99950;
  small.Update(&ms);
  EXPECT_EQ(small.GetShownLine(), 619);
  ms = 50;
  small.Update(&ms);
  EXPECT_EQ(small.GetShownLine(), 0);
}

// A whole contest as the hall runs it: Enter ends the intro picture, Enter during
// the opening does nothing, the opening's lines come at their times, a click during
// 601 changes nothing, then the clock counts from 60 while the player takes every
// dish he may with Enter, until the contest ends and Enter closes it.
TEST_F(EatingScreens, AWholeContestRunsModallyOnTheVirtualClock) {
  m_nWorkMs = 100;
  ResetPlayer();
  g_MainNpc.AddMoney(9995000);  // a prize may not carry the purse past 9999999
  CDelicaciesGame contest;
  contest.Create(0, &screen, 0, 0);
  CDelicaciesGameRule& rules = contest.GetRules();
  DWORD introEnd = 0, contestStart = 0, overAt = 0;
  std::vector<std::pair<int, DWORD>> lines;  // the big host's lines as they came
  int clockAtStart = -1, clockAfterTwo = -1, lineAtEnter = 0, lineAfterEnter = 0, playerTakes = 0;
  int closingLine = 0;
  unsigned closingMs = 0;
  bool clicked = false, pressedThisPause = false;
  Script([&](C_BaseWnd* top, int age) {
    ReleasePending();
    if (m_bReleaseMouse) devices.Release();
    m_bReleaseMouse = false;
    const DWORD now = plat::GetTickCount();
    if (As<CPlayBmpDlg>(top)) {
      if (age == 3) TapKey(kEatKeyEnter);
      return;
    }
    if (top != &contest) return;
    if (!introEnd) introEnd = now;
    FoodPresenterView& big = contest.GetBigHost();
    const int shown = big.IsLineShown() ? big.GetCurrentLine() : 0;
    if (shown && (lines.empty() || lines.back().first != shown)) lines.emplace_back(shown, now);
    if (shown == 597 && !lineAtEnter) {
      lineAtEnter = shown;
      TapKey(kEatKeyEnter);
    } else if (lineAtEnter && !lineAfterEnter) {
      lineAfterEnter = shown;
    }
    if (shown == 601 && !clicked) {
      clicked = true;
      devices.Press();
      m_bReleaseMouse = true;
    }
    if (rules.GetState() == CDelicaciesGameRule::STATE_RUNNING) {
      if (!contestStart) {
        contestStart = now;
        clockAtStart = contest.GetClock().DigitShown(contest.GetClock().GetTens()) * 10 +
                       contest.GetClock().DigitShown(contest.GetClock().GetUnits());
      }
      if (now - contestStart == 2100)
        clockAfterTwo = contest.GetClock().DigitShown(contest.GetClock().GetTens()) * 10 +
                        contest.GetClock().DigitShown(contest.GetClock().GetUnits());
      // One Enter per pause in which he may take.
      if (rules.GetCarrier().GetState() == FoodCarrier::MOVING) pressedThisPause = false;
      if (rules.CanTake(0) && rules.GetCarrier().HasDish(1) && !pressedThisPause) {
        pressedThisPause = true;
        ++playerTakes;
        TapKey(kEatKeyEnter);
      }
    }
    if (rules.GetState() == CDelicaciesGameRule::STATE_OVER) {
      if (!overAt) overAt = now;
      if (now - overAt == 3000) {
        closingLine = contest.GetSmallHost().GetShownLine();
        closingMs = contest.GetSmallHost().GetLineTimer().GetInterval();
        TapKey(kEatKeyEnter);
      }
    }
    if (age > 3000) contest.EndDialog(-1);  // stuck
  });
  EXPECT_EQ(contest.DoModal(), 0);
  Script(nullptr);
  ReleasePending();

  // The opening: the host arrives 500 ms after the picture, then 596 to 600 show
  // 5000 ms each and 601 2000 ms, the click during 601 changing nothing.
  ASSERT_EQ(lines.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].first, 596 + i);
  EXPECT_NEAR(static_cast<int>(lines[0].second - introEnd), 500, 100);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<int>(lines[i + 1].second - lines[i].second), 5000) << i;
  EXPECT_EQ(static_cast<int>(contestStart - lines[5].second), 2000);
  EXPECT_EQ(lineAfterEnter, 597) << "Enter during the opening changes nothing";
  EXPECT_EQ(clockAtStart, 60);
  EXPECT_EQ(clockAfterTwo, 58);
  EXPECT_FALSE(contest.GetBigHost().IsVisible());
  EXPECT_EQ(contest.GetSmallHost().GetX(), 42);
  // The contest: the player ate what he took; the end came by bursts or at time-up.
  FoodGameJoiner* player = rules.GetSeat(0);
  EXPECT_GT(playerTakes, 0);
  EXPECT_EQ(player->GetDishes(), playerTakes);
  EXPECT_LE(static_cast<int>(overAt - contestStart), 61100);
  EXPECT_TRUE(closingLine == 618 || closingLine == 619) << closingLine;
  EXPECT_EQ(closingMs, 100000u);
  FoodGameJoiner* winner = rules.GetWinner();
  if (winner == player) {
    EXPECT_EQ(g_MainNpc.GetMoney(), 9999999);
    ASSERT_EQ(PropertyAnimationRuns().size(), 1u);
    ASSERT_EQ(g_MainNpc.m_aCard.size(), 1u);
    const CCardCalcData& card = g_MainNpc.m_aCard[0];
    EXPECT_TRUE(card.GetKind() == 1 || card.GetKind() == 2) << card.GetKind();
    EXPECT_LE(card.GetLevel(), 98);
  } else {
    EXPECT_EQ(g_MainNpc.GetMoney(), 9995000);
    EXPECT_TRUE(PropertyAnimationRuns().empty());
    EXPECT_TRUE(g_MainNpc.m_aCard.empty());
  }
}

// The finish as Enter after the end runs it: a player winner gets the money rise,
// 10000 money (capped) and a card of kind 1 or 2, or the money only when the table
// has no such card; a computer winner or none leaves the player unchanged. A
// second finish (Enter and a click in one frame) gives nothing more.
TEST_F(EatingScreens, TheFinishGivesAWinningPlayerThePrizeOnce) {
  m_nWorkMs = 100;
  const struct {
    int winner;  // seat, -1 none
    bool cardsOfKind;
  } table[] = {{0, true}, {0, false}, {2, true}, {-1, true}};
  for (const auto& row : table) {
    ResetPlayer();
    g_MainNpc.AddMoney(9995000);
    PropertyAnimationRuns().clear();
    g_ZR5Data.m_apCardInfor = fixtures::MakeMany<CCardInfor>(kCards, fixtures::MakeCard);
    if (!row.cardsOfKind)
      for (auto& card : g_ZR5Data.m_apCardInfor) card->m_nKind = 3;
    CDelicaciesGame contest;
    contest.Create(0, &screen, 0, 0);
    CDelicaciesGameRule& rules = contest.GetRules();
    rules.Start();
    for (int seat = 0; seat < 3; ++seat) {
      if (seat == row.winner) continue;
      TakeResult full{0, 100};
      rules.GetSeat(seat)->Eat(&full);
    }
    for (int ms = 0; ms < 6000; ms += 100) rules.Update(100);
    ASSERT_EQ(rules.GetState(), CDelicaciesGameRule::STATE_OVER);
    ASSERT_EQ(rules.GetWinner(), row.winner < 0 ? nullptr : rules.GetSeat(row.winner));
    contest.Finish();
    contest.Finish();
    const bool prize = row.winner == 0;
    EXPECT_EQ(g_MainNpc.GetMoney(), prize ? 9999999 : 9995000) << row.winner;
    EXPECT_EQ(PropertyAnimationRuns().size(), prize ? 1u : 0u);
    EXPECT_EQ(g_MainNpc.m_aCard.size(), prize && row.cardsOfKind ? 1u : 0u);
    for (const CCardCalcData& card : g_MainNpc.m_aCard) {
      EXPECT_TRUE(card.GetKind() == 1 || card.GetKind() == 2) << card.GetKind();
      EXPECT_LE(card.GetLevel(), 98);
    }
  }
  EXPECT_NE(folder.Read("RunLog.txt").find("CDelicaciesGame: the card table holds no card of kind 1 or 2"),
            std::string::npos);
}

}  // namespace
}  // namespace partytest

// The event mini-games opened by name through the real event runner in the
// headless driver, played with scripted clicks on a seeded generator: what each
// shows, the switch it sets and when, what the runner does around it; and the
// stage and the contract all of them keep.
#include <algorithm>

#include "EventGameTestSupport.h"
#include "data/EventPool.h"
#include "fixtures/EventScripts.h"
#include "fixtures/GameTables.h"
#include "games/event/Cooking.h"
#include "games/event/Fishing.h"
#include "games/event/Guess.h"
#include "games/event/Piano.h"
#include "games/event/PictureMate.h"
#include "games/event/PigSmile.h"
#include "games/event/SellectClothes.h"
#include "games/event/Treasure.h"

namespace {

using eventgametest::Centre;
using eventgametest::Draws;
using eventgametest::Near;
using eventgametest::SeedFor;
using eventgametest::Text;
using eventgametest::Top;

// Each test queues its script first and then calls RunGame, which plays the queued steps from
// BeforeFrame while the game's modal run is going. Step lambdas may therefore capture the test's
// locals by reference, as long as RunGame is called in the same scope.
class EventGames : public eventgametest::GameWorld {};

// ---------------------------------------------------------------------------
// The stage and the contract

TEST_F(EventGames, TheWallpaperComesBackToItsGridAfter150ScrollSteps) {
  // The grid has seven columns of five tiles, 150 pixels apart, starting one column left of the
  // screen. Tile 5 is the top of column 1 (-150 + 150 = 0), and tile 34 is column 6, row 4 (-150 +
  // 900 = 750, 4 * 150 = 600).
  CAccident stage;
  stage.Create(1, nullptr, 0, 0);
  EXPECT_EQ(stage.m_aTile[0].GetX(), -150);
  EXPECT_EQ(stage.m_aTile[5].GetX(), 0) << "tiles are stored column by column";
  EXPECT_EQ(stage.m_aTile[5].GetY(), 0);
  EXPECT_EQ(stage.m_aTile[34].GetX(), 750);
  EXPECT_EQ(stage.m_aTile[34].GetY(), 600);
  // The scroll timer makes the steps: one every 80 ms.
  int elapsed = 79;
  // 79 ms makes no step and 1 ms more makes one, so the stage has to carry the time it has not
  // used from one update to the next.
  stage.Update(&elapsed);
  EXPECT_EQ(stage.m_aTile[0].GetX(), -150);
  elapsed = 1;
  stage.Update(&elapsed);
  EXPECT_EQ(stage.m_aTile[0].GetX(), -149);
  EXPECT_EQ(stage.m_aTile[0].GetY(), -1);
  // One step came from the timer and 148 come from here, 149 in all: tile 0 goes from (-150, 0) to
  // (-1, -149), and tile 34 from x 750 to 899.
  for (int i = 1; i < 149; ++i) stage.ScrollStep();
  EXPECT_EQ(stage.m_aTile[0].GetX(), -1);
  EXPECT_EQ(stage.m_aTile[0].GetY(), -149);
  EXPECT_EQ(stage.m_aTile[34].GetX(), 899);
  // The 150th step would move every tile one whole tile width right and one up. Putting the tiles
  // back on the grid looks the same, since all of them show the same picture.
  stage.ScrollStep();
  for (int i = 0; i < CAccident::kTiles; ++i) {
    EXPECT_EQ(stage.m_aTile[i].GetX(), CAccident::GridPlace(i).x) << "tile " << i;
    EXPECT_EQ(stage.m_aTile[i].GetY(), CAccident::GridPlace(i).y) << "tile " << i;
  }
  // The push sign plays hidden, the frame and the talk box stand in their places.
  EXPECT_FALSE(stage.m_Push.IsVisible());
  EXPECT_EQ(stage.m_Push.GetPlayState(), IMAGELIST_PLAYING);
  EXPECT_EQ(stage.m_Frame.GetX(), 40);
  EXPECT_EQ(stage.m_TalkBox.GetY(), 400);
}

// The click that picks the bait decides the game; the next click, quicker than a
// frame, presses in the frame whose update shows the catch and releases in the
// next, which ends the game before the push sign ever showed.
TEST_F(EventGames, AClickInTheClosingStateEndsTheGameBeforeThePushSignWasShown) {
  // The hook counts before it looks, so the first frame with the game on top is frame 0.
  int frame = -1;
  bool pushSeen = false;
  std::vector<int> states;
  // The devices are driven directly here. A scripted click gives move, press and release frames of
  // their own and is followed by quiet, which is too slow to close the game before the push sign
  // shows.
  m_OnFrame = [&] {
    auto* game = Top<CFishing>();
    if (!game) return;
    pushSeen = pushSeen || game->GetStage().m_Push.IsVisible();
    ++frame;
    // The hook runs before the frame, so each entry is the state the previous frame left. The five
    // entries belong to frames 5 to 9, and there is no tenth because the game is gone by then.
    if (frame >= 5) states.push_back(game->GetState());
    if (frame == 5) {
      const POINT bait = Centre(game->m_aBait[0]);
      m_pDevices->Move(bait.x, bait.y);
      m_pDevices->Press();
    }
    if (frame == 6) m_pDevices->Release();
    if (frame == 7) m_pDevices->Click(400, 30);
  };
  RunGame("diaoyu");
  EXPECT_EQ(states, (std::vector<int>{1, 1, 1, 10, 20})) << "ended in the fifth frame";
  EXPECT_FALSE(pushSeen);
  // The weather is not chosen in this test, and bait 1 leads to a different switch for each
  // weather, so only the number of switches is checked.
  EXPECT_EQ(SetSwitches().size(), 1u) << "the catch was shown in the last frame";
}

// ---------------------------------------------------------------------------
// Rock-paper-scissors

// The pick that wins (1), draws (2) or loses (3) against the opponent's throw.
int PickFor(int outcome, int theirs) {
  // Both tables are indexed by the opponent's throw, 1 to 3, and entry 0 is a filler. Against a 2
  // (scissors), 3 (hammer) wins and 1 (cloth) loses.
  static const int kBeats[4] = {0, 2, 3, 1};  // scissors beat cloth, hammer scissors, cloth hammer
  static const int kLoses[4] = {0, 3, 1, 2};
  return outcome == 1 ? kBeats[theirs] : outcome == 2 ? theirs : kLoses[theirs];
}

// Button ids count from 1 while m_aButton counts from 0, so each access subtracts 1. The first
// three buttons are the picks, and ID_AGAIN and ID_GIVEUP follow the same rule.
class Guess : public EventGames {
 protected:
  // One throw with the outcome wished: the generator is seeded so that the
  // opponent throws what the pick beats, meets or loses to.
  void Throw(int outcome) {
    // State 1 alone is not enough: the pick buttons must be enabled too, or the click would be
    // lost and the rest of the script would wait for nothing.
    When("the picks", [] {
      auto* g = Top<CGuess>();
      return g && g->GetState() == 1 && g->m_aButton[0].GetState() != C_DXButton::STATE_DISABLED;
    });
    Do("pick", [this, outcome] {
      // Draws leaves the generator freshly seeded with 7, so the opponent's next draw is the one
      // looked at here and gives the same throw every time. The outcome is steered by the player's
      // pick alone. A draw made by anything else before the throw would break this.
      const int theirs = Draws(7, 1)[0] % 3 + 1;
      m_Player.Click(Centre(Top<CGuess>()->m_aButton[PickFor(outcome, theirs) - 1]));
    });
    WaitFrames(kGap);
  }
  void ClickButton(int id) {
    When("button " + std::to_string(id), [id] {
      auto* g = Top<CGuess>();
      return g && g->m_aButton[id - 1].GetState() != C_DXButton::STATE_DISABLED;
    });
    // The button's place is looked up when the step runs, because no game exists yet while the
    // script is being written.
    Click([id] { return Centre(Top<CGuess>()->m_aButton[id - 1]); });
  }
};

TEST_F(Guess, TwoWonThrowsWinTheMatchAtTheClosingClick) {
  RecordLabels();
  Throw(1);
  Throw(1);
  WhenState<CGuess>("won", 110);
  Do("check", [] {
    EXPECT_EQ(Top<CGuess>()->m_nWon, 2);
    EXPECT_EQ(Top<CGuess>()->GetStage().m_Push.IsVisible(), TRUE);
    EXPECT_EQ(Switch("caiquan01"), 0) << "set by the closing click";
  });
  ClickToClose();
  RunGame("caiquan");
  // 803 opens the game, 799 follows each won throw, 802 comes once after the first win, and 797
  // announces the won match.
  EXPECT_EQ(m_Labels, Texts({803, 799, 802, 799, 797}));
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"caiquan01"}));
}

TEST_F(Guess, ALostFirstThrowOffersAgainAndGivingUpShakesTheFace) {
  RecordLabels();
  std::vector<int> faceX;
  // There is only one hook, so the label recorder is kept and called from the new one. Just
  // assigning a new hook would end the recording.
  const auto labels = m_OnFrame;
  m_OnFrame = [&] {
    labels();
    auto* g = Top<CGuess>();
    if (g && g->GetState() >= 90 && (faceX.empty() || faceX.back() != g->m_Face.GetX()))
      faceX.push_back(g->m_Face.GetX());
  };
  Throw(3);
  WhenState<CGuess>("the first throw lost", 60);
  // A lost first throw already stops at state 60 with the offer, whereas a loss after a win lets
  // the match go on.
  ClickButton(CGuess::ID_AGAIN);
  Do("both counts back", [] {
    auto* g = Top<CGuess>();
    EXPECT_EQ(g->GetState(), 1);
    EXPECT_EQ(g->m_nWon + g->m_nLost, 0);
    EXPECT_EQ(g->m_aButton[CGuess::ID_GIVEUP - 1].GetState(), C_DXButton::STATE_DISABLED);
  });
  Throw(3);
  ClickButton(CGuess::ID_GIVEUP);
  WhenState<CGuess>("given up", 110);
  Do("check", [] {
    EXPECT_EQ(Top<CGuess>()->m_Face.GetFileName(), "UIData\\zoq\\guess\\lose.tgl");
    EXPECT_EQ(Top<CGuess>()->m_nShake, 10);
  });
  ClickToClose();
  RunGame("caiquan");
  EXPECT_EQ(m_Labels, Texts({803, 801, 795, 801, 795, 798}));
  // Eleven shakes, 100 ms apart: the eleventh puts the face back at once.
  const std::vector<int> shakes = {223, 173, 273, 173, 273, 173, 273, 173, 273, 173, 273, 223};
  // The list is the resting place 223, ten swings of 50 pixels to either side (173 and 273), and
  // 223 again. Only changes of place are recorded, so the number of frames between two shakes does
  // not matter.
  EXPECT_EQ(faceX, shakes);
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"caiquan02"}));
}

TEST_F(Guess, TheFirstWinTextComesOnlyAfterTheFirstWonThrowOfTheGame) {
  RecordLabels();
  Throw(1);  // 802
  Throw(3);  // one each: the match goes on, no text
  Throw(3);  // two lost: 796
  WhenState<CGuess>("lost twice", 60);
  ClickButton(CGuess::ID_AGAIN);
  Throw(2);  // a draw changes no count
  Throw(1);  // the first win again: no 802
  Throw(1);
  WhenState<CGuess>("won", 110);
  ClickToClose();
  RunGame("caiquan");
  // The recorder drops a text equal to the one before it. The two losses in a row therefore leave
  // a single 801, and the last two wins a single 799, because no 802 comes between them this time.
  EXPECT_EQ(m_Labels, Texts({803, 799, 802, 801, 796, 800, 799, 797}));
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"caiquan01"}));
}

// ---------------------------------------------------------------------------
// Treasure boxes

TEST_F(EventGames, TheTreasureIsFoundOnADrawOf0AndTheGameCosts500) {
  // The second case starts with less than the fee: the game still opens, and the money stops at 0
  // instead of going below it.
  const struct {
    bool found;
    int money, after;
  } cases[] = {{true, 1000, 500}, {false, 300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found ? "found" : "empty");
    ClearSwitches();
    g_MainNpc.SetMoney(c.money);
    const int updates = m_Board.m_nStatusUpdates;
    // The box holds the treasure when the draw is divisible by 3, so each case needs a seed whose
    // first draw does or does not fit that.
    const unsigned seed = SeedFor(1, [&](const std::vector<int>& d) { return (d[0] % 3 == 0) == c.found; });
    When("up", [] { return Top<CTreasure>() != nullptr; });
    Click(POINT{50, 300});  // beside the boxes: nothing
    Do("nothing happened", [] { EXPECT_EQ(Top<CTreasure>()->GetState(), 1); });
    Move([] { return Centre(Top<CTreasure>()->m_aBox[1]); });
    When("the hand", [] { return Top<CTreasure>()->m_bHand == 1; }, [] {
      EXPECT_EQ(g_MouseCursor.GetFileName(), "Data\\mouse\\mouse002_48.flk");
    });
    // Seeding waits until just before the opening click, so that draws made earlier in the game do
    // not matter and the next one decides the box.
    Do("seed", [seed] { plat::srand(seed); });
    Click([] { return Centre(Top<CTreasure>()->m_aBox[1]); });
    WhenState<CTreasure>("opened", 20);
    ClickToClose();
    // Before the result text: the box is open and the cursor normal again.
    bool checked = false;
    // The hook refers to locals of this round. No frame runs between the rounds, and the next
    // round sets a new hook before its game starts, so the old one is not called after they are
    // gone.
    m_OnFrame = [&] {
      auto* t = Top<CTreasure>();
      if (!t || t->GetState() != 10 || checked) return;
      checked = true;
      EXPECT_EQ(g_MouseCursor.GetFileName(), "Data\\mouse\\mouse001_48.flk");
      EXPECT_EQ(t->GetLabel().GetText(), Text(804));
      EXPECT_EQ(t->m_aBox[1].GetFileName(),
                c.found ? "UIData\\zoq\\treasure\\item.tgl" : "UIData\\zoq\\treasure\\null.tgl");
    };
    RunGame("choubaowu");
    EXPECT_TRUE(checked);
    EXPECT_EQ(Switch("choubaowu01"), c.found ? 1 : 0);
    EXPECT_EQ(g_MainNpc.GetMoney(), c.after);
    // The board counts across both rounds, hence the comparison with the count taken at the start
    // of this one.
    EXPECT_GT(m_Board.m_nStatusUpdates, updates);
  }
}

TEST_F(EventGames, TheNormalCursorComesBackHoweverTheTreasureGameEnds) {
  g_MainNpc.SetMoney(800);
  When("up", [] { return Top<CTreasure>() != nullptr; });
  Move([] { return Centre(Top<CTreasure>()->m_aBox[0]); });
  // The game is ended only once the hand cursor is really up; otherwise the normal cursor
  // afterwards would prove nothing.
  When("the hand", [] { return g_MouseCursor.GetFileName() == "Data\\mouse\\mouse002_48.flk"; });
  Do("the game is ended from outside", [] { Top<CTreasure>()->EndDialog(1); });
  RunGame("choubaowu");
  EXPECT_EQ(g_MouseCursor.GetFileName(), "Data\\mouse\\mouse001_48.flk");
  EXPECT_EQ(g_MainNpc.GetMoney(), 300) << "the fee, whatever the outcome";
  EXPECT_EQ(Switch("choubaowu01"), 0);
}

// ---------------------------------------------------------------------------
// Fishing

TEST_F(EventGames, BaitAndWeatherDecideTheCatchShownWithItsSwitch) {
  // All twelve pairs of four baits and three weathers. Baits 1, 2 and 4 reach each result once,
  // depending on the weather, while bait 3 gives diaoyu03 in any weather.
  const struct {
    int bait, weather;
    const char* result;
  } cases[] = {
      {1, 1, "diaoyu02"}, {1, 2, "diaoyu01"}, {1, 3, "diaoyu03"}, {2, 1, "diaoyu01"},
      {2, 2, "diaoyu03"}, {2, 3, "diaoyu02"}, {3, 1, "diaoyu03"}, {3, 2, "diaoyu03"},
      {3, 3, "diaoyu03"}, {4, 1, "diaoyu03"}, {4, 2, "diaoyu02"}, {4, 3, "diaoyu01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bait " + std::to_string(c.bait) + ", weather " + std::to_string(c.weather));
    ClearSwitches();
    // The weather is the first draw of the game, taken as draw % 3 + 1, so the seed has to be set
    // before the game opens.
    plat::srand(SeedFor(1, [&](const std::vector<int>& d) { return d[0] % 3 + 1 == c.weather; }));
    // The frame that first shows the catch shows its switch set.
    int switchWithCatch = -1;
    m_OnFrame = [&] {
      auto* f = Top<CFishing>();
      // -1 means that no catch has been seen yet. Until there is one, the widget shows begin.tgl,
      // and the first other picture takes the switch's value once and for all.
      if (!f || switchWithCatch >= 0 || f->m_Catch.GetFileName() == "UIData\\zoq\\fishing\\begin.tgl") return;
      switchWithCatch = Switch(c.result);
    };
    When("up", [] { return Top<CFishing>() != nullptr; }, [&] {
      EXPECT_EQ(Top<CFishing>()->m_Weather.GetFileName(),
                "UIData\\zoq\\fishing\\weather" + std::to_string(c.weather) + ".bmp");
    });
    Click([&] { return Centre(Top<CFishing>()->m_aBait[c.bait - 1]); });
    WhenState<CFishing>("caught", 20);
    Do("check", [] {
      // With the baits disabled, a further click can only close the game and cannot make a second
      // catch.
      for (const C_DXButton& bait : Top<CFishing>()->m_aBait) EXPECT_EQ(bait.GetState(), C_DXButton::STATE_DISABLED);
      EXPECT_TRUE(Top<CFishing>()->GetStage().m_Push.IsVisible());
    });
    ClickToClose();
    RunGame("diaoyu");
    EXPECT_EQ(switchWithCatch, 1);
    EXPECT_EQ(SetSwitches(), (std::vector<std::string>{c.result}));
  }
}

// ---------------------------------------------------------------------------
// Cooking

class Cooking : public EventGames {
 protected:
  // Points at a row of the menu (1 to 4) by its y.
  static POINT Row(int option) {
    // Each y lies inside its row, and entry 0 is a filler so that options can be used as they are,
    // from 1 to 4.
    static const int y[5] = {0, 120, 165, 205, 245};
    return POINT{520, y[option]};
  }
};

TEST_F(Cooking, ThreeChoicesMakeADishAndTheRecipeLine) {
  const struct {
    int c;
    const char* recipe;
    UINT text;
    const char* result;
  } cases[] = {{3, "Meat>>> Boil>>> Pepper", 828, "zuofan01"}, {4, "Meat>>> Boil>>> Soy", 832, "zuofan02"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recipe);
    ClearSwitches();
    // The fixture lives through both rounds, so the labels of the first would otherwise stand in
    // front of those of the second.
    m_Labels.clear();
    RecordLabels();
    When("up", [] { return Top<CCooking>() != nullptr; });
    // The same point does choose later on, at the second step. Here no row has been pointed at
    // yet, so there is nothing for the click to take.
    Click(POINT{300, 500});  // beside the menu: nothing
    Do("nothing chosen", [] { EXPECT_EQ(Top<CCooking>()->m_nStep, 1); });
    Click(Row(1));
    Do("first", [] { EXPECT_EQ(Top<CCooking>()->m_Recipe.GetText(), "Meat"); });
    // The row last pointed at is chosen by a click away from the menu.
    Move(Row(2));
    Move(POINT{300, 500});
    Click(POINT{300, 500});
    Do("second", [] { EXPECT_EQ(Top<CCooking>()->m_Recipe.GetText(), "Meat>>> Boil"); });
    Click(Row(c.c));
    WhenState<CCooking>("served", 100);
    Do("check", [&] {
      auto* k = Top<CCooking>();
      EXPECT_EQ(k->m_Recipe.GetText(), c.recipe);
      EXPECT_FALSE(k->m_Bar.IsVisible());
      EXPECT_EQ(Switch(c.result), 1) << "set as the dish is shown";
    });
    ClickToClose();
    RunGame("zuofan");
    EXPECT_EQ(m_Labels, Texts({813, 814, 815, c.text}));
    EXPECT_EQ(SetSwitches(), (std::vector<std::string>{c.result}));
  }
}

TEST_F(Cooking, TheLowestRowsMarkTheBarWithoutChoosing) {
  When("up", [] { return Top<CCooking>() != nullptr; });
  Move(POINT{520, 272});
  Do("bar at the last row", [] {
    auto* k = Top<CCooking>();
    // The bar and the option are separate: at y 272 the bar moves to the last row, yet the option
    // stays 0. The same holds above the first row, where the bar stands at 105.
    EXPECT_EQ(k->m_Bar.GetY(), 228);
    EXPECT_EQ(k->m_nOption, 0);
  });
  Move(POINT{520, 100});
  Do("bar at the first row", [] {
    EXPECT_EQ(Top<CCooking>()->m_Bar.GetY(), 105);
    EXPECT_EQ(Top<CCooking>()->m_nOption, 0);
  });
  Click(POINT{520, 100});
  Do("nothing chosen", [] {
    EXPECT_EQ(Top<CCooking>()->m_nStep, 1);
    // Nothing was chosen, so the game would not end by itself, and the idle limit in BeforeFrame
    // would fail the test.
    Top<CCooking>()->EndDialog(1);
  });
  RunGame("zuofan");
  EXPECT_TRUE(SetSwitches().empty());
}

// ---------------------------------------------------------------------------
// Pig smile contest

class PigSmile : public EventGames {
 protected:
  // A score is draw % range + base, so face 1 gives 80 to 89, face 2 95 to 99, face 3 90 to 99 and
  // face 4 85 to 94. Row 0 is a filler, because faces count from 1.
  static constexpr int kRanges[5][2] = {{0, 0}, {10, 80}, {5, 95}, {10, 90}, {10, 85}};  // by face: range, base

  // The face each reel comes to rest on from where it stands while stopping.
  static std::array<int, 4> FinalFaces(const CPigSmile& pig) {
    std::array<int, 4> faces{};
    for (int i = 0; i < 4; ++i) {
      // A stopping reel runs on to the next multiple of 180, and one already on it stays. A bottom
      // of 400 becomes 540, which is face 3; 730 becomes 900, which is face 5 and counts as face 1
      // again.
      const int bottom = (pig.m_arcWindow[i].bottom + 179) / 180 * 180;
      const int face = (bottom - 180) / 180 + 1;
      faces[i] = face == 5 ? 1 : face;
    }
    return faces;
  }
  static std::array<int, 4> Scores(const std::array<int, 4>& faces, const std::vector<int>& draws) {
    std::array<int, 4> scores{};
    // The pigs take one draw each, in order. A draw of 123 on face 2 gives 123 % 5 + 95 = 98.
    for (int i = 0; i < 4; ++i) scores[i] = draws[i] % kRanges[faces[i]][0] + kRanges[faces[i]][1];
    return scores;
  }

  // Votes for a pig, lets the reels spin, stops them and, when the faces they
  // will show are known, seeds the generator for scores that fit the wish.
  void Play(int vote, int spinFrames, std::function<bool(const std::array<int, 4>&)> wish) {
    // This only queues the steps and sets the hook, so the caller can still prepare money before
    // RunGame starts the game.
    When("up", [] { return Top<CPigSmile>() != nullptr; });
    Do("stop is off", [] { EXPECT_EQ(Top<CPigSmile>()->m_aButton[4].GetState(), C_DXButton::STATE_DISABLED); });
    Click([vote] { return Centre(Top<CPigSmile>()->m_aButton[vote - 1]); });
    Do("spinning", [] {
      auto* p = Top<CPigSmile>();
      EXPECT_EQ(p->GetState(), 20);
      EXPECT_EQ(p->m_aButton[0].GetState(), C_DXButton::STATE_DISABLED) << "no second vote";
    });
    // These frames come on top of the quiet after the vote. Their number decides where the reels
    // stand when stopped, and with that the faces and the scores that are possible.
    WaitFrames(spinFrames);
    Click([] { return Centre(Top<CPigSmile>()->m_aButton[4]); });
    WaitFrames(0);
    // In state 40 the reels are stopping, so their final faces can be worked out while the scores
    // are still to be drawn. That is the moment to seed, and the flag keeps it to one time, since
    // seeding again in later frames would restart the draws.
    m_OnFrame = [this, wish] {
      auto* p = Top<CPigSmile>();
      if (!p || p->GetState() != 40 || m_bSeeded) return;
      m_bSeeded = true;
      m_Faces = FinalFaces(*p);
      SCOPED_TRACE(::testing::Message() << "faces " << m_Faces[0] << m_Faces[1] << m_Faces[2] << m_Faces[3]);
      // The wish must be within reach of these faces. If no seed fits, SeedFor reports a failure
      // and falls back to seed 1.
      m_nSeed = SeedFor(4, [&](const std::vector<int>& d) { return wish(Scores(m_Faces, d)); });
      // Draws ends by seeding with m_nSeed again, so the game's next four draws are the very ones
      // these scores were computed from.
      m_Scores = Scores(m_Faces, Draws(m_nSeed, 4));
    };
    WhenState<CPigSmile>("counted", 100);
    WaitFrames(10);  // a whole redraw (the wallpaper's drift) since the last count
    Do("check", [this, vote] {
      auto* p = Top<CPigSmile>();
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->FaceOf(i), m_Faces[i]) << "pig " << i;
        EXPECT_EQ(p->m_arcWindow[i].top % 180, 0) << "pig " << i << " stopped on a face";
        EXPECT_EQ(p->m_anScore[i], m_Scores[i]);
        EXPECT_EQ(p->m_anCounter[i], m_Scores[i]);
        // The reel shows the face whole: its top and bottom rows are the face's colour.
        const std::string reel = "UIData\\zoq\\pigsmile\\pig" + std::to_string(i + 1) + ".bmp";
        const std::uint16_t face = Colour(fixtures::BandColour(reel, m_Faces[i] - 1));
        // The two samples are 175 rows apart, so a reel that came to rest between two faces would
        // show a neighbour's colour in one of them.
        EXPECT_EQ(Pixel(160 + 162 * i, 62), face);
        EXPECT_EQ(Pixel(160 + 162 * i, 237), face);
        // The counter's digits, or the perfect sign at 99.
        const std::string digits = "UIData\\zoq\\number1.tgl";
        const COLORREF perfect = fixtures::ArtColour("UIData\\zoq\\pigsmile\\perfect.tgl");
        if (m_Scores[i] == 99) {
          EXPECT_TRUE(Near(Pixel(144 + 163 * i, 302), perfect)) << "pig " << i;
          EXPECT_TRUE(Near(Pixel(166 + 163 * i, 302), perfect)) << "pig " << i;
        } else {
          // The digit picture is a strip with one band per digit. A score of 87 shows band 8 on
          // the left and band 7 on the right; scores run from 80 to 99, so there are always two
          // digits.
          EXPECT_TRUE(Near(Pixel(144 + 163 * i, 302), fixtures::BandColour(digits, m_Scores[i] / 10))) << "pig " << i;
          EXPECT_TRUE(Near(Pixel(166 + 163 * i, 302), fixtures::BandColour(digits, m_Scores[i] % 10))) << "pig " << i;
        }
      }
      const int best = *std::max_element(m_Scores.begin(), m_Scores.end());
      // The vote wins when its score equals the best, so sharing the first place is enough.
      EXPECT_EQ(Switch(m_Scores[vote - 1] == best ? "xiaozhu01" : "xiaozhu02"), 1);
    });
    ClickToClose();
  }

  // Set once the hook has chosen the seed. The tests assert it, because without it the faces and
  // scores below would still be zeros.
  bool m_bSeeded = false;
  unsigned m_nSeed = 0;
  std::array<int, 4> m_Faces{};
  std::array<int, 4> m_Scores{};
};

TEST_F(PigSmile, ATieWithTheVotedPigWins) {
  Play(1, 37, [](const std::array<int, 4>& s) {
    const int best = *std::max_element(s.begin(), s.end());
    // Exactly two pigs share the best score and the voted one is among them, so a rule that wanted
    // a strictly higher score would lose here.
    return s[0] == best && std::count(s.begin(), s.end(), best) == 2;
  });
  g_MainNpc.SetMoney(700);
  RunGame("xiaozhu");
  ASSERT_TRUE(m_bSeeded);
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"xiaozhu01"}));
  // This game costs 500 as well: 700 - 500 = 200.
  EXPECT_EQ(g_MainNpc.GetMoney(), 200);
}

TEST_F(PigSmile, AScoreOf99ShowsThePerfectSignAndALowerVoteLoses) {
  // Pig 1 votes and scores lowest; some pig makes 99.
  Play(1, 23, [](const std::array<int, 4>& s) {
    // Only faces 2 (95 + 4) and 3 (90 + 9) can reach 99, so the spin length has to bring at least
    // one of them up. The voted pig only needs to stay below the best.
    return std::count(s.begin(), s.end(), 99) >= 1 && s[0] < *std::max_element(s.begin(), s.end());
  });
  RunGame("xiaozhu");
  ASSERT_TRUE(m_bSeeded);
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"xiaozhu02"}));
}

// ---------------------------------------------------------------------------
// Piano keys

class Piano : public EventGames {
 protected:
  // The keys are 26 pixels apart, from x 311 for key 0 to x 493 for key 7.
  static POINT Key(int k) { return POINT{26 * k + 311, 237}; }
  // The keys left after pressing one, in order.
  static std::vector<int> Without(int key) {
    // This mirrors the game's key list after one press. The opponent's draw is an index into the
    // shortened list, not a key number: with key 3 gone, index 3 is key 4.
    std::vector<int> keys;
    for (int k = 0; k < 8; ++k)
      if (k != key) keys.push_back(k);
    return keys;
  }
  void Start() {
    When("up", [] { return Top<CPiano>() != nullptr; });
    Click([] { return Centre(Top<CPiano>()->m_Start); });
  }
};

TEST_F(Piano, TheOpponentAnswersInTheNextFrameAndItsTrapPressWins) {
  // The player begins and presses the key after the trap; the opponent's answer is the trap.
  const unsigned seed = SeedFor(3, [](const std::vector<int>& d) {
    // The draws are, in order, the trap (% 8), the toss (% 2, where 0 lets the player begin) and
    // the opponent's answer (% 7, among the keys left). With trap 2 the player presses 3, the list
    // is 0, 1, 2, 4, 5, 6, 7, and an answer of 2 hits the trap.
    const int trap = d[0] % 8;
    return d[1] % 2 == 0 && Without((trap + 1) % 8)[static_cast<std::size_t>(d[2] % 7)] == trap;
  });
  const int trap = Draws(seed, 1)[0] % 8;
  int opponentFrames = 0;
  POINT cursor{};
  m_OnFrame = [&] {
    auto* p = Top<CPiano>();
    if (p && p->GetState() == 30) ++opponentFrames;
    // The cursor is taken when state 60 is first seen, before the closing click moves it away. An
    // x of 0 can mark "not taken yet", since no key lies there.
    if (p && p->GetState() == 60 && cursor.x == 0) cursor = g_pInput->GetCursorPos();
  };
  Start();
  WhenState<CPiano>("the toss", 15);
  Do("small: the player begins", [] {
    auto* p = Top<CPiano>();
    EXPECT_FALSE(p->m_Start.IsVisible());
    EXPECT_TRUE(p->m_Small.IsVisible() && p->m_First.IsVisible() && !p->m_Big.IsVisible());
    EXPECT_EQ(p->GetLabel().GetText(), Text(850));
  });
  ClickToClose();
  WhenState<CPiano>("the player's turn", 20);
  Click(Key((trap + 1) % 8));
  WhenState<CPiano>("the trap", 60);
  Do("check", [&] {
    auto* p = Top<CPiano>();
    EXPECT_EQ(p->m_anKeys, Without((trap + 1) % 8)) << "the trap stays in the list";
    EXPECT_EQ(p->m_aStar[(trap + 1) % 8].GetPlayState(), IMAGELIST_PLAYING);
    EXPECT_EQ(p->m_Lid.GetFileName(), std::string("UIData\\zoq\\piano\\close.bmp"));
    EXPECT_EQ(p->GetLabel().GetText(), Text(852));
  });
  ClickToClose();
  // The first three draws of the run must be the trap, the toss and the answer, so the seed is set
  // last, right before the game opens.
  plat::srand(seed);
  RunGame("yachi");
  EXPECT_EQ(opponentFrames, 1) << "the opponent answered in the frame after the press";
  EXPECT_EQ(cursor.x, 26 * trap + 305);
  EXPECT_EQ(cursor.y, 240);
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"yachi01"}));
}

TEST_F(Piano, APressedKeyCannotBePressedAgainAndTheTrapLoses) {
  // The opponent begins and misses the trap.
  const unsigned seed = SeedFor(3, [](const std::vector<int>& d) { return d[1] % 2 == 1 && d[2] % 8 != d[0] % 8; });
  const std::vector<int> d = Draws(seed, 3);
  const int trap = d[0] % 8, pressed = d[2] % 8;
  Start();
  WhenState<CPiano>("the toss", 25);
  Do("big: the opponent begins", [] {
    EXPECT_TRUE(Top<CPiano>()->m_Big.IsVisible());
    EXPECT_EQ(Top<CPiano>()->GetLabel().GetText(), Text(849));
  });
  ClickToClose();
  WhenState<CPiano>("the player's turn", 20);
  Click(Key(pressed));
  // Pressing the key the opponent already took neither uses up the player's turn nor changes the
  // key list.
  Do("nothing", [&] {
    auto* p = Top<CPiano>();
    EXPECT_EQ(p->GetState(), 20);
    EXPECT_EQ(p->m_anKeys, Without(pressed));
  });
  Click(Key(trap));
  // State 50 means the player hit the trap, while 60 in the test above means the opponent did.
  WhenState<CPiano>("the trap", 50);
  ClickToClose();
  plat::srand(seed);
  RunGame("yachi");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"yachi02"}));
}

// ---------------------------------------------------------------------------
// Picture pairing

class PictureMate : public EventGames {
 protected:
  // The position of the other card of a pair, or of a card of a pair.
  static int Card(int pair, int which) {
    auto* m = Top<CPictureMate>();
    // Only cards of the wanted pair are counted, so which is 0 for the first of them from the left
    // of the array and 1 for the second. The result is -1 when there is none, and ClickCard uses
    // it as an index unchecked, so pair must be 1 to 4.
    int seen = 0;
    for (int p = 0; p < 8; ++p)
      if (m->m_anPair[p] == pair && seen++ == which) return p;
    return -1;
  }
  void ClickCard(int pair, int which) {
    // The position is looked up at the moment of the click, because the shuffle changes where a
    // pair lies.
    Click([pair, which] { return Centre(Top<CPictureMate>()->m_aCard[Card(pair, which)]); });
  }
  // The faces for five seconds, the backs in order for one: quick frames.
  void WaitForBacks() {
    // At 90 extra milliseconds a frame, the six seconds pass in fewer than 70 frames. The extra
    // time is taken away as soon as the shuffled backs lie there, or it would eat up the countdown
    // the picks need.
    Do("quick", [this] { m_nExtraFrameMs = 90; });
    When("the shuffled backs", [] { return Top<CPictureMate>() && Top<CPictureMate>()->GetState() == 40; });
    Do("slow", [this] { m_nExtraFrameMs = 0; });
  }
};

TEST_F(PictureMate, FourPairsInTimeWinAndTurnedCardsAreNotPickedAgain) {
  // The pictures behind the backs while they lie in order.
  std::vector<int> pairOfBack;
  m_OnFrame = [&] {
    auto* m = Top<CPictureMate>();
    // Taken in state 20, while the backs still lie in order, so entry i is the picture behind back
    // i + 1. After the shuffle a card showing back 5 must hide the picture in entry 4.
    if (m && m->GetState() == 20 && pairOfBack.empty()) pairOfBack.assign(m->m_anPair, m->m_anPair + 8);
  };
  When("up", [] { return Top<CPictureMate>() != nullptr; });
  Do("faces", [] {
    auto* m = Top<CPictureMate>();
    for (int p = 0; p < 8; ++p)
      EXPECT_EQ(m->m_aCard[p].GetFileName(), "UIData\\zoq\\picturemate\\" + std::to_string(m->m_anPair[p]) + ".bmp");
  });
  Click([] { return Centre(Top<CPictureMate>()->m_aCard[0]); });  // before the backs: nothing
  WaitForBacks();
  Do("shuffled backs", [&] {
    auto* m = Top<CPictureMate>();
    // A first pick of 0 means that none is waiting, so the early click on a face left nothing
    // behind.
    EXPECT_EQ(m->m_nFirstPick, 0);
    EXPECT_EQ(m->m_nSeconds, 16);
    ASSERT_EQ(pairOfBack.size(), 8u);
    for (int p = 0; p < 8; ++p) {
      EXPECT_EQ(m->m_aCard[p].GetFileName(), "UIData\\zoq\\picturemate\\n" + std::to_string(m->m_anBack[p]) + ".bmp");
      EXPECT_EQ(m->m_anPair[p], pairOfBack[static_cast<std::size_t>(m->m_anBack[p] - 1)]) << "each back keeps its picture";
    }
  });
  ClickCard(1, 0);
  ClickCard(1, 0);  // the same card again is not the second pick
  Do("one pick", [] { EXPECT_EQ(Top<CPictureMate>()->m_nFirstPick, 1); });
  ClickCard(1, 1);
  ClickCard(1, 1);  // a matched card is not picked again
  // If the click on the matched card had counted, it would be waiting as a new first pick and
  // spoil the next pair.
  Do("one pair", [] {
    EXPECT_EQ(Top<CPictureMate>()->m_nPairs, 1);
    EXPECT_EQ(Top<CPictureMate>()->m_nFirstPick, 0);
  });
  for (int pair = 2; pair <= 4; ++pair) {
    ClickCard(pair, 0);
    ClickCard(pair, 1);
  }
  WhenState<CPictureMate>("won", 70);
  Do("check", [] {
    EXPECT_EQ(Switch("peidui01"), 1);
    EXPECT_GT(Top<CPictureMate>()->m_nSeconds, 0);
  });
  ClickToClose();
  RunGame("peitu");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"peidui01"}));
}

TEST_F(PictureMate, AWrongSecondPictureOrTheEndOfTheTimeLoses) {
  for (bool wrong : {true, false}) {
    SCOPED_TRACE(wrong ? "wrong picture" : "time up");
    ClearSwitches();
    When("up", [] { return Top<CPictureMate>() != nullptr; });
    WaitForBacks();
    if (wrong) {
      ClickCard(1, 0);
      ClickCard(2, 0);
      Do("lost at once", [] {
        EXPECT_EQ(Switch("peidui02"), 1);
        // Nearly all of the 16 seconds are left, so it was the wrong picture that lost the game
        // and not the clock.
        EXPECT_GE(Top<CPictureMate>()->m_nSeconds, 14);
      });
    } else {
      // This runs the whole countdown down quickly. The waiting step keeps the script unfinished,
      // so the idle limit does not count these frames.
      Do("quick", [this] { m_nExtraFrameMs = 90; });
      WhenState<CPictureMate>("time up", 70);
      Do("check", [this] {
        m_nExtraFrameMs = 0;
        EXPECT_EQ(Top<CPictureMate>()->m_Countdown.GetText(), "0");
      });
    }
    ClickToClose();
    RunGame("peitu");
    EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"peidui02"}));
  }
}

// ---------------------------------------------------------------------------
// Clothes

TEST_F(EventGames, TheChosenClothesAreSetByTheChoosingClickAndOnlyThem) {
  RecordLabels();
  std::vector<int> states;
  const auto labels = m_OnFrame;
  m_OnFrame = [&] {
    labels();
    if (auto* c = Top<CSellectClothes>()) states.push_back(c->GetState());
  };
  When("up", [] { return Top<CSellectClothes>() != nullptr; });
  // The player's click is used without the quiet that Click adds. After 35 frames the text would
  // already have changed, and the frame with the switch set but the old text would be missed.
  Do("the choosing click", [this] { m_Player.Click(Centre(Top<CSellectClothes>()->m_aChoice[2])); });
  When("chosen", [] { return Switch("yifu03") == 1; }, [] {
    // The switch comes first; the text follows in the next frame.
    EXPECT_EQ(Top<CSellectClothes>()->GetState(), 10);
    EXPECT_EQ(Top<CSellectClothes>()->GetLabel().GetText(), Text(872));
  });
  // This is the quiet left out above, needed so that the closing click does not become the second
  // half of a double click.
  WaitFrames(kGap);
  // The closing click made on another choice button chooses nothing more.
  Click([] { return Centre(Top<CSellectClothes>()->m_aChoice[0]); });
  RunGame("yifu");
  EXPECT_EQ(m_Labels, Texts({872, 873}));
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"yifu03"}));
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.back(), 20) << "the game went on after the choosing click";
}

// The world's event opens the game by name through the compiled script.
TEST_F(EventGames, TheWorldsMiniGameEventOpensTheGame) {
  // The keywords are added to the games' texts from SetUp, because both the script and the game it
  // opens need theirs.
  support::AddResStrings(fixtures::EventKeywordTexts());
  // In the art's "Data" folder: one spelling of it.
  fixtures::WriteHostFile(Folder() + "/Data/event/script/ALL/games.trg",
                          fixtures::TrgBytes({fixtures::MiniGameEvent("yifu")}));
  ASSERT_TRUE(g_AllEventPool.LoadEventFromOneDir("ALL"));
  When("up", [] { return Top<CSellectClothes>() != nullptr; });
  Click([] { return Centre(Top<CSellectClothes>()->m_aChoice[3]); });
  ClickToClose();
  // The game runs to its end inside this call, so the steps must be queued before it and the
  // switch can be checked right after it.
  EXPECT_EQ(g_AllEventPool.TriggerEvent(6), 1);
  EXPECT_TRUE(m_Board.IsVisible());
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"yifu04"}));
  // The event pool is global, so its events would otherwise stay loaded for the tests that follow.
  g_AllEventPool.Clear();
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(EventGames, NoGameOpensWithoutTheBoardOrForAnUnknownName) {
  g_MainNpc.SetMoney(900);
  const int frames = m_pDriver->FramesRun();
  RunGame("Nowhere");
  // A trailing space makes it an unknown name: names must match exactly.
  RunGame("caiquan ");
  g_pMainProc = nullptr;
  for (const char* name : {"choubaowu", "xiaozhu", "yifu"}) support::RunPopInterface(name);
  EXPECT_EQ(m_pDriver->FramesRun(), frames) << "nothing ran";
  // The treasure and pig games cost 500 each, so the untouched money shows that a game that does
  // not open takes no fee.
  EXPECT_EQ(g_MainNpc.GetMoney(), 900);
  EXPECT_EQ(m_Board.m_nStatusUpdates, 0);
}

TEST_F(EventGames, AnUndefinedResultSwitchOnlyWritesItsRunLogLine) {
  // Only yifu01 is defined, while the click below picks the second choice, whose switch is yifu02.
  g_aSwitchName = {"yifu01"};
  When("up", [] { return Top<CSellectClothes>() != nullptr; });
  Click([] { return Centre(Top<CSellectClothes>()->m_aChoice[1]); });
  ClickToClose();
  RunGame("yifu");
  // The unknown name must not fall back to the one switch that exists.
  EXPECT_EQ(Switch("yifu01"), 0);
  const std::vector<std::string> log = RunLogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "There is no switch called yifu02"), log.end());
}

TEST_F(EventGames, APictureThatDoesNotLoadLeavesItsWidgetEmptyAndTheGamePlaysOn) {
  testutil::TempDir damaged;
  // The suite shares one picture folder, so files are removed from a copy and the other tests keep
  // theirs.
  std::filesystem::copy(Folder() + "/UIData", damaged / "UIData", std::filesystem::copy_options::recursive);
  std::filesystem::remove(damaged / "UIData/zoq/bg.bmp");
  std::filesystem::remove(damaged / "UIData/zoq/fishing/begin.tgl");
  // This also moves the run log into the copy and empties it, so the lines counted below come from
  // this game alone.
  UseFolder(damaged.Path());
  // Weather 2 with bait 1 gives diaoyu01, as in the table of the fishing test, so the result can
  // be checked without the pictures.
  plat::srand(SeedFor(1, [](const std::vector<int>& d) { return d[0] % 3 + 1 == 2; }));
  When("up", [] { return Top<CFishing>() != nullptr; }, [] {
    EXPECT_FALSE(Top<CFishing>()->m_Catch.m_bCreated);
    EXPECT_FALSE(Top<CFishing>()->GetStage().m_aTile[0].m_bCreated);
  });
  Click([] { return Centre(Top<CFishing>()->m_aBait[0]); });
  WhenState<CFishing>("caught", 20);
  ClickToClose();
  RunGame("diaoyu");
  EXPECT_EQ(SetSwitches(), (std::vector<std::string>{"diaoyu01"}));
  const std::vector<std::string> log = RunLogLines();
  // The wallpaper's 35 tiles each load the picture for themselves, so the missing file is logged
  // once per tile.
  EXPECT_EQ(std::count(log.begin(), log.end(), "C_DXBitmap::Create(UIData\\zoq\\bg.bmp)::Attach() return FALSE;"), 35);
  EXPECT_NE(std::find(log.begin(), log.end(), "Load File UIData\\zoq\\fishing\\begin.tgl return false!"), log.end());
}

}  // namespace

// The sword game: the arrow keys on the game itself, and whole plays as the game
// square opens them, seeded, with the keys scripted from the symbols the game drew,
// through the three rounds to the end screen and its rewards.
#include <gtest/gtest.h>

#include "TimedGamePlay.h"
#include "games/timed/GameSword.h"
#include "games/timed/TimedGames.h"

namespace {

using namespace timedtest;
using namespace fixtures;

constexpr const char* kSwordMusic = "sound\\sg-music\\game02-music.wav";
constexpr int kSwordKeys[4] = {200, 208, 203, 205};  // up, down, left, right

std::string SwordFile(const char* name) { return std::string(kSwordFolder) + name; }

class SwordGame : public GamePlay<CGame_Sword> {
 protected:
  static void SetUpTestSuite() {
    TimedWorld::SetUpTestSuite();
    WriteSwordGameArt(s_pArt->Path());
  }
  SwordGame() {
    g_MainNpc.m_nIntelligence = 100;
    g_MainNpc.m_nExtraParam = 0;
  }
  bool PlaySword(std::vector<PlayStep> steps) { return Play(std::move(steps), kSwordMusic); }

  // A round's keys, once the symbols have been shown (or at once with `skipShow`,
  // the queue emptied): right ones, or a wrong one first. Each key is held two
  // frames and let go for two; the step ends when every symbol was answered.
  PlayStep Answer(bool right, bool skipShow = false, std::vector<int>* lengths = nullptr) {
    struct State {
      int phase = 0, key = 0;
      bool first = true;
    };
    auto state = std::make_shared<State>();
    return Until([this, right, skipShow, lengths, state](CGame_Sword& game) {
      // Done when the last key was let go (the game may have judged the round by then).
      const bool released = state->phase % 4 == 0 || state->phase % 4 == 3;
      if (!state->first && released && game.m_anExpected.empty()) return true;
      if (!game.m_bPanelInPlace || !game.m_bEntryDisplay) return false;
      if (skipShow) game.m_anQueue.clear();
      if (!game.m_anQueue.empty()) return false;
      if (state->first && lengths) lengths->push_back(game.m_nSequenceLength);
      state->first = false;
      switch (state->phase++ % 4) {
        case 0: {
          const unsigned expected = game.m_anExpected.front();
          state->key = kSwordKeys[right || game.m_anEntered.size() > 0 ? expected : (expected + 1) % 4];
          devices.PressKey(state->key);
          break;
        }
        case 2:
          devices.ReleaseKey(state->key);
          break;
        default:
          break;
      }
      return false;
    });
  }
  // The end of a round: the next round's symbols drawn, or the game over.
  static PlayStep NextRound(int round) {
    return Until([round](CGame_Sword& game) { return game.m_nRound > round; });
  }
  static std::vector<std::pair<int, int>> SwordRewards(int badges, int intelligence) {
    return {{CEndGame::CHANGE_BADGES, badges}, {PARAM_INTELLIGENCE, intelligence}};
  }
};

// Several arrows reported in one frame are taken up, down, left, right, each
// against the next expected symbol; keys with no symbol expected, before the panel
// stands or while symbols are shown are ignored.
TEST_F(SwordGame, ArrowsAreTakenInTheirOrder) {
  CGame_Sword game;
  game.m_nSequenceLength = 4;
  game.m_anExpected = {CGame_Sword::SYMBOL_UP, CGame_Sword::SYMBOL_DOWN, CGame_Sword::SYMBOL_RIGHT,
                       CGame_Sword::SYMBOL_LEFT};
  const bool all[4] = {true, true, true, true};
  game.TakeArrowPresses(all);
  EXPECT_TRUE(game.m_anEntered.empty()) << "the panel is not in place";
  game.m_bPanelInPlace = 1;
  game.m_anQueue = {CGame_Sword::SYMBOL_UP};
  game.TakeArrowPresses(all);
  EXPECT_TRUE(game.m_anEntered.empty()) << "the symbols are being shown";
  game.m_anQueue.clear();
  game.TakeArrowPresses(all);
  EXPECT_EQ(game.m_anEntered, (std::deque<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(game.m_anResults, (std::deque<int>{1, 1, 0, 0}));
  EXPECT_TRUE(game.m_anExpected.empty());
  ASSERT_NE(game.FindSprite(CGame_Sword::ID_RIGHT_MARK), nullptr) << "the mark of the last right key";
  game.TakeArrowPresses(all);
  EXPECT_EQ(game.m_anEntered.size(), 4u) << "nothing expected: ignored";
  EXPECT_EQ(game.m_anResults.size(), 4u);
  EXPECT_EQ(SoundsOn(g_pGameSound2).size(), 4u);
}

// A whole play answered right: 4, 6 and 8 symbols, each shown growing in the
// middle of the screen (keys pressed meanwhile are ignored), the entered symbols
// on the panel's slots, the cut; three rounds won give result kind 3, 4 badges
// and 40 intelligence.
TEST_F(SwordGame, AWholePlayAnsweredRight) {
  std::vector<int> lengths;
  bool symbolShown = false, enteredShown = false;
  std::vector<PlayStep> steps = {
      Until([&](CGame_Sword& game) {
        // While the first symbol shows: its picture, and an arrow that counts for nothing.
        if (!game.m_bPanelInPlace || game.m_anQueue.size() != 4 || game.m_nZoom < 3) return false;
        symbolShown = Shows(349 + 15, 260 + 15, StripCellColour(SwordFile("enter.bmp"), game.m_anQueue.front()));
        devices.PressKey(kSwordKeys[game.m_anExpected.front()]);
        return true;
      }),
      Frames(3),
      Do([this](CGame_Sword& game) {
        for (int key : kSwordKeys) devices.ReleaseKey(key);
        EXPECT_TRUE(game.m_anEntered.empty()) << "a key during the presentation";
        EXPECT_EQ(game.m_anExpected.size(), 4u);
      }),
      Answer(true, false, &lengths),
      Frames(3),
      Do([&](CGame_Sword& game) {
        // The first entry's symbol on the panel's first slot (4 symbols: one slot in).
        const struct_HSPRITE* panel = game.FindSprite(CGame_Sword::ID_PANEL);
        ASSERT_NE(panel, nullptr);
        const int x = FixedToPixel(panel->nX) + game.SlotX(0) + 15, y = FixedToPixel(panel->nY) + 200 + 15;
        EXPECT_EQ(game.SlotX(0), 30 - 15 + 197);
        enteredShown = Shows(x, y, StripCellColour(SwordFile("enter.bmp"), game.m_anEntered[0]));
      }),
      NextRound(1), Answer(true, false, &lengths), NextRound(2), Answer(true, false, &lengths),
      ToTheEnd(),
  };
  ASSERT_TRUE(PlaySword(std::move(steps)));
  EXPECT_TRUE(symbolShown);
  EXPECT_TRUE(enteredShown);
  EXPECT_EQ(lengths, (std::vector<int>{4, 6, 8}));
  EXPECT_EQ(m_nModalCode, 3);
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].animation, InProgramFolder(SwordFile("win1.flk")));
  EXPECT_EQ(m_aEnds[0].changes, SwordRewards(4, 40));
  EXPECT_EQ(g_MainNpc.m_nIntelligence, 140);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 4);
  EXPECT_EQ(SoundsOn(g_pGameSound1).back(), "sound\\Y1yxsl.wav");
}

// Fewer rounds won give 0/0, 1/10 and 2/20 badges and intelligence under result
// kind 4; two rounds end the game with code 3 all the same. Escape ends it with
// the rewards of the rounds won so far.
TEST_F(SwordGame, TheRoundsWonDecideTheRewards) {
  struct Case {
    std::vector<bool> rounds;
    bool escape;
    int code, badges, intelligence;
  };
  const Case cases[] = {
      {{false, false, false}, false, 4, 0, 0},
      {{false, true, false}, false, 4, 1, 10},
      {{true, false, true}, false, 3, 2, 20},
      {{true}, true, 4, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.badges) + (c.escape ? " escape" : ""));
    g_MainNpc.m_nIntelligence = 100;
    g_MainNpc.m_nExtraParam = 0;
    std::vector<PlayStep> steps;
    for (std::size_t r = 0; r < c.rounds.size(); ++r) {
      steps.push_back(Answer(c.rounds[r], true));
      if (!c.escape) steps.push_back(NextRound(static_cast<int>(r) + 1));
    }
    if (c.escape)
      steps.push_back(Until([](CGame_Sword& game) { return game.m_nWon == 1; }));
    ASSERT_TRUE(PlaySword(std::move(steps)));
    EXPECT_EQ(m_nModalCode, c.code);
    ASSERT_EQ(m_aEnds.size(), 1u);
    EXPECT_EQ(m_aEnds[0].animation, InProgramFolder(SwordFile("lose1.flk")));
    EXPECT_EQ(m_aEnds[0].changes, SwordRewards(c.badges, c.intelligence));
    EXPECT_EQ(g_MainNpc.m_nIntelligence, 100 + c.intelligence);
    EXPECT_EQ(g_MainNpc.m_nExtraParam, c.badges);
  }
}

}  // namespace

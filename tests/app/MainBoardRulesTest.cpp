// The main board's rules case by case, on the fixture world after a new game: the
// work skills that act on the die and the turn (23, 27, 36, 39, 41, 43), the spirits'
// count-down and effects, the bag's tools, the keypad, the hot keys and the
// developer keys, and what the stand-ins of the bag and the card upgrade answer when
// nothing was chosen.
#include "BoardTestSupport.h"

#include "services/GameMessageBox.h"
#include "data/PlayerCommand.h"
#include "fixtures/CharacterArt.h"
#include "fixtures/GameTables.h"
#include "map/FloatSpirit.h"
#include "map/FloatSprite.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "screens/activity/BoardActivities.h"
#include "screens/character/cards/UpdataCard.h"
#include "screens/common/PlayPropertyAnimation.h"

namespace {

using boardtest::BoardWorld;
using boardtest::SuiteBoardWorld;
using boardtest::ClearLogs;

// The spirits' turns by type.
constexpr int kSpiritTurns[8] = {5, 7, 7, 7, 5, 1, 8, 8};

// The player owns the work skill (at level 1): the skill table reaches it.
void OwnSkill(int skill) {
  auto& table = g_ZR5Data.m_apWorkSkill;
  while (table.size() <= static_cast<std::size_t>(skill))
    table.push_back(fixtures::MakeWorkSkill(static_cast<int>(table.size())));
  auto& owned = g_MainNpc.m_aWorkSkillData;
  while (owned.size() < table.size()) owned.push_back(std::make_unique<CWorkSkillData>());
  owned[static_cast<std::size_t>(skill)]->m_bOwned = 1;
  owned[static_cast<std::size_t>(skill)]->m_byLevel = 1;
}

void DropSkill(int skill) {
  auto& owned = g_MainNpc.m_aWorkSkillData;
  if (static_cast<std::size_t>(skill) < owned.size()) owned[static_cast<std::size_t>(skill)]->m_bOwned = 0;
}

// How often the pop-up of a work skill was shown.
int PopUps(int skill) {
  const auto& calls = WorkSkillEffectCalls();
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [skill](const auto& c) { return c.skill == skill; }));
}

int ToolCount(int kind) {
  const CUnitBag& bag = g_MainNpc.m_aBag[CMainNpcData::BAG_TOOL];
  for (int i = 0; i < std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES); ++i)
    if (bag.m_aEntry[i].m_nId == kind) return bag.m_aEntry[i].m_nCount;
  return 0;
}

// The square of the path graph's node n.
int SquareId(int n) { return g_pMap->m_apNode[static_cast<std::size_t>(n)]->pGrid->m_nId; }

// Only one spirit on the map: one of the type, standing on node n's square.
CFloatSpirit* OnlySpirit(int type, int n) {
  g_pMap->RemoveAllSpirits();
  CFloatSpirit* spirit = g_pMap->AddSpirit(type);
  if (spirit) spirit->SetOwner(SquareId(n), g_pMap);
  return spirit;
}

// Takes every spirit off the map except the one that follows the player.
void KeepOnlyFollower() {
  std::vector<int> others;
  for (const auto& s : g_pMap->m_apFloatSpirit)
    if (s.get() != g_MainNpc.GetActiveSpirit()) others.push_back(s->GetSpiritIndex());
  for (int index : others) g_pMap->RemoveSpirit(index);
}

class MainBoardRules : public SuiteBoardWorld {
 protected:
  void SetUp() override {
    BoardWorld::SetUp();
    // The keys as the settings give them by default: hot keys 1 to 3 are B, T and
    // Enter, the count keys 1 to 9.
    std::copy(std::begin(g_docGame.m_abyHotKey), std::end(g_docGame.m_abyHotKey), m_abySavedKeys);
    BYTE* keys = g_docGame.m_abyHotKey;
    keys[CGameDoc::HK_CURRENT1] = 48;
    keys[CGameDoc::HK_CURRENT1 + 1] = 20;
    keys[CGameDoc::HK_CURRENT1 + 2] = 28;
    for (int i = 0; i < 9; ++i) keys[CGameDoc::HK_DIGITS + i] = static_cast<BYTE>(2 + i);
  }
  void TearDown() override {
    std::copy(std::begin(m_abySavedKeys), std::end(m_abySavedKeys), g_docGame.m_abyHotKey);
    g_pFlyTarget = nullptr;
    g_pJumpTargetNode = nullptr;
    BoardWorld::TearDown();
  }

  // A board after a new game, its first input step taken and the piece standing.
  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    EXPECT_FALSE(g_bPieceBusy);
    ClearLogs();
    return board;
  }
  // A throw with a forced count, the die then idle again: the count the board took.
  static int Throw(CMainProc& board, int n) {
    board.ThrowDice(n);
    const int thrown = g_MainNpc.m_nThrowSteps;
    board.m_nDiceState = 0;
    board.m_bThrowing = 0;
    return thrown;
  }
  static void Command(CMainProc& board, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    board.OnCommand(&w, &l);
  }
  static void KeyDown(CMainProc& board, UINT key) {
    UINT repeat = 1, flags = 0;
    board.OnKeyDown(&key, &repeat, &flags);
  }

  BYTE m_abySavedKeys[CGameDoc::HK_SIZE] = {};
  static void Report(CMainProc& board, UINT message, WPARAM w, CGrid* square) {
    LPARAM l = reinterpret_cast<LPARAM>(square);
    board.WindowProc(&message, &w, &l);
  }
};

// Skill 23 moves the count by 4 towards the choice (big: below 4 up, otherwise
// small: above 4 down); skill 43 makes it odd (first choice) or even. Both act in
// this order, and neither acts, nor asks, under the die control.
TEST_F(MainBoardRules, TheDieSkillsMoveTheCountAndKeepOutOfTheDieControl) {
  CMainProc& board = Board();
  struct Case {
    bool big, odd, control;
    std::vector<int> choices;
    int rolled, thrown, popUps;
  };
  constexpr int kBig = 0, kSmall = 1, kClosed = -1;
  const Case cases[] = {
      {true, false, false, {kBig}, 1, 5, 1},
      {true, false, false, {kBig}, 3, 7, 1},
      {true, false, false, {kBig}, 4, 4, 1},
      {true, false, false, {kBig}, 6, 6, 1},
      {true, false, false, {kSmall}, 8, 4, 1},
      {true, false, false, {kSmall}, 5, 1, 1},
      {true, false, false, {kSmall}, 4, 4, 1},
      {true, false, false, {kSmall}, 2, 2, 1},
      {true, false, false, {kClosed}, 7, 3, 1},
      {false, true, false, {kBig}, 8, 7, 1},  // first choice: odd
      {false, true, false, {kBig}, 1, 1, 1},
      {false, true, false, {kBig}, 2, 1, 1},
      {false, true, false, {kSmall}, 7, 8, 1},  // second choice: even
      {false, true, false, {kSmall}, 8, 8, 1},
      {false, true, false, {kSmall}, 1, 2, 1},
      {false, true, false, {kClosed}, 3, 4, 1},
      {true, true, false, {kBig, kSmall}, 3, 8, 2},
      {true, true, false, {kBig, kBig}, 2, 5, 2},
      {true, true, false, {kSmall, kBig}, 6, 1, 2},
      {true, true, true, {kBig, kBig}, 3, 3, 0},
      {true, true, true, {kSmall, kSmall}, 8, 8, 0},
  };
  for (const Case& c : cases) {
    c.big ? OwnSkill(23) : DropSkill(23);
    c.odd ? OwnSkill(43) : DropSkill(43);
    board.m_bDieControl = c.control;
    g_MainNpc.m_nThiefCount = 0;
    WorkSkillEffectCalls().clear();
    m_pSkillAnswers->SetAnswers(c.choices);
    EXPECT_EQ(Throw(board, c.rolled), c.thrown) << c.big << c.odd << c.control << " rolled " << c.rolled;
    EXPECT_EQ(PopUps(23) + PopUps(43), c.popUps) << c.big << c.odd << c.control << " rolled " << c.rolled;
  }
  // The pop-ups are told the skill's value at the player's level and his work.
  board.m_bDieControl = 0;
  WorkSkillEffectCalls().clear();
  Throw(board, 3);
  ASSERT_EQ(WorkSkillEffectCalls().size(), 2u);
  EXPECT_EQ(WorkSkillEffectCalls()[0], (WorkSkillEffectCall{23, g_ZR5Data.m_apWorkSkill[23]->m_anValue[0], g_MainNpc.GetIndex(), 0, 1}));
  EXPECT_EQ(WorkSkillEffectCalls()[1].skill, 43);
}

// Skill 27 offers one re-throw a turn when the die stops; the first choice throws
// again with a new count, and the walk starts after the second throw without a
// second offer. Under the die control there is no offer.
TEST_F(MainBoardRules, TheRethrowSkillOffersOneMoreThrowATurn) {
  CMainProc& board = Board();
  OwnSkill(27);
  struct Case {
    std::vector<int> choices;
    bool control;
    int popUps, throws;
  };
  const Case cases[] = {
      {{0}, false, 1, 2},   // taken: a second throw
      {{1}, false, 1, 1},   // declined
      {{-1}, false, 1, 1},  // closed
      {{0}, true, 0, 1},    // the die control: no offer
  };
  int turn = 0;
  for (const Case& c : cases) {
    board.m_bDieControl = c.control;
    g_MainNpc.m_nThiefCount = 0;
    WorkSkillEffectCalls().clear();
    m_pSkillAnswers->SetAnswers(c.choices);
    plat::srand(7);
    int count = 0;
    for (int i = 0; i < c.throws; ++i) count = plat::rand() % 8 + 1;
    plat::srand(7);
    EXPECT_EQ(PlayTurn(), count) << c.choices[0] << c.control;
    ++turn;
    EXPECT_EQ(g_MainNpc.m_nBout, turn) << "one walk a turn";
    EXPECT_EQ(PopUps(27), c.popUps) << c.choices[0] << c.control;
    EXPECT_EQ(g_nRethrowCount, 0) << "the walk starts the next turn's count afresh";
  }
}

// Skill 36: passing a square counts as stopping on it for the event tests.
TEST_F(MainBoardRules, ThePassStopSkillMakesAPassCountAsAStop) {
  CMainProc& board = Board();
  for (const bool owned : {false, true, false}) {
    owned ? OwnSkill(36) : DropSkill(36);
    CGrid square;
    square.m_nType = 0;
    g_bPassingGrid = 0;
    Report(board, MSG_BOARD_PASSED, 0, &square);
    EXPECT_EQ(g_bPassingGrid, owned ? 0 : 1) << owned;
  }
}

// Skill 39: when a forced move ends the turn where it started, the pop-up shows and
// the piece jumps to the flight's target, when there is one.
TEST_F(MainBoardRules, TheJumpBackSkillJumpsToTheFlightsTarget) {
  CMainProc& board = Board();
  struct Case {
    bool owned, target;
    int popUps;
    bool jumps;
  };
  const Case cases[] = {{false, true, 0, false}, {true, false, 1, false}, {true, true, 1, true}};
  for (const Case& c : cases) {
    c.owned ? OwnSkill(39) : DropSkill(39);
    QUARTERTREE* target = c.target ? g_pMap->m_apNode[5].get() : nullptr;
    g_pFlyTarget = target;
    g_pJumpTargetNode = nullptr;
    WorkSkillEffectCalls().clear();
    // The work settlement drops a work that its table does not hold: it ran when
    // the record is gone.
    g_apWorkContent.clear();
    g_apWorkContent.push_back(std::make_unique<CWorkContent>());
    g_apWorkContent.back()->m_nEvent = 1 << 20;
    Report(board, MSG_BOARD_JUMPED, 0, nullptr);
    EXPECT_EQ(PopUps(39), c.popUps) << c.owned << c.target;
    EXPECT_EQ(g_pJumpTargetNode, c.jumps ? target : nullptr) << c.owned << c.target;
    EXPECT_TRUE(g_apWorkContent.empty()) << "the turn ends with the work settlement";
    // The jump plays out before the next case.
    for (int i = 0; i < 200 && g_bPieceBusy; ++i) Frames(1);
    ASSERT_FALSE(g_bPieceBusy);
  }
}

// Skill 41 at a stop without a follower: the pop-up, the nearest spirit is taken,
// a new one placed, and the taken one has its first turn at once. Without the skill
// (or with a follower) nothing is taken.
TEST_F(MainBoardRules, TheSpiritSkillTakesTheNearestSpiritAtAStop) {
  CMainProc& board = Board();
  struct Case {
    bool owned;
    int popUps;
    bool taken;
  };
  for (const Case& c : {Case{false, 0, false}, Case{true, 1, true}}) {
    c.owned ? OwnSkill(41) : DropSkill(41);
    g_MainNpc.m_aPriest.clear();
    g_MainNpc.SetActiveSpirit(nullptr);
    CFloatSpirit* spirit = OnlySpirit(1, 6);
    ASSERT_NE(spirit, nullptr);
    WorkSkillEffectCalls().clear();
    CGrid square;
    square.m_nType = 0;
    // A stop on a square of the ring that holds no spirit.
    Report(board, MSG_BOARD_ARRIVED, LOWORD(SquareId(3)), &square);
    EXPECT_EQ(PopUps(41), c.popUps) << c.owned;
    if (!c.taken) {
      EXPECT_EQ(g_MainNpc.GetActiveSpirit(), nullptr);
      EXPECT_TRUE(g_MainNpc.m_aPriest.empty());
      continue;
    }
    EXPECT_EQ(g_MainNpc.GetActiveSpirit(), spirit);
    ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
    EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nType, 1);
    EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nTurns, kSpiritTurns[1] - 1) << "its first turn ran";
    EXPECT_EQ(g_MainNpc.m_fAttackMod, 1.0f);
    EXPECT_EQ(g_pMap->m_apFloatSpirit.size(), 2u) << "a new spirit was placed";
  }
  // With a follower the skill does not act.
  WorkSkillEffectCalls().clear();
  CGrid square;
  Report(board, MSG_BOARD_ARRIVED, LOWORD(SquareId(4)), &square);
  EXPECT_EQ(PopUps(41), 0);
}

// Each spirit type: its effect starts in the first turn after it was taken and ends
// (with the spirit) in the turn its count runs out; the money spirits roll every
// turn.
TEST_F(MainBoardRules, EachSpiritsEffectLastsItsTurns) {
  CMainProc& board = Board();
  struct Effect {
    int bDieControl;
    float attack, defence, affection;
  };
  const Effect none{0, 0.0f, 0.0f, 1.0f};
  const Effect on[8] = {
      {1, 0.0f, 0.0f, 1.0f},   {0, 1.0f, 1.0f, 1.0f}, {0, -0.5f, -0.5f, 1.0f}, none, none, none,
      {0, 0.0f, 0.0f, 2.0f},   {0, 0.0f, 0.0f, 0.5f},
  };
  const auto state = [&] {
    return Effect{board.m_bDieControl, g_MainNpc.m_fAttackMod, g_MainNpc.m_fDefenceMod, g_MainNpc.m_fAffectionRate};
  };
  const auto same = [](const Effect& a, const Effect& b) {
    return a.bDieControl == b.bDieControl && a.attack == b.attack && a.defence == b.defence && a.affection == b.affection;
  };
  for (int type = 0; type < 8; ++type) {
    g_MainNpc.m_aPriest.clear();
    ClearLogs();
    m_pActivities->ClearLog();
    g_MainNpc.m_nMoney = 5000;
    g_MainNpc.AddSpirit(type, nullptr);
    ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
    EXPECT_TRUE(same(state(), none)) << type << ": nothing before the first turn";
    int money = g_MainNpc.m_nMoney;
    for (int turn = 1; turn <= kSpiritTurns[type]; ++turn) {
      plat::srand(static_cast<unsigned>(turn));
      const int roll = plat::rand();
      plat::srand(static_cast<unsigned>(turn));
      board.TickSpirits();
      const bool last = turn == kSpiritTurns[type];
      EXPECT_EQ(g_MainNpc.m_aPriest.empty(), last) << type << " turn " << turn;
      if (!last) {
        EXPECT_TRUE(same(state(), on[type])) << type << " turn " << turn;
        EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nTurns, kSpiritTurns[type] - turn);
      } else {
        EXPECT_TRUE(same(state(), none)) << type << ": its end";
      }
      // The money spirits roll in every turn, the last one too.
      if (type == 3) money += roll % 10000;
      if (type == 4) money -= roll % 1000;
      EXPECT_EQ(g_MainNpc.m_nMoney, money) << type << " turn " << turn;
    }
    EXPECT_EQ(m_pActivities->Runs("CToyDlg 0"), type == 3 || type == 4 ? kSpiritTurns[type] : 0) << type;
    EXPECT_EQ(m_pActivities->Runs("CConvertPropertyDlg 0"), type == 5 ? 1 : 0) << type;
  }
}

// Entries that run out in the same turn all go in that turn, and every other entry
// loses one turn only; a spirit that skill 41 takes meanwhile has its first turn in
// the same walk.
TEST_F(MainBoardRules, OneTurnOfTheSpiritsCountsEveryEntryDownOnce) {
  CMainProc& board = Board();
  g_MainNpc.m_aPriest.clear();
  g_MainNpc.AddSpirit(1, nullptr);
  g_MainNpc.AddSpirit(6, nullptr);
  g_MainNpc.AddSpirit(5, nullptr);
  g_MainNpc.m_aPriest[0].m_nTurns = 1;
  g_MainNpc.m_aPriest[1].m_nTurns = 3;
  board.TickSpirits();
  ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
  EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nType, 6);
  EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nTurns, 2);
  EXPECT_EQ(m_pActivities->Runs("CConvertPropertyDlg 0"), 1);
  EXPECT_EQ(g_MainNpc.m_fAttackMod, 0.0f) << "type 1 ended";
  EXPECT_EQ(g_MainNpc.m_fAffectionRate, 2.0f) << "type 6 goes on";

  // With skill 41 a spirit that runs out is followed by the nearest on the map.
  OwnSkill(41);
  g_MainNpc.m_aPriest.clear();
  CFloatSpirit* next = OnlySpirit(2, 7);
  ASSERT_NE(next, nullptr);
  g_MainNpc.AddSpirit(5, nullptr);
  WorkSkillEffectCalls().clear();
  board.TickSpirits();
  EXPECT_EQ(PopUps(41), 1);
  EXPECT_EQ(g_MainNpc.GetActiveSpirit(), next);
  ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
  EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nType, 2);
  EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nTurns, kSpiritTurns[2] - 1);
  EXPECT_EQ(g_MainNpc.m_fAttackMod, -0.5f);
}

// The bag's tools by the bag's end code; a bag closed without a tool changes
// nothing (before, every click granted four throws of the die control).
TEST_F(MainBoardRules, TheBagsToolsActByTheirCode) {
  CMainProc& board = Board();
  // The tool is put in the bag, which the bag then uses.
  const auto useTool = [&](int kind) {
    g_MainNpc.AddTool(kind, FALSE);
    m_pActivities->SetBagUses({kind});
    Command(board, CMainProc::IDC_ITEM);
  };

  // Closed without a tool, by the button and by hot key 1 (B): nothing.
  const int money = g_MainNpc.m_nMoney;
  Command(board, CMainProc::IDC_ITEM);
  KeyDown(board, 48);
  EXPECT_EQ(m_pActivities->Runs("CIncreaseBlood 0"), 2);
  EXPECT_FALSE(board.m_bDieControl);
  EXPECT_EQ(g_MainNpc.m_nThiefCount, 0);
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_EQ(g_MainNpc.m_nMoney, money);
  EXPECT_TRUE(WorkSkillEffectCalls().empty()) << "no work-skill bonus";

  // 0: the die control for four throws of the count buttons.
  useTool(0);
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "The die obeys");
  EXPECT_TRUE(board.m_bDieControl);
  EXPECT_EQ(g_MainNpc.m_nThiefCount, 4);
  for (int k = 1; k <= 4; ++k) {
    board.m_nDiceState = 0;
    Command(board, CMainProc::IDC_COUNT_FIRST + k - 1 + 2);
    EXPECT_EQ(g_MainNpc.m_nThrowSteps, k + 2);
    EXPECT_EQ(g_MainNpc.m_nThiefCount, 4 - k);
    EXPECT_EQ(board.m_bDieControl, k < 4 ? 1 : 0) << k;
    board.m_nDiceState = 0;
    board.m_bThrowing = 0;
  }

  // 1: the nearest spirit is taken; 1 again exchanges the follower for the next.
  CFloatSpirit* first = OnlySpirit(1, 6);
  useTool(1);
  EXPECT_EQ(g_MainNpc.GetActiveSpirit(), first);
  ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
  ASSERT_EQ(g_pMap->m_apFloatSpirit.size(), 2u) << "a new one was placed";
  const int visits = g_MainNpc.m_nSpiritVisits;
  useTool(1);
  ASSERT_NE(g_MainNpc.GetActiveSpirit(), nullptr);
  EXPECT_NE(g_MainNpc.GetActiveSpirit(), first);
  ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
  EXPECT_NE(g_MainNpc.m_aPriest[0].m_nType, 1);
  EXPECT_EQ(g_MainNpc.m_nSpiritVisits, visits + 1);

  // 2: the follower goes and a new spirit is placed.
  const std::size_t spirits = g_pMap->m_apFloatSpirit.size();
  useTool(2);
  EXPECT_EQ(g_MainNpc.GetActiveSpirit(), nullptr);
  EXPECT_TRUE(g_MainNpc.m_aPriest.empty());
  EXPECT_EQ(g_pMap->m_apFloatSpirit.size(), spirits) << "one off, one on";

  // 3: the flight; cancelled, the tool comes back; with a target the piece jumps.
  const int tools3 = ToolCount(3);
  useTool(3);
  EXPECT_EQ(m_pActivities->Runs("CJumpDialog 1"), 1);
  EXPECT_EQ(ToolCount(3), tools3 + 1);
  m_pActivities->SetFlights({g_pMap->m_apNode[4].get()});
  // A work its table does not hold: the work settlement after the flight drops it.
  g_apWorkContent.push_back(std::make_unique<CWorkContent>());
  g_apWorkContent.back()->m_nEvent = -1;
  useTool(3);
  EXPECT_EQ(ToolCount(3), tools3 + 1);
  EXPECT_EQ(g_pJumpTargetNode, g_pMap->m_apNode[4].get());
  EXPECT_TRUE(g_apWorkContent.empty()) << "the work settlement ran";
  for (int i = 0; i < 200 && g_bPieceBusy; ++i) Frames(1);
  ASSERT_FALSE(g_bPieceBusy);

  // 5: the card upgrade; closed by Escape without one, the tool comes back; ended
  // by an upgrade (0), it does not.
  const int tools5 = ToolCount(5);
  int upgradeRuns = 0, upgradeEnd = -1;
  m_pDriver->SetBeforeFrame([&](int) {
    SeeTop();
    m_pCardClicks->Step();
    m_pActivities->Step();
    m_pBattles->Step();
    auto* upgrade = dynamic_cast<CSelectUpdataCard*>(GetTopDialog());
    if (!upgrade || upgrade->m_bEndModal) return;
    ++upgradeRuns;
    upgrade->EndDialog(upgradeEnd);
  });
  useTool(5);
  EXPECT_EQ(upgradeRuns, 1);
  EXPECT_EQ(ToolCount(5), tools5 + 1);
  upgradeEnd = 0;
  useTool(5);
  AnswerPopups();
  EXPECT_EQ(upgradeRuns, 2);
  EXPECT_EQ(ToolCount(5), tools5 + 1);

  // 6: a fight; 7 and others: nothing.
  const auto battles = [this] { return m_pBattles->Battles(); };
  useTool(6);
  EXPECT_EQ(battles(), 1);
  ShownMessages().clear();
  useTool(7);
  useTool(-5);
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_FALSE(board.m_bDieControl);
  EXPECT_EQ(battles(), 1);
}

// The spirit exchange when the only spirit on the map is the follower: there is
// nothing to exchange it for, and it stays with the player (it was taken off the
// map, freed and then taken again).
TEST_F(MainBoardRules, TheSpiritExchangeKeepsTheFollowerWhenItIsTheOnlySpirit) {
  CMainProc& board = Board();
  CFloatSpirit* spirit = OnlySpirit(1, 6);
  ASSERT_NE(spirit, nullptr);
  g_MainNpc.AddTool(1, FALSE);
  g_MainNpc.AddTool(1, FALSE);
  m_pActivities->SetBagUses({1, 1});
  Command(board, CMainProc::IDC_ITEM);
  ASSERT_EQ(g_MainNpc.GetActiveSpirit(), spirit);
  KeepOnlyFollower();
  ASSERT_EQ(g_pMap->m_apFloatSpirit.size(), 1u);
  ASSERT_EQ(g_pMap->GetNearestSpirit(), spirit);

  const int visits = g_MainNpc.m_nSpiritVisits;
  Command(board, CMainProc::IDC_ITEM);
  EXPECT_EQ(g_MainNpc.GetActiveSpirit(), spirit);
  ASSERT_EQ(g_pMap->m_apFloatSpirit.size(), 1u);
  EXPECT_EQ(g_pMap->m_apFloatSpirit[0].get(), spirit);
  ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
  EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nType, 1);
  EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nTurns, kSpiritTurns[1]);
  EXPECT_EQ(g_MainNpc.m_nSpiritVisits, visits + 1);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_pSpirit, spirit);
}

// A spirit of the follower's type standing on a square, as a damaged save can put
// it there, and first in the map's list, as a load places the saved spirits before
// the follower: a stop on it exchanges the follower for it and frees only the
// follower (the end of the follower's effect freed the first spirit of the type, the
// standing one, which the stop then took). And an effect that no spirit follows for
// (a loaded game's, before the piece appears) ends leaving one of its type standing.
TEST_F(MainBoardRules, TheEndOfAnEffectFreesOnlyItsFollower) {
  CMainProc& board = Board();
  g_MainNpc.m_aPriest.clear();
  g_MainNpc.SetActiveSpirit(nullptr);
  CFloatSpirit* standing = OnlySpirit(1, 6);
  ASSERT_NE(standing, nullptr);
  CFloatSpirit* follower = g_pMap->AddSpirit(1);
  ASSERT_NE(follower, nullptr);
  follower->SetOwner(0, g_pMap);
  g_MainNpc.AddSpirit(1, nullptr);
  ASSERT_EQ(g_MainNpc.GetActiveSpirit(), follower);
  // The piece stops on the spirit's square.
  g_FSGroup.GetAt(0)->SetCurrentGrid(g_pMap->m_apNode[6].get(), g_pMap);
  CGrid square;
  square.m_nType = 0;
  Report(board, MSG_BOARD_ARRIVED, LOWORD(SquareId(6)), &square);
  EXPECT_EQ(g_MainNpc.GetActiveSpirit(), standing);
  EXPECT_EQ(standing->m_nOwner, 0);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_pSpirit, standing);
  ASSERT_EQ(g_MainNpc.m_aPriest.size(), 1u);
  EXPECT_EQ(g_MainNpc.m_aPriest[0].m_nType, 1);
  const auto& spirits = g_pMap->m_apFloatSpirit;
  EXPECT_EQ(std::count_if(spirits.begin(), spirits.end(), [](const auto& s) { return s->GetSpiritIndex() == 1; }), 1)
      << "the follower went";

  g_MainNpc.m_aPriest.clear();
  g_MainNpc.SetActiveSpirit(nullptr);
  CFloatSpirit* other = OnlySpirit(2, 7);
  g_MainNpc.AddSpirit(2, nullptr);
  g_MainNpc.m_aPriest[0].m_nTurns = 1;
  board.TickSpirits();
  EXPECT_TRUE(g_MainNpc.m_aPriest.empty());
  ASSERT_EQ(spirits.size(), 1u);
  EXPECT_EQ(spirits[0].get(), other);
  EXPECT_EQ(other->m_nOwner, SquareId(7));
}

// The keys: the keypad as the main keyboard, hot key 1 (B) the bag, hot key 3
// (Enter) a random throw, hot key 2 (T) nothing; the count keys 1 to 8 throw in
// cheat mode only.
TEST_F(MainBoardRules, TheKeypadAndTheHotKeys) {
  CMainProc& board = Board();
  constexpr int kBag = -1, kNothing = 0, kRandom = 9;
  struct Case {
    bool cheat;
    UINT key;
    int result;  // a count thrown, kRandom, kBag or kNothing
  };
  const Case cases[] = {
      {false, 48, kBag},       {true, 48, kBag},        {false, 28, kRandom},  {false, 156, kRandom},
      {false, 20, kNothing},   {true, 20, kNothing},    {false, 6, kNothing},  {false, 76, kNothing},
      {true, 2, 1},            {true, 9, 8},            {true, 6, 5},          {true, 76, 5},
      {true, 79, 1},           {true, 80, 2},           {true, 81, 3},         {true, 75, 4},
      {true, 77, 6},           {true, 71, 7},           {true, 72, 8},         {true, 73, kNothing},
      {true, 82, kNothing},    {true, 10, kNothing},    {true, 11, kNothing},  {true, 156, kRandom},
  };
  for (const Case& c : cases) {
    g_docGame.m_bCheat = c.cheat;
    board.m_nDiceState = 0;
    board.m_bThrowing = 0;
    g_MainNpc.m_nThrowSteps = 0;
    ScreenRunLog().clear();
    m_pActivities->ClearLog();
    plat::srand(3);
    const int random = plat::rand() % 8 + 1;
    plat::srand(3);
    KeyDown(board, c.key);
    const int thrown = board.m_nDiceState == 1 ? g_MainNpc.m_nThrowSteps : 0;
    const bool bag = m_pActivities->Runs("CIncreaseBlood 0") == 1;
    EXPECT_EQ(bag, c.result == kBag) << c.cheat << " key " << c.key;
    EXPECT_EQ(thrown, c.result == kRandom ? random : c.result == kBag ? 0 : c.result) << c.cheat << " key " << c.key;
  }
  board.m_nDiceState = 0;
  board.m_bThrowing = 0;
}

// The developer keys add to the player's numbers in cheat mode only; F3 alone does
// nothing outside it.
TEST_F(MainBoardRules, TheDeveloperKeysWorkInCheatModeOnly) {
  CMainProc& board = Board();
  struct Case {
    UINT key;
    int* value;
    int amount;
  };
  const Case cases[] = {
      {59, &g_MainNpc.m_nReputation, 100},  {60, &g_MainNpc.m_nStamina, 100},
      {61, &g_MainNpc.m_nIntelligence, 100}, {62, &g_MainNpc.m_nCharm, 100},
      {63, &g_MainNpc.m_nMoney, 100},        {88, &g_MainNpc.m_nMoney, 10000},
      {64, g_MainNpc.GetParam(PARAM_AFFECTION_A), 25}, {65, g_MainNpc.GetParam(PARAM_AFFECTION_D), 25},
      {66, g_MainNpc.GetParam(PARAM_AFFECTION_C), 25}, {67, g_MainNpc.GetParam(PARAM_AFFECTION_B), 25},
  };
  for (const bool cheat : {false, true}) {
    g_docGame.m_bCheat = cheat;
    for (const Case& c : cases) {
      ASSERT_NE(c.value, nullptr);
      const int before = *c.value;
      KeyDown(board, c.key);
      EXPECT_EQ(*c.value, before + (cheat ? c.amount : 0)) << cheat << " key " << c.key;
    }
  }
  EXPECT_EQ(board.m_nDiceState, 0) << "no key threw the die";
}


// A change of the player's parameters on the board shows the message of the
// changes, then plays the attribute animation over the board: its picture, then
// 1500 ms of its number, with the board told of the change.
TEST_F(MainBoardRules, AParameterChangePlaysTheAttributeAnimation) {
  CMainProc& board = Board();
  PropertyAnimationRuns().clear();
  DWORD firstMs = 0, lastMs = 0;
  int keyPhase = 0;
  bool numberShown = false;
  m_pDriver->SetBeforeFrame([&](int) {
    C_BaseWnd* top = g_DialogList.GetTop();
    if (dynamic_cast<CDXMessageBox*>(top)) {
      // Any key closes the message.
      if (keyPhase++ % 2 == 0)
        m_pDevices->PressKey(DIK_SPACE);
      else
        m_pDevices->ReleaseKey(DIK_SPACE);
    }
    if (auto* anim = dynamic_cast<C_PlayPropertyAnimation*>(top)) {
      lastMs = plat::GetTickCount();
      if (firstMs == 0) firstMs = lastMs;
      numberShown = numberShown || anim->GetQueuedAnimations() < anim->GetQueuedAmounts();
    }
  });
  const int money = g_MainNpc.GetMoney();
  std::vector<CChange_Paramater*> changes{new CChange_Paramater("", PARAM_MONEY, 500)};
  g_MainNpc.ShowParamChanges(changes, TRUE);
  for (CChange_Paramater* c : changes) delete c;
  m_pDevices->ReleaseKey(DIK_SPACE);
  AnswerPopups();
  EXPECT_EQ(g_MainNpc.GetMoney(), money + 500);
  EXPECT_EQ(PropertyAnimationRuns(),
            (std::vector<std::vector<C_PlayPropertyAnimation::Item>>{{{PROPERTY_ANI_MONEY, 1, 500}}}));
  EXPECT_TRUE(numberShown);
  // The picture's frames and the number's 1500 ms.
  EXPECT_NEAR(static_cast<int>(lastMs - firstMs), 1500 + fixtures::kPropertyFrames * fixtures::kPropertyDelay, 100);
  EXPECT_EQ(g_DialogList.GetTop(), &board);
}

}  // namespace

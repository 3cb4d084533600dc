// The board's squares and fights: the monster fight's choice of opponent by pass,
// the levelling towards the pass's reference level, the follow-up of each battle
// result and of a level gained, the work square's pay, and every square kind's
// screen reached by a turn played with a seeded die on a ring of that kind.
#include "BoardTestSupport.h"

#include <algorithm>
#include <set>

#include "services/BackgroundLoader.h"
#include "battle/engine/FightManager.h"
#include "data/NpcData.h"
#include "data/QuestionBank.h"
#include "data/Switch.h"
#include "fixtures/RunGameFiles.h"
#include "games/run/SonicGame.h"
#include "map/Chip.h"
#include "map/RoomMap.h"
#include "platform/System.h"
#include "screens/activity/BoardActivities.h"
#include "screens/activity/SquareActivities.h"

namespace {

using boardtest::BoardWorld;
using boardtest::SuiteBoardWorld;
using boardtest::ClearLogs;

int Count(const std::vector<std::string>& log, const std::string& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

int Level(int index) { return g_apNpcData[static_cast<std::size_t>(index)]->GetLevel(); }
void SetLevel(int index, int level) { g_apNpcData[static_cast<std::size_t>(index)]->SetLevel(level); }
std::vector<int> Levels() {
  std::vector<int> levels;
  for (const auto& npc : g_apNpcData) levels.push_back(npc->GetLevel());
  return levels;
}

class MainBoardFights : public SuiteBoardWorld {
 protected:
  // A board with its battle screen made, after a new game.
  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    g_BackgroundLoader.WaitForWindow(board.m_pdlgFight);
    EXPECT_TRUE(board.m_pdlgFight->m_bCreated.load());
    ClearLogs();
    return board;
  }
  // The opponent the board chooses (and levels) for a fight, without the battle: the
  // board goes as far as its battle screen, which is away meanwhile.
  static int Choose(CMainProc& board, int index) {
    CDXFightDialog2* battle = board.m_pdlgFight;
    board.m_pdlgFight = nullptr;
    EXPECT_EQ(board.Fight(index), -1);
    board.m_pdlgFight = battle;
    return g_nLastFightMonster;
  }
  // The opponent handed to the battle screen.
  static const CNPCBaseData* Fought(CMainProc& board) { return board.m_pdlgFight->FightManager()->Role(1); }
};

// Random fights by pass: only the row's first four cells (five on pass 2), never
// the last opponent again, and on pass 0 nobody is levelled.
TEST_F(MainBoardFights, RandomFightsDrawFromThePassRowAndNeverRepeat) {
  CMainProc& board = Board();
  ASSERT_GE(g_apNpcData.size(), 12u);
  struct Case {
    int pass;
    std::set<int> cells;
  };
  const Case cases[] = {
      {0, {0, 1, 7, 9}},    {1, {1, 5, 7, 9}},  {2, {0, 3, 4, 6, 8}}, {3, {2, 3, 4, 6}},
      {4, {2, 8, 10, 11}}, {22, {2, 4, 8, 11}}, {-1, {2, 4, 8, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    g_MainNpc.m_nPassType = c.pass;
    std::set<int> met;
    const std::vector<int> before = Levels();
    for (int i = 0; i < 40; ++i) {
      const int last = g_nLastFightMonster;
      const int chosen = Choose(board, -1);
      EXPECT_NE(chosen, last);
      EXPECT_TRUE(c.cells.count(chosen)) << chosen;
      met.insert(chosen);
    }
    EXPECT_EQ(met, c.cells) << "every candidate is drawn";
    if (c.pass == 0) EXPECT_EQ(Levels(), before) << "pass 0 levels nobody";
  }
  // The chosen opponent is the one the battle screen fights.
  m_pBattles->SetPlan(support::BattlePlayer::Plan::kEndAtOnce, 0);
  EXPECT_EQ(board.Fight(-1), 0);
  EXPECT_EQ(Fought(board), g_apNpcData[static_cast<std::size_t>(g_nLastFightMonster)].get());
}

// A fight by index takes that opponent at its level, unless its type is neither
// 0 nor 1; the random fight after it does not meet it again.
TEST_F(MainBoardFights, AFightByIndexIsNotMetAgainByTheNextRandomFight) {
  CMainProc& board = Board();
  g_MainNpc.m_nPassType = 1;
  m_pBattles->SetPlan(support::BattlePlayer::Plan::kEndAtOnce, 0);
  for (int index : {1, 5, 7, 9}) {
    SetLevel(index, 0);
    ASSERT_EQ(board.Fight(index), 0) << "ended at once";
    EXPECT_EQ(g_nLastFightMonster, index);
    EXPECT_EQ(Fought(board), g_apNpcData[static_cast<std::size_t>(index)].get());
    EXPECT_EQ(Level(index), 0) << "fought at its own level";
    for (int i = 0; i < 5; ++i) {
      Choose(board, index);
      EXPECT_NE(Choose(board, -1), index);
    }
  }
  g_apNpcData[40]->m_nType = 2;
  Choose(board, 40);
  EXPECT_NE(g_nLastFightMonster, 40) << "not allowed: a random opponent";
  Choose(board, 100000);
  EXPECT_LT(g_nLastFightMonster, 12) << "outside the list: a random opponent";
}

// Weak opponents are raised towards the average level of the pass's reference row.
TEST_F(MainBoardFights, WeakOpponentsAreRaisedTowardsThePassReference) {
  CMainProc& board = Board();
  struct Case {
    int pass;
    std::vector<int> reference;  // set to level 20
    std::vector<int> drawn;      // set to level 0 before each fight
    int low, high;               // the level a drawn opponent is given
  };
  const Case cases[] = {
      {1, {0, 1, 7, 9}, {5}, 18, 21},       // row 0, A - 2 + 0..3
      {3, {0, 3, 4, 6, 8}, {2}, 18, 21},    // row 2
      {4, {2, 4, 8, 11}, {10}, 23, 26},     // row 5, A + 3 + 0..3
      {7, {2, 3, 4, 6}, {8, 11}, 23, 26},   // row 3; above pass 3, A + 3 + 0..3
      {-1, {2, 3, 4, 6}, {8, 11}, 18, 21},  // row 3; no pass counts as a low one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    g_MainNpc.m_nPassType = c.pass;
    for (int i = 0; i < 30; ++i) {
      for (int index : c.reference) SetLevel(index, 20);
      for (int index : c.drawn) SetLevel(index, 0);
      const int chosen = Choose(board, -1);
      if (std::count(c.drawn.begin(), c.drawn.end(), chosen)) {
        EXPECT_GE(Level(chosen), c.low);
        EXPECT_LE(Level(chosen), c.high);
      }
    }
  }
  // An opponent at the reference level stays as it is.
  g_MainNpc.m_nPassType = 1;
  for (int index : {0, 1, 5, 7, 9}) SetLevel(index, 20);
  EXPECT_EQ(Level(Choose(board, -1)), 20);
}

// What each end of a battle leaves: a win raises the opponent (twice while it is
// more than a level below the player), a loss leaves half the maximum hit points,
// the other ends leave what the battle left. Each battle is fought to its end.
TEST_F(MainBoardFights, TheBattleResultRaisesTheOpponentOrHalvesTheHitPoints) {
  CMainProc& board = Board();
  support::ServerDatScope settings(m_Dir.Host("Server.dat"), {.autoAttack = 1, .autoSelectCard = 1});
  using Plan = support::BattlePlayer::Plan;
  struct Case {
    const char* what;
    int code;
    int playerLevel, opponentLevel;
    int opponentAfter;
    bool halved;
    BYTE recorded;
    Plan plan;
    int playerHP, opponentHP;  // 0: as the game has them
  };
  const Case cases[] = {
      // The board compares the levels after the battle: the player at the last
      // level keeps it, one from level 0 stays below the opponent's.
      {"won", 2, 0, 5, 6, false, 2, Plan::kFight, 9999, 2},
      {"won by a strong player", 2, 99, 5, 7, false, 2, Plan::kFight, 9999, 2},
      {"won by a player two levels above", 2, 99, 97, 98, false, 2, Plan::kFight, 9999, 2},
      {"lost", 3, 0, 5, 5, true, 3, Plan::kFight, 0, 0},
      {"time up", 1, 0, 5, 5, false, 3, Plan::kFight, 9999, 9999},
      {"escaped", 4, 0, 5, 5, false, 3, Plan::kEscape, 9999, 0},
      {"ended from outside", 0, 0, 5, 5, false, 2, Plan::kEndAtOnce, 0, 0},
  };
  int levelUps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The player at the start of the level: the battle's experience does not raise it.
    g_MainNpc.m_nLevel = static_cast<SHORT>(c.playerLevel);
    g_MainNpc.m_nExp = CRoleCalcData::GetExpForLevel(c.playerLevel);
    g_MainNpc.SetHP(c.playerHP ? c.playerHP : 99, c.playerHP ? c.playerHP : 101);
    SetLevel(12, c.opponentLevel);
    if (c.opponentHP) g_apNpcData[12]->SetHP(c.opponentHP, c.opponentHP);
    m_pBattles->SetPlan(c.plan, 0);
    settings.Rewrite({.autoAttack = c.plan == Plan::kEscape ? 0 : 1, .autoSelectCard = 1});
    EXPECT_EQ(board.Fight(12), c.code);
    EXPECT_EQ(Level(12), c.opponentAfter);
    // The board halves the hit points after a loss; otherwise they are what the
    // battle left.
    const int left = board.m_pdlgFight->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].m_nHP;
    EXPECT_EQ(g_MainNpc.GetCurHP(), c.halved ? g_MainNpc.GetMaxHP() / 2 : left);
    EXPECT_EQ(g_byLastFightResult, c.recorded);
    // The level-up pop-up follows exactly the battles that raised the level.
    const BYTE* outcome = board.m_pdlgFight->m_abyOutcome;
    if (outcome[1] > outcome[0]) ++levelUps;
    EXPECT_EQ(LevelUpPopups(), levelUps);
  }
  EXPECT_EQ(m_pBattles->Battles(), 7);
  EXPECT_GE(levelUps, 1) << "the battle won from level 0 raised it";

  // A level gained in the battle: the pop-up, then the level-up box.
  m_pBattles->SetPlan(Plan::kFight);
  g_MainNpc.m_nLevel = 7;
  g_MainNpc.m_nExp = CRoleCalcData::GetExpForLevel(8) - 1;
  g_MainNpc.SetHP(99, 101);
  SetLevel(12, 5);
  g_apNpcData[12]->SetHP(2, 2);
  EXPECT_EQ(board.Fight(12), 2);
  const BYTE* outcome = board.m_pdlgFight->m_abyOutcome;
  EXPECT_GT(outcome[1], outcome[0]);
  EXPECT_EQ(LevelUpPopups(), levelUps + 1);
}

// Missing opponents: an empty list, a list too short for the fight table (no
// random fight, though its first opponents exist), a battle screen not made.
TEST_F(MainBoardFights, MissingOpponentsOrScreenGiveNoBattle) {
  CMainProc& board = Board();
  auto saved = std::move(g_apNpcData);
  g_apNpcData.clear();
  EXPECT_EQ(board.Fight(-1), -1);
  EXPECT_TRUE(ShownMessages().empty());

  for (int i = 0; i < 10; ++i) g_apNpcData.push_back(std::move(saved[static_cast<std::size_t>(i)]));
  g_MainNpc.m_nPassType = 0;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(board.Fight(-1), -1);
  EXPECT_EQ(m_pBattles->Battles(), 0);
  ASSERT_EQ(ShownMessages().size(), 10u);
  EXPECT_EQ(ShownMessages().back().text, "CMainProc::Fight(" + std::to_string(g_nLastFightMonster) + ")::pMonster == NULL");
  EXPECT_NE(m_Dir.Log().find("::pMonster == NULL"), std::string::npos);
  m_pBattles->SetPlan(support::BattlePlayer::Plan::kEndAtOnce, 0);
  EXPECT_EQ(board.Fight(3), 0) << "a fight by index still takes place";
  EXPECT_EQ(m_pBattles->Battles(), 1);
  for (std::size_t i = 0; i < 10; ++i) saved[i] = std::move(g_apNpcData[i]);
  g_apNpcData = std::move(saved);

  // An opponent with too few hit points is reported and fought.
  g_apNpcData[4]->SetHP(1, 1);
  ShownMessages().clear();
  EXPECT_EQ(board.Fight(4), 0);
  EXPECT_EQ(m_pBattles->Battles(), 2);
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "CMainProc::Fight(4)::pMonster ->GetMaxHP()<2,pMonster->GetID()==4");
}

// The work square pays twice when stopped on and once when passed; the first
// works have their messages instead, and work 3 is only raised when passing.
TEST_F(MainBoardFights, TheWorkSquarePaysTwiceWhenStoppedOn) {
  CMainProc& board = Board();
  CGrid square;
  square.m_nType = 19;
  g_MainNpc.m_nIndex = 2;
  g_MainNpc.m_nWorkValue = 40;
  g_MainNpc.m_nMoney = 100;
  g_bPassingGrid = 0;
  board.EnterSquare(19);
  EXPECT_EQ(g_MainNpc.m_nMoney, 180);
  g_bPassingGrid = 1;
  board.PassSquare(0xB0000, &square);
  EXPECT_EQ(g_MainNpc.m_nMoney, 220);
  EXPECT_EQ(m_pActivities->Runs("CCounter::ShowAmount 80"), 1);
  EXPECT_EQ(m_pActivities->Runs("CCounter::ShowAmount 40"), 1);
  EXPECT_TRUE(ShownMessages().empty());

  for (int work : {0, 1, 3}) {
    SCOPED_TRACE(work);
    g_MainNpc.m_nIndex = static_cast<SHORT>(work);
    ShownMessages().clear();
    board.PassSquare(0xB0000, &square);
    EXPECT_TRUE(ShownMessages().empty()) << "passing: no message";
    g_bPassingGrid = 0;
    board.EnterSquare(19);
    g_bPassingGrid = 1;
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].style, 7);
    EXPECT_EQ(g_MainNpc.m_nMoney, 220);
  }
  g_bPassingGrid = 0;
}

// The square screens of the shop, game and home squares: entered (the home with
// its room map), run only when entering opened them, and the current square screen
// while they run. A square that the walk table has no map for opens nothing.
TEST_F(MainBoardFights, SquareScreensRunWhenEnteredAndAreTheCurrentScreenMeanwhile) {
  CMainProc& board = Board();
  C_BaseWnd* current = nullptr;
  int runs = 0;
  m_pDriver->SetBeforeFrame([&, phase = 0](int) mutable {
    auto* screen = dynamic_cast<CWalkGrid*>(GetTopDialog());
    if (!screen) return;
    if (phase == 0) {
      current = g_pCurGridDlg;
      EXPECT_EQ(static_cast<C_BaseWnd*>(screen), current);
      ++runs;
    }
    if (phase++ % 2 == 0)
      m_pDevices->PressKey(boardtest::kKeyEscape);
    else
      m_pDevices->ReleaseKey(boardtest::kKeyEscape);
    if (phase == 2) phase = 0;
  });
  struct Case {
    int kind;
    const char* pass;
    bool opens;
  };
  const Case cases[] = {
      {4, "Pass1", true}, {6, "Pass1", true}, {14, "Pass1", true},
      {4, "Girl A", false}, {6, "Girl A", false}, {14, "Girl A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.pass);
    ClearLogs();
    plat::ClearMessageBoxLog();
    current = nullptr;
    runs = 0;
    g_MainNpc.m_nCurGridType = c.kind;
    g_MainNpc.m_strCurPassName = c.pass;
    board.EnterSquare(c.kind);
    EXPECT_EQ(runs, c.opens ? 1 : 0);
    EXPECT_EQ(current != nullptr, c.opens);
    EXPECT_EQ(g_pCurGridDlg, nullptr) << "none after the run";
    if (!c.opens) {
      ASSERT_FALSE(plat::MessageBoxLog().empty());
      EXPECT_EQ(plat::MessageBoxLog().back(), "step on impossible gird in this map");
    }
    EXPECT_EQ(ShopGoodsRolled(), c.opens && c.kind == 4);
  }
  m_pDriver->SetBeforeFrame(nullptr);
}

// A monster square on the second pass: the fight there, and every fight after it,
// keeps the second pass's music and fight music, though the end of the move left
// the first pass's record in g_CurPass.
class MainBoardMonsterRing : public BoardWorld {
 protected:
  void WriteWorld() override {
    std::map<DWORD, DWORD> types;
    for (DWORD id = 2; id <= 16; ++id) types[id] = 1;
    LinkMainBoardWorld(types);
    fixtures::SetMainBoardTexts();
  }
};

TEST_F(MainBoardMonsterRing, AFightOnTheSecondPassKeepsItsMusic) {
  CMainProc& board = NewGame();
  g_strPendingPass = "Pass2";
  CheckGameEnd();
  Frames(3);
  ASSERT_EQ(g_MainNpc.m_strCurPassName, "Pass2");
  for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
  g_BackgroundLoader.WaitForWindow(board.m_pdlgFight);
  ClearLogs();
  const std::string music = board.m_strMusic, fightMusic = g_MainNpc.m_strMusic;
  ASSERT_NE(music.find("pass2.mp3"), std::string::npos) << music;
  ASSERT_NE(fightMusic.find("fight2.mp3"), std::string::npos) << fightMusic;

  PlayTurn();
  ASSERT_EQ(g_MainNpc.m_nCurGridType, 1);
  ASSERT_EQ(m_pBattles->Battles(), 1);
  EXPECT_EQ(board.m_strMusic, music);
  EXPECT_EQ(g_MainNpc.m_strMusic, fightMusic);
  // The bag's fight, after the move.
  board.Fight(-1);
  EXPECT_EQ(board.m_strMusic, music);
  EXPECT_EQ(g_MainNpc.m_strMusic, fightMusic);
}

// A turn played on a ring whose squares are all of one kind stops on one of them
// and reaches that kind's screen; passed squares of kinds that report passing
// run their own steps.
class MainBoardSquareKinds : public BoardWorld, public ::testing::WithParamInterface<int> {
 protected:
  void WriteWorld() override {
    std::map<DWORD, DWORD> types;
    for (DWORD id = 2; id <= 16; ++id) types[id] = static_cast<DWORD>(GetParam());
    LinkMainBoardWorld(types);
    fixtures::SetMainBoardTexts();
    // The run square's game plays on a level of its own.
    if (GetParam() == 9) fixtures::WriteRunGameFiles(m_Dir.Path());
  }
};

TEST_P(MainBoardSquareKinds, AStopOpensTheKindsScreen) {
  const int kind = GetParam();
  NewGame();
  for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
  g_BackgroundLoader.WaitForWindow(m_pBoard->m_pdlgFight);
  ClearLogs();
  // The home square's money bonus: the player owns skill 1, which work 1 lists.
  if (kind == 14) SkillCurrent(*g_MainNpc.m_aWorkSkillData[1]) = 1;
  LeaveSquareScreensWithEscape();
  int runGameFrames = 0;
  if (kind == 9)
    m_pDriver->SetBeforeFrame([this, &runGameFrames](int) {
      if (!dynamic_cast<CSonicGame*>(GetTopDialog())) return;
      if (runGameFrames++ % 2 == 0)
        m_pDevices->PressKey(boardtest::kKeyEscape);
      else
        m_pDevices->ReleaseKey(boardtest::kKeyEscape);
    });
  PlayTurn();
  ASSERT_EQ(g_MainNpc.m_nCurGridType, kind);

  const std::vector<std::string>& log = ScreenRunLog();
  const auto has = [&](const std::string& entry) { return Count(log, entry) >= 1; };
  switch (kind) {
    case 1:
      EXPECT_EQ(m_pBattles->Battles(), 1);
      EXPECT_EQ(g_byLastFightResult, 3) << "the battle was lost";
      break;
    case 2:
      EXPECT_TRUE(has("CShopDialog 0"));
      break;
    case 3: {
      // The fortune teller ran: the visit counted and one question of the bank drawn.
      EXPECT_TRUE(has("C_Sprit_UI 0"));
      EXPECT_EQ(g_MainNpc.m_nSpiritVisits, 1);
      EXPECT_EQ(g_MainNpc.m_aQuesBPool.size() + 1, g_apQuesBData.size());
      // Without a question to ask nothing runs, and the turn still ends.
      CQuesArray<CQuesBData> bank = std::move(g_apQuesBData);
      g_apQuesBData.clear();
      PlayTurn();
      g_apQuesBData = std::move(bank);
      EXPECT_EQ(g_MainNpc.m_nCurGridType, 3);
      EXPECT_EQ(Count(log, "C_Sprit_UI 0"), 1);
      break;
    }
    case 4:
      EXPECT_TRUE(ShopGoodsRolled());
      EXPECT_NE(dynamic_cast<CShopMap*>(g_pRoomMap), nullptr);
      break;
    case 5:
      EXPECT_EQ(m_pActivities->Runs("CJumpDialog 0"), 1);
      EXPECT_EQ(g_bJumpCancelled, 1);
      break;
    case 6:
      EXPECT_NE(g_pWalkMap, nullptr);
      break;
    case 9:
      EXPECT_GT(runGameFrames, 0) << "the run game ran, and Escape ended it";
      EXPECT_TRUE(m_pInput->IsMouseShown());
      break;
    case 10:
      EXPECT_TRUE(has("C_List_Second_Dlg 0"));
      EXPECT_TRUE(m_aPopups.empty()) << "no job chosen";
      break;
    case 14:
      ASSERT_NE(dynamic_cast<CSelRoomMap*>(g_pRoomMap), nullptr);
      EXPECT_EQ(dynamic_cast<CShopMap*>(g_pRoomMap), nullptr);
      EXPECT_GE(std::count_if(WorkSkillEffectCalls().begin(), WorkSkillEffectCalls().end(),
                              [](const WorkSkillEffectCall& c) { return c.skill == 1; }),
                1)
          << "the money bonus of the home square";
      break;
    case 19:
      ASSERT_FALSE(ShownMessages().empty()) << "work 0 has its message";
      EXPECT_EQ(ShownMessages().back().style, 7);
      break;
    case 20:
      EXPECT_TRUE(has("C_Train_UI 0"));
      break;
  }
  EXPECT_EQ(g_pCurGridDlg, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MainBoardSquareKinds, ::testing::Values(1, 2, 3, 4, 5, 6, 9, 10, 14, 19, 20));

}  // namespace

// Save slots and the autosave: a game played for a while comes back field by field,
// the header's bytes, interrupted and refused saves, and damaged slots that leave
// the running game as it was.
#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "PlayerTestSupport.h"
#include "event/CommandRunner.h"

namespace {

using datatest::B;
using Bytes = std::vector<std::uint8_t>;
using playertest::FieldList;
using playertest::Fields;

// A pass known by its name and its event folder.
CPass Pass(const std::string& name, const std::string& folder) {
  CPass pass;
  pass.m_strPass = name;
  pass.m_strEventFile = folder;
  return pass;
}

class SaveGame : public playertest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    plat::SetFixedTime(CTime(2004, 2, 3, 9, 5, 0).GetTime());
  }
  void TearDown() override {
    g_pMap = nullptr;
    g_FSGroup.GetAt(0)->m_nDir = 0;
    PlayerWorld::TearDown();
  }

  // The board: the player's piece on square 17 facing down-right, and the spirits
  // of the given records standing on the given squares (0: following the player).
  void PutOnBoard(std::initializer_list<std::pair<int, int>> spirits) {
    auto square = std::make_unique<ZRGrid>();
    square->m_nId = 17;
    m_Map.m_apGrid.push_back(std::move(square));
    m_Map.BuildPathGraph();
    CFloatSprite& piece = *g_FSGroup.GetAt(0);
    piece.m_qtCurGrid = m_Map.FindNodeBySquareId(17);
    piece.m_nDir = DIR_DOWNRIGHT;
    for (auto [record, owner] : spirits) m_Map.AddSpirit(record)->m_nOwner = owner;
    g_pMap = &m_Map;
  }

  CMainNpcData& p = g_MainNpc;
  CGameDoc m_Doc;
  CZRMap m_Map;

  // A run of play that touches every part of the record.
  void PlayAWhile() {
    p.SetName("Traveller");
    ASSERT_EQ(p.ChangeWork(2), 1);
    p.UpgradeWork();
    p.AddCard(36, 120, FALSE);
    p.AddCard(4, 0, FALSE);
    p.AddExp(300);
    p.AddUnit(24);
    p.AddUnit(21);
    p.AddUnit(3);
    p.m_aBag[CRoleCalcData::BAG_KIND3].m_aEntry[0].m_nExtra = 42;
    p.AddTool(2, FALSE);
    p.AddSpirit(0, nullptr);
    p.m_aPriest[0].m_nTurns = 3;
    p.AddSpirit(6, nullptr);
    std::vector<CChange_Paramater*> changes = {new CChange_Paramater("", PARAM_AFFECTION_C, 5),
                                               new CChange_Paramater("", PARAM_CHARM, 30)};
    p.ShowParamChanges(changes, FALSE);
    for (auto* c : changes) delete c;
    p.m_aPeople = {3, 9};
    p.m_aGirl = {22};
    p.m_astrNote[1] = "a note";
    p.m_strNpcText = "hello";
    p.m_nCurNpc = 23;
    p.m_nBout = 4;
    p.m_nThrowSteps = 5;
    p.m_nStoredValue = 9;
    p.m_nSavedWork = 7;
    p.m_nCurGridType = 4;
    p.m_nCurMV = 50;
    p.m_anExploreCount[0] = 1;
    p.m_anExploreCount[4] = 5;
    p.m_anExploreCount[2] = 3;
    p.m_nSpiritVisits = 2;
    p.m_nSpiritValue = 6;
    p.m_nThiefCount = 1;
    p.m_nHomeValue = 8;
    p.m_anSavedValue[5] = 11;
    p.m_abFirstVisit[2] = 0;
    p.m_aStartFlag = {1, 0, 1};
    p.m_strSavedName = "Old name";
    p.m_strLetter = "Dear friend";
    p.m_nLoopCount = 2;
    p.m_nNetWins = 3;
    p.m_nNetLosses = 1;
    p.m_fAttackMod = 0.25f;
    p.Recalc();
    p.m_anShopItem[3][2] = 99;
    p.m_anShopRate[5][0] = 1;
    p.m_aQuesBPool = {3, 1};
    p.m_aExplorePool = {2};
    p.m_aReplayEvent[0] = {{"A", 1}, {"B", 0}};
    p.m_aReplayEvent[4] = {{"C", 2}};
    p.m_strCurPassName = "Forest44";
    g_aPass = {Pass("Cave", "cave"), Pass("Forest44", "forest")};
    g_apNpcData[3]->AddLevel(12);
    g_apNpcData[3]->m_anSaved[0] = 7;
    g_apNpcData[4]->m_nCurHP = 1;
    g_apEventContent.push_back(std::make_unique<CEventContent>(CEventContent{1, 2, 3, 4}));
    auto work = std::make_unique<CWorkContent>();
    for (int i = 0; int* field : work->Fields()) *field = 100 + i++;
    g_apWorkContent.push_back(std::move(work));
    // Heard rumours: the kind named like text 383 keeps its texts, the others their subjects.
    g_aHearsayKind[1].m_strName = "Tales";
    g_aHearsayKind[1].AddHearsay("harbour", "a ship came");
    g_aHearsayKind[1].AddHearsay("harbour", "a ship came");
    g_aHearsayKind[1].AddHearsay("an inn", "the cook left");
    g_aHearsayKind[3].m_strName = "Places";
    g_aHearsayKind[3].AddHearsay("the well", "");
    g_aHearsayKind[3].AddHearsay("a tower", "");
    // The events' flags and the switches named in the pools' switch tests come back
    // with the game; the pass's events from the pass's folder.
    playertest::WriteEventFolder(m_Dir.Path(), "ALL", {{"a", "ga"}, {"b", "ga"}, {"c", "gc"}});
    ASSERT_TRUE(g_AllEventPool.LoadEventFromOneDir("ALL"));
    playertest::SetPoolFlags(g_AllEventPool, {1, 0, 1});
    g_AllEventPool.m_apTestSwitch = SwitchTests({{7, 8}, {9}});
    g_Switch[7] = 1;
    g_Switch[9] = 200;
    playertest::WriteEventFolder(m_Dir.Path(), "forest", {{"f1", "g1"}, {"f2", "g2"}});
    ASSERT_TRUE(g_PassEventPool.LoadEventFromOneDir("forest"));
    playertest::SetPoolFlags(g_PassEventPool, {0, 1});
    g_strPendingPass = "Cave";
    // The board: the player's piece and two spirits.
    PutOnBoard({{2, 0}, {5, 40}});
  }

  // Another game in progress, that a failed load must leave as it is.
  void PlaySomethingElse() {
    m_Doc.NewGameData(0);
    p.SetName("Other");
    p.AddCard(12, 50, FALSE);
    g_strPendingPass = "Elsewhere";
    g_aHearsayKind[0].AddHearsay("other", "rumour");
    g_aHearsayKind[1].RemoveAll();
    g_Switch[7] = 0;
    g_Switch[9] = 1;
    g_PassEventPool.Clear();
    m_Doc.m_aSpiritLoadInfo = {{1, 1}};
    g_pMap = nullptr;
  }

  static Bytes FileBytes(const std::string& path) {
    Bytes b;
    plat::ReadWholeFile(path, b);
    return b;
  }
  static void PutFile(const std::string& path, const Bytes& b) {
    plat::CreateFolder(".\\save");
    ASSERT_TRUE(plat::WriteFileAtomic(path, b));
  }
  std::vector<std::string> SaveFolder() const { return plat::ListDirectory("save\\*"); }
  // Switch-test lists whose entries refer to these switches.
  static std::vector<std::unique_ptr<CTestSwitch>> SwitchTests(std::initializer_list<std::vector<int>> lists) {
    std::vector<std::unique_ptr<CTestSwitch>> tests;
    for (const auto& switches : lists) {
      tests.push_back(std::make_unique<CTestSwitch>());
      for (int s : switches) {
        CSwitch entry;
        entry.m_pnSwitch = &g_Switch[s];
        tests.back()->push_back(entry);
      }
    }
    return tests;
  }
};

TEST_F(SaveGame, APlayedGameComesBackFieldByField) {
  PlayAWhile();
  ASSERT_TRUE(m_Doc.SaveGame(0));
  const FieldList saved = Fields(p);
  PlaySomethingElse();
  ASSERT_NE(Fields(p), saved);
  playertest::ClearScreenLogs();
  p.m_bShowWelcome = p.m_bShowHelp = 1;  // as a new game leaves them

  ASSERT_TRUE(m_Doc.LoadGame(0));
  playertest::ExpectSameFields(saved, Fields(p));
  // A loaded game is no new game: the board shows neither the welcome nor the help.
  EXPECT_EQ(p.m_bShowWelcome, 0);
  EXPECT_EQ(p.m_bShowHelp, 0);
  EXPECT_EQ(p.m_nPieceSquare, 17);
  EXPECT_EQ(p.m_nPieceState, 3);
  EXPECT_EQ(g_strPendingPass, "Cave");
  EXPECT_EQ(m_Doc.m_aSpiritLoadInfo, (std::vector<CSpiritLoadInfo>{{2, 0}, {5, 40}}));
  EXPECT_EQ(g_bPassEventsRestored, 1);
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_TRUE(CardScreenLog().empty());
  // The record stores nothing it cannot give back: saving again writes the same bytes.
  const Bytes first = FileBytes(".\\save\\sav0.sav");
  g_pMap = &m_Map;
  ASSERT_TRUE(m_Doc.SaveGame(0));
  EXPECT_EQ(FileBytes(".\\save\\sav0.sav"), first);
}

TEST_F(SaveGame, TheHeaderByteForByte) {
  p.m_strTitle = "Clerk";
  p.m_strCurPassName = "Pass44";
  p.m_nPassType = 2;
  ASSERT_TRUE(m_Doc.SaveGame(4));
  const Bytes expected = B().i32(1).i32(2).ar("Hero").ar("Clerk").ar("Pass").i32(13).i32s({2004, 2, 3, 9, 5}).get();
  const Bytes file = FileBytes(".\\save\\sav4.sav");
  ASSERT_GE(file.size(), expected.size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_EQ(m_Doc.m_strVersion, "VersionNum 1.0.0");

  CSaveHeader h;
  EXPECT_EQ(m_Doc.ReadSaveHeader(4, &h), 1);
  EXPECT_EQ(h.m_nVersion, 1);
  EXPECT_EQ(h.m_strName, "Hero");
  EXPECT_EQ(h.m_nHour, 9);
  EXPECT_EQ(h.m_nMinute, 5);
}

// A slot written field by field in the file's order, with a distinct value in each
// field: loading puts every value into its own member, and saving the loaded game
// writes the same player record, spirits and pending pass again.
TEST_F(SaveGame, ASlotWrittenFieldByFieldLoadsAndSavesTheSameBytes) {
  const std::size_t skills = g_ZR5Data.m_apWorkSkill.size();
  const Bytes header = B().i32(1).i32(0).ar("H").ar("T").ar("P").i32(13).i32s({2004, 2, 3, 9, 5}).get();
  B body;
  body.f32(0.5f).f32(-0.5f).f32(2.0f);                          // modifiers and affection factor
  body.i32(1).i32s({6, 3, 0});                                  // one spirit effect: type, turns, started
  body.ar("Loaded").i16(2).i32(300).i32(250).i32(120).i16(40);  // name, work, exp, HP, MV
  body.i32s({501, 502, 503, 504, 50005});                       // the four attributes and money
  body.i32s({9, 7, 21, 11, 4, 6});                              // extra, saved work, week, stored, steps, bout
  body.ar("n0").ar("n1").ar("n2").ar("n3");                     // notes
  body.i32s({122, 125, 123, 124});                              // affection of persons 22, 25, 23, 24
  body.i32(24).ar("npc text").i32(5);                           // person, text, square type
  body.i32(2).i16(6).i16(150).i16(3).i16(36).i16(20).i16(-2);   // cards
  body.i32(2).i16(1).i16(0);                                    // deck
  body.i32s({1, 0, 1, 0, 1});                                   // fight slots
  body.i32(1).i32(22).i32(2).i32s({3, 9});                      // girls, people
  body.ar("Forest");
  body.i32(36);
  for (int w = 0; w < 36; ++w) body.u8(w == 0 ? 1 : w == 2 ? 2 : w == 7 ? 4 : 0).i32(w <= 2 || w == 7 ? 1 : 0);
  body.i32(50);
  for (int n = 0; n < 50; ++n)
    body.i16(static_cast<std::int16_t>(n)).i16(n == 3 ? 4 : 0).i32(10 + n).i32s({n, 0, 0, 7});
  body.i32(1).i32s({4, 20});           // bag 0: count, id
  body.i32(1).i32s({2, 24});           // bag 1
  body.i32(1).i32s({1, 30, 77});       // bag 2: count, id, extra
  body.i32(1).i32s({3, 2});            // tools: count, kind
  body.i32s({8, 11, 12, 15, 13, 14});  // spirit visits, counters 1, 2, 5, 3, 4
  body.i32(1).ar("journal line");
  body.i16(3).i32(17);  // piece state and square
  body.i32(-1).i32(6);  // no active spirit, its value
  for (int r = 0; r < 6; ++r) {
    body.i32(2);
    for (int i = 0; i < 50; ++i) body.i32(10 + i).i32(100 * r + i);  // percent, item
  }
  body.i32(1).i32s({1, 2, 3, 4});  // event contents
  body.i32(1);
  for (int i = 0; i < 13; ++i) body.i32(100 + i);               // work contents
  body.i32(1).i32(2).i32(2).i32s({3, 1}).i32(0).i32(1).i32(5);  // explore, bank B, bank C, work events
  for (int k = 0; k < HEARSAY_KINDS; ++k) {
    if (k == 1) body.ar("Tales").i32(1).ar("b").i32(2).ar("first").ar("second");
    else if (k == 2) body.ar("Places").i32(1).ar("a place");
    else body.ar("").i32(0);
  }
  body.i32(static_cast<int>(skills));
  for (std::size_t s = 0; s < skills; ++s)
    body.i32(s == 2 ? 1 : 0).i32(s == 2 || s == 9 ? 1 : 0).u8(s == 2 ? 2 : s == 9 ? 3 : 0);
  body.i32(1).i32(8);                                      // thief counter, home value
  // The common events: list 0 holds a (with its alternative b) and c, the other six
  // lists are empty; one switch test of two. The pass's events: f1 and f2 in list 0.
  body.i32(2).i32s({1, 1, 0}).i32s({1, 0}).i32s({0, 0, 0, 0, 0, 0}).i32(1).i32(2).i32s({1, 0});
  body.i32(2).i32s({0, 0}).i32s({1, 0}).i32s({0, 0, 0, 0, 0, 0}).i32(0);
  body.i32s({31, 32, 33, 34, 35, 36}).i32s({1, 0, 1, 1});  // saved values, first visits
  body.i32(3).i32s({1, 0, 1});                             // start flags
  body.ar("Old name").ar("Dear friend").i32(2);            // saved name, letter, loops
  body.i32(2).i32s({1, 0});
  for (int l = 1; l < CMainNpcData::REPLAY_FOLDERS; ++l) body.i32(0);
  body.i32s({3, 1});                    // online wins and losses
  body.i32(1).i32s({2, 0}).ar("Cave");  // board spirits, pending pass
  Bytes file = header;
  file.insert(file.end(), body.get().begin(), body.get().end());
  PutFile(".\\save\\sav5.sav", file);
  g_aPass = {Pass("Forest", "forest")};
  playertest::WriteEventFolder(m_Dir.Path(), "ALL", {{"a", "ga"}, {"b", "ga"}, {"c", "gc"}});
  ASSERT_TRUE(g_AllEventPool.LoadEventFromOneDir("ALL"));
  g_AllEventPool.m_apTestSwitch = SwitchTests({{4, 5}});
  playertest::WriteEventFolder(m_Dir.Path(), "forest", {{"f1", "g1"}, {"f2", "g2"}});
  g_Switch[5] = 1;

  ASSERT_TRUE(m_Doc.LoadGame(5));
  EXPECT_EQ(p.m_fAttackMod, 0.5f);
  EXPECT_EQ(p.m_fDefenceMod, -0.5f);
  EXPECT_EQ(p.m_fAffectionRate, 2.0f);
  ASSERT_EQ(p.m_aPriest.size(), 1u);
  EXPECT_EQ(p.m_aPriest[0].m_nType, 6);
  EXPECT_EQ(p.m_aPriest[0].m_nTurns, 3);
  EXPECT_EQ(p.GetName(), "Loaded");
  EXPECT_EQ(p.GetIndex(), 2);
  EXPECT_EQ(p.GetWorkLevel(2), 2);
  EXPECT_EQ(p.GetWorkLevel(7), 4);
  EXPECT_EQ(p.GetExp(), 300);
  EXPECT_EQ(p.GetMaxHP(), 250);
  EXPECT_EQ(p.GetCurHP(), 120);
  EXPECT_EQ(p.GetCurMV(), 40);
  EXPECT_EQ((std::vector<int>{p.GetReputation(), p.GetIntelligence(), p.GetStamina(), p.GetCharm(), p.GetMoney()}),
            (std::vector<int>{501, 502, 503, 504, 50005}));
  EXPECT_EQ(
      (std::vector<int>{p.m_nExtraParam, p.m_nSavedWork, p.m_nWeek, p.m_nStoredValue, p.m_nThrowSteps, p.m_nBout}),
      (std::vector<int>{9, 7, 21, 11, 4, 6}));
  EXPECT_EQ(p.m_astrNote[3], "n3");
  EXPECT_EQ(*p.GetParam(PARAM_AFFECTION_A), 122);
  EXPECT_EQ(*p.GetParam(PARAM_AFFECTION_B), 124);
  EXPECT_EQ(*p.GetParam(PARAM_AFFECTION_C), 123);
  EXPECT_EQ(*p.GetParam(PARAM_AFFECTION_D), 125);
  EXPECT_EQ(p.m_nCurNpc, 24);
  EXPECT_EQ(p.m_strNpcText, "npc text");
  EXPECT_EQ(p.m_nCurGridType, 5);
  ASSERT_EQ(p.m_aCard.size(), 2u);
  EXPECT_EQ(p.m_aCard[1].GetCardIndex(), 36);
  EXPECT_EQ(p.m_aCard[1].GetExp(), 20);
  EXPECT_EQ(p.m_aCard[1].GetExtra(), -2);
  EXPECT_EQ(p.m_aDeck, (std::vector<WORD>{1, 0}));
  EXPECT_EQ(p.m_anFightSlot[4], 1);
  EXPECT_EQ(p.m_aPeople, (std::vector<int>{3, 9}));
  EXPECT_EQ(p.m_strCurPassName, "Forest");
  EXPECT_EQ(g_apNpcData[3]->GetLevel(), 4);
  EXPECT_EQ(g_apNpcData[3]->GetCurHP(), 13);
  EXPECT_EQ(g_apNpcData[3]->m_anSaved[0], 3);
  EXPECT_EQ(p.m_aBag[CRoleCalcData::BAG_KIND3].m_aEntry[0].m_nExtra, 77);
  EXPECT_EQ(p.m_aBag[CRoleCalcData::BAG_TOOL].m_aEntry[0].m_nId, 2);
  EXPECT_EQ(p.m_aBag[CRoleCalcData::BAG_TOOL].m_aEntry[0].m_nCount, 3);
  EXPECT_EQ(p.m_nSpiritVisits, 8);
  EXPECT_EQ(std::vector<int>(p.m_anExploreCount, p.m_anExploreCount + 5), (std::vector<int>{11, 12, 13, 14, 15}));
  EXPECT_EQ(p.m_astrJournal, (std::vector<std::string>{"journal line"}));
  EXPECT_EQ(p.m_nPieceState, 3);
  EXPECT_EQ(p.m_nPieceSquare, 17);
  EXPECT_EQ(p.m_nSpiritValue, 6);
  EXPECT_EQ(p.m_anShopRate[5][49], 59);
  EXPECT_EQ(p.m_anShopItem[5][49], 549);
  EXPECT_EQ(p.m_aExplorePool, (std::vector<int>{2}));
  EXPECT_EQ(p.m_aQuesBPool, (std::vector<int>{3, 1}));
  EXPECT_TRUE(p.m_aQuesCPool.empty());
  EXPECT_EQ(p.m_aWorkEventPool, (std::vector<int>{5}));
  EXPECT_EQ(g_aHearsayKind[1].m_strName, "Tales");
  EXPECT_EQ(*g_aHearsayKind[1].GetList(""), (std::vector<std::string>{"b"}));
  EXPECT_EQ(*g_aHearsayKind[1].GetList("b"), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(*g_aHearsayKind[2].GetList(""), (std::vector<std::string>{"a place"}));
  EXPECT_EQ(g_aHearsayKind[2].GetList("a place"), nullptr);
  EXPECT_EQ(g_Switch[4], 1);
  EXPECT_EQ(g_Switch[5], 0);
  EXPECT_EQ(p.m_aWorkSkillData[9]->m_bActive, 1);
  EXPECT_EQ(p.m_aWorkSkillData[9]->m_byLevel, 3);
  EXPECT_EQ(p.m_nThiefCount, 1);
  EXPECT_EQ(p.m_nHomeValue, 8);
  EXPECT_EQ(playertest::PoolFlags(g_AllEventPool), (std::vector<std::string>{"a=1", "b=0", "c=1"}));
  EXPECT_EQ(playertest::PoolFlags(g_PassEventPool), (std::vector<std::string>{"f1=0", "f2=1"}));
  EXPECT_EQ(p.m_anSavedValue[5], 36);
  EXPECT_EQ(p.m_abFirstVisit[1], 0);
  EXPECT_EQ(p.m_strSavedName, "Old name");
  EXPECT_EQ(p.m_strLetter, "Dear friend");
  EXPECT_EQ(p.m_nLoopCount, 2);
  ASSERT_EQ(p.m_aReplayEvent[0].size(), 2u);
  EXPECT_EQ(p.m_aReplayEvent[0][0].m_nState, 1);
  EXPECT_EQ(p.m_nNetWins, 3);
  EXPECT_EQ(p.m_nNetLosses, 1);
  EXPECT_EQ(m_Doc.m_aSpiritLoadInfo, (std::vector<CSpiritLoadInfo>{{2, 0}}));
  EXPECT_EQ(g_strPendingPass, "Cave");

  // The board as the loaded game left it: the piece on square 17 and spirit 2 on the player.
  PutOnBoard({{2, 0}});
  ASSERT_TRUE(m_Doc.SaveGame(6));
  const Bytes saved = FileBytes(".\\save\\sav6.sav");
  ASSERT_GE(saved.size(), body.get().size());
  EXPECT_EQ(Bytes(saved.end() - static_cast<std::ptrdiff_t>(body.get().size()), saved.end()), body.get());
}

TEST_F(SaveGame, TrailingFoursLeaveThePassName) {
  const struct {
    const char* name;
    const char* stored;
  } cases[] = {{"Pass44", "Pass"}, {"444", ""}, {"Pa4ss", "Pa4ss"}, {"4a4", "4a"}};
  for (const auto& c : cases) {
    p.m_strCurPassName = c.name;
    ASSERT_TRUE(m_Doc.SaveGame(-1));
    CSaveHeader h;
    ASSERT_EQ(m_Doc.ReadSaveHeader(-1, &h), 1);
    EXPECT_EQ(h.m_strPassName, c.stored) << c.name;
  }
  EXPECT_TRUE(plat::FileExists(".\\save\\AutoSave.sav"));
}

TEST_F(SaveGame, HeadersOfMissingAndShortSlots) {
  CSaveHeader h;
  h.m_nVersion = 5;
  EXPECT_EQ(m_Doc.ReadSaveHeader(5, &h), 0);
  EXPECT_EQ(h.m_nVersion, 0);
  EXPECT_EQ(m_Doc.ReadSaveHeader(5, nullptr), 0);
  PutFile(".\\save\\sav6.sav", B().i32(1).i32(2).ar("Hero").get());
  EXPECT_EQ(m_Doc.ReadSaveHeader(6, &h), 1);
  EXPECT_EQ(h.m_nVersion, 0);
  EXPECT_NE(m_Dir.Log().find("Read file .\\save\\sav6.sav error:CArchiveException::endOfFile"), std::string::npos);
}

TEST_F(SaveGame, AnInterruptedSaveLeavesThePreviousSlotWhole) {
  PlayAWhile();
  ASSERT_TRUE(m_Doc.SaveGame(0));
  const Bytes before = FileBytes(".\\save\\sav0.sav");
  const Bytes globalBefore = FileBytes("save\\Golbal.sav");
  const FieldList saved = Fields(p);

  p.SetName("Changed");
  p.AddCard(30, 0, FALSE);
  plat::SetAtomicWriteFault(200);
  EXPECT_FALSE(m_Doc.SaveGame(0));
  plat::SetAtomicWriteFault(-1);
  EXPECT_NE(m_Dir.Log().find("Save file save\\Golbal.sav error:the file could not be written; the old one is kept\n"
                             "Save file .\\save\\sav0.sav error:the file could not be written; the old one is kept\n"),
            std::string::npos);
  EXPECT_EQ(FileBytes(".\\save\\sav0.sav"), before);
  EXPECT_EQ(FileBytes("save\\Golbal.sav"), globalBefore);
  EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"Golbal.sav", "sav0.sav"}));  // no temporary file left

  PlaySomethingElse();
  ASSERT_TRUE(m_Doc.LoadGame(0));
  playertest::ExpectSameFields(saved, Fields(p));
}

// A save cut off by a crash leaves its temporary file; the next start removes those
// of the save folder's own files that are older than itself, and nothing else.
TEST_F(SaveGame, TemporaryFilesOfCutOffSavesGoWhenTheSaveFolderIsOpenedAgain) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(plat::CreateFolder(".\\save"));
  const auto hostFile = [this](const std::string& name, fs::file_time_type::duration age) {
    const fs::path host = m_Dir.Host("save/" + name);
    fixtures::WriteHostFile(host.string(), Bytes{1, 2, 3});
    fs::last_write_time(host, fs::file_time_type::clock::now() - age);
  };
  const auto hour = std::chrono::hours(1);
  for (const char* cutOff : {".Golbal.sav.Ab12Cd", ".sav3.sav.x9Y8z7", ".AUTOSAVE.SAV.000000"}) hostFile(cutOff, hour);
  const std::vector<std::string> kept = {
      ".AutoSave.sav.Qq1Qq1",  // written after the start: another write may still be at it
      ".notes.txt.abcdef",     // not a file the game saves
      ".Golbal.sav.damaged",   // not six characters
      ".Golbal.sav.ab-12c",    // not letters and digits
      "Golbal.sav.Ab12Cd",     // no leading dot
      ".savX.sav.Ab12Cd",      // not a slot number
  };
  for (const std::string& name : kept) hostFile(name, name == kept.front() ? -hour : hour);
  ASSERT_TRUE(plat::CreateFolder("save\\.sav1.sav.zzzzzz"));  // a folder, not a file

  m_Doc.Init();  // the start opens the save folder for the collection file
  std::vector<std::string> expected = kept;
  expected.push_back(".sav1.sav.zzzzzz");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> left = SaveFolder();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
  EXPECT_NE(m_Dir.Log().find("Removed 3 unfinished save file(s) of an earlier run"), std::string::npos);
}

TEST_F(SaveGame, ReadOnlySlotsAreClearedAndMissingFoldersCreated) {
  ASSERT_FALSE(plat::DirectoryExists("save"));
  ASSERT_TRUE(m_Doc.SaveGame(2));
  ASSERT_TRUE(plat::SetReadOnly(".\\save\\sav2.sav", true));
  p.SetName("Second");
  ASSERT_TRUE(m_Doc.SaveGame(2));
  EXPECT_FALSE(plat::IsReadOnly(".\\save\\sav2.sav"));
  CSaveHeader h;
  m_Doc.ReadSaveHeader(2, &h);
  EXPECT_EQ(h.m_strName, "Second");
}

TEST_F(SaveGame, AReadOnlyFileBehindALinkedSlotKeepsItsMode) {
  fixtures::WriteHostFile(m_Dir.Host("elsewhere.txt"), Bytes{1, 2, 3});
  ASSERT_TRUE(plat::SetReadOnly("elsewhere.txt", true));
  ASSERT_TRUE(plat::CreateFolder(".\\save"));
  ASSERT_EQ(symlink(m_Dir.Host("elsewhere.txt").c_str(), m_Dir.Host("save/sav3.sav").c_str()), 0);
  EXPECT_FALSE(m_Doc.SaveGame(3));
  EXPECT_TRUE(plat::IsReadOnly("elsewhere.txt"));
  EXPECT_EQ(FileBytes("elsewhere.txt"), (Bytes{1, 2, 3}));
}

TEST_F(SaveGame, ASaveThatCannotBeWrittenSaysSo) {
  // A file where the save folder should be: neither the folder nor the slot can be made.
  fixtures::WriteHostFile(m_Dir.Host("save"), Bytes{1, 2, 3});
  EXPECT_FALSE(m_Doc.SaveGame(0));
  EXPECT_FALSE(m_Doc.SaveGlobal());
  EXPECT_EQ(FileBytes("save"), (Bytes{1, 2, 3}));
  EXPECT_NE(m_Dir.Log().find("Save file .\\save\\sav0.sav error:the file could not be written"), std::string::npos);
}

TEST_F(SaveGame, ASaveWhoseCollectionFileCannotBeWrittenFails) {
  // A folder where the collection file should be: the slot is written, the save is not whole.
  ASSERT_TRUE(plat::CreateFolder(".\\save") && plat::CreateFolder("save\\Golbal.sav"));
  EXPECT_FALSE(m_Doc.SaveGame(1));
  EXPECT_TRUE(plat::FileExists(".\\save\\sav1.sav"));
  EXPECT_NE(m_Dir.Log().find("Save file save\\Golbal.sav error:the file could not be written"), std::string::npos);
  EXPECT_EQ(m_Dir.Log().find("sav1.sav error"), std::string::npos);
}

TEST_F(SaveGame, LoadingRestartsSpiritsRepairsValuesAndReloadsThePass) {
  p.m_strCurPassName = "Forest";
  g_aPass = {Pass("Forest", "open")};
  g_aHidePass = {Pass("Forest", "hidden")};
  playertest::WriteEventFolder(m_Dir.Path(), "open", {{"in the open pass", ""}});
  playertest::WriteEventFolder(m_Dir.Path(), "hidden", {{"in the hidden pass", ""}});
  p.AddSpirit(0, nullptr);
  p.m_aPriest[0].m_nTurns = 5;
  p.m_aPriest[0].m_bStarted = 1;
  p.AddSpirit(1, nullptr);
  p.m_aPriest[1].m_bStarted = 1;
  p.m_anFightSlot[0] = 30;
  p.m_anFightSlot[1] = -1;
  p.m_anFightSlot[2] = 29;
  p.m_apWorkData[5]->m_byLevel = 5;
  p.m_apWorkData[6]->m_byLevel = 4;
  ASSERT_TRUE(m_Doc.SaveGame(3));
  CMainProc board;
  board.m_bDieControl = 1;
  g_pMainProc = &board;
  ASSERT_TRUE(m_Doc.LoadGame(3));
  ASSERT_EQ(p.m_aPriest.size(), 2u);
  EXPECT_EQ(p.m_aPriest[0].m_nTurns, 4);
  EXPECT_EQ(p.m_aPriest[0].m_bStarted, 0);
  EXPECT_EQ(p.m_aPriest[1].m_nTurns, 7);
  EXPECT_EQ(p.m_aPriest[1].m_bStarted, 0);
  EXPECT_EQ(board.m_bDieControl, 0);
  EXPECT_EQ(std::vector<int>(p.m_anFightSlot, p.m_anFightSlot + 3), (std::vector<int>{0, 0, 29}));
  EXPECT_EQ(p.GetWorkLevel(5), 3);
  EXPECT_EQ(p.GetWorkLevel(6), 4);
  // Hidden passes are looked up first.
  EXPECT_EQ(playertest::PoolFlags(g_PassEventPool), (std::vector<std::string>{"in the hidden pass=1"}));
}

// An item count read from a save is cut to what an entry holds, and a negative
// one to none: every bag, the tool bag too.
TEST_F(SaveGame, ItemCountsAreCutToWhatAnEntryHolds) {
  const int counts[] = {INT_MAX, -5, 7};
  for (CUnitBag& bag : p.m_aBag) {
    bag.m_nCount = 3;
    for (int i = 0; i < 3; ++i) bag.m_aEntry[i] = {i + 1, counts[i], 0};
  }
  ASSERT_TRUE(m_Doc.SaveGame(3));
  ASSERT_TRUE(m_Doc.LoadGame(3));
  for (const CUnitBag& bag : p.m_aBag) {
    ASSERT_EQ(bag.m_nCount, 3);
    EXPECT_EQ(bag.m_aEntry[0].m_nCount, CUnitEntry::MAX_COUNT);
    EXPECT_EQ(bag.m_aEntry[1].m_nCount, 0);
    EXPECT_EQ(bag.m_aEntry[2].m_nCount, 7);
  }
}

// Switches come back through the switch tests of the common pool; the other switches
// and the variables keep the values they have when the game is loaded, and a load
// that fails puts back what the switch tests had changed.
TEST_F(SaveGame, SwitchTestsBringTheirSwitchesBackAndVariablesStay) {
  g_AllEventPool.m_apTestSwitch = SwitchTests({{3, 4}});
  g_Switch[3] = 1;
  g_Switch[10] = 1;
  g_fVariable[2] = 2.5f;
  ASSERT_TRUE(m_Doc.SaveGame(1));
  g_Switch[3] = 0;
  g_Switch[4] = 1;
  g_Switch[10] = 0;
  g_fVariable[2] = 0.5f;
  ASSERT_TRUE(m_Doc.LoadGame(1));
  EXPECT_EQ(g_Switch[3], 1);
  EXPECT_EQ(g_Switch[4], 0);
  EXPECT_EQ(g_Switch[10], 0);
  EXPECT_EQ(g_fVariable[2], 0.5f);

  Bytes cut = FileBytes(".\\save\\sav1.sav");
  cut.resize(cut.size() - 3);  // into the pending pass, read after the player record
  PutFile(".\\save\\sav2.sav", cut);
  g_Switch[3] = 0;
  g_Switch[4] = 1;
  EXPECT_FALSE(m_Doc.LoadGame(2));
  EXPECT_EQ(g_Switch[3], 0);
  EXPECT_EQ(g_Switch[4], 1);

  // A new game clears the switches and keeps the variables.
  m_Doc.NewGameData(0);
  EXPECT_EQ(g_Switch[4], 0);
  EXPECT_EQ(g_fVariable[2], 0.5f);
}

// The title screen loads a slot into the player as the program started, never reset:
// the load is what fills the replay folders' events as well as their names.
TEST_F(SaveGame, ALoadAtStartLoadsTheReplayEvents) {
  support::SetResString(906, "First replay");
  support::SetResString(907, "end of replays");
  support::SetResString(1007, "end of replays");
  p.~CMainNpcData();
  new (&p) CMainNpcData();
  p.Reset(0);
  p.m_aReplayEvent[0][0].m_nState = 2;
  ASSERT_TRUE(m_Doc.SaveGame(0));

  p.~CMainNpcData();
  new (&p) CMainNpcData();
  ASSERT_TRUE(m_Doc.LoadGame(0));
  for (int i = 0; i < CMainNpcData::REPLAY_FOLDERS; ++i)
    EXPECT_EQ(playertest::PoolFlags(p.m_aReplayPool[i]),
              (std::vector<std::string>{std::string("Replay ") + fixtures::kReplayFolders[i] + "=1"}));
  ASSERT_EQ(p.m_aReplayEvent[0].size(), 1u);
  EXPECT_EQ(p.m_aReplayEvent[0][0].m_strName, "First replay");
  EXPECT_EQ(p.m_aReplayEvent[0][0].m_nState, 2);
}

TEST_F(SaveGame, FewerOpponentsThanTheTableDropTheFirstOnes) {
  g_apNpcData.resize(40);
  g_apNpcData[0]->SetLevel(33);
  ASSERT_TRUE(m_Doc.SaveGame(0));
  PlaySomethingElse();
  ASSERT_EQ(g_apNpcData.size(), 50u);
  ASSERT_TRUE(m_Doc.LoadGame(0));
  EXPECT_NE(m_Dir.Log().find("CMainNpcData::SerializeData() Error::nSize:40,g_apNpcData.GetSize ()=50"),
            std::string::npos);
  ASSERT_EQ(g_apNpcData.size(), 40u);
  EXPECT_EQ(g_apNpcData[0]->GetLevel(), 33);
  EXPECT_EQ(g_apNpcData[39]->GetIndex(), 39);
}

// A load makes the draws of the game's own load and no more (the player's reset
// draws one number per shop row), so a seeded sequence goes on from the same place.
TEST_F(SaveGame, ALoadDrawsOnlyTheShopRowsRandomNumbers) {
  PlayAWhile();
  ASSERT_TRUE(m_Doc.SaveGame(2));
  plat::srand(4242);
  for (int row = 0; row < CMainNpcData::SHOP_ROWS; ++row) plat::rand();
  const int expected[3] = {plat::rand(), plat::rand(), plat::rand()};
  plat::srand(4242);
  ASSERT_TRUE(m_Doc.LoadGame(2));
  EXPECT_EQ((std::vector<int>{plat::rand(), plat::rand(), plat::rand()}),
            std::vector<int>(expected, expected + 3));
}

// Only the opponent count stops a load: a current work outside the works table
// loads, and the work operations refuse that work by themselves.
TEST_F(SaveGame, ASaveWhoseWorkIsOutsideTheTableLoads) {
  PlayAWhile();
  p.m_nIndex = 200;
  ASSERT_TRUE(m_Doc.SaveGame(4));
  PlaySomethingElse();
  ShownMessages().clear();
  ASSERT_TRUE(m_Doc.LoadGame(4));
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_EQ(p.GetIndex(), 200);
  EXPECT_EQ(p.GetName(), "Traveller");
  EXPECT_TRUE(p.HasCard(36));
  EXPECT_EQ(g_strPendingPass, "Cave");
  EXPECT_EQ(p.GetWorkLevel(200), 0);
  EXPECT_EQ(p.ChangeWork(200), 0);
  EXPECT_EQ(p.UpgradeWork(), 0);
  EXPECT_EQ(p.ChangeWork(2), 1) << "another work can be taken up";
}

// What a slot may hold is one rule: the lists' check and the load agree on every
// slot, at each limit and one past it, as a fresh run finds them (the opponents as
// many as the table). A slot one past a table's limit is written where the table
// was one longer.
TEST_F(SaveGame, TheListsAndTheLoadAgreeAtEveryLimit) {
  const std::size_t works = g_ZR5Data.m_apWork.size(), npcs = g_ZR5Data.m_apNpcInfor.size();
  const auto longerTables = [](std::size_t moreWorks, std::size_t moreNpcs) {
    for (std::size_t i = 0; i < moreWorks; ++i) g_ZR5Data.m_apWork.push_back(std::make_unique<CWorkInfor>());
    for (std::size_t i = 0; i < moreNpcs; ++i) g_ZR5Data.m_apNpcInfor.push_back(std::make_unique<CNpcInfor>());
    g_MainNpc.Reset(0);
  };
  const auto opponents = [](std::size_t n) {
    while (g_apNpcData.size() < n) g_apNpcData.push_back(std::make_unique<CNpcData>());
  };
  const auto fullBag = [this] {
    CUnitBag& bag = p.m_aBag[CRoleCalcData::BAG_KIND3];
    bag.m_nCount = CUnitBag::MAX_ENTRIES;
    for (int i = 0; i < CUnitBag::MAX_ENTRIES; ++i) bag.m_aEntry[i] = {i, 1, 7};
  };
  const struct {
    const char* what;
    std::function<void()> play;
    std::int32_t week;  // the record's week as the slot holds it
    bool whole;
  } cases[] = {
      {"the week of a game", [] {}, 17, true},
      {"the record's week damaged", [] {}, -5, false},
      {"the record's lowest week", [] {}, 0, true},
      {"as many works as the table", [] {}, 17, true},
      {"a work more than the table", [&] { longerTables(1, 0); }, 17, false},
      {"twice the table's opponents", [&] { opponents(2 * npcs); }, 17, true},
      {"one opponent more", [&] { longerTables(0, 1), opponents(2 * npcs + 1); }, 17, false},
      {"a bag of 99", fullBag, 17, true},
      {"the last spirit type", [this] { p.AddSpirit(CMainNpcData::SPIRIT_TYPES - 1, nullptr); }, 17, true},
      {"a full shop row", [this] { p.m_anShopItemCount[5] = CMainNpcData::SHOP_ITEMS; }, 17, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_apNpcData.resize(npcs);
    p.Reset(0);
    c.play();
    p.m_nSavedWork = 0x5A5A5A;  // just before the record's week
    p.m_nWeek = 17;
    ASSERT_TRUE(m_Doc.SaveGame(6));
    // A fresh run: the tables as they are, as many opponents as the table.
    g_ZR5Data.m_apWork.resize(works);
    g_ZR5Data.m_apNpcInfor.resize(npcs);
    g_apNpcData.resize(npcs);
    Bytes file = FileBytes(".\\save\\sav6.sav");
    const Bytes before = B().i32(0x5A5A5A).i32(17).get();
    const auto at = std::search(file.begin(), file.end(), before.begin(), before.end());
    ASSERT_NE(at, file.end());
    std::memcpy(&*(at + 4), &c.week, 4);
    PutFile(".\\save\\sav6.sav", file);

    CSaveHeader listed;
    ASSERT_EQ(m_Doc.ReadSaveHeader(6, &listed), 1);
    PlaySomethingElse();
    ShownMessages().clear();
    const bool loaded = m_Doc.LoadGame(6);
    EXPECT_EQ(!listed.m_bDamaged, c.whole) << m_Dir.Log();
    EXPECT_EQ(loaded, c.whole) << m_Dir.Log();
    EXPECT_EQ(ShownMessages().size(), c.whole ? 0u : 1u);
    if (!loaded) continue;
    EXPECT_EQ(p.m_nWeek, c.week);
    // The game's next save of what it loaded is listed as whole and loads again.
    ASSERT_TRUE(m_Doc.SaveGame(6));
    ASSERT_EQ(m_Doc.ReadSaveHeader(6, &listed), 1);
    EXPECT_FALSE(listed.m_bDamaged);
    EXPECT_TRUE(m_Doc.LoadGame(6));
  }
}

// A game at every limit the game can reach is written so that it loads in a fresh
// run: a full bag, the last spirit type, full shop rows, and more opponents than a
// slot may hold (persons the maps met that the table does not hold, after a slot
// of twice the table's opponents was loaded): the writer leaves the last of them out.
TEST_F(SaveGame, AGameAtItsLimitsIsListedWholeAndLoads) {
  const std::size_t npcs = g_ZR5Data.m_apNpcInfor.size();
  CUnitBag& bag = p.m_aBag[CRoleCalcData::BAG_KIND0];
  bag.m_nCount = CUnitBag::MAX_ENTRIES;
  for (int i = 0; i < CUnitBag::MAX_ENTRIES; ++i) bag.m_aEntry[i] = {i, 5, 0};
  p.AddSpirit(CMainNpcData::SPIRIT_TYPES - 1, nullptr);
  for (int& count : p.m_anShopItemCount) count = CMainNpcData::SHOP_ITEMS;
  while (g_apNpcData.size() < 2 * npcs + 3) g_apNpcData.push_back(std::make_unique<CNpcData>());
  g_apNpcData[2 * npcs - 1]->m_anSaved[0] = 77;
  ASSERT_TRUE(m_Doc.SaveGame(3));
  g_apNpcData.resize(npcs);
  CSaveHeader listed;
  ASSERT_EQ(m_Doc.ReadSaveHeader(3, &listed), 1);
  EXPECT_FALSE(listed.m_bDamaged) << m_Dir.Log();
  PlaySomethingElse();
  ASSERT_TRUE(m_Doc.LoadGame(3)) << m_Dir.Log();
  EXPECT_EQ(p.m_aBag[CRoleCalcData::BAG_KIND0].m_nCount, CUnitBag::MAX_ENTRIES);
  EXPECT_TRUE(p.HasSpirit(CMainNpcData::SPIRIT_TYPES - 1));
  EXPECT_EQ(p.m_anShopItemCount[5], CMainNpcData::SHOP_ITEMS);
  ASSERT_EQ(g_apNpcData.size(), 2 * npcs);
  EXPECT_EQ(g_apNpcData.back()->m_anSaved[0], 77);
}

// Every refused load shows one box of the two texts, returns false and changes nothing.
class RefusedLoad : public SaveGame {
 protected:
  void ExpectRefused(int slot) {
    PlaySomethingElse();
    const FieldList before = Fields(p);
    const auto spirits = m_Doc.m_aSpiritLoadInfo;
    ShownMessages().clear();
    EXPECT_FALSE(m_Doc.LoadGame(slot));
    playertest::ExpectSameFields(before, Fields(p));
    EXPECT_EQ(g_strPendingPass, "Elsewhere");
    EXPECT_EQ(m_Doc.m_aSpiritLoadInfo, spirits);
    EXPECT_EQ(playertest::MessageTexts(),
              (std::vector<std::string>{"The game could not be saved or loaded.\nSee RunLog.txt about " +
                                        CGameDoc::GetSlotPath(slot) + "."}));
  }
};

TEST_F(RefusedLoad, TooManyOpponents) {
  // Written where the opponent table held 60, loaded where it holds 50.
  g_ZR5Data.m_apNpcInfor.resize(60);
  while (g_apNpcData.size() < 120) g_apNpcData.push_back(std::make_unique<CNpcData>());
  ASSERT_TRUE(m_Doc.SaveGame(0));
  g_ZR5Data.m_apNpcInfor.resize(50);
  g_apNpcData.resize(50);
  ExpectRefused(0);
  EXPECT_NE(m_Dir.Log().find("nSize:120,g_apNpcData.GetSize ()=50"), std::string::npos);
}

TEST_F(RefusedLoad, MoreWorksThanTheTable) {
  ASSERT_TRUE(m_Doc.SaveGame(0));
  g_ZR5Data.m_apWork.resize(30);
  ExpectRefused(0);
}

TEST_F(RefusedLoad, ABagAboveItsSize) {
  CUnitBag& bag = p.m_aBag[CRoleCalcData::BAG_KIND1];
  bag.m_nCount = 99;
  for (int i = 0; i < 99; ++i) bag.m_aEntry[i] = {0x13572468, 1, 0};
  ASSERT_TRUE(m_Doc.SaveGame(0));
  // The bag's count and its first entry, then one entry more.
  Bytes file = FileBytes(".\\save\\sav0.sav");
  const Bytes pattern = B().i32(99).i32(1).i32(0x13572468).get();
  auto at = std::search(file.begin(), file.end(), pattern.begin(), pattern.end());
  ASSERT_NE(at, file.end());
  *at = 100;
  const Bytes entry = B().i32(1).i32(0x13572468).get();
  file.insert(at + 4, entry.begin(), entry.end());
  PutFile(".\\save\\sav0.sav", file);
  ExpectRefused(0);
}

TEST_F(RefusedLoad, ModifiersThatAreNotFiniteOrFarTooLarge) {
  p.m_fAttackMod = 0.375f;
  p.m_fDefenceMod = 0.625f;
  p.m_fAffectionRate = 1.125f;
  ASSERT_TRUE(m_Doc.SaveGame(0));
  const Bytes whole = FileBytes(".\\save\\sav0.sav");
  const Bytes stored = B().f32(0.375f).f32(0.625f).f32(1.125f).get();
  const auto at = std::search(whole.begin(), whole.end(), stored.begin(), stored.end()) - whole.begin();
  ASSERT_LT(static_cast<std::size_t>(at), whole.size());
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 3e9f, -1e30f};
  for (int field = 0; field < 3; ++field) {
    for (float v : bad) {
      SCOPED_TRACE(testing::Message() << "field " << field << " = " << v);
      Bytes damaged = whole;
      const Bytes value = B().f32(v).get();
      std::copy(value.begin(), value.end(), damaged.begin() + at + 4 * field);
      PutFile(".\\save\\sav3.sav", damaged);
      ExpectRefused(3);
    }
  }
  EXPECT_NE(m_Dir.Log().find("LoadGame(.\\save\\sav3.sav) error:.\\save\\sav3.sav is damaged: the attack modifier nan "
                             "is out of range"),
            std::string::npos);
}

TEST_F(RefusedLoad, TruncatedSlots) {
  PlayAWhile();
  ASSERT_TRUE(m_Doc.SaveGame(1));
  const Bytes whole = FileBytes(".\\save\\sav1.sav");
  for (std::size_t len : {std::size_t{0}, std::size_t{20}, whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
    PutFile(".\\save\\sav7.sav", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(len)));
    ExpectRefused(7);
  }
}

TEST_F(RefusedLoad, FlippedBytesLoadOrChangeNothing) {
  PlayAWhile();
  ASSERT_TRUE(m_Doc.SaveGame(1));
  const Bytes whole = FileBytes(".\\save\\sav1.sav");
  plat::srand(7);
  for (int round = 0; round < 40; ++round) {
    Bytes damaged = whole;
    for (int f = 0; f < 3; ++f)
      damaged[static_cast<std::size_t>(plat::rand() * 31 + plat::rand()) % damaged.size()] ^= 0xFF;
    PutFile(".\\save\\sav8.sav", damaged);
    PlaySomethingElse();
    const FieldList before = Fields(p);
    if (!m_Doc.LoadGame(8)) playertest::ExpectSameFields(before, Fields(p));
  }
}

// A slot whose bytes do not read as the game writes them: the header the lists
// read is marked damaged and holds nothing of the file (no name, no date), and a
// load is refused with one box. The damage is made on a played game's save.
TEST_F(RefusedLoad, DamagedSlotsAreListedAsDamagedAndNotLoaded) {
  PlayAWhile();
  p.m_aPriest[1].m_nTurns = 0x2468ACE;     // beside the second spirit effect's type, 6
  p.m_astrJournal = {"a journal line"};    // after the journal's count
  p.m_anShopItemCount[2] = 50;             // before the third shop row's first rate
  p.m_anShopRate[2][0] = 0x1357ACE;
  ASSERT_TRUE(m_Doc.SaveGame(1));
  const Bytes whole = FileBytes(".\\save\\sav1.sav");
  CSaveHeader read;
  ASSERT_EQ(m_Doc.ReadSaveHeader(1, &read), 1);
  ASSERT_FALSE(read.m_bDamaged) << m_Dir.Log();
  // The header's last six fields: week, year, month, day, hour, minute.
  const std::size_t headerEnd =
      8 + 3 + read.m_strName.size() + read.m_strTitle.size() + read.m_strPassName.size() + 24;
  const auto at = [&whole](const Bytes& pattern) {
    const auto found = std::search(whole.begin(), whole.end(), pattern.begin(), pattern.end());
    EXPECT_NE(found, whole.end());
    return static_cast<std::size_t>(found - whole.begin());
  };
  const auto with = [&whole](std::size_t offset, std::int32_t value) {
    Bytes b = whole;
    std::memcpy(b.data() + offset, &value, 4);
    return b;
  };
  Bytes random(600);
  plat::srand(94);
  for (auto& byte : random) byte = static_cast<std::uint8_t>(plat::rand());
  Bytes unendedPass = whole;
  unendedPass[whole.size() - 5] = 200;  // "Cave", the pass still to enter, said to be 200 bytes long
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"random bytes", random},
      {"only the start of the header", Bytes(whole.begin(), whole.begin() + 12)},
      {"cut inside the player record", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
      {"the name longer than the file", B().i32(1).i32(0).u8(40).ar("Hero").get()},
      {"the last text longer than the file", unendedPass},
      {"version 2", with(0, 2)},
      {"week -1", with(headerEnd - 24, -1)},
      {"year 149207", with(headerEnd - 20, 149207)},
      {"month 13", with(headerEnd - 16, 13)},
      {"day 0", with(headerEnd - 12, 0)},
      {"hour 24", with(headerEnd - 8, 24)},
      {"minute 60", with(headerEnd - 4, 60)},
      {"a spirit effect of type 8", with(at(B().i32(6).i32(0x2468ACE)), 8)},
      {"a spirit effect with -1 turns left", with(at(B().i32(6).i32(0x2468ACE)) + 4, -1)},
      {"a spirit effect with the fewest turns left an int holds",
       with(at(B().i32(6).i32(0x2468ACE)) + 4, std::numeric_limits<std::int32_t>::min())},
      {"the journal's count above its bytes", with(at(B().i32(1).ar("a journal line")), 0x7FFFFFFF)},
      {"a negative journal count", with(at(B().i32(1).ar("a journal line")), -1)},
      {"51 items in a shop", with(at(B().i32(50).i32(0x1357ACE)), 51)},
      {"a negative count of the board's spirits", with(at(B().i32(2).i32s({2, 0, 5, 40}).ar("Cave")), -1)},
      {"a spirit of the type the player holds (the thief's) standing on square 40",
       with(at(B().i32(2).i32s({2, 0, 5, 40}).ar("Cave")) + 12, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutFile(".\\save\\sav7.sav", c.bytes);
    CSaveHeader h;
    h.m_strName = "left over";
    EXPECT_EQ(m_Doc.ReadSaveHeader(7, &h), 1);
    EXPECT_TRUE(h.m_bDamaged);
    EXPECT_EQ(h.m_nVersion, 0);
    EXPECT_EQ(h.m_strName + h.m_strTitle + h.m_strPassName, "");
    EXPECT_EQ(h.m_nYear, 0);
    ExpectRefused(7);
  }
  EXPECT_NE(m_Dir.Log().find("Read file .\\save\\sav7.sav error:the month 13 is outside 1..12"), std::string::npos);
  EXPECT_NE(m_Dir.Log().find("Read file .\\save\\sav7.sav error:CArchiveException::endOfFile"), std::string::npos);
  EXPECT_NE(m_Dir.Log().find("error:a spirit effect's turns left -2147483648 is outside 0..2147483647"),
            std::string::npos);
  EXPECT_NE(m_Dir.Log().find("error:the spirit the player holds, of type 0, also stands on square 40"),
            std::string::npos);
}

// The values that the game steps up or adds to, each at the most the game can reach
// (a slot listed whole that loads), and below 0 or at the most an int holds (listed
// as damaged and refused: the next turn, visit, win or sum would carry it past the
// int).
TEST_F(RefusedLoad, CountsBeyondWhatTheGameReachesAreDamage) {
  PlayAWhile();
  // Values that mark where each field lies in the file.
  p.m_nMaxHP = 9876;
  p.m_nCurHP = 9875;
  p.m_nSavedWork = 0x5A5A5A;  // after the money and the badges; the week, two more, the turns
  const int affections[] = {9871, 9872, 9873, 9874};
  std::copy(std::begin(affections), std::end(affections), p.m_anAffection);
  p.m_nSpiritVisits = 0x5B5B5B;  // then the five adventure counters
  p.m_nLoopCount = 0x5C5C5C;
  p.m_nNetWins = 0x5D5D5D;  // then the losses
  g_apEventContent.back()->m_nStartBout = 0x5E5E5E;  // the card, then the length
  g_apWorkContent.back()->m_nStartBout = 0x5F5F5F;   // then the length
  ASSERT_TRUE(m_Doc.SaveGame(1));
  const Bytes whole = FileBytes(".\\save\\sav1.sav");
  const auto at = [&whole](const Bytes& pattern) {
    const auto found = std::search(whole.begin(), whole.end(), pattern.begin(), pattern.end());
    EXPECT_NE(found, whole.end());
    return static_cast<std::size_t>(found - whole.begin());
  };
  const std::size_t work = at(B().i32(0x5A5A5A).get()), visits = at(B().i32(0x5B5B5B).get());
  const std::size_t affection = at(B().i32s({9871, 9872, 9873, 9874}).get());
  const std::size_t wins = at(B().i32(0x5D5D5D).get());
  const std::size_t task = at(B().i32(0x5E5E5E).get()), job = at(B().i32(0x5F5F5F).get());
  constexpr int kCounter = INT_MAX / 2;
  const struct {
    const char* what;
    std::size_t offset;
    int most;  // the most the game can reach
  } fields[] = {
      {"the maximum HP", at(B().i32s({9876, 9875}).get()), 9999},
      {"the current HP", at(B().i32s({9876, 9875}).get()) + 4, kCounter},
      {"the money", work - 8, kCounter},
      {"the badges", work - 4, 999999},
      {"the week", work + 4, kCounter},
      {"the turns", work + 16, kCounter},
      {"the first affection", affection, 9999},
      {"the last affection", affection + 12, 9999},
      {"the spirit visits", visits, kCounter},
      {"the first adventure counter", visits + 4, kCounter},
      {"the last adventure counter", visits + 20, kCounter},
      {"the loops", at(B().i32(0x5C5C5C).get()), kCounter},
      {"the online wins", wins, kCounter},
      {"the online losses", wins + 4, kCounter},
      {"a task's start turn", task, kCounter},
      {"a task's length", task + 8, kCounter},
      {"a work's start turn", job, kCounter},
      {"a work's length", job + 4, kCounter},
  };
  // Every field at its most at once: listed whole, and loads; the money above what
  // the adders keep it within comes back at their cap.
  Bytes most = whole;
  for (const auto& f : fields) std::memcpy(most.data() + f.offset, &f.most, 4);
  PutFile(".\\save\\sav7.sav", most);
  CSaveHeader h;
  EXPECT_EQ(m_Doc.ReadSaveHeader(7, &h), 1);
  EXPECT_FALSE(h.m_bDamaged) << m_Dir.Log();
  ASSERT_TRUE(m_Doc.LoadGame(7)) << m_Dir.Log();
  EXPECT_EQ(p.m_nBout, kCounter);
  EXPECT_EQ(p.GetMoney(), 9999999);

  for (const auto& f : fields) {
    SCOPED_TRACE(f.what);
    for (const std::int32_t value : {-1, INT_MAX}) {
      SCOPED_TRACE(value);
      Bytes b = whole;
      std::memcpy(b.data() + f.offset, &value, 4);
      PutFile(".\\save\\sav7.sav", b);
      CSaveHeader listed;
      EXPECT_EQ(m_Doc.ReadSaveHeader(7, &listed), 1);
      EXPECT_TRUE(listed.m_bDamaged);
      // The load refuses by the same check as the list.
      if (value == INT_MAX) ExpectRefused(7);
    }
  }
  EXPECT_NE(m_Dir.Log().find("error:.\\save\\sav7.sav is damaged: the turn count 2147483647 is outside 0..1073741823"),
            std::string::npos);
}

TEST_F(RefusedLoad, AMissingSlotFailsSilently) {
  PlaySomethingElse();
  const FieldList before = Fields(p);
  ShownMessages().clear();
  g_bPassEventsRestored = 0;
  EXPECT_FALSE(m_Doc.LoadGame(5));
  EXPECT_TRUE(ShownMessages().empty());
  playertest::ExpectSameFields(before, Fields(p));
  EXPECT_EQ(g_bPassEventsRestored, 0) << "no pass's events were restored";
}

}  // namespace

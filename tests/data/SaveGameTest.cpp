// Save slots and the autosave: a game played for a while comes back field by field,
// the header's bytes, interrupted and refused saves, and damaged slots that leave
// the running game as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayerTestSupport.h"

namespace {

using datatest::B;
using Bytes = std::vector<std::uint8_t>;
using playertest::FieldList;
using playertest::Fields;

class SaveGame : public playertest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    plat::SetFixedTime(CTime(2004, 2, 3, 9, 5, 0).GetTime());
  }
  void TearDown() override {
    g_pMap = nullptr;
    PlayerWorld::TearDown();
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
    std::vector<CChange_Paramater*> changes = {new CChange_Paramater(PARAM_AFFECTION_C, 5),
                                               new CChange_Paramater(PARAM_CHARM, 30)};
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
    g_aPass = {{"Cave", "cave"}, {"Forest44", "forest"}};
    g_apNpcData[3]->AddLevel(12);
    g_apNpcData[3]->m_anSaved[0] = 7;
    g_apNpcData[4]->m_nCurHP = 1;
    g_apEventContent.push_back(std::make_unique<CEventContent>(CEventContent{{1, 2, 3, 4}}));
    auto work = std::make_unique<CWorkContent>();
    for (int i = 0; i < 13; ++i) work->m_anValue[i] = 100 + i;
    g_apWorkContent.push_back(std::move(work));
    g_aHearsayKind[1].m_anHeard = {4, 5};
    g_AllEventPool.m_abEnabled = {1, 0, 1};
    g_PassEventPool.m_strFolder = "forest";
    g_PassEventPool.m_abEnabled = {0, 1};
    g_strPendingPass = "Cave";
    // The board: the player's piece and two spirits.
    auto piece = std::make_unique<CFloatSprite>();
    piece->m_nSquare = 17;
    piece->m_wState = 3;
    m_Map.m_Pieces.m_apPiece.push_back(std::move(piece));
    m_Map.m_apSpirit.push_back(std::make_unique<CFloatSpirit>(g_ZR5Data.m_apSpirit[2].get(), 0));
    m_Map.m_apSpirit.push_back(std::make_unique<CFloatSpirit>(g_ZR5Data.m_apSpirit[5].get(), 40));
    g_pMap = &m_Map;
  }

  // Another game in progress, that a failed load must leave as it is.
  void PlaySomethingElse() {
    m_Doc.NewGameData(0);
    p.SetName("Other");
    p.AddCard(12, 50, FALSE);
    g_strPendingPass = "Elsewhere";
    g_aHearsayKind[0].m_anHeard = {1};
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
};

TEST_F(SaveGame, APlayedGameComesBackFieldByField) {
  PlayAWhile();
  ASSERT_TRUE(m_Doc.SaveGame(0));
  const FieldList saved = Fields(p);
  PlaySomethingElse();
  ASSERT_NE(Fields(p), saved);
  playertest::ClearStandInLogs();

  ASSERT_TRUE(m_Doc.LoadGame(0));
  playertest::ExpectSameFields(saved, Fields(p));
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
  EXPECT_EQ(FileBytes(".\\save\\sav0.sav"), before);
  EXPECT_EQ(FileBytes("save\\Golbal.sav"), globalBefore);
  EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"Golbal.sav", "sav0.sav"}));  // no temporary file left

  PlaySomethingElse();
  ASSERT_TRUE(m_Doc.LoadGame(0));
  playertest::ExpectSameFields(saved, Fields(p));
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

TEST_F(SaveGame, ASaveThatCannotBeWrittenSaysSo) {
  // A file where the save folder should be: neither the folder nor the slot can be made.
  fixtures::WriteHostFile(m_Dir.Host("save"), Bytes{1, 2, 3});
  EXPECT_FALSE(m_Doc.SaveGame(0));
  EXPECT_FALSE(m_Doc.SaveGlobal());
  EXPECT_EQ(FileBytes("save"), (Bytes{1, 2, 3}));
}

TEST_F(SaveGame, LoadingRestartsSpiritsRepairsValuesAndReloadsThePass) {
  p.m_strCurPassName = "Forest";
  g_aPass = {{"Forest", "open"}};
  g_aHidePass = {{"Forest", "hidden"}};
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
  board.m_bThief = 1;
  g_pMainProc = &board;
  ASSERT_TRUE(m_Doc.LoadGame(3));
  ASSERT_EQ(p.m_aPriest.size(), 2u);
  EXPECT_EQ(p.m_aPriest[0].m_nTurns, 4);
  EXPECT_EQ(p.m_aPriest[0].m_bStarted, 0);
  EXPECT_EQ(p.m_aPriest[1].m_nTurns, 7);
  EXPECT_EQ(p.m_aPriest[1].m_bStarted, 0);
  EXPECT_EQ(board.m_bThief, 0);
  EXPECT_EQ(std::vector<int>(p.m_anFightSlot, p.m_anFightSlot + 3), (std::vector<int>{0, 0, 29}));
  EXPECT_EQ(p.GetWorkLevel(5), 3);
  EXPECT_EQ(p.GetWorkLevel(6), 4);
  // Hidden passes are looked up first.
  EXPECT_EQ(g_PassEventPool.m_strFolder, "hidden");
}

// The title screen loads a slot into the player as the program started, never reset:
// the load is what fills the replay folders' events as well as their names.
TEST_F(SaveGame, ALoadAtStartLoadsTheReplayEvents) {
  SetResString(906, "First replay");
  SetResString(907, "end of replays");
  SetResString(1007, "end of replays");
  p.~CMainNpcData();
  new (&p) CMainNpcData();
  p.Reset(0);
  p.m_aReplayEvent[0][0].m_nState = 2;
  ASSERT_TRUE(m_Doc.SaveGame(0));

  p.~CMainNpcData();
  new (&p) CMainNpcData();
  ASSERT_TRUE(m_Doc.LoadGame(0));
  const char* folders[] = {"001", "002", "003", "004", "006", "005-001", "005-002", "005-003", "005-004"};
  for (int i = 0; i < CMainNpcData::REPLAY_FOLDERS; ++i) EXPECT_EQ(p.m_aReplayPool[i].m_strFolder, folders[i]);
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

// Every refused load shows the two texts, returns false and changes nothing.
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
              (std::vector<std::string>{"The game could not be saved or loaded.",
                                        "See RunLog.txt about " + CGameDoc::GetSlotPath(slot) + "."}));
  }
};

TEST_F(RefusedLoad, TooManyOpponents) {
  while (g_apNpcData.size() < 120) g_apNpcData.push_back(std::make_unique<CNpcData>());
  ASSERT_TRUE(m_Doc.SaveGame(0));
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

TEST_F(RefusedLoad, AMissingSlotFailsSilently) {
  PlaySomethingElse();
  const FieldList before = Fields(p);
  ShownMessages().clear();
  EXPECT_FALSE(m_Doc.LoadGame(5));
  EXPECT_TRUE(ShownMessages().empty());
  playertest::ExpectSameFields(before, Fields(p));
  EXPECT_EQ(g_bPassEventsRestored, 1);
}

}  // namespace

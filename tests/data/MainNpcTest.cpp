// The player character: a new game and a new loop, attack modifiers, level-ups,
// cards with their rewards and screens, items, tools, spirits and replay names.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "engine/DialogList.h"
#include "event/PictureDialogs.h"
#include "screens/activity/ToyDlg.h"
#include "fixtures/FrameFileWriter.h"
#include "support/HeadlessDriver.h"
#include "event/CommandRunner.h"

namespace {

using playertest::ClearScreenLogs;
using playertest::MessageTexts;

class MainNpc : public playertest::PlayerWorld {
 protected:
  CMainNpcData& p = g_MainNpc;

  // Replaces the cards by these, all in the deck in this order.
  void GiveCards(std::initializer_list<int> cards) {
    p.m_aCard.clear();
    p.m_aDeck.clear();
    for (int c : cards) {
      CCardCalcData card;
      card.SetCard(c, 0);
      p.m_aCard.push_back(card);
      p.m_aDeck.push_back(static_cast<WORD>(p.m_aDeck.size()));
    }
  }
  int NonzeroKindInDeck() {
    int n = 0;
    for (WORD d : p.m_aDeck) n += p.m_aCard[d].GetKind() != 0;
    return n;
  }
};

TEST_F(MainNpc, NewGameStartsFromTheFixedCharacter) {
  EXPECT_EQ(p.GetName(), "Hero");
  EXPECT_EQ(p.GetCurHP(), 100);
  EXPECT_EQ(p.GetMaxHP(), 100);
  for (int v : {p.GetReputation(), p.GetIntelligence(), p.GetStamina(), p.GetCharm()}) EXPECT_EQ(v, 100);
  EXPECT_EQ(p.GetMoney(), 1000);
  EXPECT_EQ(p.m_nWeek, 13);
  ASSERT_EQ(p.m_aCard.size(), 3u);
  EXPECT_EQ(p.m_aCard[0].GetCardIndex(), 1);
  EXPECT_EQ(p.m_aCard[1].GetCardIndex(), 6);
  EXPECT_EQ(p.m_aCard[2].GetCardIndex(), 22);
  EXPECT_EQ(p.m_aDeck, (std::vector<WORD>{0, 1, 2}));
  ASSERT_EQ(p.m_aBag[CRoleCalcData::BAG_KIND0].m_nCount, 1);
  EXPECT_EQ(p.m_aBag[CRoleCalcData::BAG_KIND0].m_aEntry[0].m_nId, 20);
  EXPECT_EQ(p.m_aBag[CRoleCalcData::BAG_KIND0].m_aEntry[0].m_nCount, 10);
  EXPECT_EQ(p.GetIndex(), 0);
  EXPECT_EQ(p.GetWorkLevel(0), 1);
  EXPECT_EQ(g_apNpcData.size(), g_ZR5Data.m_apNpcInfor.size());
  // Work 1 of the fixtures is locked, work 2 is not.
  EXPECT_EQ(p.m_apWorkData[1]->m_bEnabled, 0);
  EXPECT_EQ(p.m_apWorkData[2]->m_bEnabled, 1);
  // Skills 0 and 1 are in effect at level 1.
  EXPECT_EQ(p.m_aWorkSkillData[1]->m_bOwned, 1);
  EXPECT_EQ(p.m_aWorkSkillData[1]->m_byLevel, 1);
}

TEST_F(MainNpc, ShopRowsTakeOneRandomDrawEach) {
  // After srand(1) the first draws are 41 and 18467, 6334: r = 2, 2, 1.
  EXPECT_EQ(p.m_anShopItemCount[0], 7);
  EXPECT_EQ(std::vector<int>(p.m_anShopItem[0], p.m_anShopItem[0] + 8),
            (std::vector<int>{20, 21, 22, 23, 24, 25, 28, 0}));
  EXPECT_EQ(std::vector<int>(p.m_anShopRate[0], p.m_anShopRate[0] + 8),
            (std::vector<int>{20, 25, 25, 10, 5, 5, 3, 100}));
  EXPECT_EQ(p.m_anShopItemCount[2], 10);
  EXPECT_EQ(std::vector<int>(p.m_anShopItem[2], p.m_anShopItem[2] + 10),
            (std::vector<int>{22, 23, 24, 25, 26, 27, 28, 29, 30, 32}));
  EXPECT_EQ(p.m_anShopRate[2][9], 4);
}

TEST_F(MainNpc, NewLoopCarriesAShareOfTheCharacterOver) {
  p.m_nMoney = 1234567;
  p.m_nReputation = 9999;
  GiveCards({1, 2, 5, 7, 8, 9, 10, 11, 13, 14, 16, 17, 19, 20, 3});  // 14 of nonzero kind, then card 3 of kind 0
  p.m_apWorkData[5]->m_byLevel = 3;
  p.m_apWorkData[2]->m_byLevel = 3;
  g_bNewLoop = 0;
  p.Reset(1);
  EXPECT_EQ(p.GetMoney(), 26691);
  EXPECT_EQ(p.GetReputation(), 2599);
  EXPECT_EQ(p.m_nLoopCount, 1);
  EXPECT_EQ(g_bNewLoop, 1);
  EXPECT_EQ(NonzeroKindInDeck(), 10);
  EXPECT_EQ(p.m_aDeck.back(), 14);  // the kind-0 card stays
  EXPECT_EQ(p.GetWorkLevel(5), 3);
  EXPECT_EQ(p.GetWorkLevel(2), 0);
}

TEST_F(MainNpc, ModifiersScaleAttackAndDefence) {
  const struct {
    float mod;
    int expected;
  } cases[] = {{0.0f, 15}, {1.0f, 30}, {-0.5f, 7}};
  for (const auto& c : cases) {
    p.m_fAttackMod = p.m_fDefenceMod = c.mod;
    EXPECT_EQ(p.GetAttack(), c.expected) << c.mod;
    EXPECT_EQ(p.GetDefence(), c.expected) << c.mod;
  }
}

TEST_F(MainNpc, LevelUpRaisesHitPointsAndAttributes) {
  EXPECT_EQ(p.LevelUp(0), 0);
  p.SetCurHP(10);
  EXPECT_EQ(p.LevelUp(1), 1);
  EXPECT_EQ(p.GetLevel(), 1);
  EXPECT_EQ(p.GetMaxHP(), 132);
  EXPECT_EQ(p.GetCurHP(), 132);
  EXPECT_EQ(p.GetIntelligence(), 116);
  EXPECT_EQ(p.GetReputation(), 116);
}

// The experience table runs past level 99: experience beyond it raises nothing.
TEST_F(MainNpc, ExperiencePastTheLastLevelGrantsNoMoreLevelUps) {
  p.AddExp(CRoleCalcData::GetExpForLevel(99));
  ASSERT_EQ(p.GetLevel(), 99);
  p.SetCurHP(5);
  const int maxHP = p.GetMaxHP(), intelligence = p.GetIntelligence(), charm = p.GetCharm();
  for (int exp : {CRoleCalcData::GetExpForLevel(100), CRoleCalcData::GetExpForLevel(104) + 1}) {
    p.AddExp(exp - p.GetExp());
    p.AddExp(1);
    EXPECT_EQ(p.GetLevel(), 99);
    EXPECT_EQ(p.GetMaxHP(), maxHP);
    EXPECT_EQ(p.GetCurHP(), 5) << "no level-up heals";
    EXPECT_EQ(p.GetIntelligence(), intelligence);
    EXPECT_EQ(p.GetCharm(), charm);
  }
}

TEST_F(MainNpc, TenthCardOfKindZeroGivesCardElevenOnce) {
  for (int c : {3, 12, 15, 18, 21, 27, 30, 33}) p.AddCard(c, 0, FALSE);
  EXPECT_FALSE(p.HasCard(11));
  CCardCalcData* added = p.AddCard(36, 0, TRUE);
  ASSERT_TRUE(p.HasCard(11));
  // The card returned is the one asked for, although the list grew behind it.
  EXPECT_EQ(added->GetCardIndex(), 36);
  EXPECT_EQ(CardScreenLog(), (std::vector<std::string>{"appear:36", "appear:11"}));
  const auto texts = MessageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "new card " + p.FindCard(36)->GetName());
  EXPECT_EQ(texts[1], "the eleventh card " + p.FindCard(11)->GetName());
  // A kind-0 card joins the deck, card 11 (kind 2) does not.
  EXPECT_EQ(p.m_aCard[p.m_aDeck.back()].GetCardIndex(), 36);
  const auto before = p.m_aCard.size();
  p.AddCard(39, 0, FALSE);
  EXPECT_EQ(p.m_aCard.size(), before + 1);
}

TEST_F(MainNpc, OwnedCardsAreMixedOrKept) {
  // Card 4 is a collection card (kind 3): a second copy only raises its experience.
  p.AddCard(4, 5, FALSE);
  ClearScreenLogs();
  p.AddCard(4, 3, TRUE);
  EXPECT_EQ(p.FindCard(4)->GetExp(), 5);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"already owned"}));
  p.AddCard(4, 9, FALSE);
  EXPECT_EQ(p.FindCard(4)->GetExp(), 9);
  // An owned card of another kind runs the mixing screen.
  ClearScreenLogs();
  p.AddCard(6, 100, TRUE);
  EXPECT_EQ(CardScreenLog(), (std::vector<std::string>{"mix:6"}));
  // Card 0 and cards beyond the table add nothing and show nothing.
  ClearScreenLogs();
  const auto count = p.m_aCard.size();
  p.AddCard(0, 0, TRUE);
  p.AddCard(400, 0, TRUE);
  EXPECT_EQ(p.m_aCard.size(), count);
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_EQ(p.AddCardAtLevel(7, 1, 2, FALSE)->GetExp(), 9900 + 200);
}

TEST_F(MainNpc, ItemsLeaveTheirBagAndRefusalsAreReported) {
  p.AddUnit(28);
  p.AddUnit(24);
  CUnitBag& bag = p.m_aBag[CRoleCalcData::BAG_KIND0];
  ASSERT_EQ(bag.m_nCount, 3);  // 20, 24, 28 in order
  EXPECT_TRUE(p.RemoveUnit(24));
  // The bag's last entry moves into the emptied place.
  EXPECT_EQ(bag.m_nCount, 2);
  EXPECT_EQ(bag.m_aEntry[1].m_nId, 28);
  EXPECT_EQ(bag.m_aEntry[2].m_nId, -1);
  EXPECT_TRUE(p.RemoveUnit(20));
  EXPECT_EQ(bag.m_aEntry[0].m_nCount, 9);
  EXPECT_FALSE(p.RemoveUnit(1));
  EXPECT_FALSE(p.RemoveUnit(999));

  ClearScreenLogs();
  EXPECT_EQ(p.AddUnit(22), 0);  // kind 2 has no bag
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "bag full");
  EXPECT_EQ(ShownMessages()[0].x, 246);
  EXPECT_EQ(ShownMessages()[0].y, 219);
  EXPECT_NE(m_Dir.Log().find("There is an error in CMainNpcData::AddUnit(22)"), std::string::npos);
}

TEST_F(MainNpc, ToolsCountByKind) {
  EXPECT_EQ(p.AddTool(1, TRUE), 1);
  EXPECT_EQ(p.AddTool(1, FALSE), 1);
  EXPECT_EQ(p.AddTool(7, TRUE), 0);
  EXPECT_EQ(p.AddTool(-1, TRUE), 0);
  const CUnitBag& tools = p.m_aBag[CRoleCalcData::BAG_TOOL];
  ASSERT_EQ(tools.m_nCount, 1);
  EXPECT_EQ(tools.m_aEntry[0].m_nId, 1);
  EXPECT_EQ(tools.m_aEntry[0].m_nCount, 2);
  EXPECT_EQ(tools.m_aEntry[1].m_nId, -1);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"You got tool1"}));
}

// A character away from the board (no view set) changes its records and shows nothing.
TEST_F(MainNpc, WithoutAViewTheRecordsChangeUnseen) {
  CPlayerView* board = SetPlayerView(nullptr);
  p.AddTool(1, TRUE);
  p.AddCard(36, 0, TRUE);
  p.AddCard(6, 100, TRUE);
  EXPECT_EQ(p.AddUnit(22), 0);
  SetPlayerView(board);
  EXPECT_EQ(p.m_aBag[CRoleCalcData::BAG_TOOL].m_aEntry[0].m_nCount, 1);
  EXPECT_TRUE(p.HasCard(36));
  EXPECT_GT(p.FindCard(6)->GetExp(), 0) << "the owned card took the added one up";
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_TRUE(CardScreenLog().empty());
}

// The money roll's modal run without a display: each idle pass rolls its counter
// one step and, once it is done, closes it with a key; the runs are counted.
int g_nMoneyRollRuns = 0;
void RollMoneyWhileIdle() {
  auto* toy = dynamic_cast<CToyDlg*>(g_DialogList.GetTop());
  if (!toy) return;
  if (!toy->m_Counter.m_bDone) return toy->m_Counter.Step();
  UINT key = 57, repeat = 0, flags = 0;
  toy->OnKeyDown(&key, &repeat, &flags);
  ++g_nMoneyRollRuns;
}

TEST_F(MainNpc, SpiritEffectsStartOnceOrEveryTurn) {
  CMainProc board;
  g_pMainProc = &board;
  g_nMoneyRollRuns = 0;
  auto* const savedIdle = g_DialogList.m_pfnIdle;
  g_DialogList.SetIdleProc(RollMoneyWhileIdle);
  p.AddSpirit(0, nullptr);  // thief, 5 turns
  p.AddSpirit(3, nullptr);  // money luck, 7 turns, acts every turn
  EXPECT_EQ(p.m_wSpiritsGained, 0x9);
  p.RunSpiritTurn();
  EXPECT_EQ(board.m_bDieControl, 1);
  for (int t = 0; t < 4; ++t) p.RunSpiritTurn();
  // The thief's last turn removes it and ends that turn before the money spirit
  // acts: the money dialog ran in the first four turns only.
  g_DialogList.SetIdleProc(savedIdle);
  EXPECT_EQ(g_nMoneyRollRuns, 4);
  EXPECT_EQ(board.m_bDieControl, 0);
  EXPECT_FALSE(p.HasSpirit(0));
  EXPECT_TRUE(p.HasSpirit(3));
  // A new thief clears the board's flag and the thief counter first.
  board.m_bDieControl = 1;
  p.m_nThiefCount = 3;
  p.AddSpirit(0, nullptr);
  EXPECT_EQ(board.m_bDieControl, 0);
  EXPECT_EQ(p.m_nThiefCount, 0);
}

TEST_F(MainNpc, ASpiritFigureArrivesOnThePieceAndLeavesTheBoard) {
  support::HeadlessDriver driver;
  // Each animation and picture pop-up is noted when it comes up and closed.
  std::vector<std::string> shown;
  driver.SetBeforeFrame([&](int) {
    C_BaseWnd* top = g_DialogList.GetTop();
    if (auto* flic = dynamic_cast<CPlayFlicDlg*>(top)) {
      shown.push_back("flic:" + flic->GetPlayer().Active()->GetFileName());
      flic->EndDialog(0);
    } else if (auto* bmp = dynamic_cast<CPlayBmpDlg*>(top)) {
      shown.push_back(std::string("bmp:") + bmp->GetPicture().GetFileName());
      bmp->EndDialog(0);
    }
  });
  CSpiritInfor& record = *g_ZR5Data.m_apSpirit[2];
  const char* anims[4] = {"in1.flk", "in2.flk", "out1.flk", "out2.flk"};
  for (int a = 0; a < 4; ++a) record.m_astrAnim[a] = anims[a];
  // The second arrival and the first leave animation exist only as frame files.
  const fixtures::Bytes flk =
      fixtures::Flk(fixtures::FlkFromPictures(4, 4, {std::vector<std::uint16_t>(16, 0x1234)}, 0));
  const fixtures::Bytes tgl = fixtures::Tgl(fixtures::TglFromPictures({fixtures::ArgbPicture::Filled(4, 4, 0xFF102030)}));
  for (const char* file : {"in1.flk", "out2.flk"}) fixtures::WriteHostFile(m_Dir.Host(file), flk);
  for (const char* file : {"in2.tgl", "out1.tgl"}) fixtures::WriteHostFile(m_Dir.Host(file), tgl);
  fixtures::WriteHostFile(m_Dir.Host("data/EVENT/data/explain/SHEN_MOFAMAO2.bmp"),
                          fixtures::BmpDirect(8, 8, 24, std::vector<COLORREF>(64, RGB(9, 9, 9))));
  // The board owns the board map.
  CMainProc board;
  g_pMainProc = &board;
  g_pMap = new CZRMap;
  CZRMap& map = *g_pMap;
  CFloatSpirit* figure = map.AddSpirit(2);
  ASSERT_NE(figure, nullptr);
  figure->SetOwner(12, &map);

  p.AddSpirit(2, figure);
  EXPECT_EQ(shown, (std::vector<std::string>{"flic:in1.flk", "flic:in2.tgl",
                                             "bmp:data\\EVENT\\data\\explain\\SHEN_MOFAMAO2.bmp"}));
  EXPECT_EQ(figure->m_nOwner, 0);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_pSpirit, figure);
  EXPECT_EQ(p.GetActiveSpirit(), figure);
  ASSERT_TRUE(p.HasSpirit(2));
  EXPECT_EQ(p.m_aPriest[0].m_nTurns, 7);

  shown.clear();
  SetRectEmpty(&g_rcDirty);
  p.m_fAttackMod = p.m_fDefenceMod = -0.5f;
  p.RemoveSpirit(2);
  EXPECT_EQ(shown, (std::vector<std::string>{"flic:out1.tgl", "flic:out2.flk"}));
  EXPECT_FALSE(p.HasSpirit(2));
  EXPECT_EQ(p.GetActiveSpirit(), nullptr);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_pSpirit, nullptr);
  EXPECT_TRUE(map.m_apFloatSpirit.empty());
  // The board is redrawn and the spirit's effect ended.
  EXPECT_TRUE(EqualRect(&g_rcDirty, &g_rcScreen));
  EXPECT_EQ(p.m_fAttackMod, 0.0f);
  EXPECT_EQ(p.m_fDefenceMod, 0.0f);
}

TEST_F(MainNpc, ReplayNamesComeFromTheStringTable) {
  support::SetResString(906, "A");
  support::SetResString(907, "B");
  support::SetResString(908, "--next--");
  support::SetResString(909, "C");
  support::SetResString(910, "END");
  support::SetResString(916, "--next--");
  support::SetResString(1007, "END");
  for (auto& list : p.m_aReplayEvent) list.clear();
  p.LoadReplayEvents();
  ASSERT_EQ(p.m_aReplayEvent[0].size(), 2u);
  EXPECT_EQ(p.m_aReplayEvent[0][1].m_strName, "B");
  ASSERT_EQ(p.m_aReplayEvent[1].size(), 1u);
  EXPECT_EQ(p.m_aReplayEvent[1][0].m_strName, "C");
  // Filled lists are not loaded again.
  support::SetResString(906, "Z");
  p.LoadReplayEvents();
  EXPECT_EQ(p.m_aReplayEvent[0][0].m_strName, "A");
}

// The names end at the first text the library lacks, which is no fault of it: the
// look-up writes no line.
TEST_F(MainNpc, ReplayNamesEndAtAMissingText) {
  support::SetResString(906, "A");
  support::SetResString(916, "--next--");
  support::SetResString(1007, "END");
  for (auto& list : p.m_aReplayEvent) list.clear();
  const std::size_t logLines = m_Dir.LogLines().size();
  p.LoadReplayEvents();
  ASSERT_EQ(p.m_aReplayEvent[0].size(), 1u);
  EXPECT_EQ(p.m_aReplayEvent[0][0].m_strName, "A");
  for (int i = 1; i < CMainNpcData::REPLAY_FOLDERS; ++i) EXPECT_TRUE(p.m_aReplayEvent[i].empty()) << i;
  EXPECT_EQ(m_Dir.LogLines().size(), logLines);
}

TEST_F(MainNpc, AnOnlineOpponentLeavesTheStoryAlone) {
  g_strPendingPass = "next pass";
  g_aHearsayKind[2].m_strName = "Places";
  g_aHearsayKind[2].AddHearsay("the well", "");
  CMainNpcData opponent;
  opponent.Reset(0);
  EXPECT_EQ(g_strPendingPass, "next pass");
  EXPECT_EQ(g_aHearsayKind[2].m_mapSubject.size(), 1u);
  g_MainNpc.Reset(0);
  EXPECT_TRUE(g_strPendingPass.empty());
  EXPECT_TRUE(g_aHearsayKind[2].m_mapSubject.empty());
  EXPECT_EQ(g_aHearsayKind[2].m_strName, "Places");  // the kinds keep their names
}

}  // namespace

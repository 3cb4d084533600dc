// A fighter on the battle field: where it stands, its gauges and the animated
// change of its values, its actions, fire balls and cries, and its card side (the
// attach slots, the effect flags and the automatic card choice).
#include <gtest/gtest.h>

#include <fstream>

#include "BattleFieldSupport.h"
#include "engine/ProgramFolder.h"
#include "battle/widgets/FightNpc.h"
#include "data/TableRecords.h"

namespace {

using namespace fixtures::battle;
using battlefield::BattleFieldTest;

constexpr int kFightNpcType = WORK_FIGHTER;

class FightNpcTest : public BattleFieldTest {
 protected:
  // A right-side card fighter, or a left-side monster.
  void MakePlayer(CFightNpc& npc, BOOL bFinal = FALSE) { ASSERT_TRUE(npc.Create(kFightNpcType, TRUE, TRUE, &owner, bFinal)); }
  void MakeMonster(CFightNpc& npc, int type) { ASSERT_TRUE(npc.Create(type, FALSE, FALSE, &owner, FALSE)); }
  static RECT Src(C_DXBitmap& bmp) {
    RECT rc;
    bmp.GetSrcRect(&rc);
    return rc;
  }
  static void Run(CFightNpc& npc, int ms, BOOL bFillMV = FALSE) {
    for (int t = 0; t < ms; t += 100) {
      int dt = 100;
      npc.Update(&dt, bFillMV);
    }
  }
};

// The MV gauge is cut at a multiple of 4: raised on the right (the bar keeps its
// right end at 448 + edge), lowered on the left; an unset maximum reads as 6000.
TEST_F(FightNpcTest, MVGaugeCutsAtMultiplesOfFour) {
  using fixtures::kMVBarWidth;
  CFightNpc right, left;
  MakePlayer(right);
  MakeMonster(left, NPC_SLIME);
  const struct {
    int mv, max;
    int rightEdge;  // the right gauge's left edge
    int leftEdge;   // the left gauge's right edge
  } cases[] = {
      {500, 1000, 52, 52},     // filled 52: already a multiple of 4
      {333, 1000, 72, 32},     // filled 34: 70 raised to 72, 34 lowered to 32
      {0, 1000, kMVBarWidth, 0},  // at least 1 filled: 103 raised to 104, 1 lowered to 0
      {1000, 1000, 0, kMVBarWidth},
      {3000, 0, 52, 52},       // the maximum 0 reads as 6000: half full
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "MV " << c.mv << " of " << c.max);
    for (CFightNpc* npc : {&right, &left}) {
      npc->m_nMVMax = c.max;
      npc->m_nMV = c.mv;
      npc->UpdateMVBar();
    }
    EXPECT_EQ(right.m_nMVMax, c.max ? c.max : 6000);
    const RECT r = Src(right.m_bmpMVBar);
    EXPECT_EQ(r.left, c.rightEdge);
    EXPECT_EQ(r.right, kMVBarWidth);
    EXPECT_EQ(right.m_bmpMVBar.GetX(), 448 + c.rightEdge);
    const RECT l = Src(left.m_bmpMVBar);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.right, c.leftEdge);
    EXPECT_EQ(left.m_bmpMVBar.GetX(), 181);
  }
}

TEST_F(FightNpcTest, HitPointsAndSpiritClampAndCutTheirGauges) {
  using fixtures::kHPBarWidth;
  using fixtures::kSPBarWidth;
  CFightNpc right, left;
  MakePlayer(right);
  MakeMonster(left, NPC_SLIME);
  right.SetHP(250, 0);  // a maximum of 0 becomes 100
  EXPECT_EQ(right.m_nHPMax, 100);
  EXPECT_EQ(right.m_nHP, 100);
  EXPECT_EQ(right.m_numHP.GetNumber(), 100);
  right.SetHP(25, 100);
  EXPECT_EQ(Src(right.m_bmpHPBar).left, 75 * kHPBarWidth / 100) << "the right gauge empties from its left end";
  EXPECT_EQ(right.m_numHPMax.GetNumber(), 100);
  left.SetHP(25, 100);
  EXPECT_EQ(Src(left.m_bmpHPBar).right, 25 * kHPBarWidth / 100);
  right.SetSP(-5, 40);
  EXPECT_EQ(right.m_nSP, 0);
  EXPECT_EQ(Src(right.m_bmpSPBar).left, kSPBarWidth);
  left.SetSP(10, 40);
  EXPECT_EQ(Src(left.m_bmpSPBar).right, kSPBarWidth / 4);
}

// A change runs over its time; a loss empties the SP first.
TEST_F(FightNpcTest, ValueChangesLoseSpiritFirstAndGainEachGauge) {
  const struct {
    const char* what;
    int hp, sp, amount;
    BOOL bSP, bHP;
    int halfHP, halfSP;  // after 1500 of 3000 ms
    int endHP, endSP;
  } cases[] = {
      {"a loss larger than the SP takes the rest from the HP", 100, 30, -50, TRUE, TRUE, 100, 5, 80, 0},
      // Without the HP changing, the SP must still end empty, not at its last value.
      {"a loss of the SP alone larger than the SP", 100, 32, -50, TRUE, FALSE, 100, 7, 100, 0},
      {"a loss of the HP alone", 100, 30, -50, FALSE, TRUE, 75, 30, 50, 30},
      // Each gauge that changes gains the whole amount, up to its own maximum.
      {"a gain of both that overflows the HP", 90, 10, 30, TRUE, TRUE, 100, 25, 100, 40},
      {"a gain of the SP alone", 90, 10, 30, TRUE, FALSE, 90, 25, 90, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFightNpc npc;
    MakePlayer(npc);
    npc.SetHP(c.hp, 100);
    npc.SetSP(c.sp, 100);
    npc.StartValueChange(c.amount, 0, c.bSP, c.bHP);
    EXPECT_EQ(npc.m_nChangeTime, 3000) << "a time below 1 ms reads as 3000";
    Run(npc, 1500);
    EXPECT_EQ(npc.m_nHP, c.halfHP);
    EXPECT_EQ(npc.m_nSP, c.halfSP);
    Run(npc, 1600);
    EXPECT_EQ(npc.m_nHP, c.endHP);
    EXPECT_EQ(npc.m_nSP, c.endSP);
    EXPECT_EQ(npc.m_nPending, 0);
  }
}

TEST_F(FightNpcTest, FightersStandBySideAndMonsterType) {
  const struct {
    int type;
    BOOL bRight, bCards;
    POINT at;
  } cases[] = {
      {kFightNpcType, TRUE, TRUE, {456, 255}},  {kFightNpcType, FALSE, TRUE, {98, 255}},
      {NPC_SLIME, FALSE, FALSE, {55, 217}}, {13, FALSE, FALSE, {-10, 81}},
      {18, FALSE, FALSE, {89, 246}},    {55, FALSE, FALSE, {95, 260}},
      {56, FALSE, FALSE, {81, 246}},
      // A monster type without a row stands at row 0.
      {19, FALSE, FALSE, {55, 217}},    {200, FALSE, FALSE, {55, 217}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.bRight ? " right" : " left"));
    CFightNpc npc;
    ASSERT_TRUE(npc.Create(c.type, c.bRight, c.bCards, &owner, FALSE));
    EXPECT_EQ(npc.GetX(), c.at.x);
    EXPECT_EQ(npc.GetY(), c.at.y);
    EXPECT_EQ(npc.m_aAnim[0].GetX(), c.at.x);
    EXPECT_EQ(npc.GetID(), c.type);
  }
}

TEST_F(FightNpcTest, FiguresComeFromTheWorkTypeOrTheCharacter) {
  CFightNpc player, monster;
  MakePlayer(player);
  MakeMonster(monster, NPC_SLIME);
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_TRUE(player.m_aAnim[i].m_bCreated) << i;
  EXPECT_FALSE(player.m_aAnim[9].m_bCreated);
  EXPECT_EQ(player.m_aAnim[0].GetFrameDelay(), 50u);
  EXPECT_EQ(player.m_aAnim[3].GetFrameDelay(), 100u);
  EXPECT_TRUE(player.m_bmpPortrait.m_bCreated);
  EXPECT_EQ(player.m_bmpPortrait.GetX(), 716);
  for (int i : {0, 1, 3}) EXPECT_TRUE(monster.m_aAnim[i].m_bCreated) << i;
  for (int i : {2, 4, 8, 9}) EXPECT_FALSE(monster.m_aAnim[i].m_bCreated) << i;
  EXPECT_TRUE(monster.m_aAnim[0].m_bMirrored == 0) << "a monster is mirrored on the right side only";
  EXPECT_TRUE(monster.m_bmpPortrait.m_bCreated);
  EXPECT_TRUE(monster.m_numMoney.IsVisible() == FALSE);

  CFightNpc boss;
  MakeMonster(boss, NPC_BOSS);
  EXPECT_TRUE(boss.m_aAnim[8].m_bCreated);
  EXPECT_TRUE(boss.m_aAnim[9].m_bCreated);
  EXPECT_TRUE(boss.m_aAnim[0].m_bMirrored) << "type 13 is mirrored on the left side";

  // The final battle's layout.
  CFightNpc final;
  MakePlayer(final, TRUE);
  EXPECT_EQ(final.m_bmpPortrait.GetX(), 702);
  EXPECT_EQ(final.m_numAttack.GetY(), 508);
}

// File names from the tables go through the data-path check: one that would
// leave the game folder loads nothing.
TEST_F(FightNpcTest, TableNamesOutsideTheGameFolderAreRefused) {
  CNpcInfor& slime = *g_ZR5Data.m_apNpcInfor[NPC_SLIME];
  slime.m_astrAnim[0][CNpcInfor::ANIM_STAND] = "..\\outside\\stand.tgl";
  slime.m_astrPicture[0] = "C:\\portrait.bmp";
  CFightNpc npc;
  MakeMonster(npc, NPC_SLIME);
  EXPECT_FALSE(npc.m_aAnim[0].m_bCreated);
  EXPECT_TRUE(npc.m_aAnim[1].m_bCreated);
  EXPECT_FALSE(npc.m_bmpPortrait.m_bCreated);
  EXPECT_NE(RunLog().find("Refused the file name ..\\outside\\stand.tgl"), std::string::npos) << RunLog();
  EXPECT_NE(RunLog().find("Refused the file name C:\\portrait.bmp"), std::string::npos);
}

TEST_F(FightNpcTest, MonsterCriesByType) {
  const struct {
    int type;
    const char* attack;
    const char* hurt;
  } cases[] = {
      {0, "sound\\fight\\yaoguai06.wav", "sound\\fight\\shoushang06.wav"},
      {8, "sound\\fight\\01guai.wav", "sound\\fight\\03guai.wav"},
      {13, "sound\\fight\\yaoguai06.wav", "sound\\fight\\shoushang07.wav"},
      {14, "sound\\fight\\yaoguai06.wav", "sound\\fight\\shoushang07.wav"},
      {56, "sound\\fight\\yaoguai01.wav", "sound\\fight\\shoushang02.wav"},
      {12, "sound\\fight\\", "sound\\fight\\"},
      {-1, "sound\\fight\\", "sound\\fight\\"},
  };
  for (const auto& c : cases) {
    std::string attack, hurt;
    GetFighterSounds(c.type, &attack, &hurt);
    EXPECT_EQ(attack, c.attack) << c.type;
    EXPECT_EQ(hurt, c.hurt) << c.type;
  }
}

TEST_F(FightNpcTest, ActionsChooseTheFigure) {
  CFightNpc npc;
  MakePlayer(npc);
  npc.SetAction(9, 0);
  EXPECT_EQ(npc.m_nAction, 0) << "an action above 7 is action 0";
  EXPECT_EQ(npc.GetCurrentAnim(), &npc.m_aAnim[0]);
  npc.m_nPlayedCount = 2;
  npc.SetAction(3, 0);
  EXPECT_EQ(npc.GetCurrentAnim(), &npc.m_aAnim[4]);
  for (int i = 3; i <= 7; ++i) EXPECT_EQ(npc.m_aAnim[i].GetX(), 244);
  EXPECT_EQ(npc.GetCurrentAnim()->GetPlayState(), IMAGELIST_PLAYING);
  npc.SetAction(3, 61);
  EXPECT_EQ(npc.GetCurrentAnim(), &npc.m_aAnim[8]);
  npc.SetAttachFlag(CFightNpc::EFFECT_STOP, 1, 0);
  npc.SetAction(1, 0);
  EXPECT_EQ(npc.GetCurrentAnim(), &npc.m_aAnim[0]) << "a stopped fighter shows the stand for a hurt";
  npc.SetAttachFlag(CFightNpc::EFFECT_STOP, 0, 0);
  npc.SetAction(2, 0);
  EXPECT_EQ(npc.GetCurrentAnim(), &npc.m_aAnim[2]);

  // The knock-back moves the figure away and action 0 puts it back.
  const POINT start{npc.GetCurrentAnim()->GetX(), npc.GetCurrentAnim()->GetY()};
  npc.SetAction(5, 0);
  EXPECT_EQ(npc.GetCurrentAnim()->GetPlayState(), IMAGELIST_PAUSED);
  npc.KnockbackStep();
  npc.KnockbackStep();
  EXPECT_EQ(npc.GetCurrentAnim()->GetX(), start.x + 16);
  EXPECT_EQ(npc.GetCurrentAnim()->GetY(), start.y + 6);
  EXPECT_EQ(npc.m_tgaShadow.GetX(), start.x + 16 + 65);
  C_DXTGA* knocked = npc.GetCurrentAnim();
  npc.SetAction(0, 0);
  EXPECT_EQ(knocked->GetX(), start.x);
  EXPECT_EQ(knocked->GetY(), start.y);

  CFightNpc monster;
  MakeMonster(monster, NPC_SLIME);
  monster.SetAction(3, 0);
  EXPECT_EQ(monster.GetCurrentAnim(), &monster.m_aAnim[3]);
  EXPECT_EQ(monster.m_aAnim[3].GetX(), 359);
}

// The newest fire ball's idling animation starts when its appearing one ends.
TEST_F(FightNpcTest, FireBallsIdleAfterAppearing) {
  CFightNpc npc;
  MakePlayer(npc);
  npc.SetFireBalls(7);
  EXPECT_EQ(npc.m_nFireBalls, 5);
  npc.SetFireBalls(1);
  EXPECT_TRUE(npc.IsReady());
  C_DXTGA& appear = npc.m_aFireBall[0][0];
  C_DXTGA& idle = npc.m_aFireBall[0][1];
  EXPECT_EQ(appear.GetX(), 566);
  EXPECT_EQ(npc.m_aFireBall[4][0].GetX(), 406);
  appear.Play();
  EXPECT_NE(idle.GetPlayState(), IMAGELIST_PLAYING);
  Run(npc, 100 * (fixtures::kFireBallFrames + 1));
  EXPECT_NE(appear.GetPlayState(), IMAGELIST_PLAYING);
  EXPECT_EQ(idle.GetPlayState(), IMAGELIST_PLAYING);
}

// Five slots, one per effect, in order; a sixth effect finds none.
TEST_F(FightNpcTest, AttachSlotsTakeOneCardPerEffect) {
  CFightNpc npc;
  MakePlayer(npc);
  for (int effect : {2, 6, 8, 9, 4}) npc.AddAttachCard(effect, 100, 3);
  npc.AddAttachCard(2, 0, 9);   // attached already
  npc.AddAttachCard(21, 0, 3);  // a sixth effect
  const int expected[] = {2, 6, 8, 9, 4};
  for (int i = 0; i < CFightNpc::kAttachSlots; ++i) {
    EXPECT_TRUE(npc.m_aAttach[i].m_bActive);
    EXPECT_EQ(npc.m_aAttach[i].m_nEffect, expected[i]);
    EXPECT_EQ(npc.m_aAttach[i].m_nValue, 3);
    EXPECT_EQ(npc.m_aAttach[i].m_nLevel, 1);
    EXPECT_TRUE(npc.m_aAttachCard[i].IsVisible());
    EXPECT_TRUE(npc.m_aAttachCard[i].IsShown());
    EXPECT_EQ(npc.m_aAttachCard[i].GetCard(), nullptr) << "the slot's card is gone with the call";
    EXPECT_EQ(npc.m_aAttachCard[i].GetX(), 410 + 65 * i);
  }
  npc.RemoveAttach(6);
  EXPECT_FALSE(npc.m_aAttach[1].m_bActive);
  npc.AddAttachCard(21, 0, 3);
  EXPECT_EQ(npc.m_aAttach[1].m_nEffect, 21) << "a freed slot takes the next effect";

  // A complete collection card of effect 22 takes no slot; an incomplete one does,
  // with value 0.
  CFightNpc other;
  MakeMonster(other, NPC_SLIME);
  other.AddAttachCard(22, 2, 5);
  EXPECT_FALSE(other.m_aAttach[0].m_bActive);
  other.AddAttachCard(22, 1, 5);
  EXPECT_TRUE(other.m_aAttach[0].m_bActive);
  EXPECT_EQ(other.m_aAttach[0].m_nValue, 0);
  EXPECT_EQ(other.m_aAttachCard[0].GetX(), 20);
  other.AddAttachCard(99, 0, 1);  // no card carries it
  EXPECT_FALSE(other.m_aAttach[1].m_bActive);
}

TEST_F(FightNpcTest, AnEffect26SlotWithValue2GoesOnTheSecondTick) {
  CFightNpc npc;
  MakePlayer(npc);
  npc.AddAttachCard(CFightNpc::EFFECT_RAGE, 200, 2);
  npc.AddAttachCard(2, 200, 2);
  ASSERT_TRUE(npc.m_aAttach[0].m_bActive);
  ASSERT_GT(npc.m_aAttach[0].m_nLevel, 0);
  npc.TickAttachSlots();
  EXPECT_TRUE(npc.m_aAttach[0].m_bActive);
  EXPECT_EQ(npc.m_aAttach[0].m_nValue, 1);
  npc.TickAttachSlots();
  EXPECT_FALSE(npc.m_aAttach[0].m_bActive);
  EXPECT_TRUE(npc.m_aAttach[1].m_bActive) << "other effects do not run out by ticks";
  EXPECT_EQ(npc.m_aAttach[1].m_nValue, 2);

  // A card of level 0 does not run out.
  CFightNpc low;
  MakePlayer(low);
  low.AddAttachCard(CFightNpc::EFFECT_RAGE, 0, 1);
  low.TickAttachSlots();
  EXPECT_TRUE(low.m_aAttach[0].m_bActive);
}

TEST_F(FightNpcTest, EffectFlagsGreyAndTintTheFigure) {
  CFightNpc npc;
  MakePlayer(npc);
  npc.SetAttachFlag(CFightNpc::EFFECT_STOP, 1, 5);
  EXPECT_TRUE(npc.m_aAnim[0].GetPlayFlags() & CFightNpc::kDrawGrey);
  npc.SetAttachFlag(CFightNpc::EFFECT_STOP, 1, 9);
  EXPECT_EQ(npc.m_aEffectFlag[CFightNpc::EFFECT_STOP].m_nValue, 5) << "the same flag again stores nothing";
  npc.SetAttachFlag(CFightNpc::EFFECT_TINT, 1, 0);
  for (C_DXTGA& anim : npc.m_aAnim) {
    EXPECT_TRUE(anim.GetPlayFlags() & CFightNpc::kDrawTint);
    EXPECT_EQ(anim.m_bBlend, 169);
    EXPECT_EQ(static_cast<COLORREF>(anim.m_nBlendValue), RGB(97, 130, 21));
  }
  // Stopped and tinted: the grey blinks every second; no MV fills.
  npc.m_nMVMax = 1000;
  Run(npc, 1100, TRUE);
  EXPECT_FALSE(npc.m_aAnim[0].GetPlayFlags() & CFightNpc::kDrawGrey);
  EXPECT_EQ(npc.m_nMV, 0);
  npc.SetAttachFlag(CFightNpc::EFFECT_TINT, 0, 0);
  for (C_DXTGA& anim : npc.m_aAnim) EXPECT_FALSE(anim.GetPlayFlags() & CFightNpc::kDrawTint);
  npc.SetAttachFlag(CFightNpc::EFFECT_STOP, 0, 0);
  Run(npc, 300, TRUE);
  EXPECT_EQ(npc.m_nMV, 300);
  npc.SetAttachFlag(CFightNpc::EFFECT_NO_MV, 1, 0);
  Run(npc, 300, TRUE);
  EXPECT_EQ(npc.m_nMV, 300);
  // Indexes outside the flag array change nothing.
  npc.SetAttachFlag(-1, 1, 0);
  npc.SetAttachFlag(static_cast<int>(npc.m_aEffectFlag.size()), 1, 0);
  EXPECT_EQ(npc.GetAttachFlag(static_cast<int>(npc.m_aEffectFlag.size())), 0);
}

// The automatic choice reads "Server.dat" of the program folder at each use.
struct ServerDatFile {
  explicit ServerDatFile(const std::string& path) : saved(g_strServerDat) { g_strServerDat = path; }
  ~ServerDatFile() {
    std::filesystem::remove(g_strServerDat);
    g_strServerDat = saved;
  }
  void Write(const char* text) const { std::ofstream(g_strServerDat) << text; }
  std::string saved;
};

void SetCardValues(int card, int kind, int attack, int defence) {
  CCardInfor& c = *g_ZR5Data.m_apCardInfor[card];
  c.m_nKind = kind;
  c.m_anAttackBase[0] = attack;
  c.m_anDefenceBase[0] = defence;
}

// The hand slots' cards (-1: no card).
void DealHand(CFightNpc& npc, std::initializer_list<int> cards) {
  int slot = 0;
  for (int card : cards) {
    if (card >= 0) {
      npc.m_aPool[slot].SetCard(card, 0);
      npc.m_abHand[slot] = static_cast<BYTE>(slot);
    } else {
      npc.m_abHand[slot] = CFightNpc::kNoCard;
    }
    ++slot;
  }
}

TEST_F(FightNpcTest, AutoSelectionTakesTheLastSlotOfTheKindWorthMost) {
  const ServerDatFile settings(WorldPath("Server.dat"));
  settings.Write("[Fight]\r\nAutoSelectCard=1\r\n");
  // Cards worth (attack + defence at level 0) 10 and 30 of kind 1, 35 and 0 of kind 2.
  SetCardValues(CARD_ALLY, 1, 6, 4);
  SetCardValues(CARD_ELEVENTH, 1, 20, 10);
  SetCardValues(CARD_WEAKEN, 2, 20, 15);
  SetCardValues(CARD_FREEZE, 2, 0, 0);
  auto Chosen = [&] {
    std::vector<LPARAM> slots;
    for (const widgettest::Note& n : owner.Take(MSG_FIGHT_CARD_CHOSEN)) {
      EXPECT_EQ(n.w, static_cast<WPARAM>(kFightNpcType));
      slots.push_back(n.l);
    }
    return slots;
  };
  CFightNpc npc;
  MakePlayer(npc);
  DealHand(npc, {CARD_ALLY, CARD_ELEVENTH, CARD_WEAKEN, -1, -1});
  ASSERT_EQ(npc.GetHandCard(0)->GetAttack() + npc.GetHandCard(0)->GetDefence(), 10);
  npc.AutoSelectCard();
  EXPECT_EQ(Chosen(), std::vector<LPARAM>{1}) << "kind 1's 40 beats kind 2's 35";

  // Kind 4 counts as a kind of its own: 45 of kind 4 beats 40 of kind 0.
  DealHand(npc, {CARD_SWORD, CARD_LANCE, -1, -1, -1});
  ASSERT_EQ(npc.GetHandCard(1)->GetKind(), 4);
  npc.AutoSelectCard();
  EXPECT_EQ(Chosen(), std::vector<LPARAM>{1});

  // No kind-0 card and every kind worth 0: the first slot that holds a card.
  DealHand(npc, {-1, -1, CARD_FREEZE, CARD_FREEZE, -1});
  npc.AutoSelectCard();
  EXPECT_EQ(Chosen(), std::vector<LPARAM>{2});
  // Nothing in hand: nothing chosen.
  DealHand(npc, {-1, -1, -1, -1, -1});
  npc.AutoSelectCard();
  EXPECT_TRUE(Chosen().empty());

  // The setting is read at each use.
  settings.Write("[Fight]\r\nAutoSelectCard=0\r\n");
  DealHand(npc, {CARD_ALLY, CARD_ELEVENTH, CARD_WEAKEN, -1, -1});
  npc.AutoSelectCard();
  EXPECT_TRUE(Chosen().empty());
}

TEST_F(FightNpcTest, HandCardsAndReports) {
  CFightNpc npc;
  MakePlayer(npc);
  npc.m_abHand[2] = 7;
  npc.m_abHand[3] = CFightNpc::kNoCard;
  npc.m_abHand[4] = 255;
  EXPECT_EQ(npc.GetHandCard(2), &npc.m_aPool[7]);
  EXPECT_EQ(npc.GetHandCard(3), nullptr);
  EXPECT_EQ(npc.GetHandCard(4), nullptr);
  EXPECT_EQ(npc.GetHandCard(5), nullptr);
  EXPECT_EQ(npc.GetHandCard(-1), nullptr);
  npc.SetSelection(0x15);
  EXPECT_EQ(npc.m_nSelectedCount, 3);
  EXPECT_EQ(npc.m_anSelected[2], 1);
  EXPECT_EQ(npc.m_anSelected[1], 0);
  npc.ReportAnimationEnd(0x10014);
  EXPECT_EQ(owner.Take(MSG_IMAGELIST_EVENT), (std::vector<widgettest::Note>{{MSG_IMAGELIST_EVENT, 0x14, 0x20002}}));
  npc.AddMoney(-50);
  EXPECT_EQ(npc.m_nMoney, 0);
  npc.AddMoney(120);
  EXPECT_EQ(npc.m_numMoney.GetNumber(), 120);
}

}  // namespace

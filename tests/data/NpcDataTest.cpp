// Fighters: the role rules of the player base and the monster rules of opponents.
#include <gtest/gtest.h>

#include <set>

#include "data/NpcData.h"
#include "data/RoleCalcData.h"
#include "data/ZR5Data.h"
#include "platform/Archive.h"
#include "platform/Rand.h"

namespace {

// Small tables: 10 cards, 14 monsters with known growth, items of kinds 0..3.
class FighterTest : public ::testing::Test {
 protected:
  // The tables are global, so they are emptied before filling, and a run left half done cannot
  // shift the indices the tests count on.
  void SetUp() override {
    g_ZR5Data.FreeAll();
    g_ZR5Data.m_bNewCardRule = 0;
    for (int i = 0; i < 10; ++i) {
      auto c = std::make_unique<CCardInfor>();
      c->m_nKind = 1;
      g_ZR5Data.m_apCardInfor.push_back(std::move(c));
    }
    for (int i = 0; i < 14; ++i) {
      auto n = std::make_unique<CNpcInfor>();
      // Monster 3 alone has type 1, which is what IsSpecial is tested against.
      n->m_nType = i == 3 ? 1 : 0;
      // Monsters 10 to 13 name card 99, past the ten cards above, so a look-up has to cope with a
      // card that does not exist.
      n->m_nCardIndex = i < 10 ? i : 99;
      // One set of looks per level bracket: below 30, 30 to 59, and from 60 on. The bracket number
      // is part of each text and value, so a test can tell which one was picked.
      for (int b = 0; b < 3; ++b) {
        n->m_astrName[b] = "m" + std::to_string(i) + "b" + std::to_string(b);
        n->m_astrPicture[b] = "pic" + std::to_string(b);
        n->m_anMaxMV[b] = 10 + b;
        n->m_anBracketValue[b][0] = 100 + b;
      }
      for (int w = 0; w < 8; ++w) n->m_astrWalk[w] = "walk" + std::to_string(w);
      // The growth numbers are the same for each monster, so expected values depend on the level
      // alone. The two bonuses differ, so that taking one for the other shows up in the sums.
      n->m_nHPBase = 100;
      n->m_nHPPerLevel = 10;
      n->m_nHPBonus1 = 50;
      n->m_nHPBonus2 = 70;
      n->m_nAttackBase = 20;
      n->m_nAttackPerLevel = 2;
      n->m_nAttackBonus1 = 5;
      n->m_nAttackBonus2 = 9;
      n->m_nDefenceBase = 15;
      n->m_nDefencePerLevel = 1;
      n->m_nDefenceBonus1 = 4;
      n->m_nDefenceBonus2 = 8;
      g_ZR5Data.m_apNpcInfor.push_back(std::move(n));
    }
    // The position in this list is the item id: ids 0 to 3 have the kind equal to their id, and
    // ids 4 to 6 are kind 0 again.
    for (int kind : {0, 1, 2, 3, 0, 0, 0}) {
      auto u = std::make_unique<CUnitInfor>();
      u->m_nKind = kind;
      g_ZR5Data.m_apUint.push_back(std::move(u));
    }
    for (int i = 0; i < 200; ++i) {  // ids 7.. are kind 0 fillers
      auto u = std::make_unique<CUnitInfor>();
      g_ZR5Data.m_apUint.push_back(std::move(u));
    }
  }
  void TearDown() override { g_ZR5Data.FreeAll(); }
};

// A role whose work skill 15 is worth a given percent.
class SkilledRole : public CRoleCalcData {
 public:
  int m_nSkill = 0;
  // The result reports whether a percent is set at all, even for a skill other than 15, whose
  // value is then 0.
  int GetWorkSkillValue(int skill, int* value) override {
    *value = skill == 15 ? m_nSkill : 0;
    return m_nSkill != 0;
  }
};

std::vector<int> Slots(const CRoleCalcData& r) { return {r.m_anFightSlot, r.m_anFightSlot + 5}; }

}  // namespace

TEST(RoleCalc, ExperienceCurve) {
  struct Case {
    int level, exp;
  };
  // Each pair is the exact threshold of its level: 37 points give level 2, while 36 still give
  // level 1. The check one point below is left out for level 0, which has no level under it.
  for (const Case& c : {Case{0, 0}, Case{1, 12}, Case{2, 37}, Case{3, 77}, Case{10, 941}, Case{99, 456187}}) {
    EXPECT_EQ(CRoleCalcData::GetExpForLevel(c.level), c.exp) << c.level;
    CRoleCalcData r;
    EXPECT_EQ(r.GetLevelForExp(c.exp), c.level) << c.exp;
    if (c.exp > 0) {
      EXPECT_EQ(r.GetLevelForExp(c.exp - 1), c.level - 1) << c.exp;
    }
  }
  CRoleCalcData r;
  // The field is set directly, so no level is worked out on the way. 80 lies just past 77, the
  // threshold of level 3.
  r.m_nExp = 80;
  EXPECT_EQ(r.GetLevelForExp(), 3) << "a negative argument means the own experience";
}

TEST_F(FighterTest, RoleAttackDefenceAndExperience) {
  struct Case {
    int intelligence, stamina, charm, reputation, skill, attack, defence;
  };
  // Attack follows intelligence and stamina, defence follows charm and reputation. With a as the
  // pair's average less 100, the bonus fits the whole part of the square root of a: 150 and 150
  // give a = 50 and a bonus of 7, and 9899 gives 99. Charm 120 with reputation 80 averages 100, so
  // defence stays at 15. In the last row the negative a takes nothing away, and the skill adds 50
  // percent to 114, making 171.
  const Case cases[] = {
      {100, 100, 100, 100, 0, 15, 15},            // a = 0 adds nothing
      {9999, 9999, 9999, 9999, 0, 15 + 99, 15 + 99},  // a = 9899
      {150, 150, 120, 80, 0, 15 + 7, 15},
      {9999, 9999, 0, 0, 50, (15 + 99) * 3 / 2, 15},
  };
  for (const Case& c : cases) {
    SkilledRole r;
    r.m_nSkill = c.skill;
    // SetAttributes takes reputation first, unlike the order of the fields in Case.
    r.SetAttributes(c.reputation, c.intelligence, c.stamina, c.charm, 0);
    r.Recalc();
    EXPECT_EQ(r.GetAttack(), c.attack) << c.intelligence;
    EXPECT_EQ(r.GetDefence(), c.defence) << c.charm;
  }

  // A skill value no sane table holds still computes without overflow.
  SkilledRole huge;
  huge.m_nSkill = 0x7FFFFFFF;
  huge.SetAttributes(0, 9999, 9999, 0, 0);
  huge.Recalc();
  // The product needs 64 bits, and the sum 2448131471 is then cut to its low 16 bits, which read
  // as -31345.
  EXPECT_EQ(huge.GetAttack(), static_cast<SHORT>(114 + 114LL * 0x7FFFFFFF / 100));

  CRoleCalcData r;
  // 37 points reach level 2, and the two levels raise attack from 15 to 17 without an explicit
  // Recalc.
  r.AddExp(37);
  EXPECT_EQ(r.GetLevel(), 2);
  EXPECT_EQ(r.GetAttack(), 17);
  r.AddExp(100000000);
  EXPECT_EQ(r.GetLevel(), 99);
}

TEST_F(FighterTest, AttributesAndPointsStayInTheirRanges) {
  CRoleCalcData r;
  r.AddReputation(-5);
  r.AddIntelligence(20000);
  r.AddStamina(50);
  r.AddStamina(-20);
  r.AddCharm(0x7FFFFFFF);
  r.AddMoney(12000000);
  EXPECT_EQ(r.GetReputation(), 0);
  EXPECT_EQ(r.GetIntelligence(), 9999);
  EXPECT_EQ(r.GetStamina(), 30);
  EXPECT_EQ(r.GetCharm(), 9999);
  EXPECT_EQ(r.GetMoney(), 9999999);
  r.SetMoney(-1);
  EXPECT_EQ(r.GetMoney(), 0);

  r.SetHP(-5, 20000);
  EXPECT_EQ(r.GetMaxHP(), 9999);
  EXPECT_EQ(r.GetCurHP(), -5) << "a negative current stays";
  r.SetCurHP(50000);
  EXPECT_EQ(r.GetCurHP(), 9999);
  r.AddCurHP(-20000);
  EXPECT_EQ(r.GetCurHP(), 0);
  r.SetCurHP(9000);
  // 9000 plus this amount does not fit in 32 bits, so the sum has to be bounded without wrapping
  // to a negative value.
  r.AddCurHP(0x7FFFFFFF);
  EXPECT_EQ(r.GetCurHP(), 9999);
  r.AddCurHP(INT32_MIN);
  EXPECT_EQ(r.GetCurHP(), 0);
  EXPECT_EQ(r.SetMV(300, 200), 200);
  EXPECT_EQ(r.GetCurMV(), 200);
  r.SetMV(-4, 200);
  EXPECT_EQ(r.GetCurMV(), 0);

  // Works 27 to 30 are the ones that answer 0; 26 and 31 test both edges of that range.
  for (int work : {26, 27, 30, 31}) {
    r.SetIndex(work);
    EXPECT_EQ(r.CanWork(), work >= 27 && work <= 30 ? 0 : 1) << work;
  }
}

TEST_F(FighterTest, AddingAnOwnedCardKeepsTheStrongerStrengthened) {
  CRoleCalcData r;
  r.AddCard(5, 1000);
  // The copies merge into one entry that ends above the stronger but below the sum: 1000 and 300
  // give 1080, not 1300. Below, the added copy is the stronger one, and 200 with 300 gives 360.
  EXPECT_EQ(r.AddCard(5, 300)->GetExp(), 1080);
  ASSERT_EQ(r.m_aCard.size(), 1u);

  CRoleCalcData weak;
  weak.AddCard(5, 200);
  CCardCalcData* c = weak.AddCard(5, 300);
  EXPECT_EQ(c->GetExp(), 360);
  // The pointer leads into the card list itself, so it holds only until the list next grows, as it
  // may at the AddCard(7, 0) below.
  EXPECT_EQ(c, &weak.m_aCard[0]);
  ASSERT_EQ(weak.m_aCard.size(), 1u);

  EXPECT_EQ(weak.AddCard(0, 500), &weak.m_EmptyCard) << "card 0 adds nothing";
  EXPECT_EQ(weak.AddCard(10, 500), &weak.m_EmptyCard) << "past the card table";
  EXPECT_EQ(weak.AddCard(-2, 500), &weak.m_EmptyCard);
  EXPECT_EQ(weak.m_aCard.size(), 1u);
  weak.AddCard(7, 0);
  EXPECT_EQ(weak.m_aCard.size(), 2u);
}

TEST_F(FighterTest, RemovingACardMendsTheDeckAndTheSlots) {
  CRoleCalcData r;
  for (int i = 1; i <= 5; ++i) r.AddCard(i, 0);
  r.m_aDeck = {0, 1, 2, 3, 4};
  const int slots[5] = {0, 2, 4, 1, 3};
  std::copy(slots, slots + 5, r.m_anFightSlot);
  // Deck entries are places in the card list, and slots are positions in the deck. With place 2
  // gone, deck entries 3 and 4 become 2 and 3, and slots 4 and 3 become 3 and 2. The slot that
  // pointed at the removed entry gets 5, past the four entries left, so the five slots stay
  // distinct.
  EXPECT_EQ(r.RemoveCardAt(2), 1);
  EXPECT_EQ(Slots(r), (std::vector<int>{0, 5, 3, 1, 2}));
  EXPECT_EQ(r.m_aDeck, (std::vector<WORD>{0, 1, 2, 3}));
  EXPECT_EQ(r.m_aCard.size(), 4u);
  EXPECT_EQ(r.m_aCard[2].GetCardIndex(), 4);
  EXPECT_EQ(r.GetSlotCard(1), &r.m_EmptyCard) << "a slot past the deck shows the empty card";
  EXPECT_EQ(r.GetSlotCard(0)->GetCardIndex(), 1);

  // A card in the deck twice: both entries go, each examined in turn.
  r.m_aDeck = {3, 0, 3, 1};
  const int slots2[5] = {0, 1, 2, 3, 4};
  std::copy(slots2, slots2 + 5, r.m_anFightSlot);
  // RemoveCard takes a card index, not a place: card 5 now stands at place 3, which the deck names
  // twice.
  EXPECT_EQ(r.RemoveCard(5), 1);
  EXPECT_EQ(r.m_aDeck, (std::vector<WORD>{0, 1}));
  EXPECT_EQ(r.RemoveCardAt(9), 0);
  EXPECT_EQ(r.RemoveCard(9), 0);
}

TEST_F(FighterTest, FightSlotsAreDistinctAndReproducible) {
  // The constructor already draws the slots, so the seed must be set again right before each
  // object.
  plat::srand(77);
  CRoleCalcData a;
  plat::srand(77);
  CRoleCalcData b;
  EXPECT_EQ(Slots(a), Slots(b));
  for (int deck : {3, 10, 20}) {
    a.m_aDeck.assign(static_cast<std::size_t>(deck), 0);
    // Slots range over twice the deck size, held between 15 and 30: decks of 3, 10 and 20 give 15,
    // 20 and 30 positions. A slot may thus point past the deck.
    const int n = std::clamp(deck * 2, 15, 30);
    for (int round = 0; round < 20; ++round) {
      a.ShuffleSlots();
      const auto s = Slots(a);
      EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), 5u);
      for (int v : s) EXPECT_TRUE(v >= 0 && v < n) << v;
    }
  }
  const auto s = Slots(b);
  EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), 5u);
  for (int v : s) EXPECT_LT(v, 30);
}

// The draws follow the run-time generator exactly, so that a seeded game deals the
// same slots: seed 4 repeats a value on the fifth draw of the constructor (5, drawn
// again as 24), and every shuffle drops one draw before each slot.
TEST_F(FighterTest, FightSlotsFollowTheGeneratorsSequence) {
  plat::srand(4);
  CRoleCalcData r;
  EXPECT_EQ(Slots(r), (std::vector<int>{21, 5, 9, 26, 24}));
  r.m_aDeck.assign(3, 0);  // 15 positions
  // The shuffles go on in the sequence the constructor began, with no new seed. One draw more or
  // less anywhere before would change the slots expected from here on.
  r.ShuffleSlots();
  EXPECT_EQ(Slots(r), (std::vector<int>{11, 5, 2, 0, 12}));
  r.m_aDeck.assign(20, 0);  // 40, cut to 30 positions
  r.ShuffleSlots();
  EXPECT_EQ(Slots(r), (std::vector<int>{2, 4, 19, 17, 10}));
}

TEST_F(FighterTest, ItemsGoToTheBagOfTheirKind) {
  CRoleCalcData r;
  // Items 30, 10, 20 (kind 0) are held sorted by id.
  for (int id : {30, 10, 20, 10}) EXPECT_EQ(r.AddUnit(id), 1);
  const CUnitBag& bag = r.m_aBag[CRoleCalcData::BAG_KIND0];
  ASSERT_EQ(bag.m_nCount, 3);
  EXPECT_EQ(bag.m_aEntry[0].m_nId, 10);
  EXPECT_EQ(bag.m_aEntry[0].m_nCount, 2);
  EXPECT_EQ(bag.m_aEntry[1].m_nId, 20);
  EXPECT_EQ(bag.m_aEntry[2].m_nId, 30);
  EXPECT_EQ(r.AddUnit(1), 1);
  EXPECT_EQ(r.m_aBag[CRoleCalcData::BAG_KIND1].m_nCount, 1);
  EXPECT_EQ(r.AddUnit(3), 1);
  EXPECT_EQ(r.m_aBag[CRoleCalcData::BAG_KIND3].m_aEntry[0].m_nId, 3);
  // The table holds ids 0 to 206, so 207 is the first one past it.
  for (int refused : {2 /* kind 2 */, -1, 207})
    EXPECT_EQ(r.AddUnit(refused), 0) << refused;

  CRoleCalcData full;
  // 99 different items fill the bag, one entry each.
  for (int id = 7; id < 7 + 99; ++id) ASSERT_EQ(full.AddUnit(id), 1);
  EXPECT_EQ(full.AddUnit(7 + 99), 0);
  EXPECT_EQ(full.AddUnit(7), 0) << "a full bag refuses an item it holds too";
  EXPECT_EQ(full.m_aBag[CRoleCalcData::BAG_KIND0].m_aEntry[0].m_nCount, 1);

  // An entry that holds the most of its item takes no more of it.
  CUnitEntry& most = r.m_aBag[CRoleCalcData::BAG_KIND0].m_aEntry[0];
  most.m_nCount = CUnitEntry::MAX_COUNT - 1;
  EXPECT_EQ(r.AddUnit(10), 1);
  EXPECT_EQ(r.AddUnit(10), 0);
  EXPECT_EQ(most.m_nCount, CUnitEntry::MAX_COUNT);
}

TEST_F(FighterTest, MonsterValuesByRecordAndLevel) {
  struct Case {
    int level;
    SHORT index;
    int maxHP, attack, defence, maxMV, bracketValue;
    const char* name;
  };
  // Hit points, attack and defence are base plus level times growth, with the first bonus from
  // level 30 and the second added to it from level 60. At level 60 hit points are 100 + 600 + 50 +
  // 70 = 820. Levels 29 and 30 sit on either side of a bracket edge, where name, movement and
  // bracket value change too.
  const Case cases[] = {
      {0, 0, 100, 20, 15, 10, 100, "m0b0"},
      {29, 1, 390, 78, 44, 10, 100, "m1b0"},
      {30, 2, 450, 85, 49, 11, 101, "m2b1"},
      {60, 4, 820, 154, 87, 12, 102, "m4b2"},
      {120, 5, 1210, 232, 126, 12, 102, "m5b2"},  // cut to level 99
  };
  for (const Case& c : cases) {
    CMonsterCalcData m;
    EXPECT_EQ(m.Create(c.index, static_cast<SHORT>(c.level), 0), 1);
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.GetLevel(), std::min(c.level, 99));
    EXPECT_EQ(m.GetMaxHP(), c.maxHP) << c.level;
    EXPECT_EQ(m.GetCurHP(), c.maxHP);
    EXPECT_EQ(m.GetAttack(), c.attack) << c.level;
    EXPECT_EQ(m.GetDefence(), c.defence) << c.level;
    EXPECT_EQ(m.GetMaxMV(), c.maxMV);
    EXPECT_EQ(m.GetName(), c.name);
    EXPECT_EQ(m.m_anBracketValue[0], c.bracketValue);
  }
  CMonsterCalcData bad;
  EXPECT_EQ(bad.Create(14, 5, 0), 0);
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.Create(2, 5, 1), 0) << "a monster's level never follows experience";
  EXPECT_FALSE(bad.IsValid());

  struct Value {
    SHORT index;
    int value;
  };
  for (const Value& v : {Value{0, 206}, Value{1, 207}, Value{8, 207}, Value{4, 208}, Value{6, 208}, Value{7, 209},
                         Value{9, 210}, Value{2, 240}, Value{3, 242}, Value{5, 238}, Value{11, 244}, Value{10, 310},
                         Value{12, 500}, Value{-1, 500}}) {
    CMonsterCalcData m;
    // Index and level are set without Create, so no record is loaded and the value comes from
    // these two alone. This also lets -1 through, which gets the same 500 as index 12.
    m.m_nIndex = v.index;
    m.m_nLevel = 20;
    EXPECT_EQ(m.GetMonsterValue(), v.value) << v.index;
  }
}

TEST_F(FighterTest, OpponentsLevelsLooksAndCards) {
  CNpcData n;
  EXPECT_EQ(n.GetCurHP(), 50);
  EXPECT_EQ(n.GetMaxHP(), 100);
  EXPECT_EQ(n.GetName(), "\xD1\xFD\xB9\xD6");
  EXPECT_EQ(n.GetMaxMV(), 100);
  EXPECT_EQ(n.GetAttack(), 10);
  EXPECT_EQ(n.m_nCardIndex, -1);

  n.SetMonster(3);
  EXPECT_TRUE(n.IsValid());
  EXPECT_EQ(n.IsSpecial(), 1);
  EXPECT_EQ(n.IsLevelFixed(), 0);
  EXPECT_EQ(n.GetCardIndex(), 3);
  // The walk names are not copied one to one: places 2 and 3 take the record's entries 4 and 5.
  EXPECT_EQ(n.m_astrWalk[2], "walk4");
  EXPECT_EQ(n.m_astrWalk[3], "walk5");
  // SetLevel answers 0 for 99, yet AddLevel below can bring the opponent to that level.
  EXPECT_EQ(n.SetLevel(99), 0);
  EXPECT_EQ(n.SetLevel(45), 1);
  EXPECT_EQ(n.m_strPicture, "pic1");
  // A negative raise is ignored rather than lowering the level.
  n.AddLevel(-5);
  EXPECT_EQ(n.GetLevel(), 45);
  // 45 plus this amount would overflow 32 bits, so the level has to be cut to 99 without forming
  // that sum.
  n.AddLevel(0x7FFFFFFF);
  EXPECT_EQ(n.GetLevel(), 99);
  EXPECT_EQ(n.m_strPicture, "pic2");
  n.SetCurHP(7);
  // The level is already 99 here, and the call still refills the hit points.
  n.RaiseLevel();
  EXPECT_EQ(n.GetCurHP(), n.GetMaxHP());

  // Reset clears the first saved value but keeps the last, so the saved values do not all share
  // one lifetime.
  n.m_anSaved[0] = n.m_anSaved[3] = 9;
  n.Reset();
  EXPECT_EQ(n.m_anSaved[0], 0);
  EXPECT_EQ(n.m_anSaved[3], 9);
  EXPECT_EQ(n.GetLevel(), 0);

  n.SetMonster(11);
  EXPECT_EQ(n.GetCardIndex(), -1) << "card 99 lies past the card table";
  EXPECT_EQ(n.IsSpecial(), 0);
  // An index past the 14 monsters makes the opponent invalid, even though a good monster was set
  // before.
  n.SetMonster(20);
  EXPECT_FALSE(n.IsValid());
}

TEST_F(FighterTest, OpponentsSaveIndexLevelHitPointsAndValues) {
  CNpcData n;
  n.SetMonster(4);
  n.SetLevel(40);
  n.SetCurHP(33);
  for (int i = 0; i < 4; ++i) n.m_anSaved[i] = 10 + i;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    n.Serialize(ar);
    ar.Close();
  }
  // The layout is index and level in two bytes each, then current hit points and the four saved
  // values in four bytes each, low byte first: 24 bytes in total.
  const std::vector<std::uint8_t> expected = {4,  0, 40, 0, 33, 0, 0, 0, 10, 0, 0, 0,
                                              11, 0, 0,  0, 12, 0, 0, 0, 13, 0, 0, 0};
  EXPECT_EQ(file.Bytes(), expected);

  // Loading starts from the expected bytes, not from the file just written, so matching mistakes
  // in saving and loading cannot cancel out.
  CMemFile in(expected);
  CArchive ar(&in, CArchive::load);
  CNpcData m;
  m.Serialize(ar);
  EXPECT_EQ(m.GetIndex(), 4);
  EXPECT_EQ(m.GetLevel(), 40);
  // The maximum is not in the saved bytes. It is rebuilt from the monster's record and level, so
  // the tables must be filled before loading, and the rebuild must not overwrite the saved 33
  // current hit points.
  EXPECT_EQ(m.GetMaxHP(), 100 + 400 + 50);
  EXPECT_EQ(m.GetCurHP(), 33);
  EXPECT_EQ(m.m_anSaved[3], 13);
  EXPECT_EQ(m.m_strPicture, "pic1");
}

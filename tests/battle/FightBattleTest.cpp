// Whole battles on the battle world, each from a seed, with a scripted screen:
// the opening and reward records, the trace of every action and the player
// afterwards are pinned; the first actions are checked against the formulas; and
// a thousand seeded battles keep the invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "BattleTestSupport.h"
#include "support/FightDriver.h"
#include "support/TempDir.h"

namespace {

using namespace battletest;
using support::FightTraceRow;

class FightBattle : public BattleWorldTest {
 protected:
  // Runs a local battle of the player against an opponent from a seed.
  void Fight(CMainNpcData& player, CNpcData& opponent, unsigned seed, int limit = 60000) {
    plat::srand(seed);
    ASSERT_TRUE(m.Setup(&player, &opponent, limit));
    m_pDriver = std::make_unique<support::FightScreenDriver>(m);
    m_pDriver->Run();
    ASSERT_TRUE(m_pDriver->Ended());
  }
  FightBytes Opening() const { return m_pDriver->Records(0).at(0); }
  FightBytes Upgrade() const {
    const auto ups = m_pDriver->RecordsOfType(0, FIGHTCOMMAND_TYPE_Upgrade);
    EXPECT_EQ(ups.size(), 1u);
    return ups.empty() ? FightBytes() : ups[0];
  }
  std::unique_ptr<support::FightScreenDriver> m_pDriver;
};

// The player's state a battle changes, as named values.
std::vector<std::pair<std::string, int>> PlayerState(const CMainNpcData& p) {
  std::vector<std::pair<std::string, int>> v = {
      {"level", p.GetLevel()}, {"exp", p.GetExp()},     {"hp", p.GetCurHP()},
      {"maxHP", p.GetMaxHP()}, {"mv", p.GetCurMV()},     {"money", p.GetMoney()},
      {"charm", p.GetCharm()}, {"items", p.m_aBag[0].m_nCount},
  };
  for (std::size_t i = 0; i < p.m_aCard.size(); ++i)
    v.emplace_back("card " + std::to_string(p.m_aCard[i].GetCardIndex()), p.m_aCard[i].GetExp());
  return v;
}

// The player of the boss battle: level 16, an ally card in the deck and the skills
// of a summoned ally, piercing, extra turns, damage reduction, rescue, an item and
// more experience.
FighterProfile BossFighter() {
  FighterProfile profile;
  profile.exp = 3000;
  profile.maxHP = 900;
  profile.cards.push_back({CARD_ALLY, 900});
  profile.deck.push_back(10);
  profile.skills = {{25, 1}, {46, 1}, {38, 2}, {13, 1}, {31, 1}, {8, 1}, {33, 1}};
  return profile;
}

// The hit-point changes the damage formula allows: v = 2ab / (a + d), less 5% to
// plus 4%, at least 1.
std::set<int> PossibleDamage(std::initializer_list<int> attacks, int defence, int base) {
  std::set<int> out;
  for (int a : attacks) {
    const int v = 2 * a * base / (a + defence);
    for (int k = 0; k < 10; ++k) out.insert(-std::max(v + v * (k - 5) / 100, 1));
  }
  return out;
}

// The opening record's fields of the player's side that the standard deck gives.
std::vector<FieldCase> StandardDeckFields() {
  // {card, experience word} at deck positions 0..19 (position 4: card 7 at 0).
  const int deck[20][2] = {{1, 500},  {2, 300}, {3, 200},  {5, 100}, {7, 0},    {13, 800}, {6, 0},
                           {8, 0},    {19, 0},  {11, 1200}, {1, 500}, {2, 300},  {3, 200},  {13, 800},
                           {11, 1200}, {1, 500}, {2, 300},  {13, 800}, {3, 200}, {5, 100}};
  std::vector<FieldCase> fields;
  for (int p = 0; p < 20; ++p) {
    fields.push_back({116u + 8u * p, 4, deck[p][0]});
    fields.push_back({120u + 8u * p, 4, deck[p][1]});
  }
  return fields;
}

TEST_F(FightBattle, AnOrdinaryBattleIsPinned) {
  auto player = MakePlayer();
  auto slime = MakeOpponent(NPC_SLIME, 3);
  Fight(*player, *slime, 7);
  EXPECT_EQ(m_pDriver->Result(0), FIGHT_RESULT_WON);
  EXPECT_EQ(m_pDriver->Result(1), FIGHT_RESULT_LOST);

  std::vector<FieldCase> opening = {
      {0, 2, 644},    {4, 4, 1},       {8, 2, 0},      {12, 1, 1},     {56, 4, 6},    {60, 4, 3},
      {64, 1, 4},     {66, 1, 4},      {68, 4, 400},   {72, 4, 186},   {76, 4, 0},    {80, 4, 61},
      {84, 4, 400},   {88, 4, 186},    {96, 2, 1000},  {98, 2, 1500},  {100, 4, 5000}, {108, 2, 35},
      {110, 2, 35},   {112, 2, 34},    {114, 2, 21},   {596, 1, 0},    {597, 1, 1},   {598, 1, 2},
      {599, 1, 3},    {600, 1, 4},     {608, 4, 60000}, {612, 1, 3},   {613, 1, 0},   {614, 1, 1},
      {615, 1, 0},    {616, 2, -1},    {620, 1, 9},    {621, 1, 1},    {624, 4, 2},   {628, 1, 24},
      {629, 1, 1},    {632, 4, 3},     {636, 1, 42},   {637, 1, 1},    {640, 4, 10},
  };
  // The two names, each cut and terminated in its 20 bytes.
  const std::string heroName = "\xD3\xC2\xD5\xDF" "Hero";
  const std::string slimeName = slime->GetName();
  ASSERT_EQ(slimeName.size(), 13u);
  for (std::size_t i = 0; i < heroName.size(); ++i) opening.push_back({14 + i, 1, BYTE(heroName[i])});
  for (std::size_t i = 0; i < slimeName.size(); ++i) opening.push_back({34 + i, 1, BYTE(slimeName[i])});
  const auto deck = StandardDeckFields();
  opening.insert(opening.end(), deck.begin(), deck.end());
  ExpectLayout(Opening(), 644, opening);

  const std::vector<FightTraceRow> trace = {
      {1000, 0, 2, 0, {8, -83}, 0, {27, 0}, {400, 164}, 0},
      {1500, 1, 1, 0, {-33, 0}, 0, {0, 0}, {394, 164}, 0},
      {2000, 0, 2, 0, {6, -60}, 0, {6, 0}, {400, 104}, 0},
      {3000, 1, 1, 0, {-32, 0}, 0, {0, 0}, {374, 104}, 0},
      {3000, 0, 2, 0, {7, -77}, 0, {22, 0}, {381, 27}, 0},
      {4000, 0, 2, 0, {6, -62}, 0, {28, 0}, {387, 0}, 2},
  };
  EXPECT_EQ(m_pDriver->Trace(), trace);

  // 10 for the end, 2 per two-card play (4 plays) and the slime's 3 x 10 + 6;
  // money (rand() % 6 + 10) x 50; every used card's experience.
  ExpectLayout(Upgrade(), 68,
               {{0, 2, 68},   {4, 4, 5},     {12, 2, 50},   {14, 2, 700},   {16, 2, -1},   {19, 1, 6},
                {20, 1, 7},   {21, 1, 38},   {22, 1, 18},   {23, 1, 18},    {24, 1, 18},   {25, 1, 18},
                {26, 1, 5},   {28, 2, 1},    {30, 2, 5},    {32, 2, 6},     {34, 2, 20},   {36, 2, 2},
                {38, 2, 3},   {40, 2, 4},    {42, 2, 20},   {44, 2, 13},    {46, 2, 8},    {48, 2, 12},
                {50, 2, 80},  {52, 2, 2},    {54, 2, 4},    {56, 2, 5},     {58, 2, 40},   {60, 2, 3},
                {62, 2, 2},   {64, 2, 3},    {66, 2, 20}});
  const std::vector<std::pair<std::string, int>> after = {
      {"level", 7},       {"exp", 450},       {"hp", 387},         {"maxHP", 438},     {"mv", 0},
      {"money", 5700},    {"charm", 318},     {"items", 0},        {"card 1", 620},    {"card 2", 540},
      {"card 3", 320},    {"card 5", 100},    {"card 7", 0},       {"card 13", 1280},  {"card 6", 0},
      {"card 8", 0},      {"card 19", 0},     {"card 11", 1200},
  };
  EXPECT_EQ(PlayerState(*player), after);
  EXPECT_EQ(slime->GetCurHP(), 0);
}

TEST_F(FightBattle, ATimeUpBattleEndsWithResultOneForBoth) {
  g_ZR5Data.m_apNpcInfor[NPC_SLIME]->m_nHPBase = 15000;
  FighterProfile profile;
  profile.maxHP = 3000;
  auto player = MakePlayer(profile);
  auto slime = MakeOpponent(NPC_SLIME, 3);
  Fight(*player, *slime, 11, 10000);
  EXPECT_EQ(m_pDriver->Result(0), FIGHT_RESULT_TIME_UP);
  EXPECT_EQ(m_pDriver->Result(1), FIGHT_RESULT_TIME_UP);
  EXPECT_EQ(Field(Opening(), 608, 4), 10000);
  const std::vector<FightTraceRow> trace = {
      {1000, 0, 2, 0, {8, -85}, 0, {27, 0}, {3000, 15025}, 0},
      {1500, 1, 1, 0, {-33, 0}, 0, {0, 0}, {2994, 15025}, 0},
      {2000, 0, 2, 0, {7, -72}, 0, {28, 0}, {3000, 14953}, 0},
      {3000, 1, 1, 0, {-33, 0}, 0, {0, 0}, {2995, 14953}, 0},
      {3000, 0, 2, 0, {2, -25}, 0, {20, 0}, {2997, 14928}, 0},
      {4000, 0, 2, 0, {2, -22}, 0, {24, 0}, {2999, 14906}, 0},
      {4500, 1, 1, 0, {-22, 0}, 0, {2, 0}, {2999, 14906}, 0},
      {5000, 0, 2, 0, {6, -64}, 0, {8, 0}, {3000, 14842}, 0},
      {6000, 1, 1, 0, {-33, -1959}, 0, {0, 0}, {2975, 12883}, 0},  // poisoned by the axe
      {6000, 0, 2, 0, {3, -9}, 0, {7, 0}, {2978, 12874}, 0},
      {7000, 0, 2, 0, {2, -8}, 0, {13, 0}, {2980, 12866}, 0},
      {7500, 1, 1, 0, {-22, -1543}, 0, {0, 0}, {2971, 11323}, 0},
      {8000, 0, 2, 0, {25, -56}, 0, {9, 0}, {2996, 11267}, 0},
      {9000, 1, 1, 0, {-32, 0}, 0, {0, 0}, {2973, 11267}, 0},
      {9000, 0, 2, 0, {8, -84}, 0, {25, 0}, {2981, 11183}, 0},
      {10000, 0, 0, 0, {0, 0}, 0, {25, 0}, {2981, 11183}, 1},
  };
  EXPECT_EQ(m_pDriver->Trace(), trace);
  // (12 from the plays + 10 + the slime's 36) / 2; the money; eleven card entries.
  FightUpgrade up;
  const FightBytes bytes = Upgrade();
  ASSERT_TRUE(up.Read(bytes.data(), bytes.size()));
  EXPECT_EQ(bytes.size(), 116u);
  EXPECT_EQ(up.m_wExp, 29);
  EXPECT_EQ(up.m_nMoney, 406);
  EXPECT_EQ(up.m_aCard.size(), 11u);
  EXPECT_EQ(player->GetCurHP(), 2981);
  EXPECT_EQ(player->GetCurMV(), 950);
  EXPECT_EQ(slime->GetCurHP(), 11183);
}

TEST_F(FightBattle, ABossBattleHasNoLimitAndEndsByHitPoints) {
  auto player = MakePlayer(BossFighter());
  auto boss = MakeOpponent(NPC_BOSS, 8);
  Fight(*player, *boss, 5);
  EXPECT_EQ(m_pDriver->Result(0), FIGHT_RESULT_WON);
  const FightBytes opening = Opening();
  EXPECT_EQ(opening.size(), 676u);
  const std::vector<FieldCase> fields = {
      {65, 1, NPC_BOSS}, {80, 4, 258}, {88, 4, 516}, {608, 4, -1},  {612, 1, 5},  {613, 1, 2},
      {614, 1, 0},       {636, 1, 25}, {640, 4, (9 << 16) | NPC_ALLY}, {652, 1, 46}, {660, 1, NPC_BOSS},
      {661, 1, 1},       {664, 4, 0},  {668, 1, 13}, {669, 1, 1},  {672, 4, 1},
  };
  for (const FieldCase& f : fields) EXPECT_EQ(Field(opening, f.at, f.width), f.value) << f.at;
  const std::vector<FightTraceRow> trace = {
      {1000, 0, 2, 0, {8, -85}, 0, {27, 211}, {900, 431}, 0},   // the hit pierces the shield (skill 46)
      {1000, 0, 16, 0, {0, -47}, 0, {27, 211}, {900, 431}, 0},  // the summoned ally's hit does not
      {1800, 1, 3, 1, {-60, 0}, 0, {27, 211}, {840, 431}, 0},   // the boss's piercing special attack
      {2000, 0, 2, 0, {7, -79}, 0, {47, 169}, {847, 352}, 0},
      {2000, 0, 16, 0, {0, -42}, 0, {47, 169}, {847, 352}, 0},
      {3000, 0, 2, 0, {2, -29}, 0, {60, 124}, {849, 323}, 0},
      {3000, 0, 16, 0, {0, -45}, 0, {60, 124}, {849, 323}, 0},
      {3600, 1, 1, 0, {-61, 0}, 0, {0, 124}, {848, 323}, 0},
      {4000, 0, 2, 0, {3, -35}, 0, {7, 78}, {851, 288}, 0},
      {4000, 0, 16, 0, {0, -46}, 0, {7, 78}, {851, 288}, 0},
      {4000, 0, 2, 0, {3, -34}, 0, {20, 28}, {854, 254}, 0},  // an extra turn (skill 38)
      {4000, 0, 16, 0, {0, -50}, 0, {20, 28}, {854, 254}, 0},
      {5000, 0, 2, 0, {12, -122}, 0, {33, 0}, {866, 114}, 0},
      {5000, 0, 16, 0, {0, -46}, 0, {33, 0}, {866, 114}, 0},
      {5000, 0, 2, 0, {0, -9}, 0, {35, 0}, {866, 58}, 0},
      {5000, 0, 16, 0, {0, -47}, 0, {35, 0}, {866, 58}, 0},
      {5400, 1, 1, 0, {-62, 0}, 0, {0, 0}, {839, 58}, 0},
      {6000, 0, 2, 0, {7, -70}, 0, {25, 0}, {846, 0}, 2},
  };
  EXPECT_EQ(m_pDriver->Trace(), trace);
  FightUpgrade up;
  const FightBytes bytes = Upgrade();
  ASSERT_TRUE(up.Read(bytes.data(), bytes.size()));
  EXPECT_EQ(up.m_wExp, 477);  // (9 + 10 + 8 x 10 + 300) x 1.2 by skill 33
  EXPECT_EQ(up.m_bySkill33, 1);
  EXPECT_EQ(up.m_nItem, 20);  // skill 8
  EXPECT_EQ(up.m_nMoney, 4776);
  EXPECT_EQ(up.m_byLevelBefore, 16);
  EXPECT_EQ(up.m_byLevelAfter, 17);
  EXPECT_EQ(player->m_aBag[0].m_nCount, 1);
  EXPECT_EQ(player->m_aBag[0].m_aEntry[0].m_nId, 20);
}

TEST_F(FightBattle, TheFirstActionsFollowTheFormulas) {
  // The ordinary battle: the player is level 6 (attack and defence 6 + 15 +
  // sqrt(200) = 35), work skill 24 at 3% per turn; the slime is level 3 (attack
  // 3 x 2 + 28 = 34, defence 3 + 18 = 21). The hand plays sword (level 5: 35/12)
  // and blade (level 3: 27/13) with two fire balls: 62 and 25, x 11 / 10.
  auto player = MakePlayer();
  auto slime = MakeOpponent(NPC_SLIME, 3);
  Fight(*player, *slime, 7);
  const auto& t = m_pDriver->Trace();
  ASSERT_GE(t.size(), 2u);
  const int attack = 35 * 103 / 100, selection = 62 * 11 / 10, shieldGain = 25 * 11 / 10;
  EXPECT_TRUE(PossibleDamage({attack}, 21, selection).count(t[0].change[1]));
  EXPECT_EQ(t[0].change[0], -t[0].change[1] * 10 / 100);  // work skill 42 heals 10%
  EXPECT_EQ(t[0].shield[0], shieldGain);
  EXPECT_EQ(t[0].hp[1], 186 - std::max(-t[0].change[1] - 61, 0));  // the shield of 61 takes it first
  // The slime hits with its attack as the base.
  EXPECT_TRUE(PossibleDamage({34}, 35, 34).count(t[1].change[0]));
  EXPECT_EQ(t[1].shield[0], std::max(shieldGain + t[1].change[0], 0));
  EXPECT_EQ(t[1].hp[0], 400 + std::min(shieldGain + t[1].change[0], 0));

  // The boss battle: the player is level 16 (attack 45); its ally's standing
  // effect 62 may add 3/10 before the 3% of skill 24; the boss (level 8) has
  // defence 38 and a full shield of 516 / 2, which the piercing hit passes by.
  auto hero = MakePlayer(BossFighter());
  auto boss = MakeOpponent(NPC_BOSS, 8);
  CFightManager second;
  plat::srand(5);
  ASSERT_TRUE(second.Setup(hero.get(), boss.get(), 60000));
  support::FightScreenDriver driver(second);
  driver.Run();
  const auto& b = driver.Trace();
  ASSERT_GE(b.size(), 3u);
  const int plain = 45 * 103 / 100, raised = (45 + 45 * 3 / 10) * 103 / 100;
  EXPECT_TRUE(PossibleDamage({plain, raised}, 38, selection).count(b[0].change[1]));
  EXPECT_EQ(b[0].hp[1], 516 + b[0].change[1]);  // pierced: the shield is untouched by it
  // The ally card (level 9: 18 + 4 attack, 14 + 4 defence) hits the shield.
  EXPECT_TRUE(PossibleDamage({plain, raised}, 38, 22 + 18).count(b[1].change[1]));
  EXPECT_EQ(b[1].shield[1], 258 + b[1].change[1]);
}

TEST_F(FightBattle, TheWorldLoadedFromItsFilesFightsTheSameBattle) {
  auto player = MakePlayer();
  auto slime = MakeOpponent(NPC_SLIME, 3);
  Fight(*player, *slime, 7);
  const auto inMemory = m_pDriver->Trace();

  testutil::TempDir dir;
  WriteBattleWorldFiles(dir.Path());
  g_ZR5Data.FreeAll();
  const std::string base = dir.Path() + "/data/EditerData/";
  ASSERT_TRUE(g_ZR5Data.LoadWorkData(base + "Work.dat"));
  ASSERT_TRUE(g_ZR5Data.LoadCardData(base + "Card.dat"));
  ASSERT_TRUE(g_ZR5Data.LoadNpcData(base + "NPC.dat"));
  ASSERT_TRUE(g_ZR5Data.LoadUintData(base + "DaoJu.dat"));
  auto loadedPlayer = MakePlayer();
  auto loadedSlime = MakeOpponent(NPC_SLIME, 3);
  CFightManager loaded;
  plat::srand(7);
  ASSERT_TRUE(loaded.Setup(loadedPlayer.get(), loadedSlime.get(), 60000));
  support::FightScreenDriver driver(loaded);
  driver.Run();
  EXPECT_EQ(driver.Trace(), inMemory);
}

// Fighters drawn from a seed: any opponent of the world at any level, a player
// with some of the skills and a deck of any of the cards.
struct RandomBattle {
  explicit RandomBattle(unsigned seed) : rng(seed) {
    static constexpr int kNpcs[] = {NPC_SLIME, NPC_HEALER, NPC_SPIKE, NPC_ALLY, NPC_BOSS, NPC_GUARDIAN, 7};
    static constexpr int kSkills[] = {5, 7, 8, 9, 11, 13, 14, 15, 17, 18, 20, 22, 24, 25,
                                      28, 31, 32, 33, 37, 38, 40, 42, 44, 45, 46, 47};
    opponent = MakeOpponent(kNpcs[Pick(std::size(kNpcs))], Pick(60));
    FighterProfile profile;
    profile.exp = Pick(20000);
    profile.maxHP = 200 + Pick(2000);
    profile.money = Pick(60000);
    profile.work = Pick(3) == 0 ? 28 : WORK_FIGHTER;  // work 28 may not escape
    profile.cards.clear();
    profile.deck.clear();
    const int owned = 1 + Pick(12);
    for (int i = 0; i < owned; ++i) profile.cards.push_back({Pick(CARD_COUNT), Pick(12000)});
    const int deck = 1 + Pick(30);
    for (int i = 0; i < deck; ++i) profile.deck.push_back(Pick(owned));
    profile.slots.clear();
    for (int i = 0; i < 5; ++i) profile.slots.push_back(Pick(35) - 2);
    for (int s : kSkills)
      if (Pick(3) == 0) profile.skills.push_back({s, 1 + Pick(3)});
    player = MakePlayer(profile);
  }
  int Pick(std::size_t n) { return static_cast<int>(rng() % n); }

  std::mt19937 rng;
  std::unique_ptr<CNpcData> opponent;
  std::unique_ptr<CMainNpcData> player;
};

TEST_F(FightBattle, AThousandSeededBattlesEndWithinTheRules) {
  std::set<int> results;
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE(seed);
    RandomBattle fighters(seed);
    CFightManager engine;
    plat::srand(seed);
    ASSERT_TRUE(engine.Setup(fighters.player.get(), fighters.opponent.get(), 60000));
    support::FightScreenDriver driver(engine);
    driver.Run(50, 6000);
    ASSERT_TRUE(driver.Ended());
    ASSERT_EQ(driver.Result(1), MirrorFightResult(driver.Result(0)));
    results.insert(driver.Result(0));
    for (const FightTraceRow& row : driver.Trace())
      for (int s = 0; s < 2; ++s) {
        ASSERT_GE(row.hp[s], 0);
        ASSERT_LE(row.hp[s], std::max(engine.Side(s).m_nMaxHP, engine.Side(1 - s).m_nMaxHP));
        ASSERT_GE(row.shield[s], 0);
      }
    for (int s = 0; s < 2; ++s) {
      ASSERT_GE(engine.Role(s)->GetCurHP(), 0);
      ASSERT_LE(engine.Role(s)->GetCurHP(), std::max(engine.Role(s)->GetMaxHP(), 0));
      for (const FightBytes& r : driver.Records(s)) {
        FIGHTCOMMAND h;
        ASSERT_TRUE(ReadFightHeader(r.data(), r.size(), h));
      }
    }
    for (const auto& e : engine.Effects())
      ASSERT_TRUE(FightEffectRecord(e->m_nEffect) != nullptr || e->m_nTurns == 0);
  }
  EXPECT_TRUE(results.count(FIGHT_RESULT_WON));
  EXPECT_TRUE(results.count(FIGHT_RESULT_LOST));
}

}  // namespace

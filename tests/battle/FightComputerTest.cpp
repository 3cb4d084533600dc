// The computer's action: the order in which its rules decide (heals, misses,
// skips, hits), its standing effects and what they make it immune to, and the
// numbers of its hit against a player's work skills.
#include <gtest/gtest.h>

#include <vector>

#include "BattleTestSupport.h"

namespace {

using namespace battletest;

// Side 1 is the computer and side 0 the player. Both tests call DoAttack(1) and then compare the
// records sent to side 0 with the state of the two sides.
class FightComputer : public BattleWorldTest {
 protected:
  // The computer comes to carry an effect as a player's card gives it, started and
  // lasting through every turn of the test.
  void GiveComputer(int effect) {
    // The card's table row is changed before SetCard, so the card handed to AddEffect stands for
    // the wanted effect. Every call reuses the same row.
    g_ZR5Data.m_apCardInfor[CARD_CRITICAL]->m_nEffectIndex = effect;
    g_ZR5Data.m_apCardInfor[CARD_CRITICAL]->m_nKind = 0;  // standing effects 55, 58 and 64 stop kind 2
    CCardCalcData card;
    card.SetCard(CARD_CRITICAL, 0);
    CFightEffect* e = m.Side(1).AddEffect(card);
    // A fatal assertion leaves only this helper, not the calling test; it keeps the lines below
    // from using a null pointer.
    ASSERT_NE(e, nullptr);
    e->m_nCarrier = 1;
    e->m_bStarted = true;
    e->m_nTurns = 100000;
  }
};

// What the computer's actions came to, in percent of the turns.
struct Shares {
  // The same struct holds expected percentages in the table and raw counts during the run. A share
  // that a case does not name is 0, and is checked as such.
  int heal49 = 0, heal63 = 0, miss3 = 0, miss7 = 0, hits = 0, second = 0, shield = 0, critical = 0, poison = 0,
      extra = 0;
};

TEST_F(FightComputer, TheFirstRuleThatAppliesDecidesAndStandingEffectsShapeIt) {
  // With a certain miss, a turn that does not end in 3's miss shows that another rule came first
  // or that the computer is immune.
  g_ZR5Data.m_apCardEffect[3]->m_nGroup1Value1 = 100;  // effect 3 always misses
  struct Case {
    const char* what;
    int own, player;
    std::vector<int> effects;
    int hpPercent;
    Shares expect;
  };
  // In the first case 49 heals in half of the turns and the others fall through to effect 3, which
  // always misses, so 50 and 50 make up all turns. An own or player value of -1 matches none of
  // the effects tested.
  const Case cases[] = {
      {"49 heals before 3 misses", 49, -1, {3}, 20, {.heal49 = 50, .miss3 = 50}},
      {"63 heals before 3 misses", 63, -1, {3}, 90, {.heal63 = 10, .miss3 = 90}},
      {"63 heals only a wounded carrier", 63, -1, {3}, 100, {.miss3 = 100}},
      {"49 heals only below a quarter", 49, -1, {}, 30, {.hits = 100}},
      {"49 is not own when the player has it too", 49, 49, {}, 20, {.hits = 100}},
      {"3 misses before 7 skips", -1, -1, {3, 7}, 100, {.miss3 = 100}},
      {"7 skips", -1, -1, {7}, 100, {.miss7 = 100}},
      {"50 ignores the misses of 3", 50, -1, {3}, 100, {.hits = 100}},
      {"50 does not ignore 7", 50, -1, {7}, 100, {.miss7 = 100}},
      {"58 ignores 3", 58, -1, {3}, 100, {.hits = 100}},
      {"58 ignores 7", 58, -1, {7}, 100, {.hits = 100}},
      {"58 ignores its poison", 58, -1, {8}, 100, {.hits = 100}},
      {"55 ignores 7", 55, -1, {7}, 100, {.hits = 100}},
      {"55 does not ignore 3", 55, -1, {3}, 100, {.miss3 = 100}},
      {"55 ignores its poison", 55, -1, {8}, 100, {.hits = 100}},
      {"58 is not own when the player has it too", 58, 58, {7}, 100, {.miss7 = 100}},
      {"a poisoned carrier hurts itself", -1, -1, {8}, 100, {.hits = 100, .poison = 100}},
      {"51 hits twice", 51, -1, {}, 100, {.hits = 100, .second = 20}},
      {"52 raises a shield", 52, -1, {}, 100, {.hits = 100, .shield = 30}},
      {"56 strikes critically", 56, -1, {}, 100, {.hits = 100, .critical = 30}},
      {"53 gives extra turns", 53, -1, {}, 100, {.hits = 100, .extra = 20}},
      {"53 counts even when the player has it", 53, 53, {}, 100, {.hits = 100, .extra = 20}},
  };
  // For a chance of one half, 400 turns give a standard deviation of 2.5 points, well inside the 7
  // points allowed below.
  constexpr int kTurns = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder& rec = StartAgainst();
    m.Side(1).m_nStandingEffect = c.own;
    m.Side(0).m_nStandingEffect = c.player;
    for (int e : c.effects) GiveComputer(e);
    CFightSide& cpu = m.Side(1);
    CFightSide& player = m.Side(0);
    // The player has to survive two hits in a turn with HP to spare, because a loss stopped at
    // zero would break the comparison with the reported damage.
    player.m_nMaxHP = 30000;
    Shares got;
    for (int i = 0; i < kTurns; ++i) {
      rec.Clear();
      // Each turn starts from the same state. Otherwise a heal or poison from the turn before
      // would move the computer across the HP limits that the heal rules test.
      cpu.m_nHP = cpu.m_nMaxHP * c.hpPercent / 100;
      cpu.m_nShield = 0;
      player.m_nHP = player.m_nMaxHP;
      // Without a shield the whole hit shows up as lost HP.
      player.m_nShield = 0;
      cpu.m_nCurMV = cpu.m_nMaxMV;
      player.m_bWaiting = false;
      m.DoAttack(1);
      const auto actions = rec.Actions(0);
      ASSERT_EQ(actions.size(), 1u);
      const CFightCommand_AttackAction& a = actions[0];
      ASSERT_EQ(a.m_nFighter, 1);
      const int lost = player.m_nMaxHP - player.m_nHP;
      if (a.m_byCode == FIGHT_ACTION_HEAL) {
        ASSERT_TRUE(a.m_byDetail == 49 || a.m_byDetail == 63);
        ++(a.m_byDetail == 49 ? got.heal49 : got.heal63);
        // The heal is reported in full: 63 at 90 percent HP still reports a fifth of the maximum,
        // though only a tenth is missing.
        EXPECT_EQ(a.m_nOwnHP, a.m_byDetail == 49 ? cpu.m_nMaxHP / 2 : cpu.m_nMaxHP / 5);
        EXPECT_EQ(lost, 0);
      } else if (a.m_byDetail == 3 || a.m_byDetail == 7) {
        ++(a.m_byDetail == 3 ? got.miss3 : got.miss7);
        EXPECT_EQ(a.m_nOtherHP, 0);
        EXPECT_EQ(lost, 0);
      } else {
        ASSERT_EQ(a.m_byCode, FIGHT_ACTION_COMPUTER);
        ASSERT_LT(a.m_nOtherHP, 0);
        ++got.hits;
        got.second += a.m_bySecondHit;
        // The record carries the damage of one hit as a negative number, and a second hit takes
        // the same again: -120 with a second hit means 240 lost.
        EXPECT_EQ(lost, (a.m_bySecondHit ? 2 : 1) * -a.m_nOtherHP);
        if (a.m_nShieldGain != 0) {
          ++got.shield;
          EXPECT_EQ(a.m_nShieldGain, cpu.m_nMaxHP / 10);
          EXPECT_EQ(cpu.m_nShield, cpu.m_nMaxHP / 10);
        }
        got.critical += a.m_byCritical;
        got.poison += a.m_nPoison < 0 ? 1 : 0;
      }
      // An extra turn is announced only after the player's side reports the action as done, so
      // permissions already sent are counted first.
      const std::size_t before = rec.OfType(0, FIGHTCOMMAND_TYPE_CanAttack).size();
      rec.Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));
      const auto can = rec.OfType(0, FIGHTCOMMAND_TYPE_CanAttack);
      if (can.size() > before) {
        ++got.extra;
        EXPECT_EQ(Field(can.back(), 8, 2), 1);
        EXPECT_EQ(Field(can.back(), 12, 1), 1);
        EXPECT_TRUE(cpu.IsFull());
      }
    }
    const auto near = [&](int count, int percent, const char* name) {
      // Shares of 0 and 100 must be exact, so a single stray turn, 0.25 points, fails. Others may
      // vary: 188 heals in 400 turns are 47 percent, near enough to 50.
      EXPECT_NEAR(count * 100.0 / kTurns, percent, percent == 0 || percent == 100 ? 0.0 : 7.0) << name;
    };
    near(got.heal49, c.expect.heal49, "heal 49");
    near(got.heal63, c.expect.heal63, "heal 63");
    near(got.miss3, c.expect.miss3, "miss 3");
    near(got.miss7, c.expect.miss7, "skip 7");
    near(got.hits, c.expect.hits, "hits");
    near(got.second, c.expect.second, "second hits");
    near(got.shield, c.expect.shield, "shield gains");
    near(got.critical, c.expect.critical, "critical hits");
    near(got.poison, c.expect.poison, "poisoned");
    near(got.extra, c.expect.extra, "extra turns");
  }
}

// The next draws of the generator after a seed.
std::vector<int> Draws(unsigned seed, int n) {
  // This moves the generator that the fight itself uses, so the caller has to seed it again before
  // the attack.
  plat::srand(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(plat::rand());
  return out;
}

// The computer's hit on a player, worked out from the draws: the damage (one
// draw), work skill 13 (a roll of 30), work skill 28 (a roll of 50 when the hit
// would be fatal), then the rescue of work skill 31 (a roll of 30).
TEST_F(FightComputer, ItsHitFollowsThePlayersSkillsAsNumbers) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> skills;
    int hp, shield;
  };
  const Case cases[] = {
      {"14 lowers the attack", {{14, 2}}, 400, 0},
      {"13 takes a share off", {{13, 1}}, 400, 0},
      {"28 pays for a fatal hit", {{28, 1}}, 5, 10},
      {"31 heals a player left low", {{31, 3}}, 90, 0},
      {"all of them", {{13, 3}, {14, 1}, {28, 2}, {31, 1}}, 30, 0},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
      FighterProfile profile;
      profile.skills = c.skills;
      Recorder& rec = StartAgainst(profile);
      CFightSide& cpu = m.Side(1);
      CFightSide& player = m.Side(0);
      player.m_nHP = c.hp;
      player.m_nShield = static_cast<SHORT>(c.shield);
      cpu.m_nCurMV = cpu.m_nMaxMV;
      const int money = m_pPlayer->GetMoney();
      int w13 = 0, w14 = 0, m28 = 0, p31 = 0;
      const bool has13 = m_pPlayer->GetWorkSkillValue(13, &w13);
      const bool has14 = m_pPlayer->GetWorkSkillValue(14, &w14);
      const bool has28 = m_pPlayer->GetWorkSkillValue(28, &m28);
      const bool has31 = m_pPlayer->GetWorkSkillValue(31, &p31);

      // Four draws are the most one attack takes here. The index moves on only when a rule really
      // rolls, since one draw too many would shift all later ones.
      const std::vector<int> r = Draws(seed, 4);
      std::size_t next = 0;
      int attack = cpu.m_nAttack;
      if (has14) attack = std::max((100 - w14) * attack / 100, 1);
      // Whole-number division drops the fraction: attack 50 against defence 30 gives 5000 / 80 =
      // 62. The draw then adds -5 to 4 percent, here -3 to 2, for a result of 59 to 64.
      int v = 2 * attack * attack / (attack + player.m_nDefence);
      v += v * (r[next++] % 10 - 5) / 100;
      int damage = -std::max(v, 1);
      bool reduced = false;
      if (has13 && r[next++] % 100 < 30) {
        // Damage is negative, so the division rounds towards zero: a 20 percent share turns -62
        // into -49. A hit of -1 would become 0 and is put back to -1.
        damage = (100 - w13) * damage / 100;
        if (damage >= 0) damage = -1;
        reduced = true;
      }
      int paid = 0;
      // The roll comes last, so no draw is used unless the hit is fatal and the money exceeds the
      // price; having exactly the price is not enough. With 5 HP and 10 shield, -15 is fatal and
      // -14 is not.
      if (has28 && c.hp + c.shield + damage <= 0 && money > m28 && r[next++] % 100 < 50) {
        damage = 0;
        paid = m28;
      }
      // The shield takes the damage first and HP only the rest: 5 HP, 10 shield and -14 leave no
      // shield and 1 HP.
      const int shieldAfter = std::max(c.shield + damage, 0);
      int hpAfter = std::max(c.hp + std::min(c.shield + damage, 0), 0);
      int heal = 0;
      // A fallen player is not rescued, and exactly a quarter of the maximum still counts as low.
      // The heal stops at the maximum.
      if (has31 && hpAfter > 0 && hpAfter <= player.m_nMaxHP / 4 && r[next++] % 100 < 30)
        heal = std::min(player.m_nMaxHP * p31 / 100, player.m_nMaxHP - hpAfter);
      hpAfter += heal;

      // The same seed makes DoAttack draw the numbers used above, so the test also fixes the order
      // of its rolls.
      plat::srand(seed);
      m.DoAttack(1);
      const auto actions = rec.Actions(0);
      // The rescue is a second action, with the player as its fighter, and is sent only when it
      // heals.
      ASSERT_EQ(actions.size(), heal > 0 ? 2u : 1u);
      EXPECT_EQ(actions[0].m_nOtherHP, damage);
      EXPECT_EQ(actions[0].m_byReduced, reduced ? 1 : 0);
      EXPECT_EQ(actions[0].m_nOtherMoney, -paid);
      // A player who falls loses three tenths of the money at the end.
      EXPECT_EQ(m_pPlayer->GetMoney(), money - paid - (hpAfter == 0 ? 3 * (money - paid) / 10 : 0));
      EXPECT_EQ(player.m_nShield, shieldAfter);
      EXPECT_EQ(player.m_nHP, hpAfter);
      if (heal > 0) {
        EXPECT_EQ(actions[1].m_nFighter, 0);
        EXPECT_EQ(actions[1].m_byCode, FIGHT_ACTION_HEAL);
        EXPECT_EQ(actions[1].m_byDetail, 31);
        EXPECT_EQ(actions[1].m_nOwnHP, heal);
      }
    }
  }
}

}  // namespace

// Card effects and side rules as numbers: the strongest-card hand, the stun, the
// doubled rewards, the raised selection, critical hits, the lowered defence, the
// chance rolls of standing effects 61 and 62, fire balls, the multi-card bonus,
// escape odds, the damage spread and the player's work skills 15, 44 and 45.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BattleTestSupport.h"

namespace {

using namespace battletest;

class FightEffects : public BattleWorldTest {
 protected:
  // An entry of an effect carried by a side, started and lasting.
  CFightEffect* Carry(int side, int effect, int turns = 100000) {
    g_ZR5Data.m_apCardInfor[CARD_CRITICAL]->m_nEffectIndex = effect;
    CCardCalcData card;
    card.SetCard(CARD_CRITICAL, 0);
    CFightEffect* e = m.Side(side).AddEffect(card);
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    e->m_nCarrier = side;
    e->m_bStarted = true;
    e->m_nTurns = turns;
    return e;
  }
  // Makes the side ready to play again after an action.
  void Ready(int side) {
    m.Side(side).m_nCurMV = m.Side(side).m_nMaxMV;
    m.Side(side).m_byFireBalls = 1;
    m.Side(0).m_bWaiting = m.Side(1).m_bWaiting = false;
  }
};

TEST_F(FightEffects, Effect21FillsTheHandWithTheStrongestCardOrDrawsAFreshOne) {
  // The collection card is the strongest of all but never chosen; of the two
  // equal strongest the first counts.
  for (int s = 0; s < 3; ++s) g_ZR5Data.m_apCardInfor[CARD_SWAP]->m_anAttackBase[s] = 99;
  FighterProfile profile;
  profile.cards = {{CARD_SWORD, 0}, {CARD_SWAP, 2}, {CARD_AXE, 0}, {CARD_ELEVENTH, 0}, {CARD_ELEVENTH, 0},
                   {CARD_BLADE, 0}, {CARD_SWORD, 0}, {CARD_AXE, 0}};
  profile.deck = {};
  Recorder& rec = StartAgainst(profile);
  // In force: all five slots take position 3.
  Carry(0, 21, 1);
  m.Side(0).m_abSelected[0] = true;
  FightBeginAttack begin;
  m.PlayCards(0, begin);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m_pPlayer->m_anFightSlot[i], 3) << i;
  // Only its state set: it is used up and the whole hand is drawn anew.
  m.Side(0).ExpireEffects();
  ASSERT_TRUE(m.Effects().empty());
  for (int i = 0; i < 5; ++i) m_pPlayer->m_anFightSlot[i] = i;
  *m.Side(0).State(21) = {true, 0, 0};
  rec.Clear();
  m.Side(0).m_abSelected[0] = true;
  FightBeginAttack again;
  m.PlayCards(0, again);
  std::set<int> drawn(m_pPlayer->m_anFightSlot, m_pPlayer->m_anFightSlot + 5);
  EXPECT_EQ(drawn.size(), 5u);
  for (int pos : drawn) EXPECT_GE(pos, 5);
  EXPECT_FALSE(m.Side(0).IsUnder(21));
  const auto attach = rec.Attaches(0);
  ASSERT_EQ(attach.size(), 1u);
  const CFightCommand_AttachAttrib& a = attach[0];
  EXPECT_EQ(a.m_byEffect, 21);
  EXPECT_EQ(a.m_dwInForce, 0u);
  EXPECT_EQ(a.m_nTurns, -1);
}

TEST_F(FightEffects, TheStunFreezesTheComputersMeterForEightToFifteenSeconds) {
  std::set<int> values;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    FighterProfile profile;
    profile.cards = {{CARD_STUN, 0}, {CARD_SWORD, 0}};
    profile.deck = {};
    Recorder& rec = StartAgainst(profile);
    plat::srand(seed);
    RunUntilCanAttack(rec, 0);
    rec.PlaySlot(0, 0);
    rec.Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));
    ASSERT_TRUE(m.Side(1).IsUnder(23));
    const int ms = m.Side(1).State(23)->m_nValue;
    EXPECT_GE(ms, 8000);
    EXPECT_LT(ms, 15000);
    values.insert(ms);
    const int mv = m.Side(1).m_nCurMV;
    int frozen = 0;
    while (m.Side(1).IsUnder(23) && frozen < 20000) {
      EXPECT_EQ(m.Side(1).m_nCurMV, mv);
      m.Update(50);
      frozen += 50;
    }
    EXPECT_EQ(frozen, (ms + 49) / 50 * 50);  // the computer's freeze runs at frame time
  }
  EXPECT_GT(values.size(), 1u);
}

TEST_F(FightEffects, Effects24And27DoubleTheExperienceAndTheMoneyOfAWin) {
  struct Case {
    std::vector<int> effects;
    int expFactor, moneyFactor;
  };
  const Case cases[] = {{{}, 1, 1}, {{24}, 2, 1}, {{27}, 1, 2}, {{24, 27}, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effects.size());
    Recorder& rec = StartAgainst();
    for (int e : c.effects) Carry(0, e);
    m.Side(0).m_wExp = 4;
    const int exp = 4 + 10 + m_pOpponent->GetMonsterValue();
    plat::srand(9);
    const int roll = plat::rand() % 6 + 10;
    plat::srand(9);
    m.EndSide(0, FightAttackEnd{0, 0, 0, 0, 0, 0, 0, FIGHT_RESULT_WON});
    m.Flush(0);
    const auto ups = rec.OfType(0, FIGHTCOMMAND_TYPE_Upgrade);
    ASSERT_EQ(ups.size(), 1u);
    FightUpgrade up;
    ASSERT_TRUE(up.Read(ups[0].data(), ups[0].size()));
    EXPECT_EQ(up.m_wExp, exp * c.expFactor);
    EXPECT_EQ(up.m_nMoney, roll * exp * c.moneyFactor);  // from the experience before doubling
  }
}

TEST_F(FightEffects, SelectionsCountTheirCardsWithTheMultiCardBonusAndEffect26) {
  FighterProfile profile;
  profile.cards = {{CARD_SWORD, 0}, {CARD_BLADE, 0}, {CARD_AXE, 0}, {CARD_ELEVENTH, 0}, {CARD_FIST, 0}};
  profile.deck = {};
  Recorder& rec = StartAgainst(profile);
  int attack[5], defence[5];
  for (int i = 0; i < 5; ++i) {
    attack[i] = m_pPlayer->GetSlotCard(i)->GetAttack();
    defence[i] = m_pPlayer->GetSlotCard(i)->GetDefence();
  }
  const int tenths[6] = {0, 10, 11, 12, 13, 15};
  for (bool raised : {false, true}) {
    if (raised) Carry(0, 26);  // + 100% of the sum, before the bonus
    for (int n = 1; n <= 5; ++n) {
      SCOPED_TRACE(n);
      m.Side(0).ClearSelection();
      m.Side(0).m_byFireBalls = static_cast<BYTE>(n);
      rec.Send(0, Command(FIGHTCOMMAND_TYPE_SelectCard, 0, 0));
      int a = 0, d = 0;
      for (int i = 0; i < n; ++i) a += attack[i], d += defence[i];
      if (raised) a += a;
      EXPECT_EQ(m.Side(0).m_nSelAttack, a * tenths[n] / 10);
      EXPECT_EQ(m.Side(0).m_nSelDefence, d * tenths[n] / 10);
      EXPECT_EQ(m.Side(0).m_bySelFlags & 3, raised ? 2 : 0);
    }
  }
}

TEST_F(FightEffects, TheHighestCriticalChanceOfEffects37To47Counts) {
  struct Case {
    std::vector<std::pair<int, int>> effects;  // {effect, value}; a stage-0 value counts x1.2
    int percent;
  };
  const Case cases[] = {
      {{}, 0},
      {{{37, 0}, {47, 0}}, 0},
      {{{40, 0}, {45, 100}}, 100},
      {{{38, 100}, {44, 5}}, 100},
      {{{41, 25}}, 30},
      {{{39, 10}, {42, 25}, {46, 5}}, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    FighterProfile profile;
    profile.cards = {{CARD_SWORD, 0}};
    profile.deck = std::vector<int>(20, 0);
    Recorder& rec = StartAgainst(profile);
    for (const auto& [effect, value] : c.effects) {
      g_ZR5Data.m_apCardEffect[static_cast<std::size_t>(effect)]->m_nGroup1Value1 = value;
      Carry(0, effect);
    }
    m.Side(1).m_nMaxHP = m.Side(1).m_nHP = 30000;
    int critical = 0;
    constexpr int kPlays = 300;
    for (int i = 0; i < kPlays; ++i) {
      Ready(0);
      rec.Clear();
      rec.PlaySlot(0, 0);
      const auto actions = rec.Actions(0);
      ASSERT_EQ(actions.size(), 1u);
      critical += actions[0].m_byCritical;
      if (actions[0].m_byCritical) {
        EXPECT_EQ(actions[0].m_nOtherHP % 2, 0);  // doubled
      }
    }
    EXPECT_NEAR(critical * 100.0 / kPlays, c.percent, c.percent % 100 == 0 ? 0.0 : 7.0);
  }
}

TEST_F(FightEffects, DefenceIsLoweredByTheOpponentsEffect68AndRaisedOrLoweredBySideRules) {
  StartAgainst();
  const int d = m.Side(1).m_nDefence;
  EXPECT_EQ(m.ComputeDefencePower(1), d);
  Carry(0, 68);  // the computer's opponent carries it: the computer defends less
  EXPECT_EQ(m.ComputeDefencePower(1), d - d / 5);
  EXPECT_EQ(m.ComputeDefencePower(0), m.Side(0).m_nDefence);
  Carry(1, 33);  // halved first, then a fifth off
  EXPECT_EQ(m.ComputeDefencePower(1), d / 2 - d / 2 / 5);
  m.Side(1).m_nStandingEffect = 65;
  EXPECT_EQ(m.ComputeDefencePower(1), (d / 2 - d / 2 / 5) * 2);
}

TEST_F(FightEffects, StandingEffects61And62RaiseTheAttackAndLowerTheDefenceByChance) {
  struct Case {
    int standing;
    bool opponentToo;
    int raisedPercent, raisedBy10;  // the attack raised by tenths
    int loweredPercent;             // defence less a twentieth
  };
  const Case cases[] = {{61, false, 20, 2, 20}, {61, true, 20, 2, 20}, {62, false, 30, 3, 0}, {62, true, 30, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standing);
    StartAgainst();
    m.Side(1).m_nStandingEffect = c.standing;
    if (c.opponentToo) m.Side(0).m_nStandingEffect = c.standing;  // not an "own" rule
    m.Side(1).m_nAttack = 200;
    m.Side(1).m_nDefence = 200;
    int raised = 0, lowered = 0;
    constexpr int kTries = 500;
    for (int i = 0; i < kTries; ++i) {
      const int a = m.ComputeAttackPower(1);
      ASSERT_TRUE(a == 200 || a == 200 + 200 * c.raisedBy10 / 10) << a;
      raised += a != 200;
      const int dp = m.ComputeDefencePower(1);
      ASSERT_TRUE(dp == 200 || dp == 190) << dp;
      lowered += dp != 200;
    }
    EXPECT_NEAR(raised * 100.0 / kTries, c.raisedPercent, 6.0);
    EXPECT_NEAR(lowered * 100.0 / kTries, c.loweredPercent, c.loweredPercent == 0 ? 0.0 : 6.0);
  }
}

TEST_F(FightEffects, FireBallsGrowFromTheMeterOverflow) {
  struct Case {
    int cur, overflow, balls, t;
    int curAfter, overflowAfter, ballsAfter;
  };
  // Maximum 1000: a ball for each overflow above 400. The meter moves first, then
  // the fire-ball step takes the frame's time again.
  const Case cases[] = {
      {1000, 0, 1, 400, 1000, 400, 1},   // not above 400
      {1000, 0, 1, 401, 1000, 1, 2},
      {1000, 399, 4, 100, 1000, 99, 5},
      {1000, 399, 5, 100, 1000, 399, 5},  // five balls and a full meter: nothing more
      {700, 0, 1, 200, 1000, 100, 1},     // 900 after the meter, then 1100: 100 over
      {800, 300, 1, 100, 1000, 300, 1},   // 900, then exactly full
      {800, 300, 1, 250, 1000, 150, 2},   // full after the meter: all 250 overflow
      {500, 0, 5, 100, 700, 0, 5},        // five balls but not full: the meter grows
  };
  Recorder& rec = StartAgainst();
  ASSERT_EQ(m.Side(0).m_nMaxMV, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cur) + " " + std::to_string(c.overflow) + " " + std::to_string(c.t));
    CFightSide& side = m.Side(0);
    side.m_nCurMV = static_cast<SHORT>(c.cur);
    side.m_wOverflow = static_cast<WORD>(c.overflow);
    side.m_byFireBalls = static_cast<BYTE>(c.balls);
    m.Side(1).m_nCurMV = 0;
    rec.Clear();
    m.Update(c.t);
    EXPECT_EQ(side.m_nCurMV, c.curAfter);
    EXPECT_EQ(side.m_wOverflow, c.overflowAfter);
    EXPECT_EQ(side.m_byFireBalls, c.ballsAfter);
    const auto balls = rec.OfType(0, FIGHTCOMMAND_TYPE_FireBall);
    ASSERT_EQ(balls.size(), c.ballsAfter > c.balls ? 1u : 0u);
    if (!balls.empty()) {
      EXPECT_EQ(Field(balls[0], 12, 1), c.ballsAfter);
    }
  }
}

TEST_F(FightEffects, EscapeSucceedsHalfTheTimeOrFourInFiveWithItsSkill) {
  for (const auto& [skill, percent] : {std::pair{false, 50}, std::pair{true, 80}}) {
    SCOPED_TRACE(percent);
    int escaped = 0;
    constexpr int kTries = 300;
    for (int i = 0; i < kTries; ++i) {
      FighterProfile profile;
      if (skill) profile.skills = {{18, 1}};
      Recorder& rec = StartAgainst(profile);
      Ready(0);
      rec.Send(0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_ESCAPE));
      const auto actions = rec.Actions(0);
      ASSERT_EQ(actions.size(), 1u);
      EXPECT_EQ(actions[0].m_byCode, FIGHT_ACTION_ESCAPE);
      escaped += actions[0].m_byDetail;
      EXPECT_EQ(m.IsRunning(), actions[0].m_byDetail == 0);
      EXPECT_EQ(m.Side(0).m_nCurMV, 0);
      EXPECT_EQ(m.Side(0).m_byFireBalls, 0);
    }
    EXPECT_NEAR(escaped * 100.0 / kTries, percent, 7.0);
  }
}

TEST_F(FightEffects, TheDamageSpreadIsFivePercentDownToFourPercentUp) {
  struct Case {
    int attack, defence, base;
    std::set<int> damage;
  };
  // Nominal 100: 95 to 104 (not 96 to 105); nominal 20: 19 or 20 (the change
  // truncates towards zero).
  const Case cases[] = {
      {100, 100, 100, {-95, -96, -97, -98, -99, -100, -101, -102, -103, -104}},
      {50, 50, 20, {-19, -20}},
  };
  for (const Case& c : cases) {
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 400; ++seed) {
      plat::srand(seed);
      seen.insert(CFightManager::Damage(c.attack, c.defence, c.base));
    }
    EXPECT_EQ(seen, c.damage) << c.base;
  }
}

// Shield gain by work skill 44, half of what the shield loses through it by 45,
// and the second hit of 15, read from each card hit's record.
TEST_F(FightEffects, ThePlayersCardHitFollowsWorkSkills15_44And45) {
  FighterProfile profile;
  profile.skills = {{15, 3}, {44, 1}, {45, 1}};
  profile.maxHP = 600;
  Recorder& rec = StartAgainst(profile);
  CFightSide& own = m.Side(0);
  CFightSide& def = m.Side(1);
  int plays = 0, seconds = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    Ready(0);
    def.m_nMaxHP = def.m_nHP = 30000;
    def.m_nShield = 50;
    own.m_nShield = 0;
    rec.Clear();
    rec.PlaySlot(0, 0);
    const auto actions = rec.Actions(0);
    ASSERT_EQ(actions.size(), 1u);
    const CFightCommand_AttackAction& a = actions[0];
    EXPECT_EQ(a.m_nShieldGain, own.m_nSelDefence + own.m_nMaxHP * 20 / 200);
    EXPECT_EQ(own.m_nShield, std::min<int>(a.m_nShieldGain, own.m_nMaxHP / 2));
    int shield = 50, hp = 30000;
    for (int hit = 0; hit < (a.m_bySecondHit ? 2 : 1); ++hit) {
      const int before = shield;
      shield += a.m_nOtherHP;
      if (shield < 0) hp += shield, shield = 0;
      if (before > 0) hp -= (before - shield) / 2;
    }
    EXPECT_EQ(def.m_nShield, shield);
    EXPECT_EQ(def.m_nHP, hp);
    if (own.m_nSelKind == 0) ++plays, seconds += a.m_bySecondHit;
    if (own.m_nSelKind != 0 && own.m_nSelKind != 4) {
      EXPECT_EQ(a.m_bySecondHit, 0);
    }
  }
  ASSERT_GT(plays, 100);
  EXPECT_NEAR(seconds * 100.0 / plays, 30.0, 8.0);
}

}  // namespace

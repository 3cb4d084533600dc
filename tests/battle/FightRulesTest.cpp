// The battle's numeric rules: damage and shields, the hand selection, effects and
// the meter, the hand draw, and the rewards at the end.
#include <gtest/gtest.h>

#include <set>

#include "BattleTestSupport.h"

namespace {

using namespace battletest;

// The tests share one pattern: StartAgainst sets up the engine m with a player on side 0 and a
// computer on side 1, the test writes the side's fields directly to reach a state, and then a
// single engine step is run. Results are read from the sides or from the records that the Recorder
// kept. Where chance plays a part, the test seeds the generator, tries many seeds, or accepts a
// range.
class FightRules : public BattleWorldTest {
 protected:
  FightUpgrade LastUpgrade(const Recorder& rec) {
    const auto ups = rec.OfType(0, FIGHTCOMMAND_TYPE_Upgrade);
    FightUpgrade up;
    // With no upgrade record the test fails here but goes on with a default record, so back() is
    // not called on an empty list. Callers flush side 0 first.
    EXPECT_FALSE(ups.empty());
    if (!ups.empty()) {
      EXPECT_TRUE(up.Read(ups.back().data(), ups.back().size()));
    }
    return up;
  }
};

TEST_F(FightRules, DamageIsTheNominalValueLessFiveToPlusFourPercent) {
  std::set<int> seen;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    plat::srand(seed);
    seen.insert(CFightManager::Damage(100, 100, 50));
  }
  // The middle value here is 50. Four percent more is 52, and five percent less is 47.5, which
  // comes out as 48, so 47 does not occur.
  EXPECT_EQ(seen, (std::set<int>{-52, -51, -50, -49, -48}));
  struct Case {
    int attack, defence, base, damage;
  };
  // In the rows with 0, 0 and with -5, 5 the attack and defence add up to 0. The last row's share
  // is far below one point and is raised to 1.
  const Case cases[] = {
      {100, 100, 0, 0},   // no base: no damage and no draw
      {100, 100, -5, 0},
      {0, 0, 10, -1},     // nothing to divide by: at least 1
      {-5, 5, 10, -1},
      {1, 1000, 1, -1},   // at least 1
  };
  for (const Case& c : cases) {
    plat::srand(1);
    EXPECT_EQ(CFightManager::Damage(c.attack, c.defence, c.base), c.damage) << c.attack << "/" << c.defence;
  }
  // The same seed is used twice, with the call in between the second time. If a zero base took a
  // random number, the next one would differ and every later draw of a battle would shift.
  plat::srand(1);
  const int before = plat::rand();
  plat::srand(1);
  CFightManager::Damage(100, 100, 0);
  EXPECT_EQ(plat::rand(), before);
}

TEST_F(FightRules, TheShieldTakesDamageFirst) {
  struct Case {
    int shield, amount;
    bool pierce, half;
    int shieldAfter, hpAfter;
  };
  // Amounts are negative changes. In the second row the shield of 30 absorbs 30 of the 50, so 20
  // pass on and half of the lost shield adds 15: 500 - 35 = 465. In the fifth row the shield loses
  // 50 and 25 go through.
  const Case cases[] = {
      {30, -50, false, false, 0, 480},   // the shield's deficit passes on
      {30, -50, false, true, 0, 465},    // and half of what the shield lost, 15, goes through too
      {30, -50, true, false, 30, 450},   // piercing leaves the shield alone
      {100, -50, false, false, 50, 500},
      {100, -50, false, true, 50, 475},
      {0, -50, false, true, 0, 450},     // no shield before: nothing goes through it
      {0, -900, false, false, 0, 0},     // hit points stop at 0
  };
  StartAgainst();
  for (const Case& c : cases) {
    // One battle serves all cases, so everything DealDamage reads or changes is set again each
    // time.
    m.Side(1).m_nMaxHP = 500;
    m.Side(1).m_nHP = 500;
    m.Side(1).m_nShield = static_cast<SHORT>(c.shield);
    m.DealDamage(1, c.amount, c.pierce, c.half);
    EXPECT_EQ(m.Side(1).m_nShield, c.shieldAfter) << c.shield << " " << c.amount;
    EXPECT_EQ(m.Side(1).m_nHP, c.hpAfter) << c.shield << " " << c.amount;
  }
}

TEST_F(FightRules, SelectingACardBringsInPartnersOfItsKind) {
  // Changed before the battle is set up, so that the player's cards are built from the new value.
  g_ZR5Data.m_apCardInfor[CARD_BLADE]->m_anAttackBase[0] = 20;
  FighterProfile profile;
  profile.cards = {{CARD_SWORD, 0}, {CARD_BLADE, 0}, {CARD_DUEL, 1}, {CARD_AXE, 0}, {CARD_WEAKEN, 0}};
  profile.deck = {};
  Recorder& rec = StartAgainst(profile);
  const auto lastSelect = [&] {
    FightCardSelect sel;
    const auto all = rec.OfType(0, FIGHTCOMMAND_TYPE_CardSelect);
    EXPECT_TRUE(!all.empty() && sel.Read(all.back().data(), all.back().size()));
    return sel;
  };
  struct Case {
    const char* what;
    int fireBalls;
    std::vector<int> toggles;
    int mask, attack, defence, kind;
  };
  // The mask has one bit for each hand slot. Two fire balls bring in the blade of slot 1 and not
  // the stronger axe of slot 3. Three cards count 12/10: (30 + 20 + 28) * 12 / 10 = 93, cut from
  // 93.6. Toggling the sword twice leaves slots 1 and 3, mask 0x0A.
  const Case cases[] = {
      // Sword 30/10 and blade 20/12: two cards count 11/10.
      {"two kind-0 cards", 2, {0}, 0x03, 55, 24, 0},
      {"fire balls limit the partners", 1, {0}, 0x01, 30, 10, 0},
      {"three fire balls", 3, {1}, 0x0B, (30 + 20 + 28) * 12 / 10, (10 + 12 + 6) * 12 / 10, 0},
      {"a collection card stands alone", 5, {2}, 0x04, 0, 0, 3},
      {"a kind-2 card has no kind-2 partner here", 5, {4}, 0x10, 6, 6, 2},
      {"deselecting the lead keeps the others that match", 3, {0, 0}, 0x0A, (20 + 28) * 11 / 10,
       (12 + 6) * 11 / 10, 0},
  };
  for (const Case& c : cases) {
    // Without this a slot still chosen from the previous case would be deselected by the toggle.
    m.Side(0).ClearSelection();
    m.Side(0).m_byFireBalls = static_cast<BYTE>(c.fireBalls);
    for (int slot : c.toggles) rec.Send(0, Command(FIGHTCOMMAND_TYPE_SelectCard, 0, slot));
    const FightCardSelect sel = lastSelect();
    EXPECT_EQ(sel.m_byMask, c.mask) << c.what;
    EXPECT_EQ(sel.m_nAttack, c.attack) << c.what;
    EXPECT_EQ(sel.m_nDefence, c.defence) << c.what;
    EXPECT_EQ(sel.m_byKind, c.kind) << c.what;
  }
}

TEST_F(FightRules, TheOpponentsStandingEffectsWeakenASelection) {
  FighterProfile profile;
  profile.cards = {{CARD_SWORD, 0}, {CARD_LANCE, 0}, {CARD_WEAKEN, 0}, {CARD_ALLY, 0}};
  profile.deck = {};
  Recorder& rec = StartAgainst(profile);
  struct Case {
    int standing, slot, attack, flags;
  };
  const Case cases[] = {
      {59, 0, 1, 1},       // card 1 counts attack 1: below the plain sum
      {57, 0, 15, 1},      // a kind-0 card loses half
      {54, 2, 0, 1},       // kind 2: no attack
      {64, 2, 3, 1},       // kind 2: half
      {69, 3, 0, 1},       // kind 1: no attack
      {65, 0, 30, 0},      // not about selections
  };
  for (const Case& c : cases) {
    m.Side(1).m_nStandingEffect = c.standing;
    m.Side(0).ClearSelection();
    // A single fire ball keeps partners out, so the attack is that of one card: the sword's 30
    // halved to 15, or the 6 of the kind-2 card halved to 3.
    m.Side(0).m_byFireBalls = 1;
    rec.Send(0, Command(FIGHTCOMMAND_TYPE_SelectCard, 0, c.slot));
    FightCardSelect sel;
    const auto all = rec.OfType(0, FIGHTCOMMAND_TYPE_CardSelect);
    ASSERT_TRUE(sel.Read(all.back().data(), all.back().size()));
    EXPECT_EQ(sel.m_nAttack, c.attack) << c.standing;
    // Just the two low bits are compared; 1 marks a selection that the effect has weakened.
    EXPECT_EQ(sel.m_byFlags & 3, c.flags) << c.standing;
  }
}

TEST_F(FightRules, AFreezeRunsTwiceAsFastForAPlayerSide) {
  Recorder& rec = StartAgainst();
  for (int side = 0; side < 2; ++side) {
    *m.Side(side).State(6) = {true, 4000, 1 - side};
    // Both sides get the same 4000 ms freeze and an empty meter, so a difference in the thaw comes
    // from the kind of side alone.
    m.Side(side).m_nCurMV = 0;
  }
  int thawed[2] = {};
  for (int t = 100; t <= 5000; t += 100) {
    m.Update(100);
    for (int side = 0; side < 2; ++side)
      if (!thawed[side] && !m.Side(side).IsUnder(6)) thawed[side] = t;
  }
  EXPECT_EQ(thawed[0], 2000);
  EXPECT_EQ(thawed[1], 4000);
  // While frozen the meter stood still; after it, it ran.
  EXPECT_EQ(m.Side(1).m_nCurMV, 1000);
  const auto setMV = rec.OfType(0, FIGHTCOMMAND_TYPE_SetCurMV);
  // Two records over 50 updates: the running meter is not reported at every step.
  EXPECT_EQ(setMV.size(), 2u);
}

TEST_F(FightRules, EffectsLastHalfTheirTurnsAgainstAPlayer) {
  auto a = MakePlayer();
  auto b = MakePlayer();
  auto slime = MakeOpponent(NPC_SLIME, 3);
  CCardCalcData poison;
  poison.SetCard(CARD_POISON, 0);  // effect 8: three turns, carried by the other side
  ASSERT_TRUE(m.Setup(a.get(), b.get(), -1));
  const CFightEffect* online = m.Side(0).AddEffect(poison);
  ASSERT_NE(online, nullptr);
  // Half of three turns, rounded up.
  EXPECT_EQ(online->m_nTurns, 2);
  EXPECT_EQ(online->m_nCarrier, 1);
  EXPECT_FALSE(online->m_bStarted);
  // The same engine is set up anew against a computer. The first effect pointer belongs to the
  // earlier battle and is not used after this.
  ASSERT_TRUE(m.Setup(a.get(), slime.get(), 60000));
  const CFightEffect* local = m.Side(0).AddEffect(poison);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->m_nTurns, 3);
}

TEST_F(FightRules, EffectsStartRunDownAndEnd) {
  StartAgainst();
  CCardCalcData card;
  card.SetCard(CARD_POISON, 0);
  m.Side(0).AddEffect(card);  // carried by the slime, not yet started
  float v = 0;
  // An effect gives no value until its carrier's first ExpireEffects call has started it.
  EXPECT_FALSE(m.Side(1).GetEffectValue(8, &v));
  m.Side(1).ExpireEffects();  // starts it
  EXPECT_TRUE(m.Side(1).GetEffectValue(8, &v));
  EXPECT_GE(v, 10 * 1.2f);  // value 10 plus a spread of 2, at stage 0
  EXPECT_LE(v, 11 * 1.2f + 0.001f);
  // The starting call took no turn. These two bring three turns down to one, and the next call
  // removes the entry.
  m.Side(1).ExpireEffects();
  m.Side(1).ExpireEffects();
  ASSERT_EQ(m.Effects().size(), 1u);
  EXPECT_EQ(m.Effects()[0]->m_nTurns, 1);
  m.Side(1).ExpireEffects();
  EXPECT_TRUE(m.Effects().empty());
  // A card whose effect lies outside the table starts nothing.
  g_ZR5Data.m_apCardInfor[CARD_POISON]->m_nEffectIndex = 500;
  // Set again after the table changed, so the card is built from the altered entry.
  card.SetCard(CARD_POISON, 0);
  EXPECT_EQ(m.Side(0).AddEffect(card), nullptr);
}

// The slumber costs its carrier its turns while the entry lasts, then lets it act.
TEST_F(FightRules, TheSlumberHoldsItsCarrierOnlyWhileItsEntryLasts) {
  for (int npc : {NPC_SLIME, NPC_BOSS}) {
    SCOPED_TRACE(npc);
    FighterProfile profile;
    // Enough hit points to outlast the attacks during the long run.
    profile.maxHP = 5000;
    profile.cards = {{CARD_SLUMBER, 0}, {CARD_SWORD, 0}};
    profile.deck = {};
    Recorder& rec = StartAgainst(profile, npc, 3);
    RunUntilCanAttack(rec, 0);
    rec.PlaySlot(0, 0);
    rec.Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));
    ASSERT_TRUE(m.Side(1).IsUnder(33));
    std::vector<int> codes;
    for (int i = 0; i < 240 && m.IsRunning(); ++i) {
      const std::size_t batches = rec.CountSent(0, FIGHTCOMMAND_TYPE_Batch);
      m.Update(50);
      // No screen is attached to report the end of the playback, so the test answers each new
      // batch itself and the battle can go on.
      if (rec.CountSent(0, FIGHTCOMMAND_TYPE_Batch) != batches) rec.Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));
      // The lock and the halved defence go together.
      float v = 0;
      EXPECT_EQ(m.Side(1).IsAsleep(), m.Side(1).GetEffectValue(33, &v));
    }
    for (const CFightCommand_AttackAction& a : rec.Actions(0))
      if (a.m_nFighter == 1) codes.push_back(a.m_byCode);
    // It acts once (which starts the entry), sleeps two turns, the last of which
    // is reported as a lost turn, and then acts again.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_NE(codes[0], FIGHT_ACTION_PASS);
    EXPECT_EQ(codes[1], FIGHT_ACTION_PASS);
    EXPECT_NE(codes[2], FIGHT_ACTION_PASS);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), FIGHT_ACTION_PASS), 1);
    EXPECT_FALSE(m.Side(1).IsAsleep());
  }
}

TEST_F(FightRules, ThePoisonOfTheActingSideNeverTakesItsLastHitPoint) {
  // Far more than the player's hit points, so the limit decides and not the effect's value.
  g_ZR5Data.m_apCardEffect[8]->m_nGroup1Value1 = 1000;
  FighterProfile profile;
  profile.work = 0;  // no healing skill
  Recorder& rec = StartAgainst(profile);
  m.Side(0).m_nHP = 37;
  m.Side(0).m_nShield = 0;
  CCardCalcData card;
  card.SetCard(CARD_POISON, 0);
  m.Side(1).AddEffect(card);  // the player carries it
  m.Side(0).ExpireEffects();
  RunUntilCanAttack(rec, 0);
  // Read only now, because the opponent may have acted while the player's meter was filling.
  const int hpBefore = m.Side(0).m_nHP;
  rec.PlaySlot(0, 0);
  const CFightCommand_AttackAction a = rec.Actions(0).back();
  EXPECT_EQ(a.m_nFighter, 0);
  // The record carries what was really taken and not the effect's full value: with 37 points left
  // it would be -36.
  EXPECT_EQ(a.m_nPoison, -(hpBefore - 1));
  EXPECT_EQ(m.Side(0).m_nHP, 1);
}

TEST_F(FightRules, TheMaximumMVNeverDropsBelow1000) {
  g_ZR5Data.m_apCardEffect[5]->m_nGroup1Value1 = 5000;
  StartAgainst();
  auto& player = m_pPlayer;
  CCardCalcData haste;
  haste.SetCard(CARD_HASTE, 0);  // effect 5 stays with the player and starts at once
  m.Side(0).AddEffect(haste);
  // The maximum may already stand at 1000 when this is called, so a false return is accepted as
  // long as the value is right.
  EXPECT_TRUE(m.RecomputeMaxMV(0) || m.Side(0).m_nMaxMV == 1000);
  EXPECT_EQ(m.Side(0).m_nMaxMV, 1000);
  g_ZR5Data.m_apCardEffect[5]->m_nGroup1Value1 = 100;
  g_ZR5Data.m_apWork[WORK_FIGHTER]->m_anMaxMV[0] = 2000;
  player->Recalc();
  EXPECT_TRUE(m.RecomputeMaxMV(0));
  // The effect's 100 counts 1.2 times at stage 0, as in the poison test, and the 120 comes off the
  // maximum. Recalc has to run before RecomputeMaxMV, or the player would still have the maximum
  // from before the table changed.
  EXPECT_EQ(m.Side(0).m_nMaxMV, 2000 - 120);
}

TEST_F(FightRules, AComputerLowOnHitPointsHealsAboutEverySecondTurn) {
  Recorder& rec = StartAgainst({}, NPC_HEALER, 5);
  int heals = 0;
  const int turns = 200;
  for (int i = 0; i < turns; ++i) {
    // Reset before every turn: a fifth of the maximum keeps the computer in need of healing, a
    // full player keeps the battle from ending, and a full meter lets side 1 act.
    m.Side(1).m_nHP = m.Side(1).m_nMaxHP / 5;
    m.Side(0).m_nHP = m.Side(0).m_nMaxHP;
    m.Side(1).m_nCurMV = m.Side(1).m_nMaxMV;
    m.DoAttack(1);
    rec.Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));
    const CFightCommand_AttackAction a = rec.Actions(0).back();
    if (a.m_byCode == FIGHT_ACTION_HEAL && a.m_byDetail == 49) {
      ++heals;
      // The heal sets the hit points to half the maximum, whatever the fifth was before.
      EXPECT_EQ(a.m_nOwnHP, m.Side(1).m_nMaxHP / 2);
    }
  }
  // The choice is random, so the bounds are wide: between 70 and 130 heals in 200 turns.
  EXPECT_GT(heals, turns * 35 / 100);
  EXPECT_LT(heals, turns * 65 / 100);
}

TEST_F(FightRules, TheHandDrawEndsWhenNoPositionFits) {
  // Thirty used collection cards: no position of the deck may be drawn.
  FighterProfile profile;
  profile.cards = {{CARD_SWAP, 2}};
  profile.deck = std::vector<int>(30, 0);
  StartAgainst(profile);
  auto& player = m_pPlayer;
  for (WORD& c : m.Side(0).m_awUseCount) c = 1;
  m.Side(0).m_abSelected[0] = true;
  // The selection is written directly, without a command, so its kind has to be set along with it.
  m.Side(0).m_nSelKind = 3;
  FightBeginAttack begin;
  m.PlayCards(0, begin);
  // The deck's positions run from 0 to 29. When none may be drawn the draw must stop with 30 and
  // not go on searching.
  EXPECT_EQ(player->m_anFightSlot[0], 30);  // past the deck: an empty slot
  EXPECT_EQ(begin.m_abySlot[0], 30);
  EXPECT_EQ(begin.m_byMask, 1);
}

TEST_F(FightRules, TheNewHandAvoidsTheOldOneAndPlayedCollectionCards) {
  StartAgainst();
  auto& player = m_pPlayer;
  for (unsigned seed = 1; seed <= 50; ++seed) {
    plat::srand(seed);
    // Copied first, because PlayCards rewrites these slots. With a, b, c, d, e in hand and slots 1
    // and 3 played, the new hand is two drawn cards followed by a, c, e.
    const int before[5] = {player->m_anFightSlot[0], player->m_anFightSlot[1], player->m_anFightSlot[2],
                           player->m_anFightSlot[3], player->m_anFightSlot[4]};
    m.Side(0).m_abSelected[1] = m.Side(0).m_abSelected[3] = true;
    m.Side(0).m_nSelKind = 0;
    FightBeginAttack begin;
    m.PlayCards(0, begin);
    EXPECT_EQ(begin.m_byMask, 0x0A);
    // The two unplayed cards keep their order behind the two new ones.
    EXPECT_EQ(player->m_anFightSlot[2], before[0]);
    EXPECT_EQ(player->m_anFightSlot[3], before[2]);
    EXPECT_EQ(player->m_anFightSlot[4], before[4]);
    for (int i = 0; i < 2; ++i) {
      // The drawn cards may repeat none of the five old ones, the two just played included.
      EXPECT_EQ(std::count(std::begin(before), std::end(before), player->m_anFightSlot[i]), 0);
      EXPECT_LT(player->m_anFightSlot[i], 30);
    }
    EXPECT_NE(player->m_anFightSlot[0], player->m_anFightSlot[1]);
  }
}

TEST_F(FightRules, LosingCostsThreeTenthsOfTheMoneyAtMost9999) {
  // 1000 loses 300. Three tenths of 50000 would be 15000, so the limit applies and 40001 remain.
  const std::pair<int, int> cases[] = {{1000, 700}, {50000, 40001}, {0, 0}};
  for (const auto& [money, after] : cases) {
    FighterProfile profile;
    profile.money = money;
    auto player = MakePlayer(profile);
    CFightManager engine;
    Recorder rec(engine);
    auto slime = MakeOpponent(NPC_SLIME, 3);
    ASSERT_TRUE(engine.Setup(player.get(), slime.get(), 60000));
    // The record names fighter 1 as the winner, which makes this the loss of side 0.
    engine.EndSide(0, FightAttackEnd{1, 0, 0, 0, 0, 0, 0, FIGHT_RESULT_WON});
    EXPECT_EQ(player->GetMoney(), after) << money;
  }
}

TEST_F(FightRules, EscapingWithoutItsSkillGivesNothing) {
  Recorder& rec = StartAgainst();
  auto& player = m_pPlayer;
  const int money = player->GetMoney(), exp = player->GetExp();
  // Some experience is collected beforehand, so the zeros below show that it is withheld and not
  // merely missing.
  m.Side(0).m_wExp = 6;
  m.EndSide(0, FightAttackEnd{0, 0, 0, 0, 0, 0, 0, FIGHT_RESULT_ESCAPED});
  m.EndSide(1, FightAttackEnd{0, 0, 0, 0, 0, 0, 0, FIGHT_RESULT_ESCAPED});
  m.Flush(0);
  m.OnBattleEnd(FightAttackEnd{0, 0, 0, 0, 0, 0, 0, FIGHT_RESULT_ESCAPED});
  EXPECT_EQ(player->GetMoney(), money);
  EXPECT_EQ(player->GetExp(), exp);
  const FightUpgrade up = LastUpgrade(rec);
  EXPECT_EQ(up.m_wExp, 0);
  EXPECT_EQ(up.m_nMoney, 0);
  EXPECT_EQ(up.m_nItem, -1);
  // An escape by side 0 counts as a win for the other side.
  EXPECT_EQ(rec.results, (std::vector<std::pair<int, int>>{{FIGHT_RESULT_ESCAPED, FIGHT_RESULT_WON}}));
}

TEST_F(FightRules, ATimeUpHalvesTheExperience) {
  Recorder& rec = StartAgainst({}, NPC_ALLY, 3);  // monster value 3 x 10 + 10 = 40
  auto& player = m_pPlayer;
  ASSERT_EQ(m_pOpponent->GetMonsterValue(), 40);
  m.Side(0).m_wExp = 4;
  plat::srand(3);
  // Takes the engine's roll in advance, from 10 to 15, and then seeds again so that the engine
  // draws the same number. An extra draw before the money is worked out would break this.
  const int roll = plat::rand() % 6 + 10;
  plat::srand(3);
  const int money = player->GetMoney();
  m.EndSide(0, FightAttackEnd{0, 0, 0, 0, 0, 0, 0, FIGHT_RESULT_TIME_UP});
  m.Flush(0);
  const FightUpgrade up = LastUpgrade(rec);
  EXPECT_EQ(up.m_wExp, 27);  // (4 + 10 + 40) / 2
  EXPECT_EQ(up.m_nMoney, roll * 27);
  EXPECT_EQ(player->GetMoney(), money + roll * 27);
  EXPECT_EQ(up.m_byLevelBefore, 6);
  EXPECT_EQ(up.m_byLevelAfter, player->GetLevel());
}

TEST_F(FightRules, UsedCardsGainExperienceByKindAndLevel) {
  FighterProfile profile;
  profile.cards = {{CARD_SWORD, 4500}, {CARD_WEAKEN, 0}, {CARD_DUEL, 0}, {CARD_BLADE, 7000}, {CARD_AXE, 2000}};
  profile.deck = {};
  Recorder& rec = StartAgainst(profile);
  auto& player = m_pPlayer;
  struct Case {
    int pos, uses, expAfter;
  };
  const Case cases[] = {
      {0, 2, 4500 + 2 * 80},  // kind 0 at level 45
      {1, 3, 3 * 4 * 60},     // kind 2 at stage 0
      {2, 2, 1},              // kind 3 in a won battle, 3 x 2 = 6 copies, cut to its one copy
      {3, 1, 7000 + 40},      // kind 0 at level 70
      {4, 1, 2000 + 120},     // kind 0 at level 20
  };
  // The use counts are written directly in place of playing the cards; just the end of the battle
  // is under test.
  for (const Case& c : cases) m.Side(0).m_awUseCount[c.pos] = static_cast<WORD>(c.uses);
  m.EndSide(0, FightAttackEnd{0, 0, 0, 0, 0, 0, 0, FIGHT_RESULT_WON});
  m.Flush(0);
  for (const Case& c : cases) EXPECT_EQ(player->m_aCard[c.pos].GetExp(), c.expAfter) << c.pos;
  const FightUpgrade up = LastUpgrade(rec);
  // Each entry holds the card, its level before and after, and the experience beyond that level,
  // at 100 a level: 4500 + 160 = 4660 gives level 46 and 60. The blade goes from 7000 to 7040,
  // stays at level 70 and is therefore not listed.
  EXPECT_EQ(up.m_aCard, (std::vector<FightUpgrade::Card>{{CARD_SWORD, 45, 46, 60},
                                                        {CARD_WEAKEN, 0, 7, 20},
                                                        {CARD_DUEL, 0, 1, 0},
                                                        {CARD_AXE, 20, 21, 20}}));
}

TEST_F(FightRules, APeerWhoWinsOnlineGetsTwoAndTheLoserThree) {
  auto a = MakePlayer();
  auto b = MakePlayer();
  Recorder rec(m);
  ASSERT_TRUE(m.Setup(a.get(), b.get(), -1));
  EXPECT_FALSE(m.IsPaused());
  m.Start();
  const FightAttackEnd end{1, 100, 0, 400, 400, 0, 0, FIGHT_RESULT_WON};
  // Both sides are handed the same record, and each finds its own result by whether it is the
  // fighter named there, which is fighter 1.
  m.EndSide(0, end);
  m.EndSide(1, end);
  m.Flush(1);
  m.OnBattleEnd(end);
  EXPECT_EQ(rec.results, (std::vector<std::pair<int, int>>{{FIGHT_RESULT_LOST, FIGHT_RESULT_WON}}));
  EXPECT_FALSE(m.IsRunning());
  // Both screens hear of both upgrades; each side earned by its own result.
  const auto ups = rec.OfType(1, FIGHTCOMMAND_TYPE_Upgrade);
  // The upgrades arrive in the order the sides were ended, so the loser's comes first.
  ASSERT_EQ(ups.size(), 2u);
  FightUpgrade loser, winner;
  ASSERT_TRUE(loser.Read(ups[0].data(), ups[0].size()));
  ASSERT_TRUE(winner.Read(ups[1].data(), ups[1].size()));
  EXPECT_EQ(loser.m_wExp, 0);
  EXPECT_EQ(winner.m_nFighter, 1);
  EXPECT_EQ(winner.m_wExp, 10);
}

}  // namespace

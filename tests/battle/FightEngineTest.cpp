// The rules engine's life: the opening pause and the screens' waits, the time
// limit and bosses, the checks on commands from a screen or a peer, commands that
// arrive during an output call, and the player's special moves.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "BattleTestSupport.h"
#include "support/FightDriver.h"

namespace {

using namespace battletest;
using support::FightTraceRow;

// Adds to the battle fixture a second player for online battles and a start that stops where one
// chosen side may attack. RemoteGuestEngine below builds on it too.
class FightEngine : public BattleWorldTest {
 protected:
  // A local battle, or an online one acted in by the host or by the guest.
  struct EmptyChoiceCase {
    const char* what;
    bool online;
    // The side that acts: 0 is the local player or the host, 1 the online guest.
    int side;
  };
  static constexpr EmptyChoiceCase kEmptyChoiceCases[] = {
      {"local", false, 0}, {"online host", true, 0}, {"online guest", true, 1}};

  // Starts the case's battle and runs it until the case's side may attack, with
  // nothing selected and the records so far cleared. The players' hands open with
  // the lance, the one card of its kind: a choice of it stands alone, however many
  // fire balls the fighter has.
  Recorder& StartEmptyChoiceCase(const EmptyChoiceCase& c) {
    FighterProfile lanceFirst;
    // Slot 0 of the hand takes card position 5, the lance. A command for slot 0 therefore selects
    // just that card, and the mask the screens are shown is 1.
    lanceFirst.slots = {5, 0, 3, 1, 2};
    Recorder* rec = nullptr;
    if (c.online) {
      m_pPlayer = MakePlayer(lanceFirst);
      m_pGuest = MakePlayer(lanceFirst);
      m_pRecorder = std::make_unique<Recorder>(m);
      rec = m_pRecorder.get();
      // EXPECT is used because the function returns a reference, and the ASSERT macros of
      // GoogleTest work only in functions returning void.
      EXPECT_TRUE(m.Setup(m_pPlayer.get(), m_pGuest.get(), -1));
      m.SetRemoteSide(1);
      m.Start();
      // Both screens must end their opening; the engine otherwise keeps the meters still until it
      // gives the wait up.
      for (int side = 0; side < 2; ++side) rec->Send(side, Command(FIGHTCOMMAND_TYPE_EndWait, side));
    } else {
      rec = &StartAgainst(lanceFirst);
    }
    RunUntilCanAttack(*rec, c.side);
    EXPECT_TRUE(m.IsRunning());
    // Clearing here lets the tests count from zero: whatever is recorded afterwards was caused by
    // their own commands.
    rec->Clear();
    return *rec;
  }

  // Owned by the fixture because the battle goes on using the guest after StartEmptyChoiceCase has
  // returned.
  std::unique_ptr<CMainNpcData> m_pGuest;
};

TEST_F(FightEngine, MetersStartWhenTheScreenEndsItsOpening) {
  auto player = MakePlayer();
  auto slime = MakeOpponent(NPC_SLIME, 3);
  Recorder rec(m);
  ASSERT_TRUE(m.Setup(player.get(), slime.get(), 60000));
  m.Start();
  EXPECT_TRUE(m.IsPaused());
  // One EndWait ends both the pause and the wait for the screen, so the next frame of 100 ms goes
  // entirely to the meters and to the battle's time.
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_EndWait, 0));
  EXPECT_FALSE(m.IsPaused());  // the opening pause is cut short
  m.Update(100);
  EXPECT_EQ(m.Side(0).m_nCurMV, 100);
  EXPECT_EQ(m.Side(1).m_nCurMV, 100);
  EXPECT_EQ(m.GetTimeUsed(), 100u);
}

TEST_F(FightEngine, WithoutTheScreenMetersStartAfterThePauseAndTheWait) {
  auto player = MakePlayer();
  auto slime = MakeOpponent(NPC_SLIME, 3);
  Recorder rec(m);
  ASSERT_TRUE(m.Setup(player.get(), slime.get(), 60000));
  m.Start();
  // The pause takes 3000 ms and the wait must then exceed 10000. So 2999 + 1 + 10000 + 1 = 13001
  // ms pass while the meters and the time used stay at 0, and only the frame after that counts.
  m.Update(2999);
  EXPECT_TRUE(m.IsPaused());
  m.Update(1);  // the pause ends; nothing else this frame
  EXPECT_FALSE(m.IsPaused());
  m.Update(10000);  // waiting for the screen, not yet above 10 s
  m.Update(1);      // above: the wait is given up
  EXPECT_EQ(m.Side(0).m_nCurMV, 0);
  EXPECT_EQ(m.GetTimeUsed(), 0u);
  m.Update(100);
  EXPECT_EQ(m.Side(0).m_nCurMV, 100);
}

TEST_F(FightEngine, AScreenThatNeverAcknowledgesHoldsTheNextTurnJustOver10s) {
  Recorder& rec = StartAgainst();
  RunUntilCanAttack(rec, 0);
  rec.PlaySlot(0, 0);
  ASSERT_EQ(m.GetLastActor(), 0);
  const int mv = m.Side(1).m_nCurMV;
  // The wait adds up over frames. Two of 5000 make exactly 10000, which is not yet above the
  // limit, so side 1's meter still stands; one more millisecond ends the wait, but that frame
  // moves no meter either.
  m.Update(5000);
  m.Update(5000);
  EXPECT_EQ(m.Side(1).m_nCurMV, mv);
  m.Update(1);
  EXPECT_EQ(m.Side(1).m_nCurMV, mv);  // the wait is given up in this frame
  m.Update(100);
  EXPECT_EQ(m.Side(1).m_nCurMV, mv + 100);
}

TEST_F(FightEngine, ABossHasNoTimeLimitNoEscapeAndAFullShield) {
  Recorder& rec = StartAgainst({}, NPC_BOSS, 10);
  auto& boss = m_pOpponent;
  EXPECT_EQ(m.GetTimeLimit(), CFightManager::NO_LIMIT);
  EXPECT_FALSE(m.CanEscape());
  // Half of the maximum HP is the most a shield can hold, so the boss opens with a full one.
  EXPECT_EQ(m.Side(1).m_nShield, boss->GetMaxHP() / 2);
  FightSetData data;
  const FightBytes& opening = rec.records[0].at(0);
  ASSERT_TRUE(data.Read(opening.data(), opening.size()));
  EXPECT_EQ(data.m_nTimeLimit, -1);
  EXPECT_EQ(data.m_abyEscape[0], 0);
  EXPECT_EQ(data.m_abyEntryCount[1], 2);
  // The entries of both sides stand in one list with side 1's at the end. Its count of 2, checked
  // above, is why the last two are the boss's own.
  const std::vector<FightStartEntry> bossEntries(data.m_aEntry.end() - 2, data.m_aEntry.end());
  EXPECT_EQ(bossEntries, (std::vector<FightStartEntry>{{NPC_BOSS, 1, 0}, {13, 1, 1}}));
  EXPECT_EQ(m.Side(1).m_nStandingEffect, 50);

  RunUntilCanAttack(rec, 0);
  // A played action would reach the screen as a batch, so an unchanged count shows that the escape
  // was refused without using up the turn.
  const std::size_t batches = rec.CountSent(0, FIGHTCOMMAND_TYPE_Batch);
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_ESCAPE));
  EXPECT_EQ(rec.CountSent(0, FIGHTCOMMAND_TYPE_Batch), batches);
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_BattleMode, 0, 11));
  EXPECT_TRUE(m.IsRunning());
}

TEST_F(FightEngine, SixtySecondsWithoutADeathEndAsTimeUpForBoth) {
  // The slime gets far more HP, the player has 9999 and the scripted screen plays no cards, so
  // that neither side dies and only the clock can end the battle.
  g_ZR5Data.m_apNpcInfor[NPC_SLIME]->m_nHPBase = 30000;
  FighterProfile profile;
  profile.maxHP = 9999;
  auto player = MakePlayer(profile);
  auto slime = MakeOpponent(NPC_SLIME, 0);
  ASSERT_TRUE(m.Setup(player.get(), slime.get(), 60000));
  support::FightScreenDriver driver(m);
  driver.SetPlays(false);
  driver.Run();
  ASSERT_TRUE(driver.Ended());
  EXPECT_EQ(driver.Result(0), FIGHT_RESULT_TIME_UP);
  EXPECT_EQ(driver.Result(1), FIGHT_RESULT_TIME_UP);
  // The time used stops exactly at the limit and does not run past it by the rest of a frame.
  EXPECT_EQ(m.GetTimeUsed(), 60000u);
  const FightTraceRow last = driver.Trace().back();
  EXPECT_EQ(last.action, 0);
  EXPECT_EQ(last.result, FIGHT_RESULT_TIME_UP);
  // The HP shown in the last row is also what the player's own data holds after the battle.
  EXPECT_EQ(player->GetCurHP(), last.hp[0]);
}

TEST_F(FightEngine, AnOnlineBattleServesBothPlayersScreens) {
  auto host = MakePlayer();
  FighterProfile guestProfile;
  guestProfile.maxHP = 300;
  auto guest = MakePlayer(guestProfile);
  ASSERT_TRUE(m.Setup(host.get(), guest.get(), -1));
  EXPECT_FALSE(m.IsPaused());
  EXPECT_EQ(m.GetTimeLimit(), CFightManager::NO_LIMIT);
  support::FightScreenDriver driver(m);
  driver.Run();
  ASSERT_TRUE(driver.Ended());
  // The two screens are told the same outcome from opposite sides, so one result must be the
  // mirror of the other.
  EXPECT_EQ(driver.Result(1), MirrorFightResult(driver.Result(0)));
  // Each screen's opening names it as the receiver.
  for (int side = 0; side < 2; ++side) {
    FightSetData data;
    const FightBytes& opening = driver.Records(side).at(0);
    ASSERT_TRUE(data.Read(opening.data(), opening.size()));
    EXPECT_EQ(data.m_nFighter, side);
    EXPECT_EQ(data.m_abyPlayer[1 - side], 1);
    EXPECT_EQ(data.m_abyEscape[side], 1);
  }
  // Collects who acted, to make sure the battle was not decided by one side alone.
  std::set<int> actors;
  for (const FightTraceRow& row : driver.Trace()) actors.insert(row.actor);
  EXPECT_EQ(actors, (std::set<int>{0, 1}));
  // The host's screen gets two upgrade records in an online battle, where the local battles in
  // these tests send one.
  EXPECT_EQ(driver.RecordsOfType(0, FIGHTCOMMAND_TYPE_Upgrade).size(), 2u);
}

// In an online battle each scripted screen hears of both sides' turns; it chooses
// cards only on its own.
TEST_F(FightEngine, EachScreenSelectsCardsOnlyOnItsOwnTurn) {
  auto host = MakePlayer();
  auto guest = MakePlayer();
  plat::srand(3);
  ASSERT_TRUE(m.Setup(host.get(), guest.get(), -1));
  support::FightScreenDriver driver(m);
  driver.Run();
  ASSERT_TRUE(driver.Ended());
  bool mayAttack[2] = {};
  std::size_t selections = 0;
  for (const FightBytes& sent : driver.Records(0)) {
    // A sent item is either a single record or a batch of several. Starting with the item itself
    // and unpacking it when it is a batch lets the loop below treat both alike, in the order they
    // were sent.
    std::vector<FightBytes> records{sent};
    FIGHTCOMMAND h;
    ASSERT_TRUE(ReadFightHeader(sent.data(), sent.size(), h));
    if (h.m_nType == FIGHTCOMMAND_TYPE_Batch) ASSERT_TRUE(ReadFightBatch(sent.data(), sent.size(), records));
    for (const FightBytes& r : records) {
      ASSERT_TRUE(ReadFightHeader(r.data(), r.size(), h));
      const int f = h.m_nFighter & 1;
      // A side's turn opens with CanAttack and closes with BeginAttack. The flags start false, so
      // a selection before the first turn is caught as well.
      if (h.m_nType == FIGHTCOMMAND_TYPE_CanAttack) mayAttack[f] = true;
      if (h.m_nType == FIGHTCOMMAND_TYPE_BeginAttack) mayAttack[f] = false;
      if (h.m_nType == FIGHTCOMMAND_TYPE_CardSelect) {
        EXPECT_TRUE(mayAttack[f]) << "a selection of side " << f << " out of its turn";
        ++selections;
      }
    }
  }
  // Keeps the test from passing on a battle in which hardly any card was selected.
  EXPECT_GT(selections, 2u);
}

TEST_F(FightEngine, AChargeWhileTheOtherSideWaitsDoesNothing) {
  // With a maximum of 3000 the player's meter is still filling when the opponent acts, so the
  // second charge below is refused because of the wait and not because the meter is full.
  g_ZR5Data.m_apWork[WORK_FIGHTER]->m_anMaxMV[0] = 3000;
  Recorder& rec = StartAgainst();
  m.Update(100);
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_CHARGE));
  // The frame gave 100 and a charge adds 40.
  EXPECT_EQ(m.Side(0).m_nCurMV, 140);
  ASSERT_EQ(rec.OfType(0, FIGHTCOMMAND_TYPE_SetCurMV).size(), 1u);
  // The loop stops as soon as side 1 has acted. Its screen batch is not acknowledged, which leaves
  // side 0 waiting.
  for (int i = 0; i < 30 && m.GetLastActor() != 1; ++i) m.Update(50);  // the opponent acts at 1500 ms
  ASSERT_TRUE(m.Side(0).m_bWaiting);
  const int mv = m.Side(0).m_nCurMV;
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_CHARGE));
  EXPECT_EQ(m.Side(0).m_nCurMV, mv);
  // The refused charge sends no record either: the one SetCurMV is from the first charge.
  EXPECT_EQ(rec.OfType(0, FIGHTCOMMAND_TYPE_SetCurMV).size(), 1u);
}

TEST_F(FightEngine, CommandsAreCheckedBeforeTheyAct) {
  Recorder& rec = StartAgainst();
  RunUntilCanAttack(rec, 0);
  // With a card selected and the meter full, the plain attack would be accepted, so a bad case can
  // fail only through what is wrong with it.
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_SelectCard, 0, 0));
  const FightBytes play = Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_ATTACK);
  FightBytes otherFighter = Command(FIGHTCOMMAND_TYPE_PlayCard, 1, FIGHT_PLAY_ATTACK);
  FightBytes sizeBeyond = play;
  // Byte 0 belongs to the record's size and byte 4 to its type. A size of 17 claims more than the
  // 16 bytes passed, and 12 is less than a PlayCard record needs.
  sizeBeyond[0] = 17;
  FightBytes sizeBelow = play;
  sizeBelow[0] = 12;
  FightBytes unknown = play;
  unknown[4] = 99;
  struct Case {
    const char* what;
    int side;
    FightBytes bytes;
    std::size_t length;
  };
  const Case cases[] = {
      {"the record names the other side", 0, otherFighter, 16},
      {"from the computer's side", 1, otherFighter, 16},
      {"no such side", 2, play, 16},
      {"shorter than the record", 0, play, 15},
      {"size beyond the bytes", 0, sizeBeyond, 16},
      {"size below the type's least", 0, sizeBelow, 16},
      {"unknown type", 0, unknown, 16},
      {"slot outside the hand", 0, Command(FIGHTCOMMAND_TYPE_SelectCard, 0, 5), 16},
      {"no such battle mode", 0, Command(FIGHTCOMMAND_TYPE_BattleMode, 0, 7), 16},
      {"no such action", 0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, 3), 16},
  };
  for (const Case& c : cases) {
    // A refused command must leave no trace: no record to the screen, no turn counted, and the
    // battle still running.
    const std::size_t before = rec.records[0].size();
    m.OnCommand(c.side, c.bytes.data(), c.length);
    EXPECT_EQ(rec.records[0].size(), before) << c.what;
    EXPECT_EQ(m.Side(0).m_nTurns, 0) << c.what;
    EXPECT_TRUE(m.IsRunning()) << c.what;
  }
  // The untouched record is accepted at last, which shows that the cases above did not spoil the
  // selection or the turn.
  rec.Send(0, play);
  EXPECT_EQ(m.Side(0).m_nTurns, 1);
}

// A card chosen and chosen again leaves nothing selected, and every player's
// screen is told so: an empty mask with nothing counted, which lowers the card.
TEST_F(FightEngine, ACardTakenBackLeavesAnEmptySelectionThatIsShown) {
  for (const EmptyChoiceCase& c : kEmptyChoiceCases) {
    SCOPED_TRACE(c.what);
    const int s = c.side;
    Recorder& rec = StartEmptyChoiceCase(c);
    rec.Send(s, Command(FIGHTCOMMAND_TYPE_SelectCard, s, 0));
    rec.Send(s, Command(FIGHTCOMMAND_TYPE_SelectCard, s, 0));
    EXPECT_EQ(m.Side(s).m_nSelCount, 0);
    // Online, both screens must be told of the choice, whichever side made it; a local battle has
    // only the player's screen.
    for (int screen = 0; screen < (c.online ? 2 : 1); ++screen) {
      const auto shown = rec.ReadAll<FightCardSelect>(screen, FIGHTCOMMAND_TYPE_CardSelect);
      // Two commands bring two records: mask 1 for the card raised, then the empty one.
      ASSERT_EQ(shown.size(), 2u) << "screen " << screen;
      EXPECT_EQ(shown[0].m_byMask, 1);
      const FightCardSelect& none = shown[1];
      EXPECT_EQ(none.m_nFighter, s);
      EXPECT_EQ(none.m_byMask, 0);
      EXPECT_EQ(none.m_nAttack, 0);
      EXPECT_EQ(none.m_nDefence, 0);
      EXPECT_EQ(none.m_byFlags, 0);
    }
  }
}

// An attack with nothing selected is no action: no batch that no screen would
// acknowledge, nobody waits, no turn counts and no effect runs down; a card chosen
// after it attacks at once.
TEST_F(FightEngine, AnAttackWithNothingSelectedIsNoActionAndHoldsNobody) {
  for (const EmptyChoiceCase& c : kEmptyChoiceCases) {
    SCOPED_TRACE(c.what);
    const int s = c.side;
    Recorder& rec = StartEmptyChoiceCase(c);
    // The acting side carries an effect that an action would run down.
    CCardCalcData poison;
    poison.SetCard(CARD_POISON, 0);
    // A poison added by one side is carried by its opponent. It is therefore added on the side
    // that does not act, so that the acting side carries it.
    CFightEffect* carried = m.Side(1 - s).AddEffect(poison);
    ASSERT_NE(carried, nullptr);
    ASSERT_EQ(carried->m_nCarrier, s);
    carried->m_bStarted = true;
    // An action would bring the three turns down to two, so a count still at 3 proves that no
    // action took place.
    carried->m_nTurns = 3;
    const int lastActor = m.GetLastActor();
    rec.Send(s, Command(FIGHTCOMMAND_TYPE_PlayCard, s, FIGHT_PLAY_ATTACK));
    EXPECT_TRUE(rec.records[0].empty() && rec.records[1].empty()) << "nothing goes out";
    EXPECT_FALSE(m.Side(0).m_bWaiting);
    EXPECT_FALSE(m.Side(1).m_bWaiting);
    EXPECT_EQ(m.Side(s).m_nTurns, 0);
    EXPECT_EQ(m.GetLastActor(), lastActor);
    // The meter must stay full; otherwise the choice below could not attack without waiting for
    // another turn.
    EXPECT_TRUE(m.Side(s).IsFull());
    EXPECT_EQ(carried->m_nTurns, 3);

    // The same side selects and plays the lance in slot 0 with no frame in between, giving one
    // attack with mask 1 and the first counted turn.
    rec.PlaySlot(s, 0);
    const auto begun = rec.ReadAll<FightBeginAttack>(s, FIGHTCOMMAND_TYPE_BeginAttack);
    ASSERT_EQ(begun.size(), 1u) << "the next choice attacks at once";
    EXPECT_EQ(begun[0].m_nFighter, s);
    EXPECT_EQ(begun[0].m_byMask, 1);
    EXPECT_EQ(m.Side(s).m_nTurns, 1);
  }
}

TEST_F(FightEngine, AHugeFrameIsClampedAndEndsFreezes) {
  m_pPlayer = MakePlayer();
  m_pOpponent = MakeOpponent(NPC_SLIME, 3);
  m_pRecorder = std::make_unique<Recorder>(m);
  // A limit of -1 means none, so the huge frame cannot end the battle as time up before the
  // freezes and meters are checked.
  StartLocal(*m_pPlayer, *m_pOpponent, *m_pRecorder, -1);
  for (int side = 0; side < 2; ++side) *m.Side(side).State(6) = {true, 4000, 1 - side};
  // 1 << 30 is 1073741824, one more than INT_MAX / 2. The time used below shows the clamped value,
  // 1073741823.
  m.Update(1 << 30);
  for (int side = 0; side < 2; ++side) {
    EXPECT_FALSE(m.Side(side).IsUnder(6)) << side;
  }
  EXPECT_TRUE(m.Side(0).IsFull());
  EXPECT_EQ(m.GetTimeUsed(), static_cast<DWORD>(INT_MAX / 2));
}

TEST_F(FightEngine, ACommandSentFromInsideTheOutputWaitsForTheCallToReturn) {
  std::vector<support::FightTraceRow> traces[2];
  int results[2] = {};
  // Both runs use the same roles and the same seed and differ only in where the scripted screen
  // answers: after the output call or from inside it. Equal traces show that a command sent from
  // inside changes neither the order of events nor the random draws.
  for (int inside = 0; inside < 2; ++inside) {
    auto player = MakePlayer();
    auto slime = MakeOpponent(NPC_SPIKE, 6);
    // The seed is set after the roles are made, so that both battles begin at the same point of
    // the random sequence.
    plat::srand(21);
    CFightManager engine;
    ASSERT_TRUE(engine.Setup(player.get(), slime.get(), 60000));
    support::FightScreenDriver driver(engine);
    driver.SetAnswerInside(inside == 1);
    driver.Run();
    ASSERT_TRUE(driver.Ended());
    traces[inside] = driver.Trace();
    results[inside] = driver.Result(0);
  }
  // Two empty or very short traces would be equal too, so the battle must have some length.
  EXPECT_GT(traces[0].size(), 3u);
  EXPECT_EQ(traces[1], traces[0]);
  EXPECT_EQ(results[1], results[0]);
}

TEST_F(FightEngine, TheGambleDuelIsDrawnByItsCardAndAppliedOnce) {
  FighterProfile profile;
  profile.cards = {{CARD_DUEL, 1}, {CARD_SWORD, 500}};
  profile.deck = {0, 1};
  profile.slots = {0, 1, 2, 3, 4};
  Recorder& rec = StartAgainst(profile);
  auto& player = m_pPlayer;
  const auto actions = AttackOnce(rec);
  ASSERT_EQ(actions.size(), 1u);
  const CFightCommand_AttackAction drawn = actions[0];
  EXPECT_EQ(drawn.m_byCode, FIGHT_ACTION_DUEL_DRAWN);
  const int outcome = drawn.m_byDetail;
  // The outcome is used below as an index into four expected values, so a larger one has to stop
  // the test here.
  ASSERT_LT(outcome, 4);
  EXPECT_EQ(m.GetDuelSide(), 0);
  EXPECT_EQ(m.GetDuelOutcome(), outcome);
  EXPECT_EQ(player->m_aCard[0].GetExtra(), 1 << outcome);  // the drawn outcome is kept on the card
  // The drawn duel is acknowledged before it is applied, which happens through a separate command.
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));

  const int otherHP = m.Side(1).m_nHP;
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_DUEL));
  const auto applied = rec.Actions(0);
  ASSERT_EQ(applied.size(), 2u);
  const CFightCommand_AttackAction a = applied[1];
  EXPECT_EQ(a.m_byCode, FIGHT_ACTION_DUEL_APPLIED);
  EXPECT_EQ(a.m_byDetail, outcome);
  // What the opponent is left with for outcomes 0 to 3: nothing, full HP, half, or no change. The
  // half is taken off rounded down, so 101 HP would leave 101 - 50 = 51.
  const int expectedHP[4] = {0, m.Side(1).m_nMaxHP, otherHP - otherHP / 2, otherHP};
  EXPECT_EQ(m.Side(1).m_nHP, expectedHP[outcome]);
  // No duel is pending once it has been applied, and this is why the repeated command below adds
  // no third action.
  EXPECT_EQ(m.GetDuelSide(), -1);
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_DUEL));
  EXPECT_EQ(rec.Actions(0).size(), 2u);  // not a second time
}

TEST_F(FightEngine, BattleModesEndTheBattleForTheSkillsThatAllowThem) {
  struct Case {
    int mode, skill, result;
  };
  // A mode works only with the skill of the same number; the rows with result 0 pair a mode with
  // the other skill and must leave the battle running.
  const Case cases[] = {{11, 11, FIGHT_RESULT_MODE11}, {22, 22, FIGHT_RESULT_MODE22}, {22, 11, 0}, {11, 22, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FighterProfile profile;
    profile.skills = {{c.skill, 1}};
    auto player = MakePlayer(profile);
    auto slime = MakeOpponent(NPC_SLIME, 3);
    // Each case gets its own engine, because an accepted mode ends the battle.
    CFightManager engine;
    Recorder rec(engine);
    ASSERT_TRUE(engine.Setup(player.get(), slime.get(), 60000));
    engine.Start();
    rec.Send(0, Command(FIGHTCOMMAND_TYPE_BattleMode, 0, c.mode));
    if (c.result == 0) {
      EXPECT_TRUE(engine.IsRunning());
      EXPECT_TRUE(rec.results.empty());
      continue;
    }
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_EQ(rec.results, (std::vector<std::pair<int, int>>{{c.result, 1}}));
    const auto ups = rec.OfType(0, FIGHTCOMMAND_TYPE_Upgrade);
    ASSERT_EQ(ups.size(), 1u);
    FightUpgrade up;
    ASSERT_TRUE(up.Read(ups[0].data(), ups[0].size()));
    // No experience was gained in the fight itself, so only the base of 10 and the opponent's
    // value are paid.
    EXPECT_EQ(up.m_wExp, 10 + slime->GetMonsterValue());
  }
}

TEST_F(FightEngine, BattleMode32BuysTheOpponentsCardWhenTheStartRollAllowedIt) {
  FighterProfile profile;
  profile.cards = {{CARD_SWORD, 500}, {CARD_AXE, 200}};
  profile.deck = {};
  profile.skills = {{32, 1}};  // worth 90: a chance of 50
  int seed = 1;
  std::unique_ptr<CMainNpcData> player;
  auto slime = MakeOpponent(NPC_SLIME, 3);
  // Whether a purchase is possible is settled by a roll when the battle starts. Seeds are tried
  // with a new player each time until one allows it; at a chance of 50 in 100 the search should
  // end long before the bound of 50.
  for (;; ++seed) {
    player = MakePlayer(profile);
    plat::srand(static_cast<unsigned>(seed));
    ASSERT_TRUE(m.Setup(player.get(), slime.get(), 60000));
    // The probe lasts for one attempt only. After the loop a new recorder takes over the battle
    // that allowed the purchase, and it holds nothing from the start.
    Recorder probe(m);
    m.Start();
    if (m.CanPurchase()) break;
    ASSERT_LT(seed, 50);
  }
  Recorder rec(m);
  const int money = player->GetMoney();
  rec.Send(0, Command(FIGHTCOMMAND_TYPE_BattleMode, 0, 32));
  EXPECT_EQ(rec.results, (std::vector<std::pair<int, int>>{{FIGHT_RESULT_MODE32, 1}}));
  ASSERT_NE(player->FindCard(CARD_BLADE), nullptr);
  EXPECT_EQ(player->FindCard(CARD_BLADE)->GetExp(), (3 + 1) * 100);
  EXPECT_EQ(CardScreenLog(), std::vector<std::string>{"appear:2"});  // the new-card screen, as a purchase shows it
  // The price, (level + 1) x its value per level x 90 / 100, then the battle's money.
  const auto ups = rec.OfType(0, FIGHTCOMMAND_TYPE_Upgrade);
  ASSERT_EQ(ups.size(), 1u);
  FightUpgrade up;
  ASSERT_TRUE(up.Read(ups[0].data(), ups[0].size()));
  // The price is 4 x 800 x 90 / 100 = 2880. The money won is added to the same purse, so it has to
  // be counted in before comparing.
  EXPECT_EQ(player->GetMoney(), money - 4 * 800 * 90 / 100 + up.m_nMoney);
}

TEST_F(FightEngine, ACaptureTakesTheOpponentsCardAndWins) {
  // The value 100 makes the capture certain, so one attack is enough and no seed is needed.
  g_ZR5Data.m_apWorkSkill[7]->m_anValue[0] = 100;
  FighterProfile profile;
  profile.cards = {{CARD_SWORD, 500}, {CARD_AXE, 200}, {CARD_LANCE, 800}};
  profile.deck = {};
  profile.skills = {{7, 1}};
  Recorder& rec = StartAgainst(profile);
  auto& player = m_pPlayer;
  const auto actions = AttackOnce(rec);
  ASSERT_EQ(actions.size(), 1u);
  const CFightCommand_AttackAction a = actions[0];
  EXPECT_EQ(a.m_byCapture, 1);
  // A capture ends the battle at once, as a win for the player and a loss for the opponent,
  // although the opponent's HP need not be gone.
  EXPECT_EQ(rec.results, (std::vector<std::pair<int, int>>{{FIGHT_RESULT_WON, FIGHT_RESULT_LOST}}));
  ASSERT_NE(player->FindCard(CARD_BLADE), nullptr);
  // A captured card brings 300 experience here, where the purchase tested above gives the same
  // card 400.
  EXPECT_EQ(player->FindCard(CARD_BLADE)->GetExp(), 300);
  EXPECT_TRUE(ShownMessages().empty());  // the battle screen shows the capture itself
}

TEST_F(FightEngine, AWardBlocksAHarmfulEffectAndIsUsedUp) {
  g_ZR5Data.m_apCardInfor[CARD_CRITICAL]->m_nEffectIndex = 3;  // a card of the miss effect
  // Each pair is a card and the number of the effect it would put on the opponent.
  const std::pair<int, int> cases[] = {{CARD_SLOW, 0},   {CARD_WEAKEN, 2}, {CARD_CRITICAL, 3},
                                       {CARD_FREEZE, 6}, {CARD_DISARM, 7}, {CARD_POISON, 8}};
  for (const auto& [card, effect] : cases) {
    SCOPED_TRACE(effect);
    FighterProfile profile;
    profile.cards = {{card, 0}, {CARD_SWORD, 0}};
    profile.deck = {};
    Recorder& rec = StartAgainst(profile);
    // Taken before the card is played, for comparison afterwards: an effect that weakens the
    // attack and slipped past the ward would show as a lower value.
    const int attack = m.ComputeAttackPower(1);
    *m.Side(1).State(4) = {true, 0, 1};
    RunUntilCanAttack(rec, 0);
    rec.PlaySlot(0, 0);
    EXPECT_FALSE(m.Side(1).IsUnder(effect));
    // State 4 is the ward, set by hand on the opponent just before; it blocks one effect and is
    // then gone.
    EXPECT_FALSE(m.Side(1).IsUnder(4));
    // Nothing of the effect is left to start or to read.
    m.Side(1).ExpireEffects();
    float v = 0;
    EXPECT_FALSE(m.Side(1).GetEffectValue(effect, &v));
    EXPECT_EQ(m.ComputeAttackPower(1), attack);
    const auto attach = rec.Attaches(0);
    // The one record sent reports the end of the ward itself, effect 4 with nothing in force and
    // -1 turns. The blocked effect is not announced at all.
    ASSERT_EQ(attach.size(), 1u);
    const CFightCommand_AttachAttrib& a = attach[0];
    EXPECT_EQ(a.m_wCause, 1);
    EXPECT_EQ(a.m_wCarrier, 1);
    EXPECT_EQ(a.m_byEffect, 4);
    EXPECT_EQ(a.m_dwInForce, 0u);
    EXPECT_EQ(a.m_nTurns, -1);
  }
}

TEST_F(FightEngine, SetupRefusesMissingOrInvalidRoles) {
  auto player = MakePlayer();
  auto slime = MakeOpponent(NPC_SLIME, 3);
  CNpcData unknown;
  unknown.SetMonster(NPC_COUNT + 5);  // outside the character table: not valid
  EXPECT_FALSE(m.Setup(player.get(), nullptr, 60000));
  EXPECT_FALSE(m.Setup(player.get(), &unknown, 60000));
  EXPECT_FALSE(m.IsRunning());
  // Updating and starting an engine that has no battle must do nothing, and the refused setups
  // must not stand in the way of the valid one that follows.
  m.Update(5000);
  m.Start();
  EXPECT_TRUE(m.Setup(player.get(), slime.get(), 60000));
  EXPECT_TRUE(m.IsRunning());
}

}  // namespace

// An online guest's screen is another program: whatever it sends in bulk, its
// acknowledgements count only while the engine waits for them (each may bring an
// extra action by skill 38) and its charges only as fast as the battle's time runs.
class RemoteGuestEngine : public FightEngine {
 protected:
  // Starts an online battle with the guest as the remote side and ends both openings. Level 0
  // leaves skill 38 out. A failed ASSERT in here leaves only this helper, so a test that needs the
  // battle running has to check that itself.
  void StartOnline(int guestSkill38Level) {
    m_pHost = MakePlayer();
    FighterProfile profile;
    m_pGuest = MakePlayer(profile);
    // The skill is given before Setup, so the guest enters the battle with it.
    if (guestSkill38Level > 0) fixtures::battle::GiveSkill(*m_pGuest, 38, guestSkill38Level);
    m_pRec = std::make_unique<Recorder>(m);
    ASSERT_TRUE(m.Setup(m_pHost.get(), m_pGuest.get(), -1));
    m.SetRemoteSide(1);
    m.Start();
    m_pRec->Send(0, Command(FIGHTCOMMAND_TYPE_EndWait, 0));
    m_pRec->Send(1, Command(FIGHTCOMMAND_TYPE_EndWait, 1));
  }
  // Frames with both screens acknowledging each batch once, until the guest may attack.
  void RunUntilGuestMayAttack() {
    const std::size_t before = m_pRec->OwnCanAttacks(1);
    // The guest's own CanAttack records are counted, as its screen hears of the host's turns too.
    // 2000 frames of 50 ms bound the loop at 100 seconds of battle.
    for (int i = 0; i < 2000 && m.IsRunning() && m_pRec->OwnCanAttacks(1) == before; ++i) {
      const std::size_t batches = m_pRec->CountSent(1, FIGHTCOMMAND_TYPE_Batch);
      m.Update(50);
      // Acknowledgements go out only when this frame brought a new batch, so none arrives while
      // the engine is not waiting for one.
      if (m_pRec->CountSent(1, FIGHTCOMMAND_TYPE_Batch) != batches)
        for (int s = 0; s < 2; ++s) m_pRec->Send(s, Command(FIGHTCOMMAND_TYPE_ActionDone, s));
    }
  }
  // This guest hides the member of the same name in FightEngine; the helpers of that class keep
  // using their own.
  std::unique_ptr<CMainNpcData> m_pHost, m_pGuest;
  std::unique_ptr<Recorder> m_pRec;
};

TEST_F(RemoteGuestEngine, AcknowledgementsInBulkBringAtMostOneExtraAction) {
  StartOnline(3);
  RunUntilGuestMayAttack();
  ASSERT_TRUE(m.IsRunning());
  m_pRec->PlaySlot(1, 0);
  ASSERT_EQ(m.GetLastActor(), 1);
  // The host acknowledges first, so that only the guest's answer is still awaited when the flood
  // begins.
  m_pRec->Send(0, Command(FIGHTCOMMAND_TYPE_ActionDone, 0));
  const std::size_t before = m_pRec->OwnCanAttacks(1);
  for (int i = 0; i < 200; ++i) m_pRec->Send(1, Command(FIGHTCOMMAND_TYPE_ActionDone, 1));
  // The first of the 200 ends the wait and may bring an extra action by skill 38; the other 199
  // find nothing awaited. The extra action depends on chance, hence at most one and not exactly
  // one.
  EXPECT_LE(m_pRec->OwnCanAttacks(1), before + 1);
  EXPECT_FALSE(m.Side(1).m_bWaiting);
}

TEST_F(RemoteGuestEngine, ChargesInBulkCountOnlyAsTheBattlesTimeAllows) {
  // The meters reach no more than 1170 in this test, so a maximum of 3000 keeps them from filling,
  // and charges are held back by the time rule alone.
  g_ZR5Data.m_apWork[WORK_FIGHTER]->m_anMaxMV[0] = 3000;
  StartOnline(0);
  m.Update(50);
  const int mv = m.Side(1).m_nCurMV;
  for (int i = 0; i < 100; ++i) m_pRec->Send(1, Command(FIGHTCOMMAND_TYPE_PlayCard, 1, FIGHT_PLAY_CHARGE));
  EXPECT_EQ(m.Side(1).m_nCurMV, mv + 40);  // the 50 ms of the frame allow one charge
  m.Update(1000);
  const int later = m.Side(1).m_nCurMV;
  for (int i = 0; i < 100; ++i) m_pRec->Send(1, Command(FIGHTCOMMAND_TYPE_PlayCard, 1, FIGHT_PLAY_CHARGE));
  // Two charges of 40 make 80, although a whole second has passed since the last one.
  EXPECT_EQ(m.Side(1).m_nCurMV, later + 80);  // unused time is kept for two charges at most
  // The host's own screen charges as a local player does.
  const int own = m.Side(0).m_nCurMV;
  for (int i = 0; i < 3; ++i) m_pRec->Send(0, Command(FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_CHARGE));
  // Three charges of 40 all count without any time passing, because the limit applies only to the
  // remote side.
  EXPECT_EQ(m.Side(0).m_nCurMV, own + 120);
}

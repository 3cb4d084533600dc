// The attack playback on a headless battle screen with the battle art: an online
// guest's screen is given the opening record and then an attack's records; the
// picture reports that drive the playback are sent to it as the pictures send them.
#include <algorithm>
#include <filesystem>

#include "FightScreenSupport.h"
#include "battle/screen/WishChoice.h"
#include "fixtures/AssetSet.h"

namespace {

using namespace fightscreen;

// The frame total given in the attack animation's reports. A loop from 1 to this value plays the
// animation through to its last frame, and a shorter loop leaves it unfinished.
constexpr int kAttackFrames = 10;

// Drives one screen from both ends: records go in through Feed, and the screen's answers come back
// through Command into m_aCommands, where Sent and ActionDones read them. A card attack follows a
// fixed order here: Hand fills the slots, Attack feeds the records, the end of the hand's magic
// starts the action, and the frame and end reports carry it to its ActionDone. Sounds and replays
// are checked in the playback log instead.
class FightPlaybackTest : public FightScreenTest {
 protected:
  static void SetUpTestSuite() {
    // The base has to run first, because the extra pictures are written under the path of s_world.
    FightScreenTest::SetUpTestSuite();
    // The applied duel's picture plays 1.5 s (30 frames at the 50 ms it is given).
    fixtures::WriteAssets(s_world->Path().string(), {{"Data\\trw\\fight\\result\\T_LOSE_C.tgl", 60, 40, 3, 100},
                                                     {"data\\trw\\Fight\\wqtx\\wqsh.TGL", 60, 40, 30, 50}});
  }

  void SetUp() override { Begin(NPC_SLIME); }
  // A guest's screen in the battle against this opponent.
  void Begin(int npc) {
    // Builds a new screen on each call, so a test can start over for every case. The commands and
    // the log are emptied last, so that later counts hold just what the test itself causes and
    // nothing from the opening.
    m_pScreen = MakeScreen(1);
    m_pScreen->SetCommandCallback(&FightPlaybackTest::Command, &m_aCommands);
    m_pScreen->OnActivate();
    Feed(Opening(npc));
    m_pScreen->SetState(CDXFightDialog2::STATE_BATTLE, 0, 0);
    m_aCommands.clear();
    ClearFightPlaybackLog();
  }

  FightBytes Opening(int npc) {
    auto player = MakePlayer();
    auto opponent = MakeOpponent(npc, 2);
    // A real engine is set up just for its first output, so the screen is given the bytes the
    // engine itself writes. Out copies them because the engine is gone once this method returns;
    // with no output at all, at(0) throws.
    CFightManager engine;
    std::vector<FightBytes> out;
    struct Keep {
      static void Out(const BYTE* r, int size, void* ctx, CNPCBaseData*) {
        static_cast<std::vector<FightBytes>*>(ctx)->emplace_back(r, r + size);
      }
    };
    EXPECT_TRUE(engine.Setup(player.get(), opponent.get(), 60000));
    engine.SetOutputCallback(&Keep::Out, &out);
    engine.Start();
    return out.at(0);
  }
  void Feed(const FightBytes& r) { m_pScreen->OnFightCommand(r.data(), r.size()); }
  static void Command(const BYTE* r, int size, void* ctx) {
    static_cast<std::vector<FightBytes>*>(ctx)->emplace_back(r, r + size);
  }
  // The commands sent of a type, by their values.
  std::vector<int> Sent(int type) {
    std::vector<int> out;
    for (const FightBytes& r : m_aCommands) {
      FightValueCommand c;
      // Records that do not read as a value command are passed over, as are those of another type.
      if (c.Read(r.data(), r.size()) && c.m_nType == type) out.push_back(c.m_nValue);
    }
    return out;
  }
  int ActionDones() { return static_cast<int>(Sent(FIGHTCOMMAND_TYPE_ActionDone).size()); }

  // The own fighter holds cards of the given attacks in its first slots, all chosen.
  void Hand(const std::vector<int>& attacks) {
    CFightNpc& self = m_pScreen->m_anpcTwo[0];
    for (std::size_t i = 0; i < attacks.size(); ++i) {
      self.m_abHand[i] = static_cast<BYTE>(i);
      self.m_aPool[i].SetCard(1, 0);
      // Written after SetCard, so the test's number stands whatever card 1 brings with it.
      self.m_aPool[i].m_nAttack = static_cast<SHORT>(attacks[i]);
      self.SetHandCard(static_cast<int>(i), &self.m_aPool[i]);
    }
    // One bit for each slot: three cards give (1 << 3) - 1 = 7, which is slots 0 to 2.
    self.SetSelection(static_cast<BYTE>((1 << attacks.size()) - 1));
  }
  // One attack: its begin, its actions and its end (with the given hit points).
  void Attack(int fighter, int kind, BYTE mask, const std::vector<CFightCommand_AttackAction>& actions,
              int hp = 500, int otherHp = 400) {
    FightBeginAttack begin;
    begin.m_nFighter = static_cast<SHORT>(fighter);
    begin.m_byKind = static_cast<BYTE>(kind);
    begin.m_byMask = mask;
    Feed(begin.Write());
    for (const CFightCommand_AttackAction& a : actions) Feed(a.Write());
    FightAttackEnd end;
    end.m_nFighter = static_cast<SHORT>(fighter);
    // The final hit points are passed separately from the changes in the actions, so a test can
    // tell which of the two the screen shows.
    end.m_nHP = static_cast<SHORT>(hp);
    end.m_nOtherHP = static_cast<SHORT>(otherHp);
    end.m_nMaxHP = 900;
    end.m_nOtherMaxHP = 800;
    Feed(end.Write());
  }
  static CFightCommand_AttackAction Action(int fighter, int code, int otherHp) {
    CFightCommand_AttackAction a;
    // otherHp is a signed change, so -20 takes 20 points away. Poison and detail are left for the
    // test to fill in.
    a.m_nFighter = static_cast<SHORT>(fighter);
    a.m_byCode = static_cast<BYTE>(code);
    a.m_nOtherHP = static_cast<SHORT>(otherHp);
    return a;
  }
  std::vector<int> Numbers(int list) {
    std::vector<int> out;
    for (int i = 0; i < m_pScreen->m_HpNumbers[list].GetCount(); ++i)
      out.push_back(m_pScreen->m_HpNumbers[list].Number(i).GetValue());
    return out;
  }
  static bool Logged(const std::string& entry) {
    const std::vector<std::string> log = FightPlaybackLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  // Frames of the screen with it on top.
  void Run(int n, int ms = 50) {
    // The global list is given a bare pointer, so the screen is taken off again before a later
    // reset can destroy it.
    g_DialogList.Push(m_pScreen.get(), FALSE);
    Frames(n, static_cast<DWORD>(ms));
    g_DialogList.Remove(m_pScreen.get());
  }
  void TearDown() override { m_pScreen.reset(); }

  std::unique_ptr<CDXFightDialog2> m_pScreen;
  std::vector<FightBytes> m_aCommands;
};

TEST_F(FightPlaybackTest, TheChangeIsSplitAcrossThePlayedCards) {
  struct Case {
    std::vector<int> attacks;
    int change;
    std::vector<int> shown;
  };
  // Each card with an attack shows its share by attack, and the last one takes the remainder. For
  // -21 over 10, 0 and 10, the first share is 21 * 10 / 20 = 10, the card without attack shows
  // nothing, and the third shows the 11 left. The whole change follows as a last number when more
  // than one card counted; a single card shows its number once.
  const Case cases[] = {{{10, 20, 30}, -60, {-10, -20, -30, -60}},
                        {{0, 0}, 0, {}},
                        {{10, 0}, 0, {0}},
                        {{7}, -9, {-9}},
                        {{10, 0, 10}, -21, {-10, -11, -21}}};
  for (const Case& c : cases) {
    // A new screen for each case, so that the numbers of the previous one are not counted again.
    SetUp();
    Hand(c.attacks);
    Attack(0, 0, static_cast<BYTE>((1 << c.attacks.size()) - 1), {Action(0, FIGHT_ACTION_CARD, c.change)});
    EXPECT_EQ(Numbers(0), c.shown) << "cards " << c.attacks.size() << " change " << c.change;
    // The numbers are already there, but the action itself has not begun: it waits for the hand's
    // magic to end.
    EXPECT_EQ(m_pScreen->GetState(), CDXFightDialog2::STATE_CARDS_PLAYED);
  }
}

TEST_F(FightPlaybackTest, AFiveCardStrikeUsesTheFifthWeaponAndACardsHitSound) {
  Hand({5, 5, 5, 5, 5});
  Attack(0, 0, 0x1F, {Action(0, FIGHT_ACTION_CARD, -25)}, 700, 123);
  m_pScreen->OnAnimEnd(CFightCardList::kMagicID);  // the hand's magic ended
  ASSERT_EQ(m_pScreen->GetState(), CDXFightDialog2::STATE_ACTION);
  // The index is the number of cards less one, so five cards give 4 and the picture beat_5.
  EXPECT_EQ(m_pScreen->m_nBeatIndex, 4);
  EXPECT_NE(m_pScreen->m_atgaBeat[m_pScreen->m_nBeatIndex].GetFileName().find("beat_5.tgl"), std::string::npos);
  for (int a = 1; a <= kAttackFrames; ++a) m_pScreen->OnAnimFrame(FIGHTNPC_ID_ATTACK, a, kAttackFrames);
  EXPECT_TRUE(Logged("Sound sound\\gsy5qw.wav"));
  EXPECT_EQ(ActionDones(), 0) << "the weapon picture's end closes the action";
  m_pScreen->OnAnimEnd(CDXFightDialog2::ID_BEAT);
  EXPECT_EQ(ActionDones(), 1);
  // The fighters show the attack end's hit points, whatever the numbers showed.
  EXPECT_EQ(m_pScreen->m_anpcTwo[0].m_nHP, 700);
  EXPECT_EQ(m_pScreen->m_anpcTwo[1].m_nHP, 123);
  EXPECT_EQ(m_pScreen->GetState(), CDXFightDialog2::STATE_BATTLE);

  // One card: the first card's hit sound.
  SetUp();
  Hand({5});
  Attack(0, 0, 0x01, {Action(0, FIGHT_ACTION_CARD, -5)});
  m_pScreen->OnAnimEnd(CFightCardList::kMagicID);
  for (int a = 1; a <= kAttackFrames; ++a) m_pScreen->OnAnimFrame(FIGHTNPC_ID_ATTACK, a, kAttackFrames);
  EXPECT_TRUE(Logged("Sound sound\\gsy1qw.wav"));
}

TEST_F(FightPlaybackTest, AMissingWeaponPictureDoesNotStopTheBattle) {
  const std::filesystem::path beat = WorldPath("data/trw/fight/wuqi/beat_1.tgl");
  const std::filesystem::path aside = beat.string() + ".aside";
  std::filesystem::rename(beat, aside);
  // The fixture has already built a screen with the picture in place, so a second one is built
  // while the file is moved away. It goes back at once because the suite's tests share the same
  // world.
  SetUp();
  std::filesystem::rename(aside, beat);
  Hand({5});
  Attack(0, 0, 0x01, {Action(0, FIGHT_ACTION_CARD, -5)});
  m_pScreen->OnAnimEnd(CFightCardList::kMagicID);
  // Four of the ten frames are enough, and no end of a weapon picture is reported: without that
  // picture the attack animation alone closes the action.
  for (int a = 1; a <= 4; ++a) m_pScreen->OnAnimFrame(FIGHTNPC_ID_ATTACK, a, kAttackFrames);
  EXPECT_EQ(ActionDones(), 1);
}

TEST_F(FightPlaybackTest, APoisonedActorShowsThePoisonFirst) {
  CFightCommand_AttackAction hit = Action(1, FIGHT_ACTION_COMPUTER, -20);
  hit.m_nPoison = -5;
  Attack(1, 0, 0, {hit});
  EXPECT_EQ(Numbers(1), std::vector<int>{-5});
  EXPECT_EQ(Numbers(0), std::vector<int>{-20});
  EXPECT_NE(m_pScreen->GetState(), CDXFightDialog2::STATE_ACTION) << "the attack waits for the poison number";
  Run(30);
  // The poison is cleared once its number has been shown, so the second playing goes on to the
  // attack. The action may also be over by now, which counts as 0 too.
  EXPECT_EQ(m_pScreen->m_pCurAttackAction ? m_pScreen->m_pCurAttackAction->m_nPoison : 0, 0);
  const std::vector<std::string> log = FightPlaybackLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Action 1"), 2) << "the action was played again after the number";
}

TEST_F(FightPlaybackTest, AFailedEscapeWaitsForItsAnimation) {
  CFightCommand_AttackAction escape = Action(0, FIGHT_ACTION_ESCAPE, 0);
  escape.m_byDetail = 0;
  Attack(0, 0, 0, {escape});
  ASSERT_EQ(m_pScreen->GetState(), CDXFightDialog2::STATE_ESCAPE);
  // Frame 3 of 3 is the last one; it moves the screen from the escape to the result picture, whose
  // own end then sends the ActionDone.
  m_pScreen->OnAnimFrame(FIGHTNPC_ID_HURT2, 3, 3);
  EXPECT_EQ(m_pScreen->GetState(), CDXFightDialog2::STATE_RESULT_PLAYER);
  EXPECT_TRUE(m_pScreen->m_ResultPlayer.IsPlaying());
  EXPECT_TRUE(Logged("Sound Sound\\Fight\\shibai01.wav"));
  EXPECT_EQ(ActionDones(), 0);
  m_pScreen->OnAnimEnd(CDXFightDialog2::ID_RESULT_PLAYER);
  EXPECT_EQ(ActionDones(), 1);
}

TEST_F(FightPlaybackTest, TheDuelChoiceIsAnsweredWithItsAction) {
  for (const int answer : {int{CDXWishChoice::ID_SECOND}, int{CDXWishChoice::ID_FIRST}}) {
    SetUp();
    // Has to be in place before ShowActionEffects, which does not return until the choice is
    // closed; the hook closes it from inside the running frames.
    driver.SetBeforeFrame([answer](int) {
      if (auto* choice = dynamic_cast<CDXWishChoice*>(g_DialogList.GetTop())) choice->EndDialog(answer);
    });
    Attack(0, 0, 0, {Action(0, FIGHT_ACTION_DUEL_DRAWN, 0)});
    m_pScreen->ShowActionEffects();
    driver.SetBeforeFrame(nullptr);
    EXPECT_EQ(Sent(FIGHTCOMMAND_TYPE_PlayCard), std::vector<int>{answer == CDXWishChoice::ID_SECOND ? 102 : 101});
    EXPECT_EQ(ActionDones(), 1);
  }
}

// The boss's special attack and an applied duel are shown with the battle running
// on: while their pictures play the countdown goes on ticking.
TEST_F(FightPlaybackTest, TheBossSpecialAndTheAppliedDuelLeaveTheBattleRunning) {
  const struct {
    int npc, fighter, code, detail;
  } cases[] = {{NPC_BOSS, 1, FIGHT_ACTION_SPECIAL, 0}, {NPC_SLIME, 0, FIGHT_ACTION_DUEL_APPLIED, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Begin(c.npc);
    constexpr int countdown = 30;
    m_pScreen->m_nCountdown = countdown;
    CFightCommand_AttackAction action = Action(c.fighter, c.code, -50);
    action.m_byDetail = static_cast<BYTE>(c.detail);
    Attack(c.fighter, 0, 0, {action});
    EXPECT_EQ(m_pScreen->GetState(), CDXFightDialog2::STATE_BATTLE);
    Run(22);  // 1.1 s: one tick of the timer, the action's pictures still playing
    // 22 frames of 50 ms make 1100 ms, past the one-second tick but short of the 1500 ms the
    // applied duel's picture needs.
    ASSERT_NE(m_pScreen->m_pCurAttackAction, nullptr);
    EXPECT_EQ(m_pScreen->m_pCurAttackAction->m_byCode, c.code);
    EXPECT_EQ(ActionDones(), 0);
    EXPECT_EQ(m_pScreen->m_nCountdown, countdown - 1);
  }
}

TEST_F(FightPlaybackTest, AnActionWhoseEndNeverComesIsClosedByItsWatchdog) {
  Hand({5});
  Attack(0, 0, 0x01, {Action(0, FIGHT_ACTION_CARD, -5)});
  m_pScreen->OnAnimEnd(CFightCardList::kMagicID);
  ASSERT_EQ(m_pScreen->GetState(), CDXFightDialog2::STATE_ACTION);
  // No report reaches the screen: the frames run but nothing is routed to it.
  m_pScreen->m_anpcTwo[0].GetCurrentAnim()->SetNotifyWnd(nullptr);
  // One card uses weapon picture 0, so cutting off this picture and the fighter's animation
  // silences both sources of a report.
  m_pScreen->m_atgaBeat[0].SetNotifyWnd(nullptr);
  // Enough 200 ms frames to cover the watchdog's time, and five more as a margin for rounding and
  // the start.
  Run(CDXFightDialog2::kActionWatchdogMs / 200 + 5, 200);
  EXPECT_TRUE(Logged("Watchdog 2"));
  EXPECT_EQ(ActionDones(), 1);
}

}  // namespace

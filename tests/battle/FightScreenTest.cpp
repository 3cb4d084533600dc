// The battle screen, headless on the battle world with the battle art, the real
// engine and scripted input: whole battles from the opening talk box to the result
// screen, the record handlers, the input and the pre-battle items, the bars, the
// end codes and the outcome, the guest's replay of a host's records, and the
// creation on the background loader's thread.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "FightScreenSupport.h"
#include "battle/screen/FightDumo.h"
#include "services/BackgroundLoader.h"
#include "engine/RunLog.h"
#include "fixtures/AssetSet.h"
#include "fixtures/BattleArt.h"
#include "support/FightDriver.h"
#include "ui/DXMessageBox.h"

namespace {

using namespace fightscreen;

// The run log's lines, without the engine's card lines.
std::vector<std::string> ScreenLines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.rfind("Card lvup", 0) != 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& prefix, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return lines.size();
}

// ---------------------------------------------------------------------------
// A whole battle

TEST_F(FightScreenTest, AWholeBattleFromTheTalkBoxToTheResultScreen) {
  const support::ServerDatScope settings(WorldPath("Server.dat"), {.autoAttack = 1, .autoSelectCard = 1});
  FighterProfile strong;
  strong.maxHP = 2000;
  auto player = MakePlayer(strong);
  auto opponent = MakeOpponent(NPC_SLIME, 0);
  auto screen = MakeScreen();
  CDXFightDialog2& s = *screen;
  s.SetBackground("");
  ASSERT_TRUE(s.GetFightManager()->Setup(player.get(), opponent.get(), CDXFightDialog2::kTimeLimitMs));

  std::vector<FightBytes> records;
  RecordTap::s_pRecords = &records;
  std::vector<int> barOffsets;
  int countdownShown = -1;
  bool tapped = false;
  std::size_t checkedEnds = 0;
  int lastState = -1;
  const int result = RunScreen(s, [&](int) {
    if (!tapped) {
      s.FightManager()->SetOutputCallback(&RecordTap::Out, nullptr);
      tapped = true;
    }
    // The bars: a 15 ms frame moves nothing, 10 ms more make one step, 50 ms two.
    if (s.GetState() == CDXFightDialog2::STATE_BARS_IN) {
      static constexpr int kBarFrames[] = {15, 10, 50};
      if (barOffsets.size() < std::size(kBarFrames)) {
        if (lastState == CDXFightDialog2::STATE_BARS_IN) barOffsets.push_back(s.m_nBarOffset);
        m_nFrameMs = barOffsets.size() < std::size(kBarFrames) ? kBarFrames[barOffsets.size()] : 50;
      } else {
        m_nFrameMs = 50;
      }
    }
    if (lastState != CDXFightDialog2::STATE_BATTLE && s.GetState() == CDXFightDialog2::STATE_BATTLE &&
        countdownShown < 0)
      countdownShown = s.m_nCountdown;
    lastState = s.GetState();
    // After each attack the fighters come to show exactly the hit points of its end,
    // once their gauges have taken the attack's change (which may run on a little
    // past the attack's end).
    const std::vector<std::string> log = FightPlaybackLog();
    const std::size_t finished =
        static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const std::string& e) {
          return e == "ActionDone" || e.rfind("BattleEnd", 0) == 0;
        }));
    const bool settled = s.m_anpcTwo[0].m_nPending == 0 && s.m_anpcTwo[1].m_nPending == 0;
    if (finished > checkedEnds && settled) {
      checkedEnds = finished;
      const std::vector<FightBytes> ends = OfType(records, FIGHTCOMMAND_TYPE_AttackEnd);
      ASSERT_GE(ends.size(), finished);
      FightAttackEnd e;
      ASSERT_TRUE(e.Read(ends[finished - 1].data(), ends[finished - 1].size()));
      const bool own = e.m_nFighter == 0;
      EXPECT_EQ(s.m_anpcTwo[0].m_nHP, own ? e.m_nHP : e.m_nOtherHP);
      EXPECT_EQ(s.m_anpcTwo[1].m_nHP, own ? e.m_nOtherHP : e.m_nHP);
      EXPECT_EQ(s.m_anpcTwo[0].m_nSP, own ? e.m_nShield : e.m_nOtherShield);
    }
  });
  RecordTap::s_pRecords = nullptr;

  EXPECT_EQ(result, FIGHT_RESULT_WON) << "frames " << m_nFrames;
  EXPECT_EQ(s.GetEndCode(), FIGHT_RESULT_WON);
  EXPECT_EQ(barOffsets, (std::vector<int>{0, 3, 9}));
  EXPECT_EQ(countdownShown, 60);

  // One ActionDone per attack: every attack's end was finished once.
  const std::vector<std::string> log = FightPlaybackLog();
  const auto count = [&](const std::string& prefix) {
    return std::count_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  };
  const auto attacks = static_cast<long>(OfType(records, FIGHTCOMMAND_TYPE_AttackEnd).size());
  EXPECT_GT(attacks, 1);
  EXPECT_EQ(static_cast<long>(checkedEnds), attacks) << "the gauges settled after every attack";
  EXPECT_EQ(count("StartActionPlayback"), attacks);
  EXPECT_EQ(count("ActionDone"), attacks - 1);
  EXPECT_EQ(count("BattleEnd 2"), 1);

  // The outcome is the rewards record's bytes 19 to 25.
  const std::vector<FightBytes> rewards = OfType(records, FIGHTCOMMAND_TYPE_Upgrade);
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(std::vector<BYTE>(s.m_abyOutcome, s.m_abyOutcome + 7),
            std::vector<BYTE>(rewards[0].begin() + 19, rewards[0].begin() + 26));
  FightUpgrade up;
  ASSERT_TRUE(up.Read(rewards[0].data(), rewards[0].size()));

  // The result screen showed the experience and money won.
  ASSERT_NE(s.m_pUpgrade, nullptr);
  const auto digitName = [](int d) { return "Data\\trw\\fight\\result\\number\\0" + std::to_string(d) + ".bmp"; };
  const int exp = std::min<int>(up.m_wExp, 999);
  ASSERT_GT(exp, 0);
  EXPECT_STRCASEEQ(s.m_abmpExpDigit[2].GetFileName(), digitName(exp % 10).c_str());
  EXPECT_TRUE(s.m_abmpExpDigit[2].IsVisible());
  EXPECT_TRUE(s.m_bmpExp.IsVisible());
  ASSERT_GT(up.m_nMoney, 0);
  EXPECT_STRCASEEQ(s.m_abmpMoneyDigit[3].GetFileName(), digitName(up.m_nMoney % 10).c_str());
  EXPECT_STRCASEEQ(s.m_bmpMoney.GetFileName(), "Data\\trw\\fight\\result\\money.bmp");
  EXPECT_EQ(m_Player.UpgradePages() > 0, !up.m_aCard.empty());

  // The run log holds the screen's lines in order.
  const std::vector<std::string> lines = ScreenLines(RunLog());
  std::size_t at = 0;
  for (const char* line : {"Begin CDXFightDialog2::Create()", "CDXFightDialog2::Init() success!", "Begin Fight.",
                           "OnNetMessage_Upgrade::Name = ", "Fight End!"}) {
    const std::size_t next = IndexOf(lines, line, at);
    EXPECT_LT(next, lines.size()) << line;
    at = next;
  }
  EXPECT_EQ(g_pFightDialog, &s);
  screen.reset();
  EXPECT_EQ(g_pFightDialog, nullptr) << "the screen's record target goes with it";
}

// ---------------------------------------------------------------------------
// The same screen for battle after battle

TEST_F(FightScreenTest, EachBattleStartsAfreshAndClosesTheWayItIsAsked) {
  support::ServerDatScope settings(WorldPath("Server.dat"), {.autoAttack = 1, .autoSelectCard = 1});
  FighterProfile strong;
  strong.maxHP = 2000;
  auto screen = MakeScreen();
  CDXFightDialog2& s = *screen;
  const struct {
    const char* what;
    bool enter;
    int showResultInfo;
  } cases[] = {{"Enter on the result screen closes like a click", true, -1},
               {"without the result screen the battle closes after the closing line", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.Rewrite({.autoAttack = 1, .showResultInfo = c.showResultInfo, .autoSelectCard = 1});
    auto player = MakePlayer(strong);
    auto opponent = MakeOpponent(NPC_SLIME, 0);
    ASSERT_TRUE(s.GetFightManager()->Setup(player.get(), opponent.get(), CDXFightDialog2::kTimeLimitMs));
    m_Player.SetCloseWithEnter(c.enter);
    std::vector<FightBytes> records;
    RecordTap::s_pRecords = &records;
    std::set<int> states;
    const int result = RunScreen(s, [&](int n) {
      if (n == 0) s.FightManager()->SetOutputCallback(&RecordTap::Out, nullptr);
      states.insert(s.GetState());
    });
    RecordTap::s_pRecords = nullptr;
    EXPECT_EQ(result, FIGHT_RESULT_WON);
    EXPECT_TRUE(states.count(CDXFightDialog2::STATE_CLOSING_TALK));
    EXPECT_EQ(states.count(CDXFightDialog2::STATE_RESULT), c.showResultInfo == 0 ? 0u : 1u);
    // The outcome is this battle's, also without the result screen.
    const std::vector<FightBytes> rewards = OfType(records, FIGHTCOMMAND_TYPE_Upgrade);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(std::vector<BYTE>(s.m_abyOutcome, s.m_abyOutcome + 7),
              std::vector<BYTE>(rewards[0].begin() + 19, rewards[0].begin() + 26));
    EXPECT_NE(s.m_abyOutcome[0], 0) << "the level before the battle";
  }

  // An engine that is not set up: the run ends at once with 0, and nothing of the
  // battle before is left for the opener.
  s.FightManager()->Setup(nullptr, nullptr, 0);
  const int result = RunScreen(s, nullptr, 10);
  EXPECT_EQ(result, 0);
  EXPECT_LE(m_nFrames, 2);
  EXPECT_EQ(std::vector<BYTE>(s.m_abyOutcome, s.m_abyOutcome + 7), std::vector<BYTE>(7, 0));
  EXPECT_EQ(s.m_pUpgrade, nullptr);
  const std::vector<std::string> lines = ScreenLines(RunLog());
  EXPECT_LT(IndexOf(lines, "m_pFightMgr is NULL or invalidate!"), lines.size());
}

// The pre-battle items: a mode-11 entry whose flag is set, taken in its popup, ends
// the battle with 11 before the first turn.
TEST_F(FightScreenTest, AModeElevenEntryTakenInItsPopupEndsTheBattleWithEleven) {
  g_ZR5Data.m_apWorkSkill[11]->m_strExtra = fixtures::WorkSkillPicturePath(11);
  for (int& v : g_ZR5Data.m_apWorkSkill[11]->m_anValue) v = 100;  // the flag's roll always succeeds
  FighterProfile profile;
  profile.skills = {{11, 1}};
  auto player = MakePlayer(profile);
  auto opponent = MakeOpponent(NPC_SLIME, 0);
  auto screen = MakeScreen();
  CDXFightDialog2& s = *screen;
  ASSERT_TRUE(s.GetFightManager()->Setup(player.get(), opponent.get(), CDXFightDialog2::kTimeLimitMs));
  m_Popups.SetAnswers({0});
  std::set<int> states;
  const int result = RunScreen(s, [&](int) { states.insert(s.GetState()); });
  EXPECT_EQ(result, FIGHT_RESULT_MODE11);
  ASSERT_EQ(WorkSkillEffectCalls().size(), 1u);
  EXPECT_EQ(WorkSkillEffectCalls()[0].skill, 11);
  EXPECT_EQ(s.LogLines()[CDXFightDialog2::kLogLines - 1], "text760\n");
  EXPECT_EQ(s.m_txtTalk.GetText(), "text750");
  EXPECT_FALSE(states.count(CDXFightDialog2::STATE_BARS_IN)) << "no first turn";
  EXPECT_TRUE(states.count(CDXFightDialog2::STATE_RESULT));
}

// ---------------------------------------------------------------------------
// Records handed to the screen directly, as a guest gets them

class FightScreenRecords : public FightScreenTest {
 protected:
  // The opening record the engine gives side 0 of a battle of the player against
  // the opponent, with the time limit given and any other change (as a peer might
  // send it).
  FightBytes Opening(int limit, const std::function<void(FightSetData&)>& edit = nullptr) {
    auto player = MakePlayer();
    auto opponent = MakeOpponent(NPC_SLIME, 2);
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
    FightSetData data;
    EXPECT_TRUE(data.Read(out.at(0).data(), out.at(0).size()));
    data.m_nTimeLimit = limit;
    if (edit) edit(data);
    return data.Write();
  }
  static void Feed(CDXFightDialog2& s, const FightBytes& r, std::size_t given = 0) {
    UINT msg = MSG_FIGHT_COMMAND;
    WPARAM w = given ? given : r.size();
    LPARAM l = reinterpret_cast<LPARAM>(r.data());
    s.WindowProc(&msg, &w, &l);
  }
  // A guest's screen that has had the opening record; commands it sends are kept.
  std::unique_ptr<CDXFightDialog2> Guest(int limit = 60000,
                                         const std::function<void(FightSetData&)>& edit = nullptr) {
    auto s = MakeScreen(1);
    s->SetCommandCallback(&FightScreenRecords::Command, &m_aCommands);
    s->OnActivate();
    Feed(*s, Opening(limit, edit));
    return s;
  }
  static void Command(const BYTE* r, int size, void* ctx) {
    static_cast<std::vector<FightBytes>*>(ctx)->emplace_back(r, r + size);
  }
  // The commands sent, as {type, value}, each checked against its size.
  std::vector<std::pair<int, int>> TakeCommands() {
    std::vector<std::pair<int, int>> out;
    for (const FightBytes& r : m_aCommands) {
      FightValueCommand c;
      EXPECT_TRUE(c.Read(r.data(), r.size()));
      EXPECT_EQ(r.size(), FightCommandMinSize(c.m_nType)) << "the record's own size";
      out.emplace_back(c.m_nType, c.m_nValue);
    }
    m_aCommands.clear();
    return out;
  }
  // A frame with the screen on the stack.
  void FrameWith(CDXFightDialog2& s, int n = 1) {
    g_DialogList.Push(&s, FALSE);
    Frames(n, 50);
    g_DialogList.Remove(&s);
  }
  std::vector<FightBytes> m_aCommands;
};

TEST_F(FightScreenRecords, TheCountdownShowsTheLimitOrTheNoLimitSign) {
  const struct {
    int limit;
    int shown;
    bool sign;
  } cases[] = {{60000, 60, false},
               {100000, 100, false},  // the longest limit counted down; two digits show 99
               {-1, 0, true},
               {150000, 0, true},
               {9999, 9, false},
               {-5000, 0, true}};  // a peer's limit below 0 counts as none
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    auto s = Guest(c.limit);
    EXPECT_EQ(s->m_nCountdown, c.shown);
    EXPECT_EQ(s->m_bmpNoLimit.IsVisible(), c.sign ? 1 : 0);
    s->SetState(CDXFightDialog2::STATE_BATTLE, 0, 0);
    AddDirtyRect(nullptr);
    FrameWith(*s);
    // The two digits at (376, 33) and (404, 33), or the sign over them.
    const plat::Surface& back = driver.BackBuffer();
    if (c.sign) {
      EXPECT_EQ(fixtures::NoLimitSignMisses(back, POINT{371, 33}), 0) << "the sign as drawn";
    } else {
      EXPECT_EQ(fixtures::ReadNumber(back, 376 + 7, 33 + 10, 28), std::min(c.shown, 99));
    }
  }
}

// The command bar carries the row of five fire balls at (566 - 40 i, 0) in every
// frame of the battle, before any fighter has a ball of its own. (The fighters'
// gauges, drawn later, cover the balls' rows from y 9 on the right.)
TEST_F(FightScreenRecords, TheCommandBarShowsTheRowOfFiveFireBalls) {
  auto s = Guest();
  s->SetState(CDXFightDialog2::STATE_BATTLE, 0, 0);
  ASSERT_EQ(s->m_anpcTwo[0].m_nFireBalls + s->m_anpcTwo[1].m_nFireBalls, 0);
  AddDirtyRect(nullptr);
  FrameWith(*s);
  const plat::Surface& back = driver.BackBuffer();
  const std::uint16_t ball = back.Format().FromColor(fixtures::kFireBallRowColour);
  // The frames' colour as blended in, a step off at most on each channel.
  const auto isBall = [ball](std::uint16_t px) {
    return std::abs((px >> 11) - (ball >> 11)) <= 1 && std::abs(((px >> 5) & 63) - ((ball >> 5) & 63)) <= 1 &&
           std::abs((px & 31) - (ball & 31)) <= 1;
  };
  for (int i = 0; i < 5; ++i) {
    const int x = 566 - 40 * i;
    for (POINT p : {POINT{x, 0}, POINT{x + fixtures::kFireBallSize / 2, 4}, POINT{x + fixtures::kFireBallSize - 1, 8}})
      EXPECT_TRUE(isBall(back.Row(p.y)[p.x])) << "ball " << i << " at " << p.x << "," << p.y;
    EXPECT_FALSE(isBall(back.Row(0)[x - 1])) << "left of ball " << i;
  }
}

// Each fighter's shield maximum is half its maximum hit points, rounded down.
TEST_F(FightScreenRecords, TheOpeningGivesEachFighterHalfItsHitPointsAsShieldMaximum) {
  auto s = Guest(60000, [](FightSetData& data) {
    data.m_anHP[0] = 250;
    data.m_anMaxHP[0] = 300;
    data.m_anShield[0] = 40;
    data.m_anHP[1] = 400;
    data.m_anMaxHP[1] = 501;
    data.m_anShield[1] = 7;
  });
  const CFightNpc& self = s->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
  const CFightNpc& other = s->m_anpcTwo[CDXFightDialog2::NPC_INDEX_OTHER];
  EXPECT_EQ(self.m_nSPMax, 150);
  EXPECT_EQ(self.m_nSP, 40);
  EXPECT_EQ(other.m_nSPMax, 250);
  EXPECT_EQ(other.m_nSP, 7);
}

TEST_F(FightScreenRecords, HandlersChangeTheFightersAndTheQueues) {
  auto s = Guest();
  CFightNpc& self = s->m_anpcTwo[0];
  EXPECT_EQ(s->m_nSelfId, 0);
  EXPECT_EQ(self.m_bHasCards, 1);
  EXPECT_EQ(s->m_anpcTwo[1].m_bHasCards, 0);
  EXPECT_EQ(s->GetState(), CDXFightDialog2::STATE_OPENING);
  EXPECT_TRUE(s->IsVisible());

  // A fire-ball record of 7 shows 5.
  Feed(*s, FightValueCommand{FIGHTCOMMAND_TYPE_FireBall, 0, 7}.Write());
  EXPECT_EQ(self.m_nFireBalls, 5);
  EXPECT_EQ(s->GetState(), CDXFightDialog2::STATE_BATTLE);

  // A begin-attack record while actions are still queued empties the queue, with a line.
  Feed(*s, CFightCommand_AttackAction{}.Write());
  Feed(*s, CFightCommand_AttackAction{}.Write());
  ASSERT_EQ(s->m_apCurAttackActionList.size(), 2u);
  FightBeginAttack begin;
  begin.m_byKind = 4;
  Feed(*s, begin.Write());
  EXPECT_TRUE(s->m_apCurAttackActionList.empty());
  EXPECT_EQ(s->m_BeginAttack.m_byKind, 0) << "kind 4 is kept as 0";
  EXPECT_NE(RunLog().find("OnNetMessage_BeginAttack()::m_apCurAttackActionList.GetSize()=2"), std::string::npos);

  // The rewards of the other side are not this screen's.
  FightUpgrade other;
  other.m_nFighter = 1;
  Feed(*s, other.Write());
  EXPECT_EQ(s->m_pUpgrade, nullptr);
  FightUpgrade own;
  own.m_wExp = 40;
  Feed(*s, own.Write());
  ASSERT_NE(s->m_pUpgrade, nullptr);
  EXPECT_EQ(s->m_pUpgrade->m_wExp, 40);

  // The selection: mask, numbers and the strips of the flags.
  FightCardSelect sel;
  sel.m_byMask = 0x5;
  sel.m_nAttack = 42;
  sel.m_nDefence = 17;
  sel.m_byFlags = 1 | 2 | 4;
  Feed(*s, sel.Write());
  EXPECT_EQ(self.m_nSelectedCount, 2);
  EXPECT_STRCASEEQ(self.m_numAttack.Digits().GetFileName(), "Data\\trw\\fight\\221-gongji+.bmp");
  EXPECT_STRCASEEQ(self.m_numDefence.Digits().GetFileName(), "Data\\trw\\fight\\221-gongji-.bmp");

  // The end of effect 6 is applied at once and logged; others wait for the playback.
  self.SetAttachFlag(CFightNpc::EFFECT_STOP, 1, 0);
  CFightCommand_AttachAttrib stop;
  stop.m_byEffect = CFightNpc::EFFECT_STOP;
  Feed(*s, stop.Write());
  EXPECT_EQ(self.GetAttachFlag(CFightNpc::EFFECT_STOP), 0);
  EXPECT_EQ(s->LogLines().back(), "text17 moves\n");
  CFightCommand_AttachAttrib poison;
  poison.m_byEffect = 8;
  poison.m_dwInForce = 1;
  Feed(*s, poison.Write());
  EXPECT_EQ(s->m_aAttachAttrib.size(), 1u);

  // The other side's end reports 3 (it lost): the player's end code is 2.
  FightAttackEnd end;
  end.m_nFighter = 1;
  end.m_nHP = 0;
  end.m_nOtherHP = 77;
  end.m_nMaxHP = 100;
  end.m_nOtherMaxHP = 400;
  end.m_byResult = FIGHT_RESULT_LOST;
  Feed(*s, end.Write());
  FrameWith(*s);
  EXPECT_EQ(s->GetEndCode(), FIGHT_RESULT_WON);
  EXPECT_EQ(self.m_nHP, 77);
  EXPECT_EQ(s->m_anpcTwo[1].m_nHP, 0);
  EXPECT_TRUE(s->m_aAttachAttrib.empty());
  EXPECT_EQ(s->GetState(), CDXFightDialog2::STATE_BARS_OUT);
}

// What comes in is read by its type's reader; what does not read is dropped with a
// run-log line, and a batch holds only the records inside its own bytes.
TEST_F(FightScreenRecords, DamagedRecordsAreDroppedWithALine) {
  auto s = Guest();
  const int state = s->GetState();
  // Counted where they are logged: the log has a line a second of them, the first
  // one here as the limits start afresh.
  ResetRunLogLimits();
  const auto dropped = [] { return RunLogLimitedCount("battle record dropped"); };
  std::vector<FightBytes> bad;
  FightBytes shortBall = FightValueCommand{FIGHTCOMMAND_TYPE_FireBall, 0, 3}.Write();
  bad.push_back(FightBytes{shortBall.begin(), shortBall.begin() + 10});
  FightBytes wrongSide = Opening(60000);
  wrongSide[8] = 7;  // the side that receives it
  bad.push_back(wrongSide);
  FightBytes unknown = FightValueCommand{FIGHTCOMMAND_TYPE_FireBall, 0, 3}.Write();
  unknown[4] = 99;
  bad.push_back(unknown);
  FightUpgrade up;
  up.m_aCard.resize(3);
  FightBytes cards = up.Write();
  cards[26] = 9;  // more card entries than the record holds
  bad.push_back(cards);
  FightBytes batch = WriteFightBatch({FightValueCommand{FIGHTCOMMAND_TYPE_FireBall, 0, 4}.Write(),
                                      FightValueCommand{FIGHTCOMMAND_TYPE_SetCurMV, 0, 9}.Write()});
  batch[12] = 3;  // a third record would lie past the batch
  bad.push_back(batch);
  FightBytes nested = FightValueCommand{FIGHTCOMMAND_TYPE_FireBall, 0, 4}.Write();
  for (int i = 0; i < 10; ++i) nested = WriteFightBatch({nested});
  bad.push_back(nested);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    const std::size_t before = dropped();
    Feed(*s, bad[i]);
    EXPECT_EQ(dropped(), before + 1);
  }
  EXPECT_NE(RunLog().find("CDXFightDialog2::OnFightCommand()::a damaged record of type"), std::string::npos);
  // A record longer than the bytes the message names.
  const FightBytes ball = FightValueCommand{FIGHTCOMMAND_TYPE_FireBall, 0, 4}.Write();
  Feed(*s, ball, ball.size() - 1);
  Feed(*s, FightBytes{}, 0);
  EXPECT_EQ(s->m_anpcTwo[0].m_nFireBalls, 0);
  EXPECT_EQ(s->GetState(), state);
  EXPECT_EQ(s->m_nSelfId, 0);
  EXPECT_EQ(s->m_pUpgrade, nullptr);
  // The nesting the engine makes is read.
  Feed(*s, WriteFightBatch({ball}));
  EXPECT_EQ(s->m_anpcTwo[0].m_nFireBalls, 4);
}

// A new battle on the same screen starts with nothing selected and with the figures
// of no selection, whatever the last battle showed.
TEST_F(FightScreenRecords, ANewBattleStartsWithBlankFigures) {
  auto s = Guest();
  CFightNpc& self = s->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
  FightCardSelect sel;
  sel.m_byMask = 0x3;
  sel.m_nAttack = 42;
  sel.m_nDefence = 17;
  sel.m_byFlags = 2 | 8;
  Feed(*s, sel.Write());
  ASSERT_EQ(self.m_numAttack.GetNumber(), 42);
  s->OnActivate();
  Feed(*s, Opening(60000));
  EXPECT_EQ(self.m_nSelectedCount, 0);
  for (CBitmapNumber* n : {&self.m_numAttack, &self.m_numDefence}) {
    EXPECT_EQ(n->GetNumber(), 0);
    EXPECT_STRCASEEQ(n->Digits().GetFileName(), "Data\\trw\\fight\\221-gongjihudun.bmp");
  }
}

// The result screen's digits: at most 999 experience, the money with its sign's
// label, leading digits only as far as the number reaches.
TEST_F(FightScreenRecords, TheResultScreenShowsExperienceAndMoneyDigits) {
  const struct {
    int exp, money;
    std::vector<std::pair<int, int>> expDigits, moneyDigits;  // {digit, x}, left to right
    const char* moneyLabel;
  } cases[] = {
      {1234, 25, {{9, 445}, {9, 467}, {9, 489}}, {{2, 445}, {5, 467}}, "money.bmp"},
      {7, -25, {{7, 445}}, {{2, 445}, {5, 467}}, "money2.bmp"},
      {50, 12000, {{5, 445}, {0, 467}}, {{9, 445}, {9, 467}, {9, 489}, {9, 511}}, "money.bmp"},
      {0, 0, {}, {}, "money2.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exp);
    auto s = Guest();
    FightUpgrade up;
    up.m_wExp = static_cast<WORD>(c.exp);
    up.m_nMoney = static_cast<SHORT>(c.money);
    Feed(*s, up.Write());
    s->ShowResultScreen();
    EXPECT_EQ(s->GetState(), CDXFightDialog2::STATE_RESULT);
    const auto shown = [](C_DXBitmap* digits, int n) {
      std::vector<std::pair<int, int>> out;
      for (int i = 0; i < n; ++i) {
        if (!digits[i].IsVisible()) continue;
        const std::string name = digits[i].GetFileName();
        out.emplace_back(name[name.size() - 5] - '0', digits[i].GetX());
      }
      std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second < b.second; });
      return out;
    };
    EXPECT_EQ(shown(s->m_abmpExpDigit, 3), c.expDigits);
    EXPECT_EQ(shown(s->m_abmpMoneyDigit, 4), c.moneyDigits);
    EXPECT_EQ(s->m_bmpExp.IsVisible(), c.exp != 0 ? 1 : 0);
    EXPECT_EQ(s->m_bmpMoney.IsVisible(), c.money != 0 ? 1 : 0);
    EXPECT_NE(std::string(s->m_bmpMoney.GetFileName()).find(c.moneyLabel), std::string::npos);
  }
  // Without rewards: the two ones digits show "00.bmp".
  auto s = Guest();
  s->ShowResultScreen();
  EXPECT_STRCASEEQ(s->m_abmpExpDigit[2].GetFileName(), "Data\\trw\\fight\\result\\number\\00.bmp");
  EXPECT_EQ(s->m_abmpExpDigit[2].GetX(), 445);
  EXPECT_EQ(s->m_abmpMoneyDigit[3].GetY(), 349);
}

// The log keeps 15 lines; after 25 idle seconds of battle an empty line scrolls it.
TEST_F(FightScreenRecords, TheLogKeepsFifteenLinesAndScrollsWhenIdle) {
  auto s = Guest();
  for (int i = 0; i < 16; ++i) s->AddLogLine("line " + std::to_string(i));
  ASSERT_EQ(s->LogLines().size(), 15u);
  EXPECT_EQ(s->LogLines().front(), "line 1\n");
  EXPECT_EQ(s->LogLines().back(), "line 15\n");
  s->SetState(CDXFightDialog2::STATE_BATTLE, 0, 0);
  s->m_nCountdown = 1;
  UINT id = CDXFightDialog2::ID_TIMER;
  for (int i = 0; i < 24; ++i) s->OnTimer(&id);
  EXPECT_EQ(s->LogLines().back(), "line 15\n");
  EXPECT_EQ(s->m_nCountdown, 0) << "never below 0";
  s->OnTimer(&id);
  EXPECT_EQ(s->LogLines().back(), "\n");
  EXPECT_EQ(s->LogLines().front(), "line 2\n");
}

// Keys: the battle's hot keys (remapped ones at once, keypad digits as the main row),
// nothing in state 1; Enter as a click; the tips; the hand's choice; commands go to
// the guest's callback with their sizes, and none once an online battle is over.
TEST_F(FightScreenRecords, HotKeysTipsAndChoicesGoOutAsCommands) {
  auto s = Guest();
  s->SetFocus(TRUE);
  s->SetState(CDXFightDialog2::STATE_BATTLE, 0, 0);
  const auto key = [&](UINT k) {
    UINT repeat = 0, flags = 0;
    s->OnKeyDown(&k, &repeat, &flags);
  };
  using C = std::vector<std::pair<int, int>>;
  key(30);  // A: the fighter is not ready
  EXPECT_EQ(s->LogLines().back(), "");
  s->m_anpcTwo[0].SetMV(s->m_anpcTwo[0].m_nMVMax);
  key(2);   // "1"
  key(80);  // keypad 2
  key(44);  // Z: charge
  key(30);  // A: nothing selected yet, the log says so
  EXPECT_EQ(TakeCommands(), (C{{FIGHTCOMMAND_TYPE_SelectCard, 0},
                               {FIGHTCOMMAND_TYPE_SelectCard, 1},
                               {FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_CHARGE}}));
  EXPECT_EQ(s->LogLines().back(), "text447\n");
  g_docGame.SetHotKey(4, 16);  // HotKey4 becomes Q
  key(16);
  key(2);
  EXPECT_EQ(TakeCommands(), (C{{FIGHTCOMMAND_TYPE_SelectCard, 0}}));
  s->SetState(CDXFightDialog2::STATE_CARDS_PLAYED, 0, 0);
  key(16);
  EXPECT_TRUE(TakeCommands().empty()) << "no hot keys while the cards are played";
  s->SetState(CDXFightDialog2::STATE_BATTLE, 0, 0);

  // The hand's choice (2024) and the play-card button with a card selected; a choice
  // that names the opponent's fighter is not the player's.
  UINT msg = MSG_FIGHT_CARD_CHOSEN;
  WPARAM w = static_cast<WPARAM>(s->m_anpcTwo[CDXFightDialog2::NPC_INDEX_OTHER].GetID());
  ASSERT_NE(static_cast<int>(w), s->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].GetID());
  LPARAM l = 2;
  s->WindowProc(&msg, &w, &l);
  w = 4;
  l = 3;
  s->WindowProc(&msg, &w, &l);
  FightCardSelect sel;
  sel.m_byMask = 1;
  Feed(*s, sel.Write());
  msg = WM_COMMAND;
  w = CDXFightDialog2::ID_PLAY;
  s->WindowProc(&msg, &w, &l);
  EXPECT_EQ(TakeCommands(), (C{{FIGHTCOMMAND_TYPE_SelectCard, 3}, {FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK}}));

  // The button tip.
  msg = MSG_BUTTON_HOVER;
  w = CDXFightDialog2::ID_PLAY;
  l = 1;
  s->WindowProc(&msg, &w, &l);
  EXPECT_TRUE(s->m_bmpTip.IsVisible());
  EXPECT_EQ(s->m_txtTip.GetText(), "text416");
  EXPECT_EQ(s->m_bmpTip.GetX(), 469);
  EXPECT_EQ(s->m_bmpTip.GetY(), 547 - s->m_bmpTip.m_nHeight);
  l = 0;
  s->WindowProc(&msg, &w, &l);
  EXPECT_FALSE(s->m_bmpTip.IsVisible());

  // Once the online battle is over, no choice goes out.
  FightAttackEnd end;
  end.m_nMaxHP = end.m_nOtherMaxHP = 100;
  end.m_byResult = FIGHT_RESULT_WON;
  Feed(*s, end.Write());
  key(2);
  EXPECT_TRUE(TakeCommands().empty());
}

// ---------------------------------------------------------------------------
// The card upgrade dialog

TEST_F(FightScreenTest, SevenRaisedCardsMakeTwoUpgradePages) {
  CCardUpgradeDialog dlg;
  CCardData card;
  card.SetCard(CARD_WEAKEN, 0);  // a card of three stages
  card.SetLevel(2, 1);
  dlg.AddCard(&card, 4);  // from level 97 of stage 0
  dlg.AddCard(&card, 0);  // no level gained: not shown
  CCardData duel;
  duel.SetCard(CARD_DUEL, 100);
  dlg.AddCard(&duel, 1);
  dlg.AddCard(nullptr, 3);
  for (int i = 0; i < 5; ++i) dlg.AddCard(&card, 1);
  ASSERT_EQ(dlg.GetCardCount(), 7);
  ASSERT_TRUE(dlg.Create(0, &owner, 0, 0));
  EXPECT_EQ(dlg.GetX(), (800 - fixtures::kUpgradeDialogWidth) / 2);
  EXPECT_EQ(dlg.GetY(), (600 - fixtures::kUpgradeDialogHeight) / 2);

  std::vector<int> shownRows;
  const int result = RunModal(dlg,
                              {{2,
                                [&] {
                                  EXPECT_EQ(dlg.m_atxtLevel[0].GetText(), "98-->text143");
                                  EXPECT_EQ(dlg.m_atxtLevel[1].GetText(), "text876");
                                  EXPECT_EQ(dlg.m_atxtName[0].GetText(), card.GetName());
                                  EXPECT_EQ(dlg.m_aCardBitmap[1].GetX(), dlg.GetX() + 180 + 21);
                                  devices.Move(400, 300);
                                  devices.Press();
                                }},
                               {3, [&] { devices.Release(); }},
                               {6,
                                [&] {
                                  for (int i = 0; i < CCardUpgradeDialog::kRows; ++i)
                                    if (dlg.m_aCardBitmap[i].IsVisible() && dlg.m_atxtName[i].IsVisible())
                                      shownRows.push_back(i);
                                  devices.PressKey(DIK_RETURN);
                                }},
                               {8, [&] { devices.ReleaseKey(DIK_RETURN); }}},
                              40);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shownRows, std::vector<int>{0}) << "the second page: one card, five rows hidden";
  EXPECT_EQ(dlg.m_nFirst, 6);

  // Escape ends it on the first page.
  CCardUpgradeDialog again;
  for (int i = 0; i < 7; ++i) again.AddCard(&card, 1);
  again.Create(0, &owner, 0, 0);
  const int escaped =
      RunModal(again, {{2, [&] { devices.PressKey(DIK_ESCAPE); }}, {4, [&] { devices.ReleaseKey(DIK_ESCAPE); }}}, 40);
  EXPECT_EQ(escaped, 0);
  EXPECT_EQ(again.m_nFirst, 0);
}

// The rewards' card entries become the upgrade dialog's cards; an entry of a card
// the table does not hold is left out.
TEST_F(FightScreenRecords, TheRewardsCardEntriesFillTheUpgradeDialog) {
  auto s = Guest();
  FightUpgrade up;
  up.m_byLevelBefore = 3;
  up.m_byLevelAfter = 4;
  up.m_byMaxHPGain = 5;
  up.m_byReputationGain = 6;
  up.m_byStaminaGain = 7;
  up.m_byIntelligenceGain = 8;
  up.m_byCharmGain = 9;
  for (int i = 0; i < 7; ++i) up.m_aCard.push_back({CARD_SWORD, 10, 12, 50});
  up.m_aCard.push_back({60000, 1, 2, 0});
  Feed(*s, up.Write());
  int cards = -1;
  driver.SetBeforeFrame([&](int) {
    if (auto* dlg = dynamic_cast<CCardUpgradeDialog*>(g_DialogList.GetTop())) {
      cards = dlg->GetCardCount();
      dlg->EndDialog(0);
    }
  });
  s->ShowCardUpgrades();
  driver.SetBeforeFrame(nullptr);
  EXPECT_EQ(cards, 7);
  EXPECT_EQ(std::vector<BYTE>(s->m_abyOutcome, s->m_abyOutcome + 7), (std::vector<BYTE>{3, 4, 5, 6, 7, 8, 9}));
}

// The duel item asks for two won throws: two chose battle mode 22 (the screen waits
// for the mode); one is a lost duel, and the bars slide in.
TEST_F(FightScreenRecords, TheDuelIsWonWithTheThrowsItAsksFor) {
  constexpr int kDuel = 22;
  g_ZR5Data.m_apWorkSkill[kDuel]->m_strExtra = fixtures::WorkSkillPicturePath(kDuel);
  const struct {
    const char* what;
    std::vector<bool> throws;  // won or lost, against the computer's draws
    bool won;
  } cases[] = {{"two of two", {true, true}, true}, {"one of two", {true, false, false}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Guest(60000, [](FightSetData& data) {
      data.m_aEntry = {{kDuel, 1, 2}};
      data.m_abyEntryCount[0] = 1;
      data.m_abyEntryCount[1] = 0;
    });
    m_aCommands.clear();
    m_Popups.SetAnswers({0});
    int wins = -1;
    driver.SetBeforeFrame([&](int) {
      plat::AdvanceVirtualClock(50);
      m_Popups.Step();
      auto* duel = dynamic_cast<CFight_Dumo*>(g_DialogList.GetTop());
      if (!duel) return;
      if (!duel->IsFinished()) {
        plat::srand(7);
        std::vector<int> computer;
        for (std::size_t i = 0; i < c.throws.size(); ++i) computer.push_back(plat::rand() % 3);
        plat::srand(7);
        for (std::size_t i = 0; i < c.throws.size(); ++i) {
          // The choice two after the computer's beats it; the one after loses.
          WPARAM w = static_cast<WPARAM>((computer[i] + (c.throws[i] ? 2 : 1)) % 3);
          LPARAM l = 0;
          duel->OnCommand(&w, &l);
        }
      }
      wins = duel->GetWins();
      UINT flags = 0;
      POINT p{400, 300};
      duel->OnLButtonUp(&flags, &p);
    });
    // The first click in the opening talk box runs the items.
    UINT flags = 0;
    POINT p{400, 300};
    g_DialogList.Push(s.get(), FALSE);
    s->OnLButtonUp(&flags, &p);
    g_DialogList.Remove(s.get());
    driver.SetBeforeFrame(nullptr);
    EXPECT_EQ(wins, c.won ? 2 : 1);
    const auto commands = TakeCommands();
    const bool modeSent =
        std::find(commands.begin(), commands.end(), std::pair{int{FIGHTCOMMAND_TYPE_BattleMode}, kDuel}) != commands.end();
    EXPECT_EQ(modeSent, c.won);
    EXPECT_EQ(s->LogLines().back(), c.won ? "text765\n" : "text779\n");
    EXPECT_EQ(s->GetState(), c.won ? CDXFightDialog2::STATE_WAITING : CDXFightDialog2::STATE_BARS_IN);
  }
}

// The pre-battle items of a card fighter: a summoned helper's three animations are
// loaded and shown at once; an entry naming no character says so.
TEST_F(FightScreenRecords, AHelperEntryLoadsItsAnimationsAndAMissingOneSaysSo) {
  auto s = MakeScreen(1);
  s->OnActivate();
  FightSetData data;
  const FightBytes opening = Opening(60000);
  ASSERT_TRUE(data.Read(opening.data(), opening.size()));
  data.m_abyEntryCount[0] = 2;
  data.m_abyEntryCount[1] = 0;
  data.m_aEntry = {{25, 1, (7 << 16) | NPC_ALLY}, {25, 1, 999}};
  Feed(*s, data.Write());
  ASSERT_EQ(s->GetState(), CDXFightDialog2::STATE_OPENING);
  driver.SetBeforeFrame([](int) {
    if (auto* box = dynamic_cast<CDXMessageBox*>(g_DialogList.GetTop())) box->EndDialog(6);
  });
  g_DialogList.Push(s.get(), FALSE);
  UINT flags = 0;
  POINT p{400, 300};
  s->OnLButtonUp(&flags, &p);
  g_DialogList.Remove(s.get());
  driver.SetBeforeFrame(nullptr);

  const CFightNpc& self = s->m_anpcTwo[0];
  EXPECT_EQ(self.m_nCryType, 999) << "the last entry's";
  EXPECT_EQ(self.m_nEffectPlayer, 0);
  const CNpcInfor& ally = *g_ZR5Data.m_apNpcInfor[NPC_ALLY];
  const std::string order[3] = {ally.m_astrAnim[0][CNpcInfor::ANIM_STAND], ally.m_astrAnim[0][CNpcInfor::ANIM_DEFENCE],
                                ally.m_astrAnim[0][CNpcInfor::ANIM_ATTACK1]};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const C_DXPlayer& player = s->m_anpcTwo[0].m_aEffectPlayer[i];
    EXPECT_TRUE(player.m_bCreated.load()) << "loaded now, not by the loader's thread";
    const std::string loaded = player.GetTga() ? player.GetTga()->GetFileName() : std::string();
    EXPECT_NE(loaded.find(order[i].substr(order[i].rfind('\\') + 1)), std::string::npos) << loaded;
  }
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "text762");
  EXPECT_EQ(s->GetState(), CDXFightDialog2::STATE_BARS_IN);
}

// A battle ended by buying the opponent's card names the card in its message, a text
// of the text library formatted with only the arguments given.
TEST_F(FightScreenRecords, APurchaseEndNamesTheOpponentsCard) {
  support::SetResString(752, "buy %s %d%n!");
  auto s = Guest();
  FightAttackEnd end;
  end.m_nMaxHP = end.m_nOtherMaxHP = 100;
  end.m_nHP = 60;
  end.m_nOtherHP = 40;
  end.m_byResult = FIGHT_RESULT_MODE32;
  Feed(*s, end.Write());
  driver.SetBeforeFrame([](int) {
    if (auto* box = dynamic_cast<CDXMessageBox*>(g_DialogList.GetTop())) box->EndDialog(6);
  });
  FrameWith(*s);
  driver.SetBeforeFrame(nullptr);
  EXPECT_EQ(s->GetEndCode(), FIGHT_RESULT_MODE32);
  const int card = g_ZR5Data.m_apNpcInfor[NPC_SLIME]->m_nCardIndex;
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text,
            "buy " + g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(card)]->m_astrName[0] + " !");
  EXPECT_FALSE(s->m_anpcTwo[1].IsVisible()) << "the opponent went with its card";
  EXPECT_EQ(s->m_txtTalk.GetText(), "text753");
  // The opponent is gone: no closing line is said, the result screen comes at once.
  EXPECT_EQ(s->GetState(), CDXFightDialog2::STATE_RESULT);
}

// ---------------------------------------------------------------------------
// The online guest

// The host engine's records (of a battle fought by the fight driver) replayed to a
// guest's screen as they come over the link: the same end, and the guest's
// commands go to the callback with their sizes.
TEST_F(FightScreenRecords, AGuestReplaysTheHostsRecordsToTheSameEnd) {
  auto host = MakePlayer();
  FighterProfile weak;
  weak.maxHP = 150;
  auto guest = MakePlayer(weak);
  CFightManager engine;
  support::FightScreenDriver fight(engine);
  ASSERT_TRUE(engine.Setup(host.get(), guest.get(), -1));
  fight.Run();
  ASSERT_TRUE(fight.Ended());
  const std::vector<FightBytes>& stream = fight.Records(1);
  const std::size_t ends = fight.RecordsOfType(1, FIGHTCOMMAND_TYPE_AttackEnd).size();
  ASSERT_GT(ends, 1u);

  auto screen = MakeScreen(1);
  CDXFightDialog2& s = *screen;
  s.SetCommandCallback(&FightScreenRecords::Command, &m_aCommands);
  s.SetNotifyWnd(&owner);
  m_Player.SetPickFirstCard(false);
  std::size_t next = 0;
  bool started = false;
  const int result = RunScreen(s, [&](int) {
    if (next == 0) {
      Feed(s, stream[next++]);
      return;
    }
    started = started || !m_aCommands.empty();
    // One record a frame once the battle runs, none while an attack is shown.
    if (started && next < stream.size() && s.GetState() == CDXFightDialog2::STATE_BATTLE) Feed(s, stream[next++]);
  });
  EXPECT_EQ(next, stream.size());
  EXPECT_EQ(s.m_nSelfId, 1);
  EXPECT_EQ(result, fight.Result(1));
  EXPECT_EQ(s.FightManager(), nullptr) << "a guest has no engine";
  std::vector<std::pair<int, int>> expected{{FIGHTCOMMAND_TYPE_EndWait, 0}};
  for (std::size_t i = 1; i < ends; ++i) expected.emplace_back(FIGHTCOMMAND_TYPE_ActionDone, 0);
  const std::vector<FightBytes> sent = m_aCommands;
  EXPECT_EQ(TakeCommands(), expected);
  for (const FightBytes& r : sent) EXPECT_EQ(r[8], 1) << "stamped with the guest's side";
  // Closing the result screen told the notify window, as the online code expects.
  EXPECT_EQ(owner.Take(WM_COMMAND), (std::vector<widgettest::Note>{{WM_COMMAND, 1, 0}}));
}

// ---------------------------------------------------------------------------
// The online host: the engine runs for both players, the opponent's side remote

// The player's records reach the screen as the online host hands them on (and are
// kept); the opponent's commands go to the engine as they come over the link. Both
// players hold the default hand: Sword, Blade, Axe, Weaken and Poison, where Weaken
// (slot 3) and Poison (slot 4) are partners of kind 2, so a choice of Weaken alone
// raises both.
class FightScreenHost : public FightScreenTest {
 protected:
  static void Out(const BYTE* r, int size, void* context, CNPCBaseData* target) {
    auto& self = *static_cast<FightScreenHost*>(context);
    if (target != self.m_pMe.get() || !self.m_pScreen) return;  // the opponent's go over the link
    self.m_aRecords.emplace_back(r, r + size);
    UINT msg = MSG_FIGHT_COMMAND;
    WPARAM w = static_cast<WPARAM>(size);
    LPARAM l = reinterpret_cast<LPARAM>(r);
    self.m_pScreen->WindowProc(&msg, &w, &l);
  }
  void SetUpHost(CDXFightDialog2& s) {
    m_pScreen = &s;
    CFightManager* engine = s.GetFightManager();
    ASSERT_TRUE(engine->Setup(m_pMe.get(), m_pPeer.get(), -1));
    engine->SetRemoteSide(1);
    engine->SetOutputCallback(&FightScreenHost::Out, this);
    s.m_bOnlineHost = 1;
    m_Player.SetPickFirstCard(false);
  }
  void Peer(int type, int value) {
    const FightBytes c = FightValueCommand{type, 1, value}.Write();
    m_pScreen->FightManager()->OnCommand(1, c.data(), c.size());
  }
  // The selections the engine showed for a side.
  std::vector<FightCardSelect> Selections(int side) const {
    std::vector<FightCardSelect> out;
    for (const FightBytes& r : OfType(m_aRecords, FIGHTCOMMAND_TYPE_CardSelect)) {
      FightCardSelect sel;
      if (sel.Read(r.data(), r.size()) && sel.m_nFighter == side) out.push_back(sel);
    }
    return out;
  }
  bool PeerMayAttack() const {
    for (const FightBytes& r : OfType(m_aRecords, FIGHTCOMMAND_TYPE_CanAttack)) {
      FightValueCommand c;
      if (c.Read(r.data(), r.size()) && c.m_nFighter == 1) return true;
    }
    return false;
  }
  static BYTE RaisedMask(const CFightNpc& npc) {
    BYTE mask = 0;
    for (int i = 0; i < CFightCardList::kSlots; ++i)
      if (npc.m_Hand.IsSelected(i)) mask |= static_cast<BYTE>(1 << i);
    return mask;
  }

  std::unique_ptr<CMainNpcData> m_pMe = MakePlayer();
  std::unique_ptr<CMainNpcData> m_pPeer = MakePlayer();
  CDXFightDialog2* m_pScreen = nullptr;
  std::vector<FightBytes> m_aRecords;
};

// The opponent's hand shows the opponent's choice and its slots lie in the player's
// row, but only the player's own hand takes the mouse and chooses: after the
// opponent raised Weaken and Poison, a click on the player's Weaken is one choice
// (Weaken with its partner raised, and their figures); and with the automatic
// choice on, the opponent's refill after its play chooses nothing for the player.
TEST_F(FightScreenHost, AClickOnACardIsOneChoiceWhateverTheOpponentsHandShows) {
  const support::ServerDatScope settings(WorldPath("Server.dat"), {.autoSelectCard = 1});
  auto screen = MakeScreen();
  CDXFightDialog2& s = *screen;
  SetUpHost(s);
  CFightNpc& me = s.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
  CFightNpc& other = s.m_anpcTwo[CDXFightDialog2::NPC_INDEX_OTHER];
  enum { kOpponentChooses, kPress, kRelease, kClicked, kOpponentPlays, kRefilling, kDone } phase = kOpponentChooses;
  bool played = false;
  std::vector<FightCardSelect> afterClick;
  RunScreen(s, [&](int) {
    if (s.GetState() != CDXFightDialog2::STATE_BATTLE && phase < kOpponentPlays) return;
    switch (phase) {
      case kOpponentChooses: {
        Peer(FIGHTCOMMAND_TYPE_SelectCard, 3);
        ASSERT_EQ(RaisedMask(other), 0x18) << "the opponent's choice is shown";
        const RECT& slot = me.m_Hand.GetSlotRect(3);
        ASSERT_TRUE(PtInRect(&other.m_Hand.GetSlotRect(3), POINT{slot.left + 32, slot.top + 40}))
            << "the opponent's raised card lies under the player's";
        devices.Move(slot.left + 32, slot.top + 40);
        phase = kPress;
        break;
      }
      case kPress:
        devices.Press();
        phase = kRelease;
        break;
      case kRelease:
        devices.Release();
        phase = kClicked;
        break;
      case kClicked:
        afterClick = Selections(0);
        phase = kOpponentPlays;
        break;
      case kOpponentPlays:
        // The opponent plays its raised cards once its gauge is full.
        if (!played && PeerMayAttack() && s.GetState() == CDXFightDialog2::STATE_BATTLE) {
          Peer(FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
          played = true;
        }
        if (played && other.m_Hand.IsSliding()) phase = kRefilling;
        break;
      case kRefilling:
        if (!other.m_Hand.IsSliding()) {
          phase = kDone;
          s.EndFromOutside();
        }
        break;
      case kDone:
        break;
    }
  });
  ASSERT_EQ(phase, kDone);
  ASSERT_EQ(afterClick.size(), 1u) << "one click, one choice";
  EXPECT_EQ(afterClick[0].m_byMask, 0x18) << "Weaken with its partner";
  EXPECT_GT(afterClick[0].m_nAttack, 0);
  EXPECT_EQ(Selections(0).size(), 1u) << "the opponent's refill chose nothing for the player";
  EXPECT_EQ(RaisedMask(me), 0x18);
  EXPECT_EQ(me.m_numAttack.GetNumber(), afterClick[0].m_nAttack);
  EXPECT_EQ(me.m_numDefence.GetNumber(), afterClick[0].m_nDefence);
}

// Only the player's own hand is drawn: the opponent's cards show neither raised
// by its choice, nor flying into the field as it plays, nor sliding in as its hand
// refills. After every frame, a card's face (its body colour) shows only where one
// of the player's five cards or a card attached to either fighter stands.
TEST_F(FightScreenHost, TheOpponentsHandIsNeverDrawn) {
  auto screen = MakeScreen();
  CDXFightDialog2& s = *screen;
  SetUpHost(s);
  CFightNpc& me = s.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
  CFightNpc& other = s.m_anpcTwo[CDXFightDialog2::NPC_INDEX_OTHER];
  plat::Surface& back = driver.BackBuffer();
  const std::uint16_t body = back.Format().FromColor(fixtures::kCardBody);
  const auto cardRect = [](const CCardBitmap& card) {
    return RECT{card.GetX(), card.GetY(), card.GetX() + std::max(card.m_nWidth, fixtures::kCardWidth),
                card.GetY() + std::max(card.m_nHeight, fixtures::kCardHeight)};
  };
  const auto mayShowACard = [&](POINT pt) {
    for (int i = 0; i < CFightCardList::kSlots; ++i) {
      const RECT r = cardRect(me.m_Hand.Card(i));
      if (PtInRect(&r, pt)) return true;
    }
    for (const CFightNpc* fighter : {&me, &other})
      for (int i = 0; i < CFightNpc::kAttachSlots; ++i) {
        const RECT r = cardRect(fighter->m_aAttachCard[i]);
        if (fighter->m_aAttach[i].m_bActive && PtInRect(&r, pt)) return true;
      }
    return false;
  };
  // The first pixel of a card's face where none of those stands.
  const auto strayCard = [&]() -> std::optional<POINT> {
    for (int y = 0; y < back.Height(); ++y)
      for (int x = 0; x < back.Width(); ++x)
        if (back.Row(y)[x] == body && !mayShowACard(POINT{x, y})) return POINT{x, y};
    return std::nullopt;
  };
  // The frames drawn with the opponent's hand out from under the player's.
  int raised = 0, flying = 0, sliding = 0;
  bool chose = false, played = false;
  std::optional<POINT> stray;
  RunScreen(s, [&](int) {
    if (s.GetState() == CDXFightDialog2::STATE_BATTLE && !chose) {
      Peer(FIGHTCOMMAND_TYPE_SelectCard, 3);
      chose = true;
      return;
    }
    if (!chose) return;
    if (!stray) stray = strayCard();
    if (other.m_Hand.IsFlying())
      ++flying;
    else if (other.m_Hand.IsSliding())
      ++sliding;
    else if (RaisedMask(other) != 0)
      ++raised;
    if (!played && raised >= 2 && PeerMayAttack() && s.GetState() == CDXFightDialog2::STATE_BATTLE) {
      Peer(FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
      played = true;
    }
    if (played && sliding > 0 && !other.m_Hand.IsSliding()) s.EndFromOutside();
  });
  EXPECT_FALSE(stray) << "a card's face at " << stray->x << "," << stray->y;
  EXPECT_GE(raised, 2);
  EXPECT_GT(flying, 0);
  EXPECT_GT(sliding, 0);
}

// ---------------------------------------------------------------------------
// The board's screen is created on the background loader's thread

TEST_F(FightScreenTest, TheLoaderThreadCreatesTheScreenThatTheBoardThenUses) {
  g_BackgroundLoader.Start();
  auto screen = std::make_unique<CDXFightDialog2>(0);
  CDXFightDialog2& s = *screen;
  g_BackgroundLoader.Add(&s, std::string(), 1, 0);
  g_BackgroundLoader.Wake();
  g_BackgroundLoader.WaitForWindow(&s);
  ASSERT_TRUE(s.m_bCreated.load());
  EXPECT_EQ(s.GetID(), 1);
  EXPECT_EQ(g_pFightDialog, nullptr) << "creation touches no global of the battle";

  // The board's battle on the main thread, as CMainProc::Fight runs it.
  const support::ServerDatScope settings(WorldPath("Server.dat"), {.autoAttack = 1, .autoSelectCard = 1});
  FighterProfile strong;
  strong.maxHP = 2000;
  auto player = MakePlayer(strong);
  auto opponent = MakeOpponent(NPC_SLIME, 0);
  s.SetNotifyWnd(&owner);
  s.InitCommandBar(0);
  ASSERT_TRUE(s.GetFightManager()->Setup(player.get(), opponent.get(), CDXFightDialog2::kTimeLimitMs));
  s.SetBackground("");
  EXPECT_EQ(RunScreen(s, nullptr), FIGHT_RESULT_WON);
  g_BackgroundLoader.Stop();
  screen.reset();
}

}  // namespace

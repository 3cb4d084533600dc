// The test world's story end to end: the real program started headless on the test
// world with virtual time, played by a scripted player. A new game's seeded throw
// stops on a shop walk square; there the player talks to the mother, whose person
// event asks which of the fair's attractions to try and, once one is chosen, says
// that it waits on the board at the next throw (never opening the trader's board).
// At the square the next throw stops on, a random event opens it: the boxing match,
// the arithmetic quiz or the clothes choice is played to its end, and at the throw
// after, a square event pays its prize onto the board, told in the word the story
// names the attribute by; or the farewell runs the ending, which leaves the player
// at the title.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/EndScreens.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/FairStoryWorld.h"
#include "data/LanguageText.h"
#include "data/Switch.h"
#include "games/event/MathQuestion.h"
#include "games/event/NewBoxDlg.h"
#include "games/event/SellectClothes.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// The seed of every frame before the board is made (the new game's draws).
constexpr unsigned kFairRunStartSeed = 1;
// What the arithmetic quiz's question could ask: a sum of two numbers up to this.
constexpr int kFairRunLargestAddend = 12;
// What its answer buttons could say: a number up to this, or that number "or more".
constexpr int kFairRunLargestAnswer = 30;
// While the ending runs, each frame moves the clock this much further.
constexpr DWORD kEndingFrameMs = 250;
// The event text that names the attribute of parameter code 0 (fame; the others
// follow in the codes' order).
constexpr UINT kFirstParameterText = 295;

// The word the story's prize for a result switch names its attribute by: the
// event text its parameter action is written in.
std::string FairPrizeWord(const char* resultSwitch) {
  for (const fixtures::FairPrize& prize : fixtures::kFairPrizes)
    if (std::string(prize.resultSwitch) == resultSwitch)
      return LoadResString(kFirstParameterText + static_cast<UINT>(prize.parameter));
  ADD_FAILURE() << "no prize for " << resultSwitch;
  return {};
}

// Every sum the quiz's question could show, as "a + b = ?".
std::vector<std::string> FairRunSums() {
  std::vector<std::string> sums;
  for (int a = 0; a <= kFairRunLargestAddend; ++a)
    for (int b = 0; b <= kFairRunLargestAddend; ++b)
      sums.push_back(std::to_string(a) + " + " + std::to_string(b) + " = ?");
  return sums;
}

// Every caption an answer button could show: "n", or "n or more".
std::vector<std::string> FairRunAnswerCaptions() {
  std::vector<std::string> captions;
  for (int n = 0; n <= kFairRunLargestAnswer; ++n) {
    captions.push_back(std::to_string(n));
    captions.push_back(std::to_string(n) + " or more");
  }
  return captions;
}

// The value of a sum read as "a + b = ?".
int FairRunSumOf(const std::string& sum) {
  int a = 0, b = 0;
  EXPECT_EQ(std::sscanf(sum.c_str(), "%d + %d = ?", &a, &b), 2) << sum;
  return a + b;
}

// Whether a button's caption ("n" or "n or more") answers the value.
bool FairRunAnswers(const std::string& caption, int value) {
  const int n = std::stoi(caption);
  return caption.find("or more") != std::string::npos ? value >= n : value == n;
}

class FairRun : public support::WorldRun {
 protected:
  FairRun() {
    RunUntilClosed();
  }

  // Starts the run with the player's pump hook. Before the board every frame is
  // seeded; a throw's seed is set anew whenever the board waits. The ending's long
  // sequence runs on a faster clock.
  void Start() {
    PlayOptions o;
    o.startSeed = kFairRunStartSeed;
    o.seedWhileTheBoardWaits = true;
    o.eachFrame = [this] { MarkTheLog(); };
    o.fasterWhile = [this] {
      if (Top<C_EndDlg>()) m_bEndingRuns = true;
      if (Top<C_First_UI>()) m_bEndingRuns = false;
      return m_bEndingRuns;
    };
    o.clockStepMs = kEndingFrameMs;
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
  }

  // The part of the run log that the walk to the attraction and the screens under
  // test write: from the throw after the shop walk to the frame the board or the
  // title is back on top after a screen under test showed.
  void MarkTheLog() {
    C_BaseWnd* top = g_DialogList.GetTop();
    if (!top || m_nLogStart == std::string::npos || m_nLogEnd != std::string::npos) return;
    if (m_UnderTest && m_UnderTest(top))
      m_bTestedShown = true;
    else if (m_bTestedShown && (Top<CMainProc>() || Top<C_First_UI>()))
      m_nLogEnd = RunLog().size();
  }

  // The standing rules of the story, and the new game from the title.
  void StandingRules(std::function<bool(C_BaseWnd*)> underTest) {
    m_UnderTest = underTest;
    ScriptedPlayer& p = m_Player;
    support::FairStoryRules(p, underTest);
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  // From the new game's board to the mother's choice of `attraction`; then a throw
  // of two: at the square it stops on, the attraction's event opens it.
  void ChooseAtTheFair(int attraction) {
    support::ChooseAtTheFair(m_Player, attraction, [this](int count) { Throw(count); }, [this] {
      m_nLogStart = RunLog().size();
      Throw(2);
    });
  }

  struct FairAttributes {
    int money, fame, wits, charm;
  };
  static FairAttributes Attributes() {
    return {g_MainNpc.GetMoney(), g_MainNpc.GetReputation(), g_MainNpc.GetIntelligence(), g_MainNpc.GetCharm()};
  }

  // After the game, back on the board with its result switch on, the next throw:
  // its square event pays the prize, taking the result, and tells it in a box, by
  // the word the story's event names the attribute with (what the story's writer
  // wrote is what the player reads).
  void ThePrizeIsPaid(const char* resultSwitch, const std::string& told,
                      std::function<void(const FairAttributes&, const FairAttributes&)> check) {
    ScriptedPlayer& p = m_Player;
    p.Then("the board after the game",
           [resultSwitch] { return BoardWaits() && g_MainNpc.m_nBout == 2 && GetSwitchByName(resultSwitch) == 1; },
           [this] {
             m_nBefore = Attributes();
             m_nBoxes = ShownMessages().size();
             Throw(g_MainNpc.m_nThrowSteps == 1 ? 2 : 1);
           });
    p.Then("the board after the prize",
           [&p, resultSwitch] {
             return BoardWaits() && g_MainNpc.m_nBout == 3 && GetSwitchByName(resultSwitch) == 0 && p.TopAge() >= 2;
           },
           [this, told, check, resultSwitch] {
             check(m_nBefore, Attributes());
             const std::vector<ShownMessage>& boxes = ShownMessages();
             ASSERT_GT(boxes.size(), m_nBoxes);
             EXPECT_EQ(boxes[m_nBoxes].text, told);
             EXPECT_EQ(boxes[m_nBoxes].text.rfind(FairPrizeWord(resultSwitch) + " +", 0), 0u)
                 << boxes[m_nBoxes].text << " in the story's word " << FairPrizeWord(resultSwitch);
           });
  }

  void Play() {
    m_app.RunMessageLoop();
    EXPECT_TRUE(m_Player.Finished()) << "after: " << m_Player.LastStep();
    // A person can look at the mother's choices as the run saw them.
    EXPECT_TRUE(support::ScreenKeeper::Kept("CChooseDialog"));
    // Every file the screens under test load is there.
    ASSERT_TRUE(m_bTestedShown) << "the screen under test showed";
    ASSERT_NE(m_nLogEnd, std::string::npos) << "the screen under test closed";
    const std::vector<std::string> missing =
        support::FileFailures(RunLog().substr(m_nLogStart, m_nLogEnd - m_nLogStart));
    for (const std::string& line : missing) ADD_FAILURE() << line;
    // The story names only switches of the table, and so do the games it opens.
    const std::string log = RunLog();
    for (const char* fault : {"Unable to find switch", "There is no switch called", "CompileTrigEvent("})
      EXPECT_EQ(log.find(fault), std::string::npos) << fault;
  }

  ScriptedPlayer m_Player;
  FairAttributes m_nBefore{};
  bool m_bEndingRuns = false;
  std::function<bool(C_BaseWnd*)> m_UnderTest;
  std::size_t m_nLogStart = std::string::npos, m_nLogEnd = std::string::npos;
  bool m_bTestedShown = false;
  std::size_t m_nBoxes = 0;
};

// The boxing match: each bout's rules are passed with Enter and its toss given up
// with Escape, so the match is lost in two bouts; the loser's prize is fame.
TEST_F(FairRun, TheBoxingMatchOfTheFairIsFoughtToItsEndAndPaysItsPrize) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  p.SetPatience(1500, true);
  StandingRules([](C_BaseWnd* top) {
    return dynamic_cast<C_NewBoxDlg*>(top) != nullptr || dynamic_cast<C_BoxShell*>(top) != nullptr;
  });
  p.Whenever([&p] { return Top<C_NewBoxDlg>() && Top<C_NewBoxDlg>()->m_nPhase == C_NewBoxDlg::PHASE_RULES &&
                           p.TopAge() >= 2; },
             [&p] { p.Key(DIK_RETURN); });
  p.Whenever([&p] { return Top<C_NewBoxDlg>() && Top<C_NewBoxDlg>()->m_nPhase == C_NewBoxDlg::PHASE_TOSS &&
                           p.TopAge() >= 2; },
             [&p] { p.Key(DIK_ESCAPE); });
  ChooseAtTheFair(0);
  ThePrizeIsPaid("quanji02", "Fame +20\n", [](const FairAttributes& before, const FairAttributes& after) {
    EXPECT_EQ(after.fame, before.fame + 20) << "the loser's prize";
  });
  Play();
  EXPECT_EQ(GetSwitchByName("fair boxing"), 0);
}

// The arithmetic quiz as a player who reads it: the sum its question shows is
// worked out, and the button whose caption answers it is clicked; then the
// closing click. A right answer's prize is wits.
TEST_F(FairRun, TheQuizOfTheFairIsAnsweredAndPaysItsPrize) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  StandingRules([](C_BaseWnd* top) { return dynamic_cast<CMathQuestion*>(top) != nullptr; });
  ChooseAtTheFair(1);
  std::string question;
  p.Then("the quiz's question read",
         [&p, &question] {
           if (!Top<CMathQuestion>() || p.TopAge() < 2) return false;
           static const std::vector<std::string> sums = FairRunSums();
           question = support::ShownCaption(support::ShownRect(Top<CMathQuestion>()->m_Question), sums).value_or("");
           return !question.empty();
         },
         [&p, &question] {
           CMathQuestion& quiz = *Top<CMathQuestion>();
           EXPECT_TRUE(support::FindLabelText(quiz.GetLabel())) << "the quiz says what to do";
           const int value = FairRunSumOf(question);
           EXPECT_EQ(value, CMathQuestion::AnswerOf(quiz.m_nQuestion)) << "the question shows its own answer's sum";
           static const std::vector<std::string> captions = FairRunAnswerCaptions();
           const C_DXButton* answer = nullptr;
           for (const C_DXButton& button : quiz.m_aAnswer) {
             const std::optional<std::string> read = support::ShownCaption(support::ShownRect(button), captions);
             ASSERT_TRUE(read) << "every answer button says what it answers";
             if (FairRunAnswers(*read, value)) {
               EXPECT_EQ(answer, nullptr) << "one button answers " << question;
               answer = &button;
             }
           }
           ASSERT_NE(answer, nullptr) << "a button answers " << question;
           p.Click(support::WindowMiddle(*answer));
         });
  p.Then("the right answer", [] { return Top<CMathQuestion>() && Top<CMathQuestion>()->GetStage().m_Push.IsVisible(); },
         [&p] {
           EXPECT_EQ(Top<CMathQuestion>()->GetState(), 10) << "right";
           p.Click(support::kEventGameCloseClick);
         });
  ThePrizeIsPaid("shuxue01", "Wits +10\n", [](const FairAttributes& before, const FairAttributes& after) {
    EXPECT_EQ(after.wits, before.wits + 10) << "the quiz's prize";
  });
  Play();
  EXPECT_TRUE(support::ScreenKeeper::Kept("CMathQuestion")) << "a picture of the quiz for a person to look at";
}

// The clothes choice: one of the clothes, then the closing click; any choice's
// prize is charm.
TEST_F(FairRun, TheClothesChoiceOfTheFairIsMadeAndPaysItsPrize) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  StandingRules([](C_BaseWnd* top) { return dynamic_cast<CSellectClothes*>(top) != nullptr; });
  ChooseAtTheFair(2);
  support::MakeTheClothesChoice(p);
  ThePrizeIsPaid("yifu03", "Grace +5\n", [](const FairAttributes& before, const FairAttributes& after) {
    EXPECT_EQ(after.charm, before.charm + 5) << "the clothes' prize";
  });
  Play();
}

// The farewell: the next square's event ends the game; the ending's pages and
// roll run to their end, the game is saved and the title comes back.
TEST_F(FairRun, TheFarewellOfTheFairRunsTheEndingBackToTheTitle) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  StandingRules([](C_BaseWnd* top) {
    return dynamic_cast<C_EndDlg*>(top) != nullptr || dynamic_cast<C_EndDlg_Effect_1*>(top) != nullptr;
  });
  ChooseAtTheFair(3);
  p.SetPatience(4000, true);
  p.Then("the ending", [this] { return m_bEndingRuns; });
  p.Then("the title after the ending", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; });
  Play();
  EXPECT_TRUE(plat::FileExists(std::string(s_pWorld->Path()) + "/save/AutoSave.sav")) << "the ending saved the game";
}

}  // namespace

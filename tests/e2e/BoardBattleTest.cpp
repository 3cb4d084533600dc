// Card battles end to end: the real program started headless on the test world
// with virtual time and a fixed time of day (so that every run draws the same
// numbers), played by a scripted player. A new game's seeded first throw lands on
// the ring's monster square: at a window's pace its battle gives the player the
// first move and shows each attack; played faster it is fought with the hand's keys
// to the result screen and back to the board. The developer's test battle ("-d")
// is fought to its result, after which the program ends: won by playing the new
// player's magic card, lost by playing only his weapons. Around the fight the
// field's name reads with nothing over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/BasicApp.h"
#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "services/WorkSkillEffect.h"
#include "app/MainProc.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/BeginFight.h"
#include "battle/screen/CardUpgradeDialog.h"
#include "battle/screen/FightDialog2.h"
#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/BattleArt.h"
#include "fixtures/CardArt.h"
#include "fixtures/PictureCaption.h"
#include "fixtures/TestWorld.h"
#include "fixtures/TestWorldTables.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"
#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "support/BoardFightRun.h"
#include "support/ScreenReader.h"
#include "support/ScreenShot.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::kBattleMiddle;
using support::ScriptedPlayer;
using support::Top;

// While a battle or its screens are on top, each frame moves the clock this much
// further, so that a battle of a minute takes a few hundred frames.
constexpr DWORD kBattleFrameMs = 150;
// Frames a step may wait: a whole battle runs inside one.
constexpr int kBattlePatience = 3000;
// The battle's hot keys (the game's defaults): the hand's five cards and play.
constexpr int kHandKeys[5] = {2, 3, 4, 5, 6};
constexpr int kPlayKey = 30;
constexpr int kPlayFrames = 10;
// A second of a window's frames: how long a newcomer reads his hand before he plays.
constexpr int kReadingFrames = 100;
// The figure slots of a card fighter's attack animations (fixtures/BattleArt.h).
constexpr int kFirstAttackFigure = 3, kLastAttackFigure = 7;

class BoardBattle : public support::BoardFightRun {
 protected:
  BoardBattle() { ClearFightPlaybackLog(); }

  static std::uint16_t Pixel(int x, int y) { return g_lpDD->GetBackBuffer()->Row(y)[x]; }
  // Two pixels alike but for a step of rounding in each channel (a frame file's
  // colours reach the screen through its own conversion).
  static bool Alike(std::uint16_t a, std::uint16_t b) {
    const auto near = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
    return near(a >> 11, b >> 11) && near((a >> 5) & 63, (b >> 5) & 63) && near(a & 31, b & 31);
  }
  // Whether a rectangle of the back buffer shows a colour somewhere.
  static bool Shows(RECT r, COLORREF c) {
    const std::uint16_t want = g_lpDD->GetBackBuffer()->Format().FromColor(c);
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, 800);
    r.bottom = std::min<LONG>(r.bottom, 600);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (Alike(Pixel(x, y), want)) return true;
    return false;
  }
  // Where a fighter's figure stands.
  static RECT FigureRect(const CFightNpc& fighter) {
    const C_DXTGA* figure = fighter.GetCurrentAnim();
    if (!figure) return RECT{};
    return RECT{figure->GetX(), figure->GetY(), figure->GetX() + fixtures::kFigureWidth,
                figure->GetY() + fixtures::kFigureHeight};
  }

  // Starts the run with the player's pump hook; the battle's frames run faster
  // unless it is to run at a window's pace.
  void Start(bool windowPace = false) {
    PlayOptions o;
    o.eachFrame = [this] {
      ++m_nFrame;
      if (m_Watch) m_Watch();
    };
    if (!windowPace) {
      o.fasterWhile = [] {
        C_BaseWnd* top = g_DialogList.GetTop();
        return (g_pFightDialog && g_pFightDialog->IsVisible() && !Top<CMainProc>()) ||
               dynamic_cast<CDXBeginFight*>(top) || dynamic_cast<CDXBeginFight2*>(top) ||
               dynamic_cast<CCardUpgradeDialog*>(top);
      };
      o.clockStepMs = kBattleFrameMs;
    }
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
  }

  // The standing rules of the board on the way to a battle: the help viewer and the
  // stage information of a new game, and the board's boxes (the welcome, the
  // level-up's gains), with Escape and Enter; whatever else the walk brings on top (a
  // spirit's money roll or conversion, a picture) with Escape, now and then, until it
  // goes.
  void CloseBoardPopups() {
    ScriptedPlayer& p = m_Player;
    CloseHelpAndBoxes();
    p.Whenever(
        [&p] {
          C_BaseWnd* top = g_DialogList.GetTop();
          return top && !Top<C_First_UI>() && !Top<CMainProc>() && !Top<CDXFightDialog2>() &&
                 !Top<CDXBeginFight>() && !Top<CDXBeginFight2>() && !Top<CCardUpgradeDialog>() &&
                 !Top<CDXHelpShow>() && !Top<CDialogActInfor>() && !Top<CDXMessageBox>() && p.TopAge() >= 2 &&
                 p.TopAge() % 8 == 2;
        },
        [&p] { p.Key(DIK_ESCAPE); });
  }

  // The standing rules of a battle: the intro ends with Enter, the talk boxes and
  // the result screen with a click, the card upgrades page with a click; whenever
  // the own fighter is ready, keys 1 to 5 choose the hand and A plays it. Before the
  // first play, `firstHand` looks at the screen.
  void FightBattles(std::function<void(CDXFightDialog2&)> firstHand) {
    ScriptedPlayer& p = m_Player;
    if (m_bIntroToItsEnd)
      p.Whenever([this] { return Top<CDXBeginFight>() && m_bIntroSeen; }, [&p] { p.Key(DIK_RETURN); });
    else
      EndBattleIntros();
    CloseCardUpgrades();
    WheneverTheBattleWaits(
        m_nPlayedAt, kPlayFrames,
        [this, &p, firstHand](CDXFightDialog2& b) {
          std::vector<int> keys;
          if (b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].m_nSelectedCount == 0) {
            for (int slot = 0; slot < 5; ++slot)
              if (!m_Choice || m_Choice(slot)) keys.push_back(kHandKeys[slot]);
            // Nothing of the player's choice in the hand: he waits for the next.
            if (keys.empty()) return;
          }
          if (m_nPlays++ == 0 && firstHand) firstHand(b);
          for (int key : keys) p.Key(key);
          p.Key(kPlayKey);
        },
        [this](CDXFightDialog2& b) {
          m_bResultShown = true;
          m_nOpponentHPAtResult = b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_OTHER].m_nHP;
        });
  }

  // The run-log lines of files the game could not load.
  static std::set<std::string> BattleFileFailures(const std::string& log) {
    const std::vector<std::string> failures = support::FileFailures(log);
    return std::set<std::string>(failures.begin(), failures.end());
  }

  // The card index in a hand slot of the player (0 for the empty card).
  static int SlotCard(int slot) {
    const CCardCalcData* card = g_MainNpc.GetSlotCard(slot);
    return card ? card->GetCardIndex() : 0;
  }

  struct TestBattleEnd {
    int result = -1;      // the battle's end code
    int opponentHP = -1;  // the opponent's hit points at the end
  };
  // "-d" fought with the hand's cards the player chooses, to its result screen and
  // the program's end.
  TestBattleEnd FightTestBattle(std::function<bool(int slot)> choice, bool windowPace = false) {
    CBasicApp::Options o = m_app.GetOptions();
    o.args = {"-d"};
    m_app.SetOptions(o);
    m_Choice = std::move(choice);
    TestBattleEnd end;
    EXPECT_TRUE(m_app.InitInstance());
    if (::testing::Test::HasFailure()) return end;
    Start(windowPace);
    ScriptedPlayer& p = m_Player;
    p.SetPatience(kBattlePatience, true);
    FightBattles({});
    // The player never closes the window: the battle's end has to.
    p.Then("the program's end", [] { return false; });
    m_app.RunMessageLoop();
    EXPECT_TRUE(m_bResultShown);
    EXPECT_EQ(p.WaitedInVain(), "") << "the program ended by itself";
    EXPECT_GE(m_nPlays, 1);
    EXPECT_EQ(BattleFileFailures(RunLog()), std::set<std::string>{});
    if (g_pFightDialog) end.result = g_pFightDialog->m_nResult;
    end.opponentHP = m_nOpponentHPAtResult;
    return end;
  }

  // Whether the battle field's name shows whole with nothing over it: its caption
  // reads somewhere on the screen, and around its glyphs lie only the scene's
  // colour and the caption's ink. What is wrong, or empty.
  static std::string FieldNameProblem(const CDXFightDialog2& b) {
    const int scene = b.m_Background.GetScene();
    const std::string caption = fixtures::SceneCaption(scene);
    if (caption.empty()) return "no scene";
    const std::optional<RECT> at = support::FindCaption(caption);
    if (!at) return "\"" + caption + "\" does not read";
    const COLORREF ground = fixtures::SceneColour(scene);
    const auto format = g_lpDD->GetBackBuffer()->Format();
    const std::uint16_t plain = format.FromColor(ground), ink = format.FromColor(fixtures::CaptionInk(ground));
    constexpr int kMargin = 4;
    for (int y = std::max<LONG>(at->top - kMargin, 0); y < std::min<LONG>(at->bottom + kMargin, 600); ++y)
      for (int x = std::max<LONG>(at->left - kMargin, 0); x < std::min<LONG>(at->right + kMargin, 800); ++x)
        if (!Alike(Pixel(x, y), plain) && !Alike(Pixel(x, y), ink))
          return "something lies over \"" + caption + "\" at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
  }
  // Watches the battle's field name in each of the screens around the fight (the
  // opening talk and the pre-battle skills' pictures over it, the bars sliding, the
  // closing talk, the result), once a screen has been drawn: the problems seen, by
  // screen (the battle's state, or kSkillPopup).
  static constexpr int kSkillPopup = -2;
  void WatchTheFieldName() {
    m_Watch = [this] {
      const CDXFightDialog2* b = g_pFightDialog;
      const C_BaseWnd* top = g_DialogList.GetTop();
      int screen = -1;
      if (b && b->IsVisible() && b->GetState() >= CDXFightDialog2::STATE_OPENING &&
          b->GetState() <= CDXFightDialog2::STATE_RESULT) {
        if (top == b) screen = b->GetState();
        if (dynamic_cast<const C_Common_WorkSkill_UI_1*>(top)) screen = kSkillPopup;
      }
      const bool settled = screen == m_nWatchedScreen;
      m_nWatchedScreen = screen;
      if (!settled || screen == -1) return;
      m_FieldNameSeen.insert(screen);
      const std::string problem = FieldNameProblem(*b);
      if (!problem.empty() && m_FieldNameProblems.emplace(screen, problem).second)
        support::SaveShownScreen("field-name-" + std::to_string(screen));
    };
  }
  // Whether the VS intro is left to slide in whole and ends with Enter only once
  // the run has seen it (m_bIntroSeen).
  bool m_bIntroToItsEnd = false, m_bIntroSeen = false;
  std::map<int, std::string> m_FieldNameProblems;
  std::set<int> m_FieldNameSeen;
  int m_nWatchedScreen = -1;

  // Looks at the screen before each frame.
  std::function<void()> m_Watch;
  // Whether the player chooses the card of a hand slot (all of them when not set).
  std::function<bool(int slot)> m_Choice;
  int m_nPlays = 0;
  int m_nOpponentHPAtResult = -1;
  int m_nPlayedAt = 0;
  bool m_bResultShown = false;
};

// A new game; the seeded throw walks the piece onto the monster square and the
// battle opens with its intro (Enter), its talk box (a click), then the hand is
// chosen with 1 to 5 and played with A until the battle ends; the result screen is
// closed with a click. On the first play the fighters' figures and the hand's cards
// show. Back on the board the hit points and the last fight's result follow the
// battle's end: half the hit points after a loss.
TEST_F(BoardBattle, TheMonsterSquaresBattleIsFoughtWithTheHandsKeysAndTheBoardTakesItsResult) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kBattlePatience, true);
  CloseBoardPopups();
  int figures = 0, cards = 0;
  FightBattles([&](CDXFightDialog2& b) {
    for (const CFightNpc& fighter : b.m_anpcTwo)
      if (Shows(FigureRect(fighter), fixtures::FigureColour(0))) ++figures;
    const CFightNpc& self = b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
    for (int slot = 0; slot < 5; ++slot)
      if (Shows(self.m_Hand.GetSlotRect(slot), fixtures::kCardBody)) ++cards;
  });

  ThrowOntoTheMonsterSquare();
  int result = -1, battleHP = -1;
  const auto onMonsterSquare = [] {
    const int square = support::PieceSquare();
    return square == fixtures::kTestWorldMonsterSquares[0] || square == fixtures::kTestWorldMonsterSquares[1];
  };
  p.Then("the battle", [] { return Top<CDXFightDialog2>() != nullptr; }, [&] {
    EXPECT_EQ(g_MainNpc.m_nThrowSteps, 6);
    EXPECT_TRUE(onMonsterSquare()) << support::PieceSquare();
  });
  p.Then("the board after the battle", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; }, [&] {
    const CDXFightDialog2& battle = *g_pMainProc->m_pdlgFight;
    result = battle.m_nResult;
    battleHP = battle.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].m_nHP;
    EXPECT_TRUE(onMonsterSquare()) << support::PieceSquare();
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_TRUE(m_bResultShown);
  // One play can end it: the hand that the frames' draws deal may hold the new
  // player's magic card, which beats the monster at once.
  EXPECT_GE(m_nPlays, 1) << "the hand was played until the battle ended";
  EXPECT_EQ(figures, 2) << "both fighters' figures show";
  EXPECT_GE(cards, 3) << "the starting cards show in the hand";
  switch (result) {
    case 3:  // lost
      EXPECT_EQ(g_byLastFightResult, 3);
      EXPECT_EQ(g_MainNpc.GetCurHP(), g_MainNpc.GetMaxHP() / 2);
      break;
    case 2:  // won
      EXPECT_EQ(g_byLastFightResult, 2);
      EXPECT_EQ(g_MainNpc.GetCurHP(), battleHP);
      break;
    case 1:  // time up
      EXPECT_EQ(g_byLastFightResult, 3);
      EXPECT_EQ(g_MainNpc.GetCurHP(), battleHP);
      break;
    default:
      ADD_FAILURE() << "the battle ended with " << result;
  }
  // Every picture and sound the battle loads is there: no card play writes a
  // missing sound.
  EXPECT_EQ(BattleFileFailures(RunLog()), std::set<std::string>{});
  EXPECT_EQ(RunLog().find("without its end"), std::string::npos) << "every action's pictures reported its end";
}

// A newcomer's board fight at the pace of a window, a frame every 10 ms: the seeded
// throw walks the piece onto the monster square, the intro ends with Enter and the
// opening talk with a click. Once the battle runs, the player's meter fills before
// the opponent's: he may play before the opponent has struck, and a second later,
// while he reads his hand, it still has not. He clicks his first card (the hand
// chooses those of its kind with it) and "Play card". Each action is then shown
// whole, his first: the striker's figure attacks, the damage rises over the one hit
// (for his cards one number each, then their sum) and that fighter's shield and hit
// points drop by it.
TEST_F(BoardBattle, TheMonsterSquaresBattleGivesThePlayerTheFirstMoveAndShowsEachAttack) {
  ASSERT_TRUE(m_app.InitInstance());
  Start(true);
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kBattlePatience, true);
  CloseBoardPopups();
  EndBattleIntros();
  ThrowOntoTheMonsterSquare();
  constexpr int kSelf = CDXFightDialog2::NPC_INDEX_SELF, kOther = CDXFightDialog2::NPC_INDEX_OTHER;
  const auto fighter = [](int index) { return &Top<CDXFightDialog2>()->m_anpcTwo[index]; };
  const auto inState = [](int state) {
    const CDXFightDialog2* b = Top<CDXFightDialog2>();
    return b && b->IsVisible() && b->GetState() == state;
  };
  // A fighter's shield and hit points, as the screen shows them and as the engine has them.
  const auto shown = [&](int index) { return fighter(index)->m_nHP + fighter(index)->m_nSP; };
  const auto held = [](int index) {
    const CFightSide& side = Top<CDXFightDialog2>()->FightManager()->Side(index);
    return side.m_nHP + side.m_nShield;
  };
  const auto actionsDone = [] {
    const std::vector<std::string> log = FightPlaybackLog();
    return std::count(log.begin(), log.end(), "ActionDone");
  };
  // The actions the playback started, by their codes ("Action 2" a card attack,
  // "Action 1" a computer's).
  const auto actions = [] {
    std::vector<std::string> started;
    for (const std::string& e : FightPlaybackLog())
      if (e.rfind("Action ", 0) == 0) started.push_back(e);
    return started;
  };

  // What the screen shows of each fighter's actions: his figure in an attack's
  // colour, and the hit-point numbers over the one he hits, in their order.
  struct Seen {
    bool struck = false;
    std::vector<std::optional<int>> numbers;
  } seen[2];
  m_Watch = [&] {
    CDXFightDialog2* b = Top<CDXFightDialog2>();
    if (!b || b->GetState() != CDXFightDialog2::STATE_ACTION) return;
    Seen& s = seen[b->m_byActingSide & 1];
    for (int slot = kFirstAttackFigure; slot <= kLastAttackFigure; ++slot)
      s.struck = s.struck || Shows(FigureRect(b->m_anpcTwo[b->m_byActingSide & 1]), fixtures::FigureColour(slot));
    CDXFight_HpNumberList& list = b->m_HpNumbers[0];
    if (!list.IsPlaying()) return;
    s.numbers.resize(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i <= list.GetCurrent() && i < list.GetCount(); ++i)
      if (list.Number(i).Digit(CDXFight_HpNumber::kDigits - 1).IsVisible())
        s.numbers[static_cast<std::size_t>(i)] = list.Number(i).GetValue();
  };

  p.Then("the opening talk", [&] { return inState(CDXFightDialog2::STATE_OPENING) && p.TopAge() >= 2; },
         [&p] { p.Click(kBattleMiddle); });
  int readyAt = 0;
  p.Then("the player's turn", [&] { return inState(CDXFightDialog2::STATE_BATTLE) && fighter(kSelf)->IsReady(); },
         [&] {
           readyAt = m_nFrame;
           EXPECT_EQ(actionsDone(), 0) << "the opponent struck before the player could move";
           EXPECT_EQ(fighter(kSelf)->m_nHP, fighter(kSelf)->m_nHPMax);
         });
  int before[2] = {};
  p.Then("a second to read the hand", [&] { return m_nFrame - readyAt >= kReadingFrames; }, [&] {
    EXPECT_EQ(actionsDone(), 0) << "the opponent struck while the player read his hand";
    EXPECT_TRUE(inState(CDXFightDialog2::STATE_BATTLE) && fighter(kSelf)->IsReady());
    before[kOther] = held(kOther);
    EXPECT_EQ(shown(kOther), before[kOther]);
    p.Click(support::RectMiddle(fighter(kSelf)->m_Hand.GetSlotRect(0)));
  });
  p.Then("the cards chosen", [&] { return fighter(kSelf)->m_nSelectedCount > 0; }, [&] {
    const CDXFightDialog2& b = *Top<CDXFightDialog2>();
    const std::optional<RECT> button = support::FindCaption(support::ShownRect(b.m_btnPlay), "Play card");
    ASSERT_TRUE(button) << "the play button reads \"Play card\"";
    p.Click(support::RectMiddle(*button));
  });
  // One action shown whole: the striker's figure attacked and the last number over
  // the one hit is the damage the engine dealt him.
  const auto shownWhole = [&](int striker, int hit) {
    EXPECT_TRUE(seen[striker].struck) << "fighter " << striker << " strikes";
    const int damage = held(hit) - before[hit];
    EXPECT_LT(damage, 0);
    const std::vector<std::optional<int>>& numbers = seen[striker].numbers;
    ASSERT_FALSE(numbers.empty()) << "no damage rose over fighter " << hit;
    EXPECT_TRUE(std::all_of(numbers.begin(), numbers.end(), [](const auto& n) { return n.has_value(); }))
        << "every number of the action shows";
    EXPECT_EQ(numbers.back(), damage) << "the damage rises over fighter " << hit;
  };
  p.Then("his attack shown", [&] { return actionsDone() == 1; }, [&] {
    EXPECT_EQ(actions(), std::vector<std::string>{"Action 2"})
        << "the battle's first action is the player's card attack";
    shownWhole(kSelf, kOther);
    before[kSelf] = held(kSelf);
  });
  // The gauges take the damage over a little longer than the action.
  p.Then("the opponent's gauges settled", [&] { return fighter(kOther)->m_nPending == 0; }, [&] {
    EXPECT_EQ(shown(kOther), held(kOther));
    EXPECT_LT(shown(kOther), before[kOther]);
  });
  p.Then("the opponent's attack shown", [&] { return actionsDone() == 2; }, [&] {
    EXPECT_EQ(actions(), (std::vector<std::string>{"Action 2", "Action 1"}));
    shownWhole(kOther, kSelf);
  });
  p.Then("the player's gauges settled", [&] { return fighter(kSelf)->m_nPending == 0; }, [&] {
    m_Watch = {};
    EXPECT_EQ(shown(kSelf), held(kSelf));
    EXPECT_LT(shown(kSelf), before[kSelf]);
  });

  m_app.RunMessageLoop();
  m_Watch = {};
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

// What keeps these runs the same every time: the start seeds the game's draws with
// the time of day the platform gives, which a run can fix. Two starts at one time
// draw the same numbers, a start at another time others.
TEST_F(BoardBattle, StartsAtOneTimeOfDayDrawTheSameNumbers) {
  const auto drawsOfAStartAt = [this](std::int64_t time) {
    plat::SetFixedTime(time);
    std::vector<int> draws;
    EXPECT_TRUE(m_app.InitInstance());
    for (int i = 0; i < 4; ++i) draws.push_back(plat::rand());
    m_app.ExitInstance();
    return draws;
  };
  const std::vector<int> first = drawsOfAStartAt(kStartTime);
  const std::vector<int> later = drawsOfAStartAt(kStartTime + 3600);
  EXPECT_EQ(drawsOfAStartAt(kStartTime), first);
  EXPECT_NE(later, first);
}

// "-d": no title; the test battle is fought with the hand's keys to its result
// screen, and when that closes the program ends as on a window close (the player
// does not close it).
TEST_F(BoardBattle, TheTestBattleIsFoughtToItsResultAndThenTheProgramEnds) {
  FightTestBattle({});
  ASSERT_NE(g_pFightDialog, nullptr);
  EXPECT_EQ(g_pFightDialog->m_bEndModal, 1) << "the battle ended";
  EXPECT_EQ(g_pFightDialog->IsVisible(), 0);
}

// The battle field's name reads whole through the screens around the fight, at a
// window's pace: the test battle's opening talk, the pictures of the skills the
// player brings in over it, and the bars; after the fight the bars, the closing
// talk and the result screen with its animation, experience and money.
TEST_F(BoardBattle, TheTestBattlesFieldNameShowsWithNothingOverIt) {
  WatchTheFieldName();
  // At a window's pace the skills' pictures stay up for frames enough to be seen.
  FightTestBattle([](int slot) { return SlotCard(slot) == fixtures::kTestBattleStrongCard; }, true);
  m_Watch = {};
  for (int screen : {int{CDXFightDialog2::STATE_OPENING}, kSkillPopup, int{CDXFightDialog2::STATE_BARS_IN},
                     int{CDXFightDialog2::STATE_BARS_OUT}, int{CDXFightDialog2::STATE_RESULT}})
    EXPECT_TRUE(m_FieldNameSeen.count(screen)) << "screen " << screen << " was not seen";
  for (const auto& [screen, problem] : m_FieldNameProblems) ADD_FAILURE() << "screen " << screen << ": " << problem;
}

// The VS intro of the monster square's battle names each number it shows: once its
// halves have slid in, the level, hit points, attack and defence of either fighter
// read left of their numbers, on their rows.
TEST_F(BoardBattle, TheIntroNamesEachNumberItShows) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kBattlePatience, true);
  CloseBoardPopups();
  m_bIntroToItsEnd = true;
  FightBattles({});
  ThrowOntoTheMonsterSquare();
  std::vector<std::string> unnamed;
  p.Then("the intro slid in", [] { return Top<CDXBeginFight>() && Top<CDXBeginFight>()->IsEnded(); }, [&] {
    CDXBeginFight& intro = *Top<CDXBeginFight>();
    for (int side = 0; side < 2; ++side)
      for (int i = CDXBeginFight::LABEL_LEVEL; i <= CDXBeginFight::LABEL_DEFENCE; ++i) {
        const C_DXStaticText& number = side ? intro.RightLabel(i) : intro.LeftLabel(i);
        const RECT at = support::ShownRect(number);
        const std::string name = fixtures::kIntroNumberNames[i - CDXBeginFight::LABEL_LEVEL];
        const RECT row{at.left - fixtures::kIntroNameWidth - 10, at.top - 2, at.left, at.bottom + 2};
        if (!support::FindCaption(row, name))
          unnamed.push_back((side ? "right " : "left ") + name + " by " + number.GetText());
      }
    m_bIntroSeen = true;
  });
  p.Then("the board after the battle", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; });
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(unnamed, std::vector<std::string>{});
}

// The test battle's deck goes either way by the player's choices: the new player's
// magic card beats the opponent's 1000 hit points in time, while the two weapon
// cards beside it only wear down its shield until the time is up.
TEST_F(BoardBattle, TheTestBattleIsWonByPlayingTheMagicCard) {
  const TestBattleEnd end = FightTestBattle([](int slot) { return SlotCard(slot) == fixtures::kTestBattleStrongCard; });
  EXPECT_EQ(end.result, 2) << "won";
  EXPECT_EQ(end.opponentHP, 0);
}

TEST_F(BoardBattle, TheTestBattleIsLostByPlayingOnlyTheWeapons) {
  const TestBattleEnd end = FightTestBattle([](int slot) {
    const int card = SlotCard(slot);
    return card > 0 && card != fixtures::kTestBattleStrongCard;
  });
  EXPECT_TRUE(end.result == 1 || end.result == 3) << "lost: " << end.result;
  EXPECT_GT(end.opponentHP, 0);
}

}  // namespace


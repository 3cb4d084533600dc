// The board's squares end to end: the real program started headless on the test
// world with virtual time, played by a scripted player with mouse and keys from the
// title. Seeded throws walk a new game's piece onto a square of each kind round the
// ring (one or more turns), its screen shows with every file it loads, and the player
// leaves it; training's payment is opened, read and left, then paid and the training
// played to its result, whose gain reads whole with its word; the fortune teller is
// answered, a timed game of the game room and the run game are played to their ends,
// and their rewards reach the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "event/TalkDialog.h"
#include "event/SceneExchange.h"
#include "fixtures/AssetSet.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/SquareScreensArt.h"
#include "fixtures/SquaresWorld.h"
#include "fixtures/TimedGameArt.h"
#include "games/run/SonicGame.h"
#include "games/timed/EndGame.h"
#include "games/timed/GamePrev.h"
#include "games/timed/SGame1.h"
#include "map/FSGroup.h"
#include "app/GridScreens.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"
#include "screens/activity/BoardActivities.h"
#include "screens/activity/SquareActivities.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "screens/activity/ClerkBoard.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "support/ScreenReader.h"
#include "ui/FloatTip.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::RoomUp;
using support::Top;

// The seed of every frame before the board is made.
constexpr unsigned kSquareRunStartSeed = 1;
// A click that lands on nothing.
constexpr POINT kSquareRunNowhere{5, 5};
// The training screen's reputation button; the payment's back button and where
// it shows its chance.
constexpr POINT kTrainReputation{599 + 60, 164 + 10};
constexpr POINT kTrainPaymentBack{405 + 30, 308 + 12};
constexpr RECT kTrainPaymentChance{306, 281, 351, 293};
// The most a training takes; the payment's start button and the slider's right end
// (the most it pays).
constexpr int kTrainMostPaid = 10000;
constexpr POINT kTrainPaymentStart{285 + 30, 308 + 12};
constexpr POINT kTrainPaymentMost{CSpendMoneyToTrain::kBarRight + 4, CSpendMoneyToTrain::kKnobY + 6};
// Where training's gain shows after its result, and where its word shows, left of it.
constexpr RECT kTrainGain{355, 360, 470, 420};
constexpr RECT kTrainGainWord{200, 355, 365, 425};
// The board's count buttons while the player chooses the count: the first's
// middle, and the step to the next.
constexpr POINT kCountButtons{381 + 10, 526 + 10};
constexpr int kCountButtonStep = 30;
// Where the flight chooser's view of the board shows the home square.
constexpr POINT kJumpHomeSquare{215, 100};
// The game room's area of the coin game, and its way out.
constexpr int kCoinGameArea = 4;
constexpr int kGameRoomExitArea = 6;
// The run game's end: its rows from the top, one under the other, each with its
// times sign and its factor from the left.
constexpr int kRunEndRowsTop = 260, kRunEndRowStep = 48, kRunEndTimesLeft = 440, kRunEndFactorLeft = 500;
// Frames a step may wait: a walk of four turns, or a game to its end.
constexpr int kSquareRunPatience = 6000;

// A number of a screen and what the board's status bar calls what it counts.
struct NamedNumber {
  RECT number;
  const char* name;
};
// Training's numbers along its top, and the fortune teller's.
constexpr NamedNumber kTrainNumbers[] = {
    {{303, 25, 371, 40}, "Fame"},  {{390, 25, 458, 40}, "Vigor"}, {{473, 25, 541, 40}, "Wits"},
    {{559, 25, 627, 40}, "Grace"}, {{626, 25, 694, 40}, "Money"},   {{737, 25, 769, 40}, "HP"}};
constexpr NamedNumber kFortuneNumbers[] = {{{351, 27, 419, 42}, "Fame"},
                                           {{443, 47, 503, 64}, "Vigor"},
                                           {{554, 25, 614, 42}, "Wits"},
                                           {{641, 45, 701, 62}, "Grace"},
                                           {{730, 27, 790, 44}, "Money"}};
// Each number is named just above it.
template <std::size_t N>
void ExpectEachNumberNamed(const NamedNumber (&numbers)[N]) {
  for (const NamedNumber& n : numbers)
    EXPECT_TRUE(support::FindCaption(RECT{n.number.left - 12, n.number.top - 22, n.number.right + 12, n.number.top},
                                     n.name))
        << n.name << " above its number";
}
// Training's attribute buttons, by what each says.
constexpr NamedNumber kTrainButtons[] = {{{599, 164, 719, 184}, "Fame"},
                                         {{599, 213, 719, 233}, "Vigor"},
                                         {{599, 262, 719, 282}, "Wits"},
                                         {{599, 311, 719, 331}, "Grace"}};
// Where training's talk box names who speaks, under the portrait.
constexpr RECT kTrainSpeaker{40, 563, 116, 581};

// The throws that walk a new game's piece to the squares at the count either way
// round the ring, landing on the way only where the turn ends by itself or with the
// standing rules: plain squares, the work square (its message) and the job square
// (its list, left without a choice).
std::vector<int> ThrowsTo(int count) {
  switch (count) {
    case 9: return {2, 7};
    case 10: return {2, 8};
    case 11: return {3, 8};
    case 12: return {2, 7, 3};
    case fixtures::kTestWorldRingSquares: return {3, 6, 7, 8};  // the start again: 9, 16, 24
    default: return {count};
  }
}

struct Attributes {
  int charm, intelligence, reputation, stamina, money;
  bool operator==(const Attributes&) const = default;
};
Attributes PlayerAttributes() {
  return {g_MainNpc.m_nCharm, g_MainNpc.m_nIntelligence, g_MainNpc.m_nReputation, g_MainNpc.m_nStamina,
          g_MainNpc.m_nMoney};
}
std::ostream& operator<<(std::ostream& o, const Attributes& a) {
  return o << a.charm << "/" << a.intelligence << "/" << a.reputation << "/" << a.stamina << "/" << a.money;
}

struct SquareCase;

class SquareRun : public support::WorldRun, public ::testing::WithParamInterface<SquareCase> {
 protected:
  SquareRun() {
    RunUntilClosed();
  }

  // Starts the run with the player's pump hook and the standing rules. Before the
  // board each frame seeds the generator; a throw's seed holds until the walk
  // starts, so that the die shows the count asked for.
  void Start(std::function<bool(C_BaseWnd*)> underTest) {
    ASSERT_TRUE(m_app.InitInstance());
    PlayOptions o;
    o.startSeed = kSquareRunStartSeed;
    o.seedWhileRolling = true;
    o.seedOnTheBoardOnly = true;
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
    ScriptedPlayer& p = m_Player;
    // A step may wait for the turns of a whole walk, or a whole game.
    p.SetPatience(kSquareRunPatience, true);
    // Any other screen but those under test: Escape, the right button and a click
    // on nothing by turns, now and then, until it goes.
    support::ClosePopups(p, underTest, true);
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  // On the board: the die seeded for the count and thrown; or, while a spirit the
  // piece caught on its way lets the player choose the count, that count's button.
  void ThrowOrChoose(int count) {
    if (!MainProc()->m_bDieControl) return Throw(count);
    SeedThrow(count);
    m_Player.Click(POINT{kCountButtons.x + kCountButtonStep * (count - 1), kCountButtons.y});
  }

  // From the new game's board, the throws to the squares at the count: a rule for
  // each turn, so that a throw that a pop-up took is thrown again.
  void WalkTo(int count) {
    const std::vector<int> throws = ThrowsTo(count);
    ScriptedPlayer& p = m_Player;
    for (std::size_t i = 0; i < throws.size(); ++i) {
      const int turn = static_cast<int>(i), thrown = throws[i];
      p.Whenever([&p, turn] { return BoardWaits() && g_MainNpc.m_nBout == turn && p.TopAge() >= 4; },
                 [this, thrown] { ThrowOrChoose(thrown); });
    }
    m_nTurns = static_cast<int>(throws.size());
  }

  // The piece stands on a square of the kind at the count from the start.
  static void ExpectOn(int kind, int count) {
    const int place = support::PieceSquare(), squares = fixtures::kTestWorldRingSquares;
    EXPECT_TRUE(place == count % squares || place == (squares - count) % squares) << place;
    EXPECT_EQ(g_MainNpc.m_nCurGridType, kind) << "the type of the square stopped on";
  }

  // Steps: the board when the walk's turns are over.
  void BackOnTheBoard(std::function<void()> check = {}) {
    m_Player.Then("the board after the square", [this] { return BoardWaits() && g_MainNpc.m_nBout == m_nTurns; },
                  std::move(check));
  }

  // Runs the program to the script's end: every step done, no file missing.
  void Play() {
    m_app.RunMessageLoop();
    EXPECT_TRUE(m_Player.Finished()) << "after: " << m_Player.LastStep();
    EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
  }

 public:
  // The plays of the squares, each run to its end.
  void ShowAndLeave(const SquareCase& c, int count);
  void TalkToMotherAndLeave(const SquareCase& c, int count);
  void ReadTheTrainingPayment(const SquareCase& c, int count);
  void NameASquareToFlyTo(const SquareCase& c, int count);
  void AnswerTheFortuneTeller(const SquareCase& c, int count);
  void PlayTheCoinGame(const SquareCase& c, int count);
  void PlayTheRunGame(const SquareCase& c, int count);

 protected:
  ScriptedPlayer m_Player;
  int m_nTurns = 0;
};

// A square kind, its screen and how it is played: reached from the title by the
// throws, then shown and left, or played to its end.
struct SquareCase {
  const char* name;
  int kind;
  bool (*isScreen)(C_BaseWnd*);                 // its screens, which the standing rules leave alone
  bool (*shown)(ScriptedPlayer&);               // the screen, ready for input (shown and left)
  void (*leave)(ScriptedPlayer&);               // how it is left; none when the rules end it
  void (SquareRun::*play)(const SquareCase&, int count);
};

template <class Screen>
bool Is(C_BaseWnd* w) {
  return dynamic_cast<Screen*>(w) != nullptr;
}
bool NoScreen(C_BaseWnd*) { return false; }

template <class Screen>
bool ScreenUp(ScriptedPlayer& p) {
  return Top<Screen>() && p.TopAge() >= 4;
}
void LeaveWithEscape(ScriptedPlayer& p) { p.Key(DIK_ESCAPE); }
// The shop street's exits: their names stand in one row of the screen (the door's,
// found, gives it), and no exit hand shows in that row, over either name; then
// Escape. The room's name along its top is the name the board gave its square.
void ReadTheExitsAndLeave(ScriptedPlayer& p) {
  EXPECT_TRUE(support::FindCaption(RECT{0, 0, 800, 40}, fixtures::SquareKindName(4))) << "the room's name";
  const std::optional<RECT> door = support::FindCaption("Door");
  EXPECT_TRUE(door.has_value());
  if (door) {
    const plat::Surface& screen = *g_lpDD->GetBackBuffer();
    int handPixels = 0;
    for (const char* hand : fixtures::kRoomExitHands)
      for (int y = door->top; y < door->bottom; ++y)
        for (int x = 0; x < 800; ++x)
          handPixels += fixtures::ShowsColour(screen.Row(y)[x], screen.Format(), fixtures::AssetColour(hand));
    EXPECT_EQ(handPixels, 0) << "an exit hand over the exits' names";
  }
  p.Key(DIK_ESCAPE);
}

int SquareCount(int kind) {
  if (kind == 14) return fixtures::kTestWorldRingSquares;
  for (const fixtures::TestWorldSquare& s : fixtures::TestWorldSquares())
    if (s.kind == kind) return s.count;
  return -1;
}

void PrintTo(const SquareCase& c, std::ostream* os) { *os << c.name; }

// Each square that opens a screen of its own and is left: the throws reach it, its
// screen shows, and the player leaves it for the board; the work square of a pupil
// says its message.
void SquareRun::ShowAndLeave(const SquareCase& c, int count) {
  ScriptedPlayer& p = m_Player;
  p.Then(std::string("the screen: ") + c.name, [&c, &p] { return c.shown(p); }, [&c, &p, count] {
    ExpectOn(c.kind, count);
    if (c.leave) c.leave(p);
  });
  BackOnTheBoard([&c, count] { ExpectOn(c.kind, count); });
  Play();
}

// The home: the hand on its way out says that the way goes there; a click on the
// mother's corner walks the piece there and she speaks;
// her words show, without a file or text missing, and read on the talk box; a
// click ends her talk, and Escape leaves the home.
void SquareRun::TalkToMotherAndLeave(const SquareCase& c, int count) {
  ScriptedPlayer& p = m_Player;
  constexpr int kMotherArea = 6, kFirstHomeArea = 2;
  // The item records of her trade: what she asks five of, and what she gives.
  constexpr std::size_t kMotherWants = 10, kMotherGives = 19;
  p.Then("the home", [&p] { return RoomUp<CHomeGrid>(p); }, [&p, &c, count] {
    ExpectOn(c.kind, count);
    EXPECT_TRUE(support::FindCaption(fixtures::kRoomExitWord)) << "the hand on the way out";
    p.Click(support::RectMiddle(fixtures::kHomeAreas[kMotherArea - kFirstHomeArea]));
  });
  p.Then("the mother's talk", [&p] { return Top<CTalkDialog>() && p.TopAge() >= 2; }, [&p] {
    CTalkDialog& talk = *Top<CTalkDialog>();
    // She says what she asks five of, and what she gives for them, by the names the
    // world's items have.
    const std::string words = talk.GetRichText().GetText();
    for (const int item : {kMotherWants, kMotherGives}) {
      std::string name = g_ZR5Data.m_apUint.at(item)->m_strName;
      name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
      EXPECT_NE(words.find(name), std::string::npos) << words << " names " << name;
    }
    // The speech is written black where no colour of its own is given.
    const C_DXBitmap& speech = *talk.GetTextBitmap();
    const RECT at{speech.GetX(), speech.GetY(), speech.GetX() + speech.m_nWidth, speech.GetY() + speech.m_nHeight};
    EXPECT_GE(support::Contrast(RGB(0, 0, 0), support::GroundColour(at)), 4.5) << "her words";
    p.Click(kSquareRunNowhere);
  });
  p.Then("the home again", [&p] { return RoomUp<CHomeGrid>(p); }, [&p] { p.Key(DIK_ESCAPE); });
  BackOnTheBoard([&c, count] { ExpectOn(c.kind, count); });
  Play();
}

// The flight chooser: a click on a square of its view of the board (the home
// square's place in it) names the square's kind in words, as the board's square
// says it; Escape leaves.
void SquareRun::NameASquareToFlyTo(const SquareCase& c, int count) {
  ScriptedPlayer& p = m_Player;
  p.Then("the flight chooser", [&p] { return ScreenUp<CJumpDialog>(p); }, [&p, count] {
    ExpectOn(5, count);
    p.Click(kJumpHomeSquare);
  });
  p.Then("a square chosen", [&p] { return Top<CJumpDialog>() && Top<CJumpDialog>()->m_pChosenGrid && p.TopAge() >= 8; },
         [&p] {
           CJumpDialog& jump = *Top<CJumpDialog>();
           EXPECT_EQ(jump.m_txtName.GetText(), fixtures::SquareKindName(jump.m_pChosenGrid->m_nType));
           EXPECT_EQ(jump.m_txtName.GetText(), "Home");
           p.Key(DIK_ESCAPE);
         });
  BackOnTheBoard([&c, count] { ExpectOn(c.kind, count); });
  Play();
}

// Training: its numbers are named above them as the status bar names them, and so
// are its attribute buttons; its talk box names the trainer who speaks. The
// reputation button opens the payment, whose frame says what it is for and names
// its amount box (above it) and the chance it gives (left of it); its back button
// leaves it with nothing paid. Opened again, the most is paid and the training runs
// to its result: its gain of 100 reads whole, its word beside it, and a click
// leaves training.
void SquareRun::ReadTheTrainingPayment(const SquareCase&, int count) {
  ScriptedPlayer& p = m_Player;
  int money = -1;
  p.Then("the training", [&p] { return ScreenUp<C_Train_UI>(p); }, [&] {
    ExpectOn(20, count);
    ExpectEachNumberNamed(kTrainNumbers);
    for (const NamedNumber& button : kTrainButtons)
      EXPECT_TRUE(support::ReadsAs(button.number, button.name)) << button.name;
    support::TextLook speaker;
    speaker.height = 12;
    EXPECT_TRUE(support::FindText(kTrainSpeaker, fixtures::kTrainerName, speaker)) << "who speaks";
    money = g_MainNpc.m_nMoney;
    p.Click(kTrainReputation);
  });
  p.Then("the payment", [&p] { return ScreenUp<CSpendMoneyToTrain>(p); }, [&p] {
    CSpendMoneyToTrain& payment = *Top<CSpendMoneyToTrain>();
    EXPECT_TRUE(support::FindCaption(fixtures::kTrainPaymentTitle));
    const RECT amount = support::ShownRect(payment.GetEditor());
    EXPECT_TRUE(support::FindCaption(RECT{amount.left - 20, amount.top - 24, amount.right + 20, amount.top},
                                     fixtures::kTrainAmountLabel));
    const RECT chance = kTrainPaymentChance;
    EXPECT_EQ(payment.GetRateText(), "25%");
    EXPECT_TRUE(support::FindCaption(RECT{chance.left - 90, chance.top - 6, chance.left, chance.bottom + 6},
                                     fixtures::kTrainChanceLabel));
    p.Click(kTrainPaymentBack);
  });
  p.Then("the training after the payment", [&p] { return ScreenUp<C_Train_UI>(p); }, [&] {
    EXPECT_EQ(g_MainNpc.m_nMoney, money) << "nothing paid";
    // Savings enough for the most a training takes, which always wins: its gain
    // has three digits.
    g_MainNpc.m_nMoney = money = kTrainMostPaid;
    p.Click(kTrainReputation);
  });
  p.Then("the payment again", [&p] { return ScreenUp<CSpendMoneyToTrain>(p); }, [&p] {
    p.Click(kTrainPaymentMost);
  });
  p.Then("the most paid", [] { return Top<CSpendMoneyToTrain>() && Top<CSpendMoneyToTrain>()->GetAmount() > 0; },
         [&p] { p.Click(kTrainPaymentStart); });
  p.Then("the training's result", [&p] { return ScreenUp<C_Train_UI>(p) && Top<C_Train_UI>()->IsGainApplied(); },
         [&] {
           C_Train_UI& train = *Top<C_Train_UI>();
           EXPECT_EQ(g_MainNpc.m_nMoney, money - kTrainMostPaid) << "paid";
           EXPECT_TRUE(train.IsWin());
           EXPECT_EQ(support::ShownNumber(kTrainGain), 100) << "the gain whole";
           EXPECT_TRUE(support::FindCaption(kTrainGainWord, fixtures::kTrainGainWord)) << "the gain's word";
           p.Click(kSquareRunNowhere);
         });
  BackOnTheBoard([count] { ExpectOn(20, count); });
  Play();
}

// The fortune teller: her numbers are named above them as the status bar names
// them. A click ends the greeting, the first answer is chosen and a click more
// shows its result; the attribute changes play, each saying which attribute (by
// the status bar's name) goes which way, and reach the player, and the visit
// counts.
void SquareRun::AnswerTheFortuneTeller(const SquareCase&, int count) {
  ScriptedPlayer& p = m_Player;
  Attributes before{};
  C_Sprit_UI* teller = nullptr;
  p.Then("the fortune teller's greeting", [&p] { return ScreenUp<C_Sprit_UI>(p) && Top<C_Sprit_UI>()->IsGreeting(); },
         [&] {
           ExpectOn(3, count);
           ExpectEachNumberNamed(kFortuneNumbers);
           teller = Top<C_Sprit_UI>();
           before = PlayerAttributes();
           p.Click(POINT{500, 300});
         });
  p.Then("the question", [&] { return Top<C_Sprit_UI>() == teller && !teller->IsGreeting(); }, [&] {
    ASSERT_TRUE(teller->IsAnswerEnabled(0));
    for (int i = 0; i < teller->GetAnswerCount(); ++i)
      EXPECT_GE(support::TextContrast(teller->GetAnswerText(i)), 4.5) << "answer " << i;
    p.Click(support::RectMiddle(teller->GetAnswerRect(0)));
  });
  p.Then("the answer chosen", [&] { return Top<C_Sprit_UI>() == teller && teller->GetChosen() == 0; },
         [&] { p.Click(POINT{500, 300}); });
  // The answer's first change says in words which attribute goes which way.
  p.Then("the answer's change",
         [&p] {
           const auto* changes = Top<C_PlayPropertyAnimation>();
           return changes && changes->GetCurrentAnimation() && p.TopAge() >= 6;
         },
         [] {
           std::vector<std::string> names;
           for (const fixtures::BoardStatusLabel& label : fixtures::kBoardStatusLabels)
             for (const char* way : {" up", " down"}) names.push_back(std::string(label.text) + way);
           const RECT picture = support::ShownRect(*Top<C_PlayPropertyAnimation>()->GetCurrentAnimation());
           EXPECT_TRUE(support::ShownCaption(picture, names).has_value());
         });
  BackOnTheBoard([&] {
    ExpectOn(3, count);
    EXPECT_EQ(g_MainNpc.m_nSpiritVisits, 1);
    EXPECT_NE(PlayerAttributes(), before) << "the answer's changes";
  });
  Play();
}

// The coin game's runner pictures by the side it runs to.
constexpr int kRunnerLeft = 2, kRunnerRight = 3;

// What the runner shows reads the same in a mirror: its figure's pixels have their
// mirror images (but where a falling item covers a few), and no caption reads in
// its mirror image (a word in the picture, which would read backwards running the
// other way).
void ExpectTheRunnerReadsBothWays(const CSGame_1& game) {
  const struct_HSPRITE* runner = game.FindSprite(CSGame_1::ID_RUNNER);
  ASSERT_NE(runner, nullptr);
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  const int left = runner->nX >> 16, top = runner->nY >> 16, w = runner->wWidth, h = runner->wHeight;
  ASSERT_TRUE(left >= 0 && top >= 0 && left + w <= screen.Width() && top + h <= screen.Height());
  plat::Surface mirrored(w, h, screen.Format());
  int ink = 0, paired = 0;
  const auto isInk = [&screen](std::uint16_t pixel) {
    return fixtures::ShowsColour(pixel, screen.Format(), fixtures::kRunnerInk) ||
           fixtures::ShowsColour(pixel, screen.Format(), fixtures::kSuperRunnerInk);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint16_t here = screen.Row(top + y)[left + x], there = screen.Row(top + y)[left + w - 1 - x];
      mirrored.Row(y)[w - 1 - x] = here;
      if (!isInk(here)) continue;
      ++ink;
      paired += isInk(there);
    }
  EXPECT_GT(ink, w * h / 10) << "the runner's figure shows";
  EXPECT_GE(paired * 10, ink * 9) << "the figure is the same in a mirror";
  EXPECT_FALSE(support::FindCaption(mirrored, RECT{0, 0, w, h}, "You")) << "a word reads backwards";
}

// The game room: the coin game's area is clicked, the piece walks there and the
// game's intro is passed with Enter; the play is left alone to its end, whose
// screen turns the score into money (ten a point) and badges (one for twenty);
// Escape leaves the room for the board with the reward kept.
void SquareRun::PlayTheCoinGame(const SquareCase&, int count) {
  ScriptedPlayer& p = m_Player;
  int money = -1, badges = -1, score = -1;
  // The pointer comes into the way out from above, near its left side: the tip
  // that names it shows below the pointer, and the name on the floor still reads.
  const RECT exit = fixtures::kGameRoomAreas[kGameRoomExitArea];
  p.Then("the game room", [&p] { return RoomUp<CGameGrid>(p); }, [&] {
    ExpectOn(6, count);
    money = g_MainNpc.m_nMoney;
    badges = g_MainNpc.m_nExtraParam;
    p.Move(POINT{exit.left + 4, exit.top + 2});
  });
  p.Then("the way out's tip", [] { return g_FloatTip.IsVisible() && g_FloatTip.GetText() == "Exit"; }, [&] {
    EXPECT_TRUE(support::FindCaption(exit, "Exit")) << "the way out's name beside its tip";
    p.Click(support::RectMiddle(fixtures::kGameRoomAreas[kCoinGameArea]));
  });
  // On its way to the coin game and where it stops, the piece covers neither the
  // room's name nor the game's.
  int framesCovered = 0;
  const RECT coinArea = fixtures::kGameRoomAreas[kCoinGameArea];
  p.Whenever([&p] {
               const CFloatSprite* piece = g_FSGroup.GetAt(0);
               return Top<CGameGrid>() && piece && piece->m_nMoveMode == MOVE_PATH && p.TopAge() >= 2;
             },
             [&framesCovered, coinArea] {
               framesCovered +=
                   !support::FindCaption(RECT{0, 0, 800, 40}, "Game room") || !support::FindCaption(coinArea, "Coin catch");
             });
  p.Then("the coin game's intro", [&p] { return ScreenUp<CGamePrev>(p); }, [&p, &framesCovered] {
    EXPECT_EQ(framesCovered, 0) << "frames the piece covered a name";
    // How to play reads on the intro's picture, with no other text over it.
    constexpr POINT kField{80, 60};
    EXPECT_TRUE(support::FindCaption(RECT{kField.x, kField.y, kField.x + fixtures::kIntroWidth,
                                          kField.y + fixtures::kIntroHeight},
                                     fixtures::kCoinGameHelp));
    p.Key(DIK_RETURN);
  });
  // The runner runs left, then right: running right it shows the left-hand run
  // mirrored, which reads the same (a figure, no word that would read backwards).
  int framesFacing = 0;
  const auto facing = [&framesFacing](int side) {
    return [&framesFacing, side] {
      const CSGame_1* game = Top<CSGame_1>();
      const struct_HSPRITE* runner = game ? game->FindSprite(CSGame_1::ID_RUNNER) : nullptr;
      const bool shown = runner && (runner->pImage == &game->m_aflicRun[side] ||
                                    runner->pImage == &game->m_aflicSuperRun[side]);
      framesFacing = shown ? framesFacing + 1 : 0;
      return framesFacing >= 4;
    };
  };
  p.Then("the coin game", [&p] { return Top<CSGame_1>() && p.TopAge() >= 10; },
         [&p] { p.Hold(DIK_LEFT, true); });
  p.Then("the runner running left", facing(kRunnerLeft), [&p] {
    p.Hold(DIK_LEFT, false);
    p.Hold(DIK_RIGHT, true);
  });
  p.Then("the runner running right", facing(kRunnerRight), [&p] {
    ExpectTheRunnerReadsBothWays(*Top<CSGame_1>());
    p.Hold(DIK_RIGHT, false);
  });
  p.Then("the coin game's end", [&] {
    if (CSGame_1* game = Top<CSGame_1>()) score = game->m_nScore;
    return Top<CEndGame>() != nullptr;
  });
  p.Then("the game room again", [&p] { return RoomUp<CGameGrid>(p); }, [&] {
    EXPECT_EQ(g_MainNpc.m_nMoney, money + 10 * score) << score;
    EXPECT_EQ(g_MainNpc.m_nExtraParam, badges + score / 20) << score;
    p.Key(DIK_ESCAPE);
  });
  BackOnTheBoard([&] {
    ExpectOn(6, count);
    EXPECT_EQ(g_MainNpc.m_nMoney, money + 10 * score);
  });
  Play();
}

// The run game: a click shows its help and another starts the play; the runner held
// to the right picks up what lies on the ground and falls into the pit, which ends
// the game; the end screen shows each count times its factor and closes on a key once it has stood its time, and the
// pickups, tenfold, reach the player.
void SquareRun::PlayTheRunGame(const SquareCase&, int count) {
  ScriptedPlayer& p = m_Player;
  Attributes before{}, won{};
  CSonicGame* game = nullptr;
  p.Then("the run game", [&p] { return ScreenUp<CSonicGame>(p); }, [&] {
    ExpectOn(9, count);
    game = Top<CSonicGame>();
    before = PlayerAttributes();
    p.Click(POINT{400, 300});
  });
  p.Then("its help", [&] { return Top<CSonicGame>() == game && p.TopAge() >= 8; }, [&] { p.Click(POINT{400, 300}); });
  p.Then("the play", [&] { return Top<CSonicGame>() == game && game->GetState() == CSonicGame::STATE_PLAY; },
         [&] { p.Hold(DIK_RIGHT, true); });
  p.Then("the fall", [&] { return Top<CSonicGame>() == game && game->GetState() == CSonicGame::STATE_END; }, [&] {
    p.Hold(DIK_RIGHT, false);
    won = Attributes{10 * game->Slot(0).nCount, 10 * game->Slot(1).nCount, 10 * game->Slot(2).nCount,
                     10 * game->Slot(3).nCount, 10 * game->Slot(4).nCount};
    EXPECT_GT(game->Slot(0).nCount + game->Slot(4).nCount, 0) << "pickups on the way";
  });
  // The end's rows read "count x 10": a times sign between each count and the factor.
  int endShown = 0;
  p.Then("the end's rows",
         [&] { return game && Top<CSonicGame>() == game && game->GetState() == CSonicGame::STATE_END && ++endShown > 4; },
         [] {
           for (int row = 0; row < 5; ++row) {
             const int top = kRunEndRowsTop + kRunEndRowStep * row;
             EXPECT_TRUE(support::FindCaption(RECT{kRunEndTimesLeft, top, kRunEndFactorLeft, top + kRunEndRowStep}, "x"))
                 << "row " << row;
           }
         });
  // The end screen takes a key only after it has stood 200 frames: one every 40.
  int endFrames = 0;
  p.Whenever(
      [&] {
        return game && Top<CSonicGame>() == game && game->GetState() == CSonicGame::STATE_END && ++endFrames % 40 == 0;
      },
      [&] { p.Key(DIK_SPACE); });
  BackOnTheBoard([&] {
    ExpectOn(9, count);
    const Attributes after = PlayerAttributes();
    EXPECT_EQ(after, (Attributes{before.charm + won.charm, before.intelligence + won.intelligence,
                                 before.reputation + won.reputation, before.stamina + won.stamina,
                                 before.money + won.money}));
  });
  Play();
}

// The full job tree covers the board's status bar: each of the player's values it
// shows along its top stands under its name.
void ExpectTheFiguresNamed(C_List_Second_Dlg& jobs) {
  for (int k = 0; k < 5; ++k) {
    const RECT figure = support::ShownRect(jobs.Figure(k));
    const char* name = fixtures::kBoardStatusLabels[k].text;
    EXPECT_TRUE(support::FindCaption(RECT{figure.left - 12, figure.top - 22, figure.right + 12, figure.top}, name))
        << name << " over the figure " << k;
  }
}

bool HomeOrTalk(C_BaseWnd* top) { return Is<CHomeGrid>(top) || Is<CTalkDialog>(top); }
bool InTraining(C_BaseWnd* top) { return Is<C_Train_UI>(top) || Is<CSpendMoneyToTrain>(top); }
bool InTheGameRoom(C_BaseWnd* top) { return Is<CGameGrid>(top) || Is<CGamePrev>(top) || Is<CSGame_1>(top); }

const SquareCase kSquareCases[] = {
    {"ShopRoom", 4, Is<CShopGrid>, RoomUp<CShopGrid>, ReadTheExitsAndLeave, &SquareRun::ShowAndLeave},
    {"Training", 20, InTraining, nullptr, nullptr, &SquareRun::ReadTheTrainingPayment},
    {"JobList", 10, Is<C_List_Second_Dlg>, ScreenUp<C_List_Second_Dlg>,
     [](ScriptedPlayer& p) {
       ExpectTheFiguresNamed(*Top<C_List_Second_Dlg>());
       p.RightClick(kSquareRunNowhere);
     },
     &SquareRun::ShowAndLeave},
    {"WorkMessage", 19, NoScreen,
     [](ScriptedPlayer&) { return !ShownMessages().empty() && ShownMessages().back().text == "You worked hard today."; },
     nullptr, &SquareRun::ShowAndLeave},
    {"Jump", 5, Is<CJumpDialog>, ScreenUp<CJumpDialog>, LeaveWithEscape, &SquareRun::NameASquareToFlyTo},
    {"Home", 14, HomeOrTalk, nullptr, nullptr, &SquareRun::TalkToMotherAndLeave},
    {"FortuneTeller", 3, Is<C_Sprit_UI>, nullptr, nullptr, &SquareRun::AnswerTheFortuneTeller},
    {"GameRoomCoinGame", 6, InTheGameRoom, nullptr, nullptr, &SquareRun::PlayTheCoinGame},
    {"RunGame", 9, Is<CSonicGame>, nullptr, nullptr, &SquareRun::PlayTheRunGame},
};

// From the title, the seeded throws walk a new game's piece to a square of the
// kind, and its screen is shown and left or played to its end.
TEST_P(SquareRun, TheSquareIsReachedAndItsScreenPlayed) {
  const SquareCase& c = GetParam();
  const int count = SquareCount(c.kind);
  ASSERT_GT(count, 0);
  Start(c.isScreen);
  WalkTo(count);
  (this->*c.play)(c, count);
}

INSTANTIATE_TEST_SUITE_P(Squares, SquareRun, ::testing::ValuesIn(kSquareCases),
                         [](const ::testing::TestParamInfo<SquareCase>& info) { return std::string(info.param.name); });

// The shop clerk's board in a game folder without a picture it cannot be used or
// left without (its panel, its accept or its cancel button): a click on the clerk
// shows the missing-file box naming the picture, and the shop room stays on top,
// ready for input, until Escape leaves it.
class ClerkBoardWithoutItsPictures : public SquareRun {};

TEST_F(ClerkBoardWithoutItsPictures, TheBoardDoesNotOpenAndTheShopIsLeft) {
  for (const char* picture : {"uidata\\pvd\\risk_ui\\dikuang1.bmp", "uidata\\pvd\\risk_ui\\ICON-jieshourenwu.BMP",
                              "uidata\\pvd\\risk_ui\\icon-quxiao2.bmp"})
    RemoveWorldFile(picture);
  bool boardShown = false;
  Start([&boardShown](C_BaseWnd* w) {
    boardShown = boardShown || Is<CClerkBoard>(w);
    return Is<CShopGrid>(w) || Is<CClerkBoard>(w);
  });
  WalkTo(SquareCount(4));
  ScriptedPlayer& p = m_Player;
  p.Then("the shop", [&p] { return RoomUp<CShopGrid>(p); }, [&p] {
    plat::ClearMessageBoxLog();
    p.Click(support::PersonOnScreen(fixtures::kShopClerk));
  });
  p.Then("the shop after the clerk", [&p] { return !plat::MessageBoxLog().empty() && RoomUp<CShopGrid>(p); },
         [&p] {
           EXPECT_EQ(plat::MessageBoxLog().front(),
                     "The picture \"uidata\\pvd\\risk_ui\\dikuang1.bmp\" cannot be loaded: the screen that needs it "
                     "does not open.");
           p.Key(DIK_ESCAPE);
         });
  BackOnTheBoard();
  m_app.RunMessageLoop();
  EXPECT_TRUE(m_Player.Finished()) << "after: " << m_Player.LastStep();
  EXPECT_FALSE(boardShown);
}

}  // namespace

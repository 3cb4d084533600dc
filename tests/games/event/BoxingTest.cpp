// The boxing screens: the move reel on its own; the match "quanji" through the
// real event runner in the headless driver, with scripted keys, the toss seeded
// and the reels held still where a test needs given moves; the older boxing
// screen opened directly, with scripted clicks.
#include <array>
#include <cmath>

#include "EventGameTestSupport.h"
#include "engine/ImageList.h"
#include "fixtures/DuelGameArt.h"
#include "games/event/Boxing.h"
#include "games/event/NewBoxDlg.h"
#include "games/event/TigerMechine.h"

namespace {

using eventgametest::Centre;
using eventgametest::Top;

// Keyboard scan codes, passed to Key and to the reel's OnKeyUp as plain numbers.
constexpr int kBoxEnter = 28, kBoxSpace = 57, kBoxEscape = 1;

// The first n draws after seeding with `seed`; the generator is seeded again.
std::vector<int> BoxDraws(unsigned seed, int n) {
  // The second seeding puts the generator back at the start of the sequence, so code that draws
  // after this call gets the very values returned here.
  plat::srand(seed);
  std::vector<int> draws;
  for (int i = 0; i < n; ++i) draws.push_back(plat::rand());
  plat::srand(seed);
  return draws;
}

// Tries the seeds from 1 up and gives the first whose first n draws satisfy `wish`. When none
// fits, the failure is recorded but does not stop the test, which goes on with seed 1. The search
// itself reseeds the shared generator, so tests seed again at the moment the game is about to
// draw.
unsigned BoxSeedFor(int n, const std::function<bool(const std::vector<int>&)>& wish) {
  for (unsigned seed = 1; seed < 100000; ++seed)
    if (wish(BoxDraws(seed, n))) return seed;
  ADD_FAILURE() << "no seed fits";
  return 1;
}

// A pixel of a frame file may come out one step darker per channel.
bool BoxNear(std::uint16_t px, COLORREF c) {
  // The wanted colour is brought to the screen's 16-bit form first, then red (top 5 bits), green
  // (6) and blue (low 5) are compared separately. A difference of one step passes in either
  // direction; comparing the raw words would turn one step of red into a difference of 2048.
  const std::uint16_t want = plat::PixelFormat::Rgb565().FromColor(c);
  const auto close = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  return close(px >> 11, want >> 11) && close((px >> 5) & 63, (want >> 5) & 63) && close(px & 31, want & 31);
}

// An id that is not among the fixture's texts gives an empty string.
std::string BoxText(UINT id) {
  for (const auto& [n, text] : fixtures::BoxingTexts())
    if (n == id) return text;
  return {};
}

// Lets a test tell from one screen pixel which move's picture was drawn there.
COLORREF BoxMoveColour(int move) { return fixtures::ArtColour(BoxingMovePicture(move)); }

// Common ground of the boxing tests. The art files are written once per test suite, while the
// texts and switch names are added before each test, after the base SetUp has built the world they
// go into.
class BoxWorld : public eventgametest::GameWorld {
 protected:
  static void SetUpTestSuite() {
    GameWorld::SetUpTestSuite();
    fixtures::WriteArt(Folder(), fixtures::BoxingArt());
  }
  void SetUp() override {
    GameWorld::SetUp();
    support::AddResStrings(fixtures::BoxingTexts());
    for (const std::string& name : fixtures::BoxingSwitchNames()) g_aSwitchName.push_back(name);
  }
  // Adds a step to the script and returns at once; the key goes to the player when the running
  // game reaches that step. The scan code is captured by value because the step outlives this
  // call.
  void Key(int scanCode) {
    Do("key " + std::to_string(scanCode), [this, scanCode] { m_Player.Key(scanCode); });
  }
};

// ---------------------------------------------------------------------------
// The move reel

class ReelOwner : public C_BaseWnd {
 public:
  // Stands in for the boxing screen as the reel's parent: it keeps each message with its first
  // parameter instead of acting on it, so a test can look at what the reel reported.
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM*) override {
    notes.emplace_back(*pMsg, *pW);
    return 1;
  }
  std::vector<std::pair<UINT, WPARAM>> notes;
};

// One picture on a strip: `strip` is 0 or 1, `half` is 0 for the upper picture and 1 for the
// lower. Equality takes in all three fields, so the same move standing in two places counts as two
// pictures.
struct ReelPicture {
  int strip, half, move;
  bool operator==(const ReelPicture&) const = default;
};

// The strip pictures that cover the rows of the reel's window, top to bottom.
std::vector<ReelPicture> VisiblePictures(C_TigerMechine& reel) {
  // Walks the window's pixel rows and notes which strip half covers each one; a strip is 2h high
  // and holds two pictures. With h 10, the window's top at 100 and a strip at y 95, rows 100 to
  // 104 fall in its upper half and 105 to 109 in its lower, which gives two entries. A row that no
  // strip covers adds nothing.
  const int h = reel.GetMoveHeight(), top = reel.GetWindowCorner().y;
  std::vector<ReelPicture> shown;
  for (int row = top; row < top + h; ++row) {
    for (int s = 0; s < 2; ++s) {
      const int y = reel.m_aStrip[s].GetY();
      if (row < y || row >= y + 2 * h) continue;
      const int half = row < y + h ? 0 : 1;
      const ReelPicture p{s, half, reel.m_anContent[s][half]};
      if (shown.empty() || !(shown.back() == p)) shown.push_back(p);
    }
  }
  return shown;
}

// A reel without the boxing screen around it, moved by direct Update calls instead of the frame
// loop.
class MoveReel : public BoxWorld {
 protected:
  void SetUp() override {
    BoxWorld::SetUp();
    // Seeded before Create, so that whatever the reel draws at random comes out the same on every
    // run.
    plat::srand(3);
    m_Reel.Create(C_NewBoxDlg::kReelPlayer, &m_Owner, 98, 326);
    m_Reel.MoveTo(98, 326, FALSE);
  }
  // Advances the reel by n updates of 20 ms, which is n pixels while it runs. The time is set
  // afresh on each pass because Update gets a pointer to it.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      int ms = 20;
      m_Reel.Update(&ms);
    }
  }
  // The owner is declared before the reel and so is destroyed after it; the reel's parent stays
  // valid for the reel's whole life.
  ReelOwner m_Owner;
  C_TigerMechine m_Reel;
};

TEST_F(MoveReel, AReelThatIsNotRunningIgnoresSpaceAndDoesNotMove) {
  ASSERT_EQ(m_Reel.GetMoveHeight(), fixtures::kBoxMoveHeight);
  ASSERT_EQ(m_Reel.GetMoveWidth(), fixtures::kBoxMoveWidth);
  UINT space = kBoxSpace, enter = kBoxEnter, repeat = 0, flags = 0;
  Steps(40);
  // Halted through the flag and not through GetResult, which would also shift the strips to an
  // exact fit. The reel therefore stands wherever the 40 steps left it.
  m_Reel.m_bRunning = 0;
  const int y0 = m_Reel.m_aStrip[0].GetY(), y1 = m_Reel.m_aStrip[1].GetY(), move = m_Reel.GetCurrent();
  Steps(200);
  m_Reel.OnKeyUp(&space, &repeat, &flags);
  EXPECT_EQ(m_Reel.m_aStrip[0].GetY(), y0);
  EXPECT_EQ(m_Reel.m_aStrip[1].GetY(), y1);
  EXPECT_TRUE(m_Owner.notes.empty());
  // Running, one step every 20 ms, and Space tells the move and the reel's id.
  m_Reel.m_bRunning = 1;
  Steps(1);
  // Exactly one pixel: the 4000 ms of updates that passed while the reel stood still are not
  // caught up when it runs again.
  EXPECT_EQ(m_Reel.m_aStrip[0].GetY(), y0 - 1);
  m_Reel.OnKeyUp(&enter, &repeat, &flags);
  EXPECT_TRUE(m_Owner.notes.empty()) << "only Space stops it";
  m_Reel.OnKeyUp(&space, &repeat, &flags);
  ASSERT_EQ(m_Owner.notes.size(), 1u);
  EXPECT_EQ(m_Owner.notes[0].first, 1000u);
  // The move travels in the high word and the reel's id in the low word, so move 2 arrives as 2 *
  // 65536 plus the id. The receiver needs both, as one window owns two reels.
  EXPECT_EQ(m_Owner.notes[0].second, static_cast<WPARAM>(m_Reel.GetCurrent() << 16 | C_NewBoxDlg::kReelPlayer));
  EXPECT_NE(move, -1);
}

// Over several turns of both strips (a strip passes in 2h + 1 steps or so).
TEST_F(MoveReel, TheCurrentMoveIsAVisiblePictureTheLowerWhileTwoShow) {
  // Window and picture are both h rows high, so a single picture fills the window only at an exact
  // fit and two show at nearly every other step. The count at the end makes sure that the checks
  // for two pictures really ran, and did so for more than 8h of the 10h steps.
  const int h = m_Reel.GetMoveHeight();
  int twoShown = 0;
  for (int step = 1; step <= 10 * h; ++step) {
    Steps(1);
    const std::vector<ReelPicture> shown = VisiblePictures(m_Reel);
    ASSERT_FALSE(shown.empty()) << "step " << step;
    ASSERT_LE(shown.size(), 2u) << "step " << step;
    bool visible = false;
    for (const ReelPicture& p : shown) visible = visible || p.move == m_Reel.GetCurrent();
    EXPECT_TRUE(visible) << "step " << step;
    if (shown.size() == 2) {
      ++twoShown;
      EXPECT_EQ(m_Reel.GetCurrent(), shown[1].move) << "step " << step;
      // The snap fields must name the same picture as the current move, since a stop brings that
      // picture to the window's top. If they disagreed, the reel would report one move and show
      // another.
      EXPECT_EQ(m_Reel.m_nSnapStrip, shown[1].strip) << "step " << step;
      EXPECT_EQ(m_Reel.m_nSnapHalf, shown[1].half) << "step " << step;
    }
  }
  EXPECT_GT(twoShown, 8 * h);
}

// GetResult does three things here: it hands out the move, stops the reel and shifts the strips
// until the chosen picture fits. One step after an exact fit the window holds h - 1 rows of the
// old picture and one row of the next; the lower one is chosen, so the strips go up by the
// remaining h - 1 rows.
TEST_F(MoveReel, AfterStopAtTheChosenPictureFillsTheWindowExactly) {
  const int h = m_Reel.GetMoveHeight(), w = m_Reel.GetMoveWidth();
  const POINT corner = m_Reel.GetWindowCorner();
  plat::Surface& back = m_pDriver->BackBuffer();
  // Stops at the first step, on exact fits, one step either side of them, and
  // across refills of both strips; the reel rolls on from where it stopped.
  for (int steps : {1, 1, h - 2, 1, 1, 15, 2 * h - 18, 1, 1, 40, 33, 1, 70}) {
    Steps(steps);
    int move = -1;
    m_Reel.GetResult(&move);
    EXPECT_FALSE(m_Reel.IsRunning());
    EXPECT_EQ(move, m_Reel.GetCurrent());
    const std::vector<ReelPicture> shown = VisiblePictures(m_Reel);
    ASSERT_EQ(shown.size(), 1u) << "after " << steps;
    EXPECT_EQ(shown[0].move, move);
    // A picture in the lower half begins h rows below its strip's own top, hence the h * half.
    EXPECT_EQ(m_Reel.m_aStrip[shown[0].strip].GetY() + h * shown[0].half, corner.y) << "the picture's top";
    // Drawn: the window shows the move's picture to its edges and nothing outside.
    plat::Fill(back, nullptr, 0);
    AddDirtyRect(nullptr);
    m_Reel.Draw();
    // Two opposite corners of the window must carry the move's colour, while the pixels just above
    // and just below it must still hold the 0 of the fill. A strip is twice as high as the window,
    // so drawing without clipping would spill over.
    EXPECT_TRUE(BoxNear(back.Row(corner.y)[corner.x], BoxMoveColour(move)));
    EXPECT_TRUE(BoxNear(back.Row(corner.y + h - 1)[corner.x + w - 1], BoxMoveColour(move)));
    EXPECT_EQ(back.Row(corner.y - 1)[corner.x], 0);
    EXPECT_EQ(back.Row(corner.y + h)[corner.x], 0);
    Steps(5);
    EXPECT_EQ(VisiblePictures(m_Reel), shown) << "a stopped reel stands";
    // Started again from the exact fit, so each step count in the list is measured from an aligned
    // picture.
    m_Reel.m_bRunning = 1;
  }
}

// ---------------------------------------------------------------------------
// The match

// The toss: 0 the player wins it, 1 the opponent, 2 a tie; the bonus 0 attack,
// 1 defence. The seed whose first draws give them.
unsigned TossSeed(int result, int bonus) {
  // Each side's draw counts by its parity, and 0 beats 1. Draws of 4, 7 and 9 give mine 0 and
  // theirs 1, so the player wins, and 9 % 2 makes the bonus defence. On a tie the third draw is
  // ignored, and the `bonus` argument has no effect.
  return BoxSeedFor(3, [result, bonus](const std::vector<int>& d) {
    const int mine = d[0] % 2, theirs = d[1] % 2;
    const int r = mine == theirs ? 2 : mine;
    return r == result && (r == 2 || d[2] % 2 == bonus);
  });
}

// Won and lost bouts from the player's side, such as "1-0". The script uses it to tell one bout
// from the next.
std::string BoutRecord(const C_NewBoxDlg& b) { return std::to_string(b.m_nWon) + "-" + std::to_string(b.m_nLost); }

// A missing sprite gives null, so a comparison with a picture's address fails as an ordinary
// expectation instead of crashing the test.
C_BaseWnd* BoutSpritePicture(C_NewBoxDlg& b, int id) {
  struct_HSPRITE* s = b.FindSprite(id);
  return s ? s->pImage : nullptr;
}

// Runs whole matches. A test first queues its steps with the helpers below, in the order they
// should happen, and calls RunMatch last; the checks inside the steps run during the match.
class BoxMatch : public BoxWorld {
 protected:
  void SetUp() override {
    BoxWorld::SetUp();
    m_nExtraFrameMs = 30;  // fewer frames to the two seconds after each exchange
  }
  // Null while no bout is on top, for instance between two bouts; the conditions below test for
  // that before they read a field.
  static C_NewBoxDlg* Bout() { return Top<C_NewBoxDlg>(); }

  // Records each bout (its record when it begins) and that the cursor is off
  // while a bout is on.
  void RecordBouts() {
    // Runs on every frame, so a bout is noted only in its rules, before the toss is decided, and
    // only if its record differs from the last one noted. The many frames of one bout's rules thus
    // add a single "0-0".
    m_OnFrame = [this] {
      C_NewBoxDlg* b = Bout();
      if (!b) return;
      EXPECT_FALSE(m_pInput->IsMouseShown()) << "the cursor is hidden during a bout";
      if (b->m_nPhase == C_NewBoxDlg::PHASE_RULES && b->m_nToss < 0 &&
          (m_Bouts.empty() || m_Bouts.back() != BoutRecord(*b)))
        m_Bouts.push_back(BoutRecord(*b));
    };
  }
  void WhenPhase(int phase, std::function<void()> act = {}) {
    When(
        "phase " + std::to_string(phase), [phase] { return Bout() && Bout()->m_nPhase == phase; }, std::move(act));
  }
  // Waits for the start of the bout with this record and seeds there. The toss is drawn later,
  // after the Enter that leaves the rules, so the seed is in place in time and draws made before
  // the bout cannot shift it.
  void WhenBout(const std::string& record, unsigned tossSeed) {
    When(
        "bout " + record, [record] { return Bout() && Bout()->m_nPhase == 0 && BoutRecord(*Bout()) == record; },
        [tossSeed] { plat::srand(tossSeed); });
  }
  // A new bout led through the rules, the toss and the choosing to the fight;
  // unless `rolling` the reels hold still from the choosing on, so that a test
  // sets the moves.
  void ToFight(const std::string& record, unsigned tossSeed, bool rolling = false) {
    // The order follows the phases of a bout: each Enter is sent only once the phase it ends has
    // been reached, as a key sent earlier would act on the wrong phase.
    WhenBout(record, tossSeed);
    Key(kBoxEnter);
    WhenPhase(C_NewBoxDlg::PHASE_TOSS);
    Key(kBoxEnter);
    WhenPhase(C_NewBoxDlg::PHASE_CHOOSING, [rolling] {
      if (rolling) return;
      // The step time holds back the later steps and m_nTimeToStep the one already being counted;
      // 1 << 30 ms is over 12 days. The reels still count as running, so Space is accepted, but
      // they no longer roll and replace the moves a test has set.
      for (C_TigerMechine& reel : Bout()->m_aReel) {
        reel.SetStepTime(1 << 30);
        reel.m_nTimeToStep = 1 << 30;
      }
    });
    Key(kBoxEnter);
    WhenPhase(C_NewBoxDlg::PHASE_FIGHTING);
  }
  // The reels set to the moves, then Space; `check` sees the exchange.
  void Exchange(int playerMove, int opponentMove, std::function<void(C_NewBoxDlg&)> check) {
    // Waits for the reels first, because they stand still for two seconds after the previous
    // exchange and a Space sent then would find nothing to stop. Reel 0 is the player's and reel 1
    // the opponent's.
    When(
        "reels rolling", [] { return Bout() && Bout()->m_aReel[0].IsRunning(); },
        [playerMove, opponentMove] {
          Bout()->m_aReel[0].m_nCurrent = playerMove;
          Bout()->m_aReel[1].m_nCurrent = opponentMove;
        });
    Key(kBoxSpace);
    When(
        "exchanged", [] { return Bout() && !Bout()->m_aReel[0].IsRunning(); }, [check] { check(*Bout()); });
  }
  // A bout won at once: the opponent is set near the end and loses a clash.
  void QuickWin(const std::string& record) {
    // A tied toss leaves every factor at 1, so the clash of 0 against 1 costs the opponent 20,
    // exactly what is left.
    ToFight(record, TossSeed(2, 0));
    Do("opponent low", [] { Bout()->m_nOpponentHP = 20; });
    Exchange(0, 1, [](C_NewBoxDlg& b) { EXPECT_EQ(b.m_nOpponentHP, 0); });
  }
  // Call this after all steps are queued: it plays the match to its end and returns only then, so
  // expectations that follow it see the final switches and the full list of bouts.
  void RunMatch() {
    RecordBouts();
    RunGame("quanji");
    EXPECT_TRUE(m_pInput->IsMouseShown()) << "the cursor is back";
  }

  std::vector<std::string> m_Bouts;
};

// Unsteered: the rules, the toss, the choosing and the fight by three key
// releases while the reels roll from the choosing on; then Space stops both reels
// and the player's reel's message resolves the exchange of the two moves they show.
TEST_F(BoxMatch, ThreeKeyReleasesLeadToTheFightWhereSpaceStopsBothReels) {
  const unsigned seed = TossSeed(1, 0);  // the opponent wins the toss and attacks double
  int stripY = 0;
  WhenBout("0-0", seed);
  Do("rules", [] {
    C_NewBoxDlg& b = *Bout();
    for (int id = C_NewBoxDlg::ID_RULES_FIRST; id <= C_NewBoxDlg::ID_RULES_LAST; ++id)
      EXPECT_NE(b.FindSprite(id), nullptr) << id;
    EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_PLAYER), &b.m_aFighter[0][0]);
    EXPECT_EQ(b.FindSprite(C_NewBoxDlg::ID_TOSS_TEXT), nullptr);
    EXPECT_EQ(b.m_nLength, 1800000);
  });
  Key(kBoxEnter);
  WhenPhase(C_NewBoxDlg::PHASE_TOSS, [] {
    C_NewBoxDlg& b = *Bout();
    EXPECT_EQ(b.m_nToss, C_NewBoxDlg::TOSS_OPPONENT);
    EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_PLAYER_HAND), &b.m_aHand[1]) << "the fist";
    EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_OPPONENT_HAND), &b.m_aHand[0]) << "the open hand wins";
    EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_TOSS_MARK), &b.m_Ring);
    EXPECT_EQ(FixedToPixel(b.FindSprite(C_NewBoxDlg::ID_TOSS_MARK)->nX), 412);
    EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_TOSS_TEXT), &b.m_aTossText[1]);
    EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_BONUS), &b.m_aBonus[0]);
    EXPECT_EQ(b.m_nOpponentAttack, 2);
    // One product covers the other three factors: if one of them had been doubled it would not be
    // 1.
    EXPECT_EQ(b.m_nPlayerAttack * b.m_nPlayerDefence * b.m_nOpponentDefence, 1);
    EXPECT_EQ(b.FindSprite(C_NewBoxDlg::ID_RULES_FIRST), nullptr);
  });
  Key(kBoxEnter);
  WhenPhase(C_NewBoxDlg::PHASE_CHOOSING, [&stripY] {
    C_NewBoxDlg& b = *Bout();
    for (int id : {C_NewBoxDlg::ID_TOSS_TEXT, C_NewBoxDlg::ID_TOSS_VERDICT, C_NewBoxDlg::ID_BONUS})
      EXPECT_EQ(b.FindSprite(id), nullptr) << id;
    const struct_HSPRITE* bonus = b.FindSprite(C_NewBoxDlg::ID_WINNER_BONUS);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->pImage, &b.m_aBonus[0]);
    EXPECT_EQ(FixedToPixel(bonus->nX), 663) << "on the opponent's side";
    EXPECT_EQ(bonus->wLayer, SPRITE_LAYER_TOP);
    for (int id : {C_NewBoxDlg::ID_SELECT, C_NewBoxDlg::ID_SPACE, C_NewBoxDlg::ID_SPACE_HINT})
      EXPECT_NE(b.FindSprite(id), nullptr) << id;
    // Remembered to show later that the reels roll: the strips move up, so after the waits the
    // same strip must stand at a smaller y. The variable is captured by reference, which holds
    // because RunMatch runs in this same function.
    stripY = b.m_aReel[0].m_aStrip[0].GetY();
  });
  WaitFrames(20);
  Key(kBoxEnter);
  WhenPhase(C_NewBoxDlg::PHASE_FIGHTING);
  WaitFrames(10);
  Do("the fight", [&stripY] {
    C_NewBoxDlg& b = *Bout();
    EXPECT_LT(b.m_aReel[0].m_aStrip[0].GetY(), stripY) << "the reels roll";
    EXPECT_TRUE(b.m_aReel[0].IsRunning());
    EXPECT_EQ(b.m_nPlayerMove, -1) << "no exchange before Space";
  });
  Key(kBoxSpace);
  When(
      "exchanged", [] { return Bout() && !Bout()->m_aReel[0].IsRunning(); },
      [] {
        C_NewBoxDlg& b = *Bout();
        EXPECT_FALSE(b.m_aReel[1].IsRunning()) << "both reels stop";
        const int p = b.m_nPlayerMove, o = b.m_nOpponentMove;
        EXPECT_EQ(p, b.m_aReel[0].GetCurrent());
        EXPECT_EQ(o, b.m_aReel[1].GetCurrent());
        EXPECT_EQ(VisiblePictures(b.m_aReel[0]).size(), 1u);
        EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_PLAYER_MOVE), &b.m_aMove[p]);
        EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_OPPONENT_MOVE), &b.m_aMove[o]);
        EXPECT_NE(b.FindSprite(C_NewBoxDlg::ID_HP_FRAME), nullptr);
        EXPECT_EQ(b.FindSprite(C_NewBoxDlg::ID_SELECT), nullptr);
        EXPECT_EQ(b.FindSprite(C_NewBoxDlg::ID_SPACE_HINT), nullptr);
        // The cycle: the lower of two neighbouring moves wins, 3 wins over 0; the
        // opponent attacks double.
        const int d = std::abs(p - o);
        // The moves are whatever the reels happened to show, so the expected outcome is worked out
        // here. For 2 against 3, d is 1 and the lower move is the player's: the opponent loses 20.
        // For 0 against 3, d is 3 and the player does not hold the 3: the player loses 20 doubled,
        // 40. A distance of 0 or 2 is no clash.
        const bool clash = d == 1 || d == 3;
        const bool playerWins = clash && (d == 1 ? p < o : p == 3);
        EXPECT_EQ(b.m_nPlayerChange, clash && !playerWins ? -40 : 0) << p << " against " << o;
        EXPECT_EQ(b.m_nOpponentChange, playerWins ? -20 : 0) << p << " against " << o;
        EXPECT_EQ(b.m_aChangeLabel[0].GetText(), std::to_string(b.m_nPlayerChange));
        // Less than the full two seconds is asked for, because part of the time may have passed
        // before this step sees the reels at rest.
        EXPECT_GT(b.m_nCountdown, 1500) << "two seconds to the next exchange";
      });
  // Escape gives up the bout, which counts as lost; a second one in the next bout makes two losses
  // and ends the match.
  Key(kBoxEscape);
  WhenBout("0-1", seed);
  Key(kBoxEscape);
  RunMatch();
  EXPECT_EQ(m_Bouts, (std::vector<std::string>{"0-0", "0-1"}));
  EXPECT_EQ(Switch("quanji02"), 1);
  EXPECT_EQ(Switch("quanji01"), 0);
}

// Without a bonus every lost clash costs 20: the fifth ends the bout. Escape in
// the toss of the next bout gives that one up, and the match is lost.
TEST_F(BoxMatch, WithoutABonusTheFifthLostClashEndsTheBoutAndEscapeInTheTossLosesOne) {
  ToFight("0-0", TossSeed(2, 0));
  Do("a tie", [] {
    C_NewBoxDlg& b = *Bout();
    EXPECT_EQ(b.m_nToss, C_NewBoxDlg::TOSS_TIE);
    EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_TOSS_MARK), &b.m_Equals);
    EXPECT_EQ(b.FindSprite(C_NewBoxDlg::ID_WINNER_BONUS), nullptr);
    EXPECT_EQ(b.m_nPlayerAttack * b.m_nPlayerDefence * b.m_nOpponentAttack * b.m_nOpponentDefence, 1);
  });
  for (int i = 1; i <= 5; ++i) {
    // The player's points go 80, 60, 40, 20, 0. The first four clashes show the arrow and the
    // dazed pose; the fifth shows the bout's result in their place, with the player down.
    Exchange(1, 0, [i](C_NewBoxDlg& b) {  // 0 beats 1
      EXPECT_EQ(b.m_nPlayerChange, -20);
      EXPECT_EQ(b.m_nOpponentChange, 0);
      EXPECT_EQ(b.m_nPlayerHP, 100 - 20 * i);
      EXPECT_EQ(b.m_nOpponentHP, 100);
      const RECT& bar = b.m_aBar[0].GetArea();
      EXPECT_EQ(bar.right - bar.left, fixtures::kBoxBarWidth * (100 - 20 * i) / 100) << "clash " << i;
      if (i < 5) {
        EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_ARROW), &b.m_aArrow[0]) << "the opponent's arrow";
        EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_PLAYER), &b.m_aFighter[0][C_NewBoxDlg::POSE_DAZED]);
        EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_OPPONENT), &b.m_aFighter[1][C_NewBoxDlg::POSE_HITTING]);
        EXPECT_EQ(b.FindSprite(C_NewBoxDlg::ID_BOUT_END), nullptr);
        return;
      }
      EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_BOUT_RESULT), &b.m_aBoutResult[1]) << "lost";
      EXPECT_NE(b.FindSprite(C_NewBoxDlg::ID_BOUT_END), nullptr);
      for (int id : {C_NewBoxDlg::ID_HP_FRAME, C_NewBoxDlg::ID_PLAYER_MOVE, C_NewBoxDlg::ID_ARROW})
        EXPECT_EQ(b.FindSprite(id), nullptr) << id;
      EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_PLAYER), &b.m_aFighter[0][C_NewBoxDlg::POSE_DOWN]);
      EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_OPPONENT), &b.m_aFighter[1][C_NewBoxDlg::POSE_HITTING]);
    });
  }
  // The player wins this toss, which shows that Escape costs the bout even with the bonus in hand.
  WhenBout("0-1", TossSeed(0, 0));
  Do("the lost bout's lamp", [] {
    EXPECT_NE(Bout()->FindSprite(C_NewBoxDlg::ID_LOST_1), nullptr);
    EXPECT_EQ(Bout()->FindSprite(C_NewBoxDlg::ID_WON_1), nullptr);
  });
  Key(kBoxEnter);
  WhenPhase(C_NewBoxDlg::PHASE_TOSS);
  Key(kBoxEscape);
  RunMatch();
  EXPECT_EQ(m_Bouts, (std::vector<std::string>{"0-0", "0-1"}));
  EXPECT_EQ(Switch("quanji02"), 1);
  EXPECT_EQ(Switch("quanji01"), 0);
}

// The toss winner's attack bonus deals 40 a clash (three win the bout), the
// defence bonus takes 10 a lost one; two bouts won end the match.
TEST_F(BoxMatch, TheAttackBonusDeals40TheDefenceBonusTakes10AndTwoWonBoutsWin) {
  ToFight("0-0", TossSeed(0, 0));
  Do("attack", [] {
    EXPECT_EQ(Bout()->m_nPlayerAttack, 2);
    EXPECT_EQ(BoutSpritePicture(*Bout(), C_NewBoxDlg::ID_WINNER_BONUS), &Bout()->m_aBonus[0]);
  });
  // The opponent's points go 60, 20, 0: the third blow would lead to -20 and is held at 0.
  for (int i = 1; i <= 3; ++i) {
    Exchange(0, 1, [i](C_NewBoxDlg& b) {
      EXPECT_EQ(b.m_nOpponentChange, -40);
      EXPECT_EQ(b.m_nOpponentHP, std::max(0, 100 - 40 * i)) << "at 0, not below";
      if (i < 3) EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_ARROW), &b.m_aArrow[1]) << "the player's arrow";
      if (i == 3) EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_BOUT_RESULT), &b.m_aBoutResult[0]) << "won";
      if (i == 3) EXPECT_TRUE(IsRectEmpty(&b.m_aBar[1].GetVisibleRect())) << "an empty bar";
    });
  }
  // Bonus 1 is defence, which halves the loss from 20 to 10. It does not touch the player's own
  // blows, so the five clashes of 3 against 0 below still cost the opponent 20 each.
  ToFight("1-0", TossSeed(0, 1));
  Do("defence", [] {
    EXPECT_EQ(Bout()->m_nPlayerDefence, 2);
    EXPECT_EQ(BoutSpritePicture(*Bout(), C_NewBoxDlg::ID_WINNER_BONUS), &Bout()->m_aBonus[1]);
    EXPECT_NE(Bout()->FindSprite(C_NewBoxDlg::ID_WON_1), nullptr);
  });
  Exchange(2, 1, [](C_NewBoxDlg& b) {  // 1 beats 2
    EXPECT_EQ(b.m_nPlayerChange, -10);
    EXPECT_EQ(b.m_nPlayerHP, 90);
    EXPECT_EQ(b.m_aChangeLabel[0].GetText(), "-10");
  });
  for (int i = 1; i <= 5; ++i)
    Exchange(3, 0, [i](C_NewBoxDlg& b) { EXPECT_EQ(b.m_nOpponentHP, 100 - 20 * i) << "3 beats 0"; });
  RunMatch();
  EXPECT_EQ(m_Bouts, (std::vector<std::string>{"0-0", "1-0"})) << "two bouts";
  EXPECT_EQ(Switch("quanji01"), 1);
  EXPECT_EQ(Switch("quanji02"), 0);
}

TEST_F(BoxMatch, EqualAndOppositeMovesCostNothingAndBothFightersSweat) {
  ToFight("0-0", TossSeed(0, 0));  // the player attacks double: still nothing
  // Pairs at distance 0 or 2 in the cycle of four, in both directions; neither move beats the
  // other.
  const std::array<std::pair<int, int>, 5> pairs = {{{0, 0}, {2, 0}, {1, 3}, {3, 1}, {3, 3}}};
  for (const auto& [p, o] : pairs) {
    Exchange(p, o, [p = p, o = o](C_NewBoxDlg& b) {
      EXPECT_EQ(b.m_nPlayerChange, 0) << p << " against " << o;
      EXPECT_EQ(b.m_nOpponentChange, 0) << p << " against " << o;
      EXPECT_EQ(b.m_nPlayerHP + b.m_nOpponentHP, 200);
      EXPECT_EQ(b.FindSprite(C_NewBoxDlg::ID_ARROW), nullptr);
      EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_PLAYER_SWEAT), &b.m_aSweat[0]);
      EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_OPPONENT_SWEAT), &b.m_aSweat[1]);
      EXPECT_EQ(BoutSpritePicture(b, C_NewBoxDlg::ID_PLAYER), &b.m_aFighter[0][0]);
      EXPECT_EQ(b.m_aChangeLabel[1].GetText(), "0");
    });
  }
  When(
      "the next exchange", [] { return Bout() && Bout()->m_aReel[0].IsRunning(); },
      [] {
        EXPECT_EQ(Bout()->FindSprite(C_NewBoxDlg::ID_PLAYER_SWEAT), nullptr);
        EXPECT_EQ(Bout()->FindSprite(C_NewBoxDlg::ID_OPPONENT_SWEAT), nullptr);
      });
  Key(kBoxEscape);
  // The seed does not matter here, as Escape leaves the bout in the rules, before the toss is
  // drawn.
  WhenBout("0-1", 1);
  Key(kBoxEscape);
  RunMatch();
  EXPECT_EQ(Switch("quanji02"), 1);
}

// Won, given up, won: the record 1-1 is the one that needs a third bout, and that bout brings one
// side to two wins.
TEST_F(BoxMatch, ThreeBoutsAlwaysDecideTheMatch) {
  QuickWin("0-0");
  WhenBout("1-0", 1);
  Key(kBoxEscape);  // in the rules
  QuickWin("1-1");
  Do("the lamps of the record", [] {
    EXPECT_NE(Bout()->FindSprite(C_NewBoxDlg::ID_WON_1), nullptr);
    EXPECT_NE(Bout()->FindSprite(C_NewBoxDlg::ID_LOST_1), nullptr);
  });
  RunMatch();
  EXPECT_EQ(m_Bouts, (std::vector<std::string>{"0-0", "1-0", "1-1"}));
  EXPECT_EQ(Switch("quanji01"), 1);
  EXPECT_EQ(Switch("quanji02"), 0);
}

// ---------------------------------------------------------------------------
// The older boxing screen

class OldBoxing : public BoxWorld {
 protected:
  static CBoxing* Game() { return Top<CBoxing>(); }
  void WhenState(int state, std::function<void()> act = {}) {
    When(
        "state " + std::to_string(state), [state] { return Game() && Game()->GetState() == state; }, std::move(act));
  }
  // A click that moves the game on from its message states.
  void ClickAway() { Click(POINT{400, 30}); }
  // Runs the screen to its end with the board hidden beneath it, then shows the board again. The
  // steps must be queued before, since this returns only when the game has closed.
  int Run() {
    CBoxing game;
    game.Create(0, &m_Board, 0, 0);
    m_Board.Show(FALSE);
    const int result = game.DoModal();
    m_Board.Show(TRUE);
    return result;
  }
  // The seed whose first draw gives the opponent the move (1 to 4).
  static unsigned DrawSeed(int move) {
    // A draw of 7 gives 7 % 4 + 1 = 4, the opponent's move 4.
    return BoxSeedFor(1, [move](const std::vector<int>& d) { return d[0] % 4 + 1 == move; });
  }
};

// One row of the table: the two moves, where 0 means that the player gave none, what each side
// loses, and the fighters' pictures as bare names without folder or extension.
struct OldExchange {
  int mine, theirs;
  int myLoss, theirLoss;
  const char* myPicture;
  const char* theirPicture;
};

// Calls Exchange directly on a game that is not running. Equal moves cost both sides 20, 30, 10 or
// 40 for moves 1 to 4. Between neighbours the higher move wins, and 1 wins over 4; the loser then
// pays the larger of the two moves' amounts, so 3 against 2 costs 30 and not 10. Moves two apart
// cost nothing, and a missing answer costs the opponent's full amount.
TEST_F(OldBoxing, TheExchangeTable) {
  const OldExchange table[] = {
      {1, 1, 20, 20, "hit1", "hit2"},     {2, 2, 30, 30, "hit1", "hit2"},     {3, 3, 10, 10, "hit1", "hit2"},
      {4, 4, 40, 40, "hit1", "hit2"},     {2, 1, 0, 30, "hit1", "yun2"},      {1, 2, 30, 0, "yun1", "hit2"},
      {3, 2, 0, 30, "hit1", "yun2"},      {2, 3, 30, 0, "yun1", "hit2"},      {4, 3, 0, 40, "hit1", "yun2"},
      {3, 4, 40, 0, "yun1", "hit2"},      {1, 4, 0, 40, "hit1", "yun2"},      {4, 1, 40, 0, "yun1", "hit2"},
      {1, 3, 0, 0, "normal1", "normal2"}, {3, 1, 0, 0, "normal1", "normal2"}, {2, 4, 0, 0, "normal1", "normal2"},
      {4, 2, 0, 0, "normal1", "normal2"}, {0, 1, 20, 0, "yun1", "hit2"},      {0, 2, 30, 0, "yun1", "hit2"},
      {0, 3, 10, 0, "yun1", "hit2"},      {0, 4, 40, 0, "yun1", "hit2"},
  };
  CBoxing game;
  game.Create(0, &m_Board, 0, 0);
  const auto picture = [](const char* name) { return std::string("UIData\\zoq\\boxing\\") + name + ".tgl"; };
  for (const OldExchange& row : table) {
    // From 30 points a loss of 40 would go below zero, so the second start checks that the points
    // stop at 0.
    for (const int start : {100, 30}) {
      game.m_nPlayerHP = game.m_nOpponentHP = start;
      game.m_nPlayerMove = row.mine;
      game.m_nOpponentMove = row.theirs;
      // One game object serves all rows, so a sweat picture left visible by an earlier row has to
      // be hidden before the next is judged.
      for (C_DXTGA& sweat : game.m_aSweat) sweat.Show(FALSE);
      game.Exchange();
      const std::string what = std::to_string(row.mine) + " against " + std::to_string(row.theirs);
      const int mine = std::max(0, start - row.myLoss), theirs = std::max(0, start - row.theirLoss);
      EXPECT_EQ(game.m_nPlayerHP, mine) << what;
      EXPECT_EQ(game.m_nOpponentHP, theirs) << what;
      EXPECT_EQ(game.m_aFighter[0].GetFileName(), picture(row.myPicture)) << what;
      EXPECT_EQ(game.m_aFighter[1].GetFileName(), picture(row.theirPicture)) << what;
      EXPECT_EQ(game.m_aSweat[0].IsVisible() != 0, row.myLoss + row.theirLoss == 0) << what;
      RECT bar{};
      game.m_aBar[0].GetSrcRect(&bar);
      // The bar's full width is 216 and the division drops the fraction: 70 points give 15120 /
      // 100 = 151.
      EXPECT_EQ(bar.right, mine * 216 / 100) << what;
      game.m_aBar[1].GetSrcRect(&bar);
      EXPECT_EQ(bar.right, theirs * 216 / 100) << what;
    }
  }
}

// Real time: the opponent's move shows first; without an answer within the
// second the player takes its full blow. Two felled bouts lose the game.
TEST_F(OldBoxing, InRealTimeNoAnswerWithinTheSecondTakesTheFullBlow) {
  // Being constexpr, the value can be used inside the lambdas below without a capture.
  constexpr int theirs = 4;
  Click([] { return Centre(Game()->m_aModeButton[0]); });
  WhenState(55, [] { EXPECT_EQ(Game()->GetLabel().GetText(), BoxText(838)); });
  // Seeded before the click that starts the bout, because in this mode the opponent's move is
  // drawn without waiting for the player.
  Do("seed", [] { plat::srand(DrawSeed(theirs)); });
  ClickAway();
  WhenState(70, [] {
    CBoxing& g = *Game();
    EXPECT_EQ(g.m_aName[1].GetText(), BoxText(833 + theirs)) << "shown before the answer";
    EXPECT_EQ(g.m_aMoveButton[0].GetState(), C_DXButton::STATE_NORMAL);
    EXPECT_EQ(g.GetLabel().GetText(), "");
  });
  WhenState(35, [] {
    CBoxing& g = *Game();
    EXPECT_EQ(g.m_nPlayerHP, 60) << "the full blow of move 4";
    EXPECT_EQ(g.m_nOpponentHP, 100);
    EXPECT_EQ(g.m_nPlayerMove, 0);
    EXPECT_EQ(g.m_aFighter[0].GetFileName(), std::string("UIData\\zoq\\boxing\\yun1.tgl"));
    EXPECT_EQ(g.m_aMoveButton[0].GetState(), C_DXButton::STATE_DISABLED);
  });
  for (int bout = 1; bout <= 2; ++bout) {
    // With 10 points left, whichever move the opponent draws fells the player, as the weakest blow
    // is 10. The later draws therefore need no seed.
    WhenState(70, [] { Game()->m_nPlayerHP = 10; });
    WhenState(bout == 1 ? 105 : 110, [bout] {
      CBoxing& g = *Game();
      EXPECT_EQ(g.m_nLost, bout);
      EXPECT_EQ(g.m_nWon, 0);
      EXPECT_EQ(g.GetLabel().GetText(), BoxText(bout == 1 ? 840 : 842));
      EXPECT_EQ(Switch("quanji02"), bout == 2 ? 1 : 0) << "set as the second bout is lost";
      EXPECT_TRUE(g.GetStage().m_Push.IsVisible());
    });
    if (bout == 1) ClickAway();
  }
  ClickAway();
  // The result is 1 for a lost game as it is for a won one below, so the switches are what tells
  // the outcome.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Switch("quanji01"), 0);
}

// Equal moves hurt both: both may fall, and the bout is played again. Two won
// bouts then win the game, with their lamps lit.
TEST_F(OldBoxing, EqualMovesCanFellBothAndTheBoutIsReplayed) {
  Click([] { return Centre(Game()->m_aModeButton[1]); });
  WhenState(5, [] { EXPECT_EQ(Game()->GetLabel().GetText(), BoxText(839)); });
  ClickAway();
  WhenState(20, [] {
    // Both have exactly what an exchange of 1 against 1 costs. The seed is set before the click
    // because here the opponent's move is drawn after the player's choice.
    Game()->m_nPlayerHP = Game()->m_nOpponentHP = 20;
    plat::srand(DrawSeed(1));
  });
  Click([] { return Centre(Game()->m_aMoveButton[0]); });
  WhenState(35, [] {
    CBoxing& g = *Game();
    EXPECT_EQ(g.m_nPlayerHP + g.m_nOpponentHP, 0);
    EXPECT_EQ(g.m_aName[0].GetText(), BoxText(834));
    RECT bar{};
    g.m_aBar[1].GetSrcRect(&bar);
    EXPECT_EQ(bar.right, 0);
  });
  WhenState(105, [] {
    CBoxing& g = *Game();
    EXPECT_EQ(g.m_aFighter[0].GetFileName(), std::string("UIData\\zoq\\boxing\\dao1.tgl"));
    EXPECT_EQ(g.m_aFighter[1].GetFileName(), std::string("UIData\\zoq\\boxing\\dao2.tgl"));
    EXPECT_EQ(g.GetLabel().GetText(), BoxText(840));
    // The points are already back at 100 each for the replay, while the pictures still show both
    // fighters down.
    EXPECT_EQ(g.m_nPlayerHP + g.m_nOpponentHP, 200);
    EXPECT_EQ(g.m_nWon + g.m_nLost, 0) << "replayed";
  });
  for (int bout = 1; bout <= 2; ++bout) {
    ClickAway();
    WhenState(20, [] {
      // The opponent draws move 1 and the player's second button is move 2, which costs the
      // opponent 30 and fells it from 10.
      Game()->m_nOpponentHP = 10;
      plat::srand(DrawSeed(1));
    });
    Click([] { return Centre(Game()->m_aMoveButton[1]); });  // 2 beats 1
    WhenState(bout == 1 ? 105 : 110, [this, bout] {
      CBoxing& g = *Game();
      EXPECT_EQ(g.m_nWon, bout);
      EXPECT_EQ(g.GetLabel().GetText(), BoxText(bout == 1 ? 840 : 841));
      EXPECT_EQ(Switch("quanji01"), bout == 2 ? 1 : 0);
      // The lit lamp of one won bout at (265, 325); the first lamp stays unlit.
      EXPECT_TRUE(BoxNear(Pixel(270, 330), fixtures::ArtColour("UIData\\zoq\\guess\\victory.tgl")));
      if (bout == 1) EXPECT_TRUE(BoxNear(Pixel(220, 330), fixtures::ArtColour("UIData\\zoq\\guess\\light.tgl")));
    });
  }
  // Pixel reads the drawn screen, so a few frames pass before the first lamp is checked; when the
  // state changes, its lit picture may not have been drawn yet.
  WaitFrames(5);
  Do("both lamps",
     [this] { EXPECT_TRUE(BoxNear(Pixel(220, 330), fixtures::ArtColour("UIData\\zoq\\guess\\victory.tgl"))); });
  ClickAway();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Switch("quanji02"), 0);
}

}  // namespace

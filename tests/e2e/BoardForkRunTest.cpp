// The board's fork as a newcomer meets it: the real program started headless on
// the test world, a new game, and seeded throws round the ring in the first pass
// until the piece passes one of the two squares of the short cut across the ring's
// bottom corner. There the fork chooser shows its arrows on the screen, one for
// each way on (the ring's and the short cut's) and none back; the player takes the
// short cut, and the piece walks across it to the fork's other square.
#include <gtest/gtest.h>

#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "fixtures/SquaresWorld.h"
#include "map/DirChooseDlg.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

constexpr int kForkRunRing = fixtures::kTestWorldRingSquares;
// The throws from the start to a walk over a fork, by the squares counted from the
// start the way the piece goes: first onto the plain square three along; from there
// one way round the fork lies five further on, so a throw of eight passes it; the
// other way it lies ten on, and a throw of five stops on the job list square (left
// again with a right click) and a throw of six from there passes it.
struct ForkRoute {
  int from, count;
};
constexpr ForkRoute kForkRoute[] = {{0, 3}, {8, 6}};
// Frames a step may wait: the walks run inside one.
constexpr int kForkRunPatience = 6000;
// Once the board is made, each frame moves the clock this much further.
constexpr DWORD kForkRunFrameMs = 100;

bool IsForkSquare(int place) {
  return place == fixtures::kTestWorldForkSquares[0] || place == fixtures::kTestWorldForkSquares[1];
}

class BoardForkRun : public support::WorldRun {
 protected:
  BoardForkRun() { RunUntilClosed(); }

  // The next throw of the route from where the piece stands.
  void ThrowOn() {
    if (m_nWay == 0 && support::PieceSquare() != 0) m_nWay = support::PieceSquare() == kForkRoute[0].count ? 1 : -1;
    const int from = m_nWay == 0 ? 0 : support::SquaresAhead(m_nWay);
    // From the plain square the fork lies five on one way round, ten the other.
    const bool forkNear = IsForkSquare((support::PieceSquare() + 5 * m_nWay + kForkRunRing) % kForkRunRing);
    if (from == kForkRoute[0].count) return Throw(forkNear ? 8 : 5);
    for (const ForkRoute& step : kForkRoute)
      if (step.from == from) return Throw(step.count);
    ADD_FAILURE() << "no throw on from " << from << " squares past the start";
    m_bStuck = true;
  }

  // At the fork: its arrows on the screen, and the short cut taken (the way the
  // chooser offers that is not the ring's).
  void TakeTheShortCut(CDXDirChooseDlg& chooser) {
    m_nForkSeenAt = support::PieceSquare();
    EXPECT_TRUE(IsForkSquare(m_nForkSeenAt)) << "the chooser shows on square " << m_nForkSeenAt;
    EXPECT_TRUE(support::ForkWaysShown(chooser));
    const int ring = support::RingWayAtFork();
    EXPECT_GE(ring, 0) << "the chooser offers the way along the ring";
    int ways = 0, shortCut = -1;
    for (int dir = 0; dir < 4; ++dir) {
      if (!(chooser.GetMask() & (1 << dir))) continue;
      ++ways;
      if (dir != ring) shortCut = dir;
    }
    EXPECT_EQ(ways, 2) << "the ring's way on and the short cut's";
    ASSERT_GE(shortCut, 0);
    ASSERT_NE(chooser.GetButton(shortCut), nullptr);
    m_Player.Click(support::WindowMiddle(*chooser.GetButton(shortCut)));
  }

  ScriptedPlayer m_Player;
  int m_nWay = 0;  // 1 the way of the ring's order, -1 the other, 0 not known yet
  int m_nForkSeenAt = -1;
  bool m_bStuck = false;
};

TEST_F(BoardForkRun, TheChooserShowsAtTheForkAndTheShortCutTakesThePieceAcross) {
  ASSERT_TRUE(m_app.InitInstance());
  PlayOptions o = BoardWalkOptions(kForkRunFrameMs);
  o.keepToTheRing = false;  // the test answers the chooser itself
  ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kForkRunPatience, true);
  support::ClosePopups(p, [](C_BaseWnd*) { return Top<CDXDirChooseDlg>() != nullptr; }, true);
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  p.Whenever([this, &p] { return BoardWaits() && p.TopAge() >= 4 && !ThrowAwaited() && !m_bStuck; },
             [this] { ThrowOn(); });
  p.Then("the fork chooser", [&p] { return Top<CDXDirChooseDlg>() && p.TopAge() >= 2; },
         [this] { TakeTheShortCut(*Top<CDXDirChooseDlg>()); });
  p.Then("the piece across the short cut", [this] {
    const int other = m_nForkSeenAt == fixtures::kTestWorldForkSquares[0] ? fixtures::kTestWorldForkSquares[1]
                                                                           : fixtures::kTestWorldForkSquares[0];
    return support::PieceSquare() == other;
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_TRUE(IsForkSquare(m_nForkSeenAt)) << "the chooser met at a fork";
}

}  // namespace

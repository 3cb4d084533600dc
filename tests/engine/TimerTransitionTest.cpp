/*
 * Drives timers and scene transitions by hand and checks what comes out. The timer tests pass
 * elapsed milliseconds to Update and read the ticks that the owner window writes to a log. The
 * transition tests call Start with two pictures and a type number, then Step until it gives null.
 * Their fixture paints the source red and the target blue under a global 5-6-5 pixel format, so
 * results can be compared as plain 16-bit words.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/DXDialog.h"
#include "engine/DXTimer.h"
#include "engine/PixelFormat.h"
#include "engine/SceneTransition.h"
#include "support/WindowTestUtil.h"
#include "platform/Rand.h"
#include "platform/System.h"

using namespace wndtest;

namespace {

TEST(Timer, RepeatingTimerCarriesTheRemainder) {
  std::vector<std::string> log;
  RecWnd owner(log, "o");
  C_DXTimer t;
  EXPECT_TRUE(t.IsStopped());
  t.Create(0x10007, &owner, 1000, TRUE);
  int ms = 400;
  t.Update(&ms);
  t.Update(&ms);
  EXPECT_TRUE(log.empty());
  // The third 400 brings the sum to 1200, past the interval of 1000, so the tick takes 1000 off
  // and leaves 200.
  t.Update(&ms);
  EXPECT_EQ(log, std::vector<std::string>{"o:Timer 7"}) << "the id's low 16 bits";
  EXPECT_EQ(t.GetElapsed(), 200);

  // One update of two intervals ticks once; the next tick follows in a later update.
  log.clear();
  // 200 + 2500 = 2700 holds two intervals, but the single tick takes off just one and leaves 1700.
  // The update of 0 ms below then ticks on that stored time alone.
  ms = 2500;
  t.Update(&ms);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(t.GetElapsed(), 1700);
  ms = 0;
  t.Update(&ms);
  EXPECT_EQ(log.size(), 2u);
}

TEST(Timer, OneShotPauseAndStop) {
  std::vector<std::string> log;
  RecWnd owner(log, "o");
  C_DXTimer t;
  t.Create(1, &owner, 100, FALSE);
  int ms = 150;
  t.Update(&ms);
  t.Update(&ms);
  EXPECT_EQ(log.size(), 1u) << "a one-shot timer stops at its tick";
  EXPECT_TRUE(t.IsStopped());
  EXPECT_EQ(t.GetElapsed(), 0);

  // Start arms the stopped timer again without another Create, so the id and owner given there
  // still apply.
  t.Start(100, TRUE);
  ms = 60;
  t.Update(&ms);
  t.Pause();
  t.Update(&ms);
  EXPECT_EQ(t.GetElapsed(), 60) << "a paused timer keeps its time";
  t.Resume();
  // 60 + 40 is exactly 100: reaching the interval is enough for a tick. Had the paused update
  // counted, the time would already have stood at 120.
  ms = 40;
  t.Update(&ms);
  EXPECT_EQ(log.size(), 2u);

  t.Start(100, TRUE);
  ms = 90;
  t.Update(&ms);
  t.Stop();
  EXPECT_EQ(t.GetElapsed(), 0);
  // Were the 90 ms kept, the 20 ms below would make 110 and tick.
  t.Start(100, FALSE);
  ms = 20;
  t.Update(&ms);
  EXPECT_EQ(log.size(), 2u) << "Stop forgot the 90 ms";

  C_DXTimer orphan;
  orphan.Create(1, nullptr, 10, TRUE);
  ms = 20;
  orphan.Update(&ms);  // no notify window: nothing to call
}

TEST(Timer, AHiddenOwnerStillTicks) {
  std::vector<std::string> log;
  class Owner : public RecDialog {
   public:
    using RecDialog::RecDialog;
    // The timer has no clock of its own. It advances when its owner's Update runs, so a parent
    // that skipped hidden children would freeze it.
    void Update(int* ms) override { m_timer.Update(ms); }
    C_DXTimer m_timer;
  } owner(log, "o");
  C_DXDialog parent;
  parent.AddChild(&owner, FALSE);
  owner.m_timer.Create(3, &owner, 50, TRUE);
  owner.Show(FALSE);
  parent.Show(FALSE);
  int ms = 50;
  parent.Update(&ms);
  EXPECT_EQ(log, std::vector<std::string>{"o:Timer 3"});
}

// ---------------------------------------------------------------------------

class Transition : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pixel format is global, so it is saved here and put back in TearDown, or later tests
    // would run with these masks. It is set before the pictures are created and filled, which
    // makes red 0xF800 and blue 0x001F.
    m_saved = g_EnvironmentData;
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
    ASSERT_TRUE(m_src.CreateSurface(800, 600));
    ASSERT_TRUE(m_dst.CreateSurface(800, 600));
    m_src.Fill(RGB(255, 0, 0), nullptr, 0);
    m_dst.Fill(RGB(0, 0, 255), nullptr, 0);
  }
  void TearDown() override { g_EnvironmentData = m_saved; }

  // Steps to the end; returns the number of pictures and the last one shown.
  int Run(C_SceneTransition& t, C_DibBmp** last) {
    int n = 0;
    *last = nullptr;
    while (C_DibBmp* p = t.Step()) {
      *last = p;
      // Stops a transition that never ends: the count then comes back as 101, which matches no
      // expected number.
      if (++n > 100) break;
    }
    return n;
  }

  C_DibBmp m_src, m_dst;
  CEnvironmentData m_saved;
};

TEST_F(Transition, EachEffectShowsItsNumberOfPicturesAndStaysEnded) {
  // Indexed by type number; the cross-fade, type 3, has 32 pictures.
  const int pictures[] = {10, 10, 10, 32, 14, 9, 9, 14};
  for (int type = 0; type < 8; ++type) {
    C_SceneTransition t;
    t.Start(&m_src, &m_dst, type);
    C_DibBmp* last;
    EXPECT_EQ(Run(t, &last), pictures[type]) << type;
    EXPECT_EQ(t.Step(), nullptr) << type;
    EXPECT_EQ(t.Step(), nullptr) << type;
  }
  C_SceneTransition none;
  none.Start(&m_src, &m_dst, 9);
  EXPECT_EQ(none.Step(), nullptr);
}

TEST_F(Transition, EffectsThatRevealTheTargetEndOnIt) {
  const WORD blue = 0x001F;
  for (int type : {0, 1, 2, 3, 4}) {
    C_SceneTransition t;
    t.Start(&m_src, &m_dst, type);
    C_DibBmp* last;
    Run(t, &last);
    ASSERT_NE(last, nullptr);
    // Samples an 11 by 11 grid, rows 0 to 590 and columns 0 to 790, instead of all 480000 pixels.
    for (int y = 0; y < 600; y += 59)
      for (int x = 0; x < 800; x += 79) ASSERT_EQ(last->GetSurface()->Row(y)[x], blue) << type << " " << x << "," << y;
    // The types share m_dst, so an effect that left its source rectangle narrowed would spoil the
    // next one.
    const RECT* rc = m_dst.GetSrcRect();
    EXPECT_EQ(rc->right - rc->left, 800) << "the target's source rectangle is whole again";
    EXPECT_EQ(rc->bottom - rc->top, 600);
  }
  C_SceneTransition fade;
  fade.Start(&m_src, &m_dst, 3);
  C_DibBmp* last;
  Run(fade, &last);
  EXPECT_EQ(last, &m_dst) << "the cross-fade ends with the target picture itself";
}

TEST_F(Transition, CrossFadeBlendsAtFallingLevels) {
  C_SceneTransition t;
  t.Start(&m_src, &m_dst, 3);
  C_DibBmp* first = t.Step();
  // Red over blue at 30 of 32: red 31 * 30 >> 5 = 29, blue 31 * 2 >> 5 = 1.
  EXPECT_EQ(first->GetSurface()->Row(10)[10], (29 << 11) | 1);
}

TEST_F(Transition, SqueezeBandsTheSourceBetweenBlack) {
  C_SceneTransition t;
  t.Start(&m_src, &m_dst, 7);
  C_DibBmp* p = t.Step();
  // The first band covers rows 5 to 594, with five black rows above it and five below.
  EXPECT_EQ(p->GetSurface()->Row(4)[400], 0) << "black above the band";
  EXPECT_EQ(p->GetSurface()->Row(5)[400], 0xF800);
  EXPECT_EQ(p->GetSurface()->Row(594)[400], 0xF800);
  EXPECT_EQ(p->GetSurface()->Row(595)[400], 0);
}

TEST_F(Transition, RandomTypeIsOneOfTheFirstFive) {
  for (int i = 0; i < 20; ++i) {
    C_SceneTransition t;
    t.Start(&m_src, &m_dst, 8);
    EXPECT_GE(t.GetEffect(), 0);
    EXPECT_LE(t.GetEffect(), 4);
    EXPECT_NE(t.Step(), nullptr);
  }
}

// The random type reseeds the generator from the time of day as the platform gives
// it, so a run whose time is fixed draws the same afterwards, every time.
TEST_F(Transition, RandomTypeReseedsFromThePlatformsTime) {
  plat::SetFixedTime(1078031109);
  std::vector<int> runs[2];
  for (std::vector<int>& run : runs) {
    // Both runs start from the same seed, so their equality alone does not show a reseed. The
    // comparison with a generator seeded from the fixed time does.
    plat::srand(7);
    C_SceneTransition t;
    t.Start(&m_src, &m_dst, 8);
    // A braced list is evaluated left to right, so the two draws come in a fixed order and
    // continue from where Start left the generator.
    run = {t.GetEffect(), plat::rand(), plat::rand()};
  }
  plat::SetFixedTime(0);
  EXPECT_EQ(runs[0], runs[1]);
  plat::srand(1078031109);
  const int effect = plat::rand() % 5;
  EXPECT_EQ(runs[0], (std::vector<int>{effect, plat::rand(), plat::rand()}));
}

}  // namespace

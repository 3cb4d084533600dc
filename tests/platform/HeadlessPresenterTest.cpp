// The headless presenter's record of what it showed stays bounded over a long run
// and keeps the newest rectangles, which are what the tests read.
#include <gtest/gtest.h>

#include "platform/Surface.h"
#include "platform/headless/HeadlessPresenter.h"

namespace {

TEST(HeadlessPresenter, ALongRunKeepsOnlyTheLastShownRectangles) {
  plat::HeadlessPresenter screen;
  ASSERT_TRUE(screen.Open(64, 48, false));
  plat::Surface back(64, 48);
  const std::size_t frames = 3 * plat::HeadlessPresenter::kKeptRects;
  for (std::size_t f = 0; f < frames; ++f) {
    // Each frame changes one pixel, somewhere else than the frame before.
    const int x = static_cast<int>(f % 64);
    const RECT pixel{x, 0, x + 1, 1};
    plat::Fill(back, &pixel, static_cast<std::uint16_t>(f + 1));
    ASSERT_TRUE(screen.Present(back, pixel, pixel));
  }
  const std::vector<RECT> shown = screen.ShownRects(), changed = screen.ChangedRects();
  EXPECT_EQ(shown.size(), plat::HeadlessPresenter::kKeptRects);
  EXPECT_EQ(changed.size(), plat::HeadlessPresenter::kKeptRects);
  const int last = static_cast<int>((frames - 1) % 64);
  const RECT want{last, 0, last + 1, 1};
  EXPECT_TRUE(EqualRect(&shown.back(), &want)) << "the newest are kept";
  EXPECT_TRUE(EqualRect(&changed.back(), &want));

  screen.ClearShownRects();
  const RECT all{0, 0, 64, 48};
  plat::Fill(back, nullptr, 0x1234);
  ASSERT_TRUE(screen.Present(back, all, all));
  ASSERT_EQ(screen.ShownRects().size(), 1u);
  EXPECT_TRUE(EqualRect(&screen.ShownRects()[0], &all));
}

}  // namespace

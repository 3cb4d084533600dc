// The desktop's video starts once for the program's life: the desktop-size probe and
// the window share that start and nothing stops it before the program ends. An X
// server left with no client resets itself, and a window's connection made during
// the reset is refused: a probe that stopped video again left a server with no
// other client exactly then.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Desktop.h"
#include "platform/Presenter.h"
#include "support/DummyVideoDriver.h"

namespace {

using support::DummyVideoDriver;

TEST(DesktopVideoTest, TheSizeProbeAndTheWindowShareOneStartThatLastsToTheEnd) {
  DummyVideoDriver driver;
  plat::EndVideo();  // as at a program's start, whatever ran before in this process
  const int before = plat::VideoStarts();

  const plat::ScreenSize desktop = plat::DesktopSize(false);
  EXPECT_GT(desktop.width, 0);
  EXPECT_GT(desktop.height, 0);
  EXPECT_TRUE(plat::VideoRunning()) << "the probe stopped the video the window needs";
  {
    const std::unique_ptr<plat::Presenter> screen = plat::MakeDesktopPresenter();
    ASSERT_TRUE(screen->Open(800, 600, false)) << screen->OpenFailure();
    screen->Close();
    EXPECT_TRUE(plat::VideoRunning()) << "closing the window stopped the video";
    // The window again (as after a change of mode): the same start serves.
    ASSERT_TRUE(screen->Open(640, 480, false)) << screen->OpenFailure();
  }
  EXPECT_TRUE(plat::VideoRunning()) << "the presenter's end stopped the video";
  EXPECT_EQ(plat::VideoStarts() - before, 1);

  plat::EndVideo();
  EXPECT_FALSE(plat::VideoRunning()) << "the program's end stops it";
}

}  // namespace

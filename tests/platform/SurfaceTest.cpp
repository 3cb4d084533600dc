#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>

#include "platform/Bmp.h"
#include "platform/Desktop.h"
#include "platform/Presenter.h"
#include "platform/Surface.h"
#include "platform/sdl/SdlPresenter.h"
#include "support/DummyVideoDriver.h"

namespace {

// A surface whose pixel at (x, y) is 100 * y + x.
std::unique_ptr<plat::Surface> Numbered(int w, int h) {
  auto s = std::make_unique<plat::Surface>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->Row(y)[x] = (std::uint16_t)(100 * y + x);
  return s;
}

TEST(Surface, SizeLimitsAndStablePixels) {
  EXPECT_FALSE(plat::Surface(0, 10).Valid());
  EXPECT_FALSE(plat::Surface(10, -1).Valid());
  EXPECT_FALSE(plat::Surface(plat::Surface::kMaxSide + 1, 1).Valid());
  EXPECT_FALSE(plat::Surface(plat::Surface::kMaxSide, plat::Surface::kMaxSide).Valid());  // beyond the pixel limit
  plat::Surface s(3, 2);
  ASSERT_TRUE(s.Valid());
  EXPECT_GE(s.Pitch(), 6);
  EXPECT_EQ(s.Row(1)[2], 0) << "new surfaces are black";
  const plat::SurfaceDC dc = s.GetDC();
  EXPECT_EQ(dc.pixels, s.Pixels());
  EXPECT_EQ(dc.pitch, s.Pitch());
  EXPECT_EQ(dc.clip.right, 3);
}

TEST(Surface, BlitClipsOnEverySide) {
  auto src = Numbered(4, 4);
  struct Case {
    int x, y;
    RECT srcRect;
    int dx, dy;  // a destination pixel that must hold...
    std::uint16_t want;  // ...this source pixel
  } cases[] = {
      {-2, -1, {0, 0, 4, 4}, 0, 0, 102},   // cut left and top
      {4, 3, {0, 0, 4, 4}, 5, 4, 101},     // cut right and bottom
      {1, 1, {-3, -3, 2, 2}, 4, 4, 0},     // a source rectangle reaching outside its surface
  };
  for (const Case& c : cases) {
    plat::Surface dst(6, 5);
    EXPECT_TRUE(plat::Blit(dst, c.x, c.y, *src, c.srcRect));
    EXPECT_EQ(dst.Row(c.dy)[c.dx], c.want) << c.x << "," << c.y;
  }
  plat::Surface dst(6, 5);
  EXPECT_FALSE(plat::Blit(dst, 6, 0, *src, src->Bounds()));
  EXPECT_FALSE(plat::Blit(dst, -4, 0, *src, src->Bounds()));
  const RECT clip{2, 2, 3, 3};
  EXPECT_TRUE(plat::Blit(dst, 0, 0, *src, src->Bounds(), plat::kBlitPlain, &clip));
  EXPECT_EQ(dst.Row(2)[2], 202);
  EXPECT_EQ(dst.Row(1)[1], 0);
}

TEST(Surface, KeyedMirroredAndOverlapping) {
  auto src = Numbered(4, 2);
  src->SetColorKey(101);
  plat::Surface dst(4, 2);
  plat::Fill(dst, nullptr, 7);
  plat::Blit(dst, 0, 0, *src, src->Bounds(), plat::kBlitKeyed);
  EXPECT_EQ(dst.Row(1)[1], 7);
  EXPECT_EQ(dst.Row(1)[2], 102);

  plat::Surface m(5, 2);
  const RECT part{1, 0, 4, 2};
  plat::Blit(m, -1, 0, *src, part, plat::kBlitMirrored);  // columns 3, 2, 1 with the first cut off
  EXPECT_EQ(m.Row(0)[0], 2);
  EXPECT_EQ(m.Row(0)[1], 1);
  EXPECT_EQ(m.Row(0)[2], 0) << "nothing beyond the mirrored part";
  plat::Blit(m, 3, 0, *src, part, plat::kBlitMirrored | plat::kBlitKeyed);
  EXPECT_EQ(m.Row(1)[3], 103);
  EXPECT_EQ(m.Row(1)[4], 102);

  // A copy within one surface that moves down does not smear.
  auto same = Numbered(3, 4);
  plat::Blit(*same, 0, 1, *same, RECT{0, 0, 3, 3});
  EXPECT_EQ(same->Row(1)[0], 0);
  EXPECT_EQ(same->Row(3)[2], 202);
}

TEST(Surface, StretchIsNearestNeighbour) {
  auto src = Numbered(2, 2);
  plat::Surface dst(5, 5);
  EXPECT_TRUE(plat::StretchBlit(dst, RECT{0, 0, 4, 4}, *src, src->Bounds()));
  EXPECT_EQ(dst.Row(0)[1], 0);
  EXPECT_EQ(dst.Row(1)[2], 1);
  EXPECT_EQ(dst.Row(3)[3], 101);
  EXPECT_EQ(dst.Row(4)[4], 0);
  EXPECT_TRUE(plat::StretchBlit(dst, RECT{3, 3, 9, 9}, *src, src->Bounds(), plat::kBlitMirrored));
  EXPECT_EQ(dst.Row(3)[3], 1) << "clipped to the destination, mirrored";
  EXPECT_FALSE(plat::StretchBlit(dst, RECT{0, 0, 4, 4}, *src, RECT{0, 0, 3, 3})) << "source outside its surface";
}

TEST(Surface, FillIsClipped) {
  plat::Surface s(4, 4);
  const RECT rc{2, -5, 10, 2};
  EXPECT_TRUE(plat::Fill(s, &rc, 9));
  EXPECT_EQ(s.Row(1)[3], 9);
  EXPECT_EQ(s.Row(2)[3], 0);
  EXPECT_EQ(s.Row(0)[1], 0);
}

TEST(Presenter, ScalingByWholeFactorsOrKeepingTheAspect) {
  struct Case {
    int winW, winH;
    RECT want;
  } cases[] = {
      {800, 600, {0, 0, 800, 600}},
      {1920, 1080, {560, 240, 1360, 840}},   // 1 whole time fits, centred
      {1600, 1200, {0, 0, 1600, 1200}},
      {2000, 1300, {200, 50, 1800, 1250}},
      {400, 600, {0, 150, 400, 450}},        // too small: shrunk, aspect kept
      {800, 300, {200, 0, 600, 300}},
  };
  for (const Case& c : cases) {
    const RECT r = plat::ScaledRect(c.winW, c.winH, 800, 600);
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.winW << "x" << c.winH << ": " << r.left << "," << r.top << ","
                                        << r.right << "," << r.bottom;
  }
}

// The cursor is placed through the inverse of the mapping that reads it: a screen
// point goes to the middle of the window area that shows it, and reads back as
// the same point wherever the picture is shown at least whole.
TEST(Presenter, ScreenPointsMapToTheWindowAndBack) {
  struct Case {
    const char* what;
    plat::WindowPlacement p;
    POINT screen, window;
  } cases[] = {
      {"same size", {800, 600, 800, 600, 800, 600, {0, 0, 800, 600}}, {100, 50}, {100, 50}},
      {"twice", {1600, 1200, 1600, 1200, 800, 600, {0, 0, 1600, 1200}}, {100, 50}, {201, 101}},
      {"centred", {1920, 1080, 1920, 1080, 800, 600, {560, 240, 1360, 840}}, {799, 599}, {1359, 839}},
      {"high density", {800, 600, 1600, 1200, 800, 600, {0, 0, 1600, 1200}}, {100, 50}, {100, 50}},
      {"three times, high density", {1200, 900, 2400, 1800, 800, 600, {0, 0, 2400, 1800}}, {7, 3}, {11, 5}},
  };
  for (const Case& c : cases) {
    const POINT w = plat::PictureToWindowPoint(c.p, c.screen.x, c.screen.y);
    EXPECT_EQ(w.x, c.window.x) << c.what;
    EXPECT_EQ(w.y, c.window.y) << c.what;
    for (const POINT s : {c.screen, POINT{0, 0}, POINT{799, 599}, POINT{333, 444}}) {
      const POINT back = plat::WindowPointToPicture(c.p, plat::PictureToWindowPoint(c.p, s.x, s.y).x,
                                                    plat::PictureToWindowPoint(c.p, s.x, s.y).y);
      EXPECT_EQ(back.x, s.x) << c.what;
      EXPECT_EQ(back.y, s.y) << c.what;
    }
  }
  // A shrunk picture loses detail but stays within a pixel.
  const plat::WindowPlacement half{400, 300, 400, 300, 800, 600, {0, 0, 400, 300}};
  const POINT w = plat::PictureToWindowPoint(half, 101, 51);
  const POINT back = plat::WindowPointToPicture(half, w.x, w.y);
  EXPECT_LE(std::abs(back.x - 101), 1);
  EXPECT_LE(std::abs(back.y - 51), 1);
}

TEST(Presenter, DesktopPresenterOpensAWindowAndPresents) {
  // No display is needed: SDL's dummy video driver unless one is chosen.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto p = plat::MakeDesktopPresenter();
  if (!p->Open(800, 600, false)) GTEST_SKIP() << "no video driver";
  plat::Surface back(800, 600);
  plat::Fill(back, nullptr, 0xF800);
  EXPECT_TRUE(p->Present(back, RECT{10, 10, 20, 20}, RECT{10, 10, 20, 20}));
  EXPECT_FALSE(p->PumpEvents().closed);
  auto frame = p->Capture();
  EXPECT_EQ(frame->Row(15)[15], 0xF800);
  EXPECT_EQ(frame->Row(5)[5], 0);
  const POINT w = p->ScreenToWindow(123, 456);
  const POINT s = p->WindowToScreen(w.x, w.y);
  EXPECT_EQ(s.x, 123);
  EXPECT_EQ(s.y, 456);
  p->Close();
}

// A window manager may change the window's size at any time. Until the picture is
// drawn for the new size, the pointer meets it where it still shows; the next event
// pump draws it anew, and the pointer follows: the two never disagree.
TEST(Presenter, ThePointerMeetsThePictureWhereItIsDrawnWhenTheWindowChangesSize) {
  support::DummyVideoDriver driver;
  const std::unique_ptr<plat::Presenter> screen = plat::MakeDesktopPresenter();
  ASSERT_TRUE(screen->Open(800, 600, false)) << screen->OpenFailure();
  SDL_Window* window = static_cast<plat::sdl::SdlPresenter&>(*screen).Window();
  const auto expectMapping = [&](POINT windowPoint, POINT picturePoint, const char* what) {
    const POINT p = screen->WindowToScreen(windowPoint.x, windowPoint.y);
    EXPECT_EQ(p.x, picturePoint.x) << what;
    EXPECT_EQ(p.y, picturePoint.y) << what;
    const POINT w = screen->ScreenToWindow(picturePoint.x, picturePoint.y);
    EXPECT_EQ(w.x, windowPoint.x) << what;
    EXPECT_EQ(w.y, windowPoint.y) << what;
  };
  expectMapping({400, 300}, {400, 300}, "as opened");

  SDL_SetWindowSize(window, 1600, 1200);
  expectMapping({400, 300}, {400, 300}, "made larger, not yet drawn again");
  screen->PumpEvents();
  expectMapping({801, 601}, {400, 300}, "drawn twice as large");

  SDL_SetWindowSize(window, 1000, 700);
  expectMapping({801, 601}, {400, 300}, "made smaller, not yet drawn again");
  screen->PumpEvents();
  expectMapping({500, 350}, {400, 300}, "drawn whole, centred");
  screen->Close();
}

// A window that cannot open says why in the display library's own words: here a
// video driver that does not exist; a later open that succeeds forgets it.
TEST(Presenter, DesktopPresenterThatCannotOpenSaysWhy) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string kept = old ? old : "";
  setenv("SDL_VIDEODRIVER", "nonexistent", 1);
  plat::EndVideo();  // video starts once for a program: here it starts on the driver asked for
  auto p = plat::MakeDesktopPresenter();
  const bool opened = p->Open(800, 600, false);
  const std::string why = p->OpenFailure();
  p->Close();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const bool reopened = p->Open(800, 600, false);
  const std::string after = p->OpenFailure();
  p->Close();
  plat::EndVideo();
  if (old) setenv("SDL_VIDEODRIVER", kept.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(opened);
  EXPECT_NE(why.find("nonexistent"), std::string::npos) << why;
  if (reopened) EXPECT_EQ(after, "");
}

TEST(Bmp, EncodedFramesDecodeToTheSamePixels) {
  auto s = Numbered(3, 2);
  const auto bytes = plat::EncodeBmp16(*s);
  plat::DibInfo info;
  const std::uint8_t *hdr, *bits;
  std::size_t hdrSize, bitsSize;
  ASSERT_EQ(plat::ParseBmpFile(bytes.data(), bytes.size(), info, hdr, hdrSize, bits, bitsSize), plat::BmpStatus::Ok);
  plat::Surface back(3, 2);
  ASSERT_EQ(plat::DecodeDibRows(info, bits, bitsSize, back), plat::BmpStatus::Ok);
  EXPECT_EQ(back.Row(1)[2], 102);
  EXPECT_EQ(back.Row(0)[1], 1);
}

}  // namespace

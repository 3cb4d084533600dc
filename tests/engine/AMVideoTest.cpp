#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundTestUtil.h"
#include "engine/AMVideo.h"
#include "engine/DirectDraw.h"
#include "fixtures/AviWriter.h"
#include "platform/Clock.h"
#include "platform/System.h"

namespace {

constexpr COLORREF kColours[5] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x00FFFF};

class Video : public soundtest::SoundWorld {
 protected:
  void SetUp() override {
    if (!plat::VideoStream::Supported()) GTEST_SKIP() << "this build decodes no video";
  }
  // Five frames of 100 ms, each of its own colour, over half a second of a steady level.
  std::string FiveFrames() {
    fixtures::AviLayout l;
    for (COLORREF c : kColours) l.frames.push_back(fixtures::SolidFrame(l.width, l.height, c));
    l.audio.assign(11025, 3000);
    return Write("avi/five.avi", fixtures::WriteAvi(l));
  }
  std::uint16_t ScreenPixel(int x, int y) { return m_driver.CapturePrimary()->Row(y)[x]; }
  static std::uint16_t Pixel(COLORREF c) { return plat::PixelFormat::Rgb565().FromColor(c); }
  void Attach(C_AMVideo& v) { v.SetDirectDraw(g_lpDD, g_lpDD->m_lpddsPrimary, g_lpDD->GetBackBuffer()); }
};

// The loop the game's video routine runs: poll, update, draw onto the screen.
TEST_F(Video, AShortVideoPlaysToItsEndOnTheScreenWithItsSoundMixed) {
  C_AMVideo video;
  Attach(video);
  video.Open(FiveFrames().c_str(), 2, TRUE);
  ASSERT_TRUE(video.IsOpen());
  EXPECT_EQ(video.GetWidth(), 32);
  EXPECT_EQ(video.GetHeight(), 24);
  EXPECT_EQ(video.GetFrameTime(), 1000000);
  EXPECT_EQ(video.GetDuration(), 5000000);
  video.SetPosition(100, 50);
  video.Seek(0);
  TakeStereo();
  const DWORD start = GetTickCount();
  std::vector<std::uint16_t> shown;
  int passes = 0;
  while (video.IsPlaying() && passes < 50) {
    int t = 10;
    video.Update(&t);
    if (!video.IsPlaying()) break;
    EXPECT_TRUE(video.DrawTo(g_lpDD->m_lpddsPrimary));
    shown.push_back(ScreenPixel(110, 60));
    ++passes;
  }
  // The seek put the first frame into the sample; every later frame was on the
  // screen in turn, each when its time came.
  std::vector<std::uint16_t> want;
  for (int i = 1; i < 5; ++i) want.push_back(Pixel(kColours[i]));
  EXPECT_EQ(shown, want);
  EXPECT_EQ(GetTickCount() - start, 400u);
  EXPECT_EQ(ScreenPixel(99, 60), 0);  // only the video's own rectangle
  EXPECT_EQ(video.GetPosition(), 4000000);
  // The sound went through the mixer at its level (22050 Hz raised to the mix rate).
  const std::vector<std::int16_t> sound = TakeStereo();
  ASSERT_EQ(sound.size(), 400u * 441 / 10 * 2);
  EXPECT_EQ(std::count(sound.begin(), sound.end(), 3000), (long)sound.size());
}

TEST_F(Video, ShowModeOneStretchesIntoTheCentred640By480Rectangle) {
  fixtures::AviLayout l;
  l.width = 320;
  l.height = 240;
  l.frames.push_back(fixtures::SplitFrame(320, 240, 0x0000FF, 0xFF0000));
  l.frames.push_back(fixtures::SplitFrame(320, 240, 0x00FF00, 0xFF0000));
  C_AMVideo video;
  Attach(video);
  video.Open(Write("wide.avi", fixtures::WriteAvi(l)).c_str(), 1, FALSE);
  ASSERT_TRUE(video.IsOpen());
  EXPECT_FALSE(video.IsPlaying());
  const RECT& d = video.GetDestRect();
  EXPECT_EQ(d.left, 80);
  EXPECT_EQ(d.top, 60);
  EXPECT_EQ(d.right, 720);
  EXPECT_EQ(d.bottom, 540);
  plat::Fill(*g_lpDD->GetBackBuffer(), nullptr, 0);
  EXPECT_EQ(video.Draw(), DD_OK);
  const plat::Surface& back = *g_lpDD->GetBackBuffer();
  EXPECT_EQ(back.Row(61)[81], Pixel(0x0000FF));   // the first frame's top half, the right way up
  EXPECT_EQ(back.Row(538)[718], Pixel(0xFF0000));
  EXPECT_EQ(back.Row(59)[400], 0);
  // The first frame is there without playing; GetSurface7 gives it with the sample rectangle.
  RECT rc{};
  LPDIRECTDRAWSURFACE7 s = video.GetSurface7(&rc);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(rc.right, 640);
  EXPECT_EQ(s->Row(0)[0], Pixel(0x0000FF));
  // Copied row by row at its natural size; a place near the edge copies only what fits.
  video.SetShowMode(2);
  video.SetPosition(700, 400);
  plat::Fill(*g_lpDD->GetBackBuffer(), nullptr, 0);
  DDSURFACEDESC2 desc = DescribeSurface(g_lpDD->GetBackBuffer());
  EXPECT_TRUE(video.CopyFrameTo(&desc));  // the seek back to the start gives the first frame again
  EXPECT_EQ(back.Row(400)[700], Pixel(0x0000FF));
  EXPECT_EQ(back.Row(599)[799], Pixel(0xFF0000));
  EXPECT_EQ(back.Row(399)[700], 0);
}

TEST_F(Video, PauseKeepsThePositionAndPlayResumesThere) {
  C_AMVideo video;
  Attach(video);
  video.Open(FiveFrames().c_str(), 2, TRUE);
  int t = 10;
  for (int i = 0; i < 3; ++i) video.Update(&t);  // frames 0, 1 and 2
  video.Pause();
  EXPECT_FALSE(video.IsPlaying());
  EXPECT_EQ(video.GetPosition(), 2000000);
  const DWORD paused = GetTickCount();
  video.Update(&t);  // paused: nothing moves
  EXPECT_EQ(video.GetPosition(), 2000000);
  video.Play();
  video.Update(&t);
  EXPECT_EQ(video.GetPosition(), 2000000);
  EXPECT_EQ(GetTickCount(), paused);
  video.Update(&t);
  EXPECT_EQ(video.GetPosition(), 3000000);
  EXPECT_EQ(GetTickCount(), paused + 100);
  video.Stop();
  video.Play();  // from the start again
  video.Update(&t);
  EXPECT_EQ(video.GetPosition(), 0);
}

// A palettised video (8-bit frames with the palette in the stream's format): the
// first frame is in the sample after the seek of the open, and every pixel has
// its own palette colour cut to the top bits of each channel: no colour shared
// between neighbours, no dither.
TEST_F(Video, APalettisedVideoShowsEachPixelInItsPaletteColour) {
  const std::vector<COLORREF> palette = {RGB(200, 30, 90), RGB(20, 180, 250), RGB(255, 255, 255), RGB(7, 99, 131),
                                         RGB(250, 6, 3)};
  // Columns of the first four colours in turn; the next frame in the fifth and the first.
  fixtures::AviLayout l;
  l.palette = palette;
  std::vector<COLORREF> columns((std::size_t)l.width * l.height);
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = palette[i % l.width % 4];
  l.frames = {columns, fixtures::SplitFrame(l.width, l.height, palette[4], palette[0])};
  C_AMVideo video;
  Attach(video);
  video.Open(Write("avi/pal.avi", fixtures::WriteAvi(l)).c_str(), 2, FALSE);
  ASSERT_TRUE(video.IsOpen());
  plat::Fill(*g_lpDD->GetBackBuffer(), nullptr, 0);
  EXPECT_EQ(video.Draw(), DD_OK);
  const plat::Surface& back = *g_lpDD->GetBackBuffer();
  for (int y : {0, 11, 23})
    for (int x = 0; x < l.width; ++x)
      ASSERT_EQ(back.Row(y)[x], Pixel(palette[(std::size_t)x % 4])) << "the first frame at " << x << "," << y;
  // Played on from the start, and again after a seek back to it.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    video.Seek(0);
    video.Play();
    int t = 10;
    video.Update(&t);
    video.Update(&t);
    ASSERT_TRUE(video.IsPlaying());
    EXPECT_EQ(video.GetPosition(), 1000000);
    plat::Fill(*g_lpDD->GetBackBuffer(), nullptr, 0);
    video.Draw();
    EXPECT_EQ(back.Row(0)[5], Pixel(palette[4]));
    EXPECT_EQ(back.Row(23)[30], Pixel(palette[0]));
    video.Stop();
  }
}

TEST_F(Video, AFileThatCannotBeOpenedLeavesTheVideoClosed) {
  std::vector<std::string> debug;
  plat::SetDebugOutputSink([&](const std::string& s) { debug.push_back(s); });
  C_AMVideo video;
  Attach(video);
  video.Open("avi\\missing.avi", 0, TRUE);
  EXPECT_FALSE(video.IsOpen());
  EXPECT_EQ(video.Draw(), 0);
  EXPECT_FALSE(video.DrawTo(g_lpDD->GetBackBuffer()));
  EXPECT_EQ(video.GetPosition(), 0);
  // Not a video at all, or a sound with no picture.
  video.Open(Write("junk.avi", fixtures::Bytes(500, 7)).c_str(), 0, TRUE);
  EXPECT_FALSE(video.IsOpen());
  plat::SetDebugOutputSink({});
  EXPECT_EQ(debug, (std::vector<std::string>(2, "pAMStream->OpenFile( wszFileName, 0 ) error!\n")));
}

}  // namespace

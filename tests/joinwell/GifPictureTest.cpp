// The face picture: frames by their delays and disposal, still pictures, the key
// colour, and damaged data.
#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/RunLog.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/GifWriter.h"
#include "joinwell/GifPicture.h"
#include "support/RectEquality.h"
#include "support/TempDir.h"

namespace {

using fixtures::SolidGifFrame;
using fixtures::WriteGif;

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0),
                   kNearGreen = RGB(0, 254, 0);
const std::vector<COLORREF> kPalette = {kRed, kBlue, kGreen, kNearGreen};

class GifPicture : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngineState(); }
  bool Load(const std::string& bytes) {
    return pic.LoadData(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  }
  void Advance(int ms) { pic.Update(&ms); }
  CGifPicture pic;
};

TEST_F(GifPicture, FramesShowForTheirDelaysAndTheLoopStartsOnTheBackground) {
  // 4 x 2: a red frame over the left half for 100 ms (delay 0), a blue one over
  // the right half for 500 ms.
  ASSERT_TRUE(Load(WriteGif(4, 2, kPalette, {SolidGifFrame(0, 0, 2, 2, 0, 0), SolidGifFrame(2, 0, 2, 2, 1, 50)})));
  ASSERT_EQ(pic.Frames().size(), 2u);
  EXPECT_EQ(pic.Frames()[1].delay, 50u);
  pic.Show();
  EXPECT_TRUE(pic.IsAnimating());
  EXPECT_EQ(pic.ShownPixel(0, 0), kRed);
  Advance(99);
  EXPECT_EQ(pic.CurrentFrame(), 0);
  Advance(1);
  EXPECT_EQ(pic.CurrentFrame(), 1);
  EXPECT_EQ(pic.ShownPixel(3, 1), kBlue);
  EXPECT_EQ(pic.ShownPixel(0, 0), kRed) << "disposal 0 leaves the frame";
  Advance(499);
  EXPECT_EQ(pic.CurrentFrame(), 1);
  Advance(1);
  EXPECT_EQ(pic.CurrentFrame(), 0);
  EXPECT_EQ(pic.ShownPixel(3, 1), pic.BackgroundColour()) << "the loop starts on the background";
  EXPECT_EQ(pic.ShownPixel(0, 0), kRed);
}

TEST_F(GifPicture, DisposalTwoClearsAndThreeRestores) {
  // Frame 0 red everywhere (stays), frame 1 blue in the middle with disposal 2,
  // frame 2 blue at the left with disposal 3, frame 3 at the right.
  fixtures::GifFrameSpec under = SolidGifFrame(0, 0, 3, 1, 0, 10);
  ASSERT_TRUE(Load(WriteGif(3, 1, kPalette,
                            {under, SolidGifFrame(1, 0, 1, 1, 1, 10, 2), SolidGifFrame(0, 0, 1, 1, 1, 10, 3),
                             SolidGifFrame(2, 0, 1, 1, 1, 10)})));
  pic.Show();
  Advance(100);
  EXPECT_EQ(pic.ShownPixel(1, 0), kBlue);
  Advance(100);
  EXPECT_EQ(pic.ShownPixel(1, 0), pic.BackgroundColour()) << "method 2: its area in the background colour";
  EXPECT_EQ(pic.ShownPixel(0, 0), kBlue);
  Advance(100);
  EXPECT_EQ(pic.ShownPixel(0, 0), kRed) << "method 3: the area under it returns";
}

// A frame of disposal 3 that reaches far past the screen: only the part on the
// screen is kept under it, and that part comes back exactly; a frame wholly off
// the screen keeps nothing.
TEST_F(GifPicture, DisposalThreeKeepsOnlyWhatLiesOnTheScreen) {
  ASSERT_TRUE(Load(WriteGif(4, 2, kPalette,
                            {SolidGifFrame(0, 0, 4, 2, 0, 10), SolidGifFrame(2, 1, 1000, 3, 1, 10, 3),
                             SolidGifFrame(9, 5, 2, 2, 1, 10, 3), SolidGifFrame(0, 0, 1, 1, 1, 10)})));
  pic.Show();
  EXPECT_TRUE(IsRectEmpty(&pic.SavedArea()));
  Advance(100);
  ASSERT_EQ(pic.CurrentFrame(), 1);
  EXPECT_EQ(pic.SavedArea(), (RECT{2, 1, 4, 2}));
  EXPECT_EQ(pic.ShownPixel(2, 1), kBlue);
  EXPECT_EQ(pic.ShownPixel(3, 1), kBlue);
  EXPECT_EQ(pic.ShownPixel(1, 1), kRed);
  Advance(100);
  ASSERT_EQ(pic.CurrentFrame(), 2);
  EXPECT_TRUE(IsRectEmpty(&pic.SavedArea())) << "off the screen: nothing kept";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pic.ShownPixel(x, y), kRed) << x << "," << y;
  Advance(100);
  EXPECT_EQ(pic.ShownPixel(0, 0), kBlue);
  EXPECT_EQ(pic.ShownPixel(3, 1), kRed);
}

// A frame keeps only its part on the screen: the pixels it claims past the screen's
// edges are neither kept nor decoded, and those on it land where they belong, in
// stream order or interlaced.
TEST_F(GifPicture, AFrameKeepsOnlyItsPartOnTheScreen) {
  // Frame 1 stands at (1, 2) and is 7 x 5: its 3 x 2 corner shows, each pixel the
  // index (x + 2y) % 4 of its place in the frame. Frame 2 claims 65284 x 123.
  fixtures::GifFrameSpec corner;
  corner.left = 1;
  corner.top = 2;
  corner.width = 7;
  corner.height = 5;
  corner.delay = 10;
  for (int y = 0; y < corner.height; ++y)
    for (int x = 0; x < corner.width; ++x) corner.indices.push_back(static_cast<BYTE>((x + 2 * y) % 4));
  fixtures::GifFrameSpec wide;
  wide.width = 65284;
  wide.height = 123;
  wide.delay = 10;
  ASSERT_TRUE(Load(WriteGif(4, 4, kPalette, {SolidGifFrame(0, 0, 4, 4, 0, 10), corner, wide})));
  ASSERT_EQ(pic.Frames().size(), 3u);
  EXPECT_EQ(pic.Frames()[1].pixels.size(), 6u);
  EXPECT_EQ(pic.Frames()[2].pixels.size(), 16u) << "the wide frame keeps no more than the screen";
  pic.Show();
  Advance(100);
  ASSERT_EQ(pic.CurrentFrame(), 1);
  for (int y = 2; y < 4; ++y)
    for (int x = 1; x < 4; ++x)
      EXPECT_EQ(pic.ShownPixel(x, y), kPalette[static_cast<std::size_t>((x - 1 + 2 * (y - 2)) % 4)]) << x << "," << y;
  EXPECT_EQ(pic.ShownPixel(0, 2), kRed);
  Advance(100);
  EXPECT_EQ(pic.CurrentFrame(), 2);

  // One interlaced image 3 x 9 on a screen of 4 x 4: its rows come in the order 0,
  // 8, 4, 2, 6, 1, 3, 5, 7; the n-th row of the stream is all index n % 4.
  fixtures::GifFrameSpec tall;
  tall.width = 3;
  tall.height = 9;
  for (int n = 0; n < tall.height; ++n)
    for (int x = 0; x < tall.width; ++x) tall.indices.push_back(static_cast<BYTE>(n % 4));
  std::string interlaced = WriteGif(4, 4, kPalette, {tall});
  interlaced[13 + 768 + 9] = '\x40';  // the image descriptor's flags
  ASSERT_TRUE(Load(interlaced));
  EXPECT_TRUE(pic.Show());
  const COLORREF rows[4] = {kPalette[0], kPalette[1], kPalette[3], kPalette[2]};  // stream rows 0, 5, 3, 6
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pic.ShownPixel(x, y), rows[y]) << x << "," << y;
    EXPECT_EQ(pic.ShownPixel(3, y), pic.BackgroundColour()) << "the screen's last column stays empty";
  }
}

TEST_F(GifPicture, KeyGreenShowsTheBackgroundButNearGreenDoesNot) {
  fixtures::GifFrameSpec f;
  f.width = 2;
  f.height = 1;
  f.indices = {2, 3};
  ASSERT_TRUE(Load(WriteGif(2, 1, kPalette, {f})));
  pic.SetKeyColour(kGreen);
  EXPECT_TRUE(pic.Show()) << "one frame is shown still";
  EXPECT_FALSE(pic.IsAnimating());
  EXPECT_EQ(pic.ShownPixel(0, 0), pic.BackgroundColour());
  EXPECT_EQ(pic.ShownPixel(1, 0), kNearGreen);
}

TEST_F(GifPicture, StillPicturesAndOtherVersions) {
  const fixtures::Bytes bmp = fixtures::BmpDirect(3, 2, 24, std::vector<COLORREF>(6, kBlue));
  EXPECT_TRUE(pic.LoadData(bmp.data(), bmp.size()));
  EXPECT_TRUE(pic.Show());
  EXPECT_EQ(pic.ShownPixel(2, 1), kBlue);
  // Another version text: the whole data is one still picture.
  ASSERT_TRUE(Load(WriteGif(2, 1, kPalette, {SolidGifFrame(0, 0, 2, 1, 0, 10), SolidGifFrame(0, 0, 2, 1, 1, 10)}, "90a")));
  EXPECT_TRUE(pic.Show());
  EXPECT_FALSE(pic.IsAnimating());
  EXPECT_EQ(pic.ShownPixel(0, 0), kRed);
}

TEST_F(GifPicture, AMissingFileKeepsTheAnimationRunning) {
  testutil::TempDir dir;
  dir.Write("a.gif", WriteGif(2, 1, kPalette, {SolidGifFrame(0, 0, 2, 1, 0, 10), SolidGifFrame(0, 0, 2, 1, 1, 10)}));
  ASSERT_TRUE(pic.LoadFile(dir / "a.gif"));
  pic.Show();
  EXPECT_FALSE(pic.LoadFile(dir / "missing.gif"));
  EXPECT_TRUE(pic.IsAnimating());
  EXPECT_EQ(pic.Frames().size(), 2u);
}

TEST_F(GifPicture, DamagedDataIsRefusedOrEndsTheFrame) {
  const std::string good = WriteGif(4, 1, kPalette, {SolidGifFrame(0, 0, 4, 1, 1)});
  // Cut inside the image data: the block has no length, so there is no frame.
  EXPECT_FALSE(Load(good.substr(0, good.size() - 4)));
  EXPECT_FALSE(pic.SurfaceReady());
  // A screen far beyond the limit.
  std::string huge = good;
  huge[6] = huge[7] = huge[8] = huge[9] = '\xFF';
  EXPECT_FALSE(Load(huge));
  // A code beyond the table after the first pixel ends the frame: only that pixel
  // is drawn, the rest stays as the surface was.
  fixtures::GifFrameSpec f = SolidGifFrame(0, 0, 4, 1, 1);
  std::string bad = WriteGif(4, 1, kPalette, {f});
  // The data begins behind the header, the table and the descriptor: code size,
  // block length, then 9-bit codes: clear (256), 1, then the second code.
  const std::size_t data = 13 + 768 + 10 + 2;
  // Bits 18 to 26 hold the third code: make it 511.
  bad[data + 2] = static_cast<char>(bad[data + 2] | 0xFC);
  bad[data + 3] = static_cast<char>(bad[data + 3] | 0x07);
  ASSERT_TRUE(Load(bad));
  pic.Show();
  EXPECT_EQ(pic.ShownPixel(0, 0), kBlue);
  EXPECT_NE(pic.ShownPixel(1, 0), kBlue);
  EXPECT_NE(pic.ShownPixel(3, 0), kBlue);
  EXPECT_FALSE(Load(std::string("GIF89a")));
  EXPECT_FALSE(Load(std::string("BM")));
}

// A few hundred bytes may claim frames of 8192 x 8192, each decoded whole: what a
// picture takes once decoded is bounded (16 Mi pixels in all), the file refused
// before anything is decoded, with a run-log line.
TEST_F(GifPicture, APictureTooLargeOnceDecodedIsRefused) {
  testutil::TempDir dir;
  g_RunLogFile.Open((dir / "RunLog.txt").c_str(), TRUE);
  const auto frames = [](int count, int side) {
    std::vector<fixtures::GifFrameSpec> f(static_cast<std::size_t>(count));
    for (fixtures::GifFrameSpec& one : f) {
      one.width = one.height = side;
      one.delay = 10;
    }
    return f;
  };
  const std::string fourHuge = WriteGif(16, 16, kPalette, frames(4, 8192));
  EXPECT_LT(fourHuge.size(), 1000u);
  EXPECT_FALSE(Load(fourHuge)) << "1 GiB once decoded";
  EXPECT_FALSE(pic.SurfaceReady());
  EXPECT_FALSE(Load(WriteGif(16, 16, kPalette, frames(4, 2048)))) << "16 Mi pixels and their copies";
  const std::string refusals = dir.Read("RunLog.txt");
  EXPECT_TRUE(Load(WriteGif(16, 16, kPalette, frames(3, 2048)))) << "12 Mi pixels";
  EXPECT_EQ(pic.Frames().size(), 3u);
  g_RunLogFile.Open("", FALSE);
  std::size_t lines = 0;
  for (std::size_t at = refusals.find("Face picture"); at != std::string::npos; at = refusals.find("Face picture", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << refusals;
}

}  // namespace

// Decoding of streams made by a common encoder, and of streams our frame writer fills
// with pseudo-random content (block types, scale factors and stereo modes the encoder
// leaves out), compared with a reference decoder's output of the same files
// (tests/fixtures/mp3/README.md says how they were made).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Mp3TestUtil.h"

namespace {

struct Reference {
  const char* stream;
  const char* pcm;
  int channels;
};

class Mp3Accuracy : public ::testing::TestWithParam<Reference> {};

TEST_P(Mp3Accuracy, MatchesReferenceDecoderWithinRounding) {
  const Reference& ref = GetParam();
  const std::vector<short> expected = mp3test::ReadPcm(ref.pcm);
  ASSERT_FALSE(expected.empty()) << ref.pcm;
  const mp3test::Decoded got = mp3test::DecodeStream(mp3test::ReadFixture(ref.stream));
  ASSERT_TRUE(got.attached);
  EXPECT_EQ(got.channels, ref.channels);
  EXPECT_EQ(got.silentFrames, 0);
  ASSERT_EQ(got.pcm.size(), expected.size());
  double squared = 0;
  int worst = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int diff = std::abs(got.pcm[i] - expected[i]);
    squared += static_cast<double>(diff) * diff;
    worst = std::max(worst, diff);
  }
  const double mse = squared / static_cast<double>(expected.size());
  const double psnr = mse == 0 ? 200.0 : 10.0 * std::log10(32767.0 * 32767.0 / mse);
  EXPECT_GE(psnr, 90.0);
  EXPECT_LE(worst, 3);
  RecordProperty("psnr", std::to_string(psnr));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3Accuracy,
                         ::testing::Values(Reference{"cbr128.mp3", "cbr128.pcm", 2},
                                           Reference{"vbr.mp3", "vbr.pcm", 2},
                                           Reference{"mono22.mp3", "mono22.pcm", 1},
                                           Reference{"crc.mp3", "crc.pcm", 2},
                                           Reference{"noise_is_ms.mp3", "noise_is_ms.pcm", 2},
                                           Reference{"noise_stereo.mp3", "noise_stereo.pcm", 2},
                                           Reference{"noise_lsf16.mp3", "noise_lsf16.pcm", 1}),
                         [](const auto& info) {
                           std::string n = info.param.stream;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace

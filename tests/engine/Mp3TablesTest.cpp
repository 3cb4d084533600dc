// The published tables as written into the code, and the synthesis transform.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/Mp3Synth.h"
#include "engine/Mp3Tables.h"

namespace {

TEST(Mp3Tables, HuffmanTablesAreCompletePrefixCodes) {
  // A mistyped code or length almost always breaks one of the two properties.
  for (int code = 1; code <= mp3::HuffCodeCount(); ++code)
    EXPECT_TRUE(mp3::HuffTableIsCompletePrefixCode(code)) << "code table " << code;
  int used[17] = {};
  for (const mp3::HuffTableInfo& t : mp3::kHuffTables)
    if (t.code > 0) ++used[t.code];
  for (int code = 1; code <= 15; ++code) EXPECT_GT(used[code], 0) << code;
}

TEST(Mp3Tables, ScaleFactorBandsCoverTheGranule) {
  for (int set = 0; set < 6; ++set) {
    EXPECT_EQ(mp3::kSfbLong[set][0], 0);
    EXPECT_EQ(mp3::kSfbLong[set][22], 576);
    EXPECT_EQ(mp3::kSfbShort[set][0], 0);
    EXPECT_EQ(mp3::kSfbShort[set][13], 192);
    for (int b = 0; b < 22; ++b) EXPECT_LT(mp3::kSfbLong[set][b], mp3::kSfbLong[set][b + 1]) << set << " " << b;
    for (int b = 0; b < 13; ++b) EXPECT_LT(mp3::kSfbShort[set][b], mp3::kSfbShort[set][b + 1]) << set << " " << b;
    // Mixed blocks switch from long to short bands at line 36 in every set.
    EXPECT_EQ(mp3::kSfbShort[set][3] * 3, 36);
  }
}

TEST(Mp3Tables, FastTransformMatchesItsDefinition) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int round = 0; round < 20; ++round) {
    float x[32], X[32];
    for (float& v : x) v = value(rng);
    Mp3Dct32(x, X);
    for (int k = 0; k < 32; ++k) {
      double expected = 0;
      for (int n = 0; n < 32; ++n) expected += x[n] * std::cos((2 * n + 1) * k * 3.14159265358979323846 / 64);
      EXPECT_NEAR(X[k], expected, 1e-4) << k;
    }
  }
}

}  // namespace

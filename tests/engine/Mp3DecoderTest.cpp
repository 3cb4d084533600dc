// The layer III decoder on frames written in code: the bit reservoir, the stereo
// modes, clipping, the spectrum observer, and damaged or hostile frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "Mp3TestUtil.h"
#include "fixtures/Mp3Writer.h"

namespace {

using fixtures::Mp3FrameLayout;
using Bytes = std::vector<std::uint8_t>;

Bytes Join(const std::vector<Mp3FrameLayout>& frames) {
  Bytes out;
  for (const Mp3FrameLayout& f : frames) {
    const Bytes b = fixtures::WriteMp3Frame(f);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// A single-channel MPEG-1 frame whose two granules hold the value +1 at line 0.
Mp3FrameLayout UnitFrame() {
  Mp3FrameLayout s;
  fixtures::Mp3BitWriter w;
  for (int gr = 0; gr < 2; ++gr) {
    fixtures::Mp3GranuleLayout& g = s.granule[gr][0];
    g.bigValues = 1;
    g.tableSelect[0] = 1;
    g.part23Length = 3;
    fixtures::PutMp3UnitLine(w);
  }
  s.mainData = w.Bytes();
  return s;
}

double Energy(const std::vector<short>& pcm, int channel, int channels) {
  double e = 0;
  for (std::size_t i = channel; i < pcm.size(); i += channels) e += static_cast<double>(pcm[i]) * pcm[i];
  return e;
}

bool AllZero(const std::vector<short>& pcm) {
  return std::all_of(pcm.begin(), pcm.end(), [](short s) { return s == 0; });
}

TEST(Mp3Decoder, ReservoirCarriesMainDataAcrossFrames) {
  // Frame 2 takes its main data from the last byte of frame 1.
  const Mp3FrameLayout own = UnitFrame();
  Mp3FrameLayout silent;  // granules with no bits
  Mp3FrameLayout carrier = silent;
  carrier.mainData.assign(static_cast<std::size_t>(fixtures::Mp3MainDataLength(carrier)), 0);
  carrier.mainData.back() = own.mainData[0];
  Mp3FrameLayout borrowing = own;
  borrowing.mainDataBegin = 1;
  borrowing.mainData.clear();

  const mp3test::Decoded reference = mp3test::DecodeStream(Join({silent, own, own}));
  const mp3test::Decoded viaReservoir = mp3test::DecodeStream(Join({carrier, borrowing, own}));
  ASSERT_EQ(reference.pcm.size(), 3u * 1152);
  EXPECT_EQ(viaReservoir.pcm, reference.pcm);
  EXPECT_FALSE(AllZero(std::vector<short>(reference.pcm.begin() + 1152, reference.pcm.end())));
}

TEST(Mp3Decoder, FramesReferringToUndeliveredDataGiveNoSamples) {
  Mp3FrameLayout borrowing = UnitFrame();
  borrowing.mainDataBegin = 1;
  const Mp3FrameLayout own = UnitFrame();
  Mp3FrameLayout farBack = own;
  farBack.mainDataBegin = 511;  // more than two 396-byte frames could have left
  const mp3test::Decoded d = mp3test::DecodeStream(Join({borrowing, own, own, farBack}));
  EXPECT_EQ(d.frames, 4);
  EXPECT_EQ(d.silentFrames, 1);  // only the first: the fourth finds 1,188 bytes held
  EXPECT_EQ(d.pcm.size(), 3u * 1152);

  // After a reset (a jump in the stream) the reservoir is empty again.
  Bytes bytes = Join({own, borrowing});
  HMMIO h = mp3test::OpenMemory(bytes);
  C_MpegFrameReader reader;
  ASSERT_TRUE(reader.Attach(h));
  C_Mp3Decoder decoder;
  ASSERT_TRUE(decoder.Init(1, 3, 0, 0, nullptr));
  std::vector<short> out(2304);
  int main = 0, version = 0, mode = 0, ext = 0, freq = 0, count = 0;
  const DWORD* f = reader.ReadFrame(&main, &version, &mode, &ext, &freq);
  EXPECT_TRUE(decoder.DecodeFrame(f, main, out.data(), &count, version, mode, freq, ext));
  EXPECT_EQ(count, 1152);
  decoder.Reset();
  f = reader.ReadFrame(&main, &version, &mode, &ext, &freq);
  EXPECT_FALSE(decoder.DecodeFrame(f, main, out.data(), &count, version, mode, freq, ext));
  EXPECT_EQ(count, 1152);
  reader.Close();
  mmioClose(h, 0);
}

TEST(Mp3Decoder, FirstFramesAfterASeekWaitForTheReservoir) {
  // An encoder-made stream whose frames borrow from the ones before them.
  std::vector<std::uint8_t> bytes = mp3test::ReadFixture("cbr128.mp3");
  ASSERT_FALSE(bytes.empty());
  HMMIO h = mp3test::OpenMemory(bytes);
  C_MpegFrameReader reader;
  ASSERT_TRUE(reader.Attach(h));
  C_Mp3Decoder decoder;
  ASSERT_TRUE(decoder.Init(reader.GetVersion(), reader.GetMode(), reader.GetModeExt(), reader.GetSampleFreqIndex(),
                           nullptr));
  std::vector<short> out(2304);
  int main = 0, version = 0, mode = 0, ext = 0, freq = 0;
  auto decodeNext = [&](int* count) {
    const DWORD* f = reader.ReadFrame(&main, &version, &mode, &ext, &freq);
    EXPECT_NE(f, nullptr);
    return f && decoder.DecodeFrame(f, main, out.data(), count, version, mode, freq, ext);
  };
  int count = 0;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(decodeNext(&count));
  EXPECT_EQ(count, 10 * 2304);
  ASSERT_GT(reader.Seek(5000), 0);
  decoder.Reset();
  count = 0;
  EXPECT_FALSE(decodeNext(&count));  // its main data began in the frame before the jump
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(decodeNext(&count));
  EXPECT_TRUE(decodeNext(&count));
  EXPECT_EQ(count, 2 * 2304);
  reader.Close();
  mmioClose(h, 0);
}

TEST(Mp3Decoder, SamplesPerFrameByVersionAndMode) {
  struct Case {
    int version, mode, channels, samples;
  };
  for (const Case& c : {Case{1, 3, 1, 1152}, Case{1, 0, 2, 2304}, Case{1, 1, 2, 2304}, Case{0, 3, 1, 576},
                        Case{0, 2, 2, 1152}}) {
    Mp3FrameLayout s;
    s.version = c.version;
    s.mode = c.mode;
    const mp3test::Decoded d = mp3test::DecodeStream(Join({s, s}));
    EXPECT_EQ(d.channels, c.channels);
    EXPECT_EQ(d.pcm.size(), 2u * c.samples) << c.version << " " << c.mode;
    EXPECT_TRUE(AllZero(d.pcm));
  }
}

TEST(Mp3Decoder, ClipsToTheSixteenBitRange) {
  Mp3FrameLayout s;
  fixtures::Mp3BitWriter w;
  for (int gr = 0; gr < 2; ++gr) {
    s.granule[gr][0] = fixtures::Mp3PairsGranule(60, 255);
    fixtures::PutMp3Pairs(w, 60);
  }
  s.mainData = w.Bytes();
  const mp3test::Decoded d = mp3test::DecodeStream(Join({s, s, s}));
  ASSERT_EQ(d.pcm.size(), 3u * 1152);
  EXPECT_EQ(*std::max_element(d.pcm.begin(), d.pcm.end()), 32767);
  EXPECT_EQ(*std::min_element(d.pcm.begin(), d.pcm.end()), -32768);
}

// Joint stereo frames: the left channel holds the unit line; the right channel holds
// either nothing or (intensity) only scale factors, 3 bits for each of bands 0..10.
Mp3FrameLayout JointFrame(int modeExt, int intensityPosition) {
  Mp3FrameLayout s;
  s.mode = 1;
  s.modeExt = modeExt;
  fixtures::Mp3BitWriter w;
  for (int gr = 0; gr < 2; ++gr) {
    fixtures::Mp3GranuleLayout& left = s.granule[gr][0];
    left.bigValues = 1;
    left.tableSelect[0] = 1;
    left.part23Length = 3;
    fixtures::PutMp3UnitLine(w);
    if (intensityPosition >= 0) {
      fixtures::Mp3GranuleLayout& right = s.granule[gr][1];
      right.sfCompress = 4;  // slen1 3, slen2 0
      right.part23Length = 33;
      for (int band = 0; band < 11; ++band) w.Put(static_cast<std::uint32_t>(intensityPosition), 3);
    }
  }
  s.mainData = w.Bytes();
  return s;
}

TEST(Mp3Decoder, MiddleSideGivesBothSidesTheMiddle) {
  const mp3test::Decoded d = mp3test::DecodeStream(Join({JointFrame(2, -1), JointFrame(2, -1)}));
  ASSERT_EQ(d.pcm.size(), 2u * 2304);
  EXPECT_GT(Energy(d.pcm, 0, 2), 0);
  for (std::size_t i = 0; i < d.pcm.size(); i += 2) ASSERT_EQ(d.pcm[i], d.pcm[i + 1]) << i;
  // Without middle/side the same frame stays left only.
  const mp3test::Decoded plain = mp3test::DecodeStream(Join({JointFrame(0, -1), JointFrame(0, -1)}));
  EXPECT_GT(Energy(plain.pcm, 0, 2), 0);
  EXPECT_EQ(Energy(plain.pcm, 1, 2), 0);
}

TEST(Mp3Decoder, IntensityPositionSteersTheSound) {
  struct Case {
    int position;
    bool leftLouder;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{5, true}, Case{6, true}}) {
    const mp3test::Decoded d =
        mp3test::DecodeStream(Join({JointFrame(1, c.position), JointFrame(1, c.position)}));
    ASSERT_EQ(d.pcm.size(), 2u * 2304);
    const double left = Energy(d.pcm, 0, 2), right = Energy(d.pcm, 1, 2);
    EXPECT_EQ(left > right, c.leftLouder) << c.position;
    EXPECT_GT(left + right, 0);
  }
  // Position 0 puts everything on the right; 7 is not an intensity position, so the
  // band stays as coded (left only).
  const mp3test::Decoded zero = mp3test::DecodeStream(Join({JointFrame(1, 0), JointFrame(1, 0)}));
  EXPECT_EQ(Energy(zero.pcm, 0, 2), 0);
  const mp3test::Decoded seven = mp3test::DecodeStream(Join({JointFrame(1, 7), JointFrame(1, 7)}));
  EXPECT_EQ(Energy(seven.pcm, 1, 2), 0);
  EXPECT_GT(Energy(seven.pcm, 0, 2), 0);
}

// An MPEG-2 joint stereo frame (22.05 kHz, one granule) with intensity stereo: the
// left channel holds a loud unit line at line 0; the right channel holds no values,
// only 21 intensity positions of slen bits each (scale-factor compression isfc gives
// slen 3, 3, 3 for 129, 4, 4, 4 for 172 and none for 0) and the intensity scale.
Mp3FrameLayout LsfIntensityFrame(int isfc, int slen, int scale, int position) {
  Mp3FrameLayout s;
  s.version = 0;
  s.mode = 1;
  s.modeExt = 1;
  fixtures::Mp3BitWriter w;
  fixtures::Mp3GranuleLayout& left = s.granule[0][0];
  left.bigValues = 1;
  left.tableSelect[0] = 1;
  left.globalGain = 200;
  left.part23Length = 3;
  fixtures::PutMp3UnitLine(w);
  fixtures::Mp3GranuleLayout& right = s.granule[0][1];
  right.sfCompress = 2 * isfc + scale;
  right.part23Length = 21 * slen;
  for (int band = 0; band < 21 && slen > 0; ++band) w.Put(static_cast<std::uint32_t>(position), slen);
  s.mainData = w.Bytes();
  return s;
}

TEST(Mp3Decoder, LowerSamplingFrequencyIntensityPositions) {
  // The largest value of a position's bit width marks its band as not
  // intensity-coded (it stays as coded: left only); other positions weigh the two
  // sides by powers of 2^(-1/4) (scale 0) or 2^(-1/2) (scale 1).
  struct Case {
    int isfc, slen, scale, position;
    double rightOverLeft;  // energy ratio; 0: the right side stays silent
  };
  for (const Case& c : {Case{129, 3, 0, 0, 1.0}, Case{129, 3, 0, 1, std::sqrt(2.0)}, Case{129, 3, 1, 2, 0.5},
                        Case{129, 3, 0, 7, 0.0}, Case{172, 4, 0, 7, 4.0}, Case{172, 4, 1, 7, 16.0},
                        Case{172, 4, 1, 15, 0.0}, Case{0, 0, 0, 0, 0.0}}) {
    const Mp3FrameLayout f = LsfIntensityFrame(c.isfc, c.slen, c.scale, c.position);
    const mp3test::Decoded d = mp3test::DecodeStream(Join({f, f}));
    ASSERT_EQ(d.pcm.size(), 2u * 1152);
    const double left = Energy(d.pcm, 0, 2), right = Energy(d.pcm, 1, 2);
    const std::string what = "slen " + std::to_string(c.slen) + " position " + std::to_string(c.position);
    if (c.rightOverLeft == 0) {
      EXPECT_GT(left, 0) << what;
      EXPECT_EQ(right, 0) << what;
    } else {
      EXPECT_NEAR(right / left, c.rightOverLeft, 0.03 * c.rightOverLeft) << what;
    }
  }
}

TEST(Mp3Decoder, ShortBlockIntensityBoundIsFoundPerWindow) {
  // MPEG-2 short blocks with intensity stereo: the right channel has one value, in
  // window 0 of band 11, so window 0 is intensity-coded only above band 11 while
  // windows 1 and 2 are intensity-coded throughout (position 0: both sides equal).
  // A left value in band 5 reaches the right side only in windows 1 and 2.
  auto frame = [](int leftLine) {
    Mp3FrameLayout s;
    s.version = 0;
    s.mode = 1;
    s.modeExt = 1;
    fixtures::Mp3BitWriter w;
    for (int ch = 0; ch < 2; ++ch) {
      fixtures::Mp3GranuleLayout& g = s.granule[0][ch];
      g.blockType = 2;
      g.tableSelect[0] = g.tableSelect[1] = 1;
      g.globalGain = 200;
      const int start = w.BitCount();
      // Right: 36 positions of 3 bits, all 0 (scale-factor compression isfc 129).
      if (ch == 1) {
        g.sfCompress = 2 * 129;
        for (int k = 0; k < 36; ++k) w.Put(0, 3);
      }
      const int line = ch == 0 ? leftLine : 396;  // coded order: band, then window, then line
      if (line >= 0) {
        for (int pair = 0; pair < line / 2; ++pair) w.Put(1, 1);  // (0, 0) in table 1
        fixtures::PutMp3UnitLine(w);
        g.bigValues = line / 2 + 1;
      }
      g.part23Length = w.BitCount() - start;
    }
    s.mainData = w.Bytes();
    return s;
  };
  auto rightSide = [](const mp3test::Decoded& d) {
    std::vector<short> r;
    for (std::size_t i = 1; i < d.pcm.size(); i += 2) r.push_back(d.pcm[i]);
    return r;
  };
  const mp3test::Decoded alone = mp3test::DecodeStream(Join({frame(-1), frame(-1)}));
  ASSERT_EQ(alone.pcm.size(), 2u * 1152);
  EXPECT_GT(Energy(alone.pcm, 1, 2), 0);
  struct Case {
    int leftLine;  // band 5 starts at line 24 and is 8 lines wide
    bool reachesRight;
  };
  for (const Case& c : {Case{24 * 3, false}, Case{24 * 3 + 8, true}, Case{24 * 3 + 16, true}}) {
    const mp3test::Decoded d = mp3test::DecodeStream(Join({frame(c.leftLine), frame(c.leftLine)}));
    ASSERT_EQ(d.pcm.size(), 2u * 1152);
    EXPECT_GT(Energy(d.pcm, 0, 2), 0) << c.leftLine;
    EXPECT_EQ(rightSide(d) != rightSide(alone), c.reachesRight) << c.leftLine;
  }
}

TEST(Mp3Decoder, ModeExtensionCountsOnlyInJointStereo) {
  // An MPEG-2 stereo frame whose right channel uses scale-factor compression 500
  // (no scale-factor bits); read as intensity positions the same value would take
  // 16 bits. Outside joint stereo the mode extension bits change nothing.
  auto frame = [](int mode, int modeExt) {
    Mp3FrameLayout s;
    s.version = 0;
    s.mode = mode;
    s.modeExt = modeExt;
    fixtures::Mp3BitWriter w;
    for (int ch = 0; ch < 2; ++ch) {
      fixtures::Mp3GranuleLayout& g = s.granule[0][ch];
      g.bigValues = 1;
      g.tableSelect[0] = 1;
      g.globalGain = 200;
      g.sfCompress = ch == 1 ? 500 : 0;
      g.part23Length = 3;
      fixtures::PutMp3UnitLine(w);
    }
    s.mainData = w.Bytes();
    return s;
  };
  for (int mode : {0, 2}) {
    const mp3test::Decoded plain = mp3test::DecodeStream(Join({frame(mode, 0), frame(mode, 0)}));
    ASSERT_EQ(plain.pcm.size(), 2u * 1152);
    EXPECT_GT(Energy(plain.pcm, 1, 2), 0);
    for (int ext = 1; ext < 4; ++ext)
      EXPECT_EQ(mp3test::DecodeStream(Join({frame(mode, ext), frame(mode, ext)})).pcm, plain.pcm)
          << mode << " " << ext;
  }
}

class RecordingSpectrum : public C_Mp3Spectrum {
 public:
  short OnSample(int nChannel, double) override {
    ++samples[nChannel];
    return 7;
  }
  void OnSubbandSums(const double* sums) override { calls.emplace_back(sums, sums + 32); }
  int samples[2] = {0, 0};
  std::vector<std::vector<double>> calls;
};

TEST(Mp3Decoder, SpectrumObserverSeesSamplesAndSubbandSums) {
  Bytes bytes = Join({UnitFrame()});
  HMMIO h = mp3test::OpenMemory(bytes);
  C_MpegFrameReader reader;
  ASSERT_TRUE(reader.Attach(h));
  RecordingSpectrum spectrum;
  C_Mp3Decoder decoder;
  ASSERT_TRUE(decoder.Init(1, 3, 0, 0, &spectrum));
  std::vector<short> out(2304);
  int main = 0, version = 0, mode = 0, ext = 0, freq = 0, count = 0;
  const DWORD* f = reader.ReadFrame(&main, &version, &mode, &ext, &freq);
  ASSERT_TRUE(decoder.DecodeFrame(f, main, out.data(), &count, version, mode, freq, ext));
  ASSERT_EQ(count, 1152);
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + count, [](short s) { return s == 7; }));
  EXPECT_EQ(spectrum.samples[0], 1152);
  ASSERT_EQ(spectrum.calls.size(), 2u);  // after each granule, running since the frame began
  EXPECT_GT(spectrum.calls[0][0], 0);
  EXPECT_GT(spectrum.calls[1][0], spectrum.calls[0][0]);
  EXPECT_EQ(spectrum.calls[1][31], 0);
  reader.Close();
  mmioClose(h, 0);
}

// Damaged frames decode to silence (or are skipped) and never read outside the data.
TEST(Mp3Decoder, DamagedFramesAreSilentOrSkipped) {
  struct Case {
    const char* what;
    Mp3FrameLayout frame;
    bool silent;
  };
  std::vector<Case> cases;
  Mp3FrameLayout s = UnitFrame();
  s.granule[0][0].part23Length = 4095;  // more bits than the reservoir and frame hold
  s.granule[1][0].part23Length = 4095;
  cases.push_back({"part2_3_length past the reservoir", s, true});
  s = UnitFrame();
  s.granule[0][0].tableSelect[0] = 4;  // a table the standard leaves out
  s.granule[1][0].tableSelect[0] = 14;
  cases.push_back({"missing Huffman table", s, true});
  s = UnitFrame();
  for (int gr = 0; gr < 2; ++gr) {
    s.granule[gr][0].bigValues = 511;  // more pairs than lines, coded past the granule's bits
    s.granule[gr][0].tableSelect[0] = 24;
    s.granule[gr][0].part23Length = 200;
  }
  s.mainData.assign(400, 0xFF);
  cases.push_back({"Huffman data past the granule", s, false});
  s = UnitFrame();
  for (int gr = 0; gr < 2; ++gr) {
    s.granule[gr][0].blockType = 2;  // short blocks with every field at its limit
    s.granule[gr][0].mixed = 1;
    s.granule[gr][0].sfCompress = 15;
    s.granule[gr][0].globalGain = 255;
    s.granule[gr][0].subblockGain[0] = 7;
    s.granule[gr][0].count1Table = 1;
    s.granule[gr][0].part23Length = 3000;
  }
  s.mainData.assign(396, 0xA5);
  cases.push_back({"mixed short blocks full of noise", s, false});
  for (const Case& c : cases) {
    const Mp3FrameLayout good = UnitFrame();
    const mp3test::Decoded d = mp3test::DecodeStream(Join({good, c.frame, good}));
    ASSERT_EQ(d.pcm.size(), 3u * 1152) << c.what;
    if (c.silent) {
      // The damaged frame adds nothing: only the first frame's tail rings on.
      const mp3test::Decoded reference = mp3test::DecodeStream(Join({good, Mp3FrameLayout(), good}));
      EXPECT_EQ(d.pcm, reference.pcm) << c.what;
    }
  }
}

TEST(Mp3Decoder, RandomBytesAfterAHeaderNeverCrash) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    Mp3FrameLayout s;
    s.version = round % 2;
    s.mode = round % 4;
    s.crc = round % 3 == 0;
    Bytes frame = fixtures::WriteMp3Frame(s);
    const std::size_t header = s.crc ? 6 : 4;
    for (std::size_t i = header; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(rng());
    Bytes stream;
    for (int k = 0; k < 4; ++k) stream.insert(stream.end(), frame.begin(), frame.end());
    stream.resize(stream.size() - rng() % 200);
    const mp3test::Decoded d = mp3test::DecodeStream(stream);
    EXPECT_TRUE(d.attached);
    EXPECT_EQ(d.pcm.size() % 576, 0u);
  }
}

}  // namespace

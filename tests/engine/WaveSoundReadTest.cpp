#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Mp3TestUtil.h"
#include "engine/WaveSoundRead.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/Mp3Writer.h"
#include "fixtures/WavWriter.h"
#include "support/TempDir.h"

using fixtures::Bytes;

namespace {

class WaveRead : public ::testing::Test {
 protected:
  // Writes the file and opens it; the result of Open.
  HRESULT OpenBytes(const Bytes& b, const std::string& name = "s.wav") {
    m_dir.Write(name, fixtures::AsString(b));
    return m_reader.Open((m_dir / name).c_str());
  }
  // Reads in requests of `chunk` bytes until the reader gives less than asked.
  Bytes ReadAll(UINT chunk = 4096, HRESULT* last = nullptr) {
    Bytes all;
    std::vector<BYTE> buf(chunk);
    for (;;) {
      UINT got = 0;
      const HRESULT hr = m_reader.Read(chunk, buf.data(), &got);
      all.insert(all.end(), buf.begin(), buf.begin() + got);
      if (last) *last = hr;
      if (hr != S_OK || got < chunk) return all;
    }
  }
  static std::vector<std::int16_t> Samples(const Bytes& b) {
    std::vector<std::int16_t> s(b.size() / 2);
    std::memcpy(s.data(), b.data(), s.size() * 2);
    return s;
  }

  testutil::TempDir m_dir;
  C_WaveSoundRead m_reader;
};

TEST_F(WaveRead, PcmFilesAreDeliveredAsStoredUpToTheEndOfTheDataChunk) {
  const std::vector<std::int16_t> stereo = fixtures::SineSamples(2, 22050, 5000, 440, 12000);
  // A chunk after "data" is not sound.
  Bytes file = fixtures::WavFile(fixtures::WavFmtPcm(2, 22050, 16), fixtures::PcmBytes(stereo));
  Bytes tail = fixtures::RiffChunk("LIST", Bytes(10, 0x55));
  file.insert(file.end(), tail.begin(), tail.end());
  fixtures::PutU32(file, 4, (std::uint32_t)file.size() - 8);
  ASSERT_EQ(OpenBytes(file), S_OK);
  const WAVEFORMATEX* f = m_reader.GetFormat();
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nChannels, 2);
  EXPECT_EQ(f->nSamplesPerSec, 22050u);
  EXPECT_EQ(f->nBlockAlign, 4);
  EXPECT_EQ(m_reader.GetSize(), 20000u);
  EXPECT_EQ(m_reader.GetFormatTag(), 1);
  EXPECT_EQ(Samples(ReadAll(3000)), stereo);
  // Reset starts again from the first byte of sound.
  ASSERT_EQ(m_reader.Reset(), S_OK);
  UINT got = 0;
  BYTE first[4];
  EXPECT_EQ(m_reader.Read(4, first, &got), S_OK);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::memcmp(first, &stereo[0], 4), 0);

  const std::vector<std::uint8_t> eight = {128, 0, 255, 127, 129};
  ASSERT_EQ(OpenBytes(fixtures::WavPcm8(1, 11025, eight), "b.wav"), S_OK);
  EXPECT_EQ(m_reader.GetFormat()->wBitsPerSample, 8);
  EXPECT_EQ(ReadAll(), Bytes(eight.begin(), eight.end()));
}

// Blocks whose every output sample is worked out by hand from the IMA tables.
TEST_F(WaveRead, ImaAdpcmBlocksDecodeAsTheStandardAlgorithmGives) {
  const Bytes mono = {100, 0, 0, 0, 0x07, 0x8F, 0x42, 0x00,     // from 100, step index 0
                      0x00, 0x7D, 88, 0, 0x77, 0xFF, 0x00, 0x00};  // from 32000 at the largest step: clipping
  ASSERT_EQ(OpenBytes(fixtures::WavFile(fixtures::WavFmtIma(1, 8000, 8, 9), mono)), S_OK);
  EXPECT_EQ(m_reader.GetFormat()->wBitsPerSample, 16);
  EXPECT_EQ(m_reader.GetFormat()->nBlockAlign, 2);
  EXPECT_EQ(m_reader.GetSize(), 64u);  // four times the data
  EXPECT_EQ(Samples(ReadAll()), (std::vector<std::int16_t>{100, 111, 113, 88, 85, 102, 130, 133, 136, 32000, 32767,
                                                          32767, -28669, -32768, -28673, -24949, -21564, -18487}));
  // Stereo: the header pair first, then eight codes of the left channel and eight of the right.
  const Bytes stereo = {100, 0, 0, 0, 0x9C, 0xFF, 0, 0, 0x07, 0x8F, 0x42, 0x00, 0, 0, 0, 0};
  ASSERT_EQ(OpenBytes(fixtures::WavFile(fixtures::WavFmtIma(2, 8000, 16, 9), stereo), "st.wav"), S_OK);
  EXPECT_EQ(Samples(ReadAll()), (std::vector<std::int16_t>{100, -100, 111, -100, 113, -100, 88, -100, 85, -100, 102,
                                                          -100, 130, -100, 133, -100, 136, -100}));
}

TEST_F(WaveRead, ImaAdpcmFilesMatchTheEncodersReconstructionInAnyRequestSize) {
  for (int channels : {1, 2}) {
    const std::vector<std::int16_t> tone = fixtures::SineSamples(channels, 22050, 3000, 300, 20000);
    const fixtures::ImaWav ima = fixtures::WavImaAdpcm(channels, 22050, tone, 512 * channels);
    EXPECT_EQ(ima.samplesPerBlock, 1017);
    ASSERT_EQ(OpenBytes(ima.file), S_OK);
    for (UINT chunk : {10u, 4068u, 65536u}) {
      ASSERT_EQ(m_reader.Reset(), S_OK);
      HRESULT last = S_OK;
      EXPECT_EQ(Samples(ReadAll(chunk, &last)), ima.decoded) << channels << " " << chunk;
      EXPECT_EQ(last, 1);  // the end: no further whole block
    }
    // A request of ten bytes gets ten, and the rest of the block follows.
    ASSERT_EQ(m_reader.Reset(), S_OK);
    BYTE ten[10];
    UINT got = 0;
    EXPECT_EQ(m_reader.Read(10, ten, &got), S_OK);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(std::memcmp(ten, ima.decoded.data(), 10), 0);
  }
  // A truncated last block is not decoded.
  const std::vector<std::int16_t> tone = fixtures::SineSamples(1, 8000, 2034, 300, 9000);
  fixtures::ImaWav ima = fixtures::WavImaAdpcm(1, 8000, tone, 512);
  ASSERT_EQ(ima.blocks, 2);
  ima.file.resize(ima.file.size() - 100);
  ASSERT_EQ(OpenBytes(ima.file, "cut.wav"), S_OK);
  EXPECT_EQ(Samples(ReadAll()), std::vector<std::int16_t>(ima.decoded.begin(), ima.decoded.begin() + 1017));
}

// Damaged files are refused, or read as far as they go; never read past.
TEST_F(WaveRead, DamagedFilesAreRefusedOrReadOnlyAsFarAsTheyGo) {
  const Bytes data = fixtures::PcmBytes({1, 2, 3, 4});
  const Bytes fmt = fixtures::WavFmtPcm(1, 8000, 16);
  auto withFmt = [&](Bytes f) { return fixtures::WavFile(f, data); };
  auto set32 = [](Bytes b, std::size_t at, std::uint32_t v) {
    fixtures::PutU32(b, at, v);
    return b;
  };
  Bytes shortFmt(fmt.begin(), fmt.begin() + 14);
  Bytes unknownTag = fmt;
  unknownTag[0] = 85;
  const Bytes threeChannels = fixtures::WavFmtIma(3, 8000, 24, 9);
  const Bytes tooManySamples = fixtures::WavFmtIma(1, 8000, 8, 10);
  const Bytes stereoOddSamples = fixtures::WavFmtIma(2, 8000, 16, 8);
  Bytes extraPastChunk = fixtures::WavFmtIma(1, 8000, 8, 9);
  extraPastChunk[16] = 40;  // extra size 40 in a chunk of 20
  const Bytes noData = fixtures::RiffList("RIFF", "WAVE", {fixtures::RiffChunk("fmt ", fmt)});
  const Bytes good = fixtures::WavFile(fmt, data);
  const Bytes oddPadded = fixtures::WavFile(fmt, data, {fixtures::RiffChunk("junk", Bytes{9})});
  const Bytes oddUnpadded = fixtures::WavFile(fmt, data, {fixtures::RiffChunk("junk", Bytes{9}, false)});
  struct Case {
    const char* what;
    Bytes file;
    HRESULT open;
    std::vector<std::int16_t> sound;
  } cases[] = {
      {"fmt chunk of 14 bytes", withFmt(shortFmt), E_FAIL, {}},
      {"unknown format tag", withFmt(unknownTag), E_FAIL, {}},
      {"ADPCM with three channels", fixtures::WavFile(threeChannels, Bytes(24)), E_FAIL, {}},
      {"ADPCM samples per block past the block", fixtures::WavFile(tooManySamples, Bytes(8)), E_FAIL, {}},
      {"stereo ADPCM codes not in groups of eight", fixtures::WavFile(stereoOddSamples, Bytes(16)), E_FAIL, {}},
      {"ADPCM extra bytes past the chunk", fixtures::WavFile(extraPastChunk, Bytes(8)), E_FAIL, {}},
      {"no data chunk", noData, E_FAIL, {}},
      {"RIFF size ending before the data", set32(good, 4, 20), E_FAIL, {}},
      {"RIFF size past the file", set32(good, 4, 0x7FFFFFF0), S_OK, {1, 2, 3, 4}},
      {"data size past the file", set32(good, 40, 0x7FFFFFF0), S_OK, {1, 2, 3, 4}},
      {"odd chunk with its pad byte", oddPadded, S_OK, {1, 2, 3, 4}},
      {"odd chunk without its pad byte", oddUnpadded, E_FAIL, {}},
      {"empty file", Bytes{}, E_FAIL, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(OpenBytes(c.file, "bad" + std::to_string(n++) + ".wav"), c.open);
    if (c.open != S_OK) {
      UINT got = 7;
      BYTE b[4];
      EXPECT_EQ(m_reader.Read(4, b, &got), E_FAIL);
      EXPECT_EQ(got, 0u);
      EXPECT_EQ(m_reader.GetSize(), 0u);
      continue;
    }
    EXPECT_EQ(m_reader.GetSize(), c.sound.size() * 2);
    EXPECT_EQ(Samples(ReadAll()), c.sound);
  }
}

// An MPEG file plays as sound and starts again at its end; the decoder starts
// afresh there, so every pass gives the same samples.
TEST_F(WaveRead, MpegFilesRepeatFromTheirStartWithAFreshDecoder) {
  const std::vector<std::uint8_t> mp3 = mp3test::ReadFixture("cbr128.mp3");
  const std::vector<short> reference = mp3test::ReadPcm("cbr128.pcm");
  ASSERT_FALSE(reference.empty());
  ASSERT_EQ(OpenBytes(Bytes(mp3.begin(), mp3.end()), "music.mp3"), S_OK);
  EXPECT_EQ(m_reader.GetFormat()->nChannels, 2);
  EXPECT_EQ(m_reader.GetFormat()->nSamplesPerSec, 44100u);
  EXPECT_EQ(m_reader.GetFormatTag(), 1);  // the layer bits of layer III
  EXPECT_EQ(m_reader.GetSize(), mp3.size());
  const std::size_t pass = reference.size();
  std::vector<BYTE> buf(pass * 2 * 3 + 6);
  UINT got = 0;
  ASSERT_EQ(m_reader.Read((UINT)buf.size(), buf.data(), &got), S_OK);
  ASSERT_EQ(got, buf.size());
  const std::vector<std::int16_t> all = Samples(Bytes(buf.begin(), buf.end()));
  const std::vector<std::int16_t> first(all.begin(), all.begin() + pass);
  EXPECT_EQ(std::vector<std::int16_t>(all.begin() + pass, all.begin() + 2 * pass), first);
  EXPECT_EQ(std::vector<std::int16_t>(all.begin() + 2 * pass, all.begin() + 3 * pass), first);
  // Reset in the middle starts the same way.
  ASSERT_EQ(m_reader.Reset(), S_OK);
  std::vector<BYTE> again(4000);
  ASSERT_EQ(m_reader.Read((UINT)again.size(), again.data(), &got), S_OK);
  EXPECT_EQ(std::memcmp(again.data(), buf.data(), again.size()), 0);
  // A file that holds no frame at all is no sound.
  EXPECT_EQ(OpenBytes(Bytes(3000, 0x11), "noise.mp3"), E_FAIL);
}

// A track whose encoder wrote its delay and padding loops seamlessly: neither the
// delay nor the padding is heard, at the start or at the seam.
TEST_F(WaveRead, MpegEncoderDelayAndPaddingAreCutAtEveryPass) {
  fixtures::Mp3NoiseLayout noise;
  noise.frames = 6;
  noise.seed = 5;
  fixtures::Mp3FrameLayout like;
  like.version = noise.version;
  like.sampleFreqIndex = noise.sampleFreqIndex;
  like.bitRateIndex = noise.bitRateIndex;
  like.mode = noise.mode;
  like.modeExt = noise.modeExt;
  std::vector<std::uint8_t> stream = fixtures::WriteMp3InfoFrame(like, noise.frames, 576, 1234);
  const std::vector<std::uint8_t> audio = fixtures::WriteMp3NoiseStream(noise);
  stream.insert(stream.end(), audio.begin(), audio.end());
  const std::vector<short> twice = mp3test::DecodeGapless(stream, 2);
  const std::size_t onePass = (std::size_t)(6 * 1152 - 576 - 1234) * 2;
  ASSERT_EQ(twice.size(), 2 * onePass);

  ASSERT_EQ(OpenBytes(Bytes(stream.begin(), stream.end()), "loop.mp3"), S_OK);
  std::vector<BYTE> buf(twice.size() * 2);
  UINT got = 0;
  ASSERT_EQ(m_reader.Read((UINT)buf.size(), buf.data(), &got), S_OK);
  ASSERT_EQ(got, buf.size());
  const std::vector<std::int16_t> read = Samples(Bytes(buf.begin(), buf.end()));
  EXPECT_TRUE(std::equal(read.begin(), read.end(), twice.begin()));
}

}  // namespace

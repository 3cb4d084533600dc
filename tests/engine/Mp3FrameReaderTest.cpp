// The frame reader: header fields and lengths, the search for frames past junk and
// tags, the rules for later frames, CRC frames, seeking and the end of the stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mp3TestUtil.h"
#include "fixtures/Mp3Writer.h"
#include "platform/System.h"

namespace {

using fixtures::Mp3FrameLayout;
using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(const Mp3FrameLayout& layout, int count) {
  Bytes out;
  const Bytes frame = fixtures::WriteMp3Frame(layout);
  for (int i = 0; i < count; ++i) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// A reader attached to a memory file; both stay valid while the fixture lives.
struct Attached {
  explicit Attached(Bytes b) : bytes(std::move(b)), handle(mp3test::OpenMemory(bytes)) {
    ok = reader.Attach(handle);
  }
  ~Attached() {
    reader.Close();
    mmioClose(handle, 0);
  }
  int ReadAll() {
    int n = 0;
    while (reader.ReadFrame(nullptr, nullptr, nullptr, nullptr, nullptr)) ++n;
    return n;
  }
  Bytes bytes;
  HMMIO handle;
  C_MpegFrameReader reader;
  BOOL ok = FALSE;
};

Mp3FrameLayout Frame(int version, int rate, int freq, int mode, bool crc = false, bool padding = false) {
  Mp3FrameLayout s;
  s.version = version;
  s.bitRateIndex = rate;
  s.sampleFreqIndex = freq;
  s.mode = mode;
  s.crc = crc;
  s.padding = padding;
  return s;
}

TEST(Mp3FrameReader, HeaderFieldsAndLengths) {
  struct Case {
    Mp3FrameLayout layout;
    int freq, kbps, dataLength, mainLength;
    double frameMs;
  };
  const Case cases[] = {
      {Frame(1, 9, 0, 3), 44100, 128, 413, 396, 1152000.0 / 44100},           // 417-byte frame, mono
      {Frame(1, 9, 0, 0, true, true), 44100, 128, 414, 380, 1152000.0 / 44100},  // padding, CRC, stereo
      {Frame(1, 14, 1, 1), 48000, 320, 956, 924, 24.0},                       // joint stereo
      {Frame(1, 7, 2, 2), 32000, 96, 428, 396, 36.0},                         // dual channel
      {Frame(0, 4, 0, 3), 22050, 32, 100, 91, 576000.0 / 22050},              // MPEG-2 mono
      {Frame(0, 1, 2, 0), 16000, 8, 32, 15, 36.0},                            // MPEG-2 stereo
  };
  for (const Case& c : cases) {
    Attached a(Repeat(c.layout, 5));
    ASSERT_TRUE(a.ok);
    C_MpegFrameReader& r = a.reader;
    int mainLength = 0, version = -1, mode = -1, modeExt = -1, freq = -1;
    ASSERT_NE(r.ReadFrame(&mainLength, &version, &mode, &modeExt, &freq), nullptr);
    EXPECT_EQ(r.GetLayer(), 3);
    EXPECT_EQ(version, c.layout.version);
    EXPECT_EQ(mode, c.layout.mode);
    EXPECT_EQ(freq, c.layout.sampleFreqIndex);
    EXPECT_EQ(r.GetSampleFreq(), c.freq);
    EXPECT_EQ(r.GetBitRate(), c.kbps);
    EXPECT_EQ(r.GetFrameDataLength(), c.dataLength);
    EXPECT_EQ(mainLength, c.mainLength);
    EXPECT_EQ(r.GetMainDataLength(), c.mainLength);
    EXPECT_NEAR(r.GetFrameDuration(), c.frameMs, 1e-9);
    EXPECT_EQ(r.GetStreamLength(), 5 * (c.dataLength + 4));
    EXPECT_EQ(r.GetEstimatedFrameCount(), 5);
    EXPECT_EQ(a.ReadAll(), 4);
  }
}

TEST(Mp3FrameReader, JointStereoBoundAndSubbandLimit) {
  Mp3FrameLayout s = Frame(1, 14, 1, 1);
  s.modeExt = 2;
  Attached a(Repeat(s, 1));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.reader.GetJsBound(), 12);
  EXPECT_EQ(a.reader.GetSubbandLimit(), 27);  // 160 kbit/s a channel at 48 kHz
}

TEST(Mp3FrameReader, SkipsTagsAndJunkBeforeTheFirstFrame) {
  Bytes stream = {'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0};  // a tag header, then its body
  for (int i = 0; i < 128; ++i) stream.push_back(static_cast<std::uint8_t>('a' + i % 26));
  // Sync patterns whose other fields describe no frame: forbidden bit rate, reserved
  // sampling frequency, reserved layer, free format.
  Append(stream, {0xFF, 0xFB, 0xF0, 0x00, 0xFF, 0xFB, 0x9C, 0x00, 0xFF, 0xF9, 0x90, 0x00, 0xFF, 0xFB, 0x00, 0x00});
  const Mp3FrameLayout layout = Frame(1, 9, 0, 3);
  Append(stream, Repeat(layout, 3));
  Attached a(stream);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.reader.GetFirstHeader(), fixtures::Mp3HeaderWord(layout));
  EXPECT_EQ(a.ReadAll(), 3);
  const mp3test::Decoded d = mp3test::DecodeStream(stream);
  EXPECT_EQ(d.frames, 3);
  EXPECT_EQ(d.pcm.size(), 3u * 1152);
}

TEST(Mp3FrameReader, StreamWithoutFramesCannotBeAttached) {
  Bytes junk(4000);
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i * 7 % 251);
  Attached a(junk);
  EXPECT_FALSE(a.ok);
  Attached empty(Bytes{});
  EXPECT_FALSE(empty.ok);
}

TEST(Mp3FrameReader, LaterFramesMustMatchTheFirst) {
  const Mp3FrameLayout first = Frame(1, 9, 0, 3);
  Bytes stream = Repeat(first, 2);  // a first frame is taken when the next one follows
  Append(stream, Repeat(Frame(1, 9, 1, 3), 1));  // another sampling frequency
  Append(stream, Repeat(Frame(1, 9, 0, 0), 1));  // stereo in a single-channel stream
  Append(stream, Repeat(Frame(0, 9, 0, 3), 1));  // MPEG-2
  Append(stream, Repeat(Frame(1, 11, 0, 3, true), 1));  // other bit rate and a CRC: fine
  Attached a(stream);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.ReadAll(), 3);
}

// Bytes that look like a frame header inside a tag or other data: an ID3v2 title in
// UTF-16 starts with FF FE, which reads as an MPEG-1 layer I stereo header. The tag
// is skipped by its size, and a first frame counts only when the next header
// follows it.
TEST(Mp3FrameReader, HeaderLookalikesBeforeTheFirstFrameAreNotFrames) {
  const Bytes tag = fixtures::WriteId3Tag(u"A song");
  Bytes damagedTag = tag;
  damagedTag[6] = 0x7F;  // a size past the end of the stream
  const Bytes lookalike = {'J', 'U', 'N', 'K', 0xFF, 0xFE, 0x41, 0x00, 'x', 'y', 'z'};
  const Mp3FrameLayout layout = Frame(1, 9, 0, 3);
  const struct {
    const char* what;
    Bytes before;
    std::size_t dataStart;
  } cases[] = {{"tag", tag, tag.size()},
               {"two tags", [&] { Bytes b = tag; Append(b, tag); return b; }(), 2 * tag.size()},
               {"tag with a size past the end", damagedTag, 0},
               {"other data", lookalike, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = c.before;
    Append(stream, Repeat(layout, 3));
    plat::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
    Attached a(stream);
    plat::SetMessageBoxHandler(nullptr);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.reader.GetDataStart(), (LONG)c.dataStart);
    EXPECT_EQ(a.reader.GetLayer(), 3);
    EXPECT_EQ(a.reader.GetFirstHeader(), fixtures::Mp3HeaderWord(layout));
    EXPECT_EQ(a.ReadAll(), 3);
    EXPECT_EQ(mp3test::DecodeStream(stream).pcm.size(), 3u * 1152);
  }
}

// The encoder's information frame is not sound: it is skipped, and the delay and
// padding it gives are cut, so that a looping track plays its sound end to start.
TEST(Mp3FrameReader, InformationFrameIsSkippedAndDelayAndPaddingAreCut) {
  struct Case {
    const char* what;
    fixtures::Mp3NoiseLayout noise;
    const char* tag;
    const char* encoder;
    int delay, padding;
    bool trimmed;
  };
  fixtures::Mp3NoiseLayout stereo;
  stereo.frames = 6;
  stereo.seed = 5;
  fixtures::Mp3NoiseLayout lsf;  // MPEG-2, 16 kHz, mono: 576 samples a frame
  lsf.version = 0;
  lsf.sampleFreqIndex = 2;
  lsf.bitRateIndex = 14;
  lsf.mode = 3;
  lsf.modeExt = 0;
  lsf.frames = 10;
  lsf.seed = 7;
  const Case cases[] = {
      {"MPEG-1 stereo", stereo, "Info", "LAME3.100", 576, 1234, true},
      {"MPEG-2 mono", lsf, "Info", "LAME3.100", 576, 700, true},
      {"variable rate, other encoder", stereo, "Xing", "Lavc58.13", 1105, 900, true},
      {"no encoder extension", stereo, "Xing", "", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes audio = fixtures::WriteMp3NoiseStream(c.noise);
    const mp3test::Decoded raw = mp3test::DecodeStream(audio);
    ASSERT_EQ(raw.frames, c.noise.frames);
    Mp3FrameLayout like;
    like.version = c.noise.version;
    like.sampleFreqIndex = c.noise.sampleFreqIndex;
    like.bitRateIndex = c.noise.bitRateIndex;
    like.mode = c.noise.mode;
    like.modeExt = c.noise.modeExt;
    Bytes stream = fixtures::WriteId3Tag(u"Loop");
    Append(stream, fixtures::WriteMp3InfoFrame(like, c.noise.frames, c.delay, c.padding, c.tag, c.encoder));
    Append(stream, audio);

    Attached a(stream);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.reader.GetTagFrames(), c.noise.frames);
    EXPECT_EQ(a.reader.GetEncoderDelay(), c.delay);
    EXPECT_EQ(a.reader.GetEncoderPadding(), c.padding);
    EXPECT_EQ(a.ReadAll(), c.noise.frames);
    EXPECT_EQ(a.reader.CountFrames(), c.noise.frames);

    const int channels = c.noise.mode == 3 ? 1 : 2;
    std::vector<short> sound = raw.pcm;
    if (c.trimmed) {
      const int perFrame = c.noise.version == 1 ? 1152 : 576;
      const std::size_t skip = (std::size_t)(c.delay + C_Mp3Gapless::kDecoderDelay) * channels;
      const std::size_t keep = (std::size_t)(c.noise.frames * perFrame - c.delay - c.padding) * channels;
      ASSERT_LE(skip + keep, raw.pcm.size());
      sound.assign(raw.pcm.begin() + (std::ptrdiff_t)skip, raw.pcm.begin() + (std::ptrdiff_t)(skip + keep));
    }
    EXPECT_EQ(mp3test::DecodeGapless(stream), sound);
    std::vector<short> twice = sound;
    twice.insert(twice.end(), sound.begin(), sound.end());
    EXPECT_EQ(mp3test::DecodeGapless(stream, 2), twice);  // the seam joins end and start
  }
}

TEST(Mp3FrameReader, CrcFramesDecodeLikeFramesWithout) {
  Mp3FrameLayout plain = Frame(1, 9, 0, 3);
  fixtures::Mp3BitWriter w;
  for (int gr = 0; gr < 2; ++gr) {
    plain.granule[gr][0] = fixtures::Mp3PairsGranule(20, 200);
    fixtures::PutMp3Pairs(w, 20);
  }
  plain.mainData = w.Bytes();
  Mp3FrameLayout crc = plain;
  crc.crc = true;
  const mp3test::Decoded a = mp3test::DecodeStream(Repeat(plain, 4));
  const mp3test::Decoded b = mp3test::DecodeStream(Repeat(crc, 4));
  ASSERT_EQ(a.pcm.size(), 4u * 1152);
  EXPECT_EQ(a.pcm, b.pcm);
  EXPECT_NE(*std::max_element(a.pcm.begin(), a.pcm.end()), 0);
}

TEST(Mp3FrameReader, SeekRestartsNearThePosition) {
  const Mp3FrameLayout layout = Frame(1, 9, 0, 3);  // 417-byte frames
  Attached a(Repeat(layout, 20));
  ASSERT_TRUE(a.ok);
  C_MpegFrameReader& r = a.reader;
  for (int i = 0; i < 5; ++i) ASSERT_NE(r.ReadFrame(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(r.Seek(1000), 0);  // within the first 2,048 bytes: from the start
  EXPECT_EQ(r.GetFramesRead(), 0);
  EXPECT_EQ(a.ReadAll(), 20);
  EXPECT_EQ(r.Seek(20 * 417 + 1), -1);
  EXPECT_EQ(r.Seek(-100), 0);  // before the start: from the start as well
  EXPECT_EQ(a.ReadAll(), 20);
  // 5000 - 2048 = 2952 is not a multiple of the 413-byte frame data: 5000 - 2056 - 61.
  EXPECT_EQ(r.Seek(5000), 2883);
  EXPECT_EQ(a.ReadAll(), 13);  // from the frame at 7 x 417 = 2919
  EXPECT_EQ(r.Seek(2048 + 413 * 4), 413 * 4);
}

TEST(Mp3FrameReader, TruncatedLastFrameEndsTheStream) {
  Bytes stream = Repeat(Frame(1, 9, 0, 3), 3);
  stream.resize(stream.size() - 200);
  Attached a(stream);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.ReadAll(), 2);
  EXPECT_EQ(a.reader.ReadFrame(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(a.reader.CountFrames(), 2);
}

TEST(Mp3FrameReader, OtherLayersAreWarnedAboutAndStillOpened) {
  std::vector<std::string> shown;
  plat::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT type) {
    shown.push_back(caption + "|" + text + "|" + std::to_string(type));
    return IDOK;
  });
  Mp3FrameLayout layer2 = Frame(1, 9, 0, 3);
  layer2.layerBits = 2;
  Bytes layer2Frame = fixtures::WriteMp3Frame(layer2);
  layer2Frame.resize(522);  // 160 kbit/s in layer II
  Bytes layer2Stream = layer2Frame;
  Append(layer2Stream, layer2Frame);
  Attached a(layer2Stream);
  Attached b(Repeat(Frame(1, 9, 0, 0), 2));
  plat::SetMessageBoxHandler(nullptr);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.reader.GetLayer(), 2);
  EXPECT_TRUE(b.ok);
  ASSERT_EQ(shown.size(), 1u);  // the layer II stream only
  EXPECT_EQ(shown[0], "Erro|Sorry! Don't support this MPEG type!|0");
}

TEST(Mp3FrameReader, OpensFilesByNameAndCountsFrames) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "zr5_mp3_reader_test.mp3";
  const Bytes stream = Repeat(Frame(0, 4, 0, 3), 7);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  }
  C_MpegFrameReader r;
  ASSERT_TRUE(r.Open(path.string().c_str()));
  EXPECT_EQ(r.CountFrames(), 7);
  EXPECT_EQ(r.GetFrameDataLength(), 100);  // the accessors still describe the first frame
  EXPECT_NE(r.ReadFrame(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  r.Close();
  std::filesystem::remove(path);
  EXPECT_FALSE(r.Open(path.string().c_str()));
}

}  // namespace

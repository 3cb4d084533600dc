// Layer III decoding speed: about 60 seconds of each reference stream, decoded to
// 16-bit PCM by our decoder and, in the same run, by libmpg123 from the same bytes to
// the same format. The streams are the 44.1 kHz CBR stereo, the 44.1 kHz VBR stereo
// and the 22.05 kHz mono (MPEG-2) fixtures, each repeated to 60 seconds (every copy
// starts with an empty reservoir, so the copies join as one stream).
// Before timing, the output is compared: the first copy with the reference decoder's
// .pcm beside the fixture, and the whole stream with libmpg123's output, each within
// 3 LSB as the accuracy tests hold it; a mismatch fails the benchmark.
// Target: our time at most 1.5 times libmpg123's; BM_Mp3Ratio reports the ratio.
// libmpg123 comes from Debian's libmpg123-dev; without it only our decoder is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Mp3Decoder.h"
#include "engine/MpegFrameReader.h"
#include "platform/Mmio.h"

#ifdef ZR5_HAVE_MPG123
#include <mpg123.h>
#endif

namespace {

struct Fixture {
  const char* name;
  long rate;
  int channels;
};
constexpr Fixture kFixtures[] = {{"cbr128", 44100, 2}, {"vbr", 44100, 2}, {"mono22", 22050, 1}};
constexpr double kSeconds = 60;

// The fixtures lie beside this file's folder (the build passes absolute source paths).
std::vector<std::uint8_t> ReadFixture(const std::string& file) {
  std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind("/bench/")) + "/tests/fixtures/mp3/" + file, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<short> ReadPcm(const std::string& file) {
  const std::vector<std::uint8_t> b = ReadFixture(file);
  std::vector<short> s(b.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<short>(b[2 * i] | (b[2 * i + 1] << 8));
  return s;
}

struct Stream {
  std::vector<std::uint8_t> bytes;  // the fixture repeated
  std::vector<short> reference;     // the reference decoder's output of one copy
  std::size_t samples = 0;          // of the whole stream, from the reference's length
};

Stream MakeStream(const Fixture& f) {
  Stream s;
  const std::vector<std::uint8_t> one = ReadFixture(std::string(f.name) + ".mp3");
  s.reference = ReadPcm(std::string(f.name) + ".pcm");
  if (one.empty() || s.reference.empty()) return s;
  const double copySeconds = static_cast<double>(s.reference.size()) / f.channels / f.rate;
  const int copies = static_cast<int>(kSeconds / copySeconds) + 1;
  for (int i = 0; i < copies; ++i) s.bytes.insert(s.bytes.end(), one.begin(), one.end());
  s.samples = s.reference.size() * static_cast<std::size_t>(copies);
  return s;
}

const Stream& GetStream(int i) {
  static const std::vector<Stream> streams = [] {
    std::vector<Stream> v;
    for (const Fixture& f : kFixtures) v.push_back(MakeStream(f));
    return v;
  }();
  return streams[static_cast<std::size_t>(i)];
}

// Decodes the whole stream; returns the number of samples.
std::size_t DecodeOurs(std::vector<std::uint8_t>& bytes, std::vector<short>& pcm) {
  MMIOINFO info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(bytes.data());
  info.cchBuffer = static_cast<LONG>(bytes.size());
  HMMIO h = mmioOpen(nullptr, &info, MMIO_READ);
  C_MpegFrameReader reader;
  if (!reader.Attach(h)) return 0;
  C_Mp3Decoder decoder;
  decoder.Init(reader.GetVersion(), reader.GetMode(), reader.GetModeExt(), reader.GetSampleFreqIndex(), nullptr);
  int total = 0, mainLength, version, mode, modeExt, freq;
  while (const DWORD* frame = reader.ReadFrame(&mainLength, &version, &mode, &modeExt, &freq)) {
    if (static_cast<std::size_t>(total) + 2304 > pcm.size()) break;
    decoder.DecodeFrame(frame, mainLength, pcm.data() + total, &total, version, mode, freq, modeExt);
  }
  mmioClose(h, 0);
  return static_cast<std::size_t>(total);
}

int MaxDifference(const short* a, const short* b, std::size_t n) {
  int worst = 0;
  for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

#ifdef ZR5_HAVE_MPG123
std::size_t DecodeMpg123(const Fixture& f, const std::vector<std::uint8_t>& bytes, std::vector<short>& pcm) {
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return 0;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, f.rate, f.channels == 2 ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(mh);
  mpg123_feed(mh, bytes.data(), bytes.size());
  std::size_t total = 0;
  for (;;) {
    std::size_t done = 0;
    const int r = mpg123_read(mh, reinterpret_cast<unsigned char*>(pcm.data()) + total * 2,
                              (pcm.size() - total) * 2, &done);
    total += done / 2;
    if (r == MPG123_NEW_FORMAT || (r == MPG123_OK && done > 0)) continue;
    break;
  }
  mpg123_delete(mh);
  return total;
}
#endif

// Decodes once and compares; false (with the benchmark failed) on a mismatch.
bool CheckOutput(benchmark::State& state, int fixture) {
  const Fixture& f = kFixtures[fixture];
  Stream s = GetStream(fixture);
  if (s.bytes.empty()) {
    state.SkipWithError("fixture missing");
    return false;
  }
  std::vector<short> ours(s.samples + 4608);
  const std::size_t n = DecodeOurs(s.bytes, ours);
  if (n != s.samples) {
    state.SkipWithError("sample count differs from the reference");
    return false;
  }
  const int toReference = MaxDifference(ours.data(), s.reference.data(), s.reference.size());
  state.counters["max_diff_reference"] = toReference;
  if (toReference > 3) {
    state.SkipWithError("output differs from the reference decoder's");
    return false;
  }
#ifdef ZR5_HAVE_MPG123
  mpg123_init();
  std::vector<short> theirs(s.samples + 4608);
  const std::size_t m = DecodeMpg123(f, s.bytes, theirs);
  const int toMpg123 = m == n ? MaxDifference(ours.data(), theirs.data(), n) : 1 << 16;
  state.counters["max_diff_mpg123"] = toMpg123;
  if (toMpg123 > 3) {
    state.SkipWithError("output differs from libmpg123's");
    return false;
  }
#else
  (void)f;
#endif
  return true;
}

void BM_Mp3DecodeOurs(benchmark::State& state) {
  const int fixture = static_cast<int>(state.range(0));
  if (!CheckOutput(state, fixture)) return;
  Stream s = GetStream(fixture);
  std::vector<short> pcm(s.samples + 4608);
  std::size_t samples = 0;
  for (auto _ : state) benchmark::DoNotOptimize(samples = DecodeOurs(s.bytes, pcm));
  state.counters["seconds"] =
      static_cast<double>(samples) / (kFixtures[fixture].channels * static_cast<double>(kFixtures[fixture].rate));
}
BENCHMARK(BM_Mp3DecodeOurs)->ArgName("stream")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#ifdef ZR5_HAVE_MPG123
void BM_Mp3DecodeMpg123(benchmark::State& state) {
  const int fixture = static_cast<int>(state.range(0));
  mpg123_init();
  const Stream& s = GetStream(fixture);
  std::vector<short> pcm(s.samples + 4608);
  std::size_t samples = 0;
  for (auto _ : state) benchmark::DoNotOptimize(samples = DecodeMpg123(kFixtures[fixture], s.bytes, pcm));
  state.counters["seconds"] =
      static_cast<double>(samples) / (kFixtures[fixture].channels * static_cast<double>(kFixtures[fixture].rate));
}
BENCHMARK(BM_Mp3DecodeMpg123)->ArgName("stream")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Both decoders in turn on the same bytes; "ratio" is our time over libmpg123's.
void BM_Mp3Ratio(benchmark::State& state) {
  const int fixture = static_cast<int>(state.range(0));
  if (!CheckOutput(state, fixture)) return;
  Stream s = GetStream(fixture);
  std::vector<short> pcm(s.samples + 4608);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DecodeOurs(s.bytes, pcm));
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DecodeMpg123(kFixtures[fixture], s.bytes, pcm));
    const auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["ours_ms"] = 1000.0 * ours / static_cast<double>(state.iterations());
  state.counters["mpg123_ms"] = 1000.0 * theirs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Mp3Ratio)->ArgName("stream")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace

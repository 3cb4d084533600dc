// Layer III decoding speed: 60 seconds of 128 kbit/s stereo, decoded to 16-bit PCM by
// our decoder and, in the same run, by libmpg123 from the same bytes to the same
// format. The stream is the 44.1 kHz CBR fixture repeated to 60 seconds (each copy
// starts with an empty reservoir, so the copies join as one stream).
// Target: our time at most 1.5 times libmpg123's; BM_Mp3Ratio reports the ratio.
// libmpg123 comes from Debian's libmpg123-dev; without it only our decoder is timed.
#include <benchmark/benchmark.h>

#include <chrono>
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

// The fixture lies beside this file's folder (the build passes absolute source paths).
std::string FixturePath() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/bench/")) + "/tests/fixtures/mp3/cbr128.mp3";
}

std::vector<std::uint8_t> MakeStream() {
  std::ifstream in(FixturePath(), std::ios::binary);
  const std::vector<std::uint8_t> one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> all;
  if (one.empty()) return all;
  // 128 kbit/s: 16,000 bytes a second.
  while (all.size() < 60u * 16000u) all.insert(all.end(), one.begin(), one.end());
  return all;
}

const std::vector<std::uint8_t>& Stream() {
  static const std::vector<std::uint8_t> s = MakeStream();
  return s;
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

#ifdef ZR5_HAVE_MPG123
std::size_t DecodeMpg123(const std::vector<std::uint8_t>& bytes, std::vector<short>& pcm) {
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return 0;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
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

void BM_Mp3DecodeOurs(benchmark::State& state) {
  std::vector<std::uint8_t> bytes = Stream();
  std::vector<short> pcm(62 * 44100 * 2);
  std::size_t samples = 0;
  for (auto _ : state) benchmark::DoNotOptimize(samples = DecodeOurs(bytes, pcm));
  state.counters["seconds"] = static_cast<double>(samples) / (44100.0 * 2);
}
BENCHMARK(BM_Mp3DecodeOurs)->Unit(benchmark::kMillisecond);

#ifdef ZR5_HAVE_MPG123
void BM_Mp3DecodeMpg123(benchmark::State& state) {
  mpg123_init();
  std::vector<short> pcm(62 * 44100 * 2);
  std::size_t samples = 0;
  for (auto _ : state) benchmark::DoNotOptimize(samples = DecodeMpg123(Stream(), pcm));
  state.counters["seconds"] = static_cast<double>(samples) / (44100.0 * 2);
}
BENCHMARK(BM_Mp3DecodeMpg123)->Unit(benchmark::kMillisecond);

// Both decoders in turn on the same bytes; "ratio" is our time over libmpg123's.
void BM_Mp3Ratio(benchmark::State& state) {
  mpg123_init();
  std::vector<std::uint8_t> bytes = Stream();
  std::vector<short> pcm(62 * 44100 * 2);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DecodeOurs(bytes, pcm));
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DecodeMpg123(bytes, pcm));
    const auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["ours_ms"] = 1000.0 * ours / static_cast<double>(state.iterations());
  state.counters["mpg123_ms"] = 1000.0 * theirs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Mp3Ratio)->Unit(benchmark::kMillisecond)->MinTime(3.0);
#endif

}  // namespace

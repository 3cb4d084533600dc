// The sound mixer and the IMA ADPCM decoder. The mixer plays 16 looping voices of
// mixed formats (8 and 16 bits, 22050 and 44100 Hz, mono and stereo, two of them
// decoded from IMA ADPCM files) for 10 seconds of output in device periods, against
// a plain loop that only adds 16 buffers already in the output format: the time per
// second of sound is a tenth of each iteration's time; compare the two. The ADPCM decoder runs against a plain
// copy of the same number of output bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/ImaAdpcm.h"
#include "engine/WaveSoundRead.h"
#include "fixtures/WavWriter.h"
#include "support/MemoryFile.h"
#include "platform/Sound.h"

namespace {

constexpr int kVoices = 16;
constexpr int kSeconds = 10;
constexpr int kPeriod = 512;

// A whole file decoded as the wave reader delivers it, with its format.
std::vector<BYTE> DecodeFile(std::vector<std::uint8_t> file, WAVEFORMATEX* format) {
  C_WaveSoundRead reader;
  reader.OpenHandle(support::OpenMemoryFile(file));
  std::vector<BYTE> out(reader.GetSize());
  UINT got = 0;
  reader.Read((UINT)out.size(), out.data(), &got);
  out.resize(got);
  *format = *reader.GetFormat();
  return out;
}

struct Voices {
  plat::SoundDevice device;
  std::vector<std::unique_ptr<plat::SoundBuffer>> buffers;

  Voices() {
    for (int i = 0; i < kVoices; ++i) {
      const int rate = i & 1 ? 22050 : 44100;
      const int channels = i & 2 ? 2 : 1;
      const int bits = i & 4 ? 8 : 16;
      const std::vector<std::int16_t> tone = fixtures::SineSamples(channels, rate, rate, 220 + 20 * i, 6000);
      WAVEFORMATEX format = plat::PcmFormat(channels, rate, bits);
      std::vector<BYTE> bytes;
      if (i >= 14) {
        bytes = DecodeFile(fixtures::WavImaAdpcm(channels, rate, tone, 512 * channels).file, &format);
      } else if (bits == 16) {
        bytes.resize(tone.size() * 2);
        std::memcpy(bytes.data(), tone.data(), bytes.size());
      } else {
        for (std::int16_t s : tone) bytes.push_back((BYTE)((s >> 8) + 128));
      }
      std::unique_ptr<plat::SoundBuffer> b;
      device.CreateBuffer(format, (DWORD)bytes.size(), DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME, &b);
      void* p = nullptr;
      DWORD n = 0;
      b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
      std::memcpy(p, bytes.data(), n);
      b->Unlock(p, n, nullptr, 0);
      b->SetVolume(-600);
      b->Play(DSBPLAY_LOOPING);
      buffers.push_back(std::move(b));
    }
  }
};

void BM_MixSixteenVoices(benchmark::State& state) {
  Voices voices;
  std::vector<std::int16_t> out(kPeriod * 2);
  for (auto _ : state) {
    for (int f = 0; f < plat::kMixRate * kSeconds; f += kPeriod) voices.device.Mix(out.data(), kPeriod);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixSixteenVoices)->Unit(benchmark::kMillisecond);

// The floor: 16 buffers already at 44100 Hz stereo, added and clipped.
void BM_AddSixteenConvertedBuffers(benchmark::State& state) {
  const int frames = plat::kMixRate;  // one second each, looping
  std::vector<std::vector<std::int16_t>> buffers;
  for (int i = 0; i < kVoices; ++i) buffers.push_back(fixtures::SineSamples(2, plat::kMixRate, frames, 220 + 20 * i, 3000));
  std::vector<int> acc(kPeriod * 2);
  std::vector<std::int16_t> out(kPeriod * 2);
  for (auto _ : state) {
    int pos = 0;
    for (int f = 0; f < plat::kMixRate * kSeconds; f += kPeriod) {
      std::fill(acc.begin(), acc.end(), 0);
      const int n = std::min(kPeriod, frames - pos);
      for (const auto& b : buffers) {
        const std::int16_t* s = b.data() + 2 * pos;
        for (int i = 0; i < 2 * n; ++i) acc[i] += s[i];
      }
      for (int i = 0; i < 2 * kPeriod; ++i) out[i] = (std::int16_t)std::clamp(acc[i], -32768, 32767);
      pos = (pos + kPeriod) % frames;
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_AddSixteenConvertedBuffers)->Unit(benchmark::kMillisecond);

// One second of 44100 Hz stereo IMA ADPCM in blocks of 2048 bytes.
struct AdpcmBlocks {
  std::vector<BYTE> data;
  int blockAlign = 2048, samplesPerBlock = 0, blocks = 0;
  AdpcmBlocks() {
    const std::vector<std::int16_t> tone = fixtures::SineSamples(2, 44100, 44100, 440, 12000);
    const fixtures::ImaWav ima = fixtures::WavImaAdpcm(2, 44100, tone, blockAlign);
    samplesPerBlock = ima.samplesPerBlock;
    blocks = ima.blocks;
    data.assign(ima.file.end() - (long)blocks * blockAlign, ima.file.end());
  }
  std::size_t OutputBytes() const { return (std::size_t)blocks * samplesPerBlock * 4; }
};

void BM_ImaAdpcmDecode(benchmark::State& state) {
  AdpcmBlocks a;
  std::vector<BYTE> out(a.OutputBytes());
  for (auto _ : state) {
    for (int b = 0; b < a.blocks; ++b)
      DecodeImaAdpcmBlock(a.data.data() + (std::size_t)b * a.blockAlign, 2, a.samplesPerBlock,
                          out.data() + (std::size_t)b * a.samplesPerBlock * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed((std::int64_t)state.iterations() * (std::int64_t)out.size());
}
BENCHMARK(BM_ImaAdpcmDecode);

void BM_CopySameOutputBytes(benchmark::State& state) {
  AdpcmBlocks a;
  std::vector<BYTE> in(a.OutputBytes(), 7), out(a.OutputBytes());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((std::int64_t)state.iterations() * (std::int64_t)out.size());
}
BENCHMARK(BM_CopySameOutputBytes);

}  // namespace

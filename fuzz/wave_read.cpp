// The wave reader: every input is a WAVE file (PCM or IMA ADPCM) or taken as MPEG
// audio; it either opens and reads, rewinds and reads again, or fails cleanly.
#include <cstdint>
#include <utility>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/WaveSoundRead.h"
#include "fixtures/Mp3Writer.h"
#include "fixtures/WavWriter.h"
#include "support/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  HMMIO h = support::OpenMemoryFile(bytes);
  if (!h) return 0;
  C_WaveSoundRead reader;
  if (reader.OpenHandle(h) != S_OK) return 0;
  reader.GetSize();
  reader.GetFormatTag();
  static BYTE out[20000];
  // Odd request sizes split ADPCM blocks; MPEG sound never ends, so reading is bounded.
  const UINT requests[] = {1, 10, 4097, 6000};
  for (int pass = 0; pass < 2; ++pass) {
    UINT total = 0;
    for (int i = 0; i < 40 && total < 12000; ++i) {
      UINT got = 0;
      const HRESULT hr = reader.Read(requests[i % 4], out, &got);
      total += got;
      if (hr != S_OK || got == 0) break;
    }
    if (reader.Reset() != S_OK) break;
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  const std::vector<std::int16_t> mono = SineSamples(1, 8000, 300, 440, 9000);
  const std::vector<std::int16_t> stereo = SineSamples(2, 8000, 300, 440, 9000);
  std::vector<std::vector<std::uint8_t>> seeds = {
      WavPcm16(2, 22050, stereo),
      WavPcm8(1, 11025, std::vector<std::uint8_t>(99, 140)),
      WavImaAdpcm(1, 8000, mono, 64).file,
      WavImaAdpcm(2, 8000, stereo, 64).file,
      WavFile(WavFmtPcm(1, 8000, 16), PcmBytes(mono), {RiffChunk("LIST", Bytes{1, 2, 3}), RiffChunk("fact", Bytes(4))}),
  };
  // Blocks of 64 bytes that claim one step more than they hold: one sample in mono,
  // one group of eight in stereo. The reader refuses them; a block check that let
  // one through would decode past the block at the first read.
  const int block = 64, monoFits = (block - 4) * 2 + 1, stereoFits = block - 7;
  for (const auto& [channels, samplesPerBlock] : {std::pair{1, monoFits + 1}, std::pair{2, stereoFits + 8}})
    seeds.push_back(WavFile(WavFmtIma(channels, 8000, block, samplesPerBlock), Bytes(3 * block, 0x35)));
  // Blocks whose step index is the step table's last (88), then one past it, with
  // every step the largest, in mono and stereo.
  for (const int channels : {1, 2}) {
    Bytes blocks;
    for (const std::uint8_t index : {88, 89}) {
      for (int c = 0; c < channels; ++c) blocks.insert(blocks.end(), {0xFF, 0x7F, index, 0});
      blocks.resize(blocks.size() + static_cast<std::size_t>(block - 4 * channels), 0x77);
    }
    seeds.push_back(WavFile(WavFmtIma(channels, 8000, block, channels == 1 ? monoFits : stereoFits), blocks));
  }
  Mp3NoiseLayout noise;
  noise.frames = 3;
  seeds.push_back(WriteMp3NoiseStream(noise));
  return seeds;
}

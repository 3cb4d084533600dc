// Helpers of the layer III tests: decoding a whole stream from memory the way the
// wave reader does, and reading the reference files under tests/fixtures/mp3.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Mp3Decoder.h"
#include "engine/Mp3Gapless.h"
#include "engine/MpegFrameReader.h"
#include "platform/Mmio.h"

namespace mp3test {

inline std::vector<std::uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ZR5_SOURCE_DIR) + "/tests/fixtures/mp3/" + name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<short> ReadPcm(const std::string& name) {
  const std::vector<std::uint8_t> b = ReadFixture(name);
  std::vector<short> s(b.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<short>(b[2 * i] | (b[2 * i + 1] << 8));
  return s;
}

// A memory file over the bytes (which must outlive it).
inline HMMIO OpenMemory(std::vector<std::uint8_t>& bytes) {
  MMIOINFO info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(bytes.data());
  info.cchBuffer = static_cast<LONG>(bytes.size());
  return mmioOpen(nullptr, &info, MMIO_READ);
}

struct Decoded {
  bool attached = false;
  int channels = 0;
  int frames = 0;         // frames read
  int silentFrames = 0;   // frames that gave no samples
  std::vector<short> pcm;
};

// Reads and decodes every frame until the reader reports the end.
inline Decoded DecodeStream(std::vector<std::uint8_t> bytes, int maxFrames = 100000) {
  Decoded d;
  HMMIO h = OpenMemory(bytes);
  C_MpegFrameReader reader;
  if (!h || !reader.Attach(h)) {
    if (h) mmioClose(h, 0);
    return d;
  }
  d.attached = true;
  C_Mp3Decoder decoder;
  decoder.Init(reader.GetVersion(), reader.GetMode(), reader.GetModeExt(), reader.GetSampleFreqIndex(), nullptr);
  d.channels = decoder.GetChannels();
  std::vector<short> buffer(1152 * 2);
  int mainLength = 0, version = 0, mode = 0, modeExt = 0, freq = 0;
  while (d.frames < maxFrames) {
    const DWORD* frame = reader.ReadFrame(&mainLength, &version, &mode, &modeExt, &freq);
    if (!frame) break;
    ++d.frames;
    int count = 0;
    if (decoder.DecodeFrame(frame, mainLength, buffer.data(), &count, version, mode, freq, modeExt))
      d.pcm.insert(d.pcm.end(), buffer.begin(), buffer.begin() + count);
    else
      ++d.silentFrames;
  }
  reader.Close();
  mmioClose(h, 0);
  return d;
}

// Decodes the stream `passes` times over, as a looping track plays: the encoder's
// delay and padding cut, and back to the start after the last frame.
inline std::vector<short> DecodeGapless(std::vector<std::uint8_t> bytes, int passes = 1) {
  std::vector<short> pcm;
  HMMIO h = OpenMemory(bytes);
  C_MpegFrameReader reader;
  if (!h || !reader.Attach(h)) {
    if (h) mmioClose(h, 0);
    return pcm;
  }
  C_Mp3Decoder decoder;
  decoder.Init(reader.GetVersion(), reader.GetMode(), reader.GetModeExt(), reader.GetSampleFreqIndex(), nullptr);
  C_Mp3Gapless gapless;
  gapless.Init(reader, decoder.GetChannels());
  std::vector<short> buffer(1152 * 2);
  int mainLength = 0, version = 0, mode = 0, modeExt = 0, freq = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0) {
      reader.Seek(0);
      decoder.Reset();
      gapless.Restart();
    }
    while (const DWORD* frame = reader.ReadFrame(&mainLength, &version, &mode, &modeExt, &freq)) {
      int count = 0;
      if (!decoder.DecodeFrame(frame, mainLength, buffer.data(), &count, version, mode, freq, modeExt)) continue;
      const int kept = gapless.Trim(buffer.data(), count);
      pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + kept);
    }
  }
  reader.Close();
  mmioClose(h, 0);
  return pcm;
}

}  // namespace mp3test

/*
 * Turns the delay and padding a stream's tag gives into a window of samples per channel, then
 * moves what each decoded frame has inside it to the buffer's front.
 */
#include "engine/Mp3Gapless.h"

#include <algorithm>
#include <cstring>

void C_Mp3Gapless::Init(const C_MpegFrameReader& reader, int nChannels) {
  m_nChannels = std::max(1, nChannels);
  m_lPos = 0;
  m_lSkip = 0;
  m_lKeep = -1;
  const int delay = reader.GetEncoderDelay(), padding = reader.GetEncoderPadding();
  if (delay == 0 && padding == 0) return;  // nothing known: everything is sound
  m_lSkip = delay + kDecoderDelay;
  if (reader.GetTagFrames() > 0) {
    const long perFrame = reader.GetVersion() == 1 ? 1152 : 576;
    m_lKeep = std::max(0L, reader.GetTagFrames() * perFrame - delay - padding);
  }
}

int C_Mp3Gapless::Trim(short* psSamples, int nSamples) {
  if (!psSamples || nSamples <= 0) return 0;
  const long frames = nSamples / m_nChannels;
  const long start = m_lPos;
  m_lPos += frames;
  // With a delay of 576 the skip is 1105, so a first frame of 1152 keeps its last 47 and later
  // ones start at 0.
  long first = std::max(0L, m_lSkip - start);
  long last = frames;
  if (m_lKeep >= 0) last = std::min(last, m_lSkip + m_lKeep - start);
  if (last <= first) return 0;
  // Source and target can overlap, hence memmove.
  if (first > 0)
    std::memmove(psSamples, psSamples + first * m_nChannels, (std::size_t)((last - first) * m_nChannels) * sizeof(short));
  return (int)((last - first) * m_nChannels);
}

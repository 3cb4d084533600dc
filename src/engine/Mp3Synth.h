// The polyphase synthesis filter bank of one channel: each time slot turns 32 sub-band
// samples into 32 output samples through a 32-point fast cosine transform and the
// 512-coefficient window over a ring of the last 16 transform vectors.
#pragma once

class C_Mp3SynthFilter {
 public:
  // Sub-band samples of one granule as the hybrid filter leaves them: 18 time slots
  // per sub-band, each sub-band's row padded to kSlotStride (the padding is ignored).
  static constexpr int kSlots = 18;
  static constexpr int kSlotStride = 24;

  explicit C_Mp3SynthFilter(int nChannel);
  void Reset();
  int GetChannel() const { return m_nChannel; }
  float GetGain(int nSubband) const { return m_afGain[nSubband]; }
  // One granule: pfSubbands [32][kSlotStride] in, pfOut [18][32] samples out, scaled to
  // the 16-bit range but not yet clipped.
  void SynthesizeGranule(const float* pfSubbands, float* pfOut);

 private:
  int m_nChannel;
  alignas(32) float m_afRing[16][64];  // newest vector at m_nPos; each in two halves of 32
  int m_nPos;
  float m_afGain[32];
};

// The 32-point cosine transform X[k] = sum x[n] cos((2n + 1) k pi / 64) (for tests).
void Mp3Dct32(const float* x, float* X);

#include "engine/Mp3Synth.h"

#include <cmath>
#include <cstring>

#include "engine/Mp3Tables.h"

namespace {

// Factors 1 / (2 cos((2k + 1) pi / 2N)) of the fast transform, for N = 64, 32, 16, 8, 4
// (transform lengths 32 down to 2), and the full synthesis window scaled to 16 bits.
struct SynthTables {
  float factor64[16], factor32[8], factor16[4], factor8[2], factor4[1];
  alignas(32) float window[512];
  SynthTables() {
    Fill(factor64, 16, 64);
    Fill(factor32, 8, 32);
    Fill(factor16, 4, 16);
    Fill(factor8, 2, 8);
    Fill(factor4, 1, 4);
    const double scale = 32767.0 / 65536.0;
    for (int i = 0; i <= 256; ++i) window[i] = static_cast<float>(mp3::kSynthWindowHalf[i] * scale);
    for (int i = 1; i < 256; ++i) window[512 - i] = (i % 64 == 0) ? window[i] : -window[i];
  }
  static void Fill(float* f, int count, int n) {
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < count; ++k) f[k] = static_cast<float>(1.0 / (2.0 * std::cos((2 * k + 1) * pi / n)));
  }
  const float* Factors(int length) const {
    switch (length) {
      case 32: return factor64;
      case 16: return factor32;
      case 8: return factor16;
      case 4: return factor8;
      default: return factor4;
    }
  }
};

const SynthTables g_synth;

// One step of the fast transform of length N: split into sum and weighted difference
// halves, transform both, and interleave (odd outputs add neighbouring differences).
template <int N>
void Dct(const float* x, float* X) {
  if constexpr (N == 1) {
    X[0] = x[0];
  } else {
    constexpr int H = N / 2;
    const float* f = g_synth.Factors(N);
    float g[H], h[H], G[H], Hv[H];
    for (int n = 0; n < H; ++n) {
      const float a = x[n], b = x[N - 1 - n];
      g[n] = a + b;
      h[n] = (a - b) * f[n];
    }
    Dct<H>(g, G);
    Dct<H>(h, Hv);
    for (int k = 0; k < H - 1; ++k) {
      X[2 * k] = G[k];
      X[2 * k + 1] = Hv[k] + Hv[k + 1];
    }
    X[N - 2] = G[H - 1];
    X[N - 1] = Hv[H - 1];
  }
}

}  // namespace

void Mp3Dct32(const float* x, float* X) { Dct<32>(x, X); }

C_Mp3SynthFilter::C_Mp3SynthFilter(int nChannel) : m_nChannel(nChannel), m_afRing{}, m_nPos(0) {
  for (float& g : m_afGain) g = 1.0f;
}

void C_Mp3SynthFilter::Reset() {
  std::memset(m_afRing, 0, sizeof(m_afRing));
  m_nPos = 0;
}

void C_Mp3SynthFilter::Synthesize(const float* pfSubbands, float* pfOut) {
  float in[32], X[32];
  for (int i = 0; i < 32; ++i) in[i] = pfSubbands[i] * m_afGain[i];
  Dct<32>(in, X);

  // The 64 values of the new vector follow from the 32 transform outputs by symmetry.
  m_nPos = (m_nPos + 15) & 15;
  float* v = m_afRing[m_nPos];
  for (int i = 0; i < 16; ++i) v[i] = X[i + 16];
  v[16] = 0.0f;
  for (int i = 17; i <= 48; ++i) v[i] = -X[48 - i];
  for (int i = 49; i < 64; ++i) v[i] = -X[i - 48];

  // Sample j: 16 window taps, alternately from the first and second halves of the
  // vectors from newest to oldest.
  alignas(32) float acc[32] = {};
  for (int t = 0; t < 16; ++t) {
    const float* src = m_afRing[(m_nPos + t) & 15] + ((t & 1) ? 32 : 0);
    const float* w = g_synth.window + 32 * t;
    for (int j = 0; j < 32; ++j) acc[j] += src[j] * w[j];
  }
  std::memcpy(pfOut, acc, sizeof(acc));
}

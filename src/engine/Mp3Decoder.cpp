/*
 * Turns MPEG Layer III frames into 16-bit samples, one frame for each DecodeFrame call. The side
 * information is parsed first, and the main data goes into a ring, because a frame may begin its
 * data inside earlier frames. Each granule of 576 lines per channel then passes through scale
 * factors, Huffman decoding, requantizing, reordering, stereo, alias reduction, the hybrid filter
 * and synthesis, and ends interleaved in the caller's buffer. The ring, the overlap and the
 * synthesis filters carry over between frames, so frames must come in stream order after Init;
 * Reset clears what they hold.
 */
#include "engine/Mp3Decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/Mp3Tables.h"
#include "engine/MpegFrameReader.h"
#include "platform/Cpu.h"
#include "platform/NoCoverage.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Tables computed once at program start: |x|^(4/3), the scale-factor gains
// 2^(-n/2), the alias-reduction butterflies, the hybrid filter's transform matrices
// (the window folded in afterwards) and windows, and the intensity-stereo ratios.
struct DecodeTables {
  float pow43[8192];
  float pow2Half[128];
  float aliasCs[8], aliasCa[8];
  // The 36-point inverse transform with the window of block type 0, 1 or 3 folded
  // in: [type][input k][output i], padded to 40 outputs for whole vectors.
  alignas(32) float imdctLong[4][18][40];
  float imdct12[6][6];    // rows 0..2 give outputs 0..2, rows 3..5 outputs 6..8
  float window[4][36];    // by block type; type 2 holds the 12-point short window
  // MPEG-1 intensity positions 0..15 (7 marks a band as not intensity-coded; scale
  // factors of 4 bits reach past it): left and right factors tan/(1 + tan), 1/(1 + tan).
  float isRatio[16][2];
  float isLsf[2][32][2];  // MPEG-2: [intensity scale][position]: left and right factors
  DecodeTables() {
    for (int i = 0; i < 8192; ++i) pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    for (int n = 0; n < 128; ++n) pow2Half[n] = static_cast<float>(std::pow(2.0, -0.5 * n));
    const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      // Dividing by this root makes cs² + ca² = 1, so each butterfly is a pure rotation. For c =
      // -0.6 the root is about 1.166, which gives cs = 0.857 and ca = -0.514.
      const double sq = std::sqrt(1.0 + c[i] * c[i]);
      aliasCs[i] = static_cast<float>(1.0 / sq);
      aliasCa[i] = static_cast<float>(c[i] / sq);
    }
    for (int k = 0; k < 6; ++k)
      for (int r = 0; r < 6; ++r) {
        // The 12 outputs of a short transform are symmetric in halves, so six are enough: r = 0..5
        // stands for outputs 0, 1, 2, 6, 7 and 8. Hybrid mirrors them into the rest.
        const int i = r < 3 ? r : 3 + r;
        imdct12[k][r] = static_cast<float>(std::cos(kPi / 24.0 * (2 * i + 1 + 6) * (2 * k + 1)));
      }
    for (int i = 0; i < 36; ++i) {
      const double longWin = std::sin(kPi / 36.0 * (i + 0.5));
      window[0][i] = static_cast<float>(longWin);
      // Type 1 leads from long to short blocks: a long rise, a flat part, a short fall, then
      // zeros. Type 3 below is its mirror image, so that the overlapping halves of neighbouring
      // granules fit together.
      window[1][i] = static_cast<float>(i < 18 ? longWin : i < 24 ? 1.0
                                        : i < 30                ? std::sin(kPi / 12.0 * (i - 18 + 0.5))
                                                                : 0.0);
      window[3][i] = static_cast<float>(i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12.0 * (i - 6 + 0.5))
                                        : i < 18               ? 1.0
                                                               : longWin);
      window[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12.0 * (i + 0.5))) : 0.0f;
    }
    for (int type = 0; type < 4; ++type)
      for (int k = 0; k < 18; ++k)
        for (int i = 0; i < 40; ++i)
          imdctLong[type][k][i] =
              i < 36 && type != 2
                  ? static_cast<float>(window[type][i] * std::cos(kPi / 72.0 * (2 * i + 1 + 18) * (2 * k + 1)))
                  : 0.0f;
    for (int p = 0; p < 16; ++p) {
      // Position 3 gives tan = 1 and so half the signal to each side. Position 0 gives everything
      // to the right, and position 6, where the tangent is huge but finite, practically everything
      // to the left.
      const double t = std::tan(p * kPi / 12.0);
      isRatio[p][0] = static_cast<float>(t / (1.0 + t));
      isRatio[p][1] = static_cast<float>(1.0 / (1.0 + t));
    }
    for (int s = 0; s < 2; ++s)
      for (int p = 0; p < 32; ++p) {
        const double io = std::pow(2.0, -0.25 * (s + 1));
        double l = 1.0, r = 1.0;
        // Odd positions weaken the left side and even ones the right. With scale 0 and position 3,
        // left is 2^(-1/2), about 0.707, and right stays 1; position 0 leaves both at 1.
        if (p & 1) l = std::pow(io, (p + 1) / 2);
        else r = std::pow(io, p / 2);
        isLsf[s][p][0] = static_cast<float>(l);
        isLsf[s][p][1] = static_cast<float>(r);
      }
  }
};

const DecodeTables g_tables;

// These sizes match the bits that ReadSideInfo takes. MPEG-1 stereo needs 9 + 3 + 8 bits and four
// times 59, which is 256 bits or 32 bytes. DecodeFrame also uses the result as the offset of the
// main data.
int SideInfoBytes(int version, int channels) {
  if (version == 1) return channels == 1 ? 17 : 32;
  return channels == 1 ? 9 : 17;
}

// Reads bits from the big-endian words of a frame (side information).
struct WordReader {
  const DWORD* words;
  int pos = 0;
  unsigned Get(int n) {
    unsigned r = 0;
    // Bit 0 is the top bit of the first word. Position 35 falls in words[1], shifted right by 28.
    for (int i = 0; i < n; ++i, ++pos) r = (r << 1) | ((words[pos >> 5] >> (31 - (pos & 31))) & 1u);
    return r;
  }
};

float Requant(int q, float gain) {
  const int a = q < 0 ? -q : q;
  // The sign is put back after the power, so -8 gives -16 times the gain. Magnitudes of 8192 and
  // more lie outside the table and are computed directly.
  const float m = a < 8192 ? g_tables.pow43[a] : static_cast<float>(std::pow(static_cast<double>(a), 4.0 / 3.0));
  return (q < 0 ? -m : m) * gain;
}

// Here n counts half powers of two downward: 4 gives 0.25. The clamp keeps the index inside the
// table, and at 127 the gain is already practically zero.
float ScaleGain(int n) { return g_tables.pow2Half[n < 0 ? 0 : n > 127 ? 127 : n]; }

// The windowed 36-point inverse transform of one sub-band's 18 values.
using ImdctFn = void (*)(const float*, const float*, float*);

void ImdctLongPlain(const float* x, const float* matrix, float* z) {
  // Both forms write 40 floats although 36 carry a result, so z must have room for the padding as
  // well.
  for (int i = 0; i < 40; ++i) z[i] = 0.0f;
  for (int k = 0; k < 18; ++k)
    for (int i = 0; i < 40; ++i) z[i] += x[k] * matrix[40 * k + i];
}

#if defined(__x86_64__) || defined(__i386__)
using V8 = float __attribute__((vector_size(32)));

// Eight lanes with five independent sums, so that the multiply-adds overlap.
__attribute__((target("avx2,fma"))) void ImdctLongAvx2(const float* x, const float* matrix, float* z) {
  V8 a0{}, a1{}, a2{}, a3{}, a4{};
  for (int k = 0; k < 18; ++k) {
    // Adding a scalar to a zero vector spreads it over all eight lanes.
    const V8 v = V8{} + x[k];
    const float* row = matrix + 40 * k;
    V8 m0, m1, m2, m3, m4;
    // Loading through memcpy asks for no alignment of the source and stays within the aliasing
    // rules.
    std::memcpy(&m0, row, sizeof(V8));
    std::memcpy(&m1, row + 8, sizeof(V8));
    std::memcpy(&m2, row + 16, sizeof(V8));
    std::memcpy(&m3, row + 24, sizeof(V8));
    std::memcpy(&m4, row + 32, sizeof(V8));
    a0 += v * m0;
    a1 += v * m1;
    a2 += v * m2;
    a3 += v * m3;
    a4 += v * m4;
  }
  std::memcpy(z, &a0, sizeof(V8));
  std::memcpy(z + 8, &a1, sizeof(V8));
  std::memcpy(z + 16, &a2, sizeof(V8));
  std::memcpy(z + 24, &a3, sizeof(V8));
  std::memcpy(z + 32, &a4, sizeof(V8));
}

// The wider form where the processor has it, chosen once.
const ImdctFn ImdctLong = plat::CpuHasAvx2Fma() ? ImdctLongAvx2 : ImdctLongPlain;
#else
const ImdctFn ImdctLong = ImdctLongPlain;
#endif

// Clips a granule's samples to the 16-bit range and truncates them toward zero.
ZR5_NO_COVERAGE void ToPcm(const float* in, short* out) {
  for (int i = 0; i < 576; ++i) {
    // Clipping has to come before the cast, because converting a float that does not fit an int is
    // undefined. A NaN fails this comparison and becomes -32768.
    const float lo = in[i] > -32768.0f ? in[i] : -32768.0f;
    out[i] = static_cast<short>(static_cast<int>(lo < 32767.0f ? lo : 32767.0f));
  }
}

}  // namespace

// Reads the main data of one frame, most significant bit first. The buffer has room
// past the data for the widest read, so a read near the end stays inside it.
struct C_Mp3Decoder::BitStream {
  const BYTE* data;
  long pos = 0;
  std::uint64_t Peek() const {
    // The eight bytes from the one holding bit pos are put in big-endian order, then the bits
    // already used are shifted out. At pos 13 the load starts at byte 1 and drops 5 bits. At least
    // 57 valid bits remain, which bounds a single read.
    std::uint64_t v;
    std::memcpy(&v, data + (pos >> 3), 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v << (pos & 7);
  }
  unsigned Get(int n) {
    // A scale factor may have a width of 0 bits, and without this test the shift below would be by
    // 64, which is undefined.
    if (n == 0) return 0;
    const unsigned r = static_cast<unsigned>(Peek() >> (64 - n));
    pos += n;
    return r;
  }
  unsigned Huff(const std::uint32_t* lut) {
    const std::uint64_t bits = Peek();
    // The lookup has two levels. A root entry with its top bit set is a link: bits 24 to 28 give
    // the number of further index bits and the low 20 bits the start of the second table. A final
    // entry holds the code's remaining length in bits 8 to 15 and the symbol in the low 8.
    std::uint32_t e = lut[bits >> (64 - mp3::kHuffRootBits)];
    if (e & 0x80000000u) {
      const int sub = static_cast<int>((e >> 24) & 0x1F);
      e = lut[(e & 0xFFFFF) + ((bits << mp3::kHuffRootBits) >> (64 - sub))];
      pos += mp3::kHuffRootBits;
    }
    pos += (e >> 8) & 0xFF;
    return e & 0xFF;
  }
};

C_Mp3Decoder::C_Mp3Decoder()
    : m_nChannels(0), m_nFrameChannels(0), m_nGranules(0), m_nBandSet(0), m_nVersion(1), m_nMainDataBegin(0),
      m_anScfsi{}, m_aGranule{}, m_aScale{}, m_afSpectrum{}, m_anQuant{}, m_anNonZero{}, m_anDirty{},
      m_afOverlap{}, m_anOverlapBands{}, m_afSubband{}, m_asPcm{}, m_abReservoir{}, m_nAppended(0),
      m_nFilled(0), m_lReadBits(0), m_abMain{},
      m_pSpectrum(nullptr), m_adBandSums{} {}

C_Mp3Decoder::~C_Mp3Decoder() = default;

BOOL C_Mp3Decoder::Init(int nVersion, int nMode, int nModeExt, int nSampleFreqIndex, C_Mp3Spectrum* pSpectrum) {
  for (int ch = 0; ch < 2; ++ch) {
    m_pFilter[ch] = std::make_unique<C_Mp3SynthFilter>(ch);
    if (!m_pFilter[ch]) return FALSE;
  }
  // Mode 3 is single channel. The number of output channels is fixed here for the whole stream,
  // while DecodeFrame takes the version, band set and channel count of each frame from its own
  // arguments.
  m_nChannels = nMode == 3 ? 1 : 2;
  m_nVersion = nVersion ? 1 : 0;
  m_nGranules = m_nVersion ? 2 : 1;
  const int index = nSampleFreqIndex >= 0 && nSampleFreqIndex < 3 ? nSampleFreqIndex : 0;
  // Band sets 0..2 belong to MPEG-1 and 3..5 to the lower rates; an index out of range counts as 0
  // here, but DecodeFrame refuses it.
  m_nBandSet = m_nVersion ? index : 3 + index;
  m_pSpectrum = pSpectrum;
  Reset();
  return TRUE;
}

void C_Mp3Decoder::Reset() {
  for (auto& f : m_pFilter)
    if (f) f->Reset();
  std::memset(m_afOverlap, 0, sizeof(m_afOverlap));
  // Must go to zero together with the overlap, since Hybrid takes the bands at or above this count
  // to hold no overlap.
  m_anOverlapBands[0] = m_anOverlapBands[1] = 0;
  m_nAppended = 0;
  // With nothing held, frames that point back into earlier data are refused until enough bytes
  // have been appended again.
  m_nFilled = 0;
  m_lReadBits = 0;
}

BOOL C_Mp3Decoder::ReadSideInfo(const DWORD* pdwFrame, int nVersion, int nFrameChannels) {
  WordReader r{pdwFrame};
  const bool mpeg1 = nVersion == 1;
  // Tells how many bytes before this frame's own data its main data starts: up to 511 with 9 bits,
  // up to 255 with 8.
  m_nMainDataBegin = static_cast<int>(r.Get(mpeg1 ? 9 : 8));
  r.Get(mpeg1 ? (nFrameChannels == 1 ? 5 : 3) : (nFrameChannels == 1 ? 1 : 2));  // private bits
  if (mpeg1)
    for (int ch = 0; ch < nFrameChannels; ++ch)
      for (int g = 0; g < 4; ++g) m_anScfsi[ch][g] = static_cast<int>(r.Get(1));
  for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr)
    for (int ch = 0; ch < nFrameChannels; ++ch) {
      GranuleInfo& gi = m_aGranule[gr][ch];
      gi.part23Length = static_cast<int>(r.Get(12));
      // The field can say up to 511 pairs; 288 pairs fill the 576 lines, so the cap keeps
      // DecodeSpectrum inside its array.
      gi.bigValues = std::min(static_cast<int>(r.Get(9)), 288);
      gi.globalGain = static_cast<int>(r.Get(8));
      gi.sfCompress = static_cast<int>(r.Get(mpeg1 ? 4 : 9));
      gi.windowSwitching = static_cast<int>(r.Get(1));
      // Both branches read 22 bits, 2 + 1 + 10 + 9 here and 15 + 4 + 3 below, so the fields that
      // follow sit at the same place either way.
      if (gi.windowSwitching) {
        gi.blockType = static_cast<int>(r.Get(2));
        gi.mixed = static_cast<int>(r.Get(1));
        for (int i = 0; i < 2; ++i) gi.tableSelect[i] = static_cast<int>(r.Get(5));
        gi.tableSelect[2] = 0;
        for (int i = 0; i < 3; ++i) gi.subblockGain[i] = static_cast<int>(r.Get(3));
        gi.region0Count = gi.blockType == 2 && !gi.mixed ? 8 : 7;
        gi.region1Count = 36;
      } else {
        gi.blockType = 0;
        gi.mixed = 0;
        for (int i = 0; i < 3; ++i) gi.tableSelect[i] = static_cast<int>(r.Get(5));
        for (int i = 0; i < 3; ++i) gi.subblockGain[i] = 0;
        gi.region0Count = static_cast<int>(r.Get(4));
        gi.region1Count = static_cast<int>(r.Get(3));
      }
      gi.preflag = mpeg1 ? static_cast<int>(r.Get(1)) : 0;
      gi.sfScale = static_cast<int>(r.Get(1));
      gi.count1Table = static_cast<int>(r.Get(1));
    }
  return TRUE;
}

void C_Mp3Decoder::AppendReservoir(const DWORD* pdwFrame, int nOffset, int nLength) {
  for (int k = 0; k < nLength; ++k) {
    // Bytes are picked from big-endian words: byte 5 is in word 1, shifted right by 16. The mask
    // wraps the ring position and works just for a ring size that is a power of two.
    const int at = nOffset + k;
    m_abReservoir[(m_nAppended + k) & (kReservoirBytes - 1)] =
        static_cast<BYTE>(pdwFrame[at >> 2] >> (24 - 8 * (at & 3)));
  }
  m_nAppended += nLength;
  // m_nAppended keeps counting and gives the write position, while this count stops at the ring
  // size, since older bytes have been overwritten by then.
  m_nFilled = std::min(m_nFilled + nLength, kReservoirBytes);
}

void C_Mp3Decoder::ReadScaleFactors(BitStream& bs, int gr, int ch, int nModeExt) {
  const GranuleInfo& gi = m_aGranule[gr][ch];
  ScaleFactors& sf = m_aScale[gr][ch];
  const int slen1 = mp3::kSlen[0][gi.sfCompress & 15], slen2 = mp3::kSlen[1][gi.sfCompress & 15];
  std::fill(std::begin(sf.isMaxLong), std::end(sf.isMaxLong), 7);
  std::fill(std::begin(sf.isMaxShort), std::end(sf.isMaxShort), 7);
  if (gi.windowSwitching && gi.blockType == 2) {
    int sfb = 0;
    if (gi.mixed) {
      // A mixed block has eight long bands for its low lines and goes on with short bands from
      // number 3, which covers the lines above them.
      for (; sfb < 8; ++sfb) sf.lng[sfb] = static_cast<int>(bs.Get(slen1));
      sfb = 3;
    }
    for (; sfb < 12; ++sfb)
      for (int w = 0; w < 3; ++w) sf.shrt[sfb][w] = static_cast<int>(bs.Get(sfb < 6 ? slen1 : slen2));
    for (int w = 0; w < 3; ++w) sf.shrt[12][w] = 0;
    return;
  }
  static const int kGroupStart[5] = {0, 6, 11, 16, 21};
  for (int g = 0; g < 4; ++g) {
    // The second granule may take over a whole group of factors from the first. Those factors are
    // not in the bit stream, so no bits may be read for them.
    const bool reuse = gr == 1 && m_anScfsi[ch][g];
    for (int sfb = kGroupStart[g]; sfb < kGroupStart[g + 1]; ++sfb)
      sf.lng[sfb] = reuse ? m_aScale[0][ch].lng[sfb] : static_cast<int>(bs.Get(g < 2 ? slen1 : slen2));
  }
  // The top band has no factor in the stream, and clearing it keeps a value of an earlier granule
  // out of Requantize.
  sf.lng[21] = 0;
}

void C_Mp3Decoder::ReadScaleFactorsLsf(BitStream& bs, int gr, int ch, int nModeExt) {
  GranuleInfo& gi = m_aGranule[gr][ch];
  ScaleFactors& sf = m_aScale[gr][ch];
  int slen[4] = {0, 0, 0, 0}, table;
  // One number packs up to four bit widths, and its range picks the layout. With 300, 300 >> 4 is
  // 18, which gives widths 3 and 3, and the low four bits, 12, give 3 and 0.
  const int sfc = gi.sfCompress;
  if ((nModeExt & 1) && ch == 1) {  // intensity-coded right channel
    // The lowest bit is not part of the widths; ApplyIntensity uses it to choose the intensity
    // scale. For 250 the rest is 125, which splits into widths 3, 2 and 5.
    const int isfc = sfc >> 1;
    if (isfc < 180) {
      slen[0] = isfc / 36; slen[1] = (isfc % 36) / 6; slen[2] = isfc % 6; table = 3;
    } else if (isfc < 244) {
      const int v = isfc - 180;
      slen[0] = (v & 63) >> 4; slen[1] = (v & 15) >> 2; slen[2] = v & 3; table = 4;
    } else {
      const int v = isfc - 244;
      slen[0] = v / 3; slen[1] = v % 3; table = 5;
    }
    gi.preflag = 0;
  } else if (sfc < 400) {
    slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3;
    table = 0; gi.preflag = 0;
  } else if (sfc < 500) {
    const int v = sfc - 400;
    slen[0] = (v >> 2) / 5; slen[1] = (v >> 2) % 5; slen[2] = v & 3; table = 1; gi.preflag = 0;
  } else {
    const int v = sfc - 500;
    slen[0] = v / 3; slen[1] = v % 3; table = 2; gi.preflag = 1;
  }
  const int kind = gi.windowSwitching && gi.blockType == 2 ? (gi.mixed ? 2 : 1) : 0;
  int values[45] = {}, isMax[45] = {}, n = 0;
  for (int part = 0; part < 4; ++part)
    for (int i = 0; i < mp3::kLsfSfbCount[table][kind][part] && n < 45; ++i, ++n) {
      values[n] = static_cast<int>(bs.Get(slen[part]));
      // The largest value a width can hold marks a band that is not intensity-coded: 7 for 3 bits.
      // With width 0 both the value and this maximum are 0, so such a band is not intensity-coded
      // either.
      isMax[n] = (1 << slen[part]) - 1;
    }
  // Cleared first so that bands without a transmitted factor, such as the top one, count as 0.
  std::fill(std::begin(sf.lng), std::end(sf.lng), 0);
  for (auto& s : sf.shrt) s[0] = s[1] = s[2] = 0;
  if (kind == 0) {
    for (int sfb = 0; sfb < 21; ++sfb) { sf.lng[sfb] = values[sfb]; sf.isMaxLong[sfb] = isMax[sfb]; }
    sf.isMaxLong[21] = sf.isMaxLong[20];
    return;
  }
  int k = 0, sfb = 0;
  if (kind == 2) {
    // At the lower rates a mixed block has six long bands, not eight, before the short ones start
    // at 3.
    for (; sfb < 6; ++sfb, ++k) { sf.lng[sfb] = values[k]; sf.isMaxLong[sfb] = isMax[k]; }
    sfb = 3;
  }
  // Short factors come as three per band, one for each window. The three share one width, so the
  // maximum of the first serves them all.
  for (; sfb < 12; ++sfb) {
    for (int w = 0; w < 3; ++w) sf.shrt[sfb][w] = values[k + w];
    sf.isMaxShort[sfb] = isMax[k];
    k += 3;
  }
  sf.isMaxShort[12] = sf.isMaxShort[11];
}

// Huffman decoding of the big-values and count1 regions up to nEndBit. False when the
// granule names a table that does not exist.
bool C_Mp3Decoder::DecodeSpectrum(BitStream& bs, int gr, int ch, int nEndBit) {
  const GranuleInfo& gi = m_aGranule[gr][ch];
  int* q = m_anQuant[ch];
  const std::int16_t* sfbL = mp3::kSfbLong[m_nBandSet];
  int region1, region2;
  if (gi.windowSwitching) {
    // With window switching the first border is fixed and the second lies at the end, so the third
    // table is not used.
    region1 = gi.blockType == 2 && !gi.mixed ? mp3::kSfbShort[m_nBandSet][3] * 3 : sfbL[8];
    region2 = 576;
  } else {
    // The stored counts are one less than the real ones. Counts of 5 and 3 put the borders at the
    // starts of bands 6 and 10; the limit of 22 keeps the index at the table's last entry.
    region1 = sfbL[std::min(gi.region0Count + 1, 22)];
    region2 = sfbL[std::min(gi.region0Count + gi.region1Count + 2, 22)];
  }
  const int bigEnd = gi.bigValues * 2;
  int i = 0;
  bool ok = true;
  while (i < bigEnd) {
    const int regionEnd = std::min(bigEnd, i < region1 ? region1 : i < region2 ? region2 : 576);
    const mp3::HuffTableInfo& t = mp3::kHuffTables[gi.tableSelect[i < region1 ? 0 : i < region2 ? 1 : 2]];
    if (t.code < 0) { ok = false; break; }
    // Code 0 stands for a region of zeros that takes no bits from the stream.
    if (t.code == 0) {
      for (; i < regionEnd; ++i) q[i] = 0;
      continue;
    }
    const std::uint32_t* lut = mp3::HuffLookup(t.code);
    const int linbits = t.linbits;
    for (; i < regionEnd; i += 2) {
      if (bs.pos >= nEndBit) break;
      const unsigned sym = bs.Huff(lut);
      int x = static_cast<int>(sym >> 4), y = static_cast<int>(sym & 15);
      // The order is fixed by the stream: extra bits of x, sign of x, then the same for y. A
      // symbol of 0xF2 means x = 15 and y = 2; with 4 extra bits reading 0101, x becomes 20. A
      // zero has no sign bit.
      if (x == 15 && linbits) x += static_cast<int>(bs.Get(linbits));
      if (x && bs.Get(1)) x = -x;
      if (y == 15 && linbits) y += static_cast<int>(bs.Get(linbits));
      if (y && bs.Get(1)) y = -y;
      q[i] = x;
      q[i + 1] = y;
    }
    if (bs.pos >= nEndBit && i < regionEnd) break;  // the data ran out: the rest is zero
  }
  // Count1 region: quadruples until the granule's bits are used up; a quadruple that
  // runs past the end belongs to no value and is dropped.
  if (ok) {
    const std::uint32_t* lutA = mp3::HuffLookup(16);
    while (i + 4 <= 576 && bs.pos < nEndBit) {
      const long before = bs.pos;
      // The second table is just four inverted bits: 1111 stands for four zeros and 0101 for the
      // symbol 1010, whose first and third values are non-zero.
      const unsigned sym = gi.count1Table ? 15u - bs.Get(4) : bs.Huff(lutA);
      int v[4] = {static_cast<int>((sym >> 3) & 1), static_cast<int>((sym >> 2) & 1),
                  static_cast<int>((sym >> 1) & 1), static_cast<int>(sym & 1)};
      for (int& x : v)
        if (x && bs.Get(1)) x = -x;
      if (bs.pos > nEndBit) {
        bs.pos = before;
        break;
      }
      for (int k = 0; k < 4; ++k) q[i + k] = v[k];
      i += 4;
    }
  }
  m_anNonZero[ch] = ok ? i : 0;  // values past this line are stale and never read
  return ok;
}

void C_Mp3Decoder::Requantize(int gr, int ch) {
  const GranuleInfo& gi = m_aGranule[gr][ch];
  const ScaleFactors& sf = m_aScale[gr][ch];
  const int* q = m_anQuant[ch];
  float* xr = m_afSpectrum[ch];
  const int nz = m_anNonZero[ch];
  // Every line below nz is written here; lines above it that the last granule
  // touched are cleared.
  if (m_anDirty[ch] > nz) std::memset(xr + nz, 0, sizeof(float) * (m_anDirty[ch] - nz));
  // Later steps may spread values above this line; DecodeFrame raises the mark again at the end of
  // the granule.
  m_anDirty[ch] = nz;
  if (nz == 0) return;
  // A global gain of 210 means a factor of 1, and every 4 steps double it, so 214 gives 2.
  const float global = static_cast<float>(std::pow(2.0, 0.25 * (gi.globalGain - 210)));
  const int shift = 1 + gi.sfScale;  // scale factors count in steps of 2^(-1/2) or 2^(-1)
  const std::int16_t* sfbL = mp3::kSfbLong[m_nBandSet];
  const std::int16_t* sfbS = mp3::kSfbShort[m_nBandSet];
  const bool shortBlocks = gi.windowSwitching && gi.blockType == 2;
  int sfb = 0;
  if (!shortBlocks || gi.mixed) {
    // The long part of a mixed block is the first two sub-bands of 18 lines.
    const int longEnd = shortBlocks ? 36 : 576;
    for (; sfb < 22 && sfbL[sfb] < longEnd && sfbL[sfb] < nz; ++sfb) {
      // A scale factor of 3 with sfScale 0 and no pre-emphasis gives n = 3, a gain of 2^(-1.5) or
      // about 0.354.
      const float gain = global * ScaleGain(shift * (sf.lng[sfb] + gi.preflag * mp3::kPretab[sfb]));
      const int end = std::min<int>(sfbL[sfb + 1], nz);
      for (int i = sfbL[sfb]; i < end; ++i) xr[i] = Requant(q[i], gain);
    }
    if (!shortBlocks) return;
    sfb = 3;
  }
  for (; sfb < 13 && sfbS[sfb] * 3 < nz; ++sfb) {
    const int width = sfbS[sfb + 1] - sfbS[sfb];
    for (int w = 0; w < 3; ++w) {
      // Each step of the window's own gain adds 4 half powers, which makes that window four times
      // weaker.
      const float gain = global * ScaleGain(4 * gi.subblockGain[w] + shift * sf.shrt[sfb][w]);
      // At this point a band holds its three windows one after another; Reorder interleaves them
      // afterwards.
      const int start = sfbS[sfb] * 3 + w * width;
      const int end = std::min(start + width, nz);
      for (int i = start; i < end; ++i) xr[i] = Requant(q[i], gain);
    }
  }
}

void C_Mp3Decoder::ApplyIntensity(int first, int count, int step, int pos, bool lsf, int sfCompress) {
  // These lines (count of them, step apart) of the left channel carry the sound of
  // both channels.
  float* l = m_afSpectrum[0];
  float* r = m_afSpectrum[1];
  float kl, kr;
  if (lsf) {
    // The mask keeps any position inside the 32 entries, as the one for 16 entries does below.
    const int p = pos & 31;
    kl = g_tables.isLsf[sfCompress & 1][p][0];
    kr = g_tables.isLsf[sfCompress & 1][p][1];
  } else {
    kl = g_tables.isRatio[pos & 15][0];
    kr = g_tables.isRatio[pos & 15][1];
  }
  for (int k = 0, i = first; k < count; ++k, i += step) {
    const float v = l[i];
    l[i] = v * kl;
    r[i] = v * kr;
  }
}

void C_Mp3Decoder::IntensityBands(int gr, int nMsStereo, bool lsf) {
  // Marks each line either intensity-coded (handled here) or not (middle/side below).
  const GranuleInfo& gi = m_aGranule[gr][1];
  const ScaleFactors& sf = m_aScale[gr][1];
  float* l = m_afSpectrum[0];
  float* r = m_afSpectrum[1];
  const std::int16_t* sfbL = mp3::kSfbLong[m_nBandSet];
  const std::int16_t* sfbS = mp3::kSfbShort[m_nBandSet];
  bool isLine[576] = {};
  const bool shortBlocks = gi.windowSwitching && gi.blockType == 2;
  const int sfc = m_aGranule[gr][1].sfCompress;
  // A band holding the reserved position is left out of the intensity step: 7 in MPEG-1, the
  // largest value of its width otherwise. Its lines stay unmarked and go to middle/side decoding
  // if that is on.
  auto legal = [&](int pos, int isMax) { return lsf ? pos != isMax : pos != 7; };

  if (shortBlocks) {
    const int firstShort = gi.mixed ? 3 : 0;
    bool anyShortNonZero = false;
    for (int w = 0; w < 3; ++w) {
      // Each window has its own limit: intensity coding can start just above the highest band
      // where the right channel has a value of its own. If there is none, it starts at the first
      // short band.
      int last = firstShort - 1;  // last band of this window holding a non-zero right value
      for (int sfb = 12; sfb >= firstShort && last < firstShort; --sfb) {
        const int width = sfbS[sfb + 1] - sfbS[sfb];
        const int start = sfbS[sfb] * 3 + w;  // short bands are reordered: windows interleaved
        for (int f = 0; f < width; ++f)
          if (r[start + 3 * f] != 0.0f) { last = sfb; break; }
        if (last >= firstShort) break;
      }
      if (last >= firstShort) anyShortNonZero = true;
      for (int sfb = last + 1; sfb < 13; ++sfb) {
        // Band 12 has no position in the stream and borrows that of band 11.
        const int bandForPos = sfb == 12 ? 11 : sfb;
        const int pos = sf.shrt[bandForPos][w];
        if (!legal(pos, sf.isMaxShort[bandForPos])) continue;
        const int width = sfbS[sfb + 1] - sfbS[sfb];
        const int start = sfbS[sfb] * 3 + w;
        ApplyIntensity(start, width, 3, pos, lsf, sfc);
        for (int f = 0; f < width; ++f) isLine[start + 3 * f] = true;
      }
    }
    // The long bands lie below the short ones, so they can be intensity-coded only when the right
    // channel is empty in all short windows.
    if (gi.mixed && !anyShortNonZero) {
      int lastLine = -1;
      for (int i = 35; i >= 0; --i)
        if (r[i] != 0.0f) { lastLine = i; break; }
      for (int sfb = 0; sfb < 22 && sfbL[sfb] < 36; ++sfb) {
        if (sfbL[sfb] <= lastLine) continue;
        const int pos = sf.lng[sfb];
        if (!legal(pos, sf.isMaxLong[sfb])) continue;
        ApplyIntensity(sfbL[sfb], sfbL[sfb + 1] - sfbL[sfb], 1, pos, lsf, sfc);
        for (int i = sfbL[sfb]; i < sfbL[sfb + 1]; ++i) isLine[i] = true;
      }
    }
  } else {
    int lastLine = -1;
    // Lines above the non-zero count are zero, so the search for the last value can start there.
    for (int i = std::min(575, std::max(m_anNonZero[1], 0)); i >= 0; --i)
      if (r[i] != 0.0f) { lastLine = i; break; }
    for (int sfb = 0; sfb < 22; ++sfb) {
      // A band that starts at or below the last non-zero right line keeps its own right-channel
      // values.
      if (sfbL[sfb] <= lastLine) continue;
      const int bandForPos = sfb == 21 ? 20 : sfb;
      const int pos = sf.lng[bandForPos];
      if (!legal(pos, sf.isMaxLong[bandForPos])) continue;
      ApplyIntensity(sfbL[sfb], sfbL[sfb + 1] - sfbL[sfb], 1, pos, lsf, sfc);
      for (int i = sfbL[sfb]; i < sfbL[sfb + 1]; ++i) isLine[i] = true;
    }
  }
  if (nMsStereo) {
    const float s = static_cast<float>(1.0 / std::sqrt(2.0));
    for (int i = 0; i < 576; ++i) {
      if (isLine[i]) continue;
      const float m = l[i], d = r[i];
      l[i] = (m + d) * s;
      r[i] = (m - d) * s;
    }
  }
}

void C_Mp3Decoder::Stereo(int gr, int nMode, int nModeExt) {
  if (m_nFrameChannels != 2 || nMode != 1 || nModeExt == 0) return;
  const bool ms = (nModeExt & 2) != 0;
  const int nz = std::max(m_anNonZero[0], m_anNonZero[1]);
  if (nModeExt & 1) {
    // Intensity stereo fills the right channel wherever the left has sound.
    IntensityBands(gr, ms, m_nVersion == 0);
    // The bands were filled without tracking the highest line, so both channels count as full for
    // the filters that follow.
    m_anNonZero[0] = m_anNonZero[1] = 576;
    return;
  }
  const float s = static_cast<float>(1.0 / std::sqrt(2.0));
  float* l = m_afSpectrum[0];
  float* r = m_afSpectrum[1];
  // The longer of the two counts is needed, because a line present in one channel gives sound in
  // both: 1 and 0 become 0.707 on each side. The shorter channel holds zeros there, as Requantize
  // cleared them.
  for (int i = 0; i < nz; ++i) {
    const float m = l[i], d = r[i];
    l[i] = (m + d) * s;
    r[i] = (m - d) * s;
  }
  m_anNonZero[0] = m_anNonZero[1] = nz;
}

void C_Mp3Decoder::Reorder(int gr, int ch) {
  const GranuleInfo& gi = m_aGranule[gr][ch];
  if (!(gi.windowSwitching && gi.blockType == 2)) return;
  const std::int16_t* sfbS = mp3::kSfbShort[m_nBandSet];
  float* xr = m_afSpectrum[ch];
  float tmp[576];
  const int first = gi.mixed ? 3 : 0;
  const int begin = sfbS[first] * 3;
  for (int sfb = first; sfb < 13; ++sfb) {
    const int width = sfbS[sfb + 1] - sfbS[sfb];
    const int start = sfbS[sfb] * 3;
    for (int w = 0; w < 3; ++w)
      for (int f = 0; f < width; ++f) tmp[start + f * 3 + w] = xr[start + w * width + f];
  }
  std::memcpy(xr + begin, tmp + begin, sizeof(float) * (576 - begin));
  // Values spread over the whole band of each window.
  int nz = m_anNonZero[ch];
  for (int sfb = first; sfb < 13; ++sfb)
    if (sfbS[sfb] * 3 < nz && sfbS[sfb + 1] * 3 > nz) nz = sfbS[sfb + 1] * 3;
  m_anNonZero[ch] = nz;
}

void C_Mp3Decoder::AliasReduce(int gr, int ch) {
  const GranuleInfo& gi = m_aGranule[gr][ch];
  const bool shortBlocks = gi.windowSwitching && gi.blockType == 2;
  if (shortBlocks && !gi.mixed) return;
  float* xr = m_afSpectrum[ch];
  // One boundary past the last filled sub-band is included, since the butterfly carries values
  // across it. A count of 40 fills 3 sub-bands, so bands is 4 and the lines up to 72 are covered.
  // A mixed block has just the boundary between its two long sub-bands.
  int bands = shortBlocks ? 2 : (m_anNonZero[ch] + 17) / 18 + 1;
  if (bands > 32) bands = 32;
  for (int sb = 1; sb < bands; ++sb) {
    float* lo = xr + 18 * sb - 1;
    float* hi = xr + 18 * sb;
    for (int i = 0; i < 8; ++i) {
      // Both values are read before either is written, because each result needs the two old ones.
      const float a = lo[-i], b = hi[i];
      lo[-i] = a * g_tables.aliasCs[i] - b * g_tables.aliasCa[i];
      hi[i] = b * g_tables.aliasCs[i] + a * g_tables.aliasCa[i];
    }
  }
  const int reach = std::min(576, bands * 18);
  if (reach > m_anNonZero[ch]) m_anNonZero[ch] = reach;
}

void C_Mp3Decoder::Hybrid(int gr, int ch) {
  const GranuleInfo& gi = m_aGranule[gr][ch];
  const float* xr = m_afSpectrum[ch];
  float* overlap = m_afOverlap[ch];
  float* out = m_afSubband[ch];
  constexpr int kStride = C_Mp3SynthFilter::kSlotStride;
  const int active = std::min(32, (m_anNonZero[ch] + 17) / 18);
  const int overlapBands = m_anOverlapBands[ch];
  // The old count was saved above and tells which bands still hold overlap; from here on, this
  // granule's bands do.
  m_anOverlapBands[ch] = active;
  for (int sb = 0; sb < 32; ++sb) {
    alignas(32) float z[40];
    float* ov = overlap + 18 * sb;
    if (sb >= active) {
      // No new values: the output is what the last granule left, or silence.
      if (sb < overlapBands) {
        // The saved half is used up here and then cleared, so that it is not heard again in the
        // next granule.
        std::memcpy(out + kStride * sb, ov, sizeof(float) * 18);
        std::memset(ov, 0, sizeof(float) * 18);
      } else {
        std::memset(out + kStride * sb, 0, sizeof(float) * 18);
      }
    } else {
      const float* x = xr + 18 * sb;
      // In a mixed granule the two lowest sub-bands use the normal long window whatever the block
      // type.
      const int type = gi.windowSwitching && !(gi.mixed && sb < 2) ? gi.blockType : 0;
      if (type == 2) {
        std::memset(z, 0, sizeof(z));
        for (int w = 0; w < 3; ++w) {
          float y[6] = {};
          for (int k = 0; k < 6; ++k) {
            const float v = x[3 * k + w];
            for (int r = 0; r < 6; ++r) y[r] += v * g_tables.imdct12[k][r];
          }
          float t[12];
          for (int i = 0; i < 3; ++i) {
            // Rebuilds 12 outputs from six: the first half is mirrored with its sign changed, the
            // second half without.
            t[i] = y[i];
            t[5 - i] = -y[i];
            t[6 + i] = y[3 + i];
            t[11 - i] = y[3 + i];
          }
          // The three short windows start at outputs 6, 12 and 18 and overlap by half. Together
          // they cover 6 to 29, and the outer outputs stay zero.
          for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] += t[i] * g_tables.window[2][i];
        }
      } else {
        ImdctLong(x, &g_tables.imdctLong[type][0][0], z);
      }
      // Overlap-add; in odd sub-bands every odd sample is negated (frequency inversion).
      const float odd = (sb & 1) ? -1.0f : 1.0f;
      float* row = out + kStride * sb;
      for (int i = 0; i < 18; i += 2) {
        row[i] = z[i] + ov[i];
        row[i + 1] = (z[i + 1] + ov[i + 1]) * odd;
      }
      // The second half of the 36 outputs waits here to be added to the next granule's first half.
      std::memcpy(ov, z + 18, sizeof(float) * 18);
      continue;
    }
    if (sb & 1)  // frequency inversion
      for (int i = 1; i < 18; i += 2) out[kStride * sb + i] = -out[kStride * sb + i];
  }
}

void C_Mp3Decoder::Synthesize(int ch) {
  alignas(32) float pcm[18 * 32];
  m_pFilter[ch]->SynthesizeGranule(m_afSubband[ch], pcm);
  short* out = m_asPcm[ch];
  if (m_pSpectrum) {
    // With a listener attached, the value it returns is what gets stored, so it takes the place of
    // ToPcm's clipping.
    for (int i = 0; i < 576; ++i) out[i] = m_pSpectrum->OnSample(ch, pcm[i]);
    return;
  }
  ToPcm(pcm, out);
}

void C_Mp3Decoder::Interleave(int gr, short* psOut) const {
  if (m_nChannels == 1) {
    // Granule gr starts at gr * 576 samples here and at twice that for two channels, so the second
    // granule lands right behind the first.
    std::memcpy(psOut + gr * 576, m_asPcm[0], sizeof(m_asPcm[0]));
    return;
  }
  // A single-channel frame in a stereo stream gives the same samples to both sides.
  const short* right = m_nFrameChannels == 2 ? m_asPcm[1] : m_asPcm[0];
  short* out = psOut + gr * 576 * 2;
  for (int i = 0; i < 576; ++i) {
    out[2 * i] = m_asPcm[0][i];
    out[2 * i + 1] = right[i];
  }
}

// Decodes one frame whose words start at the side information, right after the header. *pnSamples
// is increased, not set, and counts the samples of both channels: 2304 for a stereo MPEG-1 frame.
// On a refused frame it stays unchanged.
BOOL C_Mp3Decoder::DecodeFrame(const DWORD* pdwFrame, int nMainDataLength, short* psOut, int* pnSamples,
                               int nVersion, int nMode, int nSampleFreqIndex, int nModeExt) {
  if (!pdwFrame || !psOut || !pnSamples || !m_pFilter[0] || !m_pFilter[1]) return FALSE;
  if (nSampleFreqIndex < 0 || nSampleFreqIndex > 2) return FALSE;
  m_nVersion = nVersion ? 1 : 0;
  m_nBandSet = m_nVersion ? nSampleFreqIndex : 3 + nSampleFreqIndex;
  const int granules = m_nVersion ? 2 : 1;
  m_nFrameChannels = nMode == 3 ? 1 : 2;
  const int sideBytes = SideInfoBytes(m_nVersion, m_nFrameChannels);
  if (nMainDataLength < 0 || nMainDataLength > C_MpegFrameReader::kMaxFrameBytes - 4 - sideBytes) return FALSE;

  ReadSideInfo(pdwFrame, m_nVersion, m_nFrameChannels);
  // The data is stored even if the frame is refused just below, since later frames may point back
  // into it.
  AppendReservoir(pdwFrame, sideBytes, nMainDataLength);
  // With 1000 bytes filled after adding 400, 600 are older, so the frame may reach back at most
  // 600.
  const int held = m_nFilled - nMainDataLength;  // bytes of earlier frames still in the ring
  if (m_nMainDataBegin > held) {
    m_lReadBits = static_cast<long>(m_nAppended) * 8;
    return FALSE;  // the frame refers to data this stream has not delivered
  }
  // The frame's main data starts main_data_begin bytes before this frame's own.
  const int start = m_nAppended - nMainDataLength - m_nMainDataBegin;
  const int total = m_nMainDataBegin + nMainDataLength;
  // start can be negative, because m_nAppended is reduced at the end of a frame. Adding the ring
  // size before the second remainder brings it into range.
  const int ringStart = ((start % kReservoirBytes) + kReservoirBytes) % kReservoirBytes;
  // Copies the stretch in two pieces when it runs over the ring's end, so that BitStream can read
  // straight through.
  const int firstPart = std::min(total, kReservoirBytes - ringStart);
  std::memcpy(m_abMain, m_abReservoir + ringStart, firstPart);
  std::memcpy(m_abMain + firstPart, m_abReservoir, total - firstPart);
  // Peek loads 8 bytes at a time, and reads that run past the data find zeros here.
  std::memset(m_abMain + total, 0, kMainPadding);
  const long totalBits = static_cast<long>(total) * 8;

  BitStream bs{m_abMain};
  // Cleared once per frame, so with two granules the second report holds the sums of both.
  if (m_pSpectrum) std::fill(std::begin(m_adBandSums), std::end(m_adBandSums), 0.0);
  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < m_nFrameChannels; ++ch) {
      const long begin = bs.pos;
      const long end = begin + m_aGranule[gr][ch].part23Length;
      bool ok = end <= totalBits;  // part2_3_length must stay inside the reservoir
      if (ok) {
        // The mode extension means something only in joint stereo.
        if (m_nVersion) ReadScaleFactors(bs, gr, ch, nModeExt);
        else ReadScaleFactorsLsf(bs, gr, ch, nMode == 1 ? nModeExt : 0);
        // The scale factors share the granule's bit budget with the spectrum; if they alone exceed
        // it, the spectrum is not decoded.
        ok = bs.pos <= end && DecodeSpectrum(bs, gr, ch, static_cast<int>(end));
      }
      if (!ok) m_anNonZero[ch] = 0;  // the granule's channel is silent
      // The next channel starts where this one's stated length ends, however many bits were really
      // read, so a bad granule does not shift the following ones.
      bs.pos = std::min(end, totalBits);
      Requantize(gr, ch);
      Reorder(gr, ch);  // stereo processing sees short blocks in their final order
    }
    // Runs after the channel loop, because it needs the finished spectra of both channels.
    Stereo(gr, nMode, nModeExt);
    // Both channels of a frame must be decoded to keep the bit position right, but a
    // single-channel stream synthesizes just the first.
    for (int ch = 0; ch < m_nFrameChannels && ch < m_nChannels; ++ch) {
      AliasReduce(gr, ch);
      Hybrid(gr, ch);
      if (m_pSpectrum && ch == 0) {
        for (int sb = 0; sb < 32; ++sb)
          for (int t = 0; t < 18; ++t)
            m_adBandSums[sb] += std::fabs(m_afSubband[0][C_Mp3SynthFilter::kSlotStride * sb + t]);
        m_pSpectrum->OnSubbandSums(m_adBandSums);
      }
      Synthesize(ch);
    }
    Interleave(gr, psOut);
    // Stereo, reordering and alias reduction may have written above the decoded lines; the higher
    // mark makes the next Requantize clear those too.
    for (int ch = 0; ch < m_nFrameChannels; ++ch) m_anDirty[ch] = std::max(m_anDirty[ch], m_anNonZero[ch]);
  }
  m_lReadBits = static_cast<long>(start) * 8 + bs.pos;
  // Taking whole ring sizes off both counters keeps them small, and the ring positions stay the
  // same because they are computed modulo that size.
  while (m_lReadBits >= static_cast<long>(kReservoirBytes) * 8) {
    m_lReadBits -= static_cast<long>(kReservoirBytes) * 8;
    m_nAppended -= kReservoirBytes;
  }
  *pnSamples += granules * 576 * m_nChannels;
  return TRUE;
}

/*
 * Expands IMA ADPCM blocks into interleaved 16-bit samples. The fit check works on sizes alone and
 * the decoder does none of its own, so the check has to pass before a block is decoded. Predictor
 * and step index start afresh from each block's header, so blocks can be decoded in any order.
 */
#include "engine/ImaAdpcm.h"

const int g_anImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int g_anImaIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

namespace {

// sampleIndex counts 16-bit samples over all channels, not frames. Writing single bytes keeps the
// output independent of alignment and of the machine's byte order.
inline void Store(BYTE* out, int sampleIndex, int value) {
  out[2 * sampleIndex] = (BYTE)(value & 0xFF);
  out[2 * sampleIndex + 1] = (BYTE)((value >> 8) & 0xFF);
}

}  // namespace

bool ImaAdpcmBlockFits(int blockBytes, int channels, int samplesPerBlock) {
  if (channels < 1 || channels > 2 || samplesPerBlock < 1 || blockBytes < 4 * channels) return false;
  const long codes = (long)(samplesPerBlock - 1) * channels;
  if (channels == 2 && (samplesPerBlock - 1) % 8 != 0) return false;
  // A byte holds two codes: a mono block of 256 bytes has 252 after its header, room for 504 codes
  // and so for 505 samples.
  return codes <= 2L * (blockBytes - 4 * channels);
}

void DecodeImaAdpcmBlock(const BYTE* block, int channels, int samplesPerBlock, BYTE* out) {
  int predictor[2] = {0, 0}, index[2] = {0, 0};
  for (int c = 0; c < channels; ++c) {
    const BYTE* h = block + 4 * c;
    predictor[c] = (short)(h[0] | (h[1] << 8));
    // The header byte can be as high as 255, while the step table ends at index 88.
    index[c] = h[2] > 88 ? 88 : h[2];
    Store(out, c, predictor[c]);
  }
  const BYTE* codes = block + 4 * channels;
  if (channels == 1) {
    for (int n = 1; n < samplesPerBlock; ++n) {
      const BYTE b = codes[(n - 1) >> 1];
      const int code = (n - 1) & 1 ? b >> 4 : b & 15;
      Store(out, n, ImaAdpcmDecodeNibble(code, predictor[0], index[0]));
    }
    return;
  }
  // Stereo: per group of eight frames, four bytes of the left channel, then four of the right.
  for (int g = 0; g < (samplesPerBlock - 1) / 8; ++g) {
    for (int c = 0; c < 2; ++c) {
      const BYTE* p = codes + 8 * g + 4 * c;
      for (int j = 0; j < 8; ++j) {
        const int code = j & 1 ? p[j >> 1] >> 4 : p[j >> 1] & 15;
        // Frame 0 is the header sample, so group 1 starts at frame 9; its first right code lands
        // at sample 2 * 9 + 1 = 19.
        Store(out, 2 * (1 + 8 * g + j) + c, ImaAdpcmDecodeNibble(code, predictor[c], index[c]));
      }
    }
  }
}

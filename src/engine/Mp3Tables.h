// The published tables of MPEG audio layer III (bit rates, sampling frequencies,
// scale-factor bands, Huffman codes, the synthesis window) and the lookup structures
// built from them once at program start.
#pragma once

#include <cstdint>

namespace mp3 {

// Bit rate in kbit/s by [MPEG-1 ? 1 : 0][layer number 1..3 - 1][bit-rate index];
// index 0 (free format) and 15 (forbidden) are 0.
extern const int kBitRateKbps[2][3][16];
// Sampling frequency in Hz by [MPEG-1 ? 1 : 0][index 0..2].
extern const int kSampleRate[2][3];

// Scale-factor band boundaries in spectral lines, by band set: 0..2 MPEG-1 at
// 44.1, 48, 32 kHz; 3..5 MPEG-2 at 22.05, 24, 16 kHz.
extern const std::int16_t kSfbLong[6][23];
extern const std::int16_t kSfbShort[6][14];

extern const std::uint8_t kPretab[22];
extern const std::uint8_t kSlen[2][16];             // MPEG-1 scalefac_compress -> slen1, slen2
extern const std::uint8_t kLsfSfbCount[6][3][4];    // MPEG-2 bands per partition [table][block kind]

// The synthesis window D[0..256] in units of 2^-16; the rest follows by symmetry:
// D[512 - i] = D[i] when i is a multiple of 64, -D[i] otherwise.
extern const std::int32_t kSynthWindowHalf[257];

// One Huffman code table of the big-values region: the code table it shares, the
// size of its value range and its linbits.
struct HuffTableInfo {
  int code;     // index into the distinct code tables (-1: not used, 0: all zero)
  int xsize;
  int linbits;
};
extern const HuffTableInfo kHuffTables[32];

// Decoding lookup of a distinct code table: the first kHuffRootBits bits index the
// root; an entry is either a leaf (bit 31 clear: symbol in bits 0..7, code length in
// bits 8..15) or a link (bit 31 set: subtable offset in bits 0..19, subtable index
// bits in bits 24..28). Symbols of pair tables are x * 16 + y; of the quad table A
// the four bits v w x y.
constexpr int kHuffRootBits = 8;
const std::uint32_t* HuffLookup(int code);  // code 1..15 for pair tables, 16 for quad table A
int HuffCodeCount();                        // number of distinct code tables (pair tables + A)

// Checks on the code tables: every table a complete prefix code (for tests).
bool HuffTableIsCompletePrefixCode(int code);

}  // namespace mp3

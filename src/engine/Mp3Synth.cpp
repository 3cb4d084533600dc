/*
 * Turns one granule of sub-band values for one channel into sound, 32 samples per time slot. A
 * cosine transform takes the 32 sub-band values of a slot to 32 outputs, symmetry widens these to
 * a vector of 64, and the vector enters a ring of the last 16. Each output sample is then a
 * windowed sum across that ring. Ring and position carry over from granule to granule, so a
 * channel needs its own filter and must feed it granules in playing order. The tables are constant
 * and shared by the filters.
 */
#include "engine/Mp3Synth.h"

#include <cmath>
#include <cstring>

#include "engine/Mp3Tables.h"
#include "platform/Cpu.h"
#include "platform/NoCoverage.h"

namespace {

// Factors 1 / (2 cos((2k + 1) pi / 2N)) of the fast transform, for N = 64, 32, 16, 8, 4
// (transform lengths 32 down to 2), and the full synthesis window scaled to 16 bits.
struct SynthTables {
  // The number in each name is twice the transform length it serves, so factor64 belongs to the
  // 32-point level and factor4 to the 2-point one. A level needs one factor per input pair, which
  // is half its length.
  float factor64[16], factor32[8], factor16[4], factor8[2], factor4[1];
  alignas(32) float window[512];
  SynthTables() {
    Fill(factor64, 16, 64);
    Fill(factor32, 8, 32);
    Fill(factor16, 4, 16);
    Fill(factor8, 2, 8);
    Fill(factor4, 1, 4);
    const double scale = 32767.0 / 65536.0;
    // The half table supplies entries 0 to 256 inclusive. Scaling them here puts the output in
    // 16-bit range without a further multiplication per sample.
    for (int i = 0; i <= 256; ++i) window[i] = static_cast<float>(mp3::kSynthWindowHalf[i] * scale);
    // The upper half mirrors the lower with its sign flipped, except at multiples of 64:
    // window[511] is -window[1], but window[448] equals window[64]. The loop starts at 1 because
    // index 0 would mirror to 512, past the end, and stops before 256, which is its own mirror.
    for (int i = 1; i < 256; ++i) window[512 - i] = (i % 64 == 0) ? window[i] : -window[i];
  }
  static void Fill(float* f, int count, int n) {
    const double pi = 3.14159265358979323846;
    // With count equal to n / 4 the largest angle is (n / 2 - 1) pi / n, just under a quarter
    // turn, so the cosine stays positive and the division is defined. For n = 4 the single factor
    // is 1 / (2 cos(pi / 4)), about 0.7071.
    for (int k = 0; k < count; ++k) f[k] = static_cast<float>(1.0 / (2.0 * std::cos((2 * k + 1) * pi / n)));
  }
  // Takes the transform length, not the n given to Fill; a length other than 32, 16, 8 or 4 gets
  // the 2-point factor.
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

// The fast transform, its recursion unrolled: each level splits a block of N inputs
// into N/2 sums and N/2 differences weighted by 1 / (2 cos((2k + 1) pi / 2N)),
// transforms both halves, and interleaves them (even outputs from the sums, odd
// outputs from the sum of neighbouring difference outputs). T is a float, or a
// vector of floats holding the same input of several time slots.
template <class T>
[[gnu::always_inline]] inline void Dct32(const T* x, T* X) {
  // The result is the unscaled cosine sum X[k] = sum of x[n] cos((2n + 1) k pi / 64). Sixteen-fold
  // symmetry makes a quick check: with every input 1 the differences vanish and the sums double at
  // each level, 2, 4, 8, 16, 32, leaving X[0] = 32 and zeros elsewhere.
  const float* f64 = g_synth.factor64;
  const float* f32 = g_synth.factor32;
  const float* f16 = g_synth.factor16;
  const float* f8 = g_synth.factor8;
  const float* f4 = g_synth.factor4;
  const T t0 = x[0] + x[31];
  const T t1 = x[1] + x[30];
  const T t2 = x[2] + x[29];
  const T t3 = x[3] + x[28];
  const T t4 = x[4] + x[27];
  const T t5 = x[5] + x[26];
  const T t6 = x[6] + x[25];
  const T t7 = x[7] + x[24];
  const T t8 = x[8] + x[23];
  const T t9 = x[9] + x[22];
  const T t10 = x[10] + x[21];
  const T t11 = x[11] + x[20];
  const T t12 = x[12] + x[19];
  const T t13 = x[13] + x[18];
  const T t14 = x[14] + x[17];
  const T t15 = x[15] + x[16];
  // These weighted differences lead to the odd outputs alone, the sums above to the even ones. The
  // factors grow towards the middle pair, where the cosine nears zero.
  const T t16 = (x[0] - x[31]) * f64[0];
  const T t17 = (x[1] - x[30]) * f64[1];
  const T t18 = (x[2] - x[29]) * f64[2];
  const T t19 = (x[3] - x[28]) * f64[3];
  const T t20 = (x[4] - x[27]) * f64[4];
  const T t21 = (x[5] - x[26]) * f64[5];
  const T t22 = (x[6] - x[25]) * f64[6];
  const T t23 = (x[7] - x[24]) * f64[7];
  const T t24 = (x[8] - x[23]) * f64[8];
  const T t25 = (x[9] - x[22]) * f64[9];
  const T t26 = (x[10] - x[21]) * f64[10];
  const T t27 = (x[11] - x[20]) * f64[11];
  const T t28 = (x[12] - x[19]) * f64[12];
  const T t29 = (x[13] - x[18]) * f64[13];
  const T t30 = (x[14] - x[17]) * f64[14];
  const T t31 = (x[15] - x[16]) * f64[15];
  // Up to t112 this is the 16-point transform of the sums. The values t48 to t76 give the outputs
  // whose index is a multiple of 4, and t77 to t112 give X[2], X[6] and so on up to X[30].
  const T t32 = t0 + t15;
  const T t33 = t1 + t14;
  const T t34 = t2 + t13;
  const T t35 = t3 + t12;
  const T t36 = t4 + t11;
  const T t37 = t5 + t10;
  const T t38 = t6 + t9;
  const T t39 = t7 + t8;
  const T t40 = (t0 - t15) * f32[0];
  const T t41 = (t1 - t14) * f32[1];
  const T t42 = (t2 - t13) * f32[2];
  const T t43 = (t3 - t12) * f32[3];
  const T t44 = (t4 - t11) * f32[4];
  const T t45 = (t5 - t10) * f32[5];
  const T t46 = (t6 - t9) * f32[6];
  const T t47 = (t7 - t8) * f32[7];
  const T t48 = t32 + t39;
  const T t49 = t33 + t38;
  const T t50 = t34 + t37;
  const T t51 = t35 + t36;
  const T t52 = (t32 - t39) * f16[0];
  const T t53 = (t33 - t38) * f16[1];
  const T t54 = (t34 - t37) * f16[2];
  const T t55 = (t35 - t36) * f16[3];
  const T t56 = t48 + t51;
  const T t57 = t49 + t50;
  const T t58 = (t48 - t51) * f8[0];
  const T t59 = (t49 - t50) * f8[1];
  const T t60 = t56 + t57;
  const T t61 = (t56 - t57) * f4[0];
  const T t62 = t58 + t59;
  const T t63 = (t58 - t59) * f4[0];
  // A 4-point block shows the odd-output rule at its smallest: its output 1 is t62 + t63, while
  // its output 3 is t63 alone, because the last difference output has no neighbour to add.
  const T t64 = t62 + t63;
  const T t65 = t52 + t55;
  const T t66 = t53 + t54;
  const T t67 = (t52 - t55) * f8[0];
  const T t68 = (t53 - t54) * f8[1];
  const T t69 = t65 + t66;
  const T t70 = (t65 - t66) * f4[0];
  const T t71 = t67 + t68;
  const T t72 = (t67 - t68) * f4[0];
  const T t73 = t71 + t72;
  const T t74 = t69 + t73;
  const T t75 = t73 + t70;
  const T t76 = t70 + t72;
  const T t77 = t40 + t47;
  const T t78 = t41 + t46;
  const T t79 = t42 + t45;
  const T t80 = t43 + t44;
  const T t81 = (t40 - t47) * f16[0];
  const T t82 = (t41 - t46) * f16[1];
  const T t83 = (t42 - t45) * f16[2];
  const T t84 = (t43 - t44) * f16[3];
  const T t85 = t77 + t80;
  const T t86 = t78 + t79;
  const T t87 = (t77 - t80) * f8[0];
  const T t88 = (t78 - t79) * f8[1];
  const T t89 = t85 + t86;
  const T t90 = (t85 - t86) * f4[0];
  const T t91 = t87 + t88;
  const T t92 = (t87 - t88) * f4[0];
  const T t93 = t91 + t92;
  const T t94 = t81 + t84;
  const T t95 = t82 + t83;
  const T t96 = (t81 - t84) * f8[0];
  const T t97 = (t82 - t83) * f8[1];
  const T t98 = t94 + t95;
  const T t99 = (t94 - t95) * f4[0];
  const T t100 = t96 + t97;
  const T t101 = (t96 - t97) * f4[0];
  const T t102 = t100 + t101;
  const T t103 = t98 + t102;
  const T t104 = t102 + t99;
  const T t105 = t99 + t101;
  const T t106 = t89 + t103;
  const T t107 = t103 + t93;
  const T t108 = t93 + t104;
  const T t109 = t104 + t90;
  const T t110 = t90 + t105;
  const T t111 = t105 + t92;
  const T t112 = t92 + t101;
  // The same 16-point transform again, now on the weighted differences. Its outputs in order are
  // t141, t187, t155, t188, t145 and onwards to t182; they are not yet outputs of the whole
  // transform.
  const T t113 = t16 + t31;
  const T t114 = t17 + t30;
  const T t115 = t18 + t29;
  const T t116 = t19 + t28;
  const T t117 = t20 + t27;
  const T t118 = t21 + t26;
  const T t119 = t22 + t25;
  const T t120 = t23 + t24;
  const T t121 = (t16 - t31) * f32[0];
  const T t122 = (t17 - t30) * f32[1];
  const T t123 = (t18 - t29) * f32[2];
  const T t124 = (t19 - t28) * f32[3];
  const T t125 = (t20 - t27) * f32[4];
  const T t126 = (t21 - t26) * f32[5];
  const T t127 = (t22 - t25) * f32[6];
  const T t128 = (t23 - t24) * f32[7];
  const T t129 = t113 + t120;
  const T t130 = t114 + t119;
  const T t131 = t115 + t118;
  const T t132 = t116 + t117;
  const T t133 = (t113 - t120) * f16[0];
  const T t134 = (t114 - t119) * f16[1];
  const T t135 = (t115 - t118) * f16[2];
  const T t136 = (t116 - t117) * f16[3];
  const T t137 = t129 + t132;
  const T t138 = t130 + t131;
  const T t139 = (t129 - t132) * f8[0];
  const T t140 = (t130 - t131) * f8[1];
  const T t141 = t137 + t138;
  const T t142 = (t137 - t138) * f4[0];
  const T t143 = t139 + t140;
  const T t144 = (t139 - t140) * f4[0];
  const T t145 = t143 + t144;
  const T t146 = t133 + t136;
  const T t147 = t134 + t135;
  const T t148 = (t133 - t136) * f8[0];
  const T t149 = (t134 - t135) * f8[1];
  const T t150 = t146 + t147;
  const T t151 = (t146 - t147) * f4[0];
  const T t152 = t148 + t149;
  const T t153 = (t148 - t149) * f4[0];
  const T t154 = t152 + t153;
  const T t155 = t150 + t154;
  const T t156 = t154 + t151;
  const T t157 = t151 + t153;
  const T t158 = t121 + t128;
  const T t159 = t122 + t127;
  const T t160 = t123 + t126;
  const T t161 = t124 + t125;
  const T t162 = (t121 - t128) * f16[0];
  const T t163 = (t122 - t127) * f16[1];
  const T t164 = (t123 - t126) * f16[2];
  const T t165 = (t124 - t125) * f16[3];
  const T t166 = t158 + t161;
  const T t167 = t159 + t160;
  const T t168 = (t158 - t161) * f8[0];
  const T t169 = (t159 - t160) * f8[1];
  const T t170 = t166 + t167;
  const T t171 = (t166 - t167) * f4[0];
  const T t172 = t168 + t169;
  const T t173 = (t168 - t169) * f4[0];
  const T t174 = t172 + t173;
  const T t175 = t162 + t165;
  const T t176 = t163 + t164;
  const T t177 = (t162 - t165) * f8[0];
  const T t178 = (t163 - t164) * f8[1];
  const T t179 = t175 + t176;
  const T t180 = (t175 - t176) * f4[0];
  const T t181 = t177 + t178;
  const T t182 = (t177 - t178) * f4[0];
  const T t183 = t181 + t182;
  const T t184 = t179 + t183;
  const T t185 = t183 + t180;
  const T t186 = t180 + t182;
  const T t187 = t170 + t184;
  const T t188 = t184 + t174;
  const T t189 = t174 + t185;
  const T t190 = t185 + t171;
  const T t191 = t171 + t186;
  const T t192 = t186 + t173;
  const T t193 = t173 + t182;
  // Fifteen sums of neighbours turn those sixteen values into X[1], X[3] up to X[29]. The
  // sixteenth, t182, becomes X[31] unchanged.
  const T t194 = t141 + t187;
  const T t195 = t187 + t155;
  const T t196 = t155 + t188;
  const T t197 = t188 + t145;
  const T t198 = t145 + t189;
  const T t199 = t189 + t156;
  const T t200 = t156 + t190;
  const T t201 = t190 + t142;
  const T t202 = t142 + t191;
  const T t203 = t191 + t157;
  const T t204 = t157 + t192;
  const T t205 = t192 + t144;
  const T t206 = t144 + t193;
  const T t207 = t193 + t153;
  const T t208 = t153 + t182;
  // Nothing is stored before this point, so the inputs have all been read by now and X may be the
  // same array as x.
  X[0] = t60;
  X[1] = t194;
  X[2] = t106;
  X[3] = t195;
  X[4] = t74;
  X[5] = t196;
  X[6] = t107;
  X[7] = t197;
  X[8] = t64;
  X[9] = t198;
  X[10] = t108;
  X[11] = t199;
  X[12] = t75;
  X[13] = t200;
  X[14] = t109;
  X[15] = t201;
  X[16] = t61;
  X[17] = t202;
  X[18] = t110;
  X[19] = t203;
  X[20] = t76;
  X[21] = t204;
  X[22] = t111;
  X[23] = t205;
  X[24] = t63;
  X[25] = t206;
  X[26] = t112;
  X[27] = t207;
  X[28] = t72;
  X[29] = t208;
  X[30] = t101;
  X[31] = t182;
}

// The transforms of all time slots of a granule, L slots at a time: X[slot][32].
template <class V, int L>
[[gnu::always_inline]] inline void TransformGranule(const float* subbands, const float* gain, float (*X)[32]) {
  // Sub-band rows lie one after another, so L neighbouring floats of a row are L successive slots,
  // one per lane. When L does not divide the slot count, the last block runs over: 18 slots with L
  // = 8 would touch slots 0 to 23. Both the input rows and X therefore need kSlotStride rounded up
  // far enough. L must equal the number of floats in V.
  for (int t0 = 0; t0 < C_Mp3SynthFilter::kSlots; t0 += L) {
    V x[32], y[32];
    for (int i = 0; i < 32; ++i) {
      V in;
      // Copying the bytes asks no vector alignment of the caller's array.
      std::memcpy(&in, subbands + C_Mp3SynthFilter::kSlotStride * i + t0, sizeof(V));
      x[i] = in * gain[i];
    }
    Dct32(x, y);
    for (int k = 0; k < 32; ++k) {
      // Turns the result round, from one vector per output to one row of 32 outputs per slot, the
      // form FillVector reads.
      float lanes[L];
      std::memcpy(lanes, &y[k], sizeof(V));
      for (int l = 0; l < L; ++l) X[t0 + l][k] = lanes[l];
    }
  }
}

// The ring's newest vector: its 64 values follow from the 32 transform outputs by
// symmetry.
inline void FillVector(const float* X, float* v) {
  // Entry i stands for the cosine sum at index i + 16. Index 32 is zero for any input, which gives
  // v[16]; beyond it the cosine repeats mirrored and negated, so v[17] is -X[31] and v[48] is
  // -X[0], and then it runs upwards again from v[49] = -X[1] to v[63] = -X[15].
  for (int i = 0; i < 16; ++i) v[i] = X[i + 16];
  v[16] = 0.0f;
  for (int i = 17; i <= 48; ++i) v[i] = -X[48 - i];
  for (int i = 49; i < 64; ++i) v[i] = -X[i - 48];
}

// Sample j of a slot is the sum of 16 window taps, alternately from the first and
// second halves of the vectors from newest to oldest.
using SynthGranuleFn = void (*)(const float*, const float*, float*, int&, const float*, float*);

using V4 = float __attribute__((vector_size(16)));

void SynthGranulePlain(const float* subbands, const float* gain, float* ring, int& pos, const float* window,
                       float* out) {
  // One row per padded slot, since the transform also writes the rows past kSlots; the loop below
  // does not use those.
  float X[C_Mp3SynthFilter::kSlotStride][32];
  TransformGranule<V4, 4>(subbands, gain, X);
  for (int s = 0; s < C_Mp3SynthFilter::kSlots; ++s, out += 32) {
    // Adding 15 modulo 16 steps back by one, onto the oldest vector, which the new one replaces.
    // From position 0 the first slot goes to row 15, and row (pos + t) & 15 is then the vector t
    // slots old.
    pos = (pos + 15) & 15;
    FillVector(X[s], ring + 64 * pos);
    for (int j = 0; j < 32; ++j) out[j] = 0.0f;
    for (int t = 0; t < 16; ++t) {
      // Even taps read entries 0 to 31 of their vector and odd taps 32 to 63. With pos at 15, tap
      // 0 takes row 15 from its start and tap 1 takes row 0, the previous slot, from entry 32.
      // Window entries advance by 32 per tap, so sample j uses window[j + 32t].
      const float* src = ring + 64 * ((pos + t) & 15) + ((t & 1) ? 32 : 0);
      const float* w = window + 32 * t;
      for (int j = 0; j < 32; ++j) out[j] += src[j] * w[j];
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
using V8 = float __attribute__((vector_size(32)));

// Eight lanes: eight time slots per transform, and four independent window sums so
// that the multiply-adds overlap.
ZR5_NO_COVERAGE __attribute__((target("avx2,fma"))) void SynthGranuleAvx2(const float* subbands, const float* gain, float* ring,
                                                           int& pos, const float* window, float* out) {
  // Compiled for AVX2 and FMA, so it may run only where the processor check has passed. The ring
  // layout and position rule must stay the same as in the plain form.
  float X[C_Mp3SynthFilter::kSlotStride][32];
  TransformGranule<V8, 8>(subbands, gain, X);
  for (int s = 0; s < C_Mp3SynthFilter::kSlots; ++s, out += 32) {
    pos = (pos + 15) & 15;
    FillVector(X[s], ring + 64 * pos);
    // Each accumulator holds eight of the slot's 32 samples and starts at zero for every slot. One
    // chain of additions would have to wait for its previous result at each step.
    V8 a0{}, a1{}, a2{}, a3{};
    for (int t = 0; t < 16; ++t) {
      const float* src = ring + 64 * ((pos + t) & 15) + ((t & 1) ? 32 : 0);
      const float* w = window + 32 * t;
      V8 s0, s1, s2, s3, w0, w1, w2, w3;
      std::memcpy(&s0, src, sizeof(V8));
      std::memcpy(&s1, src + 8, sizeof(V8));
      std::memcpy(&s2, src + 16, sizeof(V8));
      std::memcpy(&s3, src + 24, sizeof(V8));
      std::memcpy(&w0, w, sizeof(V8));
      std::memcpy(&w1, w + 8, sizeof(V8));
      std::memcpy(&w2, w + 16, sizeof(V8));
      std::memcpy(&w3, w + 24, sizeof(V8));
      a0 += s0 * w0;
      a1 += s1 * w1;
      a2 += s2 * w2;
      a3 += s3 * w3;
    }
    std::memcpy(out, &a0, sizeof(V8));
    std::memcpy(out + 8, &a1, sizeof(V8));
    std::memcpy(out + 16, &a2, sizeof(V8));
    std::memcpy(out + 24, &a3, sizeof(V8));
  }
}

// The wider form where the processor has it, chosen once.
const SynthGranuleFn g_synthGranule = plat::CpuHasAvx2Fma() ? SynthGranuleAvx2 : SynthGranulePlain;
#else
// Other processors get the four-lane form, whose generic vectors the compiler maps to what the
// target offers.
const SynthGranuleFn g_synthGranule = SynthGranulePlain;
#endif

}  // namespace

// Runs the transform on a single slot with plain floats, without gain or window.
void Mp3Dct32(const float* x, float* X) { Dct32(x, X); }

C_Mp3SynthFilter::C_Mp3SynthFilter(int nChannel) : m_nChannel(nChannel), m_afRing{}, m_nPos(0) {
  // A gain of 1 leaves its sub-band unchanged.
  for (float& g : m_afGain) g = 1.0f;
}

// Clears the sound still held from earlier slots, which would otherwise be mixed into the next 15
// after a jump in the stream. The gains are kept.
void C_Mp3SynthFilter::Reset() {
  std::memset(m_afRing, 0, sizeof(m_afRing));
  m_nPos = 0;
}

// Advances m_nPos by reference, and writes kSlots times 32 unclipped floats in time order to
// pfOut.
void C_Mp3SynthFilter::SynthesizeGranule(const float* pfSubbands, float* pfOut) {
  g_synthGranule(pfSubbands, m_afGain, &m_afRing[0][0], m_nPos, g_synth.window, pfOut);
}

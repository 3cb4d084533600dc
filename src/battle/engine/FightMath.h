// Narrowing helpers of the battle arithmetic: sums and products are taken wide and
// land in the record's and the side's fields clamped, never wrapped.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/WinTypes.h"

namespace fightmath {

inline SHORT ToShort(long long v) { return static_cast<SHORT>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX)); }
inline WORD ToWord(long long v) { return static_cast<WORD>(std::clamp<long long>(v, 0, 0xFFFF)); }
inline int ToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
// A floating-point result truncated towards zero; out-of-range and NaN values clamp.
inline long long Trunc(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<long long>(std::clamp(v, -9.0e18, 9.0e18));
}
// Divisors taken from the tables: anything not above 0 counts as 1.
inline long long Divisor(long long d) { return d > 0 ? d : 1; }
inline double Divisor(double d) { return d > 0 ? d : 1.0; }

}  // namespace fightmath

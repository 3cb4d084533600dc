// Decimal numbers at the start of a text, read as the C library's conversions read
// them (white space, an optional sign, then digits; no digits reads as 0), but with
// their range checked instead of overflowing.
#pragma once

#include <cstddef>
#include <string_view>

namespace plat {

struct Decimal {
  long long value = 0;  // within the range asked for: the nearer end when the number lay outside
  bool inRange = true;  // false: the number does not fit the range
  std::size_t end = 0;  // just past the last digit; 0 when there was none
};

// The range [lo, hi] must lie within +-kDecimalLimit.
constexpr long long kDecimalLimit = 100'000'000'000'000'000;
Decimal ReadDecimal(std::string_view text, long long lo, long long hi);

}  // namespace plat

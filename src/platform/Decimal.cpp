#include "platform/Decimal.h"

namespace plat {

Decimal ReadDecimal(std::string_view text, long long lo, long long hi) {
  std::size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // Longer numbers stop growing at the limit, which lies beyond every range asked for.
  long long magnitude = 0;
  const std::size_t digits = p;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
    if (magnitude < kDecimalLimit) magnitude = magnitude * 10 + (text[p] - '0');
  const long long n = negative ? -magnitude : magnitude;
  Decimal d;
  d.end = p > digits ? p : 0;
  d.inRange = n >= lo && n <= hi;
  d.value = n < lo ? lo : n > hi ? hi : n;
  return d;
}

}  // namespace plat

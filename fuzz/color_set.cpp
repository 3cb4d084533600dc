// The reader of "ColorSet" over any bytes: every setting it gives indexes the
// colour table, and what it writes back reads the same.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "community/SetColorDlg.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  constexpr int kLast = kChatColorCount - 1;
  // The last colour of the table in every setting, then one past it in the last.
  return {WriteColorSet(kDefaultChatColors), WriteColorSet({1, 2, 3, 4, 5}), {9, 0, 0, 0, 1},
          WriteColorSet({kLast, kLast, kLast, kLast, kLast}), WriteColorSet({kLast, kLast, kLast, kLast, kLast + 1})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ChatColorSettings first{};
  ReadColorSet(data, size, first);
  for (int v : first)
    if (v < 0 || v >= kChatColorCount) std::abort();
  const std::vector<std::uint8_t> bytes = WriteColorSet(first);
  ChatColorSettings second{};
  if (!ReadColorSet(bytes.data(), bytes.size(), second) || second != first) std::abort();
  return 0;
}

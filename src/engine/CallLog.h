// A record a piece of the game keeps of what it did (sounds played, runs shown),
// for the tests to read. It holds the newest entries only (kMaxCallLog unless
// told), so that a long run of the program, which adds to it as often as the
// player likes, does not grow it without end.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

constexpr std::size_t kMaxCallLog = 1000;

template <class T, class U>
void RecordCall(std::vector<T>& log, U&& entry, std::size_t limit = kMaxCallLog) {
  if (limit == 0) return;
  if (log.size() >= limit) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - limit + 1));
  log.push_back(std::forward<U>(entry));
}

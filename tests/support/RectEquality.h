// Rectangles compare equal when their four sides do, and print as their sides, so
// tests can expect one.
#pragma once

#include <ostream>

#include "platform/WinTypes.h"

inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
  return o << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

// The places a screen's layout gives its pieces, compared as one table: a row a
// piece, with its corner, its size where the layout fixes it, and a button's
// command.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/BaseWnd.h"
#include "support/RectEquality.h"

namespace screentest {

struct Place {
  std::string what;
  C_BaseWnd* piece;
  RECT at;      // right and bottom 0: only the corner is fixed (the picture gives the size)
  int id = -1;  // a button's command, or -1
};
inline RECT Corner(int x, int y) { return RECT{x, y, 0, 0}; }
inline RECT Box(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

inline void ExpectPlaces(const std::vector<Place>& places) {
  for (const Place& p : places) {
    ASSERT_NE(p.piece, nullptr) << p.what;
    EXPECT_EQ(std::make_pair(p.piece->GetX(), p.piece->GetY()), std::make_pair(p.at.left, p.at.top)) << p.what;
    if (p.id >= 0) EXPECT_EQ(p.piece->GetID(), p.id) << p.what;
    if (p.at.right == 0) continue;
    const SIZE size = p.piece->GetSize();
    EXPECT_EQ(std::make_pair(size.cx, size.cy), std::make_pair(p.at.right - p.at.left, p.at.bottom - p.at.top))
        << p.what;
  }
}

}  // namespace screentest

// The run game's fixed data, shared by its files: the runner's animations, the
// pickups, the door cells and the sounds, and the checked conversions from level
// pixels and float positions.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/WinTypes.h"

namespace sonic {

struct RunnerAnimationInfo {
  const char* file;
  BOOL bMirror;
  int dx, dy;  // added to the drawing position
  unsigned nDelay;
};
// Even indices face left, odd ones right: 0, 1 run; 2, 3 jump or fall; 4, 5 skid;
// 6 to 9 stand.
inline constexpr RunnerAnimationInfo kRunnerAnimations[10] = {
    {"run.tgl", TRUE, 0, 0, 80},      {"run.tgl", FALSE, 0, 0, 80},    {"jump.tgl", TRUE, 0, 0, 50},
    {"jump.tgl", FALSE, 0, 0, 50},    {"sache.tgl", TRUE, 0, -16, 50}, {"sache.tgl", FALSE, 0, -16, 50},
    {"stand.tgl", TRUE, 0, 0, 100},   {"stand.tgl", FALSE, 0, 0, 100}, {"stand2.tgl", TRUE, -20, -4, 100},
    {"stand2.tgl", FALSE, 20, -4, 100},
};

// The pickups by slot: charm, intelligence, reputation, stamina, money. The icon is a
// frame of "text.TGL"; the picture a frame of "eat.TGL", or -1 for the gold animation.
struct PickupKind {
  int nID;
  int nIcon;
  int nEatFrame;
};
inline constexpr PickupKind kPickups[5] = {
    {20577999, 2, 0}, {20671213, 9, 3}, {20623505, 3, 1}, {20639297, 5, 2}, {20540856, 0, -1},
};

// The three door cells at the end of the level: columns 194 to 196 of row 7.
inline constexpr RECT kDoorCells[3] = {
    {12416, 448, 12480, 512}, {12480, 448, 12544, 512}, {12544, 448, 12608, 512}};

inline constexpr const char* kRunSound = "Sound\\mmxzl01.wav";
inline constexpr const char* kJumpSound = "Sound\\mmxty.wav";
inline constexpr const char* kPickupSound = "Sound\\mcsc.wav";
inline constexpr const char* kHelpSound = "Sound\\mcjb.wav";
inline constexpr const char* kEndSound = "Sound\\mtysb.wav";
inline constexpr const char* kLuckSound = "Sound\\mxxyzm.wav";
inline constexpr const char* kFunkSound = "Sound\\mxkjzm.wav";
inline constexpr const char* kAngelSound = "Sound\\mxtszm.wav";
// "新资源" in the ANSI code page of the level editor.
inline constexpr const char* kResourceName = "\xD0\xC2\xD7\xCA\xD4\xB4";

// The whole pixels of a position, truncated toward zero. Positions far outside any
// level (and a speed run away to infinity) are held inside the int range first.
inline int Whole(float v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

// Where a level coordinate lies on the screen, held inside the int range.
inline int OnScreen(long long level, int scroll) {
  return static_cast<int>(std::clamp(level - scroll, -0x40000000LL, 0x40000000LL));
}

// Whether the box of width by height at (x, y) meets the rectangle.
inline bool Meets(const RECT& rc, long long x, long long y, long long width, long long height) {
  return width > 0 && height > 0 && x < rc.right && x + width > rc.left && y < rc.bottom && y + height > rc.top;
}

}  // namespace sonic

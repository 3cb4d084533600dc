// Icons of a resource library: an icon group lists the sizes and depths of one
// icon, each image a resource of its own (a bitmap with its colour rows and a
// one-bit transparency mask below them). The window's icon is chosen from the
// group and decoded to 32-bit pixels with alpha. Every size and count is checked
// against the bytes; images stored as PNG are not read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ResourceLibrary.h"
#include "platform/WinTypes.h"

namespace plat {

struct IconGroupEntry {
  int width = 0, height = 0;  // 1 to 256
  BYTE colorCount = 0;
  WORD planes = 0;
  WORD bitCount = 0;
  DWORD bytesInRes = 0;
  WORD id = 0;  // the image's number among the icon resources
};

// False when the bytes are not an icon group (or list no image).
bool ParseIconGroup(std::span<const std::uint8_t> bytes, std::vector<IconGroupEntry>& out);
// The entry to show at `size` pixels: the nearest size (the larger one on a tie),
// then the deepest colours; null for an empty list.
const IconGroupEntry* ChooseIcon(const std::vector<IconGroupEntry>& entries, int size);

struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // rows top-down, 0xAARRGGBB
};

// One icon image (1, 4, 8, 24 or 32 bits, with its mask).
bool DecodeIconImage(std::span<const std::uint8_t> bytes, IconImage& out);
// The image of icon group `group` that suits `size` pixels best.
bool LoadIconImage(const ResourceLibrary& lib, const ResId& group, int size, IconImage& out);

}  // namespace plat

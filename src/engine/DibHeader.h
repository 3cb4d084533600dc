// The 40-byte information header of a device-independent bitmap, written and read
// field by field, and the size of its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

constexpr std::size_t kDibHeaderSize = 40;

// Bytes of one row: rounded up to whole 32-bit words.
inline std::size_t DibStride(int width, int bitCount) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

struct DibHeader {
  int width = 0;
  int height = 0;  // positive: bottom-up
  int bitCount = 0;
  DWORD compression = 0;
  DWORD sizeImage = 0;
  int xPelsPerMeter = 0, yPelsPerMeter = 0;
  DWORD clrUsed = 0;

  // A plain bottom-up bitmap of the size and depth, with its image size.
  static DibHeader Plain(int width, int height, int bitCount) {
    DibHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = bitCount;
    h.sizeImage = static_cast<DWORD>(DibStride(width, bitCount) * static_cast<std::size_t>(height));
    return h;
  }

  std::vector<BYTE> Bytes() const {
    std::vector<BYTE> h(kDibHeaderSize, 0);
    auto put = [&](std::size_t at, DWORD v, int n) {
      for (int i = 0; i < n; ++i) h[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    put(0, kDibHeaderSize, 4);
    put(4, static_cast<DWORD>(width), 4);
    put(8, static_cast<DWORD>(height), 4);
    put(12, 1, 2);
    put(14, static_cast<DWORD>(bitCount), 2);
    put(16, compression, 4);
    put(20, sizeImage, 4);
    put(24, static_cast<DWORD>(xPelsPerMeter), 4);
    put(28, static_cast<DWORD>(yPelsPerMeter), 4);
    put(32, clrUsed, 4);
    return h;
  }

  // False when fewer than 40 bytes are given.
  static bool Read(const BYTE* p, std::size_t size, DibHeader& out) {
    if (p == nullptr || size < kDibHeaderSize) return false;
    auto get = [&](std::size_t at, int n) {
      DWORD v = 0;
      for (int i = 0; i < n; ++i) v |= static_cast<DWORD>(p[at + i]) << (8 * i);
      return v;
    };
    out.width = static_cast<LONG>(get(4, 4));
    out.height = static_cast<LONG>(get(8, 4));
    out.bitCount = static_cast<int>(get(14, 2));
    out.compression = get(16, 4);
    out.sizeImage = get(20, 4);
    out.xPelsPerMeter = static_cast<LONG>(get(24, 4));
    out.yPelsPerMeter = static_cast<LONG>(get(28, 4));
    out.clrUsed = get(32, 4);
    return true;
  }
};

/*
 * Holds the display's channel masks, repeated over four 16-bit lanes, and converts colours to its
 * layout. Until SetFromMasks runs, the layout is 5-6-5 and the masks are zero.
 */
#include "engine/PixelFormat.h"

CEnvironmentData g_EnvironmentData;

namespace {

std::uint64_t FourLanes(std::uint64_t v) {
  v &= 0xFFFF;
  return v | (v << 16) | (v << 32) | (v << 48);
}

DWORD HighestBit(DWORD m) {
  if (!m) return 0;
  DWORD bit = 1u << 31;
  while (!(m & bit)) bit >>= 1;
  return bit;
}

}  // namespace

void CEnvironmentData::SetFromMasks(DWORD red, DWORD green, DWORD blue) {
  m_b565 = (green & ~0x1Fu) == 0x7E0 ? 1 : 0;
  m_qwRedMask = FourLanes(red);
  m_qwGreenMask = FourLanes(green);
  m_qwBlueMask = FourLanes(blue);
  const DWORD high = HighestBit(red) | HighestBit(green) | HighestBit(blue);
  // For 5-6-5 the highest bits add up to 0x8410, so each lane becomes 0x7BEF.
  m_qwHalfMask = FourLanes(~high & 0xFFFF);
}

plat::PixelFormat CEnvironmentData::Format() const {
  return m_b565 ? plat::PixelFormat::Rgb565() : plat::PixelFormat::Rgb555();
}

WORD ColorTo16(COLORREF c) { return g_EnvironmentData.Format().FromColor(c); }

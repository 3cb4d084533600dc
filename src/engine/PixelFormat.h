// The display's 16-bit pixel layout (5-6-5 or 5-5-5) with the channel masks the
// blending code uses, and the conversion of a colour to a display pixel.
#pragma once

#include <cstdint>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

class CEnvironmentData {
 public:
  virtual ~CEnvironmentData() = default;

  // Sets the masks and the 5-6-5 flag from a surface's pixel masks.
  void SetFromMasks(DWORD red, DWORD green, DWORD blue);
  // The layout as a platform pixel format.
  plat::PixelFormat Format() const;

  std::uint64_t m_qwHalfMask = 0;  // every bit but each channel's highest, four lanes
  std::uint64_t m_qwRedMask = 0, m_qwGreenMask = 0, m_qwBlueMask = 0;
  BYTE m_b565 = 1;
};

extern CEnvironmentData g_EnvironmentData;

// A COLORREF as a display pixel: the top bits of each channel.
WORD ColorTo16(COLORREF c);

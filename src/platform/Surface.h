// 16-bit pixel surfaces in system memory: the back buffer, every picture and the
// screen's copy. A surface's pixel pointer and pitch stay valid for its whole life,
// so drawing code may keep them. Blits clip against both surfaces (and an optional
// clip rectangle) and never touch memory outside them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/WinTypes.h"

namespace plat {

// The layout of a 16-bit pixel: 5-6-5 (the display's) or 5-5-5.
struct PixelFormat {
  bool b565 = true;
  std::uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F;

  static constexpr PixelFormat Rgb565() { return PixelFormat{true, 0xF800, 0x07E0, 0x001F}; }
  static constexpr PixelFormat Rgb555() { return PixelFormat{false, 0x7C00, 0x03E0, 0x001F}; }
  // The pixel of a COLORREF, each channel cut to its top bits.
  std::uint16_t FromColor(COLORREF c) const;
  // 8-bit channels of a pixel, the low bits filled by repeating the high ones.
  void ToRgb(std::uint16_t p, BYTE& r, BYTE& g, BYTE& b) const;
  bool operator==(const PixelFormat&) const = default;
};

// What a device context of a surface gives to code that draws into it (text
// glyphs): the pixels, their pitch in bytes, the size and the rectangle that
// drawing must stay inside.
struct SurfaceDC {
  std::uint16_t* pixels = nullptr;
  int pitch = 0;  // bytes
  int width = 0;
  int height = 0;
  RECT clip{};
  PixelFormat format;
};

class Surface {
 public:
  // A surface of width by height pixels, all 0 (black). A size that is not
  // positive or too large leaves it invalid (Valid() false).
  Surface(int width, int height, PixelFormat format = PixelFormat::Rgb565());
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  static constexpr int kMaxSide = 16384;
  // 64 Mi pixels (128 MB), far beyond any picture the game shows on its 800 x 600
  // screen: a picture file that claims more is damaged, not merely large.
  static constexpr std::int64_t kMaxPixels = std::int64_t{64} << 20;

  bool Valid() const { return m_pixels != nullptr; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Pitch() const { return m_pitch; }  // bytes
  const PixelFormat& Format() const { return m_format; }
  std::uint16_t* Pixels() { return m_pixels; }
  const std::uint16_t* Pixels() const { return m_pixels; }
  std::uint16_t* Row(int y) { return reinterpret_cast<std::uint16_t*>(reinterpret_cast<BYTE*>(m_pixels) + (std::ptrdiff_t)y * m_pitch); }
  const std::uint16_t* Row(int y) const { return const_cast<Surface*>(this)->Row(y); }
  RECT Bounds() const { return RECT{0, 0, m_width, m_height}; }

  // The source colour key used by keyed blits.
  void SetColorKey(std::uint16_t key) { m_key = key; m_hasKey = true; }
  void ClearColorKey() { m_hasKey = false; }
  bool HasColorKey() const { return m_hasKey; }
  std::uint16_t ColorKey() const { return m_key; }

  SurfaceDC GetDC();

 private:
  int m_width = 0, m_height = 0, m_pitch = 0;
  PixelFormat m_format;
  std::uint16_t* m_pixels = nullptr;
  std::uint16_t m_key = 0;
  bool m_hasKey = false;
};

// Clips a blit of srcRect drawn at (x, y): srcRect is cut to the source and the
// destination area to dstClip, moving (x, y) along. False when nothing is left.
bool ClipBlit(int& x, int& y, RECT& srcRect, const RECT& srcBounds, const RECT& dstClip);

enum BlitFlags : unsigned {
  kBlitPlain = 0,
  kBlitKeyed = 1,     // source pixels equal to the source's colour key are not drawn
  kBlitMirrored = 2,  // left and right swapped
};

// Copies srcRect of src to (x, y) of dst, clipped to dst (and to clip when given).
// Returns false when nothing was drawn.
bool Blit(Surface& dst, int x, int y, const Surface& src, const RECT& srcRect, unsigned flags = kBlitPlain,
          const RECT* clip = nullptr);
// Nearest-neighbour stretch of srcRect of src into dstRect of dst, clipped to dst.
bool StretchBlit(Surface& dst, const RECT& dstRect, const Surface& src, const RECT& srcRect,
                 unsigned flags = kBlitPlain);
// Fills rc (the whole surface when none) with a pixel value, clipped to the surface.
bool Fill(Surface& dst, const RECT* rc, std::uint16_t pixel);

// Row kernels shared by the blits and the engine's drawing (n pixels each).
void CopyRow(std::uint16_t* d, const std::uint16_t* s, int n);
void CopyRowKeyed(std::uint16_t* d, const std::uint16_t* s, int n, std::uint16_t key);
void FillRow(std::uint16_t* d, int n, std::uint16_t pixel);

}  // namespace plat

// The game's spelling of a surface and of the description a lock returns.
using LPDIRECTDRAWSURFACE7 = plat::Surface*;

struct DDPIXELFORMAT {
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0, dwGBitMask = 0, dwBBitMask = 0;
};

struct DDSURFACEDESC2 {
  DWORD dwSize = 124;
  DWORD dwWidth = 0, dwHeight = 0;
  LONG lPitch = 0;  // bytes
  void* lpSurface = nullptr;
  DDPIXELFORMAT ddpfPixelFormat;
};
using LPDDSURFACEDESC2 = DDSURFACEDESC2*;

// The description of a surface as a lock returns it (cleared for none).
DDSURFACEDESC2 DescribeSurface(plat::Surface* surface);
inline std::uint16_t* DescRow(const DDSURFACEDESC2& d, int y) {
  return reinterpret_cast<std::uint16_t*>(static_cast<BYTE*>(d.lpSurface) + (std::ptrdiff_t)y * d.lPitch);
}

// Results of the display calls, with the numbers the game's error texts know.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = (HRESULT)0x80070057;
constexpr HRESULT DDERR_OUTOFMEMORY = (HRESULT)0x8007000E;
constexpr HRESULT DDERR_INVALIDRECT = (HRESULT)0x88760096;
constexpr HRESULT DDERR_SURFACELOST = (HRESULT)0x887601C2;
constexpr HRESULT DDERR_WASSTILLDRAWING = (HRESULT)0x8876021C;
constexpr HRESULT DDERR_NOTINITIALIZED = (HRESULT)0x800401F0;

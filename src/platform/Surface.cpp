#include "platform/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/NoCoverage.h"
#include "platform/PixelRows.h"

namespace plat {

std::uint16_t PixelFormat::FromColor(COLORREF c) const {
  const unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (b565) return (std::uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  return (std::uint16_t)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void PixelFormat::ToRgb(std::uint16_t p, BYTE& r, BYTE& g, BYTE& b) const {
  const unsigned r5 = b565 ? (p >> 11) & 31 : (p >> 10) & 31;
  const unsigned b5 = p & 31;
  r = (BYTE)((r5 << 3) | (r5 >> 2));
  b = (BYTE)((b5 << 3) | (b5 >> 2));
  if (b565) {
    const unsigned g6 = (p >> 5) & 63;
    g = (BYTE)((g6 << 2) | (g6 >> 4));
  } else {
    const unsigned g5 = (p >> 5) & 31;
    g = (BYTE)((g5 << 3) | (g5 >> 2));
  }
}

Surface::Surface(int width, int height, PixelFormat format) : m_format(format) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  if (std::int64_t{width} * height > kMaxPixels) return;
  // Rows start on 16-byte boundaries (the allocator's alignment) so the row kernels
  // run on aligned data. A new surface is black: a large one comes from fresh pages
  // that are zero already, which calloc knows and does not clear again.
  const int pitch = (width * 2 + 15) & ~15;
  void* p = std::calloc((std::size_t)pitch * height, 1);
  if (!p) return;
  m_pixels = static_cast<std::uint16_t*>(p);
  m_width = width;
  m_height = height;
  m_pitch = pitch;
}

Surface::~Surface() { std::free(m_pixels); }

SurfaceDC Surface::GetDC() {
  SurfaceDC dc;
  dc.pixels = m_pixels;
  dc.pitch = m_pitch;
  dc.width = m_width;
  dc.height = m_height;
  dc.clip = Bounds();
  dc.format = m_format;
  return dc;
}

bool ClipBlit(int& x, int& y, RECT& s, const RECT& srcBounds, const RECT& dstClip) {
  // Cut the source to the source surface first, moving the destination with it.
  if (s.left < srcBounds.left) { x += srcBounds.left - s.left; s.left = srcBounds.left; }
  if (s.top < srcBounds.top) { y += srcBounds.top - s.top; s.top = srcBounds.top; }
  s.right = std::min(s.right, srcBounds.right);
  s.bottom = std::min(s.bottom, srcBounds.bottom);
  if (x < dstClip.left) { s.left += dstClip.left - x; x = dstClip.left; }
  if (y < dstClip.top) { s.top += dstClip.top - y; y = dstClip.top; }
  if (x + (s.right - s.left) > dstClip.right) s.right = s.left + (dstClip.right - x);
  if (y + (s.bottom - s.top) > dstClip.bottom) s.bottom = s.top + (dstClip.bottom - y);
  return s.left < s.right && s.top < s.bottom;
}

void CopyRow(std::uint16_t* d, const std::uint16_t* s, int n) { std::memmove(d, s, (std::size_t)n * 2); }

void CopyRowKeyed(std::uint16_t* d, const std::uint16_t* s, int n, std::uint16_t key) {
  ActivePixelRows().CopyKeyed(d, s, n, key);
}

void FillRow(std::uint16_t* d, int n, std::uint16_t pixel) { ActivePixelRows().Fill(d, n, pixel); }

namespace {

ZR5_NO_COVERAGE void CopyRowMirrored(std::uint16_t* d, const std::uint16_t* s, int n, bool keyed, std::uint16_t key) {
  // s points at the source row's rightmost pixel of the run; it is read leftwards.
  for (int i = 0; i < n; ++i) {
    const std::uint16_t p = s[-i];
    if (!keyed || p != key) d[i] = p;
  }
}

bool SameMemory(const Surface& a, const Surface& b) { return &a == &b; }

}  // namespace

bool Blit(Surface& dst, int x, int y, const Surface& src, const RECT& srcRect, unsigned flags, const RECT* clip) {
  if (!dst.Valid() || !src.Valid()) return false;
  RECT dclip = dst.Bounds();
  if (clip && !IntersectRect(&dclip, &dclip, clip)) return false;
  RECT s = srcRect;
  const bool mirrored = flags & kBlitMirrored;
  if (mirrored) {
    // Destination column x + i shows source column srcRect.right - 1 - i.
    RECT cut;
    RECT sb = src.Bounds();
    if (!IntersectRect(&cut, &srcRect, &sb)) return false;
    int left = x + (srcRect.right - cut.right), right = x + (srcRect.right - cut.left);
    int top = y + (cut.top - srcRect.top), bottom = top + (cut.bottom - cut.top);
    left = std::max(left, (int)dclip.left);
    right = std::min(right, (int)dclip.right);
    const int firstRow = std::max(top, (int)dclip.top);
    bottom = std::min(bottom, (int)dclip.bottom);
    if (left >= right || firstRow >= bottom) return false;
    const bool keyed = (flags & kBlitKeyed) && src.HasColorKey();
    const int firstCol = srcRect.right - 1 - (left - x);
    for (int dy = firstRow; dy < bottom; ++dy)
      CopyRowMirrored(dst.Row(dy) + left, src.Row(srcRect.top + (dy - y)) + firstCol, right - left, keyed,
                      src.ColorKey());
    return true;
  }
  if (!ClipBlit(x, y, s, src.Bounds(), dclip)) return false;
  const int w = s.right - s.left, h = s.bottom - s.top;
  const bool keyed = (flags & kBlitKeyed) && src.HasColorKey();
  // Two surfaces never share memory (each owns its pixels): their copies need not
  // allow for overlap, and memcpy runs far faster than memmove under the address
  // checker, whose memmove copies a byte at a time.
  const bool apart = !SameMemory(dst, src);
  // Whole rows of surfaces without padding are one block in memory.
  if (!keyed && w * 2 == dst.Pitch() && w * 2 == src.Pitch()) {
    if (apart)
      std::memcpy(dst.Row(y), src.Row(s.top), (std::size_t)h * dst.Pitch());
    else
      std::memmove(dst.Row(y), src.Row(s.top), (std::size_t)h * dst.Pitch());
    return true;
  }
  // Overlapping copies within one surface go bottom-up when moving down.
  const bool upward = SameMemory(dst, src) && y > s.top;
  for (int i = 0; i < h; ++i) {
    const int row = upward ? h - 1 - i : i;
    std::uint16_t* d = dst.Row(y + row) + x;
    const std::uint16_t* sp = src.Row(s.top + row) + s.left;
    if (keyed)
      CopyRowKeyed(d, sp, w, src.ColorKey());
    else if (apart)
      std::memcpy(d, sp, (std::size_t)w * 2);
    else
      CopyRow(d, sp, w);
  }
  return true;
}

namespace {

// One destination row of a stretch: pixel i from source column column[i].
ZR5_NO_COVERAGE void StretchRow(std::uint16_t* d, const std::uint16_t* s, const int* column, int n, bool keyed, std::uint16_t key) {
  if (keyed) {
    for (int i = 0; i < n; ++i) {
      const std::uint16_t p = s[column[i]];
      if (p != key) d[i] = p;
    }
  } else {
    for (int i = 0; i < n; ++i) d[i] = s[column[i]];
  }
}

}  // namespace

bool StretchBlit(Surface& dst, const RECT& dstRect, const Surface& src, const RECT& srcRect, unsigned flags) {
  if (!dst.Valid() || !src.Valid()) return false;
  const int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  RECT sb = src.Bounds();
  if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > sb.right || srcRect.bottom > sb.bottom) return false;
  RECT visible;
  RECT db = dst.Bounds();
  if (!IntersectRect(&visible, &dstRect, &db)) return false;
  const bool keyed = (flags & kBlitKeyed) && src.HasColorKey();
  const bool mirrored = flags & kBlitMirrored;
  // 16.16 fixed-point steps, sampling each destination pixel's centre. The source
  // column of every visible destination column is worked out once.
  const std::int64_t stepX = ((std::int64_t)sw << 16) / dw, stepY = ((std::int64_t)sh << 16) / dh;
  const int cols = visible.right - visible.left;
  std::vector<int> column((std::size_t)cols);
  for (int x = visible.left; x < visible.right; ++x) {
    const int sx = std::min((int)(((std::int64_t)(x - dstRect.left) * stepX + stepX / 2) >> 16), sw - 1);
    column[(std::size_t)(x - visible.left)] = mirrored ? srcRect.right - 1 - sx : srcRect.left + sx;
  }
  // Between two surfaces, a row that maps one to one is a copy, and a destination
  // row showing the same source row as the one above it is a copy of that row. (A
  // stretch within one surface reads what it may just have written, so it keeps to
  // the pixel-by-pixel order.)
  const bool separate = &dst != &src;
  const bool straight = separate && !mirrored && stepX == (std::int64_t{1} << 16);
  int previous = -1;
  for (int y = visible.top; y < visible.bottom; ++y) {
    const int sy = std::min(srcRect.top + (int)(((std::int64_t)(y - dstRect.top) * stepY + stepY / 2) >> 16),
                            (int)srcRect.bottom - 1);
    std::uint16_t* dr = dst.Row(y) + visible.left;
    if (separate && !keyed && sy == previous) {
      std::memcpy(dr, dst.Row(y - 1) + visible.left, (std::size_t)cols * 2);
      continue;
    }
    const std::uint16_t* sr = src.Row(sy);
    if (straight && keyed)
      CopyRowKeyed(dr, sr + column[0], cols, src.ColorKey());
    else if (straight)
      std::memcpy(dr, sr + column[0], (std::size_t)cols * 2);
    else
      StretchRow(dr, sr, column.data(), cols, keyed, src.ColorKey());
    previous = sy;
  }
  return true;
}

bool Fill(Surface& dst, const RECT* rc, std::uint16_t pixel) {
  if (!dst.Valid()) return false;
  RECT r = dst.Bounds();
  if (rc && !IntersectRect(&r, rc, &r)) return false;
  const auto fill = ActivePixelRows().Fill;
  // Whole rows without padding are one block in memory.
  if ((r.right - r.left) * 2 == dst.Pitch()) {
    fill(dst.Row(r.top), (r.bottom - r.top) * (r.right - r.left), pixel);
    return true;
  }
  for (int y = r.top; y < r.bottom; ++y) fill(dst.Row(y) + r.left, r.right - r.left, pixel);
  return true;
}

}  // namespace plat

DDSURFACEDESC2 DescribeSurface(plat::Surface* s) {
  DDSURFACEDESC2 d;
  if (!s || !s->Valid()) return d;
  d.dwWidth = (DWORD)s->Width();
  d.dwHeight = (DWORD)s->Height();
  d.lPitch = s->Pitch();
  d.lpSurface = s->Pixels();
  d.ddpfPixelFormat.dwRGBBitCount = 16;
  d.ddpfPixelFormat.dwRBitMask = s->Format().red;
  d.ddpfPixelFormat.dwGBitMask = s->Format().green;
  d.ddpfPixelFormat.dwBBitMask = s->Format().blue;
  return d;
}

/*
 * Loads BMP files and DIBs into a 16-bit surface, draws that picture onto destinations given as
 * surface descriptions, and draws fills and outlines into the picture itself. The loaders that
 * read data release the old picture first and meet in LoadDib, which checks the rows, makes the
 * surface and decodes into it. The blits first clip a copy of the source rectangle together with
 * the destination point, then work row by row on raw pointers, so the clipping must stay ahead of
 * the loops. Without a surface the drawing methods do nothing or report failure.
 */
#include "engine/DibBmp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Blend.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/Bmp.h"
#include "platform/Files.h"
#include "platform/PixelRows.h"
#include "platform/System.h"

namespace {

// The format must hold exactly one %s. A null name prints as empty text, and a line too long for
// the buffer is cut.
void LogWithName(const char* fmt, const char* name) {
  char line[600];
  std::snprintf(line, sizeof line, fmt, name ? name : "");
  WriteRunLogLine(line);
}

// Puts the corners in order, so a rectangle may be given from any corner: {10, 10, 2, 4} becomes
// {2, 4, 10, 10}.
RECT Normalized(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

// Cuts a draw of src at (x, y) to the destination described by d.
bool ClipToDesc(const DDSURFACEDESC2& d, int& x, int& y, RECT& src) {
  if (!d.lpSurface) return false;
  const RECT clip{0, 0, (LONG)d.dwWidth, (LONG)d.dwHeight};
  return ClipBltRect(&x, &y, &src, &clip) != 0;
}

// Cuts a source rectangle that the caller may have set past the picture to the
// picture's pixels, moving the destination point along, then to the destination.
bool ClipToPictureAndDesc(const plat::Surface& pic, const DDSURFACEDESC2& d, int& x, int& y, RECT& src) {
  if (!d.lpSurface) return false;
  const RECT clip{0, 0, (LONG)d.dwWidth, (LONG)d.dwHeight};
  // A source left of -5 drawn at x = 10 becomes source column 0 at x = 15, so the pixels that do
  // exist keep their place.
  return plat::ClipBlit(x, y, src, pic.Bounds(), clip);
}

}  // namespace

C_DibBmp::C_DibBmp() = default;

C_DibBmp::~C_DibBmp() { FreeLoadBuffers(); }

void C_DibBmp::FreeLoadBuffers() {
  // Buffers that came from a resource are not owned and must not be deleted. Both pointers are
  // cleared either way, which makes a second call harmless.
  if (!m_bFromResource) {
    delete[] m_pbmi;
    delete[] m_pBits;
  }
  m_pbmi = nullptr;
  m_pBits = nullptr;
}

BOOL C_DibBmp::Attach(const char* file) {
  Release();
  // The name is stored before the file is read, so that after a failed open Restore still has a
  // name to try again.
  std::snprintf(m_szFileName, sizeof m_szFileName, "%s", file ? file : "");
  std::vector<std::uint8_t> bytes;
  if (!file || !plat::ReadWholeFile(file, bytes)) {
    LogWithName("Can not open file  at C_DibBmp::Attach(%s).", m_szFileName);
    return FALSE;
  }
  return LoadFileImage(bytes.data(), bytes.size(), m_szFileName);
}

BOOL C_DibBmp::AttachFileImage(const void* data, std::size_t size, const char* name) {
  Release();
  std::snprintf(m_szFileName, sizeof m_szFileName, "%s", name ? name : "");
  return LoadFileImage(static_cast<const std::uint8_t*>(data), size, m_szFileName);
}

BOOL C_DibBmp::LoadFileImage(const std::uint8_t* data, std::size_t size, const char* name) {
  plat::DibInfo info;
  const std::uint8_t *header = nullptr, *bits = nullptr;
  std::size_t headerSize = 0, bitsSize = 0;
  if (plat::ParseBmpFile(data, size, info, header, headerSize, bits, bitsSize) != plat::BmpStatus::Ok) {
    LogWithName("Error File  Format in Attach Files at C_DibBmp::Attach(%s).", name);
    return FALSE;
  }
  return LoadDib(header, headerSize, bits, bitsSize, true, name);
}

// Callers must have released the old picture already. The fromFile flag changes nothing in the
// decoding; it picks the run log or the debug output for the error text. Null bits count as zero
// bytes in the row check.
BOOL C_DibBmp::LoadDib(const std::uint8_t* header, std::size_t headerSize, const std::uint8_t* bits,
                       std::size_t bitsSize, bool fromFile, const char* name) {
  plat::DibInfo info;
  // The rows are checked before the surface is made, so a lying size costs nothing.
  if (plat::ParseDibHeader(header, headerSize, info) != plat::BmpStatus::Ok ||
      plat::CheckDibRows(info, bits ? bitsSize : 0) != plat::BmpStatus::Ok) {
    if (fromFile)
      LogWithName("Error File  Format in Attach Files at C_DibBmp::Attach(%s).", name);
    else
      OutputDebugStringA("CreateSurface error!!\n");
    return FALSE;
  }
  if (!CreateSurface(info.width, info.height)) {
    if (fromFile)
      WriteRunLogLine("CreateSurface error at C_DibBmp::Attach()!!");
    else
      OutputDebugStringA("CreateSurface error!!\n");
    return FALSE;
  }
  if (plat::DecodeDibRows(info, bits, bitsSize, *m_lpdds) != plat::BmpStatus::Ok) {
    // Decoding can fail after the surface exists, so the surface is dropped again; otherwise a
    // partly filled picture would pass for a loaded one.
    Release();
    if (fromFile)
      LogWithName("Error File  Format in Attach Files at C_DibBmp::Attach(%s).", name);
    else
      OutputDebugStringA("CreateSurface error!!\n");
    return FALSE;
  }
  return TRUE;
}

BOOL C_DibBmp::AttachPackedDIB(const void* packedDib, std::size_t size) {
  Release();
  plat::DibInfo info;
  const std::uint8_t* bits = nullptr;
  std::size_t bitsSize = 0;
  const auto* p = static_cast<const std::uint8_t*>(packedDib);
  if (plat::ParsePackedDib(p, size, info, bits, bitsSize) != plat::BmpStatus::Ok) {
    OutputDebugStringA("CreateSurface error!!\n");
    return FALSE;
  }
  // All that stands in front of the rows is passed as the header, with rowsOffset as its size.
  return LoadDib(p, info.rowsOffset, bits, bitsSize, false, nullptr);
}

BOOL C_DibBmp::AttachDIB(const void* info, std::size_t infoSize, const void* bits, std::size_t bitsSize) {
  Release();
  return LoadDib(static_cast<const std::uint8_t*>(info), infoSize, static_cast<const std::uint8_t*>(bits), bitsSize,
                 false, nullptr);
}

BOOL C_DibBmp::AttachResource(UINT, const SIZE*) {
  OutputDebugStringA("error FindResource in Attach BmpID");
  return FALSE;
}

BOOL C_DibBmp::Restore() {
  // System-memory surfaces are never lost; a picture without a surface is
  // loaded again from its file when one is known.
  if (m_lpdds) return TRUE;
  // The temporary string is needed because Attach prints its argument into m_szFileName; passing
  // that buffer itself would make snprintf copy between overlapping memory, which is undefined.
  return m_szFileName[0] ? Attach(std::string(m_szFileName).c_str()) : FALSE;
}

// Draws from the whole picture, not from m_rcSrc, and in whole groups of four columns: a width of
// 10 draws 8, and a picture narrower than 4 draws nothing. The rounding comes before the clipping,
// so a clipped row may have any length.
void C_DibBmp::CopyTo(DDSURFACEDESC2* dst, int x, int y) {
  if (!m_lpdds || !dst) return;
  RECT src{0, 0, m_nWidth & ~3, m_nHeight};
  if (IsRectEmpty(&src) || !ClipToDesc(*dst, x, y, src)) return;
  for (int row = src.top; row < src.bottom; ++row)
    plat::CopyRow(DescRow(*dst, y + row - src.top) + x, m_lpdds->Row(row) + src.left, src.right - src.left);
}

// Uses the same rounded width as CopyTo, but compares with the colour key so that key pixels leave
// the destination as it was.
void C_DibBmp::CopyKeyedTo(DDSURFACEDESC2* dst, int x, int y) {
  if (!m_lpdds || !dst) return;
  RECT src{0, 0, m_nWidth & ~3, m_nHeight};
  if (IsRectEmpty(&src) || !ClipToDesc(*dst, x, y, src)) return;
  for (int row = src.top; row < src.bottom; ++row)
    plat::CopyRowKeyed(DescRow(*dst, y + row - src.top) + x, m_lpdds->Row(row) + src.left, src.right - src.left,
                       GetColorKey16());
}

// FALSE means there was no picture, no destination or an empty m_rcSrc. A draw that is clipped
// away entirely still returns TRUE, so the result does not tell whether pixels changed.
BOOL C_DibBmp::DrawAlpha(DDSURFACEDESC2* dst, int x, int y, int level) {
  if (!m_lpdds || !dst || IsRectEmpty(&m_rcSrc)) return FALSE;
  RECT src = m_rcSrc;
  if (!ClipToPictureAndDesc(*m_lpdds, *dst, x, y, src)) return TRUE;
  for (int row = src.top; row < src.bottom; ++row)
    AlphaRow32(DescRow(*dst, y + row - src.top) + x, m_lpdds->Row(row) + src.left, src.right - src.left, level, false,
               0);
  return TRUE;
}

// Follows DrawAlpha in clipping and results; the difference is that the row blend is told to skip
// the colour key.
BOOL C_DibBmp::DrawAlphaKeyed(DDSURFACEDESC2* dst, int x, int y, int level) {
  if (!m_lpdds || !dst || IsRectEmpty(&m_rcSrc)) return FALSE;
  RECT src = m_rcSrc;
  if (!ClipToPictureAndDesc(*m_lpdds, *dst, x, y, src)) return TRUE;
  for (int row = src.top; row < src.bottom; ++row)
    AlphaRow32(DescRow(*dst, y + row - src.top) + x, m_lpdds->Row(row) + src.left, src.right - src.left, level, true,
               GetColorKey16());
  return TRUE;
}

BOOL C_DibBmp::DrawShadowMMX(DDSURFACEDESC2* dst, int x, int y, const RECT* rtSrc, BOOL bKeyed) {
  if (!dst || !dst->lpSurface) {
    DXTrace("BOOL C_DibBmp::DrawShadowMMX(LPDSDESC ddsdDest,int x,int y,LPRECT rtSrc)", DDERR_INVALIDPARAMS);
    return FALSE;
  }
  if (!m_lpdds) return FALSE;
  // The caller's rectangle takes the place of m_rcSrc for this one draw.
  RECT src = rtSrc ? *rtSrc : m_rcSrc;
  RECT bounds = m_lpdds->Bounds(), inside;
  // A source wholly outside the picture is a failure, while one that merely misses the destination
  // returns TRUE below. The intersection serves as a test and is not drawn from: the clipping must
  // start from the uncut src to know how far to move x and y.
  if (!IntersectRect(&inside, &src, &bounds)) return FALSE;
  if (!ClipToPictureAndDesc(*m_lpdds, *dst, x, y, src)) return TRUE;
  for (int row = src.top; row < src.bottom; ++row)
    ShadowRow(DescRow(*dst, y + row - src.top) + x, m_lpdds->Row(row) + src.left, src.right - src.left, bKeyed != 0,
              GetColorKey16());
  return TRUE;
}

namespace {

// The pixels after the picture's last group of four: a above 28 leaves the
// destination as it is, any other a scales its channels by a / 32.
void DarkenTail(WORD* d, const WORD* s, int n, bool b565) {
  const int rShift = b565 ? 11 : 10;
  const unsigned gMask = b565 ? 63 : 31;
  for (int i = 0; i < n; ++i) {
    const unsigned p = s[i];
    const unsigned g = (p >> 5) & gMask;
    // The mask value is the pixel's brightest channel on a 0 to 31 scale, so six-bit green is
    // halved first. With a = 16 a destination red of 20 becomes 20 * 16 / 32 = 10, and a black
    // mask pixel gives black.
    const unsigned a = std::max({(p >> rShift) & 31u, b565 ? g >> 1 : g, p & 31u});
    if (a > 28) continue;
    const unsigned q = d[i];
    const unsigned dr = ((q >> rShift) & 31) * a / 32, dg = ((q >> 5) & gMask) * a / 32, db = (q & 31) * a / 32;
    d[i] = (WORD)((dr << rShift) | (dg << 5) | db);
  }
}

}  // namespace

void C_DibBmp::DrawBrightnessMask(DDSURFACEDESC2* dst, int x, int y) {
  if (!m_lpdds || !dst) return;
  RECT src{0, 0, m_nWidth, m_nHeight};
  if (!ClipToDesc(*dst, x, y, src)) return;
  const bool b565 = m_lpdds->Format().b565;
  const int packedEnd = m_nWidth & ~3;  // the pixels after this column are the row's tail
  const int n = src.right - src.left;
  // The split belongs to the picture's columns, not to the clipped run. For a width of 10
  // packedEnd is 8: a run from column 5 to 10 has 3 packed pixels and 2 in the tail, and a run
  // starting at column 9 gives -1, clamped to 0, so it is all tail.
  const int packed = std::clamp(packedEnd - (int)src.left, 0, n);
  const plat::PixelRows& rows = plat::ActivePixelRows();
  for (int row = src.top; row < src.bottom; ++row) {
    const WORD* s = m_lpdds->Row(row) + src.left;
    WORD* d = DescRow(*dst, y + row - src.top) + x;
    rows.Darken(d, s, packed, b565);
    DarkenTail(d + packed, s + packed, n - packed, b565);
  }
}

// Scales the m_rcSrc part of the picture to the given size. An empty m_rcSrc counts as success
// with nothing drawn, while a missing surface on either side is an error.
HRESULT C_DibBmp::StretchTo(int x, int y, int width, int height, LPDIRECTDRAWSURFACE7 dst, BOOL bKeyed) {
  if (!m_lpdds || !dst) return DDERR_INVALIDPARAMS;
  if (IsRectEmpty(&m_rcSrc)) return DD_OK;
  const RECT d{x, y, x + width, y + height};
  plat::StretchBlit(*dst, d, *m_lpdds, m_rcSrc, bKeyed ? plat::kBlitKeyed : plat::kBlitPlain);
  return DD_OK;
}

// A null rectangle means the whole picture. Mode 0 overwrites and mode 1 blends the colour over
// what is there; other modes change nothing.
void C_DibBmp::Fill(COLORREF colour, const RECT* rc, int mode) {
  if (!m_lpdds) return;
  RECT r = m_lpdds->Bounds();
  if (rc) {
    const RECT n = Normalized(*rc);
    // The blend below writes through raw row pointers, so the rectangle must be cut to the surface
    // here.
    if (!IntersectRect(&r, &n, &r)) return;
  }
  const WORD pixel = (WORD)ColorMatch(colour);
  if (mode == 0) {
    plat::Fill(*m_lpdds, &r, pixel);
  } else if (mode == 1) {
    for (int row = r.top; row < r.bottom; ++row) BlendRowColor(m_lpdds->Row(row) + r.left, pixel, 127, r.right - r.left);
  }
}

// The outline methods rely on this bounds check instead of clipping, so their shapes may run off
// the picture on any side.
void C_DibBmp::PutPixel(int x, int y, std::uint16_t p) {
  if (m_lpdds && x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight) m_lpdds->Row(y)[x] = p;
}

// The right and bottom edges are exclusive: {0, 0, 10, 5} draws columns 0 and 9 and rows 0 and 4.
void C_DibBmp::DrawRect(int left, int top, int right, int bottom, COLORREF colour) {
  if (!m_lpdds) return;
  const RECT r = Normalized(RECT{left, top, right, bottom});
  const WORD p = (WORD)ColorMatch(colour);
  for (int x = r.left; x < r.right; ++x) {
    PutPixel(x, r.top, p);
    PutPixel(x, r.bottom - 1, p);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    PutPixel(r.left, y, p);
    PutPixel(r.right - 1, y, p);
  }
}

void C_DibBmp::DrawRect(const RECT* rc, COLORREF colour) {
  if (rc) DrawRect(rc->left, rc->top, rc->right, rc->bottom, colour);
}

void C_DibBmp::DrawCircle(int cx, int cy, int radius, COLORREF colour) {
  if (!m_lpdds || radius < 0) return;
  const WORD p = (WORD)ColorMatch(colour);
  // Midpoint circle in whole numbers: one eighth is walked and mirrored into the other seven, and
  // the sign of err decides whether x moves inward. Radius 3 gives (3, 0), (3, 1), (2, 2) and then
  // stops because x has fallen below y. Radius 0 gives a single pixel.
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& pt : pts) PutPixel(cx + pt[0], cy + pt[1], p);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void C_DibBmp::DrawCircleInRect(RECT* rc, COLORREF colour) {
  if (!rc) return;
  const RECT r = Normalized(*rc);
  // The shorter side sets the size: a 10 by 6 rectangle at the origin gives radius 3 around (5,
  // 3).
  const int radius = std::min(r.right - r.left, r.bottom - r.top) / 2;
  DrawCircle((r.left + r.right) / 2, (r.top + r.bottom) / 2, radius, colour);
}

void C_DibBmp::DrawEllipse(int left, int top, int right, int bottom, COLORREF colour) {
  if (!m_lpdds) return;
  const RECT r = Normalized(RECT{left, top, right, bottom});
  const WORD p = (WORD)ColorMatch(colour);
  // The decision values multiply squares of the half axes, which outgrows 32 bits quickly: with
  // both at 1000, a2 * b2 is already 10^12.
  const long long a = (r.right - r.left) / 2, b = (r.bottom - r.top) / 2;
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Points on an axis are written twice, which does no harm because the pixel is stored and not
  // blended.
  auto plot4 = [&](long long x, long long y) {
    PutPixel(cx + (int)x, cy + (int)y, p);
    PutPixel(cx - (int)x, cy + (int)y, p);
    PutPixel(cx + (int)x, cy - (int)y, p);
    PutPixel(cx - (int)x, cy - (int)y, p);
  };
  // Midpoint ellipse: region 1 steps in x while the slope is above -1, region 2 in y.
  long long x = 0, y = b;
  const long long a2 = a * a, b2 = b * b;
  long long d = b2 - a2 * b + a2 / 4;
  // For a = 4 and b = 2 this loop plots (0, 2), (1, 2), (2, 2) and (3, 1), and leaves x = 4, y = 0
  // for the second loop, which adds (4, 0).
  while (b2 * x < a2 * y) {
    plot4(x, y);
    if (d < 0) {
      d += b2 * (2 * x + 3);
    } else {
      d += b2 * (2 * x + 3) + a2 * (2 - 2 * y);
      --y;
    }
    ++x;
  }
  // The test value is worked out afresh because the second loop tests a different midpoint, half a
  // column across and one row down; (2x + 1)² / 4 is (x + 1/2)² in whole numbers. While it is
  // positive that point lies outside the ellipse and x stays.
  d = b2 * (2 * x + 1) * (2 * x + 1) / 4 + a2 * (y - 1) * (y - 1) - a2 * b2;
  while (y >= 0) {
    plot4(x, y);
    if (d > 0) {
      d += a2 * (3 - 2 * y);
    } else {
      d += b2 * (2 * x + 2) + a2 * (3 - 2 * y);
      ++x;
    }
    --y;
  }
}

void C_DibBmp::DrawEllipse(const RECT* rc, COLORREF colour) {
  if (rc) DrawEllipse(rc->left, rc->top, rc->right, rc->bottom, colour);
}

void C_DibBmp::DrawTinted(DDSURFACEDESC2* dst, int x, int y, const RECT* rcSrc, COLORREF colour, BOOL bDraw) {
  if (!bDraw || !m_lpdds || !dst) return;
  RECT src = rcSrc ? *rcSrc : m_rcSrc;
  if (!ClipToPictureAndDesc(*m_lpdds, *dst, x, y, src)) return;
  // Each channel is cut to five bits whatever the surface format, so 255 becomes 31; the row
  // function gets the format separately. HasColorKey goes along as well, so a picture without a
  // key is tinted in full.
  const plat::TintColour tint{(unsigned)GetRValue(colour) >> 3, (unsigned)GetGValue(colour) >> 3, (unsigned)GetBValue(colour) >> 3};
  const plat::PixelRows& rows = plat::ActivePixelRows();
  for (int row = src.top; row < src.bottom; ++row)
    rows.Tint(DescRow(*dst, y + row - src.top) + x, m_lpdds->Row(row) + src.left, src.right - src.left,
              m_lpdds->Format().b565, tint, HasColorKey(), GetColorKey16());
}

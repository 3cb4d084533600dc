/*
 * Draws frames made of horizontal runs of 16-bit pixels, either copied (also mirrored, flipped or
 * filled with one colour) or blended as a glow. ReadFrames builds a frame store without touching a
 * widget; Load and TakeFrames hand such a store to LoadFrames of the base class. Draw and DrawTo
 * choose glow or copy by the play flags, clip, and pass a rectangle in frame coordinates on to the
 * run loops, which cut each run again to the target. Pixels are not converted while drawing, so
 * the frames must already have the target's format.
 */
#include "engine/DXFlic.h"

#include <algorithm>
#include <cstdio>

#include "engine/Blend.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FileName.h"
#include "engine/PackageRead.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/NoCoverage.h"

namespace {

// Puts the pixel together from two bytes, low byte first, so the run data needs no 16-bit
// alignment.
ZR5_NO_COVERAGE WORD Pixel(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// The glow of one source pixel over a destination pixel. Dark pixels (no channel
// above 4 of 31) leave the destination; others weigh by their brightest channel,
// after the floors of their dominant channel when `floors`.
ZR5_NO_COVERAGE WORD Glow(WORD d, WORD s, bool b565, bool floors) {
  const int rShift = b565 ? 11 : 10, gMax = b565 ? 63 : 31;
  int r = (s >> rShift) & 31, g = (s >> 5) & gMax, b = s & 31;
  // Green has six bits in 5-6-5, so it is halved here to compare with red and blue on one scale of
  // 0 to 31.
  const int g5 = b565 ? g >> 1 : g;
  // By hand: this function's callees are not inlined into it.
  const int m = r > g5 ? (r > b ? r : b) : (g5 > b ? g5 : b);
  if (m <= 4) return d;
  if (!floors) return SpreadBlend(d, s, m);
  // The floors raise the colour but not its weight, since m was taken before. Red and green tied
  // above blue count as green; a grey, or red and blue tied above green, falls to the last case.
  int fr, fg, fb;
  if (r > g5 && r > b)
    fr = 23, fg = 8, fb = 8;
  else if (g5 >= r && g5 > b)
    fr = 12, fg = 23, fb = 10;
  else
    fr = 8, fg = 23, fb = 23;
  r = r < fr ? fr : r;
  g = g < fg ? fg : g;
  b = b < fb ? fb : b;
  const int dr = (d >> rShift) & 31, dg = (d >> 5) & gMax, db = d & 31;
  // The weights m and 32 - m add up to 32, hence the shifts by 5. Example: a dominant red of 20 is
  // raised to 23 and, over a red of 8, gives (23 * 20 + 8 * 12) >> 5 = 17.
  const int w = 32 - m;
  return static_cast<WORD>((((r * m + dr * w) >> 5) << rShift) | (((g * m + dg * w) >> 5) << 5) |
                           ((b * m + db * w) >> 5));
}

// Glows n pixels; the last n mod 4 go without the floors, as the packed code left them.
ZR5_NO_COVERAGE void GlowRun(WORD* d, const BYTE* s, int n) {
  const bool b565 = g_EnvironmentData.m_b565 != 0;
  // With n = 10, pixels 0 to 7 get the floors and 8 and 9 do not. n is the length after clipping,
  // so the boundary shifts with the clip.
  const int packed = n & ~3;
  for (int i = 0; i < n; ++i) d[i] = Glow(d[i], Pixel(s + 2 * i), b565, i < packed);
}

}  // namespace

C_DXFlic::C_DXFlic() = default;

C_DXFlic::C_DXFlic(const C_DXFlic& other) : C_FrameStoreList() {
  // The frame callback moves like the owning pointer of old: the source gives it up.
  TakeSettings(const_cast<C_DXFlic&>(other));
  // The settings come over without frames, so the copy starts as not created. The fill colour
  // belongs to this class and is copied separately.
  m_bCreated = 0;
  m_wFillColour = other.m_wFillColour;
}

C_DXFlic::~C_DXFlic() = default;

// ---------------------------------------------------------------------------
// Loading

BOOL C_DXFlic::Load(const char* name, BOOL bMirror) {
  return LoadFrames(name, bMirror, true, [&] { return ReadFrames(name, bMirror); });
}

// Shares every step with Load except where the frames come from. The callback moves the store out,
// so it can supply it only once; a null store from a failed ReadFrames takes the same way as a
// failed read in Load.
BOOL C_DXFlic::TakeFrames(const char* name, BOOL bMirror, std::unique_ptr<CFlicData> frames) {
  return LoadFrames(name, bMirror, true, [&] { return std::move(frames); });
}

std::unique_ptr<CFlicData> C_DXFlic::ReadFrames(const char* name, BOOL bMirror) {
  if (name == nullptr) return nullptr;
  const bool flc = HasExtension(name, ".flc");
  // Both "a.flc" and "a.flk" try "a.flk" first and "a.flc" second.
  const std::string first = flc ? WithExtension(name, ".flk") : std::string(name);
  const std::string second = flc ? std::string(name) : WithExtension(name, ".flc");

  auto data = std::make_unique<CFlicData>();
  const BOOL b565 = g_EnvironmentData.m_b565;
  BOOL ok = ReadFromPackageOrDisk(
      g_pPackage, first.c_str(), [&](CFile* entry) { return data->LoadFromPackage(entry, b565); },
      [&] { return data->Load(first.c_str(), b565); });
  char line[700];
  if (!ok) {
    std::snprintf(line, sizeof line, "Flic Load (%s) failed!,load from (%s) now ", name, second.c_str());
    WriteRunLogLine(line);
    ok = data->Load(second.c_str(), b565);
  }
  if (!ok) {
    std::snprintf(line, sizeof line, "Flic Load (%s) failed!", name);
    WriteRunLogLine(line);
    return nullptr;
  }
  data->ConvertFormat(b565);  // a converted ".flc" comes in 5-6-5
  // Changes the stored pixels themselves, unlike FLIC_DRAW_MIRROR, which mirrors while drawing and
  // leaves the store as it is.
  if (bMirror) data->MirrorX();
  return data;
}

BOOL C_DXFlic::AttachData(CFlicData* store, BOOL bOwned) {
  const BOOL ok = C_FrameStoreList::AttachData(store, bOwned);
  if (ok) m_bMirrored = 0;
  return ok;
}

BOOL C_DXFlic::SetFillColour(BOOL bOn, BYTE red, BYTE green, BYTE blue) {
  if (!bOn) {
    m_nPlayFlags &= ~FLIC_DRAW_FILL;
    return 0;
  }
  m_nPlayFlags |= FLIC_DRAW_FILL;
  // The fill flag is already on here, but without frames the pixel format is unknown, so the
  // colour keeps its old value.
  if (m_pData == nullptr) return 0;
  // Example: (255, 128, 0) becomes 0xFC00 in 5-6-5 and 0x7E00 in 5-5-5.
  m_wFillColour = m_pData->Is565()
                      ? static_cast<WORD>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3))
                      : static_cast<WORD>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing

int C_DXFlic::DrawFrame(LPDIRECTDRAWSURFACE7 surface, const RECT* src, int x, int y) {
  if (!HasFrames() || surface == nullptr || src == nullptr) return 0;
  const CRunFrames& f = m_pData->Frames();
  // A frame the store does not have draws nothing but still returns 1.
  if (!f.HasFrame(m_nCurFrame)) return 1;
  const bool mirror = (m_nPlayFlags & FLIC_DRAW_MIRROR) != 0, flip = (m_nPlayFlags & FLIC_DRAW_FLIP) != 0;
  const bool fill = (m_nPlayFlags & FLIC_DRAW_FILL) != 0;
  const int width = f.Width(), height = f.Height();
  for (DWORD run : f.Runs(m_nCurFrame)) {
    const int n = f.RunLength(run);
    const int fy = flip ? height - 1 - f.RunY(run) : f.RunY(run);
    // Mirroring moves the whole run: in a frame 100 wide, a run of 20 at column 10 (10 to 29)
    // lands at 100 - 10 - 20 = 70 (70 to 89).
    const int fx = mirror ? width - f.RunX(run) - n : f.RunX(run);
    if (fy < src->top || fy >= src->bottom) continue;
    const int row = y + fy - src->top;
    // Frame columns [c0, c1), cut to src and then to the surface.
    int c0 = std::max<int>(fx, src->left), c1 = std::min<int>(fx + n, src->right);
    int col = x + c0 - src->left;
    if (row < 0 || row >= surface->Height()) continue;
    // What is cut off at the left is skipped in the frame too: with col = -5, c0 moves on by 5 and
    // drawing starts in column 0. The right edge is cut afterwards because it depends on the
    // corrected c0 and col.
    if (col < 0) {
      c0 -= col;
      col = 0;
    }
    c1 = std::min(c1, c0 + surface->Width() - col);
    if (c1 <= c0) continue;
    WORD* d = surface->Row(row) + col;
    const BYTE* pixels = m_pData->RunPixels(run);
    for (int c = c0; c < c1; ++c) {
      const int i = mirror ? n - 1 - (c - fx) : c - fx;  // mirrored: the run's last pixel first
      *d++ = fill ? m_wFillColour : Pixel(pixels + 2 * i);
    }
  }
  return 1;
}

void C_DXFlic::DrawGlow(DDSURFACEDESC2* desc, int x, int y) {
  const RECT whole{0, 0, GetFrameWidth(), GetFrameHeight()};
  DrawGlowClipped(desc, &whole, x, y);
}

void C_DXFlic::DrawGlowClipped(DDSURFACEDESC2* desc, const RECT* clip, int x, int y) {
  // The runs are blended as stored; the mirror, flip and fill flags are not read here. The corner
  // of clip, not of the frame, lands at (x, y).
  if (!HasFrames() || desc == nullptr || desc->lpSurface == nullptr || clip == nullptr) return;
  const CRunFrames& f = m_pData->Frames();
  if (!f.HasFrame(m_nCurFrame)) return;
  const int dw = static_cast<int>(desc->dwWidth), dh = static_cast<int>(desc->dwHeight);
  for (DWORD run : f.Runs(m_nCurFrame)) {
    const int ry = f.RunY(run), rx = f.RunX(run), n = f.RunLength(run);
    if (ry < clip->top || ry >= clip->bottom) continue;
    int c0 = std::max<int>(rx, clip->left);
    const int c1 = std::min<int>(rx + n, clip->right);
    const int row = y + ry - clip->top;
    int col = x + c0 - clip->left;
    if (row < 0 || row >= dh) continue;
    if (col < 0) {
      c0 -= col;
      col = 0;
    }
    const int len = std::min(c1 - c0, dw - col);
    if (len <= 0) continue;
    // c0 - rx is the number of pixels cut from the left of the run, at two bytes each.
    GlowRun(DescRow(*desc, row) + col, m_pData->RunPixels(run) + 2 * (c0 - rx), len);
  }
}

int C_DXFlic::Draw() {
  if (!HasFrames() || !m_bVisible || IsRectEmpty(&m_rcVisible) || !g_lpDD || !g_lpDD->GetBackBuffer()) return 0;
  RECT src = m_rcVisible;
  if (m_nPlayFlags & FLIC_DRAW_GLOW) {
    int x = m_nX, y = m_nY;
    if (!ClipBltRect(&x, &y, &src, &g_rcDirty)) return 0;
    if (RectWidth(src) == GetFrameWidth() && RectHeight(src) == GetFrameHeight())
      DrawGlow(g_lpDD->GetBackDesc(), x, y);
    else
      DrawGlowClipped(g_lpDD->GetBackDesc(), &src, x, y);
    return 0;
  }
  int x = m_nDrawX, y = m_nDrawY;
  if (ClipBltRect(&x, &y, &src, &g_rcDirty)) DrawFrame(g_lpDD->GetBackBuffer(), &src, x, y);
  return 0;
}

int C_DXFlic::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  // No frames or no surface gives 1; every other path gives 0, even when clipping leaves nothing
  // to draw.
  if (!HasFrames() || surface == nullptr) return 1;
  if (m_nPlayFlags & FLIC_DRAW_GLOW) {
    int gx = m_nX, gy = m_nY;
    RECT src = m_rcVisible;
    if (!ClipBltRect(&gx, &gy, &src, &m_rcArea)) return 0;
    DDSURFACEDESC2 desc = DescribeSurface(surface);
    if (RectWidth(src) == GetFrameWidth() && RectHeight(src) == GetFrameHeight())
      DrawGlow(&desc, gx, gy);
    else
      DrawGlowClipped(&desc, &src, gx, gy);
    return 0;
  }
  RECT placed{x, y, x + RectWidth(m_rcSrc), y + RectHeight(m_rcSrc)}, overlap;
  if (!IntersectRect(&overlap, &placed, &m_rcArea)) return 0;
  RECT frame = overlap;
  // Turns the overlap back into frame coordinates: with x = 100, m_rcSrc.left = 10 and an overlap
  // starting at 120, the frame part starts at column 30.
  OffsetRect(&frame, m_rcSrc.left - x, m_rcSrc.top - y);
  DrawFrame(surface, &frame, overlap.left, overlap.top);
  return 0;
}

int C_DXFlic::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) { return DrawTo(surface, m_nX, m_nY); }

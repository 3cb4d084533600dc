/*
 * Loads frames stored as horizontal runs of pixels and blends them into 16-bit memory. Load and
 * TakeFrames share LoadFrames and differ in where the frames come from. Draw and DrawToSurface
 * pick the current frame and the visible part, and the plain, tinted and silhouette forms then go
 * through ForEachClippedRun, which cuts each run and hands the rest to a blending step. DrawScaled
 * samples the runs by itself, pixel by pixel.
 */
#include "engine/DXTGA.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/AlphaRun.h"
#include "engine/Blend.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FileName.h"
#include "engine/PackageRead.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/NoCoverage.h"

C_DXTGA::C_DXTGA() = default;

C_DXTGA::~C_DXTGA() = default;

// ---------------------------------------------------------------------------
// Loading

namespace {

// The name a TGL store is read from: ".lra" names are read as ".tgl".
std::string DXTGAFileOf(const char* name) {
  return HasExtension(name, ".lra") ? WithExtension(name, ".tgl") : std::string(name);
}

// The null test must come first, because a std::string cannot be built from a null name. The
// extension is tested after the mapping, so an ".lra" name passes.
bool DXTGATakesName(const char* name) { return name != nullptr && HasExtension(DXTGAFileOf(name), ".tgl"); }

}  // namespace

BOOL C_DXTGA::Load(const char* name, BOOL bMirror) {
  return LoadFrames(name, bMirror, DXTGATakesName(name), [&] { return ReadFrames(name, bMirror); });
}

BOOL C_DXTGA::TakeFrames(const char* name, BOOL bMirror, std::unique_ptr<CTgaData> frames) {
  // The frames are moved out of the parameter, so this callable can deliver them once.
  return LoadFrames(name, bMirror, DXTGATakesName(name), [&] { return std::move(frames); });
}

std::unique_ptr<CTgaData> C_DXTGA::ReadFrames(const char* name, BOOL bMirror) {
  if (!DXTGATakesName(name)) return nullptr;
  const std::string file = DXTGAFileOf(name);
  auto data = std::make_unique<CTgaData>();
  const BOOL b565 = g_EnvironmentData.m_b565;
  const BOOL ok = ReadFromPackageOrDisk(
      g_pPackage, file.c_str(), [&](CFile* entry) { return data->LoadFromPackage(entry, b565); },
      [&] { return data->LoadFile(file.c_str(), b565); });
  if (!ok) {
    char line[600];
    std::snprintf(line, sizeof line, "Load File %s return false!", file.c_str());
    WriteRunLogLine(line);
    return nullptr;
  }
  // Mirroring belongs to the reading step. TakeFrames does not mirror the frames itself and passes
  // its flag on to LoadFrames, so both steps need the same bMirror.
  if (bMirror) data->MirrorX();
  return data;
}

// ---------------------------------------------------------------------------
// Frames

int C_DXTGA::HitTest(int x, int y, int frame) {
  if (m_pData == nullptr) return 0;
  // Frame -1 stands for the frame now shown.
  if (frame == -1) frame = m_nCurFrame;
  const CRunFrames& f = m_pData->Frames();
  const RECT b = m_pData->GetBounds();
  if (!f.HasFrame(frame) || x < b.left || x >= b.right || y < b.top || y >= b.bottom) return 0;
  for (DWORD run : f.Runs(frame)) {
    const int ry = f.RunY(run);
    if (ry < y) return 0;  // rows only go up along a frame's runs
    if (ry == y && x >= f.RunX(run) && x < f.RunX(run) + f.RunLength(run)) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Drawing

bool C_DXTGA::Drawable(int frame) const {
  // Kind 200 holds 32-bit pixels, which no 16-bit display shows.
  return HasFrames() && m_pData->Frames().HasFrame(frame) && m_pData->GetKind() == TGL_KIND_565;
}

ZR5_NO_COVERAGE void C_DXTGA::BlendRun(WORD* dst, DWORD run, int from, int n) const {
  // A run has two colour bytes but one alpha byte per pixel, so the same pixel offset moves the
  // two pointers by different amounts.
  const BYTE* colours = m_pData->RunColours(run) + 2 * from;
  const BYTE* alpha = m_pData->RunAlpha(run) + from;
  const BOOL b565 = g_EnvironmentData.m_b565;
  if (m_nPlayFlags & TGA_DRAW_GREY)
    BlendAlphaRunGrey(dst, colours, alpha, n, b565);
  else if (m_nPlayFlags & TGA_DRAW_LEVEL)
    BlendAlphaRunLevel(dst, colours, alpha, n, m_bBlend, b565);
  else if (m_nPlayFlags & TGA_DRAW_TINT)
    BlendAlphaRunTint(dst, colours, alpha, n, static_cast<COLORREF>(m_nBlendValue), m_bBlend, b565);
  else
    BlendAlphaRun(dst, colours, alpha, n, b565);
}

// Calls op(destination, run, first pixel, count) for the part of each run that
// clip (frame coordinates) keeps, clip's corner going to (x, y), cut to the
// memory described.
template <class Op>
BOOL C_DXTGA::ForEachClippedRun(int frame, DDSURFACEDESC2* desc, int x, int y, const RECT* clip, Op op) {
  if (!Drawable(frame) || desc == nullptr || desc->lpSurface == nullptr || clip == nullptr) return 0;
  const CRunFrames& f = m_pData->Frames();
  const LONG w = static_cast<LONG>(desc->dwWidth), h = static_cast<LONG>(desc->dwHeight);
  for (DWORD run : f.Runs(frame)) {
    const int rx = f.RunX(run), ry = f.RunY(run), n = f.RunLength(run);
    int from, len, col;
    if (PtInRect(clip, POINT{rx, ry})) {
      from = 0;
      // The run starts inside the clip and may stick out at the right. With a clip from 10 to 50,
      // a run at 40 of length 20 keeps 50 - 40 = 10 pixels and starts at column x + 30.
      len = rx + n >= clip->right ? clip->right - rx : n;
      col = x + rx - clip->left;
    } else if (rx <= clip->left && rx + n >= clip->left && ry >= clip->top && ry < clip->bottom) {
      // The run starts left of the clip and reaches into it. With a clip from 10 to 50, a run at 4
      // of length 20 skips 6 pixels, keeps 24 - 10 = 14 and starts at column x. A run that just
      // touches the clip's left edge gets length 0 and is dropped below.
      from = clip->left - rx;
      len = std::min<int>(rx + n, clip->right) - clip->left;
      col = x;
    } else {
      continue;
    }
    const int row = y + ry - clip->top;
    // Never outside the memory, whatever the caller's position.
    if (row < 0 || row >= h) continue;
    // Pixels left of the memory are skipped in the source too: at column -3 the run starts 3
    // pixels later, is 3 shorter and goes to column 0.
    if (col < 0) {
      from -= col;
      len += col;
      col = 0;
    }
    // A run that starts beyond the right edge gets a length of zero or less here.
    len = std::min<int>(len, w - col);
    if (len <= 0) continue;
    op(DescRow(*desc, row) + col, run, from, len);
  }
  return 1;
}

BOOL C_DXTGA::DrawFrame(int frame, DDSURFACEDESC2* desc, int x, int y) {
  const RECT whole{0, 0, GetFrameWidth(), GetFrameHeight()};
  return DrawFrameClipped(frame, desc, x, y, &whole);
}

BOOL C_DXTGA::DrawFrameClipped(int frame, DDSURFACEDESC2* desc, int x, int y, const RECT* clip) {
  return ForEachClippedRun(frame, desc, x, y, clip,
                           [this](WORD* d, DWORD run, int from, int n) { BlendRun(d, run, from, n); });
}

BOOL C_DXTGA::DrawSilhouette(int frame, DDSURFACEDESC2* desc, int x, int y, WORD colour) {
  const RECT whole{0, 0, GetFrameWidth(), GetFrameHeight()};
  return DrawSilhouetteClipped(frame, desc, x, y, &whole, colour);
}

BOOL C_DXTGA::DrawSilhouetteClipped(int frame, DDSURFACEDESC2* desc, int x, int y, const RECT* clip, WORD colour) {
  return ForEachClippedRun(frame, desc, x, y, clip, [this, colour](WORD* d, DWORD run, int from, int n) {
    const BYTE* alpha = m_pData->RunAlpha(run) + from;
    // Dividing by 8 brings an opacity of 0..255 to a weight of 0..31.
    for (int i = 0; i < n; ++i) d[i] = SpreadBlend(d[i], colour, alpha[i] / 8);
  });
}

BOOL C_DXTGA::DrawScaled(int frame, DDSURFACEDESC2* desc, int x, int y, int width, int height) {
  if (!Drawable(frame) || desc == nullptr || desc->lpSurface == nullptr || width <= 0 || height <= 0) return 0;
  const CRunFrames& f = m_pData->Frames();
  const int sw = RectWidth(m_rcSrc), sh = RectHeight(m_rcSrc);
  if (sw <= 0 || sh <= 0) return 0;
  // The runs of each source row, sampled from the frame's origin.
  std::vector<std::vector<DWORD>> rows(static_cast<std::size_t>(sh));
  // Sorting the runs by row first means that each output pixel searches one row's runs and not the
  // whole frame's. Rows below the source height are left out, as they have no slot.
  for (DWORD run : f.Runs(frame))
    if (f.RunY(run) < sh) rows[static_cast<std::size_t>(f.RunY(run))].push_back(run);
  const LONG dw = static_cast<LONG>(desc->dwWidth), dh = static_cast<LONG>(desc->dwHeight);
  for (int i = 0; i < height; ++i) {  // from the bottom row up
    const int dy = y + height - 1 - i;
    // Rows are counted from the bottom, so rounding favours the lower ones: 2 source rows on 3
    // output rows give rows 1, 1, 0 from the bottom up. The product is taken in 64 bits so that
    // large sizes do not overflow.
    const int sy = sh - 1 - static_cast<int>(static_cast<long long>(i) * sh / height);
    if (dy < 0 || dy >= dh || sy < 0) continue;
    WORD* d = DescRow(*desc, dy);
    for (int j = 0; j < width; ++j) {
      const int dx = x + j;
      if (dx < 0 || dx >= dw) continue;
      const int sx = static_cast<int>(static_cast<long long>(j) * sw / width);
      // A sample that falls between runs finds none and leaves the destination as it is.
      for (DWORD run : rows[static_cast<std::size_t>(sy)]) {
        const int k = sx - f.RunX(run);
        if (k < 0 || k >= f.RunLength(run)) continue;
        // The plain blend is used here whatever the play flags say, so level, tint and grey have
        // no effect on a scaled frame.
        BlendAlphaRun(d + dx, m_pData->RunColours(run) + 2 * k, m_pData->RunAlpha(run) + k, 1, TRUE);
        break;
      }
    }
  }
  return 1;
}

int C_DXTGA::Draw() {
  if (!HasFrames() || !m_bVisible || IsRectEmpty(&m_rcVisible) || !g_lpDD || !g_lpDD->GetBackBuffer()) return 0;
  int x = m_nDrawX, y = m_nDrawY;
  RECT src = m_rcVisible;
  // Clipping to the dirty rectangle can move x and y along with src, so all three are used below
  // in place of the members.
  if (!ClipBltRect(&x, &y, &src, &g_rcDirty)) return 0;
  DDSURFACEDESC2* back = g_lpDD->GetBackDesc();
  const BOOL ok = RectWidth(src) == GetFrameWidth() && RectHeight(src) == GetFrameHeight()
                      ? DrawFrame(m_nCurFrame, back, x, y)
                      : DrawFrameClipped(m_nCurFrame, back, x, y, &src);
  // Here 0 reports success, the reverse of DrawFrame's result.
  return ok ? 0 : 1;
}

int C_DXTGA::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) {
  if (surface == nullptr || !HasFrames() || !m_bVisible || IsRectEmpty(&m_rcVisible)) return 0;
  DDSURFACEDESC2 desc = DescribeSurface(surface);
  if (RectWidth(m_rcVisible) == GetFrameWidth() && RectHeight(m_rcVisible) == GetFrameHeight())
    return DrawFrame(m_nCurFrame, &desc, m_nDrawX, m_nDrawY);
  return DrawFrameClipped(m_nCurFrame, &desc, m_nDrawX, m_nDrawY, &m_rcVisible);
}

int C_DXTGA::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  const int oldX = m_nDrawX, oldY = m_nDrawY;
  // DrawToSurface takes its position from the members, so they are lent the caller's position and
  // put back afterwards.
  m_nDrawX = x;
  m_nDrawY = y;
  const int result = DrawToSurface(surface);
  m_nDrawX = oldX;
  m_nDrawY = oldY;
  return result;
}

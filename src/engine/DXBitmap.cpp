/*
 * Shows a rectangle of a bitmap at a widget position, cut to an area of the screen. RecalcRect
 * turns position, source rectangle and area into the draw point, the visible part and the window
 * rectangle, and Draw works from those results, so a change to an input needs a recalculation.
 * Drawing first asks Loaded, which is false until the created flag is up. The window rectangle is
 * marked dirty before and after a visible change, because the old and the new place both need
 * repainting.
 */
#include "engine/DXBitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"

namespace {

void Log(const char* format, const char* file) {
  char line[512];
  std::snprintf(line, sizeof line, format, file);
  WriteRunLogLine(line);
}

}  // namespace

C_DXBitmap::C_DXBitmap() { m_nType = WNDTYPE_BITMAP; }

C_DXBitmap::~C_DXBitmap() { DropBmp(); }

// Deletes the bitmap only when the widget owns it. The ownership flag keeps its value, so callers
// set it for the next bitmap, and only after this call, which needs the old one.
void C_DXBitmap::DropBmp() {
  if (m_bOwnBmp) delete m_pBmp;
  m_pBmp = nullptr;
}

void C_DXBitmap::SetArea(const RECT* area) {
  if (area) m_rcArea = *area;
  AddDirtyRect(&m_rcWnd);
  RecalcRect();
  AddDirtyRect(&m_rcWnd);
}

BOOL C_DXBitmap::SetSrcRect(const RECT* src, BOOL bRedraw, BOOL bAtWindowPos) {
  if (!Loaded() || src == nullptr) return FALSE;
  // The mode is stored before the comparison, since an unchanged rectangle still needs a new draw
  // point when the mode differs.
  m_bAtWindowPos = bAtWindowPos;
  if (EqualRect(src, &m_rcSrc)) {
    RecalcRect();
    return TRUE;
  }
  if (src->right > m_nWidth || src->bottom > m_nHeight) return FALSE;
  m_rcSrc = *src;
  if (bRedraw) AddDirtyRect(&m_rcWnd);
  RecalcRect();
  if (bRedraw) AddDirtyRect(&m_rcWnd);
  return TRUE;
}

BOOL C_DXBitmap::MoveTo(int x, int y, BOOL bRedraw) {
  if (x == m_nX && y == m_nY) {
    RecalcRect();
    return FALSE;
  }
  C_BaseWnd::MoveTo(x, y, bRedraw);
  if (Loaded()) {
    if (bRedraw) AddDirtyRect(&m_rcWnd);
    RecalcRect();
    if (bRedraw) AddDirtyRect(&m_rcWnd);
  }
  return TRUE;
}

// Where the visible part of the picture is drawn and which part that is.
void C_DXBitmap::RecalcRect() {
  const int x = m_nX, y = m_nY;
  // In window mode the chosen part starts at the widget's corner; otherwise the whole picture's
  // corner sits there and the part keeps its offset. With x 10 and source left 5 it starts at 10
  // or at 15.
  if (m_bAtWindowPos)
    m_ptDraw = POINT{std::max<LONG>(x, m_rcArea.left), std::max<LONG>(y, m_rcArea.top)};
  else
    m_ptDraw = POINT{std::max<LONG>(x + m_rcSrc.left, m_rcArea.left), std::max<LONG>(y + m_rcSrc.top, m_rcArea.top)};
  if (m_pBmp == nullptr) return;
  // In window mode, take x 10, source columns 5 to 105 and an area from 30 to 80. The draw point
  // is 30, left becomes 5 + 20 = 25 and right 80 - 10 + 5 = 75, so 50 columns remain. A picture
  // wholly outside the area gets right at or below left, which IsRectEmpty reports as empty, and
  // Draw skips it.
  RECT v = m_rcSrc;
  if (m_bAtWindowPos) {
    v.left += m_ptDraw.x - x;
    v.top += m_ptDraw.y - y;
    if (x + RectWidth(m_rcSrc) > m_rcArea.right) v.right = m_rcArea.right - x + m_rcSrc.left;
    if (y + RectHeight(m_rcSrc) > m_rcArea.bottom) v.bottom = m_rcArea.bottom - y + m_rcSrc.top;
  } else {
    v.left = m_ptDraw.x - x;
    v.top = m_ptDraw.y - y;
    if (x + m_rcSrc.right > m_rcArea.right) v.right = m_rcArea.right - x;
    if (y + m_rcSrc.bottom > m_rcArea.bottom) v.bottom = m_rcArea.bottom - y;
  }
  m_rcVisible = v;
  m_pBmp->SetSrcRect(&m_rcVisible);
  m_rcWnd = RECT{m_ptDraw.x, m_ptDraw.y, m_ptDraw.x + RectWidth(v), m_ptDraw.y + RectHeight(v)};
}

// ---------------------------------------------------------------------------
// Loading

BOOL C_DXBitmap::Load(const char* file) {
  if (g_pPackage) {
    auto lock = g_pPackage->Lock();  // from the look-up to the last read
    TREE_NODEtag* node = nullptr;
    if (CZipPackage* package = g_pPackage->Find(file, &node)) {
      std::vector<BYTE> dib;
      // A name found in a package is settled here: if its entry cannot be read, no file on disk is
      // tried.
      if (!package->LoadBitmapEntry(node, dib)) {
        Log("C_DXBitmap::Load()::g_pPackage->LoadBitmap(%s) return false", file);
        return FALSE;
      }
      if (!m_pBmp->AttachPackedDIB(dib.data(), dib.size())) {
        Log("C_DXBitmap::Load(%s)::m_pBmp->Attach() return false;", file);
        return FALSE;
      }
      return TRUE;
    }
  }
  if (!m_pBmp->Attach(file)) {
    Log("C_DXBitmap::Create(%s)::Attach() return FALSE;", file);
    return FALSE;
  }
  return TRUE;
}

BOOL C_DXBitmap::Create(const char* file, int x, int y, BOOL bReload) {
  m_rcArea = g_rcScreen;
  if (file == nullptr || *file == '\0') {
    WriteRunLogLine("C_DXBitmap::Create()::File name is NULL;");
    return FALSE;
  }
  if (Loaded() && !bReload && std::strcmp(file, m_szFile) == 0) {
    m_rcSrc = RECT{0, 0, m_nWidth, m_nHeight};
    if (m_bColorKey) m_pBmp->SetColorKeyAt(&m_ptKey);
    MoveTo(x, y, FALSE);
    RecalcRect();
    return TRUE;
  }
  m_bCreated = 0;
  DropBmp();
  m_pBmp = new C_DibBmp;
  m_bOwnBmp = TRUE;
  // A failed load leaves the created flag down, so asking for the same name again does not take
  // the shortcut above.
  if (!Load(file)) return FALSE;
  std::snprintf(m_szFile, sizeof m_szFile, "%s", file);
  m_nWidth = m_pBmp->GetWidth();
  m_nHeight = m_pBmp->GetHeight();
  m_rcSrc = RECT{0, 0, m_nWidth, m_nHeight};
  if (m_bColorKey) m_pBmp->SetColorKeyAt(&m_ptKey);
  PlaceAndPublish(x, y);
  return TRUE;
}

// The background loader's thread creates pictures that the main thread shows once
// the loaded flag is set: the widget is placed whole before the flag is published.
void C_DXBitmap::PlaceAndPublish(int x, int y) {
  MoveTo(x, y, FALSE);
  RecalcRect();  // the move recalculates only a loaded widget
  m_bCreated.store(1, std::memory_order_release);
}

BOOL C_DXBitmap::CreateEmpty(int width, int height, int x, int y, COLORREF colour) {
  m_bCreated = 0;
  DropBmp();
  m_pBmp = new C_DibBmp;
  m_bOwnBmp = TRUE;
  if (!m_pBmp->CreateSurface(width, height)) {
    DropBmp();
    m_nWidth = m_nHeight = 0;
    return FALSE;
  }
  m_pBmp->Fill(colour, nullptr, 0);
  m_bColorKey = FALSE;
  m_szFile[0] = '\0';
  if (IsRectEmpty(&m_rcArea)) m_rcArea = g_rcScreen;
  m_nWidth = width;
  m_nHeight = height;
  m_rcSrc = RECT{0, 0, width, height};
  PlaceAndPublish(x, y);
  return TRUE;
}

BOOL C_DXBitmap::AttachBmp(C_DibBmp* bmp) {
  // The old bitmap goes first, while the ownership flag still describes it. The new one is only
  // borrowed and must stay alive while attached. Null is allowed and leaves the widget unloaded.
  DropBmp();
  m_pBmp = bmp;
  m_bOwnBmp = FALSE;
  if (IsRectEmpty(&m_rcArea)) m_rcArea = g_rcScreen;
  m_nWidth = bmp ? bmp->GetWidth() : 0;
  m_nHeight = bmp ? bmp->GetHeight() : 0;
  m_rcSrc = RECT{0, 0, m_nWidth, m_nHeight};
  m_bCreated = 0;
  RecalcRect();
  if (bmp) m_bCreated.store(1, std::memory_order_release);
  return TRUE;
}

void C_DXBitmap::ReplaceBmp(C_DibBmp* bmp) {
  // Needs a non-null bitmap, different from one already owned, which is deleted here. The created
  // flag is not touched, so an unloaded widget stays unloaded.
  DropBmp();
  m_pBmp = bmp;
  m_bOwnBmp = TRUE;
  m_nWidth = bmp->GetWidth();
  m_nHeight = bmp->GetHeight();
  m_rcSrc = RECT{0, 0, m_nWidth, m_nHeight};
  RecalcRect();
}

BOOL C_DXBitmap::SetColorKey(int x, int y, BOOL bOn) {
  m_ptKey = POINT{x, y};
  m_bColorKey = bOn;
  if (Loaded() && bOn) m_pBmp->SetColorKeyAt(&m_ptKey);
  return Loaded();
}

void C_DXBitmap::SetColorKeyColor(COLORREF colour, BOOL bOn) {
  // Without a picture nothing is remembered, unlike SetColorKey. The key point is not changed
  // either, so a later Create takes the colour from that point.
  if (!Loaded()) return;
  m_bColorKey = bOn;
  if (bOn) m_pBmp->SetColorKey(colour);
}

BOOL C_DXBitmap::IsTransparentAt(POINT pt) { return Loaded() && m_pBmp->IsColorKeyAt(&pt); }

BOOL C_DXBitmap::ClipTo(const RECT* clip, POINT pt) {
  if (clip == nullptr || !PtInRect(clip, pt) || !Loaded()) return FALSE;
  // As pt lies inside clip, left and top come out 0 or less and the intersection raises them to 0,
  // so only right and bottom are cut: clip 10 to 110 with pt.x 30 gives -20 to 80, and a picture
  // 100 wide keeps columns 0 to 80.
  RECT src{clip->left - pt.x, clip->top - pt.y, clip->right - pt.x, clip->bottom - pt.y};
  const RECT whole{0, 0, m_nWidth, m_nHeight};
  if (!IntersectRect(&src, &src, &whole)) return FALSE;
  return SetSrcRect(&src, TRUE, TRUE);
}

// ---------------------------------------------------------------------------
// Drawing

BOOL C_DXBitmap::DrawAlpha(DDSURFACEDESC2* dst, int level) {
  if (level < 1 || level > 31 || !Loaded()) return FALSE;
  int x = m_ptDraw.x, y = m_ptDraw.y;
  RECT src = m_rcVisible;
  if (!ClipBltRect(&x, &y, &src, &g_rcDirty)) return TRUE;
  // The bitmap draws from its own source rectangle, so it is narrowed for this call and then set
  // back.
  m_pBmp->SetSrcRect(&src);
  const BOOL ok = m_bColorKey ? m_pBmp->DrawAlphaKeyed(dst, x, y, level) : m_pBmp->DrawAlpha(dst, x, y, level);
  m_pBmp->SetSrcRect(&m_rcVisible);
  return ok;
}

int C_DXBitmap::Draw() {
  if (!Loaded() || !m_bVisible || IsRectEmpty(&m_rcVisible) || !g_lpDD || !g_lpDD->GetBackBuffer()) return 0;
  int x = m_ptDraw.x, y = m_ptDraw.y;
  RECT src = m_rcVisible;
  if (!ClipBltRect(&x, &y, &src, &g_rcDirty)) return 0;  // only this frame's dirty part is drawn
  DDSURFACEDESC2* back = g_lpDD->GetBackDesc();
  if (m_bShadow) {
    m_pBmp->DrawShadowMMX(back, x, y, &src, m_bColorKey);
    return 0;
  }
  if (m_bAlpha) {
    DrawAlpha(back, m_nAlphaLevel);
    return 0;
  }
  HRESULT hr = DD_OK;
  if (m_bEffect) {
    // The mask covers the whole picture: draw it through a view of just the part
    // to be drawn, so that nothing outside this frame's dirty rectangle darkens.
    DDSURFACEDESC2 view = *back;
    // The view starts at the first pixel to be drawn, and the mask origin moves back by the source
    // offset: with src.left 10 the mask starts at column -10, so picture column 10 falls on view
    // column 0.
    view.lpSurface = DescRow(*back, y) + x;
    view.dwWidth = static_cast<DWORD>(RectWidth(src));
    view.dwHeight = static_cast<DWORD>(RectHeight(src));
    m_pBmp->DrawBrightnessMask(&view, -src.left, -src.top);
  } else {
    m_pBmp->SetSrcRect(&src);
    hr = m_bColorKey ? m_pBmp->DrawKeyed(x, y, g_lpDD->GetBackBuffer()) : m_pBmp->Draw(x, y, g_lpDD->GetBackBuffer());
    m_pBmp->SetSrcRect(&m_rcVisible);
  }
  return hr;
}

int C_DXBitmap::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  return surface ? DrawClippedTo(surface, x, y, surface->Bounds()) : 0;
}

int C_DXBitmap::DrawClippedTo(LPDIRECTDRAWSURFACE7 surface, int x, int y, const RECT& clip) {
  if (surface == nullptr || !Loaded() || !m_pBmp->GetSurface()) return 0;
  // Starts from the source rectangle, not the visible part, so the widget's area does not cut what
  // goes to another surface.
  RECT src = m_rcSrc;
  RECT bounds = surface->Bounds();
  if (!IntersectRect(&bounds, &bounds, &clip)) return 0;
  if (!ClipBltRect(&x, &y, &src, &bounds)) return 0;
  if (m_bShadow) {
    DDSURFACEDESC2 desc = DescribeSurface(surface);
    m_pBmp->DrawShadowMMX(&desc, x, y, &src, m_bColorKey);
    return 0;
  }
  plat::Blit(*surface, x, y, *m_pBmp->GetSurface(), src, m_bColorKey ? plat::kBlitKeyed : plat::kBlitPlain);
  return 0;
}

int C_DXBitmap::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) {
  return m_bAtWindowPos ? DrawTo(surface, m_nX, m_nY) : DrawTo(surface, m_ptDraw.x, m_ptDraw.y);
}

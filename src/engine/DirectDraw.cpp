/*
 * Drawing lands in a back surface in memory, and the presenter copies areas of it to the screen.
 * CreatePrimary and SetDisplayMode both drop the old surfaces, set g_rcScreen, open the presenter
 * and build a new back buffer, after which UpdateFrontBuf can present. m_lpddsPrimary only borrows
 * the presenter that m_lpDD owns and is null while no screen is open.
 */
#include "engine/DirectDraw.h"

#include <algorithm>

#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/System.h"

CDirectDraw* g_lpDD = nullptr;
HWND g_hMainWnd = nullptr;

CDirectDraw::CDirectDraw() : CDirectDraw(plat::MakeDefaultPresenter()) {}

CDirectDraw::CDirectDraw(std::unique_ptr<plat::Presenter> presenter) : m_lpDD(std::move(presenter)) {
  if (!m_lpDD) DXTrace("DirectDraw Initialize", DDERR_NOTINITIALIZED);
}

// ReleaseSurfaces closes a screen that was opened; the second Close also reaches a presenter whose
// Open failed, since m_lpddsPrimary never pointed at it.
CDirectDraw::~CDirectDraw() {
  ReleaseClipper();
  ReleaseSurfaces();
  if (m_lpDD) m_lpDD->Close();
  m_lpDD.reset();
  m_ddsdBack = DDSURFACEDESC2{};
}

void CDirectDraw::ReleaseSurfaces() {
  delete m_lpddsBack;
  m_lpddsBack = nullptr;
  // Closed but not deleted, because m_lpDD still owns the presenter and may open it again.
  if (m_lpddsPrimary) m_lpddsPrimary->Close();
  m_lpddsPrimary = nullptr;
}

// Takes the presenter's pixel format, or 5-6-5 when there is no presenter. The member is set only
// once the surface proves valid, so a failure leaves m_lpddsBack null after ReleaseSurfaces.
BOOL CDirectDraw::CreateBackBuffer(int width, int height) {
  const plat::PixelFormat fmt = m_lpDD ? m_lpDD->Format() : plat::PixelFormat::Rgb565();
  auto* back = new plat::Surface(width, height, fmt);
  if (!back->Valid()) {
    delete back;
    return FALSE;
  }
  m_lpddsBack = back;
  m_ddsdBack = DescribeSurface(m_lpddsBack);
  return TRUE;
}

// A screen that fails to open is only traced here: the back buffer is still made and the result is
// TRUE, so drawing works in memory while UpdateFrontBuf fails. SetDisplayMode returns FALSE in the
// same case.
BOOL CDirectDraw::CreatePrimary(HWND hwnd, int width, int height, int bpp, BOOL bFullScreen, BOOL bClipper) {
  ReleaseSurfaces();
  g_rcScreen = RECT{0, 0, width, height};
  g_hMainWnd = hwnd;
  m_bFullScreen = bFullScreen;
  // The monitor keeps its mode: full screen covers the desktop at its own mode.
  if (m_lpDD && m_lpDD->Open(width, height, bFullScreen != 0))
    m_lpddsPrimary = m_lpDD.get();
  else
    DXTrace("Front buffer Create", DDERR_GENERIC);
  if (!CreateBackBuffer(width, height)) {
    DXTrace("Back bufferCreate", DDERR_OUTOFMEMORY);
    return FALSE;
  }
  if (bClipper) CreateClipper();
  // Must follow CreateBackBuffer, which fills m_ddsdBack with the colour masks read here.
  SetPixelFormatData();
  return TRUE;
}

BOOL CDirectDraw::SetDisplayMode(int width, int height, BOOL bFullScreen, BOOL bClipper) {
  ReleaseSurfaces();
  g_rcScreen = RECT{0, 0, width, height};
  m_bFullScreen = bFullScreen;
  // Full screen keeps the desktop's own mode: setting it cannot fail on its own.
  if (bFullScreen) OutputDebugStringA("SetDisplayMode1 succeed!\n");
  if (!m_lpDD || !m_lpDD->Open(width, height, bFullScreen != 0)) {
    DXTrace("Primary Surface Create", DDERR_GENERIC);
    return FALSE;
  }
  if (bFullScreen) OutputDebugStringA("SetDisplayMode2 succeed!\n");
  m_lpddsPrimary = m_lpDD.get();
  if (!CreateBackBuffer(width, height)) {
    DXTrace("Back buffer Create", DDERR_OUTOFMEMORY);
    return FALSE;
  }
  if (bFullScreen) OutputDebugStringA("SetDisplayMode3 succeed!\n");
  if (bClipper) CreateClipper();
  OutputDebugStringA("SetDisplayMode succeed!\n");
  return TRUE;
}

BOOL CDirectDraw::UpdateFrontBuf(const RECT* dst, const RECT* src) {
  if (!m_lpddsBack || !m_lpddsPrimary) {
    DXTrace("UpdateFrontBuf", DDERR_SURFACELOST);
    return FALSE;
  }
  const RECT d = dst ? *dst : g_rcScreen, s = src ? *src : g_rcScreen;
  if (m_lpddsPrimary->Present(*m_lpddsBack, d, s)) return TRUE;
  // A lost screen is restored; later frames complete the picture.
  if (m_lpddsPrimary->IsLost() && m_lpddsPrimary->Restore()) return TRUE;
  DXTrace("UpdateFrontBuf", DDERR_SURFACELOST);
  return FALSE;
}

BOOL CDirectDraw::PresentFrame(const plat::Surface& frame) {
  plat::Presenter* screen = m_lpddsPrimary;
  return screen && screen->Present(frame, frame.Bounds(), frame.Bounds());
}

// A rectangle reaching outside the buffer is refused whole, not clipped: right = 801 on an
// 800-pixel-wide buffer fills nothing. Only the low 16 bits of colour are used.
void CDirectDraw::FillBackBuf(const RECT* rc, DWORD colour) {
  if (!m_lpddsBack) {
    DXTrace("FillBackBuf", DDERR_INVALIDPARAMS);
    return;
  }
  const RECT bounds = m_lpddsBack->Bounds();
  if (rc && (rc->left < 0 || rc->top < 0 || rc->right > bounds.right || rc->bottom > bounds.bottom)) {
    DXTrace("FillBackBuf", DDERR_INVALIDRECT);
    return;
  }
  plat::Fill(*m_lpddsBack, rc, (std::uint16_t)colour);
}

void CDirectDraw::CreateClipper() {
  ReleaseClipper();
  // The presenter always keeps the picture inside its window.
  m_lpClipper = m_lpddsPrimary != nullptr;
}

void CDirectDraw::ReleaseClipper() { m_lpClipper = FALSE; }

void CDirectDraw::SetPixelFormatData() {
  const DDPIXELFORMAT& pf = m_ddsdBack.ddpfPixelFormat;
  g_EnvironmentData.SetFromMasks(pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask);
}

// With 16-bit modes of the right size at 60 and 75, wanted 75 gives 75 and wanted 85 gives 75, the
// highest. If no mode matches in size and depth, highest stays 0.
unsigned ChooseRefreshRate(const std::vector<plat::DisplayMode>& modes, int width, int height, unsigned wanted) {
  unsigned highest = 0;
  bool found = false;
  for (const plat::DisplayMode& m : modes) {
    if (m.width != width || m.height != height || m.bitsPerPixel != 16) continue;
    highest = std::max(highest, (unsigned)m.refreshRate);
    found = found || (unsigned)m.refreshRate == wanted;
  }
  return found ? wanted : highest;
}

unsigned GetRefreshRate(int width, int height, unsigned wanted) {
  if (!g_lpDD || !g_lpDD->GetPresenter()) return 0;
  return ChooseRefreshRate(g_lpDD->GetPresenter()->ListModes(), width, height, wanted);
}

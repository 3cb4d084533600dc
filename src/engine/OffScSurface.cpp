/*
 * Owns one 16-bit surface and copies a chosen rectangle of it to other surfaces. Attach and
 * CreateSurface put the surface in m_lpdds and refill the size, source rectangle and description,
 * which Release clears together. Both set the rectangle to the whole new surface, so SetSrcRect
 * has to come after them. The draws share m_rcSrc as their source.
 */
#include "engine/OffScSurface.h"

#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"

C_OffScSurface::C_OffScSurface() = default;

C_OffScSurface::~C_OffScSurface() { Release(); }

void C_OffScSurface::Release() {
  delete m_lpdds;
  m_lpdds = nullptr;
  m_ddsd = DDSURFACEDESC2{};
  m_nWidth = m_nHeight = 0;
  SetRectEmpty(&m_rcSrc);
}

void C_OffScSurface::Attach(LPDIRECTDRAWSURFACE7 surface) {
  // Attaching the surface already held must stop here, or Release would delete it and m_lpdds
  // would then point at freed memory.
  if (surface == m_lpdds) return;
  Release();
  m_lpdds = surface;
  if (m_lpdds) {
    m_nWidth = m_lpdds->Width();
    m_nHeight = m_lpdds->Height();
    m_rcSrc = RECT{0, 0, m_nWidth, m_nHeight};
    m_ddsd = DescribeSurface(m_lpdds);
  }
}

BOOL C_OffScSurface::CreateSurface(int width, int height) {
  // A surface of the same size and pixel layout is kept, pixels included; the source rectangle
  // still returns to full size below.
  if (!m_lpdds || m_lpdds->Width() != width || m_lpdds->Height() != height ||
      !(m_lpdds->Format() == g_EnvironmentData.Format())) {
    Release();
    auto* s = new plat::Surface(width, height, g_EnvironmentData.Format());
    if (!s->Valid()) {
      delete s;
      DXTrace("OffscSurface::CreateSurface", DDERR_OUTOFMEMORY);
      return FALSE;
    }
    m_lpdds = s;
  }
  m_rcSrc = RECT{0, 0, width, height};
  m_nWidth = width;
  m_nHeight = height;
  m_ddsd = DescribeSurface(m_lpdds);
  return TRUE;
}

DWORD C_OffScSurface::ColorMatch(COLORREF colour) {
  if (!m_lpdds) return (DWORD)-1;
  if (colour == (COLORREF)-1) return m_lpdds->Pixels()[0];
  return m_lpdds->Format().FromColor(colour);
}

BOOL C_OffScSurface::SetColorKey(COLORREF colour) {
  if (!m_lpdds) return FALSE;
  const WORD key = (WORD)ColorMatch(colour);
  m_lpdds->SetColorKey(key);
  // The product repeats the key in four 16-bit lanes: 0xF81F becomes 0xF81FF81FF81FF81F, and
  // GetColorKey16 reads the lowest.
  m_qwColorKey = (std::uint64_t)key * 0x0001000100010001ull;
  return TRUE;
}

BOOL C_OffScSurface::SetColorKeyAt(const POINT* pt) {
  const DWORD p = GetPixelAt(pt);
  if (!m_lpdds || p == (DWORD)-1) return FALSE;
  m_lpdds->SetColorKey((WORD)p);
  m_qwColorKey = (std::uint64_t)(WORD)p * 0x0001000100010001ull;
  return TRUE;
}

DWORD C_OffScSurface::GetPixelAt(const POINT* pt) {
  // Right and bottom edges are exclusive: at width 64 the last valid x is 63.
  if (!m_lpdds || !pt || pt->x < 0 || pt->y < 0 || pt->x >= m_nWidth || pt->y >= m_nHeight) return (DWORD)-1;
  return m_lpdds->Row(pt->y)[pt->x];
}

BOOL C_OffScSurface::IsColorKeyAt(const POINT* pt) {
  const DWORD p = GetPixelAt(pt);
  return p != (DWORD)-1 && (WORD)p == GetColorKey16();
}

void C_OffScSurface::SetSrcRect(const RECT* rc) { m_rcSrc = rc ? *rc : RECT{0, 0, m_nWidth, m_nHeight}; }

HRESULT C_OffScSurface::BltSrc(int x, int y, LPDIRECTDRAWSURFACE7 dst, unsigned flags) {
  // This test comes before the pointer checks, so drawing after Release, which empties the
  // rectangle, succeeds and copies nothing.
  if (IsRectEmpty(&m_rcSrc)) return DD_OK;
  if (!m_lpdds || !dst) return DDERR_INVALIDPARAMS;
  const RECT sb = m_lpdds->Bounds(), db = dst->Bounds();
  const int w = m_rcSrc.right - m_rcSrc.left, h = m_rcSrc.bottom - m_rcSrc.top;
  // Without a clipper a blit must lie wholly inside both surfaces.
  if (m_rcSrc.left < 0 || m_rcSrc.top < 0 || m_rcSrc.right > sb.right || m_rcSrc.bottom > sb.bottom || x < 0 ||
      y < 0 || x + w > db.right || y + h > db.bottom)
    return DDERR_INVALIDRECT;
  plat::Blit(*dst, x, y, *m_lpdds, m_rcSrc, flags);
  return DD_OK;
}

HRESULT C_OffScSurface::Draw(int x, int y, LPDIRECTDRAWSURFACE7 dst) { return BltSrc(x, y, dst, plat::kBlitPlain); }

HRESULT C_OffScSurface::DrawKeyed(int x, int y, LPDIRECTDRAWSURFACE7 dst) {
  return BltSrc(x, y, dst, plat::kBlitKeyed);
}

HRESULT C_OffScSurface::DrawClipped(int x, int y, LPDIRECTDRAWSURFACE7 dst, const RECT* clip, BOOL bKeyed) {
  if (!m_lpdds || !dst || !clip) return DDERR_INVALIDPARAMS;
  // Clipping changes a copy, so m_rcSrc stays whole for the next draw.
  RECT src = m_rcSrc;
  if (!ClipBltRect(&x, &y, &src, clip)) return DD_OK;
  plat::Blit(*dst, x, y, *m_lpdds, src, bKeyed ? plat::kBlitKeyed : plat::kBlitPlain);
  return DD_OK;
}

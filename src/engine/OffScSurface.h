// C_OffScSurface: an off-screen 16-bit surface in system memory in the display's
// pixel layout, with the part of it the next draw uses and its colour key.
#pragma once

#include <cstdint>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

class C_OffScSurface {
 public:
  C_OffScSurface();
  virtual ~C_OffScSurface();
  // Takes the given surface as its own; a previous one is released.
  virtual void Attach(LPDIRECTDRAWSURFACE7 surface);

  BOOL CreateSurface(int width, int height);
  void Release();

  // The surface's own pixel for a colour; with -1 the top-left pixel. -1 without a surface.
  DWORD ColorMatch(COLORREF colour);
  BOOL SetColorKey(COLORREF colour);
  BOOL SetColorKeyAt(const POINT* pt);
  DWORD GetPixelAt(const POINT* pt);
  BOOL IsColorKeyAt(const POINT* pt);
  void SetSrcRect(const RECT* rc);

  // Blit of m_rcSrc to (x, y), plain or with the colour key. Not clipped: a
  // destination outside dst fails (callers clip with ClipBltRect first).
  HRESULT Draw(int x, int y, LPDIRECTDRAWSURFACE7 dst);
  HRESULT DrawKeyed(int x, int y, LPDIRECTDRAWSURFACE7 dst);
  // m_rcSrc and the point clipped against clip, then copied.
  HRESULT DrawClipped(int x, int y, LPDIRECTDRAWSURFACE7 dst, const RECT* clip, BOOL bKeyed);

  LPDIRECTDRAWSURFACE7 GetSurface() const { return m_lpdds; }
  DDSURFACEDESC2* GetDesc() { return &m_ddsd; }
  const RECT* GetSrcRect() const { return &m_rcSrc; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  WORD GetColorKey16() const { return (WORD)(m_qwColorKey & 0xFFFF); }
  bool HasColorKey() const { return m_lpdds && m_lpdds->HasColorKey(); }

  BYTE m_bFromResource = 0;
  RECT m_rcSrc{};
  int m_nWidth = 0, m_nHeight = 0;
  std::uint64_t m_qwColorKey = 0;
  DDSURFACEDESC2 m_ddsd{};
  LPDIRECTDRAWSURFACE7 m_lpdds = nullptr;

  C_OffScSurface(const C_OffScSurface&) = delete;
  C_OffScSurface& operator=(const C_OffScSurface&) = delete;

 protected:
  HRESULT BltSrc(int x, int y, LPDIRECTDRAWSURFACE7 dst, unsigned flags);
};

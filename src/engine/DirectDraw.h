// CDirectDraw, the one object g_lpDD: the display. It owns the back buffer, a
// 16-bit surface in system memory into which every window draws, and presents
// the dirty rectangle of it each frame through the presenter (the screen). The
// back buffer's pixel address and pitch stay valid for the whole run.
#pragma once

#include <memory>

#include "platform/Presenter.h"
#include "platform/Surface.h"
#include "platform/WinTypes.h"

class CDirectDraw {
 public:
  // Uses the program's presenter (headless when asked for, else the desktop one).
  CDirectDraw();
  explicit CDirectDraw(std::unique_ptr<plat::Presenter> presenter);
  virtual ~CDirectDraw();

  BOOL CreatePrimary(HWND hwnd, int width, int height, int bpp, BOOL bFullScreen, BOOL bClipper);
  BOOL SetDisplayMode(int width, int height, BOOL bFullScreen, BOOL bClipper);
  // Copies src of the back buffer to dst of the screen; each defaults to g_rcScreen.
  BOOL UpdateFrontBuf(const RECT* dst, const RECT* src);
  // Copies the whole of frame, a surface of the back buffer's size that a thread
  // other than the main one composed, to the screen: the presenter takes it under
  // its lock and the main thread shows it. A lost screen is left to the main
  // thread, which alone may restore it.
  BOOL PresentFrame(const plat::Surface& frame);
  // Fills rc (the whole back buffer when none) with a 16-bit pixel value.
  void FillBackBuf(const RECT* rc, DWORD colour);
  void CreateClipper();
  void ReleaseClipper();
  void SetPixelFormatData();

  LPDIRECTDRAWSURFACE7 GetBackBuffer() const { return m_lpddsBack; }
  DDSURFACEDESC2* GetBackDesc() { return &m_ddsdBack; }
  plat::Presenter* GetPresenter() const { return m_lpDD.get(); }
  BOOL IsFullScreen() const { return m_bFullScreen; }

  std::unique_ptr<plat::Presenter> m_lpDD;  // the device: the screen's presenter
  plat::Presenter* m_lpddsPrimary = nullptr;  // the screen, once opened
  LPDIRECTDRAWSURFACE7 m_lpddsBack = nullptr;  // owned
  BOOL m_lpClipper = FALSE;                     // presents are clipped to the window
  BOOL m_bFullScreen = FALSE;
  DDSURFACEDESC2 m_ddsdBack{};

 private:
  BOOL CreateBackBuffer(int width, int height);
  void ReleaseSurfaces();
};

extern CDirectDraw* g_lpDD;
extern HWND g_hMainWnd;

// The refresh rate for a 16-bit mode of width by height: wanted when the adapter
// lists it, else the highest it lists, else 0 (the default).
unsigned GetRefreshRate(int width, int height, unsigned wanted);
unsigned ChooseRefreshRate(const std::vector<plat::DisplayMode>& modes, int width, int height, unsigned wanted);

/*
 * Shows a screen transition as a modal dialog and copies the back buffer into the pictures that
 * feed it. RunSceneExchange creates the dialog, then Set starts the transition and sizes the
 * dialog to the screen. Update fetches the next frame per period and ends the dialog when there is
 * none; Draw copies the dirty part of the current one.
 */
#include "event/SceneExchange.h"

#include "services/Board.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"

C_DibBmp* g_pSceneBitmap = nullptr;

CSceneExchange::~CSceneExchange() = default;

BOOL CSceneExchange::Set(C_DibBmp* from, C_DibBmp* to, int effect, int ms) {
  m_Transition.Start(from, to, effect);
  m_nPeriod = ms;
  m_nElapsed = 0;
  m_pFrame = m_Transition.Step();
  MoveTo(g_rcScreen.left, g_rcScreen.top, FALSE);
  SetSize(g_rcScreen.right - g_rcScreen.left, g_rcScreen.bottom - g_rcScreen.top);
  Invalidate();
  return 1;
}

// At most one step a frame, however long the frame took.
void CSceneExchange::Update(int* pElapsedMs) {
  m_nElapsed += *pElapsedMs;
  if (m_nElapsed <= m_nPeriod) return;
  Invalidate();
  // The surplus is kept: with a period of 50 and frames of 20 ms the total reaches 60, one step
  // runs and 10 carries over.
  m_nElapsed -= m_nPeriod;
  m_pFrame = m_Transition.Step();
  if (!m_pFrame) EndDialog(0);
}

int CSceneExchange::Draw() {
  CDXDialog::Draw();
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (!m_pFrame || !back || IsRectEmpty(&g_rcDirty)) return 0;
  RECT part = g_rcDirty;
  m_pFrame->SetSrcRect(&part);
  m_pFrame->DrawClipped(part.left, part.top, back, &g_rcScreen, FALSE);
  m_pFrame->SetSrcRect(nullptr);
  return 0;
}

void RunSceneExchange(C_BaseWnd* notify, C_DibBmp* from, C_DibBmp* to, int effect, int ms) {
  CSceneExchange dlg;
  dlg.Create(0, notify, 0, 0);
  // The pictures stay the caller's and must last until DoModal returns.
  dlg.Set(from, to, effect, ms);
  dlg.DoModal();
}

C_DibBmp* CaptureScreen() {
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  auto* capture = new C_DibBmp;
  if (!capture->CreateSurface(g_rcScreen.right - g_rcScreen.left, g_rcScreen.bottom - g_rcScreen.top) || !back) {
    delete capture;
    return nullptr;
  }
  plat::Blit(*capture->GetSurface(), 0, 0, *back, g_rcScreen);
  return capture;
}

// Widgets draw only inside the dirty rectangle: the whole screen is marked first.
void DrawMainProc() {
  if (!g_pMainProc) return;
  AddDirtyRect(nullptr);
  g_pMainProc->Draw();
}

void CaptureSceneBitmap() {
  DrawMainProc();
  delete g_pSceneBitmap;
  g_pSceneBitmap = CaptureScreen();
}

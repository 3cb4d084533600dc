#include "app/PlayWnd.h"

#include <algorithm>

#include "app/ShellServices.h"
#include "engine/BaseWnd.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "engine/IME.h"
#include "engine/MessageBuffer.h"
#include "platform/Imm.h"
#include "platform/Presenter.h"
#include "platform/Sync.h"

CPlayWnd* g_pPlayWnd = nullptr;
int g_nFrameTime = 0;
int g_nRepaintFrames = 0;

namespace {

constexpr unsigned kMinFrameMs = 10;
constexpr int kMaxFrameMs = 200;
constexpr int kRepaintFramesOnFocus = 50;

void ClearHotButton() {
  if (g_ppHotButton) *g_ppHotButton = nullptr;
}

}  // namespace

CPlayWnd::~CPlayWnd() {
  m_bActive = 0;
  g_bAppQuit = 1;
  if (g_pPlayWnd == this) {
    g_pPlayWnd = nullptr;
    if (g_DialogList.m_pfnIdle == &CPlayWnd::PumpMessages) g_DialogList.SetIdleProc(nullptr);
  }
}

BOOL CPlayWnd::Create() {
  g_pPlayWnd = this;
  m_bActive = 1;
  // Without it every modal run would spin without a frame.
  g_DialogList.SetIdleProc(&CPlayWnd::PumpMessages);
  return TRUE;
}

void CPlayWnd::OnSetFocus() {
  g_DialogList.m_bResetFrameTime = 1;
  m_bActive = 1;
  g_nRepaintFrames = kRepaintFramesOnFocus;
  g_rcDirty = g_rcScreen;
}

void CPlayWnd::OnKillFocus() { m_bActive = 0; }

void CPlayWnd::OnDestroy() {
  m_bActive = 0;
  g_bAppQuit = 1;
}

void CPlayWnd::OnChar(UINT ch, UINT repeat, UINT flags) {
  C_BaseWnd* focus = g_pFocusWnd;
  if (focus && focus->GetType() == WNDTYPE_TEXTEDITER) focus->OnChar(&ch, &repeat, &flags);
}

void CPlayWnd::DispatchMessages() {
  DispatchWindowEvents();
  DispatchTextMessages();
}

void CPlayWnd::DispatchWindowEvents() {
  plat::Presenter* screen = g_lpDD ? g_lpDD->GetPresenter() : nullptr;
  if (screen == nullptr) return;
  const plat::WindowEvents ev = screen->PumpEvents();
  if (ev.focusLost) OnKillFocus();
  if (ev.focusGained) OnSetFocus();
  if (ev.closed) OnDestroy();
}

// The input method's messages go to CIME; what it leaves unhandled gets the
// window system's default processing, which turns a result string into characters.
int CPlayWnd::DispatchTextMessages() {
  int n = 0;
  plat::ImeMessage msg;
  while (plat::PopImeMessage(msg)) {
    ++n;
    if (msg.message == WM_CHAR)
      OnChar((UINT)msg.wParam, 1, 0);
    else if (!CIME::Instance()->OnWindowMessage(nullptr, msg.message, msg.wParam, msg.lParam))
      plat::DefImeProcessing(msg);
  }
  return n;
}

void CPlayWnd::RunFrame(int) {
  g_nFrameTime = std::min((int)FramePace(kMinFrameMs), kMaxFrameMs);
  if (!m_bActive) return;
  if (g_nRepaintFrames > 0) {
    --g_nRepaintFrames;
    g_rcDirty = g_rcScreen;
  }
  RunMusicStep(g_nFrameTime);
  DeliverQueuedMessages([](C_BaseWnd* screen) { SwitchScreen(screen, TRUE); });
  if (m_bLoading) return;  // the loading screen's thread draws meanwhile
  RunMusicStep(g_nFrameTime);
  g_DialogList.RunScreens(g_nFrameTime, false);
  SetRectEmpty(&g_rcDirty);
}

BOOL CPlayWnd::TakePostedMessage() {
  plat::QueuedMessage m;
  if (!plat::MainThreadQueue().Peek(m)) return 0;
  // Other posted messages have no receiver in the window yet.
  if (m.message != WM_QUIT) return 0;
  m_nExitCode = static_cast<int>(static_cast<LPARAM>(m.wParam));
  g_bAppQuit = 1;
  return 1;
}

void CPlayWnd::PumpMessages() {
  if (g_pPlayWnd == nullptr) return;
  g_pPlayWnd->DispatchMessages();
  if (g_pPlayWnd->TakePostedMessage()) return;  // the program ends: no further frame
  g_pPlayWnd->RunFrame(0);
}

void CPlayWnd::SwitchScreen(C_BaseWnd* screen, BOOL bDelete) {
  if (g_DialogList.GetCount() == 1) {
    C_BaseWnd* old = g_DialogList.Pop();
    // The main board lives for the whole run and is never deleted by a switch.
    const bool mainBoard = old && g_pMainProc && dynamic_cast<const void*>(old) == dynamic_cast<const void*>(g_pMainProc);
    if (bDelete && old && old != screen && !mainBoard) delete old;
    g_DialogList.Push(screen, TRUE);
  } else {
    g_DialogList.Push(screen, FALSE);
  }
  if (auto* dlg = dynamic_cast<C_DXDialog*>(screen)) dlg->OnActivate();
  if (screen) screen->Show(TRUE);
  g_DialogList.m_bResetFrameTime = 1;
  g_pFocusWnd = nullptr;
  ClearHotButton();
  AddDirtyRect(nullptr);
  if (g_pPlayWnd) g_pPlayWnd->EndLoading();
}

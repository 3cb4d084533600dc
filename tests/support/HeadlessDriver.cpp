#include "support/HeadlessDriver.h"

#include <cstdlib>

#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "engine/MessageBuffer.h"
#include "platform/Clock.h"

namespace support {

namespace {
HeadlessDriver* g_current = nullptr;
}

HeadlessDriver::HeadlessDriver(plat::PixelFormat format, DWORD startTicks) {
  if (g_current) std::abort();  // one driver at a time
  g_current = this;
  plat::UseVirtualClock(startTicks);
  ResetFramePace();
  g_MessageBuffer.Clear();
  g_DialogList.m_List.clear();
  g_DialogList.m_nModal = 0;
  g_DialogList.m_bResetFrameTime = 0;
  g_DialogList.SetIdleProc(&HeadlessDriver::Idle);
  g_pFocusWnd = nullptr;
  g_bAppQuit = 0;
  g_rcScreen = RECT{0, 0, 800, 600};
  SetRectEmpty(&g_rcDirty);

  auto presenter = std::make_unique<plat::HeadlessPresenter>(format);
  m_presenter = presenter.get();
  g_lpDD = new CDirectDraw(std::move(presenter));
  g_lpDD->CreatePrimary(nullptr, 800, 600, 16, FALSE, TRUE);
  m_loop.m_fnSwitchScreen = [](C_BaseWnd* wnd) { SwitchScreen(wnd, true); };
}

HeadlessDriver::~HeadlessDriver() {
  g_DialogList.m_List.clear();
  g_DialogList.m_nModal = 0;
  g_DialogList.SetIdleProc(nullptr);
  g_MessageBuffer.Clear();
  g_pFocusWnd = nullptr;
  g_bAppQuit = 0;
  delete g_lpDD;
  g_lpDD = nullptr;
  SetRectEmpty(&g_rcDirty);
  plat::UseRealClock();
  g_current = nullptr;
}

plat::Surface& HeadlessDriver::BackBuffer() { return *g_lpDD->GetBackBuffer(); }

int HeadlessDriver::RunFrame(DWORD workMs) {
  if (m_beforeFrame) m_beforeFrame(m_frames);
  if (workMs) plat::AdvanceVirtualClock(workMs);
  ++m_frames;
  return m_loop.RunFrame();
}

void HeadlessDriver::RunFrames(int n, DWORD workMs) {
  for (int i = 0; i < n; ++i) RunFrame(workMs);
}

void HeadlessDriver::Idle() {
  if (g_current) g_current->RunFrame();
}

void HeadlessDriver::SwitchScreen(C_BaseWnd* wnd, bool bDelete) {
  if (g_DialogList.GetCount() == 1) {
    C_BaseWnd* old = g_DialogList.GetTop();
    g_DialogList.Pop();
    if (bDelete && old != wnd) delete old;
    g_DialogList.Push(wnd, TRUE);
  } else {
    g_DialogList.Push(wnd, FALSE);
  }
  if (auto* dlg = dynamic_cast<C_DXDialog*>(wnd)) dlg->OnActivate();
  if (wnd) wnd->Show(TRUE);
  g_DialogList.m_bResetFrameTime = 1;
  g_pFocusWnd = nullptr;
  if (g_ppHotButton) *g_ppHotButton = nullptr;
  AddDirtyRect(nullptr);
}

}  // namespace support

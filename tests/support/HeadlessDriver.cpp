#include "support/HeadlessDriver.h"

#include <cstdlib>

#include "app/MainProc.h"
#include "engine/DirectDraw.h"
#include "engine/EngineState.h"
#include "platform/Clock.h"
#include "platform/Sync.h"

namespace support {

namespace {
bool g_bDriverExists = false;

// A message another test left posted (a damaged file's quit request) is not for this run.
void DropPostedMessages() {
  plat::QueuedMessage m;
  while (plat::MainThreadQueue().Peek(m)) {
  }
}
}  // namespace

HeadlessDriver::HeadlessDriver(plat::PixelFormat format, DWORD startTicks) {
  if (g_bDriverExists) std::abort();  // one driver at a time
  g_bDriverExists = true;
  ResetEngineState();
  DropPostedMessages();
  plat::UseVirtualClock(startTicks);

  auto presenter = std::make_unique<plat::HeadlessPresenter>(format);
  m_presenter = presenter.get();
  g_lpDD = new CDirectDraw(std::move(presenter));
  g_lpDD->CreatePrimary(nullptr, 800, 600, 16, FALSE, TRUE);
  // The window's messages arrive at each pass, before its frame.
  m_presenter->SetPumpHook([this] {
    if (m_standing) m_standing(m_frames);
    if (m_beforeFrame) m_beforeFrame(m_frames);
    ++m_frames;
  });
  m_pWnd = std::make_unique<CPlayWnd>();
  m_pWnd->Create();
  g_nFrameTime = 0;
  g_nRepaintFrames = 0;
}

HeadlessDriver::~HeadlessDriver() {
  // What a test left in the engine's globals must not reach the window's own
  // widgets as they go, and a main board is the test's own, not the window's to
  // delete.
  ResetEngineState();
  g_pMainProc = nullptr;
  m_pWnd.reset();
  m_presenter->SetPumpHook(nullptr);
  delete g_lpDD;
  g_lpDD = nullptr;
  ResetEngineState();
  plat::UseRealClock();
  g_bDriverExists = false;
}

plat::Surface& HeadlessDriver::BackBuffer() { return *g_lpDD->GetBackBuffer(); }

int HeadlessDriver::RunFrame(DWORD workMs) {
  if (workMs) plat::AdvanceVirtualClock(workMs);
  CPlayWnd::PumpMessages();
  return g_nFrameTime;
}

void HeadlessDriver::RunFrames(int n, DWORD workMs) {
  for (int i = 0; i < n; ++i) RunFrame(workMs);
}

}  // namespace support

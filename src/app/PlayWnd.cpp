#include "app/PlayWnd.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "services/BackgroundLoader.h"
#include "services/BeginData.h"
#include "services/MainWindow.h"
#include "app/InputTextDlg.h"
#include "event/DevConsole.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/BaseWnd.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "engine/IME.h"
#include "engine/MessageBuffer.h"
#include "engine/RunLog.h"
#include "net/NetObjects.h"
#include "net/SocketClient.h"  // MSG_GAMESERVER_DATA
#include "platform/Clock.h"
#include "platform/Imm.h"
#include "platform/Presenter.h"
#include "platform/Rand.h"
#include "platform/Sync.h"
#include "platform/Timer.h"

CPlayWnd* g_pPlayWnd = nullptr;
int g_nFrameTime = 0;
int g_nRepaintFrames = 0;
int g_nLoadingFrameTime = 0;
std::mutex g_LoadingMutex;
int g_bCheatPrompt = 0;
char g_szCheatCode[101] = "";

namespace {

constexpr unsigned kMinFrameMs = 10;
constexpr int kMaxFrameStepMs = 200;
constexpr int kRepaintFramesOnFocus = 50;
constexpr DWORD kLoadingFrameMs = 40;
constexpr DWORD kLoadingRestMs = 30;
constexpr int kCheatCodeChars = 100;
// Real time a pass may spend taking online records from the thread's queue, and
// how many it takes at most: no more than the community's pump always hands on in
// the frame that follows, so a flood waits here rather than overflowing its queue.
constexpr auto kPostedNetBudget = std::chrono::milliseconds(50);
constexpr std::size_t kPostedNetMost = 256;

// The picture and the tip text of each kind of load; any other kind takes the first.
struct LoadingKind {
  int kind;
  const char* picture;
  UINT tip;
};
constexpr LoadingKind kLoadingKinds[] = {
    {0, "Data\\loading\\loading01-3.bmp", 250},  {1, "Data\\loading\\loading02-4.bmp", 251},
    {2, "Data\\loading\\loading01-3.bmp", 252},  {3, "Data\\loading\\loading02-4.bmp", 253},
    {4, "Data\\loading\\loading09.bmp", 258},    {22, "Data\\loading\\loading05.bmp", 254},
    {23, "Data\\loading\\loading06.bmp", 256},   {24, "Data\\loading\\loading07.bmp", 255},
    {25, "Data\\loading\\loading08.bmp", 257},
};

const LoadingKind& FindLoadingKind(int kind) {
  for (const LoadingKind& k : kLoadingKinds)
    if (k.kind == kind) return k;
  return kLoadingKinds[0];
}

void ClearHotButton() {
  if (g_ppHotButton) *g_ppHotButton = nullptr;
}

bool SameObject(const void* a, const void* b) { return a && a == b; }

}  // namespace

bool MainWindowExists() { return g_pPlayWnd != nullptr; }
void EndMainWindowLoading() {
  if (g_pPlayWnd && g_pPlayWnd->m_bLoading) g_pPlayWnd->EndLoading();
}

C_BaseWnd* GetTopDialog() { return g_DialogList.GetTop(); }
C_BaseWnd* GetBottomDialog() { return g_DialogList.GetBottom(); }

CPlayWnd::~CPlayWnd() {
  // A main board that is the base screen goes with the screen stack at the end.
  if (g_pMainProc && !SameObject(dynamic_cast<const void*>(g_pMainProc), GetBottomDialog())) {
    delete g_pMainProc;
    g_pMainProc = nullptr;
  }
  m_bActive = 0;
  g_bAppQuit = 1;
  StopLoadingThread();
  if (g_pPlayWnd == this) {
    g_pPlayWnd = nullptr;
    if (g_DialogList.m_pfnIdle == &CPlayWnd::PumpMessages) g_DialogList.SetIdleProc(nullptr);
  }
}

BOOL CPlayWnd::Create() {
  g_pPlayWnd = this;
  g_hMainWnd = reinterpret_cast<HWND>(this);
  m_bActive = 1;
  // Without it every modal run would spin without a frame.
  g_DialogList.SetIdleProc(&CPlayWnd::PumpMessages);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CPlayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Seen before the handlers of the message map.
  switch (message) {
    case WM_INPUTLANGCHANGE:
      AddDirtyRect(nullptr);
      break;
    case WM_MOUSEWHEEL:
      if (C_BaseWnd* top = GetTopDialog()) top->WindowProc(&message, &wParam, &lParam);
      break;
    case MSG_NET:
      if (g_pMainProc) g_pMainProc->WindowProc(&message, &wParam, &lParam);
      break;
    case MSG_GAMESERVER_DATA:
      DispatchGameServerData();
      break;
    default:
      break;
  }
  const auto flags = static_cast<UINT>(lParam >> 16 & 0xFFFF);
  const auto repeat = static_cast<UINT>(lParam & 0xFFFF);
  switch (message) {
    case WM_SETFOCUS: OnSetFocus(); break;
    case WM_KILLFOCUS: OnKillFocus(); break;
    case WM_CLOSE:
    case WM_DESTROY: OnDestroy(); break;
    case WM_PAINT: AddDirtyRect(nullptr); break;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), repeat, flags); break;
    case WM_KEYDOWN:
      CIME::Instance()->OnWindowMessage(nullptr, message, wParam, lParam);
      OnKeyDown(static_cast<UINT>(wParam), repeat, flags);
      break;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), repeat, flags); break;
    default: break;
  }
  return 0;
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

void CPlayWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) { g_KeyboardMessage.OnKeyMessage(vk, repeat, flags, TRUE); }
void CPlayWnd::OnKeyUp(UINT vk, UINT repeat, UINT flags) { g_KeyboardMessage.OnKeyMessage(vk, repeat, flags, FALSE); }

void CPlayWnd::DispatchMessages() {
  DispatchWindowEvents();
  DispatchTextMessages();
  plat::RunDueTimers();
}

void CPlayWnd::DispatchWindowEvents() {
  plat::Presenter* screen = g_lpDD ? g_lpDD->GetPresenter() : nullptr;
  if (screen == nullptr) return;
  const plat::WindowEvents ev = screen->PumpEvents();
  if (ev.focusLost) WindowProc(WM_KILLFOCUS, 0, 0);
  if (ev.focusGained) WindowProc(WM_SETFOCUS, 0, 0);
  if (ev.closed) WindowProc(WM_CLOSE, 0, 0);
}

// The input method's messages go to CIME; what it leaves unhandled gets the
// window system's default processing, which turns a result string into characters.
int CPlayWnd::DispatchTextMessages() {
  int n = 0;
  plat::ImeMessage msg;
  while (plat::PopImeMessage(msg)) {
    ++n;
    if (msg.message == WM_CHAR)
      WindowProc(WM_CHAR, msg.wParam, msg.lParam);
    else if (!CIME::Instance()->OnWindowMessage(nullptr, msg.message, msg.wParam, msg.lParam))
      plat::DefImeProcessing(msg);
  }
  return n;
}

BOOL CPlayWnd::TakePostedMessage() {
  plat::QueuedMessage msg;
  if (!plat::MainThreadQueue().Peek(msg)) return FALSE;
  if (msg.message != WM_QUIT) {
    WindowProc(msg.message, msg.wParam, msg.lParam);
    return FALSE;
  }
  m_nExitCode = static_cast<int>(static_cast<LPARAM>(msg.wParam));
  g_bAppQuit = 1;  // every modal run ends, and then the program's loop
  return TRUE;
}

BOOL CPlayWnd::TakePostedMessages() {
  if (TakePostedMessage()) return TRUE;
  // Only what waits now: records that the transport keeps posting wait for the next pass.
  std::size_t waiting = std::min(plat::MainThreadQueue().Size(), kPostedNetMost);
  const auto until = std::chrono::steady_clock::now() + kPostedNetBudget;
  plat::QueuedMessage next;
  while (waiting-- > 0 && !g_bAppQuit && plat::MainThreadQueue().Peek(next, false) && next.message == MSG_NET) {
    if (TakePostedMessage()) return TRUE;
    if (std::chrono::steady_clock::now() >= until) break;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// The frame

void CPlayWnd::RunFrame(int) {
  ++m_nFramesRun;
  g_nFrameTime = std::min((int)FramePace(kMinFrameMs), kMaxFrameStepMs);
  if (m_bActive) {
    if (g_nRepaintFrames > 0) {
      --g_nRepaintFrames;
      g_rcDirty = g_rcScreen;
    }
    RunMusicStep(g_nFrameTime);
    DeliverQueuedMessages([](C_BaseWnd* screen) { SwitchScreen(screen, TRUE); });
    if (m_bLoading) return;  // the loading screen's thread draws meanwhile; the prompt waits too
    RunMusicStep(g_nFrameTime);
    g_BackgroundLoader.DeliverLoaded();  // what the loader's worker read since the last frame
    // Updates, the top screen's input, drawing, the keyboard and cursor step and
    // the present of the dirty rectangle.
    g_DialogList.RunScreens(g_nFrameTime, false);
    SetRectEmpty(&g_rcDirty);
  }
  if (g_bCheatPrompt) RunCheatPrompt();
}

void CPlayWnd::RunCheatPrompt() {
  g_bCheatPrompt = 0;
  InputTextBox(g_szCheatCode, kCheatCodeChars);
  // A developer build takes its console lines and the event-test dialog here.
  if (IsDeveloperBuild() && g_docGame.m_bCheat && RunDeveloperLine(g_szCheatCode)) {
    if (g_pInput) g_pInput->Acquire();
    return;
  }
  if (g_docGame.IsCheatCode(g_szCheatCode)) g_docGame.m_bCheat = 1;
  if (g_pInput) g_pInput->Acquire();
}

void CPlayWnd::PumpMessages() {
  if (g_pPlayWnd == nullptr) return;
  // A modal run spends the program's frames too: a headless run ends in time
  // even when a box waits for a player who never comes.
  if (g_pPlayWnd->FrameLimitReached()) {
    g_bAppQuit = 1;
    return;
  }
  g_pPlayWnd->DispatchMessages();
  if (g_pPlayWnd->TakePostedMessages()) return;  // the program ends: no further frame
  g_pPlayWnd->RunFrame(0);
}

void CPlayWnd::SwitchScreen(C_BaseWnd* screen, BOOL bDelete) {
  if (g_DialogList.GetCount() == 1) {
    C_BaseWnd* old = g_DialogList.Pop();
    // The main board lives for the whole run and is never deleted by a switch.
    const bool mainBoard = old && g_pMainProc && SameObject(dynamic_cast<const void*>(old), dynamic_cast<const void*>(g_pMainProc));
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

void CPlayWnd::PushDialog(C_BaseWnd* screen, BOOL bReplace) { g_DialogList.Push(screen, bReplace); }

// ---------------------------------------------------------------------------
// The loading screen

BOOL CPlayWnd::PrepareLoading(int kind) {
  const LoadingKind& k = FindLoadingKind(kind);
  std::lock_guard<std::mutex> hold(g_LoadingMutex);
  m_LoadingBar.Load("Data\\loading\\loading.tgl", FALSE);
  m_LoadingBar.MoveTo(172, 283, FALSE);
  const RECT edge{0, 0, 2, m_LoadingBar.GetFrameHeight()};
  m_LoadingBar.SetSrcRect(&edge, FALSE, FALSE);

  m_LoadingPercent.Create("0%", 41, 21, 255, 246, 0, nullptr);
  m_LoadingPercent.SetTextColor(RGB(255, 255, 255));
  m_LoadingPercent.SetTransparent(TRUE);

  char runner[32];
  std::snprintf(runner, sizeof runner, "Data\\loading\\run0%d.tgl", plat::rand() % 5 + 1);
  m_LoadingRunner.Load(runner, FALSE);
  m_LoadingRunner.SetPlayFlags(1);  // loops
  m_LoadingRunner.MoveTo(g_rcScreen.right / 2 - m_LoadingRunner.GetFrameWidth() / 2 - 5, 320, FALSE);

  m_LoadingBack.Create(k.picture, 0, 0, FALSE);

  m_LoadingTip.Create(LoadResString(k.tip).c_str(), 274, 100, 262, 72, 0, nullptr);
  m_LoadingTip.SetTextColor(RGB(255, 255, 255));
  m_LoadingTip.SetTransparent(TRUE);
  m_LoadingTip.SetAlign(TEXT_VCENTER);
  m_LoadingTip.SetFont(g_szFontName, 300, 15, 0);
  m_LoadingTip.SetMarkup(TRUE);
  m_LoadingTip.SetSegmentColor(0x44FF5B, -1, TRUE, TRUE);
  m_LoadingTip.SetCharSpace(3);
  m_LoadingTip.SetLineSpace(3);
  return TRUE;
}

void CPlayWnd::ShowBarProgress(int percent) {
  const RECT shown{0, 0, m_LoadingBar.GetFrameWidth() * percent / 100, m_LoadingBar.GetFrameHeight()};
  m_LoadingBar.SetSrcRect(&shown, FALSE, FALSE);
}

void CPlayWnd::BeginLoading(int kind, BOOL keepScreen, int startProgress) {
  if (m_LoadingThread.joinable()) return;
  if (!keepScreen) PrepareLoading(kind);
  {
    std::lock_guard<std::mutex> hold(g_LoadingMutex);
    m_LoadingRunner.Stop();
    m_LoadingRunner.Play();
    m_bLoading = 1;
    if (startProgress >= 0) m_nLoadingProgress = std::clamp(startProgress, 0, 100);
    m_LoadingPercent.SetText("0%");
    ShowBarProgress(0);
  }
  TakeLoadingFrame();
  m_dwLastLoadingTick = plat::GetTickCount() - kLoadingFrameMs;  // the first frame comes at once
  try {
    m_LoadingThread = std::thread([this] { LoadingThreadMain(); });
    WriteRunLogLine("Creat Thead successfully!");
  } catch (const std::system_error& e) {
    WriteRunLogLine("Creat Thead failse!,Error code = " + std::to_string(e.code().value()));
  }
}

// The loading pieces are drawn over the screen as it stood when the loading began.
void CPlayWnd::TakeLoadingFrame() {
  const plat::Surface* back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  if (back == nullptr) {
    m_pLoadingFrame.reset();
    return;
  }
  const plat::Surface& f = *back;
  if (!m_pLoadingFrame || m_pLoadingFrame->Width() != f.Width() || m_pLoadingFrame->Height() != f.Height() ||
      m_pLoadingFrame->Format() != f.Format())
    m_pLoadingFrame = std::make_unique<plat::Surface>(f.Width(), f.Height(), f.Format());
  plat::Blit(*m_pLoadingFrame, 0, 0, f, f.Bounds(), plat::kBlitPlain);
}

void CPlayWnd::SetLoadingProgress(int percent) {
  if (percent <= m_nLoadingProgress) return;
  const int p = std::clamp(percent, 0, 100);
  m_nLoadingProgress = p;
  std::lock_guard<std::mutex> hold(g_LoadingMutex);
  ShowBarProgress(p);
  m_LoadingPercent.SetText((std::to_string(p) + "%").c_str());
}

void CPlayWnd::EndLoading() {
  m_bLoading = 0;
  StopLoadingThread();
  // The frame serves only while the loading screen shows: the next one takes its own.
  m_pLoadingFrame.reset();
  WriteRunLogLine("Loading End!");
}

// The thread ends at its next test; it is joined here, so that its last frame has
// ended before the main loop draws again or the pieces are loaded anew.
void CPlayWnd::StopLoadingThread() {
  m_bLoading = 0;
  {
    std::lock_guard<std::mutex> hold(m_LoadingStopLock);
  }
  m_LoadingStop.notify_all();
  if (m_LoadingThread.joinable()) m_LoadingThread.join();
}

void CPlayWnd::LoadingThreadMain() {
  // The main thread alone writes the dirty rectangle, while it loads too: what the
  // figure's frames mark waits for its next frame (the loading frame presents the
  // whole screen anyway).
  DeferRedrawsOnThisThread(true);
  const auto rest = [this](DWORD ms) {
    std::unique_lock<std::mutex> hold(m_LoadingStopLock);
    m_LoadingStop.wait_for(hold, std::chrono::milliseconds(ms), [this] { return !m_bLoading; });
  };
  while (m_bLoading) {
    // The thread keeps a frame clock of its own, so that the main loop's pacing
    // is not disturbed; it waits in real time and stops at once when asked.
    const DWORD since = plat::GetTickCount() - m_dwLastLoadingTick;
    if (since < kLoadingFrameMs) rest(kLoadingFrameMs - since);
    if (!m_bLoading) break;
    DrawLoading();
    rest(kLoadingRestMs);
  }
}

void CPlayWnd::DrawLoading() {
  if (!m_bActive) return;
  const DWORD now = plat::GetTickCount();
  g_nLoadingFrameTime = static_cast<int>(std::min<DWORD>(now - m_dwLastLoadingTick, kMaxFrameStepMs));
  m_dwLastLoadingTick = now;
  LPDIRECTDRAWSURFACE7 frame = m_pLoadingFrame.get();
  if (frame == nullptr || g_lpDD == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(g_LoadingMutex);
    m_LoadingRunner.Update(&g_nLoadingFrameTime);
    m_LoadingBack.DrawToSurface(frame);
    m_LoadingBar.DrawToSurface(frame);
    m_LoadingPercent.DrawToSurface(frame);
    m_LoadingTip.DrawToSurface(frame);
    m_LoadingRunner.DrawToSurface(frame);
  }
  g_lpDD->PresentFrame(*frame);
  ++m_nLoadingFrames;
}

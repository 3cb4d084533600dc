#include "joinwell/JoinwellApp.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/ProgramFolder.h"
#include "engine/BaseInput.h"
#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "joinwell/JoinwellDlg.h"
#include "joinwell/JoinwellTemplates.h"
#include "joinwell/JoinwellText.h"
#include "net/NetPacket.h"
#include "platform/CodePage.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Imm.h"
#include "platform/Input.h"
#include "platform/Presenter.h"
#include "platform/Sync.h"
#include "platform/Timer.h"

CJoinwellApp theJoinwellApp;

namespace {

constexpr unsigned kJwMinFrameMs = 10;
constexpr int kJwMaxFrameMs = 200;
constexpr int kJwWindowW = 800, kJwWindowH = 600;
constexpr COLORREF kJwBackdropColour = RGB(0, 0, 0);  // what the window shows before any page

// The application object whose loop runs the frames (the idle procedure has no context).
CJoinwellApp* g_pRunningJoinwell = nullptr;

}  // namespace

CJoinwellApp::CJoinwellApp() = default;
CJoinwellApp::~CJoinwellApp() = default;

std::string CJoinwellApp::InstanceName(const std::string& programDir) {
  return "joinwell-" + ::InstanceName(programDir).substr(4);  // the game's hash of the folder
}

int CJoinwellApp::Run() {
  if (!EnterProgramFolder(ChooseGameDir(m_Options.gameDir))) {
    std::fprintf(stderr, "joinwell: the game folder cannot be entered\n");
    return 1;
  }
  plat::SetACP(kJoinwellCodePage);
  plat::ForceHeadless(m_Options.headless);
  if (m_Instance.Acquire(InstanceName(plat::ProgramDir())) == plat::SingleInstance::Result::Second) {
    // A copy runs: its window comes to the front and this one shows nothing.
    m_bSecondInstance = true;
    m_Instance.AskFirstToRaise();
    return 0;
  }
  // Until the basic-data page stands there is no window a second start could bring
  // forward: it then ends without anything coming to the front.
  m_Instance.SetRaisable(false);
  // The program keeps no log: no run log is opened, so the lines that the shared
  // pieces (the transport, the pictures) would write go nowhere.
  const bool opened = OpenWindow();
  if (opened) RunWizard();
  CloseWindow();
  m_Instance.Release();
  // The game's window comes back to the front, whether the wizard ran or not.
  plat::SingleInstance::AskRunningToRaise(::InstanceName(plat::ProgramDir()));
  return opened ? 0 : 1;
}

bool CJoinwellApp::OpenWindow() {
  m_nFrames = 0;
  m_HeldBack.reset();
  g_bAppQuit = 0;
  g_lpDD = new CDirectDraw();
  if (!g_lpDD->CreatePrimary(reinterpret_cast<HWND>(this), kJwWindowW, kJwWindowH, 16, FALSE, TRUE) ||
      g_lpDD->GetPresenter() == nullptr) {
    // The reason is the display library's own.
    const plat::Presenter* screen = g_lpDD->GetPresenter();
    const std::string why = screen && !screen->OpenFailure().empty() ? ": " + screen->OpenFailure() : "";
    std::fprintf(stderr, "joinwell: the window could not be opened%s (ZR5_HEADLESS=1 runs without one)\n",
                 why.c_str());
    return false;
  }
  plat::StartDevices(g_lpDD->GetPresenter(), plat::HeadlessSelected());
  g_lpDD->GetPresenter()->SetTitle(plat::AnsiToUtf8(JoinwellBig5("基本資料")));
  g_pInput = new C_BaseInput();
  g_pInput->Create(TRUE, TRUE);
  g_rcScreen = RECT{0, 0, kJwWindowW, kJwWindowH};
  m_pBackdrop = std::make_unique<C_DXBitmap>();
  m_pBackdrop->CreateEmpty(kJwWindowW, kJwWindowH, 0, 0, kJwBackdropColour);
  g_DialogList.Push(m_pBackdrop.get(), FALSE);
  g_pRunningJoinwell = this;
  g_DialogList.SetIdleProc(&CJoinwellApp::IdleFrame);
  return true;
}

void CJoinwellApp::CloseWindow() {
  g_DialogList.SetIdleProc(nullptr);
  g_DialogList.m_List.clear();
  g_DialogList.m_Overlays.clear();
  m_pBackdrop.reset();
  g_pRunningJoinwell = nullptr;
  // Messages the transport posted after the page went: their records are freed.
  plat::QueuedMessage msg;
  while (plat::MainThreadQueue().Peek(msg))
    if (msg.message == MSG_NET) FreeNetDelivery(msg.wParam, msg.lParam);
  delete g_pInput;
  g_pInput = nullptr;
  delete g_lpDD;
  g_lpDD = nullptr;
}

void CJoinwellApp::RunWizard() {
  {
    CJoinwellDialog terms;
    if (!terms.CreatePage(IDD_JW_TERMS) || terms.DoModal() != IDOK || g_bAppQuit) return;
  }
  CJoinwellDlg page;
  if (!page.Create()) return;
  m_pMainPage = &page;
  m_Instance.SetRaisable(true);  // the page's window is the one a second start brings forward
  page.DoModal();
  m_Instance.SetRaisable(false);
  m_pMainPage = nullptr;
}

CJoinwellApp::KeySet CJoinwellApp::KeysDown() {
  KeySet down;
  if (plat::InputBackend* keys = plat::GetInputBackend())
    for (std::size_t vk = 1; vk < down.size(); ++vk) down[vk] = keys->IsVkDown(static_cast<int>(vk));
  return down;
}

void CJoinwellApp::HoldBackKeysPressedSince(const KeySet& before) {
  if (g_pRunningJoinwell) g_pRunningJoinwell->m_HeldBack |= KeysDown() & ~before;
}

bool CJoinwellApp::HoldsBack(const plat::QueuedMessage& msg) {
  if (msg.wParam >= m_HeldBack.size() || !m_HeldBack[msg.wParam]) return false;
  if (msg.message == WM_KEYUP) m_HeldBack[msg.wParam] = false;
  return true;
}

// A key whose release came by another way than a key message is let go as well.
void CJoinwellApp::ForgetReleasedKeys() {
  if (m_HeldBack.any()) m_HeldBack &= KeysDown();
}

void CJoinwellApp::IdleFrame() {
  if (g_pRunningJoinwell) g_pRunningJoinwell->Frame();
}

// The frame's time is taken first, so that a timer due by then (the manager's
// connect timer) has run before the dialogs count the same time on theirs.
void CJoinwellApp::Frame() {
  if (m_FrameHook) m_FrameHook();
  const int elapsed = std::min(static_cast<int>(FramePace(kJwMinFrameMs)), kJwMaxFrameMs);
  if (plat::Presenter* screen = g_lpDD ? g_lpDD->GetPresenter() : nullptr) {
    const plat::WindowEvents ev = screen->PumpEvents();
    if (ev.closed) g_bAppQuit = 1;  // the close box: every dialog ends and so does the program
  }
  plat::ImeMessage ime;
  while (plat::PopImeMessage(ime)) {
    if (ime.message != WM_CHAR) {
      plat::DefImeProcessing(ime);
      continue;
    }
    if (m_HeldBack.any()) continue;  // typed while a key held back from a closed box is down
    UINT ch = static_cast<UINT>(ime.wParam), repeat = 1, flags = 0;
    if (g_pFocusWnd && g_pFocusWnd->GetType() == WNDTYPE_TEXTEDITER) g_pFocusWnd->OnChar(&ch, &repeat, &flags);
  }
  plat::RunDueTimers();
  DispatchPosted();
  ForgetReleasedKeys();
  if (g_bAppQuit) return;
  g_DialogList.RunFrame(elapsed);
  ++m_nFrames;
  if (m_Options.headless && m_Options.frames >= 0 && m_nFrames >= m_Options.frames) g_bAppQuit = 1;
}

void CJoinwellApp::DispatchPosted() {
  plat::QueuedMessage msg;
  while (!g_bAppQuit && plat::MainThreadQueue().Peek(msg)) {
    if (msg.message == WM_QUIT) {
      g_bAppQuit = 1;
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      // The only way keys reach a focused field: the keyboard device leaves them to it.
      if (!HoldsBack(msg)) g_KeyboardMessage.OnPostedKey(msg.message, msg.wParam, msg.lParam);
    } else if (msg.message == MSG_NET) {
      if (m_pMainPage && msg.hwnd == m_pMainPage->Handle())
        m_pMainPage->OnNetMessage(msg.wParam, msg.lParam);
      else
        FreeNetDelivery(msg.wParam, msg.lParam);
    }
  }
}

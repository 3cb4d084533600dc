#include "engine/BaseInput.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/DXTextEditer.h"
#include "engine/DialogList.h"
#include "engine/DibBmp.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/IME.h"
#include "engine/RunLog.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/System.h"

C_BaseInput* g_pInput = nullptr;
CKeyboardMessage g_KeyboardMessage;

using plat::InputDevice;

namespace {

constexpr int kDoubleClickDistance = 3;
constexpr int kForgottenClick = -10;  // a position no click is near

bool FocusIsEditor() { return g_pFocusWnd && g_pFocusWnd->GetType() == WNDTYPE_TEXTEDITER; }

// The poll's records end with the first of these; the rest wait for the next poll.
bool IsButtonEvent(const DIDEVICEOBJECTDATA& r) { return r.dwOfs == DIMOFS_BUTTON0 || r.dwOfs == DIMOFS_BUTTON1; }
// Every key record is an event, but while a text editor has the focus: the window's
// key messages carry the keys then, and the records are not the windows' events.
bool IsKeyEvent(const DIDEVICEOBJECTDATA&) { return !FocusIsEditor(); }

// A button or key that the poll's last record presses and whose release waits for
// the next poll is held in this poll: pressed and released within a frame, it is
// down for one frame and up in the next. state[i] belongs to offset first + i.
void HoldUntilTheRelease(const DIDEVICEOBJECTDATA* records, DWORD count, const DIDEVICEOBJECTDATA* held,
                         DWORD heldCount, BYTE* state, DWORD first, DWORD size) {
  if (count == 0) return;
  const DIDEVICEOBJECTDATA& last = records[count - 1];
  if (!(last.dwData & 0x80) || last.dwOfs < first || last.dwOfs - first >= size) return;
  const DIDEVICEOBJECTDATA* end = held + heldCount;
  const DIDEVICEOBJECTDATA* next =
      std::find_if(held, end, [&](const DIDEVICEOBJECTDATA& r) { return r.dwOfs == last.dwOfs; });
  if (next != end && !(next->dwData & 0x80)) state[last.dwOfs - first] = 0x80;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

C_BaseInput::C_BaseInput() { g_pInputSeam = this; }

C_BaseInput::~C_BaseInput() {
  Unacquire();
  m_pCursorWnd = nullptr;
  delete m_pCursorBack;
  if (g_pInputSeam == this) g_pInputSeam = nullptr;
}

BOOL C_BaseInput::Create(BOOL bMouse, BOOL bKeyboard) {
  if (m_bCreated) return m_lpDI != nullptr;
  m_bCreated = true;
  SetDevices(bMouse, bKeyboard);
  m_lpDI = plat::GetInputBackend();
  if (m_lpDI == nullptr) {
    OutputDebugStringA("DirectInputCreateEx error\n");
    return FALSE;
  }
  m_lpMouse = TRUE;
  m_lpDI->Acquire(InputDevice::Mouse);
  SetMousePos((g_rcScreen.left + g_rcScreen.right) / 2, (g_rcScreen.top + g_rcScreen.bottom) / 2);
  m_lpKeyboard = TRUE;
  m_lpDI->Acquire(InputDevice::Keyboard);
  return TRUE;
}

BOOL C_BaseInput::IsComposing() {
  CIME* ime = CIME::Instance();
  return ime != nullptr && ime->IsComposing();
}

BOOL C_BaseInput::IsMultiLineEditor(C_BaseWnd* editor) {
  const auto* e = dynamic_cast<const C_DXTextEditer*>(editor);
  return e != nullptr && !e->IsSingleLine();
}

void C_BaseInput::SetDevices(BOOL bMouse, BOOL bKeyboard) {
  m_bUseMouse = bMouse;
  m_bUseKeyboard = bKeyboard;
}

void C_BaseInput::Acquire() {
  if (m_lpDI && m_lpMouse) m_lpDI->Acquire(InputDevice::Mouse);
  if (m_lpDI && m_lpKeyboard) m_lpDI->Acquire(InputDevice::Keyboard);
}

void C_BaseInput::Unacquire() {
  if (m_lpDI && m_lpMouse) m_lpDI->Unacquire(InputDevice::Mouse);
  if (m_lpDI && m_lpKeyboard) m_lpDI->Unacquire(InputDevice::Keyboard);
}

// ---------------------------------------------------------------------------
// The poll

const DIDEVICEOBJECTDATA* C_BaseInput::LastMouseRecord() const {
  return m_nMouseRecords ? &m_MouseData[m_nMouseRecords - 1] : nullptr;
}

const DIDEVICEOBJECTDATA* C_BaseInput::LastKeyRecord() const {
  return m_bUseKeyboard && m_nKeyRecords ? &m_KeyData[m_nKeyRecords - 1] : nullptr;
}

// The records held over from the last poll, then what the device has, 16 at most in
// all; the poll's records end with the first event among them and the rest are held
// over again. A failed read (a device that lost its input drops its buffer) drops
// the held records too.
HRESULT C_BaseInput::ReadRecords(InputDevice device, DIDEVICEOBJECTDATA* records, DWORD* count, HeldRecords& held,
                                 EventTest isEvent) {
  std::copy_n(held.data, held.count, records);
  DWORD n = plat::INPUT_BUFFER_RECORDS - held.count;
  const HRESULT hr = m_lpDI->GetDeviceData(device, records + held.count, &n);
  if (FAILED(hr)) {
    held.count = 0;
    *count = 0;
    return hr;
  }
  n = DropReleasesHeldBeforeRun(device, records + held.count, n);
  const DWORD total = held.count + n;
  DWORD taken = 0;
  while (taken < total && !isEvent(records[taken])) ++taken;
  taken = std::min(taken + 1, total);
  held.count = total - taken;
  std::copy_n(records + taken, held.count, held.data);
  *count = taken;
  return hr;
}

// While polling is off no screen takes input (a change of scene runs): what the
// devices report meanwhile is read and dropped, so that a key or click given to
// the passing scene does not act on the screen that comes after it.
void C_BaseInput::DropRecords() {
  m_HeldMouse.count = m_HeldKeys.count = 0;
  if (m_lpDI == nullptr) return;
  for (const InputDevice device : {InputDevice::Mouse, InputDevice::Keyboard}) {
    if (device == InputDevice::Mouse ? !m_lpMouse : !m_lpKeyboard) continue;
    DIDEVICEOBJECTDATA records[plat::INPUT_BUFFER_RECORDS];
    DWORD n = plat::INPUT_BUFFER_RECORDS;
    while (SUCCEEDED(m_lpDI->GetDeviceData(device, records, &n)) && n > 0) n = plat::INPUT_BUFFER_RECORDS;
  }
}

// ---------------------------------------------------------------------------
// Modal runs

// A box ends on a key or a click given while it is shown. What was given before it
// opened (while the main thread was busy, say, the records piling up) would
// otherwise reach it in its first frame and end it before it is ever drawn: it is
// dropped, from the devices' buffers, the window system's queue and the window's
// key messages alike; posts of other threads in the message queue stay. A key or
// button held at the opening is held on: its release, which the run did not see
// begin, does not reach the run's windows either.
void C_BaseInput::BeginModalInput() {
  if (m_lpDI) m_lpDI->GatherWaitingInput();
  DropRecords();
  m_nMouseRecords = m_nKeyRecords = 0;
  m_bDblClick = FALSE;
  g_KeyboardMessage.m_nState = 0;
  for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) plat::MainThreadQueue().TakeAll(message);
  HeldBeforeRun held;
  if (m_lpDI && m_lpKeyboard) {
    BYTE keys[256] = {};
    if (m_lpDI->GetKeyboardState(keys))
      for (std::size_t k = 0; k < HeldBeforeRun::kKeys; ++k) held.keys[k] = (keys[k] & 0x80) != 0;
  }
  // The mouse state's movement is read by nobody: taking it here loses nothing.
  if (m_lpDI && m_lpMouse && m_lpDI->GetMouseState(m_MouseState))
    for (std::size_t b = 0; b < HeldBeforeRun::kButtons; ++b)
      held.buttons[b] = (m_MouseState.rgbButtons[b] & 0x80) != 0;
  m_HeldBeforeRuns.push_back(held);
}

void C_BaseInput::EndModalInput() {
  if (!m_HeldBeforeRuns.empty()) m_HeldBeforeRuns.pop_back();
}

// A press ends the hold for every run; a release is dropped when the innermost run
// saw its key or button held as it opened.
BOOL C_BaseInput::TakeHeldBeforeRun(bool bButton, int index, BOOL bDown) {
  const std::size_t size = bButton ? HeldBeforeRun::kButtons : HeldBeforeRun::kKeys;
  if (m_HeldBeforeRuns.empty() || index < 0 || static_cast<std::size_t>(index) >= size) return FALSE;
  const auto i = static_cast<std::size_t>(index);
  const HeldBeforeRun& innermost = m_HeldBeforeRuns.back();
  const bool dropped = !bDown && (bButton ? innermost.buttons.test(i) : innermost.keys.test(i));
  if (bDown || dropped)
    for (HeldBeforeRun& run : m_HeldBeforeRuns) {
      if (bButton)
        run.buttons.reset(i);
      else
        run.keys.reset(i);
    }
  return dropped ? TRUE : FALSE;
}

DWORD C_BaseInput::DropReleasesHeldBeforeRun(InputDevice device, DIDEVICEOBJECTDATA* records, DWORD n) {
  if (m_HeldBeforeRuns.empty()) return n;
  const bool mouse = device == InputDevice::Mouse;
  DIDEVICEOBJECTDATA* kept = std::remove_if(records, records + n, [&](const DIDEVICEOBJECTDATA& r) {
    if (mouse && (r.dwOfs < DIMOFS_BUTTON0 || r.dwOfs > plat::MOUSE_OFS_BUTTON3)) return false;
    const int index = static_cast<int>(mouse ? r.dwOfs - DIMOFS_BUTTON0 : r.dwOfs);
    return TakeHeldBeforeRun(mouse, index, (r.dwData & 0x80) != 0) != FALSE;
  });
  return static_cast<DWORD>(kept - records);
}

// ---------------------------------------------------------------------------
// The double click belongs to the press the poll before read: it is seen one frame
// late, and it is near the click before when the two presses are, wherever the
// pointer has gone since.
void C_BaseInput::CheckDoubleClick(DWORD now) {
  const DIDEVICEOBJECTDATA* last = LastMouseRecord();
  if (!last || last->dwOfs != DIMOFS_BUTTON0 || !(last->dwData & 0x80)) {
    m_bDblClick = FALSE;
    return;
  }
  m_bDblClick = now - m_dwLastClick < m_dwDblClickTime &&
                std::abs(m_ptCursor.x - m_ptLastClick.x) < kDoubleClickDistance &&
                std::abs(m_ptCursor.y - m_ptLastClick.y) < kDoubleClickDistance;
  m_dwLastClick = now;
  m_ptLastClick = m_ptCursor;
  if (m_bDblClick) m_ptLastClick.x = kForgottenClick;  // a third click starts a new pair
}

// The part of the cursor picture on the screen and where it lies there.
void C_BaseInput::RecalcCursorRects() {
  const int left = m_ptCursor.x - m_ptHotSpot.x, top = m_ptCursor.y - m_ptHotSpot.y;
  RECT src{0, 0, m_szCursor.cx, m_szCursor.cy};
  RECT dst{left, top, left + m_szCursor.cx, top + m_szCursor.cy};
  if (dst.left < g_rcScreen.left) {
    src.left += g_rcScreen.left - dst.left;
    dst.left = g_rcScreen.left;
  }
  if (dst.top < g_rcScreen.top) {
    src.top += g_rcScreen.top - dst.top;
    dst.top = g_rcScreen.top;
  }
  dst.right = std::min<LONG>(dst.right, g_rcScreen.right);
  dst.bottom = std::min<LONG>(dst.bottom, g_rcScreen.bottom);
  src.right = src.left + (dst.right - dst.left);
  src.bottom = src.top + (dst.bottom - dst.top);
  if (dst.right <= dst.left || dst.bottom <= dst.top) {
    SetRectEmpty(&dst);
    SetRectEmpty(&src);
  }
  m_rcCursorDst = dst;
  m_rcCursorSrc = src;
}

void C_BaseInput::PlaceCursor(POINT p) {
  m_ptCursor.x = std::clamp<LONG>(p.x, g_rcScreen.left, g_rcScreen.right);
  m_ptCursor.y = std::clamp<LONG>(p.y, g_rcScreen.top, g_rcScreen.bottom);
  RecalcCursorRects();
  if (m_pCursorWnd) m_pCursorWnd->MoveTo(m_ptCursor.x - m_ptHotSpot.x, m_ptCursor.y - m_ptHotSpot.y, FALSE);
}

void C_BaseInput::Poll() {
  if (!m_bEnabled) {
    m_nMouseRecords = m_nKeyRecords = 0;
    m_MouseState.rgbButtons[0] = m_MouseState.rgbButtons[1] = m_MouseState.rgbButtons[2] = 0;
    DropRecords();
    return;
  }
  if (m_lpDI == nullptr) return;
  const DWORD now = plat::GetTickCount();
  if (m_bUseMouse && m_lpMouse) {
    if (!m_lpDI->GetMouseState(m_MouseState)) {
      m_lpDI->Acquire(InputDevice::Mouse);
      m_nMouseRecords = m_nKeyRecords = 0;
      m_HeldMouse.count = 0;
      return;  // the keyboard is not read in this poll either
    }
    // The press the last poll read is where it came: the cursor has not moved on yet.
    CheckDoubleClick(now);
    PlaceCursor(m_lpDI->GetCursorPos());
    for (int attempt = 0;; ++attempt) {
      const HRESULT hr = ReadRecords(InputDevice::Mouse, m_MouseData, &m_nMouseRecords, m_HeldMouse, IsButtonEvent);
      if (hr != plat::DIERR_INPUTLOST || attempt == 2) break;
      Acquire();
      m_nKeyRecords = 0;
    }
    // Records held over for the next poll (the pointer's moves after a press among
    // them) have not happened yet for the windows: the poll's event counts where
    // the pointer stood at it, not where it has gone since.
    if (m_HeldMouse.count > 0 && m_nMouseRecords > 0) PlaceCursor(m_MouseData[m_nMouseRecords - 1].ptCursor);
    HoldUntilTheRelease(m_MouseData, m_nMouseRecords, m_HeldMouse.data, m_HeldMouse.count, m_MouseState.rgbButtons,
                        DIMOFS_BUTTON0, std::size(m_MouseState.rgbButtons));
  }
  if (m_bUseKeyboard && m_lpKeyboard) {
    if (!m_lpDI->GetKeyboardState(m_KeyState)) {
      m_lpDI->Acquire(InputDevice::Keyboard);
      m_nKeyRecords = 0;
      m_HeldKeys.count = 0;
      return;
    }
    if (FAILED(ReadRecords(InputDevice::Keyboard, m_KeyData, &m_nKeyRecords, m_HeldKeys, IsKeyEvent))) Acquire();
    HoldUntilTheRelease(m_KeyData, m_nKeyRecords, m_HeldKeys.data, m_HeldKeys.count, m_KeyState, 0,
                        std::size(m_KeyState));
  }
}

// ---------------------------------------------------------------------------
// Queries

BOOL C_BaseInput::IsLButtonDownEvent() {
  const DIDEVICEOBJECTDATA* r = LastMouseRecord();
  return r && r->dwOfs == DIMOFS_BUTTON0 && (r->dwData & 0x80);
}

BOOL C_BaseInput::IsLButtonUpEvent() {
  const DIDEVICEOBJECTDATA* r = LastMouseRecord();
  return r && r->dwOfs == DIMOFS_BUTTON0 && !(r->dwData & 0x80);
}

BOOL C_BaseInput::IsRButtonDownEvent() {
  const DIDEVICEOBJECTDATA* r = LastMouseRecord();
  return r && r->dwOfs == DIMOFS_BUTTON1 && (r->dwData & 0x80);
}

BOOL C_BaseInput::IsRButtonUpEvent() {
  const DIDEVICEOBJECTDATA* r = LastMouseRecord();
  return r && r->dwOfs == DIMOFS_BUTTON1 && !(r->dwData & 0x80);
}

BOOL C_BaseInput::IsKeyPressed(int key) {
  const DIDEVICEOBJECTDATA* r = LastKeyRecord();
  return r && (r->dwData & 0x80) && r->dwOfs == static_cast<DWORD>(key);
}

int C_BaseInput::GetPressedKey() {
  const DIDEVICEOBJECTDATA* r = LastKeyRecord();
  return r && (r->dwData & 0x80) ? static_cast<int>(r->dwOfs) : 0;
}

BOOL C_BaseInput::TakeKeyRelease(int key) {
  DIDEVICEOBJECTDATA* r = m_bUseKeyboard && m_nKeyRecords ? &m_KeyData[m_nKeyRecords - 1] : nullptr;
  if (!r || (r->dwData & 0x80) || r->dwOfs != static_cast<DWORD>(key)) return FALSE;
  r->dwOfs = 0;
  return TRUE;
}

int C_BaseInput::ReadKeyEvent(int* pKey, int* pSequence) {
  const DIDEVICEOBJECTDATA* r = m_lpKeyboard ? LastKeyRecord() : nullptr;
  if (!r) return 0;
  if (pKey) *pKey = static_cast<int>(r->dwOfs);
  if (pSequence) *pSequence = static_cast<int>(r->dwSequence);
  return (r->dwData & 0x80) ? 1 : 2;
}

BOOL C_BaseInput::IsKeyDown(int key) {
  return m_bUseKeyboard && key >= 0 && key < 256 && (m_KeyState[key] & 0x80) != 0;
}

int C_BaseInput::GetKeyEvent(UINT* pKey, UINT* pRepeat) {
  if (pKey) *pKey = g_KeyboardMessage.m_nKey;
  if (pRepeat) *pRepeat = g_KeyboardMessage.m_nRepeat;
  return g_KeyboardMessage.m_nState;
}

void C_BaseInput::PollAndTakeKey() { g_KeyboardMessage.Update(); }

// ---------------------------------------------------------------------------
// The cursor

void C_BaseInput::SetMousePos(int x, int y) {
  m_ptCursor = POINT{x, y};
  if (m_lpDI) m_lpDI->SetCursorPos(x, y);
}

void C_BaseInput::SetMouseSpeed(int speed) {
  if (speed == 0) speed = m_lpDI ? m_lpDI->GetSystemMouseSpeed() : 10;
  if (speed == 0) speed = 10;
  m_nMouseSpeed = std::clamp(speed, 5, 20);
}

void C_BaseInput::ShowMouse(BOOL bShow) {
  m_bShowCursor = bShow;
  SetRectEmpty(&m_rcOldDst);  // the next frame draws the cursor afresh
  SetRectEmpty(&m_rcOldSrc);
}

BOOL C_BaseInput::SetMouseShape(C_BaseWnd* shape, const POINT* hotspot) {
  Create(TRUE, TRUE);
  m_pCursorWnd = shape;
  if (shape == nullptr) return TRUE;
  shape->MoveTo(m_ptCursor.x, m_ptCursor.y, FALSE);
  const SIZE size = shape->GetSize();
  AddDirtyRect(&m_rcCursorDst);
  m_szCursor = size;
  m_ptHotSpot = hotspot ? *hotspot : POINT{0, 0};
  RecalcCursorRects();
  AddDirtyRect(&m_rcCursorDst);
  SetRectEmpty(&m_rcOldDst);
  SetRectEmpty(&m_rcOldSrc);
  if (m_pCursorBack == nullptr) m_pCursorBack = new C_DibBmp;
  return m_pCursorBack->CreateSurface(size.cx, size.cy) ? TRUE : FALSE;
}

// Puts back what the previous frame's cursor covered, where the screens did not
// just redraw it themselves.
void C_BaseInput::RestoreBackground() {
  plat::Surface* back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  plat::Surface* saved = m_pCursorBack ? m_pCursorBack->GetSurface() : nullptr;
  if (!back || !saved) return;
  auto restore = [&](const RECT& s) {
    if (s.right <= s.left || s.bottom <= s.top) return;
    RECT from{s.left - m_rcOldDst.left + m_rcOldSrc.left, s.top - m_rcOldDst.top + m_rcOldSrc.top, 0, 0};
    from.right = from.left + (s.right - s.left);
    from.bottom = from.top + (s.bottom - s.top);
    if (!plat::Blit(*back, s.left, s.top, *saved, from)) DXTrace("C_BaseInput::DrawMouseShape", DDERR_GENERIC);
  };
  RECT in{};
  if (!IntersectRect(&in, &m_rcOldDst, &g_rcDirty)) {
    restore(m_rcOldDst);
    return;
  }
  const RECT& o = m_rcOldDst;
  restore(RECT{o.left, o.top, in.left, o.bottom});
  restore(RECT{in.right, o.top, o.right, o.bottom});
  restore(RECT{in.left, o.top, in.right, in.top});
  restore(RECT{in.left, in.bottom, in.right, o.bottom});
}

void C_BaseInput::SaveBackground() {
  plat::Surface* back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  plat::Surface* saved = m_pCursorBack ? m_pCursorBack->GetSurface() : nullptr;
  if (back && saved && !IsRectEmpty(&m_rcCursorDst))
    plat::Blit(*saved, m_rcCursorSrc.left, m_rcCursorSrc.top, *back, m_rcCursorDst);
}

BOOL C_BaseInput::DrawMouseShape(int* pElapsedMs) {
  if (!m_bShowCursor || m_pCursorWnd == nullptr) return TRUE;
  const bool inside = IsRectEmpty(&m_rcOldDst) || Contains(g_rcDirty, m_rcOldDst);
  if (!inside) RestoreBackground();
  m_pCursorWnd->Update(pElapsedMs);
  SaveBackground();
  if (!inside) AddDirtyRect(&m_rcOldDst);
  m_rcOldDst = m_rcCursorDst;
  m_rcOldSrc = m_rcCursorSrc;
  if (IsRectEmpty(&m_rcCursorSrc)) return TRUE;
  AddDirtyRect(&m_rcCursorDst);
  const int result = m_pCursorWnd->Draw();
  if (result != 0) {
    DXTrace("C_BaseInput::DrawMouseShape", result);
    return FALSE;
  }
  return TRUE;
}

BOOL C_BaseInput::DrawMouseDirect() {
  plat::Surface* saved = m_pCursorBack ? m_pCursorBack->GetSurface() : nullptr;
  plat::Presenter* screen = g_lpDD ? g_lpDD->GetPresenter() : nullptr;
  if (!m_pCursorWnd || !saved || !screen || IsRectEmpty(&m_rcCursorSrc)) return FALSE;
  const int w = RectWidth(m_rcCursorSrc), h = RectHeight(m_rcCursorSrc);
  plat::Surface frame(w, h, saved->Format());
  plat::Blit(frame, 0, 0, *saved, m_rcCursorSrc);
  m_pCursorWnd->DrawTo(&frame, -m_rcCursorSrc.left, -m_rcCursorSrc.top);
  return screen->Present(frame, m_rcCursorDst, RECT{0, 0, w, h}) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// CKeyboardMessage

BOOL CKeyboardMessage::IsKeyDown(int key) {
  if (g_pInput && g_pInput->IsKeyboardInUse()) return g_pInput->IsKeyDown(key);
  plat::InputBackend* backend = plat::GetInputBackend();
  const int vk = plat::ScanCodeToVk(key);
  return backend && vk && backend->IsVkDown(vk);
}

BOOL CKeyboardMessage::Update() {
  if (g_pInput) g_pInput->Poll();
  if (!g_pInput || !g_pInput->IsKeyboardInUse()) return m_nState != 0;
  if (FocusIsEditor()) {
    // The window's key messages carry the keys while an editor has the focus: the
    // key event read before it took the focus (a key that gave it the focus) was
    // the windows' in the frame after its poll, and is not theirs again. The poll
    // took the records of the presses the editor was given as no events.
    m_nState = 0;
    m_nOwedPresses = 0;
    return FALSE;
  }
  int key = 0, sequence = 0;
  m_nState = g_pInput->ReadKeyEvent(&key, &sequence);
  m_nKey = static_cast<UINT>(key);
  m_nRepeat = static_cast<UINT>(sequence);
  if (m_nState == 1 && m_nOwedPresses > 0) {
    // The device reports presses in the order the messages came: the next press is
    // the first one owed, or that record was lost and none of them will come.
    const bool owed = m_anOwedPress[0] == m_nKey;
    if (owed) {
      std::copy(m_anOwedPress + 1, m_anOwedPress + m_nOwedPresses, m_anOwedPress);
      --m_nOwedPresses;
      m_nState = 0;
    } else {
      m_nOwedPresses = 0;
    }
  } else if (m_nState == 0) {
    m_nOwedPresses = 0;  // the poll brought no key: their records were dropped
  }
  return m_nState != 0;
}

BOOL CKeyboardMessage::OnKeyMessage(UINT vk, UINT repeat, UINT flags, BOOL bDown) {
  const bool keyboardInUse = g_pInput && g_pInput->IsKeyboardInUse();
  const bool editor = FocusIsEditor();
  if (keyboardInUse && !editor) return FALSE;  // the devices deliver the key
  const int scanCode = plat::VkToScanCode(static_cast<int>(vk));
  // Without the keyboard device the key messages are the keys: a release of a key
  // held since before the modal run opened is not the run's. (With the device its
  // records are the ones that count.)
  if (!keyboardInUse && g_pInput && g_pInput->TakeReleaseHeldBeforeRun(scanCode, bDown)) return FALSE;
  m_nKey = static_cast<UINT>(scanCode);
  m_nRepeat = repeat;
  m_nState = bDown ? 1 : 2;
  if (editor && keyboardInUse && bDown) {
    if (m_nOwedPresses == kOwedMost) m_nOwedPresses = 0;  // none of them came
    m_anOwedPress[m_nOwedPresses++] = m_nKey;
  }
  auto deliver = [&](C_BaseWnd* wnd) {
    UINT f = flags;
    if (bDown)
      wnd->OnKeyDown(&m_nKey, &m_nRepeat, &f);
    else
      wnd->OnKeyUp(&m_nKey, &m_nRepeat, &f);
  };
  if (editor) deliver(g_pFocusWnd);
  if (!keyboardInUse)
    if (C_BaseWnd* top = g_DialogList.GetTop()) deliver(top);
  m_nState = 0;
  return FALSE;
}

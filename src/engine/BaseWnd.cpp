/*
 * Gives a window its base behaviour: position and size, focus, repaint requests, input and
 * messages to another window. Input arrives in two ways: WindowProc unpacks a message's
 * parameters, while ProcessMouse and ProcessKeyboard ask g_pInputSeam for the frame's event; both
 * end in the On handlers, which do nothing here. The shared g_pFocusWnd helps decide whether a key
 * event reaches a window. Outgoing messages call the receiver's WindowProc at once or go into
 * g_MessageBuffer.
 */
#include "engine/BaseWnd.h"

#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/InputSeam.h"
#include "engine/MessageBuffer.h"
#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"

C_BaseWnd* g_pFocusWnd = nullptr;
C_InputSeam* g_pInputSeam = nullptr;

namespace {

// The keys that let Enter past a focused multi-line editor.
constexpr int kEnterModifiers[] = {DIK_LCONTROL, DIK_RCONTROL, DIK_LMENU, DIK_RMENU, DIK_LWIN, DIK_RWIN, DIK_APPS};

// The casts to SHORT keep the sign, so points left of or above the origin survive: 0x0005FFFE
// gives x = -2, y = 5.
POINT PointFromLParam(LPARAM l) {
  return POINT{(LONG)(SHORT)LOWORD((std::uintptr_t)l), (LONG)(SHORT)HIWORD((std::uintptr_t)l)};
}

// Reads g_pInputSeam without a null test; ProcessKeyboard, its caller, has made that test.
bool EnterModifierHeld() {
  for (int key : kEnterModifiers)
    if (g_pInputSeam->IsKeyDown(key)) return true;
  return false;
}

}  // namespace

C_BaseWnd::C_BaseWnd() = default;
C_BaseWnd::~C_BaseWnd() { ForgetWindow(this); }

void ForgetWindow(C_BaseWnd* wnd) {
  C_WndWatch::Forget(wnd);
  // The focus goes without OnKillFocus: when the destructor calls this, the derived part of the
  // window is already gone.
  if (g_pFocusWnd == wnd) g_pFocusWnd = nullptr;
  if (g_ppHotButton && *g_ppHotButton == wnd) *g_ppHotButton = nullptr;
  if (g_pMusicPlayer == wnd) g_pMusicPlayer = nullptr;
  if (g_pInputSeam) g_pInputSeam->ForgetWindow(wnd);
  C_DXDialog::ForgetSavedFocus(wnd);
  ForgetDropList(wnd);
  // Windows of static storage may outlive the queue at the program's end.
  if (C_MessageBuffer::IsAlive()) g_MessageBuffer.ForgetWindow(wnd);
}

void C_BaseWnd::SetID(int id) { m_nID = id; }
void C_BaseWnd::SetArea(const RECT*) {}
BOOL C_BaseWnd::SetSrcRect(const RECT*, BOOL, BOOL) { return 1; }
void C_BaseWnd::OnChar(UINT*, UINT*, UINT*) {}

// Size and visibility stay as they were; SetSize and Show change them.
BOOL C_BaseWnd::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_nID = id;
  MoveTo(x, y, FALSE);
  SetNotifyWnd(notify);
  return 1;
}

void C_BaseWnd::SetFocus(BOOL bFocus) {
  if (bFocus) {
    if (g_pFocusWnd == this) return;
    if (C_BaseWnd* old = g_pFocusWnd) {
      old->OnKillFocus();
      old->Invalidate();
    }
    // g_pFocusWnd changes only after both handlers, so IsFocus() is still FALSE for this window
    // inside OnSetFocus.
    OnSetFocus();
    g_pFocusWnd = this;
    Invalidate();
  } else if (g_pFocusWnd == this) {
    OnKillFocus();
    g_pFocusWnd = nullptr;
    Invalidate();
  }
}

void C_BaseWnd::Show(BOOL bShow) {
  // Compares truth values, so 2 and 1 both count as shown and cause no repaint.
  if ((bShow != 0) == (m_bVisible != 0)) return;
  Invalidate();
  m_bVisible = bShow;
}

BOOL C_BaseWnd::MoveTo(int x, int y, BOOL) {
  m_nX = x;
  m_nY = y;
  return 1;
}

// Rebuilds m_rcWnd from the present position: at (10, 20) a size of 100 by 50 gives {10, 20, 110,
// 70}.
void C_BaseWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  m_rcWnd = RECT{m_nX, m_nY, m_nX + width, m_nY + height};
}

SIZE C_BaseWnd::GetSize() { return SIZE{m_nWidth, m_nHeight}; }

void C_BaseWnd::Invalidate() { AddDirtyRect(IsRectEmpty(&m_rcWnd) ? nullptr : &m_rcWnd); }

C_BaseWnd* C_BaseWnd::SetNotifyWnd(C_BaseWnd* wnd) {
  C_BaseWnd* old = m_pNotifyWnd;
  m_pNotifyWnd = wnd;
  return old;
}

// Handlers work on local copies. Only the key or the mouse flags are written back to *pW; changes
// to the repeat count or the point are lost. A message handled in neither switch returns 0.
BOOL C_BaseWnd::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  const std::uintptr_t l = (std::uintptr_t)*pL;
  switch (*pMsg) {
    case WM_KEYDOWN: {
      // Both words are sign-extended: a high word of 0xC01D reaches the handler as 0xFFFFC01D.
      UINT repeat = (UINT)(int)(SHORT)LOWORD(l), flags = (UINT)(int)(SHORT)HIWORD(l);
      UINT key = (UINT)*pW;
      OnKeyDown(&key, &repeat, &flags);
      *pW = key;
      return 1;
    }
    case WM_COMMAND:
      OnCommand(pW, pL);
      return 1;
    case WM_TIMER: {
      UINT id = LOWORD(*pW);
      OnTimer(&id);
      return 1;
    }
    case WM_HSCROLL:
      OnHScroll(LOWORD(*pW), HIWORD(*pW), *pL);
      return 1;
    default:
      break;
  }
  POINT pt = PointFromLParam(*pL);
  UINT flags = (UINT)*pW;
  switch (*pMsg) {
    case WM_MOUSEMOVE: OnMouseMove(&flags, &pt); break;
    case WM_LBUTTONDOWN: OnLButtonDown(&flags, &pt); break;
    case WM_LBUTTONUP: OnLButtonUp(&flags, &pt); break;
    case WM_RBUTTONDOWN: OnRButtonDown(&flags, &pt); break;
    case WM_RBUTTONUP: OnRButtonUp(&flags, &pt); break;
    default: return 0;
  }
  *pW = flags;
  return 1;
}

void C_BaseWnd::Update(int*) {}

void C_BaseWnd::ProcessMouse() {
  if (!m_bVisible || !g_pInputSeam) return;
  // Must exist before ProcessKeyboard runs, since afterwards the window itself can't be asked
  // whether it still exists.
  const C_WndWatch watch(this);
  ProcessKeyboard();  // a key handler may delete the window
  if (watch.Gone() || MouseHeldByDropList()) return;
  UINT flags = 0;
  POINT pt = g_pInputSeam->GetCursorPos();
  C_InputSeam& in = *g_pInputSeam;
  // One mouse handler runs per call, the first match winning: a double click replaces
  // OnLButtonDown, and a frame without a button event calls OnMouseMove even if the cursor stood
  // still.
  if (in.IsDblClick())
    OnLButtonDblClk(&flags, &pt);
  else if (in.IsLButtonDownEvent())
    OnLButtonDown(&flags, &pt);
  else if (in.IsLButtonUpEvent())
    OnLButtonUp(&flags, &pt);
  else if (in.IsRButtonDownEvent())
    OnRButtonDown(&flags, &pt);
  else if (in.IsRButtonUpEvent())
    OnRButtonUp(&flags, &pt);
  else
    OnMouseMove(&flags, &pt);
}

int C_BaseWnd::Draw() { return 0; }
int C_BaseWnd::DrawTo(LPDIRECTDRAWSURFACE7, int, int) { return 0; }
void C_BaseWnd::OnKeyUp(UINT*, UINT*, UINT*) {}
void C_BaseWnd::OnKeyDown(UINT*, UINT*, UINT*) {}
void C_BaseWnd::OnLButtonDblClk(UINT*, POINT*) {}
void C_BaseWnd::OnRButtonDown(UINT*, POINT*) {}
void C_BaseWnd::OnRButtonUp(UINT*, POINT*) {}
void C_BaseWnd::OnLButtonDown(UINT*, POINT*) {}
void C_BaseWnd::OnLButtonUp(UINT*, POINT*) {}
void C_BaseWnd::OnMouseMove(UINT*, POINT*) {}
void C_BaseWnd::OnCommand(WPARAM*, LPARAM*) {}
void C_BaseWnd::OnTimer(UINT*) {}
void C_BaseWnd::OnHScroll(UINT, UINT, LPARAM) {}
void C_BaseWnd::OnSetFocus() {}
void C_BaseWnd::OnKillFocus() {}

void C_BaseWnd::ProcessKeyboard() {
  if (!m_bVisible || !g_pInputSeam) return;
  // flags stays 0 on this path, unlike for a WM_KEYDOWN through WindowProc.
  UINT key = 0, repeat = 0, flags = 0;
  const int kind = g_pInputSeam->GetKeyEvent(&key, &repeat);
  if (kind != 1 && kind != 2) return;
  C_BaseWnd* focus = g_pFocusWnd;
  // With a multi-line editor focused, other windows get neither the press nor the release of a
  // plain Enter, while the editor passes that test and can still get the release.
  const bool focusIsEditor = focus && focus->GetType() == WNDTYPE_TEXTEDITER;
  // A focused editor takes its key presses from the window's key messages
  // instead; its releases still reach it here.
  if (kind == 1 && focusIsEditor && focus == this) return;
  // Enter stays with a focused multi-line editor unless a modifier is held.
  if (focusIsEditor && focus != this && g_pInputSeam->IsMultiLineEditor(focus) && key == DIK_RETURN &&
      !EnterModifierHeld())
    return;
  if (g_pInputSeam->IsComposing()) return;
  if (kind == 1)
    OnKeyDown(&key, &repeat, &flags);
  else
    OnKeyUp(&key, &repeat, &flags);
}

// The receiver works on the caller's own variables, so it can answer through them as well as by
// the result.
int C_BaseWnd::SendNotify(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  return m_pNotifyWnd ? m_pNotifyWnd->WindowProc(pMsg, pW, pL) : 0;
}

void C_BaseWnd::PostNotify(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  g_MessageBuffer.Push(m_pNotifyWnd, this, *pMsg, *pW, *pL);
}

// Computed from the current position and size rather than m_rcWnd, so it follows MoveTo at once.
void C_BaseWnd::GetBounds(RECT* out) const { *out = RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight}; }

BOOL C_BaseWnd::IsFocus() const { return g_pFocusWnd == this; }

// The sender is ignored. A result of 0 means either no target or a message the target didn't
// handle.
int CallWndProc(C_BaseWnd* target, C_BaseWnd*, UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  return target ? target->WindowProc(pMsg, pW, pL) : 0;
}

void PostNotifyTo(C_BaseWnd* target, C_BaseWnd* sender, UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  g_MessageBuffer.Push(target, sender, *pMsg, *pW, *pL);
}

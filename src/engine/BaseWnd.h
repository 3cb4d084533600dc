// C_BaseWnd: the base of every object shown on the screen (widgets, containers,
// screens). Not a system window: the frame loop updates it, feeds it input and
// draws it into the back buffer. Coordinates are screen coordinates of the
// 800 by 600 display; a child's position is not relative to its container.
#pragma once

#include <atomic>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

// Type codes (m_nType) set by each widget's constructor.
enum : int {
  WNDTYPE_BASE = 0,
  WNDTYPE_BITMAP = 1,
  WNDTYPE_BUTTON = 2,
  WNDTYPE_DIALOG = 3,
  WNDTYPE_PLAYER = 4,
  WNDTYPE_STATICTEXT = 5,
  WNDTYPE_TEXTEDITER = 7,
  WNDTYPE_SCROLLBAR = 8,
  WNDTYPE_CHECKRADIO = 9,
  WNDTYPE_COMMOBOX = 10,
  WNDTYPE_LISTBOX = 11,
  WNDTYPE_LISTBOXEX = 12,
  WNDTYPE_LISTCTRL = 13,
  WNDTYPE_RADIOGROUP = 14,
  WNDTYPE_IMAGELIST = 21,
};

// Notifications of the engine's widgets (wParam carries the sender's id in its low word).
enum : UINT {
  MSG_BUTTON_HOVER = 1034,
  MSG_STATICTEXT_CLICK = 1039,
  MSG_SOUND_END = 1045,
  MSG_EDIT_ENTER = 1054,
  MSG_EDIT_CHANGE = 1055,
  MSG_SWITCH_SCREEN = 1074,
  MSG_IMAGELIST_EVENT = 1168,
  MSG_COMBO_SELECT = 1175,
  MSG_CHECKRADIO_CLICK = 1324,
  MSG_RADIOGROUP_SELECT = 1334,
  MSG_LISTBOXEX_RELEASE = 1524,
  MSG_LISTBOXEX_DBLCLK = 1525,
  MSG_LISTBOXEX_SELECT = 1526,
  MSG_LISTBOXEX_SCROLL = 1528,
  MSG_LISTBOX_SELECT = 1625,
  MSG_LISTBOX_ACTIVATE = 1626,
  MSG_LISTCTRL_CLICK = 1674,
  MSG_LISTCTRL_HOVER = 1675,
};

class C_BaseWnd {
 public:
  C_BaseWnd();

  // The 32 overridable operations, in their order. Destruction also clears every
  // global reference to the window (ForgetWindow).
  virtual ~C_BaseWnd();
  virtual void SetID(int id);
  virtual void SetArea(const RECT* area);
  virtual BOOL SetSrcRect(const RECT* source, BOOL bRedraw, BOOL bAtWindowPos);
  virtual void OnChar(UINT* pChar, UINT* pRepeat, UINT* pFlags);
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y);
  virtual void SetFocus(BOOL bFocus);
  virtual void Show(BOOL bShow);
  virtual BOOL MoveTo(int x, int y, BOOL bRedraw);
  virtual void SetSize(int width, int height);
  virtual SIZE GetSize();
  virtual void Invalidate();
  virtual C_BaseWnd* SetNotifyWnd(C_BaseWnd* wnd);
  virtual BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL);
  virtual void Update(int* pElapsedMs);
  virtual void ProcessMouse();
  virtual int Draw();
  virtual int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y);
  virtual void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags);
  virtual void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags);
  virtual void OnLButtonDblClk(UINT* pFlags, POINT* pPoint);
  virtual void OnRButtonDown(UINT* pFlags, POINT* pPoint);
  virtual void OnRButtonUp(UINT* pFlags, POINT* pPoint);
  virtual void OnLButtonDown(UINT* pFlags, POINT* pPoint);
  virtual void OnLButtonUp(UINT* pFlags, POINT* pPoint);
  virtual void OnMouseMove(UINT* pFlags, POINT* pPoint);
  virtual void OnCommand(WPARAM* pW, LPARAM* pL);
  virtual void OnTimer(UINT* pTimerID);
  virtual void OnHScroll(UINT nCode, UINT nPos, LPARAM lParam);
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  virtual void ProcessKeyboard();

  // Calls the notify window's WindowProc now; 0 without a notify window.
  int SendNotify(UINT* pMsg, WPARAM* pW, LPARAM* pL);
  // Queues {message, wParam, lParam, notify window, this} for the frame loop's
  // message step; queued even without a notify window; dropped when the queue is full.
  void PostNotify(UINT* pMsg, WPARAM* pW, LPARAM* pL);

  int GetType() const { return m_nType; }
  RECT* GetRect() { return &m_rcWnd; }
  void GetBounds(RECT* out) const;
  BOOL IsFocus() const;
  BOOL IsVisible() const { return m_bVisible; }
  int GetID() const { return m_nID; }
  C_BaseWnd* GetNotifyWnd() const { return m_pNotifyWnd; }
  int GetX() const { return m_nX; }
  int GetY() const { return m_nY; }

  int m_nID = 0;
  // Set when the window's picture or text is loaded; written by the background
  // loader thread and read by the main thread.
  std::atomic<int> m_bCreated{0};
  int m_nType = WNDTYPE_BASE;
  int m_bVisible = 1;
  int m_nX = 0, m_nY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  RECT m_rcWnd{};
  C_BaseWnd* m_pNotifyWnd = nullptr;

  C_BaseWnd(const C_BaseWnd&) = delete;
  C_BaseWnd& operator=(const C_BaseWnd&) = delete;
};

// The window with the keyboard focus, none at start.
extern C_BaseWnd* g_pFocusWnd;

// Clears every global reference to a window that is going away: the focus, the
// hot button, the cursor's shape, the music player, the focus a modal run will
// restore, and the queued notifications addressed to it (dropped) or sent by it
// (kept, without their sender). The base destructor calls it, so every widget
// and screen is covered.
void ForgetWindow(C_BaseWnd* wnd);

// SendNotify for any target (the sender is not used); 0 without a target.
int CallWndProc(C_BaseWnd* target, C_BaseWnd* sender, UINT* pMsg, WPARAM* pW, LPARAM* pL);
// PostNotify for any target.
void PostNotifyTo(C_BaseWnd* target, C_BaseWnd* sender, UINT* pMsg, WPARAM* pW, LPARAM* pL);

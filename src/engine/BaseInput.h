// C_BaseInput, the one object g_pInput: reads the mouse and the keyboard once per
// frame (at most 16 buffered records of each), keeps the records of the poll, the
// held keys and buttons, the cursor position and the double-click flag, and draws
// the software cursor (any window object) into the back buffer over a saved
// background. A poll's records end with its first button or key event; the
// records after it wait for the next poll, so that every press and release
// reaches the windows, each in a frame of its own, at the place where it happened.
// CKeyboardMessage, the one object g_KeyboardMessage, holds the key event the
// window tree dispatches in the coming frame. Key codes are DirectInput scan codes.
#pragma once

#include <bitset>
#include <vector>

#include "engine/BaseWnd.h"
#include "engine/InputSeam.h"
#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/WinTypes.h"

class C_DibBmp;

using DIDEVICEOBJECTDATA = plat::InputRecord;
using DIMOUSESTATE = plat::MouseState;
constexpr DWORD DIMOFS_X = plat::MOUSE_OFS_X, DIMOFS_Y = plat::MOUSE_OFS_Y, DIMOFS_Z = plat::MOUSE_OFS_Z;
constexpr DWORD DIMOFS_BUTTON0 = plat::MOUSE_OFS_BUTTON0, DIMOFS_BUTTON1 = plat::MOUSE_OFS_BUTTON1;

class C_BaseInput : public C_InputSeam {
 public:
  C_BaseInput();
  ~C_BaseInput() override;
  C_BaseInput(const C_BaseInput&) = delete;
  C_BaseInput& operator=(const C_BaseInput&) = delete;

  // Only the first call does anything: opens the devices of the platform's input
  // backend, acquires them and puts the system cursor at the centre of the screen.
  BOOL Create(BOOL bMouse, BOOL bKeyboard);
  void SetDevices(BOOL bMouse, BOOL bKeyboard);
  BOOL HasMouse() const { return m_bUseMouse; }
  BOOL HasKeyboard() const { return m_bUseKeyboard; }
  // The keyboard is read through its device: without one (no input backend) the
  // window's key messages carry the keys.
  BOOL IsKeyboardInUse() const { return m_bUseKeyboard && m_lpKeyboard; }
  void Poll();
  void Acquire();
  void Unacquire();
  // While polling is off the polls take no records: what the devices report then is dropped.
  void SetEnabled(BOOL bEnabled) { m_bEnabled = bEnabled; }

  // The last mouse record of the last poll: its button event, if any.
  BOOL IsLButtonDownEvent() override;
  BOOL IsLButtonUpEvent() override;
  BOOL IsRButtonDownEvent() override;
  BOOL IsRButtonUpEvent() override;
  BOOL IsDblClick() override { return m_bDblClick; }
  // Keys wait while the input method composes; Enter stays with a multi-line editor.
  BOOL IsComposing() override;
  BOOL IsMultiLineEditor(C_BaseWnd* editor) override;
  // Held buttons of the last poll; one pressed and released within a frame is down
  // in the frame of its press.
  BOOL IsLButtonDown() const { return (m_MouseState.rgbButtons[0] & 0x80) != 0; }
  BOOL IsRButtonDown() const { return (m_MouseState.rgbButtons[1] & 0x80) != 0; }
  BOOL IsMButtonDown() const { return (m_MouseState.rgbButtons[2] & 0x80) != 0; }

  // The last keyboard record of the last poll (its only one, but while a text
  // editor has the focus); FALSE or 0 while the keyboard is not in use.
  BOOL IsKeyPressed(int key);
  int GetPressedKey();
  BOOL TakeKeyRelease(int key);
  int ReadKeyEvent(int* pKey, int* pSequence);
  // Bit 7 of the state of the last poll; a key pressed and released within a frame
  // is down in the frame of its press.
  BOOL IsKeyDown(int key) override;

  // The software cursor.
  BOOL SetMouseShape(C_BaseWnd* shape, const POINT* hotspot);
  void ShowMouse(BOOL bShow);
  void SetMouseVisible(BOOL bShow) { m_bShowCursor = bShow; }
  BOOL IsMouseShown() const { return m_bShowCursor; }
  void SetMousePos(int x, int y);
  BOOL DrawMouseShape(int* pElapsedMs) override;
  void ForgetWindow(C_BaseWnd* wnd) override {
    if (m_pCursorWnd == wnd) m_pCursorWnd = nullptr;
  }
  // Draws the cursor straight onto the screen over its saved background.
  BOOL DrawMouseDirect();
  void SetDblClickTime(DWORD ms) { m_dwDblClickTime = ms; }
  void SetMouseSpeed(int speed);
  int GetMouseSpeed() const { return m_nMouseSpeed; }

  // What the window tree asks of the input each frame.
  POINT GetCursorPos() override { return m_ptCursor; }
  int GetKeyEvent(UINT* pKey, UINT* pRepeat) override;
  void PollAndTakeKey() override;
  void BeginModalInput() override;
  void EndModalInput() override;
  // A key event of the window's key messages (scan code): TRUE for the release of
  // a key held since before the innermost modal run opened, which that run does
  // not take (it is forgotten then; a press of the key forgets it too).
  BOOL TakeReleaseHeldBeforeRun(int key, BOOL bDown) { return TakeHeldBeforeRun(false, key, bDown); }

  const RECT& GetCursorDstRect() const { return m_rcCursorDst; }
  const RECT& GetCursorSrcRect() const { return m_rcCursorSrc; }

 private:
  // Records read but not yet a poll's: those after a poll's first event.
  struct HeldRecords {
    DIDEVICEOBJECTDATA data[16]{};
    DWORD count = 0;
  };
  using EventTest = bool (*)(const DIDEVICEOBJECTDATA&);
  HRESULT ReadRecords(plat::InputDevice device, DIDEVICEOBJECTDATA* records, DWORD* count, HeldRecords& held,
                      EventTest isEvent);
  void DropRecords();
  // What a modal run leaves alone: the keys and buttons held when it opened.
  struct HeldBeforeRun {
    static constexpr std::size_t kKeys = 256, kButtons = 4;
    std::bitset<kKeys> keys;
    std::bitset<kButtons> buttons;
  };
  BOOL TakeHeldBeforeRun(bool bButton, int index, BOOL bDown);
  // Takes out of the n records those that no window is to see: releases of what was
  // held before the innermost modal run opened. Returns how many are left.
  DWORD DropReleasesHeldBeforeRun(plat::InputDevice device, DIDEVICEOBJECTDATA* records, DWORD n);
  const DIDEVICEOBJECTDATA* LastMouseRecord() const;
  const DIDEVICEOBJECTDATA* LastKeyRecord() const;
  // The cursor at p, clamped to the screen, with its picture's rectangles.
  void PlaceCursor(POINT p);
  void RecalcCursorRects();
  void CheckDoubleClick(DWORD now);
  void RestoreBackground();
  void SaveBackground();

  plat::InputBackend* m_lpDI = nullptr;
  BOOL m_lpKeyboard = FALSE, m_lpMouse = FALSE;  // the devices are open
  DWORD m_nMouseRecords = 0;
  DIDEVICEOBJECTDATA m_MouseData[16]{};
  DIMOUSESTATE m_MouseState{};
  DWORD m_nKeyRecords = 0;
  DIDEVICEOBJECTDATA m_KeyData[16]{};
  BYTE m_KeyState[256]{};
  BOOL m_bUseMouse = FALSE, m_bUseKeyboard = FALSE;
  DWORD m_dwDblClickTime = 300;
  DWORD m_dwLastClick = 0;
  BOOL m_bDblClick = FALSE;
  POINT m_ptCursor{320, 240};
  BOOL m_bEnabled = TRUE;
  POINT m_ptHotSpot{0, 0};
  SIZE m_szCursor{0, 0};
  RECT m_rcCursorSrc{};
  C_BaseWnd* m_pCursorWnd = nullptr;
  RECT m_rcCursorDst{};
  C_DibBmp* m_pCursorBack = nullptr;
  RECT m_rcOldDst{}, m_rcOldSrc{};
  BOOL m_bShowCursor = FALSE;
  int m_nMouseSpeed = 10;
  POINT m_ptLastClick{-10, -10};
  bool m_bCreated = false;
  HeldRecords m_HeldMouse, m_HeldKeys;
  std::vector<HeldBeforeRun> m_HeldBeforeRuns;  // one for each modal run, the innermost last
};

class CKeyboardMessage {
 public:
  virtual ~CKeyboardMessage() = default;
  virtual BOOL IsKeyDownEvent() { return m_nState == 1; }
  virtual BOOL IsKeyUpEvent() { return m_nState == 2; }
  virtual BOOL IsKeyDown(int key);
  // Polls g_pInput and takes its key event, unless a text editor has the focus or
  // the keyboard is not in use (the window's key messages serve then).
  virtual BOOL Update();
  // The main window's key messages (VK codes).
  virtual BOOL OnKeyMessage(UINT vk, UINT repeat, UINT flags, BOOL bDown);
  // A posted WM_KEYDOWN or WM_KEYUP as it stands: the repeat count in bits 0 to 15
  // of lParam, the flags above them.
  BOOL OnPostedKey(UINT message, WPARAM vk, LPARAM lParam) {
    return OnKeyMessage(static_cast<UINT>(vk), static_cast<UINT>(lParam & 0xFFFF),
                        static_cast<UINT>(lParam >> 16 & 0xFFFF), message == WM_KEYDOWN);
  }
  BOOL IsKeyPressed(int key) { return m_nState == 1 && m_nKey == static_cast<UINT>(key); }

  UINT m_nKey = 0;
  UINT m_nRepeat = 0;
  int m_nState = 0;  // 0 none, 1 press, 2 release

 private:
  // Presses a text editor took by the window's key messages while the keyboard
  // device is in use, in order. The device's own records of them come at a later
  // poll; when the key moved the focus out of the editor by then, the record would
  // be a second press for the window that has the focus now, and is passed over.
  static constexpr int kOwedMost = 16;
  UINT m_anOwedPress[kOwedMost] = {};
  int m_nOwedPresses = 0;
};

extern C_BaseInput* g_pInput;
extern CKeyboardMessage g_KeyboardMessage;

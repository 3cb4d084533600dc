// What the window tree and the frame loop ask of the mouse and keyboard object
// each frame. The input object implements it and registers itself in
// g_pInputSeam (none until it exists: the tree then dispatches no input, as the
// game does without g_pInput).
#pragma once

#include "platform/WinTypes.h"

class C_BaseWnd;

class C_InputSeam {
 public:
  virtual ~C_InputSeam() = default;

  // The mouse event of the last poll: its last record counts (a poll's records end
  // with its first button event).
  virtual BOOL IsDblClick() = 0;
  virtual BOOL IsLButtonDownEvent() = 0;
  virtual BOOL IsLButtonUpEvent() = 0;
  virtual BOOL IsRButtonDownEvent() = 0;
  virtual BOOL IsRButtonUpEvent() = 0;
  // The cursor position, clamped to the screen.
  virtual POINT GetCursorPos() = 0;

  // The key event of the coming frame (g_KeyboardMessage): 0 none, 1 press,
  // 2 release, with its scan code and repeat value.
  virtual int GetKeyEvent(UINT* pKey, UINT* pRepeat) = 0;
  // The held-key query by scan code.
  virtual BOOL IsKeyDown(int scanCode) = 0;
  // The input method is composing: keys are not dispatched.
  virtual BOOL IsComposing() { return FALSE; }
  // The focused text editor takes several lines (Enter then stays with it).
  virtual BOOL IsMultiLineEditor(C_BaseWnd* editor) { return FALSE; }

  // Polls the devices and takes the next key event (before and after modal runs,
  // and once a frame after the drawing).
  virtual void PollAndTakeKey() = 0;
  // A modal run opens (Begin) and ends (End); runs nest. What was given before a
  // run opened is not the run's: the keys and clicks that wait then are dropped,
  // and so are the releases, while the run lasts, of keys and buttons held then.
  virtual void BeginModalInput() {}
  virtual void EndModalInput() {}
  // Draws the software cursor into the back buffer (after the screens, before the present).
  virtual BOOL DrawMouseShape(int* pElapsedMs) { return TRUE; }
  // A window is going away: the input stops drawing it as the cursor's shape.
  virtual void ForgetWindow(C_BaseWnd* wnd) {}
};

extern C_InputSeam* g_pInputSeam;

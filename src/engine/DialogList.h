// g_DialogList: the stack of top-level screens. Every screen is updated and
// drawn each frame, bottom to top; only the top one receives input. The modal
// run calls the idle callback the application installs (one message, one frame).
//
// A drop list open over a screen lies above every control of that screen: it is
// drawn right after the screen, and while the screen is on top the drop list's
// box takes the screen's input (each click and key) in its place, so that no
// control under the list and no key of the screen (Enter for its default button)
// acts while the list is open. One list is open at a time.
#pragma once

#include <atomic>
#include <list>

#include "engine/BaseWnd.h"
#include "engine/DXStaticText.h"

class C_DialogList {
 public:
  C_DialogList();
  ~C_DialogList();

  int Push(C_BaseWnd* wnd, BOOL bReplace);
  C_BaseWnd* Pop();
  // Takes a window off the stack wherever it stands; the others keep their order.
  void Remove(C_BaseWnd* wnd);
  C_BaseWnd* GetTop() const;
  C_BaseWnd* GetBottom() const;
  int GetCount() const { return (int)m_List.size(); }
  // Deletes the base screen, then forgets every screen without deleting it.
  void Clear();
  void SetIdleProc(void (*proc)()) { m_pfnIdle = proc; }
  void RunIdle();
  // One frame over the stack without pacing and without the queue; leaves the
  // dirty rectangle as it is.
  void RunFrame(int elapsedMs);
  // The screens' part of a frame: updates, the top screen's input, drawing, the
  // input step and the present; the application's frame leaves out m_Text.
  void RunScreens(int elapsedMs, bool bWithText);

  // When set, the next FramePace restarts its clock; the loading thread's
  // pacing reads and clears it too.
  std::atomic<int> m_bResetFrameTime{0};
  std::list<C_BaseWnd*> m_List;
  // A hidden text the application sets up at start; only RunFrame draws it.
  C_DXStaticText m_Text;
  int m_nModal = 0;
  void (*m_pfnIdle)() = nullptr;
};

extern C_DialogList g_DialogList;

// A drop list opens over the screen on top: `box` takes that screen's input and
// `list` is drawn after it. False when no screen stands (nothing is then drawn or
// routed for it: the box draws its list itself). Opening one ends the one before.
bool OpenDropList(C_BaseWnd* box, C_BaseWnd* list);
// The box's list has closed.
void CloseDropList(C_BaseWnd* box);
// The window that takes the input of the top screen: the box of a drop list open
// over it, else the screen.
C_BaseWnd* InputWindowOf(C_BaseWnd* top);
// A window is going away: an open drop list it is part of, or opened over, is forgotten.
void ForgetDropList(C_BaseWnd* wnd);

// The background-music player: the frame's music step updates it with the frame
// time (none until the player exists).
extern C_BaseWnd* g_pMusicPlayer;
// The music step: the player's Update with the frame time, when there is a player.
void RunMusicStep(int frameMs);

// g_DialogList: the stack of top-level screens. Every screen is updated and
// drawn each frame, bottom to top; only the top one receives input. The modal
// run calls the idle callback the application installs (one message, one frame).
//
// A drop list open over a screen lies above every control of that screen: it is
// drawn right after the screen (while its box is drawn), and while the screen is
// on top the mouse over the list is the list's alone: the controls under it take
// no click and no move of a pointer they cannot be seen under. The keys reach the
// screen's windows as ever. One list is open at a time.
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
  // Takes a window off the stack (or off the overlays) wherever it stands; the
  // others keep their order.
  void Remove(C_BaseWnd* wnd);
  // A window shown in front of every screen that takes no input (a box kept on
  // top without being activated): updated and drawn after the stack, in the order
  // added; the screens beneath keep the keys and the mouse.
  void PushOverlay(C_BaseWnd* wnd);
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
  std::list<C_BaseWnd*> m_Overlays;
  // A hidden text the application sets up at start; only RunFrame draws it.
  C_DXStaticText m_Text;
  int m_nModal = 0;
  void (*m_pfnIdle)() = nullptr;
};

extern C_DialogList g_DialogList;

class C_DXListBox;

// A drop list opens over the screen on top: `list` is drawn after that screen and
// `box` alone takes the mouse over it. False when no screen stands (nothing is then
// drawn or routed for it: the box draws its list itself). Opening one ends the one
// before.
bool OpenDropList(C_BaseWnd* box, C_DXListBox* list);
// The box's list has closed.
void CloseDropList(C_BaseWnd* box);
// The box of the open list has drawn itself: its list is drawn over the screen in
// this drawing (a hidden box, or one in a hidden part of the screen, draws neither).
void DropBoxDrawn(C_BaseWnd* box);
// A window is going away: an open drop list it is part of, or opened over, is forgotten.
void ForgetDropList(C_BaseWnd* wnd);
// The mouse of this frame lies on the drop list open over the top screen, and the
// window now taking its input is not a part of that list's box: it takes the
// frame's key but no mouse handler (C_BaseWnd::ProcessMouse asks).
bool MouseHeldByDropList();
// Held by a drop box while it walks its parts: the mouse over its open list is theirs.
class DropBoxInput {
 public:
  explicit DropBoxInput(const C_BaseWnd* box);
  ~DropBoxInput();
  DropBoxInput(const DropBoxInput&) = delete;
  DropBoxInput& operator=(const DropBoxInput&) = delete;

 private:
  bool m_bOwner;
};

// The background-music player: the frame's music step updates it with the frame
// time (none until the player exists).
extern C_BaseWnd* g_pMusicPlayer;
// The music step: the player's Update with the frame time, when there is a player.
void RunMusicStep(int frameMs);

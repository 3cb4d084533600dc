// g_DialogList: the stack of top-level screens. Every screen is updated and
// drawn each frame, bottom to top; only the top one receives input. The modal
// run calls the idle callback the application installs (one message, one frame).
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

// The background-music player: the frame's music step updates it with the frame
// time (none until the player exists).
extern C_BaseWnd* g_pMusicPlayer;
// The music step: the player's Update with the frame time, when there is a player.
void RunMusicStep(int frameMs);

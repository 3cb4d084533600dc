// C_TigerMechine: a one-window slot-machine reel that rolls the four boxing moves
// upward behind a window one move picture high, one pixel per step, and stops on
// a key. Two strips, each holding two random moves one above the other, follow
// each other through the window; a strip that has left the window at the top is
// filled anew and goes below the other. While running, a release of Space tells
// the owner (message 1000, wParam = current move << 16 | id) which move the reel
// would stop on; the owner then takes it with GetResult, which stops the reel
// with that picture filling the window. The owner restarts a stopped reel by
// setting m_bRunning.
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXTGA.h"
#include "platform/KeyCodes.h"

// The picture of a boxing move (0 to 3), which the reels and the bout show.
std::string BoxingMovePicture(int move);

class C_TigerMechine : public C_BaseWnd {
 public:
  static constexpr int kMoves = 4;
  static constexpr UINT kStopMessage = 1000;
  static constexpr UINT kStopKey = DIK_SPACE;
  // The window size when the first move picture gives none.
  static constexpr int kDefaultWidth = 82, kDefaultHeight = 33;

  C_TigerMechine();
  ~C_TigerMechine() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;

  // The current move; the reel stops on it.
  void GetResult(int* pMove);
  // Stops the reel with the move's picture filling the window: the picture the
  // reel snapped to last, else the first strip picture that holds the move (a
  // move that neither strip holds changes nothing).
  void StopAt(int move);
  BOOL IsRunning() const { return m_bRunning; }
  void SetStepTime(int ms) { m_nStepTime = ms; }

  int GetCurrent() const { return m_nCurrent; }
  int GetMoveWidth() const { return m_nMoveWidth; }
  int GetMoveHeight() const { return m_nMoveHeight; }
  POINT GetWindowCorner() const { return POINT{m_nWindowX, m_nWindowY}; }

  int m_nReelID = 0;
  int m_nTimeToStep = 20;
  int m_nStepTime = 20;
  int m_nWindowX = 0, m_nWindowY = 0;
  POINT m_ptLastStrip{0, 0};
  int m_nCurrent = 0;
  int m_bRunning = 1;
  C_DXBitmap m_aStrip[2];
  int m_nSnapStrip = 0;
  int m_nSnapHalf = 0;         // 0 upper, 1 lower
  int m_anContent[2][2] = {};  // per strip: upper move, lower move
  C_DXTGA m_aMove[kMoves];

 private:
  // Two random moves drawn onto the strip, which then goes below the other one.
  void FillStrip(int strip);
  void Step();
  // The strip at the window with the given half in it, the other right below it.
  void AlignAt(int strip, int half);

  int m_nMoveWidth = 0, m_nMoveHeight = 0;
};

// CTestGame: a minimal game on the timed-game frame that no screen opens. It plays
// two animations of the kiss game one after the other and then ends with 2; it
// counts alternating presses of the left and right arrows without using the count.
// Escape or the frame's time-out end it earlier. No intro, read-outs or end screen.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "games/timed/SGameBase.h"

class CTestGame : public CSGameBase {
 public:
  static constexpr int kFirstId = 1, kSecondId = 3;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;

  C_DXBitmap m_bmpUnused;
  C_DXFlic m_flicFirst;
  C_DXFlic m_flicSpare;
  C_DXFlic m_flicSecond;
  BOOL m_bLeftPressed = 0;
  BOOL m_bRightPressed = 0;
  int m_nPairs = 0;

 private:
  // One of the animations as a top-layer sprite at (80, 60) of the field.
  void AddAnimation(int id, C_DXFlic& animation);
};

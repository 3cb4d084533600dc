// CTreasure, the event game "choubaowu": three closed boxes, one click opens one,
// and one chance in three finds the treasure. A small spirit bobs above the boxes
// and follows the mouse sideways; the cursor is a hand over a box. Sets
// "choubaowu01" when the treasure is found (the event runner takes the fee).
#pragma once

#include "engine/DXSound.h"
#include "games/event/Accident.h"

class CTreasure : public CEventGame {
 public:
  enum { TIMER_BOB = 1 };

  // The normal cursor comes back however the game ends.
  ~CTreasure() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override { CDXDialog::ProcessMouse(); }
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override { CDXDialog::OnCommand(pW, pL); }
  void OnTimer(UINT* pTimerID) override;

  C_DXTGA m_aBox[3];
  C_DXTGA m_Spirit;
  C_DXTGA m_MirrorSpirit;  // the spirit looking left
  C_DXTimer m_BobTimer;
  int m_nBox = 0;  // the box under the mouse, 1 to 3; 0 before any
  int m_nBob = 0;
  int m_nBobDir = 0;  // 0 down, 1 up
  int m_bHand = 0;
  int m_bFound = 0;
  C_DXSoundBuffer m_BoxSound;

 private:
  void FollowMouse();
  void Hover();
  void Pick();
  void BobStep();
  void HandCursor(BOOL bOn);
};

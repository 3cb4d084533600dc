// CGamePrev: the instruction screen every timed game runs at the end of its own
// Create, before the play. A frame of its own over the game (drawn underneath
// through a shade): the game's instruction picture or animation (sprite 100) until
// a click or Enter, then a "ready" animation played once (sprite 101), after which
// it ends with 2. Without a ready animation the first click or Enter ends it with 0.
//
// Use: Create(0, game, 0, 0), SetPicture or SetAnimation, SetReadyAnimation,
// DoModal, destroy.
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXTGA.h"
#include "games/timed/SGameBase.h"

class CGamePrev : public CSGameBase {
 public:
  static constexpr int kInstructionId = 100, kReadyId = 101;
  // The ready animation's frame on which its second sound plays.
  static constexpr int kReadySoundFrame = 15;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // The opening sound when there are instructions, then the modal run: 2 after the
  // ready animation, 0 without one.
  int DoModal() override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;

  // The instruction picture or animation as sprite 100 (the existing one when there
  // is one); none when it does not load.
  virtual struct_HSPRITE* SetPicture(const std::string& file);
  virtual struct_HSPRITE* SetAnimation(const std::string& file);
  virtual void SetReadyAnimation(const std::string& file);

  C_DXBitmap m_bmpShade;
  C_DXBitmap m_bmpHelp;
  C_DXFlic m_flicReady;
  C_DXTGA m_tgaHelp;
};

// CSwitchScene: the player picks the heroine whose place comes next. The screen is
// four quadrants of the 640 by 480 panel, one per heroine; a heroine can be picked
// when she qualifies (affection 150 or more and her route not yet recorded for the
// player). Picking sets her switch and ends the run with her person id; nothing
// else ends it, so a caller opens it only when CanSwitchScene says a pick exists.
//
// When no heroine qualifies, a fallback allowance (one per run of the program)
// makes the heroine or heroines with the highest affection available. The
// allowance is spent when a screen is built on it and never goes below 0;
// CanSwitchScene and NoHeroineQualifies only look.
#pragma once

#include "engine/DXBitmap.h"
#include "ui/UIDialog.h"

class CSwitchScene : public CDXDialog {
 public:
  static constexpr int kQuadrants = 4;
  static constexpr int kQualifyingAffection = 150;

  CSwitchScene();

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // Moves the dialog; the pictures stay where they are.
  virtual void SetPosition(int x, int y);

  // The quadrant (0 to 3) whose area holds the point, tested in the order 3, 0,
  // 2, 1; -1 for none.
  static int QuadrantAt(POINT pt);
  int IsAvailable(int q) const { return m_abAvailable[q]; }
  int IsHovered(int q) const { return m_abHover[q]; }
  int IsFrameShown() const { return m_bFrameShown; }
  C_DXBitmap& GetFrame() { return m_Frame; }

 private:
  POINT m_ptOrigin{80, 60};
  int m_abAvailable[kQuadrants] = {};
  int m_abHover[kQuadrants] = {};
  int m_bFrameShown = 0;

 public:
  // The quadrants and the screen's pictures, where its layout puts them.
  RECT m_rcArea[kQuadrants]{};
  C_DXBitmap m_aBlack[kQuadrants];
  C_DXBitmap m_Panel;
  C_DXBitmap m_Frame;
  C_DXBitmap m_aPortrait[kQuadrants][2];  // available, not available
};

// 1 when a heroine qualifies, or when none does but the fallback allowance is left.
int CanSwitchScene();
// 0 as soon as one heroine qualifies (tested in the order A, D, C, B), else 1.
int NoHeroineQualifies();
// The fallback allowance left in this run of the program; tests set it back.
int& SwitchSceneAllowance();

// CDXDirChooseDlg: the modal fork chooser. When the player's piece reaches a fork,
// an arrow is shown around the square for every way on, and the player clicks the
// way to go; the run ends with the bit of the clicked way (1 up-left, 2 up-right,
// 4 down-left, 8 down-right). While it is open the board scrolls when the mouse
// touches the screen's edge, and the arrows stay over the square.
#pragma once

#include <memory>

#include "engine/DXButton.h"
#include "engine/DXPlayer.h"
#include "ui/UIDialog.h"

class CDXDirChooseDlg : public CDXDialog {
 public:
  explicit CDXDirChooseDlg(int mask);
  ~CDXDirChooseDlg() override;

  // The anchor is the square's point on the screen; each way of the mask gets its
  // button (an invisible text button without caption, never drawn) and, when its
  // file loads, its arrow.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // Moves the anchor; the arrows and buttons follow.
  void MoveBy(int dx, int dy);

  int GetMask() const { return m_nMask; }
  POINT GetAnchor() const { return m_ptAnchor; }
  C_DXPlayer* GetArrow(int dir) const { return m_apArrow[dir].get(); }
  C_DXButton* GetButton(int dir) const { return m_apButton[dir].get(); }
  // Where the arrow and button of a way stand for the anchor.
  static POINT WayPosition(POINT anchor, int dir);

 private:
  void PlaceWays();

  int m_nMask;
  std::unique_ptr<C_DXPlayer> m_apArrow[4];
  std::unique_ptr<C_DXButton> m_apButton[4];
  POINT m_ptAnchor{0, 0};
};

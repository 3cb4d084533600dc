// CUpdateCertifiedDlg, the work certificate the board shows on a work square right
// after a rise in work level: a framed text with the player's name, new title and
// pay and, for a level with a next step, the next title and its four requirement
// numbers. It closes on a click once 1500 ms have passed; it changes nothing.
#pragma once

#include <string>

#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CUpdateCertifiedDlg : public CDXDialog {
 public:
  static constexpr int kCloseAfterMs = 1500;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Plays the rise sound on the shared effect channel, then the modal run.
  int DoModal() override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;

  // Fills the text from the player and the work table.
  void OnCreate();
  // The text the player's current work and level give (empty for a level other
  // than 2 to 4, or when the texts are).
  static std::string CertificateText();

  C_DXStaticText m_Text;
  int m_nShownMs = 0;
};

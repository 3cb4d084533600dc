// CShowLetter: the player's letter, opened from the board's letter icon. A letter
// picture with three tabs: the last accepted adventure task, the last accepted work
// and the latest letter text an event left (each tab enabled only while its source
// holds something). It opens with a short animation of a letter and closes with the
// same animation played backwards: Escape and a click on its close corner once it
// is open, the right button at any time. The run ends with 0.
//
// Use: Create(id, board, 0, 0), DoModal, destroy. Ids 0 and 1 open on the work tab
// when there is a work, any other id on the letter text first.
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CShowLetter : public CDXDialog {
 public:
  enum { ID_TASK = 30, ID_WORK = 31, ID_LETTER = 32 };
  static constexpr const char* kAnimation = "uidata\\pvd\\task_ui\\LETTER_D.FLC";

  CShowLetter();
  ~CShowLetter() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual void SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, TRUE); }

  // Fills the text for a tab (string 380 when it has nothing to show).
  void ShowTab(int tab);
  void CheckTab(int tab);

  int m_nTab = 0;     // the tab shown: 30, 31 or 32; before a tab is chosen 1 or 0
  int m_bOpened = 0;  // the opening animation has played
  RECT m_rcClose{476, 172, 493, 189};
  C_DXBitmap m_bmpLetter;
  C_DXBitmap m_bmpStop;
  C_DXButton m_btnLetter;  // 32
  C_DXButton m_btnTask;    // 30
  C_DXButton m_btnWork;    // 31
  C_DXStaticText m_txtText;
  C_DXFlic m_flicOpen;
  C_DXFlic m_flicClose;

 private:
  C_DXButton* TabButton(int tab);
  // The closing animation starts, or the run ends at once when it did not load.
  void StartClosing();
};

// Replaces every occurrence of `pattern` by `replacement` in one pass from left to
// right: what a replacement puts in is not searched again. Nothing for an empty
// pattern.
std::string ReplaceOnce(const std::string& text, const std::string& pattern, const std::string& replacement);

// CDXHelpShow: one of four illustrated help sequences as a modal dialog, a FLIC
// animation per page with a looping guide beside them. A click, Enter, Space or
// keypad Enter shows the rest of a page still playing, else turns the page;
// Escape or the right button leaves. The run ends with 1 after the last page and
// with 0 when left early. The dialog's id is the kind (0 to 3):
//
//   CDXHelpShow help;
//   help.Create(kind, board, 0, 0);
//   help.DoModal();
#pragma once

#include <memory>
#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "ui/FlicWindow.h"

class CDXHelpShow : public C_DXDialog {
 public:
  static constexpr const char* kGuide = "uiData\\help\\002.FLC";
  static constexpr const char* kSecondGuide = "uiData\\help\\003.FLC";
  static constexpr const char* kTile = "UIData\\zoq\\bg.bmp";
  static constexpr int kPageDelayMs = 100;

  CDXHelpShow();
  ~CDXHelpShow() override;

  BOOL Create(int kind, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;

  void NextPage();
  CDXFlic& Page() { return *m_pPage; }

  CDXFlic m_flcIntro;
  int m_nPage = 1;
  int m_nPageCount = 0;
  CDXFlic m_flcExtra;
  C_DXBitmap m_bmpTile;
  std::string m_strFolder;
  COLORREF m_clrKey = 0;

 private:
  // Each page is a window of its own: a page that does not load leaves nothing of
  // the one before it.
  void LoadPage();
  void Leave(int code);

  std::unique_ptr<CDXFlic> m_pPage;
};

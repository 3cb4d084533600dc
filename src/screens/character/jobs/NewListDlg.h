// The work list screens. C_NewListDlg lists works 0 to 30 four rows at a time
// (icon, state text, name) with a scroll bar, the player's five values, the detail
// of the selected work beside the list, a change button (ends the screen with the
// work when it can be taken) and an exit button (-1; so does the right button).
// C_New_Second_ListDlg is the same list in three rows at another place; it slides
// in when it opens and out when it closes, each slide played modally by the small
// effect window C_Make_Effect over a picture of the screen.
//
//   C_NewListDlg list;
//   list.Create(0, owner, 0, 0);
//   const int work = list.DoModal();  // -1: nothing chosen
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/BitmapNumber.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "screens/character/jobs/WorkDetail.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

class C_NewListDlg : public CDXDialog {
 public:
  // Entry states.
  enum { ITEM_CLOSED = 0, ITEM_OPEN = 1, ITEM_CURRENT = 2, ITEM_MASTERED = 3, ITEM_UNKNOWN = 4, ITEM_BASIC = 5 };

  struct _ItemND {
    std::string picture;
    int state = 0;
    std::string name;
  };
  struct _RowND {
    C_DXStaticText stateText;
    C_DXStaticText name;
    C_DXBitmap icon;
    RECT hit{};
  };

  C_NewListDlg();
  ~C_NewListDlg() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;

  virtual void Close(int code) { EndDialog(code); }
  virtual void SetHighlightRow(int row);

  void ShowPage(int position);
  void ShowWork(int n);
  void OnChangeWork();
  void OnExit() { Close(-1); }
  // Every prerequisite work's entry is enabled (its level is not looked at); an
  // empty list counts as met.
  static int IsPrerequisiteMet(int work);

  // What the screen shows, for the tests.
  int GetEntryCount() const { return static_cast<int>(m_apItem.size()); }
  const _ItemND& Entry(int n) const { return *m_apItem[static_cast<std::size_t>(n)]; }
  _RowND& Row(int r) { return *m_apRow[static_cast<std::size_t>(r)]; }
  int GetRowCount() const { return static_cast<int>(m_apRow.size()); }
  int GetScrollMax() const { return m_nScrollMax; }
  int GetScrollPos() const { return m_nScrollPos; }
  int GetSelection() const { return m_nSelection; }
  C_DXBitmap& Highlight() { return m_bmpHighlight; }
  C_DXButton& ChangeButton() { return m_btnChange; }
  C_DXButton& ExitButton() { return m_btnExit; }
  CBitmapNumber& Number(int k) { return m_aNumber[k]; }
  _WorkDetail& Detail() { return m_Detail; }

 protected:
  std::vector<std::unique_ptr<_ItemND>> m_apItem;
  CSimpleScrollBar m_ScrollBar;
  int m_nScrollMax = 0;
  int m_nScrollPos = 0;
  int m_nSelection = -1;
  CBitmapNumber m_aNumber[5];
  C_DXButton m_btnChange;
  C_DXButton m_btnExit;
  std::vector<std::unique_ptr<_RowND>> m_apRow;
  _WorkDetail m_Detail;
  C_DXBitmap m_bmpHighlight;
  int m_nRows = 4;
};

class C_New_Second_ListDlg : public C_NewListDlg {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Close(int code) override;
  void SetHighlightRow(int row) override;
  // Draws the screen, as it stands, into a picture placed at the origin.
  void RenderTo(C_DXBitmap* picture);

 private:
  int m_nOriginX = 4;
  int m_nOriginY = 138;
};

class C_Make_Effect : public CDXDialog {
 public:
  enum { MODE_IN = 0, MODE_OUT = 1 };

  BOOL Create(int mode, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnActivate() override;
  // One step of the slide.
  void Step();

  C_DXBitmap& Picture() { return m_bmpPicture; }
  int GetSlideX() const { return m_nSlideX; }

 private:
  C_DXBitmap m_bmpPicture;
  int m_nMode = MODE_IN;
  int m_nTime = 0;
  int m_nSlideX = -806;
};

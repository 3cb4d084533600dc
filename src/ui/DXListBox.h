// CDXListBox: the widget layer's list of strings shown on a column of text
// buttons (one per shown row, ids 10000, 10001, ...) on the dialog base; the drop
// list of the plain combo box. A click on a row button selects its string;
// selections are reported as 1625 (never while modal; the owner asks GetCurSel),
// double clicks over the rows as 1626, scroll bar moves as WM_HSCROLL with the
// position in lParam. A modal run ends with the clicked row's button id, or -1 for
// a click outside the list.
#pragma once

#include <string>
#include <vector>

#include "engine/DXButton.h"
#include "engine/DXScrollBar.h"
#include "engine/ListCursor.h"
#include "ui/UIDialog.h"

class CDXListBox : public CDXDialog {
 public:
  struct CLBItem {
    std::string strText;
    DWORD dwData = 0;
    COLORREF crText = 0;
  };
  enum { FIRST_ROW_ID = 10000 };

  CDXListBox();
  // Deletes the strings, the row buttons and the scroll bar.
  ~CDXListBox() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // A result of 0 puts the selection held at the start back.
  int DoModal() override;

  using CDXDialog::Create;
  BOOL Create(int id, C_BaseWnd* notify, int width, int height, int rows, int hMargin, int vMargin);
  // The list takes the background picture's size.
  BOOL CreateWithBackground(int id, C_BaseWnd* notify, const char* background, int rows, int hMargin,
                            int vMargin);
  void MoveList(int x, int y);
  // Takes the bar (deleted with the list; none refused) and narrows the rows for it.
  BOOL SetScrollBar(C_DXScrollBar* bar);

  BOOL AddString(const char* text, DWORD data);
  BOOL SetString(int index, const char* text);
  BOOL GetText(int index, std::string& out) const;
  DWORD GetItemData(int index) const;
  BOOL SetItemData(int index, DWORD data);
  int GetCount() const { return static_cast<int>(m_aStrings.size()); }
  int GetCurSel() const { return m_nCurSel; }
  // The current string; none without a valid selection.
  const char* GetCurText() const;
  int FindString(const char* text) const;
  // The colour of new strings; -1 recolours every string, a valid index that one.
  void SetItemColor(COLORREF colour, int index);
  void SetSecondColor(COLORREF colour) { m_crSecond = colour; }
  void RemoveString(int index);
  void ResetContent();
  BOOL SetCurSel(int index);
  void RefreshRows();
  void FollowScrollBar();

  int GetRows() const { return m_nRows; }
  int GetFirstVisible() const { return m_nFirstVisible; }
  C_DXButton* GetRowButton(int i) const { return m_aButtons.at(static_cast<std::size_t>(i)); }
  C_DXScrollBar* GetScrollBar() const { return m_pScrollBar; }
  BOOL IsModal() const { return m_bModal; }

 private:
  bool Valid(int index) const { return index >= 0 && index < GetCount(); }
  // The button showing string `index`, none when it is not shown.
  C_DXButton* ButtonOf(int index) const;
  int UsedButtons() const;
  void MakeButtons();
  void DeleteButtons();
  void SetCaptionColours(C_DXButton* button, COLORREF item);
  void ShowString(int button);
  void Highlight(int button, bool bOn);
  void HighlightOnly(int button);
  int Notify(UINT message, LPARAM l = 0);
  void MoveBy(bool (ListCursor::*move)());

  COLORREF m_crDefault = 0x93D1ED;  // set by SetItemColor before strings come
  C_DXScrollBar* m_pScrollBar = nullptr;
  int m_nCurSel = 0;
  int m_nFirstVisible = 0;
  int m_nSavedSel = 0;
  COLORREF m_crSecond = 0x898989;
  std::vector<C_DXButton*> m_aButtons;
  std::vector<CLBItem> m_aStrings;
  int m_nRows = 0;
  int m_nVMargin = 0, m_nHMargin = 0;
  int m_nRowHeight = 0, m_nRowWidth = 0;
  int m_bModal = 0;
};

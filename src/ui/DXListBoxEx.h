// CDXListBoxEx: the widget layer's one-column list of row windows (CLBITEMEX) on
// the dialog base, so that it can carry a background picture. Rows report their
// own clicks through the notification queue; the list finds the clicked row by
// equality, moves the selection with the arrow keys, scrolls a selected row to the
// top, and a modal run of it ends on any click. Notifications to the notify
// window (wParam the list's id): 1524 a row pressed, 1525 a row double-clicked,
// 1526 the selection changed (not while modal), 1528 the scroll bar moved; lParam
// the index, or the scroll position for 1528.
//
// CDXTextListBox holds text rows (CTextItem) and CDXImageListBox picture rows.
#pragma once

#include <string>
#include <vector>

#include "engine/DXScrollBar.h"
#include "ui/LBItemEx.h"
#include "engine/ListCursor.h"
#include "ui/UIDialog.h"

class CDXListBoxEx : public CDXDialog {
 public:
  CDXListBoxEx();
  // Deletes the rows and the scroll bar.
  ~CDXListBoxEx() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDblClk(UINT*, POINT*) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM*, LPARAM*) override {}
  // Runs until a click (its result the selection then) or the owner's EndDialog;
  // a result of -1 puts the selection held before back.
  int DoModal() override;
  void Resize(int width, int height) override;

  virtual void MoveList(int x, int y);
  // Before `index`, or at the end for -1; the list becomes the row's notify window
  // and owns it.
  virtual BOOL InsertItem(CLBITEMEX* row, int index);
  using CDXDialog::Create;
  virtual BOOL Create(int id, C_BaseWnd* notify, const char* background, int rows, int hMargin, int vMargin);
  virtual void SetRows(int rows);
  virtual void OnSelect(int index) {}
  virtual void OnItemClick(int index) {}
  virtual void OnItemDblClk(int index) {}
  virtual void UpdateScrollRange();
  virtual void LayoutItems();
  virtual void OnHover(WPARAM w, LPARAM l) {}
  virtual void OnScroll();
  virtual void PageUp();
  virtual void PageDown();
  virtual void LineUp();
  virtual void LineDown();

  // Takes the bar (deleted with the list; none refused): vertical, its page the
  // rows shown, its range the row count. The list does not place it.
  BOOL SetScrollBar(C_DXScrollBar* bar);
  C_DXScrollBar* GetScrollBar() const { return m_pScrollBar; }
  CLBITEMEX* GetItem(int index) const;
  int GetCount() const { return static_cast<int>(m_aRows.size()); }
  int GetCurSel() const { return m_nCurSel; }
  int GetPrevSel() const { return m_nPrevSel; }
  int GetFirstVisible() const { return m_nFirstVisible; }
  int GetRowsShown() const { return m_nRowsShown; }
  // The first index whose row answers IsEqual(row), else -1.
  int FindItem(CLBITEMEX* row) const;
  // The first visible row holding the point, else -1.
  int HitTest(POINT pt) const;
  BOOL SetCurSel(int index);
  // Deletes the row, or only takes it out; an index equal to the count does nothing.
  void DeleteItem(int index);
  void RemoveItem(int index);
  void RemoveAll();
  void RemoveAllKeep();
  BOOL IsModal() const { return m_bModal; }

 protected:
  bool Shown(int index) const { return index >= m_nFirstVisible && index < m_nFirstVisible + m_nRowsShown; }
  int Notify(UINT message, LPARAM l);
  // The list's own report of a new selection: OnSelect and 1526, unless modal.
  void Selected();

  C_DXScrollBar* m_pScrollBar = nullptr;
  COLORREF m_crText = 0xC0C0C0;  // set by the owner before text rows come
  int m_nCurSel = -1;
  int m_nFirstVisible = 0;
  int m_nPrevSel = 0;
  COLORREF m_crSecond = 0x898989;
  COLORREF m_crHover = 0x93D1ED;
  std::vector<CLBITEMEX*> m_aRows;
  int m_nRowsShown = 1;
  int m_nVMargin = 0, m_nHMargin = 0;
  int m_nRowHeight = 0, m_nRowWidth = 0;
  int m_bModal = 0;

 private:
  void TakeOut(int index, bool bDelete);
  void Emptied(bool bDelete);
  void RecalcRowSize();
  // After a key's move: the bar follows, the rows are placed, the move is reported.
  void AfterMove();
  void MoveBy(bool (ListCursor::*move)());
  template <class F>
  void ForEachShown(F&& f);
};

class CDXTextListBox : public CDXListBoxEx {
 public:
  CDXTextListBox();

  void OnSelect(int index) override;

  // A text row width x height in the list's colour and font.
  virtual BOOL AddString(const char* text, int width, int height, int index);
  virtual BOOL InsertRow(CLBITEMEX* row, int index) { return InsertItem(row, index); }

  void SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_crText; }
  void SetHoverColor(COLORREF colour) { m_crHover = colour; }
  COLORREF GetHoverColor() const { return m_crHover; }
  void SetSelectColor(COLORREF colour);
  COLORREF GetSelectColor() const { return m_crSelect; }
  void SetFont(const char* face, int weight, int height, int width);
  void SetAlign(int flags);
  void SetCharSpace(int n);
  void SetRowColor(COLORREF colour, int index);
  void SetItemText(int index, const char* text);
  // None outside the list.
  const char* GetItemText(int index) const;
  // The current row takes the selected colour again (after a row's hover).
  void RecolourCurrent();

 private:
  CTextItem* TextRow(int index) const { return dynamic_cast<CTextItem*>(GetItem(index)); }
  template <class F>
  void ForEachTextRow(F&& f);

  COLORREF m_crSelect = 0xFFFFFF;
  std::string m_strFace = "Arial";
  int m_nWeight = 400;
  int m_nFontHeight = 12;
  int m_nFontWidth = 0;
};

class CDXImageListBox : public CDXListBoxEx {
 public:
  // A picture row from the file.
  virtual BOOL AddImage(const char* file, int index);
  virtual BOOL InsertRow(CLBITEMEX* row, int index) { return InsertItem(row, index); }
};

// C_DXListBox: the engine's list of text rows (window type 11). A fixed number of
// text labels, one per visible row, over an optional background picture shows a
// window of a longer list of strings; an optional scroll bar moves the window, the
// highlighted current row follows the mouse, keys move it while the list has the
// focus, and the list can run modally. Selections are notification 1625 (never
// while modal), double clicks on the rows 1626.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXScrollBar.h"
#include "engine/DXStaticText.h"

class C_DXListBox : public C_DXDialog {
 public:
  C_DXListBox();
  ~C_DXListBox() override;

  void SetArea(const RECT* area) override;
  void SetFocus(BOOL bFocus) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  void SetSize(int width, int height) override;
  void Invalidate() override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM*, LPARAM*) override {}
  void OnHScroll(UINT nCode, UINT nPos, LPARAM lParam) override;
  int DoModal() override;

  using C_BaseWnd::Create;
  BOOL Create(int id, C_BaseWnd* notify, const char* background, int x, int y, int rows, int hMargin, int vMargin,
              const char* secondPicture);
  void SetBackground(const char* name);

  // Contents.
  int AddString(const char* text, DWORD data, int unused);
  BOOL SetString(int index, const char* text);
  void RemoveString(int index);
  void ResetContent();
  int GetCount() const { return (int)m_aStrings.size(); }
  int GetCurSel() const { return m_nCurSel; }
  const char* GetText(int index) const;
  const char* GetCurText() const { return GetText(m_nCurSel); }
  DWORD GetItemData(int index) const;
  BOOL SetItemData(int index, DWORD data);
  int FindString(const char* text) const;
  void SetItemColor(COLORREF colour, int index);
  BOOL SetItemTextColor(COLORREF colour, int index);
  void SetSelBkColor(COLORREF colour);
  void SetSelTextColor(COLORREF colour) { m_crSelText = colour; }
  void SetFont(const char* face, int weight, int height, int width);
  BOOL SetScrollBar(C_DXScrollBar* bar);
  C_DXScrollBar* GetScrollBar() const { return m_pScrollBar; }
  C_BaseWnd* GetBackground() const { return m_pBackground; }
  void SetModalFlag(BOOL bModal) { m_bModal = bModal; }
  // A plain ground of one colour the list's size, in place of a background picture
  // (after Create and SetSize).
  void SetGroundColor(COLORREF colour);
  // Moves the current row by a key (the arrows, Home, End, Page Up and Page Down)
  // and shows it, reporting nothing; false for another key or when it cannot move.
  // OnKeyDown moves by it and reports the move; an owner that gives a list its
  // keys itself moves it with this.
  bool MoveByKey(UINT key);
  BOOL IsModal() const { return m_bModal; }

  // Selection.
  BOOL SetCurSel(int index);
  int GetFirstVisible() const { return m_nFirstVisible; }
  int GetRowCount() const { return m_nRows; }
  C_DXStaticText* GetRow(int n) const { return m_aRows.at((std::size_t)n); }
  // The background's bounds, or the list's rectangle widened by the scroll bar.
  void GetBounds(RECT* out);
  int HitTest(POINT pt);
  // Forgets the row the mouse was last found over (a new run of the program).
  static void ResetLastHover() { s_nLastHoverIndex = -1; }

 private:
  struct StringRecord {
    std::string strText;
    DWORD dwData = 0;
    COLORREF crText = 0;
  };

  bool Valid(int index) const { return index >= 0 && index < GetCount(); }
  bool IsShownRow(int index) const {
    return index >= m_nFirstVisible && index - m_nFirstVisible < (int)m_aRows.size();
  }
  // The label showing string `index`, none when it is outside the window.
  C_DXStaticText* RowOf(int index) const {
    return IsShownRow(index) ? m_aRows[(std::size_t)(index - m_nFirstVisible)] : nullptr;
  }
  void Highlight(int index, bool bOn);
  void RefreshRows();
  void DeleteRows();
  int DrawnRows() const { return std::min(m_nRows, GetCount()); }
  int Notify(UINT message);
  void ShowKeyMove();
  void ScrollBarToFirst();
  void UpdateScrollBarRange();
  bool SelectPrev();
  bool SelectNext();
  bool PageDown();
  bool PageUp();
  bool Home();
  bool End();

  COLORREF m_crDefaultItem = 0x93D1ED;
  C_DXScrollBar* m_pScrollBar = nullptr;
  int m_nCurSel = 0;
  int m_nFirstVisible = 0;
  int m_nSavedSel = 0;
  COLORREF m_crSelBk = 0x898989;
  COLORREF m_crSelText = 0x93D1ED;
  std::vector<C_DXStaticText*> m_aRows;
  std::vector<StringRecord> m_aStrings;
  int m_nRows = 0;
  int m_nVMargin = 0, m_nHMargin = 0;
  int m_nRowHeight = 0;
  int m_bModal = 0;
  C_BaseWnd* m_pBackground = nullptr;
  RECT m_rcArea{};
  C_DXBitmap m_SecondPicture;

  // The row index the mouse last found over any text list box.
  static int s_nLastHoverIndex;
};

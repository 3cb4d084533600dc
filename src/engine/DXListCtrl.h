// C_DXListCtrl: the engine's list control (window type 13), a grid of cells that
// each hold one ready-made window (a picture, a button or a text label), seen
// through a window of a fixed number of rows and columns that scrolls by whole
// rows (and, with a horizontal scroll bar, whole columns). To keep long grids
// cheap, the windows of cells more than four rows from view are deleted and made
// again from their recorded properties when they come near. A click on a cell's
// window is notification 1674, the mouse resting over one 1675.
#pragma once

#include <vector>

#include "engine/DXDialog.h"
#include "engine/DXScrollBar.h"
#include "engine/LCItem.h"

class C_DXListCtrl : public C_DXDialog {
 public:
  // Rows kept alive on each side of the rows in view.
  static constexpr int kNearRows = 4;

  C_DXListCtrl();
  ~C_DXListCtrl() override;

  void SetFocus(BOOL bFocus) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  void ProcessMouse() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnHScroll(UINT nCode, UINT nPos, LPARAM lParam) override;
  virtual void OnCellClick(int row, int column) {}
  virtual void OnCellWndClick(C_BaseWnd* wnd) {}

  using C_BaseWnd::Create;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, int width, int height, int rows, int columns);
  void SetGap(int gap);
  BOOL SetColumnWidth(int index, int width);
  BOOL InsertColumn(int index, int width);
  // The grid owns the window from now on; -1 when refused.
  int InsertItem(C_BaseWnd* wnd, int row, int column);
  BOOL RemoveItem(int row, int column);
  void DeleteAll();
  int GetCellCount() const { return (int)m_aCells.size(); }
  // The cell shown at a row and column of the view.
  CLCItem* GetCell(int row, int column) const;
  BOOL IsVisibleCell(int row, int column) const { return row < m_nRows && column < m_nColumns; }
  BOOL SetScrollBar(C_DXScrollBar* bar, int offset);
  void Refresh();

  void ScrollHome();
  void ScrollEnd();
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void FollowScrollBar();

  int GetFirstVisibleRow() const { return m_nFirstRow; }
  int GetFirstVisibleColumn() const { return m_nFirstColumn; }
  int GetRowsInUse() const { return m_nRowsInUse; }
  int GetColumnWidth(int index) const { return m_aColumnWidths.at((std::size_t)index); }
  int GetRowHeight() const { return m_nRowHeight; }
  C_DXScrollBar* GetScrollBar() const { return m_pScrollBar; }
  // How many cells hold a window now.
  int CountLiveWindows() const;

 private:
  void ComputeCellSizes();
  // The width of a column in view (0 outside them).
  int Width(int index) const {
    return index >= 0 && index < (int)m_aColumnWidths.size() ? m_aColumnWidths[(std::size_t)index] : 0;
  }
  bool InView(const CLCItem& cell) const;
  POINT CellOrigin(int row, int column, int firstRow, int firstColumn) const;
  void PlaceCentred(C_BaseWnd* wnd, int row, int column, int firstRow, int firstColumn);
  void PlaceScrollBar();
  void UpdateScrollRange();
  void AfterRowMove();
  int RowAt(int y) const;
  int ColumnAt(int x) const;
  void Notify(UINT message, WPARAM w, LPARAM l);
  template <class F>
  void ForEachWindowInView(F&& f);

  int m_nRows = 0, m_nColumns = 0;
  int m_nRowsInUse = 0, m_nColumnsInUse = 0;
  std::vector<int> m_aColumnWidths;
  int m_nRowHeight = 0;
  int m_nFirstRow = 0, m_nFirstColumn = 0;
  int m_nScrollOffset = 0;
  int m_nGap = 0;
  std::vector<CLCItem*> m_aCells;
  C_DXScrollBar* m_pScrollBar = nullptr;
  CLCItem* m_pPressedCell = nullptr;
  BYTE m_bBarMouse = 0;
};

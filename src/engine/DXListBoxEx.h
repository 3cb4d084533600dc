// C_DXListBoxEx: the engine's list of item windows (window type 12). Every item is
// a whole window (as a rule a small dialog with its own pictures, texts and
// buttons) that the list places in a grid of equal cells, scrolls by whole lines,
// selects, highlights under the mouse and can run as a modal pop-up. The list
// drives its items through the ordinary window operations; an item that also
// implements CLBItemEXOp hears when it is selected or unselected and when the
// mouse enters or leaves it.
//
// A row class derives from CLBItemEXOp first and C_DXDialog second; the list
// reaches the interface by a cross cast. Its size must fit the cell: the list
// never resizes items.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXScrollBar.h"

class CLBItemEXOp {
 public:
  virtual ~CLBItemEXOp() = default;
  // Two queries on a 32-bit value that the list never asks (derived row bases
  // use them as "less than" and "equal to" against another row).
  virtual bool IsLessThan(DWORD) { return false; }
  virtual bool IsEqualTo(DWORD) { return false; }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnHoverEnter() {}
  virtual void OnHoverLeave() {}
};

class C_DXListBoxEx : public C_DXDialog {
 public:
  // An item window and whether the list deletes it.
  struct ItemEntry {
    bool bOwned = false;
    C_BaseWnd* pWnd = nullptr;
  };

  C_DXListBoxEx();
  ~C_DXListBoxEx() override;

  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  int DoModal() override;

  using C_BaseWnd::Create;
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y, const char* background, SIZE itemSize, int lines,
                      int itemsPerLine);
  virtual void ResetState();
  virtual void OnSelChange(int index);
  virtual void OnItemClick(int index) {}
  virtual void OnItemDblClk(int index) {}
  virtual void UpdateScrollRange();
  virtual void Layout();
  virtual int HitTest(const POINT* pt);
  virtual void OnScroll();
  virtual void PageUp();
  virtual void PageDown();
  virtual void LineUp();
  virtual void LineDown();

  void SetScrollBar(C_DXScrollBar* bar, bool bOwned);
  C_DXScrollBar* GetScrollBar() const { return m_pScrollBar; }
  BOOL CreateBackground(const char* name);
  C_DXBitmap* GetBackground() const { return m_pBackground; }
  void SetLines(int n);
  void SetItemsPerLine(int n);
  void SetRowMajor(int bRowMajor);
  // Before `index`, or at the end for -1; the list becomes the item's notify window.
  BOOL InsertItem(C_BaseWnd* item, int index);
  // At the end, placed alone: the items in the cells stay where they are, so an
  // append costs the same however long the list is.
  BOOL AppendItem(C_BaseWnd* item);
  // Takes the item out without deleting it.
  C_BaseWnd* RemoveItem(int index);
  // Deletes the first item; the items in the cells move only when it was among them.
  void DeleteFirstItem();
  void DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const { return (int)m_aItems.size(); }
  C_BaseWnd* GetItem(int index) const;
  int GetPrevSel() const { return m_nPrevSel; }
  int GetCurSel() const { return m_nCurSel; }
  int FindItem(C_BaseWnd* item) const;
  std::vector<ItemEntry>& GetItemArray() { return m_aItems; }
  void RefreshLayout() { Layout(); }
  BOOL SetCurSel(int index);
  int GetFirstVisible() const { return m_nFirstVisible; }
  int GetHoverIndex() const { return m_nHover; }

 private:
  int Page() const { return m_nItemsPerLine * m_nLines; }
  int ItemLines() const;
  int LineOf(int index) const { return m_nItemsPerLine > 0 ? index / m_nItemsPerLine : 0; }
  int LastVisible() const { return std::min(m_nFirstVisible + Page(), GetItemCount()) - 1; }
  static CLBItemEXOp* Op(C_BaseWnd* wnd) { return dynamic_cast<CLBItemEXOp*>(wnd); }
  void ScrollBarToFirst();
  void SetScrollRange();
  // Puts an item into its cell when it is in one.
  void PlaceItem(int index);
  // Moves a shown item to its cell.
  void MoveToCell(int index);
  // Takes the item out of the list, the view and the scroll range kept in step,
  // without laying the cells out again.
  C_BaseWnd* TakeOutItem(int index);
  void Notify(UINT message, LPARAM l);
  void ItemEvent(const POINT* pt, void (C_DXListBoxEx::*hook)(int), UINT message);
  void ReEvaluateHover();
  void DeleteOwnedItems();
  void End();
  template <class F>
  bool ForEachVisible(F&& f);

  std::vector<ItemEntry> m_aItems;
  bool m_bScrollBarOwned = false;
  C_DXScrollBar* m_pScrollBar = nullptr;
  C_DXBitmap* m_pBackground = nullptr;  // owned
  int m_nPrevSel = -1;
  int m_nCurSel = -1;
  int m_nFirstVisible = 0;
  int m_nHover = -1;
  int m_bRowMajor = 1;
  int m_nLines = 0;
  int m_nItemsPerLine = 0;
  int m_nItemWidth = 0, m_nItemHeight = 0;
  int m_bModal = 0;
};

// CUIGroupView: the built form of one group of a layout dialog (not a window): up
// to five pages of widgets, of which one is shown at a time, and a reference point
// for drawing the dialog onto another surface.
#pragma once

#include <vector>

#include "engine/BaseWnd.h"

class CUIGroupView {
 public:
  CUIGroupView() = default;
  virtual ~CUIGroupView();
  CUIGroupView(const CUIGroupView&) = delete;
  CUIGroupView& operator=(const CUIGroupView&) = delete;

  // Deletes the pages there are; 1 to 5 makes that many empty pages (1), else 0.
  BOOL SetPageCount(int n);
  int GetPageCount() const { return static_cast<int>(m_aPages.size()); }
  std::vector<C_BaseWnd*>* GetPage(int index);
  BOOL AddToPage(int index, C_BaseWnd* widget);  // the page owns it
  BOOL SetCurPage(int index);
  int GetCurPage() const { return m_nCurPage; }
  void Show(BOOL bShow) { m_bShow = bShow; }
  POINT GetPos() const { return POINT{m_rcView.left, m_rcView.top}; }
  // Moves the reference point and every widget of every page by the difference.
  void SetPos(int x, int y);
  void Update(int* pElapsedMs);
  void ProcessMouse();
  void Draw();
  // The current page's widgets at their position minus the reference point plus (x, y).
  virtual void DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y);
  void DestroyPages();

 private:
  // By index, looking the page up again each time: a widget's handler may add
  // widgets to it or change the pages.
  template <class F>
  void ForCurrent(F&& f) {
    for (std::size_t i = 0;; ++i) {
      if (!m_bShow || m_nCurPage < 0 || m_nCurPage >= GetPageCount()) return;
      const std::vector<C_BaseWnd*>& page = m_aPages[m_nCurPage];
      if (i >= page.size()) return;
      if (C_BaseWnd* w = page[i]) f(w);
    }
  }

  std::vector<std::vector<C_BaseWnd*>> m_aPages;
  BOOL m_bShow = TRUE;
  RECT m_rcView{};
  int m_nCurPage = 0;
};

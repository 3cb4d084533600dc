/*
 * Owns the widgets of a group's pages and passes updates, mouse handling and drawing to the
 * current page alone, while a move reaches all pages. Pages must be made before widgets can be
 * added.
 */
#include "ui/UIGroupView.h"

CUIGroupView::~CUIGroupView() { DestroyPages(); }

void CUIGroupView::DestroyPages() {
  for (auto& page : m_aPages)
    for (C_BaseWnd* w : page) delete w;
  m_aPages.clear();
}

BOOL CUIGroupView::SetPageCount(int n) {
  // Runs before the range check, so a refused count also leaves no pages.
  DestroyPages();
  if (n < 1 || n > 5) return FALSE;
  m_aPages.resize(n);
  return TRUE;
}

std::vector<C_BaseWnd*>* CUIGroupView::GetPage(int index) {
  return index >= 0 && index < GetPageCount() ? &m_aPages[index] : nullptr;
}

BOOL CUIGroupView::AddToPage(int index, C_BaseWnd* widget) {
  std::vector<C_BaseWnd*>* page = GetPage(index);
  // On FALSE the widget was not taken and stays with the caller.
  if (!page) return FALSE;
  page->push_back(widget);
  return TRUE;
}

BOOL CUIGroupView::SetCurPage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  m_nCurPage = index;
  return TRUE;
}

void CUIGroupView::SetPos(int x, int y) {
  const int dx = x - m_rcView.left, dy = y - m_rcView.top;
  OffsetRect(&m_rcView, dx, dy);
  for (std::size_t p = 0; p < m_aPages.size(); ++p)
    for (std::size_t i = 0; p < m_aPages.size() && i < m_aPages[p].size(); ++i)
      if (C_BaseWnd* w = m_aPages[p][i]) w->MoveTo(w->GetX() + dx, w->GetY() + dy, TRUE);
}

void CUIGroupView::Update(int* pElapsedMs) {
  ForCurrent([&](C_BaseWnd* w) { w->Update(pElapsedMs); });
}

void CUIGroupView::ProcessMouse() {
  ForCurrent([](C_BaseWnd* w) { w->ProcessMouse(); });
}

void CUIGroupView::Draw() {
  ForCurrent([](C_BaseWnd* w) { w->Draw(); });
}

void CUIGroupView::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  // With the reference point at (100, 50), a widget at (110, 80) is drawn at (x + 10, y + 30).
  ForCurrent([&](C_BaseWnd* w) { w->DrawTo(surface, w->GetX() - m_rcView.left + x, w->GetY() - m_rcView.top + y); });
}

#include "engine/DXCommoBox.h"

#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/WndWatch.h"

C_DXCommoBox::C_DXCommoBox() { m_nType = WNDTYPE_COMMOBOX; }

C_DXCommoBox::~C_DXCommoBox() {
  delete m_pButton;
  delete m_pList;
}

// ---------------------------------------------------------------------------
// Creation

BOOL C_DXCommoBox::Create(int id, int x, int y, int width, int height, C_BaseWnd* notify, BOOL bEditable) {
  m_bEditable = bEditable;
  SetArea(&g_rcScreen);
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  SetSize(width, height);
  m_Edit.Create(width, height, x, y, 0, nullptr, TRUE);
  return 1;
}

BOOL C_DXCommoBox::CreateWithPicture(int id, int x, int y, const char* picture, C_BaseWnd* notify,
                                     BOOL bEditable) {
  m_bEditable = bEditable;
  SetArea(&g_rcScreen);
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  m_Background.Create(picture, x, y, FALSE);
  m_Background.MoveTo(x, y, FALSE);
  const SIZE size = m_Background.GetSize();
  SetSize(size.cx, size.cy);
  m_Edit.Create(size.cx, size.cy, x, y, 0, nullptr, TRUE);
  return 1;
}

BOOL C_DXCommoBox::SetDropControls(C_DXButton* button, C_DXListBox* list) {
  if (button == nullptr || list == nullptr) return 0;
  if (button != m_pButton) delete m_pButton;
  if (list != m_pList) {
    CloseList();
    delete m_pList;
  }
  m_pButton = button;
  m_pList = list;
  button->SetNotifyWnd(this);
  list->SetNotifyWnd(this);
  list->SetCurSel(0);
  list->SetModalFlag(0);
  list->Show(FALSE);
  MoveTo(m_nX, m_nY, TRUE);
  return 1;
}

// ---------------------------------------------------------------------------
// The list's contents

int C_DXCommoBox::AddString(const char* text, DWORD data, int unused) {
  return m_pList ? m_pList->AddString(text, data, unused) : 0;
}

const char* C_DXCommoBox::GetLBText(int index) const { return m_pList ? m_pList->GetText(index) : nullptr; }

DWORD C_DXCommoBox::GetItemData(int index) const { return m_pList ? m_pList->GetItemData(index) : 0; }

void C_DXCommoBox::SetItemColor(COLORREF colour, int index) {
  if (m_pList) m_pList->SetItemColor(colour, index);
}

void C_DXCommoBox::DeleteString(int index) {
  if (m_pList) m_pList->RemoveString(index);
}

void C_DXCommoBox::ResetContent() {
  if (m_pList) m_pList->ResetContent();
}

BOOL C_DXCommoBox::SetCurSel(int index) {
  if (m_pList == nullptr || index < 0 || index >= m_pList->GetCount()) return 0;
  const C_WndWatch watch(this);
  m_pList->SetCurSel(index);  // a change comes back as 1625, which reports 1175
  if (watch.Gone()) return 1;
  m_Edit.SetText(m_pList->GetCurText());
  m_nCurSel = index;
  return 1;
}

void C_DXCommoBox::DropDownModal() {
  if (m_pList == nullptr || m_pList->GetCount() == 0) return;
  const C_WndWatch watch(this);
  const int result = m_pList->DoModal();
  if (!watch.Gone() && result > 0) m_Edit.SetText(m_pList->GetCurText());
}

// ---------------------------------------------------------------------------
// Placement

void C_DXCommoBox::SetArea(const RECT* area) {
  if (area == nullptr) return;
  m_rcArea = *area;
  m_Background.SetArea(area);
  m_Edit.SetArea(area);
  if (m_pButton) m_pButton->SetArea(area);
  if (m_pList) m_pList->SetArea(area);
}

// The list opens below the box, or above it when it would pass the bottom of the area.
BOOL C_DXCommoBox::MoveTo(int x, int y, BOOL bInvalidate) {
  C_BaseWnd::MoveTo(x, y, bInvalidate);
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  m_Background.MoveTo(x, y, bInvalidate);
  m_Edit.MoveTo(x + 2, y, bInvalidate);
  if (m_pButton) m_pButton->MoveTo(x + m_nWidth - m_pButton->GetSize().cx, y, bInvalidate);
  if (m_pList) {
    const int listHeight = m_pList->GetSize().cy;
    if (y + m_nHeight + listHeight > m_rcArea.bottom)
      m_pList->MoveTo(x, y - listHeight, bInvalidate);
    else
      m_pList->MoveTo(x, y + m_nHeight, bInvalidate);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Notifications

BOOL C_DXCommoBox::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_STATICTEXT_CLICK) return 1;
  if (*pMsg == MSG_LISTBOX_SELECT) {
    const C_WndWatch watch(this);
    OnSelect((int)HIWORD(*pW));
    if (!watch.Gone()) CloseList();
    return 1;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

// The list shows the choice quietly: opening it chooses nothing.
void C_DXCommoBox::OpenList() {
  m_pList->SetFocus(TRUE);
  m_pList->SetModalFlag(1);
  m_pList->SetCurSel(m_nCurSel);
  m_pList->SetModalFlag(0);
  m_pList->Show(TRUE);
  m_bListAbove = OpenDropList(this, m_pList);
}

void C_DXCommoBox::CloseList() {
  CloseDropList(this);
  m_bListAbove = 0;
  if (m_pList) m_pList->Show(FALSE);
}

void C_DXCommoBox::PutBackAndClose() {
  const C_WndWatch watch(this);
  m_pList->SetCurSel(m_nCurSel);  // a change reports the choice as it was and closes the list
  if (!watch.Gone() && m_pList->IsVisible()) CloseList();
}

// A box hidden with its list open takes the list with it: the list is drawn over
// the screen apart from the box, and nothing would close it.
void C_DXCommoBox::Show(BOOL bShow) {
  if (!bShow && IsDropped()) CloseList();
  C_BaseWnd::Show(bShow);
}

void C_DXCommoBox::OnSelect(int index) {
  DWORD data = 0;
  if (m_pList) {
    m_pList->SetFocus(FALSE);
    data = m_pList->GetItemData(m_pList->GetCurSel());
  }
  m_nCurSel = index;
  const char* text = m_pList && index != -1 ? m_pList->GetText(index) : nullptr;
  m_Edit.SetText(text ? text : "");
  UINT msg = MSG_COMBO_SELECT;
  WPARAM w = (WPARAM)((DWORD)index << 16 | LOWORD(m_nID));
  LPARAM l = (LPARAM)data;
  SendNotify(&msg, &w, &l);
}

// The drop button opens and closes the list. Closing it puts back the choice, which
// a row the pointer highlighted meanwhile is not (a change reports the choice again).
void C_DXCommoBox::OnCommand(WPARAM* pW, LPARAM* pL) {
  if (m_pButton == nullptr || LOWORD(*pW) != LOWORD(m_pButton->GetID())) {
    C_BaseWnd::OnCommand(pW, pL);
    return;
  }
  if (m_pList == nullptr) return;
  const C_WndWatch watch(this);
  if (m_pList->IsVisible())
    PutBackAndClose();
  else
    OpenList();
  if (watch.Gone()) return;
  RECT bounds;
  m_pList->GetBounds(&bounds);
  AddDirtyRect(&bounds);
}

// A click outside the box and its list puts the list's selection back and closes it.
void C_DXCommoBox::OnLButtonDown(UINT*, POINT* pPoint) {
  if (PtInRect(&m_rcWnd, *pPoint) || m_pList == nullptr) return;
  RECT bounds;
  m_pList->GetBounds(&bounds);
  if (PtInRect(&bounds, *pPoint)) return;
  PutBackAndClose();
}

// ---------------------------------------------------------------------------
// Frame

void C_DXCommoBox::Update(int* pElapsedMs) {
  C_BaseWnd::Update(pElapsedMs);
  if (m_bEditable) m_Edit.Update(pElapsedMs);
}

// A hidden box takes no input at all. The mouse over its open list is its parts'.
void C_DXCommoBox::ProcessMouse() {
  if (!m_bVisible) return;
  const DropBoxInput mine(this);
  const C_WndWatch watch(this);
  if (m_pButton) m_pButton->ProcessMouse();
  if (watch.Gone()) return;
  if (m_pList) m_pList->ProcessMouse();
  if (watch.Gone()) return;
  if (m_bEditable) m_Edit.ProcessMouse();
  if (watch.Gone()) return;
  C_BaseWnd::ProcessMouse();
}

// The open list over a screen is drawn after the whole screen, not here.
int C_DXCommoBox::Draw() {
  if (!m_bVisible) return 0;
  if (m_bListAbove)
    DropBoxDrawn(this);
  else if (m_pList)
    m_pList->Draw();
  m_Background.Draw();
  m_Edit.Draw();
  if (m_pButton) m_pButton->Draw();
  return 0;
}

/*
 * Joins a caption, a button and a modal list into one control. The button's command reaches
 * OnCommand, which calls DropDown; that runs the list, copies the chosen text to the caption and
 * reports its item data. The strings and the selection live in the list alone, so SetDropControls
 * has to come before strings are added or selected.
 */
#include "ui/DXCommoBox.h"

#include "engine/WndWatch.h"

namespace {

const char kNoChoice[] = "OK";
constexpr COLORREF kComboCaptionColour = 0x93D1ED;
constexpr int kComboCaptionAlign = 4;

}  // namespace

CDXCommoBox::CDXCommoBox() { m_nType = WNDTYPE_COMMOBOX; }

CDXCommoBox::~CDXCommoBox() {
  delete m_pButton;
  delete m_pList;
}

BOOL CDXCommoBox::Create(int id, C_BaseWnd* notify, int x, int y, const char* background, int fontHeight) {
  if (!C_BaseWnd::Create(id, notify, x, y)) return FALSE;
  if (background && *background) {
    m_Background.LoadFile(background, FALSE);
    m_Background.MoveTo(x, y, TRUE);
  }
  m_nCaptionWidth = kCaptionWidth;
  m_nCaptionHeight = kCaptionHeight;
  m_Caption.Create(kNoChoice, m_nCaptionWidth, m_nCaptionHeight, x + 2, y, 0, this);
  m_Caption.MoveTo(x + 2, y, TRUE);
  m_Caption.SetAlign(kComboCaptionAlign);
  m_Caption.SetFont("Arial", 400, fontHeight, 0);
  m_Caption.SetTextColor(kComboCaptionColour);
  m_Caption.EnableClick(TRUE);
  m_Caption.SetNotifyWnd(this);
  return TRUE;
}

BOOL CDXCommoBox::SetDropControls(C_DXButton* button, CDXListBox* list) {
  if (button == nullptr || list == nullptr) return 0;
  // A control passed in again is kept, since deleting it would leave the new pointer dangling.
  if (button != m_pButton) delete m_pButton;
  if (list != m_pList) delete m_pList;
  m_pButton = button;
  m_pList = list;
  button->SetNotifyWnd(this);
  list->SetNotifyWnd(this);
  // This selects in the list only; the caption keeps its text until ShowCurrent runs.
  list->SetCurSel(0);
  return 1;
}

void CDXCommoBox::ShowCurrent() {
  if (const char* text = m_pList->GetCurText()) m_Caption.SetText(text);
}

BOOL CDXCommoBox::SetCurSel(int index) {
  // GetCount is 0 without a list, so this test also keeps m_pList from being used while null.
  if (index < 0 || index >= GetCount()) return 0;
  m_pList->SetCurSel(index);
  ShowCurrent();
  return 1;
}

// A run ended on a row gives that row's button id (above 0).
void CDXCommoBox::DropDown() {
  if (m_pList == nullptr || GetCount() == 0) return;
  // The modal run and the notification can both lead to this box being destroyed, so members are
  // touched again only after the watch says it still exists.
  const C_WndWatch watch(this);
  m_bDropped = 1;
  const int result = m_pList->DoModal();
  if (watch.Gone()) return;
  if (result > 0) {
    ShowCurrent();
    UINT msg = MSG_COMBO_SELECT;
    WPARAM w = LOWORD(static_cast<DWORD>(m_nID));
    LPARAM l = static_cast<LPARAM>(GetCurSelData());
    SendNotify(&msg, &w, &l);
    if (watch.Gone()) return;
  }
  m_bDropped = 0;
}

BOOL CDXCommoBox::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_STATICTEXT_CLICK) return 1;
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void CDXCommoBox::OnCommand(WPARAM* pW, LPARAM* pL) {
  if (m_pButton && LOWORD(*pW) == LOWORD(static_cast<DWORD>(m_pButton->GetID())))
    DropDown();
  else
    C_BaseWnd::OnCommand(pW, pL);
}

void CDXCommoBox::ProcessMouse() {
  const C_WndWatch watch(this);
  C_BaseWnd::ProcessMouse();
  if (!watch.Gone() && m_pButton) m_pButton->ProcessMouse();
  if (!watch.Gone()) m_Caption.ProcessMouse();
}

int CDXCommoBox::Draw() {
  if (!m_bVisible) return 0;
  m_Background.Draw();
  m_Caption.Draw();
  if (m_pButton) m_pButton->Draw();
  return 0;
}

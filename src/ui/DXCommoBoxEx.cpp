/*
 * Runs a row list modally from a drop button and shows the chosen row in one of two ways.
 * CDXCommoBoxEx keeps no selection of its own: it asks the list and draws the row window itself.
 * CDXTextCommoBox adds an editor, which OnSelChange fills from the row's text when the list
 * reports a selection or SetCurSel succeeds. Controls handed over belong to the box, which deletes
 * them when they are replaced or when it is destroyed.
 */
#include "ui/DXCommoBoxEx.h"

#include "engine/WndWatch.h"

// ---------------------------------------------------------------------------
// CDXCommoBoxEx

CDXCommoBoxEx::CDXCommoBoxEx() { m_nType = WNDTYPE_COMMOBOX; }

CDXCommoBoxEx::~CDXCommoBoxEx() {
  delete m_pButton;
  delete m_pList;
}

BOOL CDXCommoBoxEx::Create(int id, C_BaseWnd* notify, int x, int y, const char* background) {
  if (!C_BaseWnd::Create(id, notify, x, y)) return FALSE;
  if (background && *background) {
    m_Background.LoadFile(background, FALSE);
    m_Background.MoveTo(x, y, TRUE);
  }
  m_bCreated = 1;
  return TRUE;
}

BOOL CDXCommoBoxEx::SetDropControls(C_DXButton* button, CDXListBoxEx* list) {
  // Handing in the same control again keeps it; only a replaced one is deleted.
  if (button != m_pButton) delete m_pButton;
  if (list != m_pList) delete m_pList;
  m_pButton = button;
  m_pList = list;
  if (button) button->SetNotifyWnd(this);
  if (list) list->SetNotifyWnd(this);
  return 1;
}

int CDXCommoBoxEx::GetCount() { return m_pList ? m_pList->GetCount() : -1; }

BOOL CDXCommoBoxEx::SetCurSel(int index) {
  // Without a list GetCount is -1, so even index 0 is refused and m_pList is not reached.
  if (index < 0 || index >= GetCount()) return 0;
  m_pList->SetCurSel(index);
  return 1;
}

void CDXCommoBoxEx::DeleteString(int index) {
  if (m_pList) m_pList->DeleteItem(index);
}

void CDXCommoBoxEx::ResetContent() {
  if (m_pList) m_pList->RemoveAll();
}

int CDXCommoBoxEx::GetCurSel() { return m_pList ? m_pList->GetCurSel() : -1; }

CLBITEMEX* CDXCommoBoxEx::GetItem(int index) { return m_pList ? m_pList->GetItem(index) : nullptr; }

// The list runs modally; a run that ends with a selection (0 or more) reports it.
void CDXCommoBoxEx::DropDown() {
  // Only a missing list stops here; an empty one has count 0 and is still run.
  if (GetCount() < 0) return;
  const C_WndWatch watch(this);
  m_bDropped = 1;
  const int result = m_pList->DoModal();
  // The run may have destroyed the box, and its list with it, so no member is read before this
  // test.
  if (watch.Gone()) return;
  if (result >= 0) {
    UINT msg = MSG_COMBO_SELECT;
    WPARAM w = LOWORD(static_cast<DWORD>(m_nID));
    // The reported value is read from the list; the run's result only tells whether a choice was
    // made.
    LPARAM l = m_pList->GetCurSel();
    SendNotify(&msg, &w, &l);
    if (watch.Gone()) return;
  }
  m_bDropped = 0;
}

BOOL CDXCommoBoxEx::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_STATICTEXT_CLICK) return 1;
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void CDXCommoBoxEx::OnCommand(WPARAM* pW, LPARAM* pL) {
  if (m_pButton && LOWORD(*pW) == LOWORD(static_cast<DWORD>(m_pButton->GetID())))
    DropDown();
  else
    C_BaseWnd::OnCommand(pW, pL);
}

void CDXCommoBoxEx::ProcessMouse() {
  const C_WndWatch watch(this);
  C_BaseWnd::ProcessMouse();
  if (!watch.Gone() && m_pButton) m_pButton->ProcessMouse();
}

// The chosen row is drawn in the box, borrowed from its place in the list.
int CDXCommoBoxEx::Draw() {
  if (!m_bVisible) return 0;
  m_Background.Draw();
  if (m_pButton) m_pButton->Draw();
  CLBITEMEX* row = m_pList ? m_pList->GetItem(m_pList->GetCurSel()) : nullptr;
  if (row) {
    // The row window has a single position, which the list relies on, so it is saved and put back;
    // otherwise the row would stay at the box's place.
    const int x = row->GetX(), y = row->GetY();
    row->MoveTo(m_nX, m_nY, FALSE);
    row->Draw();
    row->MoveTo(x, y, FALSE);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// CDXTextCommoBox

CDXTextCommoBox::CDXTextCommoBox() = default;

CDXTextCommoBox::~CDXTextCommoBox() { delete m_pEditor; }

void CDXTextCommoBox::AttachEditor(C_DXTextEditer* editor, C_DXButton* button, CDXListBoxEx* list) {
  SetDropControls(button, list);
  if (editor != m_pEditor) delete m_pEditor;
  m_pEditor = editor;
  if (editor == nullptr) return;
  editor->SetNotifyWnd(this);
  const SIZE size = editor->GetSize();
  SetSize(size.cx, size.cy);
}

void CDXTextCommoBox::SetFocus(BOOL bFocus) {
  if (m_pEditor) m_pEditor->SetFocus(bFocus);
}

BOOL CDXTextCommoBox::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_LISTBOXEX_SELECT) {
    OnSelChange();
    return 1;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void CDXTextCommoBox::OnSelChange() {
  // A missing list or a row without text gives null and leaves the editor's text alone.
  const char* text = m_pList ? GetLBText(m_pList->GetCurSel()) : nullptr;
  if (m_pEditor && text) m_pEditor->SetText(text);
}

BOOL CDXTextCommoBox::SetCurSel(int index) {
  if (!CDXCommoBoxEx::SetCurSel(index)) return 0;
  OnSelChange();
  return 1;
}

BOOL CDXTextCommoBox::IsEditorFocus() { return m_pEditor && g_pFocusWnd == m_pEditor; }

BOOL CDXTextCommoBox::AddString(const char* text, int width, int height, int index) {
  // Null when the list is absent or is not a CDXTextListBox, and then nothing is added.
  CDXTextListBox* list = TextList();
  return list ? list->AddString(text, width, height, index) : 0;
}

std::string CDXTextCommoBox::GetText() const { return m_pEditor ? m_pEditor->GetText() : std::string(); }

void CDXTextCommoBox::SetText(const char* text) {
  if (m_pEditor) m_pEditor->SetText(text);
}

const char* CDXTextCommoBox::GetLBText(int index) const {
  CDXTextListBox* list = TextList();
  return list ? list->GetItemText(index) : nullptr;
}

void CDXTextCommoBox::Update(int* pElapsedMs) {
  CDXCommoBoxEx::Update(pElapsedMs);
  if (m_pEditor) m_pEditor->Update(pElapsedMs);
}

void CDXTextCommoBox::ProcessMouse() {
  const C_WndWatch watch(this);
  CDXCommoBoxEx::ProcessMouse();
  if (!watch.Gone() && m_pEditor) m_pEditor->ProcessMouse();
}

int CDXTextCommoBox::Draw() {
  if (!m_bVisible) return 0;
  // The parts are drawn here instead of through the parent's Draw, which would also put the row
  // window into the box.
  m_Background.Draw();
  if (m_pButton) m_pButton->Draw();
  if (m_pEditor) m_pEditor->Draw();
  return 0;
}

int CDXTextCommoBox::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  if (surface == nullptr || !m_bCreated) return 0;
  m_Background.DrawTo(surface, x, y);
  // The editor keeps its offset from the box: with the box at 100, the editor at 110 and x 20, it
  // is drawn at 30.
  if (m_pEditor) m_pEditor->DrawTo(surface, x + m_pEditor->GetX() - m_nX, y + m_pEditor->GetY() - m_nY);
  return 0;
}

void CDXTextCommoBox::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  CDXCommoBoxEx::OnLButtonDblClk(pFlags, pPoint);
  if (m_pEditor == nullptr) return;
  RECT rc;
  m_pEditor->GetBounds(&rc);
  if (PtInRect(&rc, *pPoint)) DropDown();
}

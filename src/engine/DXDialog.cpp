#include "engine/DXDialog.h"

#include "engine/DialogList.h"
#include "engine/InputSeam.h"
#include "engine/WndWatch.h"

int g_bAppQuit = 0;
C_BaseWnd** g_ppHotButton = nullptr;

namespace {

// The innermost running modal run; each links to the one it runs inside.
C_DXDialog* g_pInnermostRun = nullptr;

void ClearHotButton() {
  if (g_ppHotButton) *g_ppHotButton = nullptr;
}

void PollInput() {
  if (g_pInputSeam) g_pInputSeam->PollAndTakeKey();
}

}  // namespace

C_DXDialog::C_DXDialog() {
  m_nType = WNDTYPE_DIALOG;
  Show(TRUE);
}

C_DXDialog::~C_DXDialog() {
  for (const ChildEntry& e : m_Children)
    if (e.bOwned) delete e.pWnd;
}

// Children are walked by index: a handler may add or remove children.
BOOL C_DXDialog::MoveTo(int x, int y, BOOL bRedraw) {
  const int oldX = m_nX, oldY = m_nY;
  BOOL result = C_BaseWnd::MoveTo(x, y, bRedraw);
  for (std::size_t i = 0; i < m_Children.size(); ++i) {
    C_BaseWnd* child = m_Children[i].pWnd;
    result = child->MoveTo(child->m_nX + x - oldX, child->m_nY + y - oldY, bRedraw);
  }
  return result;
}

void C_DXDialog::Update(int* pElapsedMs) {
  for (std::size_t i = 0; i < m_Children.size(); ++i) m_Children[i].pWnd->Update(pElapsedMs);
}

// A handler may delete the dialog itself (its owner answering a notification).
void C_DXDialog::ProcessMouse() {
  const C_WndWatch watch(this);
  C_BaseWnd::ProcessMouse();
  if (watch.Gone() || !m_bVisible) return;
  for (std::size_t i = 0; i < m_Children.size() && !watch.Gone(); ++i) m_Children[i].pWnd->ProcessMouse();
}

int C_DXDialog::Draw() {
  if (!m_bVisible) return 0;
  int result = 0;
  for (std::size_t i = 0; i < m_Children.size(); ++i) result = m_Children[i].pWnd->Draw();
  return result;
}

void C_DXDialog::OnEndModal() {}

C_DXDialog* C_DXDialog::InnermostRun() { return g_pInnermostRun; }

bool C_DXDialog::Runs() const {
  for (const C_DXDialog* run = g_pInnermostRun; run; run = run->m_pOuterRun)
    if (run == this) return true;
  return false;
}

int C_DXDialog::DoModal() {
  m_pSaveFocus = g_pFocusWnd;
  SetFocus(TRUE);
  ClearHotButton();
  g_DialogList.m_bResetFrameTime = 1;
  Show(TRUE);
  // Only what is given while the dialog is shown is its input.
  if (g_pInputSeam) g_pInputSeam->BeginModalInput();
  PollInput();
  g_DialogList.Push(this, FALSE);
  OnActivate();
  m_bEndModal = 0;
  Invalidate();
  m_pOuterRun = g_pInnermostRun;
  g_pInnermostRun = this;
  while (!m_bEndModal && !g_bAppQuit) g_DialogList.RunIdle();
  g_pInnermostRun = m_pOuterRun;
  m_pOuterRun = nullptr;
  if (g_pInputSeam) g_pInputSeam->EndModalInput();
  // A screen switch during the run may have put a screen above the dialog: the
  // dialog leaves the stack, whatever stands on top.
  if (g_DialogList.GetTop() == this)
    g_DialogList.Pop();
  else
    g_DialogList.Remove(this);
  if (!g_bAppQuit) {
    OnEndModal();
    Invalidate();
    PollInput();
    g_pFocusWnd = m_pSaveFocus;
    if (m_pSaveFocus) m_pSaveFocus->SetFocus(TRUE);
    ClearHotButton();
    g_DialogList.m_bResetFrameTime = 1;
  }
  return m_nResult;
}

void C_DXDialog::EndDialog(int code) {
  m_bEndModal = 1;
  m_nResult = code;
  Show(FALSE);
}

void C_DXDialog::OnActivate() { g_DialogList.m_bResetFrameTime = 1; }

// No child is none: every walk over the children calls into them.
int C_DXDialog::AddChild(C_BaseWnd* child, BOOL bOwned) {
  if (child) m_Children.push_back(ChildEntry{bOwned != 0, child});
  return (int)m_Children.size();
}

void C_DXDialog::RemoveChild(C_BaseWnd* child) {
  for (auto it = m_Children.begin(); it != m_Children.end(); ++it) {
    if (it->pWnd != child) continue;
    const bool owned = it->bOwned;
    m_Children.erase(it);
    if (owned) delete child;
    return;
  }
}

void C_DXDialog::ForgetSavedFocus(C_BaseWnd* wnd) {
  for (C_DXDialog* run = g_pInnermostRun; run; run = run->m_pOuterRun)
    if (run->m_pSaveFocus == wnd) run->m_pSaveFocus = nullptr;
}

BOOL C_DXDialog::FitToBitmap(C_BaseWnd* bitmap) {
  if (!bitmap || !bitmap->m_bCreated) return 0;
  const SIZE sz = bitmap->GetSize();
  SetSize(sz.cx, sz.cy);
  return 1;
}

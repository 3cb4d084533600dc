#include "engine/DialogList.h"

#include "engine/DXDialog.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/InputSeam.h"
#include "engine/MessageBuffer.h"

C_DialogList g_DialogList;
C_BaseWnd* g_pMusicPlayer = nullptr;

namespace {

// The drop list open now. Plain pointers of static storage: windows that outlive
// the screen stack may still forget themselves here at the program's end.
struct OpenDrop {
  C_BaseWnd* box;
  C_BaseWnd* list;
  C_BaseWnd* screen;
};
OpenDrop g_OpenDrop{nullptr, nullptr, nullptr};

void DrawDropListOver(C_BaseWnd* screen) {
  if (g_OpenDrop.list && g_OpenDrop.screen == screen) g_OpenDrop.list->Draw();
}

}  // namespace

bool OpenDropList(C_BaseWnd* box, C_BaseWnd* list) {
  C_BaseWnd* screen = g_DialogList.GetTop();
  if (screen == nullptr || box == nullptr || list == nullptr) return false;
  g_OpenDrop = OpenDrop{box, list, screen};
  return true;
}

void CloseDropList(C_BaseWnd* box) {
  if (g_OpenDrop.box == box) g_OpenDrop = OpenDrop{nullptr, nullptr, nullptr};
}

C_BaseWnd* InputWindowOf(C_BaseWnd* top) {
  if (top && g_OpenDrop.screen == top && g_OpenDrop.box->IsVisible()) return g_OpenDrop.box;
  return top;
}

void ForgetDropList(C_BaseWnd* wnd) {
  if (wnd && (wnd == g_OpenDrop.box || wnd == g_OpenDrop.list || wnd == g_OpenDrop.screen))
    g_OpenDrop = OpenDrop{nullptr, nullptr, nullptr};
}

void RunMusicStep(int frameMs) {
  if (g_pMusicPlayer) g_pMusicPlayer->Update(&frameMs);
}

C_DialogList::C_DialogList() {
  // Hidden from the start, without marking anything dirty.
  m_Text.m_bVisible = 0;
}

C_DialogList::~C_DialogList() { Clear(); }

int C_DialogList::Push(C_BaseWnd* wnd, BOOL bReplace) {
  if (!m_List.empty() && bReplace && m_nModal == 0) {
    // Only the base screen stands: the switch waits for the next message step.
    g_MessageBuffer.Push(nullptr, nullptr, MSG_SWITCH_SCREEN, (WPARAM)wnd, 0);
    return m_nModal;
  }
  m_List.push_back(wnd);
  m_nModal = (int)m_List.size() - 1;
  if (bReplace && wnd) {
    wnd->Show(TRUE);
    if (auto* dlg = dynamic_cast<C_DXDialog*>(wnd)) dlg->OnActivate();
  }
  return m_nModal;
}

C_BaseWnd* C_DialogList::Pop() {
  if (m_nModal < 0) return nullptr;
  C_BaseWnd* top = nullptr;
  if (!m_List.empty()) {
    top = m_List.back();
    m_List.pop_back();
  }
  m_nModal = (int)m_List.size() - 1;
  return top;
}

void C_DialogList::Remove(C_BaseWnd* wnd) {
  m_List.remove(wnd);
  m_nModal = (int)m_List.size() - 1;
}

C_BaseWnd* C_DialogList::GetTop() const { return m_List.empty() ? nullptr : m_List.back(); }
C_BaseWnd* C_DialogList::GetBottom() const { return m_List.empty() ? nullptr : m_List.front(); }

void C_DialogList::Clear() {
  if (!m_List.empty()) delete m_List.front();
  m_List.clear();
}

void C_DialogList::RunIdle() {
  if (m_pfnIdle) m_pfnIdle();
}

void C_DialogList::RunFrame(int elapsedMs) {
  RunMusicStep(elapsedMs);
  RunScreens(elapsedMs, true);
}

void C_DialogList::RunScreens(int elapsedMs, bool bWithText) {
  int elapsed = elapsedMs;
  AddOwedRedraws();  // what the loader's worker and the loading screen changed since the last frame
  // Walk over a copy: an update may push or pop screens.
  const std::list<C_BaseWnd*> screens = m_List;
  for (C_BaseWnd* w : screens) w->Update(&elapsed);
  if (C_BaseWnd* top = GetTop()) InputWindowOf(top)->ProcessMouse();
  if (!IsRectEmpty(&g_rcDirty)) {
    // The screens draw over black: where none of them draws (a hidden screen's
    // place, what a closed or moved window uncovered) shows black, not the
    // pixels that stood there before.
    if (g_lpDD) g_lpDD->FillBackBuf(&g_rcDirty, 0);
    for (C_BaseWnd* w : std::list<C_BaseWnd*>(m_List)) {
      w->Draw();
      DrawDropListOver(w);
    }
  }
  if (bWithText) m_Text.Draw();
  if (g_pInputSeam) {
    g_pInputSeam->PollAndTakeKey();
    g_pInputSeam->DrawMouseShape(&elapsed);
  }
  if (!IsRectEmpty(&g_rcDirty) && g_lpDD) g_lpDD->UpdateFrontBuf(&g_rcDirty, &g_rcDirty);
}

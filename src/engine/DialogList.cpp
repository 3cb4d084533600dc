#include "engine/DialogList.h"

#include <algorithm>

#include "engine/DXDialog.h"
#include "engine/DXListBox.h"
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
  C_BaseWnd* box = nullptr;
  C_DXListBox* list = nullptr;
  C_BaseWnd* screen = nullptr;
  bool drawn = false;  // the box drew itself in the last drawing of its screen
};
OpenDrop g_OpenDrop;

// The box whose open list the pointer of this frame lies on, for the walk of the
// top screen's input, and whether the walk is inside that box now. Only compared,
// never followed: a box that goes away during the walk still keeps the frame's
// mouse from the controls that lay under its list.
const C_BaseWnd* g_pMouseBox = nullptr;
bool g_bInMouseBox = false;

// The box whose open list over `top` the pointer lies on, else none.
const C_BaseWnd* BoxUnderPointer(C_BaseWnd* top) {
  if (g_OpenDrop.screen != top || !g_OpenDrop.drawn || !g_OpenDrop.list->IsVisible() || !g_pInputSeam) return nullptr;
  RECT bounds;
  g_OpenDrop.list->GetBounds(&bounds);
  return PtInRect(&bounds, g_pInputSeam->GetCursorPos()) ? g_OpenDrop.box : nullptr;
}

// The mouse's owner for one walk of the top screen's input; a modal run started
// inside the walk walks its own screens with its own.
class PointerScope {
 public:
  explicit PointerScope(const C_BaseWnd* box) : m_pBox(g_pMouseBox), m_bIn(g_bInMouseBox) {
    g_pMouseBox = box;
    g_bInMouseBox = false;
  }
  ~PointerScope() {
    g_pMouseBox = m_pBox;
    g_bInMouseBox = m_bIn;
  }
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;

 private:
  const C_BaseWnd* m_pBox;
  bool m_bIn;
};

// Draws the open list over its screen, when its box was drawn with the screen.
void DrawScreen(C_BaseWnd* screen) {
  const bool hasList = g_OpenDrop.list && g_OpenDrop.screen == screen;
  if (hasList) g_OpenDrop.drawn = false;
  screen->Draw();
  if (hasList && g_OpenDrop.list && g_OpenDrop.drawn) g_OpenDrop.list->Draw();
}

}  // namespace

bool OpenDropList(C_BaseWnd* box, C_DXListBox* list) {
  C_BaseWnd* screen = g_DialogList.GetTop();
  if (screen == nullptr || box == nullptr || list == nullptr) return false;
  g_OpenDrop = OpenDrop{box, list, screen, true};
  return true;
}

void CloseDropList(C_BaseWnd* box) {
  if (g_OpenDrop.box == box) g_OpenDrop = OpenDrop{};
}

void DropBoxDrawn(C_BaseWnd* box) {
  if (g_OpenDrop.box == box) g_OpenDrop.drawn = true;
}

void ForgetDropList(C_BaseWnd* wnd) {
  if (wnd && (wnd == g_OpenDrop.box || wnd == g_OpenDrop.list || wnd == g_OpenDrop.screen)) g_OpenDrop = OpenDrop{};
}

bool MouseHeldByDropList() { return g_pMouseBox && !g_bInMouseBox; }

DropBoxInput::DropBoxInput(const C_BaseWnd* box) : m_bOwner(box == g_pMouseBox && !g_bInMouseBox) {
  if (m_bOwner) g_bInMouseBox = true;
}

DropBoxInput::~DropBoxInput() {
  if (m_bOwner) g_bInMouseBox = false;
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

void C_DialogList::PushOverlay(C_BaseWnd* wnd) {
  if (wnd) m_Overlays.push_back(wnd);
}

void C_DialogList::Remove(C_BaseWnd* wnd) {
  m_Overlays.remove(wnd);
  m_List.remove(wnd);
  m_nModal = (int)m_List.size() - 1;
}

C_BaseWnd* C_DialogList::GetTop() const { return m_List.empty() ? nullptr : m_List.back(); }
C_BaseWnd* C_DialogList::GetBottom() const { return m_List.empty() ? nullptr : m_List.front(); }

void C_DialogList::Clear() {
  if (!m_List.empty()) delete m_List.front();
  m_List.clear();
  m_Overlays.clear();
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
  const std::list<C_BaseWnd*> screens = m_List, overlays = m_Overlays;
  for (C_BaseWnd* w : screens) w->Update(&elapsed);
  for (C_BaseWnd* w : overlays)
    if (std::find(m_Overlays.begin(), m_Overlays.end(), w) != m_Overlays.end()) w->Update(&elapsed);
  if (C_BaseWnd* top = GetTop()) {
    const PointerScope pointer(BoxUnderPointer(top));
    top->ProcessMouse();
  }
  if (!IsRectEmpty(&g_rcDirty)) {
    // The screens draw over black: where none of them draws (a hidden screen's
    // place, what a closed or moved window uncovered) shows black, not the
    // pixels that stood there before.
    if (g_lpDD) g_lpDD->FillBackBuf(&g_rcDirty, 0);
    for (C_BaseWnd* w : std::list<C_BaseWnd*>(m_List)) DrawScreen(w);
    for (C_BaseWnd* w : std::list<C_BaseWnd*>(m_Overlays)) w->Draw();
  }
  if (bWithText) m_Text.Draw();
  if (g_pInputSeam) {
    g_pInputSeam->PollAndTakeKey();
    g_pInputSeam->DrawMouseShape(&elapsed);
  }
  if (!IsRectEmpty(&g_rcDirty) && g_lpDD) g_lpDD->UpdateFrontBuf(&g_rcDirty, &g_rcDirty);
}

/*
 * Treats a dialog and its widgets as one unit: moving, updating, mouse handling and drawing are
 * passed on to the built widgets and group views, and in CDXDialog then to the controls added in
 * code. Widgets hold positions in the same coordinates as the dialog, so a move shifts them by the
 * dialog's own change. Built widgets, group views and CDXDialog's background are deleted with the
 * dialog; added controls are not. An empty place in the built list is kept, since a widget's index
 * serves as its id.
 */
#include "ui/UIDialog.h"

#include <algorithm>

#include "engine/RunLog.h"
#include "platform/System.h"
#include "ui/UIArchiveRead.h"

CUIDialog::CUIDialog() = default;

// Although DestroyControls is virtual, a call from here runs CUIDialog's own version: the derived
// parts are already gone.
CUIDialog::~CUIDialog() { DestroyControls(); }

BOOL CUIDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  m_nDialogID = id;
  return 1;
}

// The picture is loaded first, so a failure returns before the id, the rectangle or the base
// window is touched. The size must be set beforehand, as the rectangle is computed from it: x =
// 100 and width 200 give a right edge of 300.
BOOL CUIDialog::CreateFromBitmap(int id, C_BaseWnd* notify, const std::string& picture, int x, int y) {
  if (!picture.empty()) {
    const std::string path = m_strPicFolder + picture;
    if (!m_LayoutBg.Create(path.c_str(), 0, 0, FALSE)) {
      uis::ShowLibraryMessage("load " + path + " failed");
      return 0;
    }
  }
  m_nDialogID = id;
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  // The base's creation, not the virtual one: a screen whose own Create builds
  // itself with this call would otherwise come back into it without end.
  C_BaseWnd::Create(id, notify, x, y);
  return 1;
}

// Only the pointer is kept, so the widget must still exist when DoModal looks at it.
void CUIDialog::NeedPicture(const C_BaseWnd* wnd, const std::string& file) {
  m_aNeededPictures.emplace_back(wnd, file);
}

int CUIDialog::DoModal() {
  for (const auto& [wnd, file] : m_aNeededPictures) {
    // Tested now, not when NeedPicture was called, so a picture loaded in between counts. The
    // first one missing ends the search, and one box is shown.
    if (wnd->m_bCreated) continue;
    const std::string text = "The picture \"" + file + "\" cannot be loaded: the screen that needs it does not open.";
    WriteRunLogLine(text);
    MessageBoxA(nullptr, text.c_str(), "", MB_OK);
    return -1;
  }
  return C_DXDialog::DoModal();
}

int CUIDialog::AddCreatedControl(C_BaseWnd* control) {
  m_aCreated.push_back(control);
  return static_cast<int>(m_aCreated.size()) - 1;
}

// A widget handed to another has left a null in m_aCreated, so it is not deleted twice. The lists
// end up empty, which makes a second call, such as the destructor's after a modal run, harmless.
void CUIDialog::DestroyControls() {
  for (C_BaseWnd* w : m_aCreated) delete w;
  m_aCreated.clear();
  for (CUIGroupView* v : m_aGroupViews) delete v;
  m_aGroupViews.clear();
  m_aAttached.clear();  // their widgets belong to the widgets that took them
}

void CUIDialog::SetBackgroundColorKey(BOOL bEnable, int x, int y) {
  m_bBgColorKey = bEnable;
  if (bEnable) m_LayoutBg.SetColorKey(x, y, TRUE);
}

// An empty name keeps the former folder. The closing backslash lets callers simply append a file
// name.
void CUIDialog::SetPictureFolder(const std::string& folder) {
  if (folder.empty()) return;
  m_strPicFolder = folder;
  if (m_strPicFolder.back() != '\\') m_strPicFolder += '\\';
}

// The lists are walked by index throughout: a widget's handler may add widgets
// to them (and a vector that grows moves its elements).
template <class F>
void CUIDialog::ForEachCreated(F&& f) {
  // The size is read anew on each pass, so a widget added by a handler is still reached in this
  // round. Null places are skipped.
  for (std::size_t i = 0; i < m_aCreated.size(); ++i)
    if (C_BaseWnd* w = m_aCreated[i]) f(w);
}

template <class F>
void CUIDialog::ForEachGroupView(F&& f) {
  for (std::size_t i = 0; i < m_aGroupViews.size(); ++i) f(m_aGroupViews[i]);
}

BOOL CUIDialog::MoveTo(int x, int y, BOOL bRedraw) {
  // Saved before the base moves the dialog, as the shift needs them: from (100, 50) to (120, 40),
  // a widget at (130, 60) goes to (150, 50).
  const int oldX = m_nX, oldY = m_nY;
  C_BaseWnd::MoveTo(x, y, bRedraw);
  m_LayoutBg.MoveTo(x, y, bRedraw);
  ForEachCreated([&](C_BaseWnd* w) { w->MoveTo(w->GetX() + x - oldX, w->GetY() + y - oldY, bRedraw); });
  ForEachGroupView([&](CUIGroupView* v) {
    const POINT p = v->GetPos();
    v->SetPos(p.x + x - oldX, p.y + y - oldY);
  });
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  return TRUE;
}

void CUIDialog::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  // The base is updated even while hidden; only the widgets wait for the dialog to be visible.
  if (!m_bVisible) return;
  ForEachCreated([&](C_BaseWnd* w) { w->Update(pElapsedMs); });
  ForEachGroupView([&](CUIGroupView* v) { v->Update(pElapsedMs); });
}

void CUIDialog::ProcessMouse() {
  if (!m_bVisible) return;
  C_DXDialog::ProcessMouse();
  ForEachCreated([](C_BaseWnd* w) { w->ProcessMouse(); });
  ForEachGroupView([](CUIGroupView* v) { v->ProcessMouse(); });
}

int CUIDialog::Draw() {
  if (!m_bVisible) return 0;
  C_DXDialog::Draw();
  m_LayoutBg.Draw();
  // Drawn in list order, so a later widget covers an earlier one, and the group views cover both.
  ForEachCreated([](C_BaseWnd* w) { w->Draw(); });
  ForEachGroupView([](CUIGroupView* v) { v->Draw(); });
  return 0;
}

int CUIDialog::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  if (!m_bVisible) return 0;
  m_LayoutBg.DrawTo(surface, x, y);
  // With the dialog at (100, 50), a widget at (130, 60) and a target of (10, 20), the widget is
  // drawn at (40, 30).
  ForEachCreated([&](C_BaseWnd* w) { w->DrawTo(surface, w->GetX() - m_nX + x, w->GetY() - m_nY + y); });
  ForEachGroupView([&](CUIGroupView* v) { v->DrawTo(surface, x, y); });
  return 0;
}

// A clip reaching outside the dialog, or an offset off the surface, draws nothing. The clip only
// selects widgets: one that touches it is passed on whole, and the background is drawn without
// regard to it.
void CUIDialog::DrawToSurface(LPDIRECTDRAWSURFACE7 surface, const RECT* clip, const POINT* offset) {
  if (surface == nullptr || !surface->Valid()) return;  // no description to draw into
  RECT c{0, 0, m_nWidth, m_nHeight};
  if (clip) {
    if (clip->left < 0 || clip->top < 0 || clip->right > m_nWidth || clip->bottom > m_nHeight) return;
    c = *clip;
  }
  POINT off{0, 0};
  if (offset) {
    if (offset->x < 0 || offset->y < 0 || offset->x >= surface->Width() || offset->y >= surface->Height()) return;
    off = *offset;
  }
  // What fits on the surface from the offset.
  c.right = std::min<LONG>(c.right, surface->Width() - off.x);
  c.bottom = std::min<LONG>(c.bottom, surface->Height() - off.y);
  if (IsRectEmpty(&c)) return;
  m_LayoutBg.DrawTo(surface, off.x, off.y);
  ForEachCreated([&](C_BaseWnd* w) {
    if (!w->IsVisible()) return;
    // A copy, so that shifting it leaves the widget's own rectangle alone.
    RECT moved = *w->GetRect();
    OffsetRect(&moved, -m_nX, -m_nY);  // into dialog coordinates
    RECT meet{};
    if (IsRectEmpty(&moved) || !IntersectRect(&meet, &moved, &c)) return;
    w->DrawTo(surface, w->GetX() - m_nX + off.x, w->GetY() - m_nY + off.y);
  });
}

// ---------------------------------------------------------------------------
// CDXDialog

CDXDialog::CDXDialog() = default;

CDXDialog::~CDXDialog() {
  delete m_pBackground;
  m_aControls.clear();  // the screen's own controls outlive the dialog
}

template <class F>
void CDXDialog::ForEachControl(F&& f) {
  for (std::size_t i = 0; i < m_aControls.size(); ++i) f(m_aControls[i]);
}

// The control's position is taken as relative to the dialog: (10, 20) in a dialog at (100, 50)
// becomes (110, 70). Adding it again would shift it again. The index is for GetAddedControl, not
// an id for GetControl.
int CDXDialog::AddControl(C_BaseWnd* control) {
  if (control == nullptr) {
    WriteRunLogLine("CDXDialog::AddControl()::pObject==NULL");
    return -1;
  }
  control->MoveTo(control->GetX() + m_nX, control->GetY() + m_nY, 1);
  control->SetNotifyWnd(this);
  m_aControls.push_back(control);
  return static_cast<int>(m_aControls.size()) - 1;
}

BOOL CDXDialog::SetBackground(C_DXBitmap* background) {
  // Without this test, setting the current background again would delete the bitmap used just
  // below. Null removes the background and leaves the size as it is.
  if (background != m_pBackground) {  // the same picture again stays
    delete m_pBackground;
    m_pBackground = background;
  }
  if (background) {
    background->MoveTo(m_nX, m_nY, FALSE);
    Resize(background->m_nWidth, background->m_nHeight);
  }
  return 1;
}

// The name is used as given, without the picture folder. On failure the former background stays.
BOOL CDXDialog::LoadBackground(const std::string& file) {
  auto* bmp = new C_DXBitmap;
  if (!bmp->Create(file.c_str(), 0, 0, FALSE)) {
    delete bmp;
    return 0;
  }
  return SetBackground(bmp);
}

int CDXDialog::DrawBackgroundTo(LPDIRECTDRAWSURFACE7 surface) {
  if (m_pBackground) m_pBackground->DrawToSurface(surface);
  return 0;
}

// The id is the low word: 0x00020007 ends the run with 7.
void CDXDialog::OnCommand(WPARAM* pW, LPARAM*) { EndDialog(LOWORD(*pW)); }

BOOL CDXDialog::MoveTo(int x, int y, BOOL bRedraw) {
  const int oldX = m_nX, oldY = m_nY;
  CUIDialog::MoveTo(x, y, bRedraw);
  if (m_pBackground) m_pBackground->MoveTo(x, y, TRUE);
  if (x != oldX || y != oldY)
    ForEachControl([&](C_BaseWnd* c) { c->MoveTo(c->GetX() + x - oldX, c->GetY() + y - oldY, TRUE); });
  return TRUE;
}

void CDXDialog::Update(int* pElapsedMs) {
  CUIDialog::Update(pElapsedMs);
  if (!m_bVisible) return;
  ForEachControl([&](C_BaseWnd* c) { c->Update(pElapsedMs); });
}

void CDXDialog::ProcessMouse() {
  CUIDialog::ProcessMouse();
  // Tested again because a handler run by the base call may have hidden the dialog.
  if (!m_bVisible) return;
  ForEachControl([](C_BaseWnd* c) { c->ProcessMouse(); });
}

int CDXDialog::Draw() {
  CUIDialog::Draw();
  if (!m_bVisible) return 0;
  // Comes after the base's drawing, so this background covers built widgets it overlaps, while
  // added controls lie on top.
  if (m_pBackground) m_pBackground->Draw();
  ForEachControl([](C_BaseWnd* c) { c->Draw(); });
  return 0;
}

/*
 * Builds small pop-up menus from a background picture and a column of buttons, and ends them with
 * the choice as the result. Each Init places the background, adds its entries and then makes them
 * all children. A button's command ends the dialog with that button's id, while a click off the
 * background ends it with 0. What a chosen id leads to is not decided here. Entries are switched
 * on and off by their place in the order they were added, so that order matters.
 */
#include "community/ChatMenus.h"

#include "community/ChatInterface.h"
#include "community/FriendList.h"

// ---------------------------------------------------------------------------
// The common part

void CChatMenuBase::OnCommand(WPARAM* pW, LPARAM*) { EndDialog(LOWORD(*pW)); }

// Relies on AddChildren having put the background in as child 0. Without children the rectangle is
// empty, and then every point counts as outside.
RECT CChatMenuBase::BackRect() {
  C_BaseWnd* back = GetChildCount() > 0 ? GetChild(0) : nullptr;
  if (back == nullptr) return RECT{};
  // A background at (100, 50) of 60 by 80 gives 100, 50, 160, 130; PtInRect leaves out the right
  // and bottom edges, so x = 160 is already outside.
  return RECT{back->GetX(), back->GetY(), back->GetX() + back->m_nWidth, back->GetY() + back->m_nHeight};
}

// The result 0 differs from every entry id, so it stands for no choice. A null point leaves the
// menu open.
void CChatMenuBase::EndIfOutside(const POINT* pPoint) {
  const RECT r = BackRect();
  if (pPoint && !PtInRect(&r, *pPoint)) EndDialog(0);
}

void CChatMenuBase::AddEntry(int id, const char* picture, int x, int y) {
  // An entry beyond the array's size is dropped silently.
  if (m_nEntries >= kMostEntries) return;
  m_aEntry[m_nEntries++].CreateButton(id, this, x, y, picture, FALSE);
}

// Call this after the last AddEntry: only entries counted by then become children.
void CChatMenuBase::AddChildren(C_BaseWnd* back) {
  AddChild(back, FALSE);
  for (int i = 0; i < m_nEntries; ++i) AddChild(&m_aEntry[i], FALSE);
}

// ---------------------------------------------------------------------------
// The menus on a frame-file background

void CTgaMenu::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  EndIfOutside(pPoint);
}

void CTgaMenu::LoadBack(const char* picture, int x, int y) {
  m_Back.Load(picture, FALSE);
  m_Back.MoveTo(x, y, FALSE);
}

// ---------------------------------------------------------------------------
// The panel's left menu

int CMainLeftMenu::Init(CChatInterface* panel, int x, int y) {
  m_pPanel = panel;
  SetNotifyWnd(panel);
  LoadBack("netd\\chat\\main\\leftbtnbg.tgl", x, y);
  AddEntry(1101, "netd\\chat\\main\\shangxian.tgl", x + 1, y + 1);
  AddEntry(1103, "netd\\chat\\main\\lixian.tgl", x + 1, y + 18);
  // A null panel is treated as logged in.
  const BOOL loggedOut = panel && panel->IsLoggedOut();
  // The chat room is offered while logged in, below the two entries.
  if (!loggedOut) AddEntry(1104, "netd\\chat\\main\\chatroom.tgl", x + 1, y + 35);
  // Entry 0 is 1101 and entry 1 is 1103, so just one of them is enabled at a time. The optional
  // 1104 comes last and does not shift them.
  m_aEntry[0].Enable(loggedOut);
  m_aEntry[1].Enable(!loggedOut);
  AddChildren(&m_Back);
  return 1;
}

// ---------------------------------------------------------------------------
// The panel's main menu

int CMainRightMenu::Init(CChatInterface* panel, int x, int y) {
  m_pPanel = panel;
  SetNotifyWnd(panel);
  LoadBack("netd\\chat\\main\\cd-db.tgl", x, y);
  static const struct {
    int id;
    const char* picture;
  } kRightEntries[] = {{1105, "netd\\chat\\main\\ic-gz.tgl"},
                       {1106, "netd\\chat\\main\\ic-mx.tgl"},
                       {1107, "netd\\chat\\main\\ic-xs.tgl"},
                       {1108, "netd\\chat\\main\\ic-gy.tgl"},
                       {1109, "netd\\chat\\main\\ic-lx.tgl"}};
  // Rows are 15 apart: the first lies at y + 4, the fifth at y + 64.
  for (int i = 0; i < 5; ++i) AddEntry(kRightEntries[i].id, kRightEntries[i].picture, x + 1, y + 4 + 15 * i);
  AddChildren(&m_Back);
  return 1;
}

// ---------------------------------------------------------------------------
// A friend row's menu

int CChatLBtnMenu::Init(CFriendListItem* row, int x, int y) {
  m_pRow = row;
  LoadBack("netd\\chat\\main\\cd-db.tgl", x, y);
  static const struct {
    int id;
    const char* picture;
  } kRowEntries[] = {{1110, "netd\\chat\\main\\dsxi.tgl"},
                     {1111, "netd\\chat\\main\\ltjl.tgl"},
                     {1112, "netd\\chat\\main\\dzqq.tgl"},
                     {1113, "netd\\chat\\main\\jyqq.tgl"},
                     {1114, "netd\\chat\\main\\ic-gz.tgl"}};
  for (int i = 0; i < 5; ++i) AddEntry(kRowEntries[i].id, kRowEntries[i].picture, x + 1, y + 4 + 15 * i);
  AddChildren(&m_Back);
  return 1;
}

// Needs Init first. It turns off 1110, 1112 and 1113 by position; 1111 and 1114 stay usable.
void CChatLBtnMenu::DisableOnlineEntries() {
  m_aEntry[0].Enable(FALSE);
  m_aEntry[2].Enable(FALSE);
  m_aEntry[3].Enable(FALSE);
}

// ---------------------------------------------------------------------------
// A chat-room member's menu

int CChatRBtnMenu::Init(void*, int x, int y, int bFriend) {
  m_Back.Create("netd\\Net\\Single\\PopMenu\\LeftKeyPop\\diban.bmp", x, y, FALSE);
  AddEntry(1114, "netd\\Net\\Single\\PopMenu\\UserPop\\icon-xiangxi.bmp", x + 1, y + 1);
  // Both pictures share id 1115, so the result alone does not tell which one was shown.
  AddEntry(1115,
           bFriend ? "netd\\Net\\Single\\PopMenu\\UserPop\\icon-shanchuhaoyou.bmp"
                   : "netd\\Net\\Single\\PopMenu\\UserPop\\icon-jiaweihaoyou.bmp",
           x + 1, y + 18);
  AddEntry(1112, "netd\\Net\\Single\\PopMenu\\UserPop\\icon-duizhan.bmp", x + 1, y + 35);
  AddEntry(1113, "netd\\Net\\Single\\PopMenu\\UserPop\\icon-jiaoyi.bmp", x + 1, y + 52);
  AddChildren(&m_Back);
  return 1;
}

// Unlike the frame-file menus, this one closes on the press, not the release.
void CChatRBtnMenu::OnLButtonDown(UINT*, POINT* pPoint) { EndIfOutside(pPoint); }

// Leaves only the first entry, 1114, usable.
void CChatRBtnMenu::DisableEntries() {
  m_aEntry[1].Enable(FALSE);
  m_aEntry[2].Enable(FALSE);
  m_aEntry[3].Enable(FALSE);
}

/*
 * Shows a player's profile in controls the user cannot edit, and sends the request to add or
 * delete that player as a friend. Init builds the controls and registers the dialog with the
 * panel, if there is one, so that the panel can reach it. SetProfile then fills the controls,
 * keeps a copy of the profile and chooses what the first button does. OnCommand carries that out
 * from the copy, takes the dialog off the panel and closes it. The panel's pointer has to be
 * cleared before the dialog goes away, which both OnCommand and the destructor see to.
 */
#include "community/UserInfoDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/FriendList.h"
#include "community/DropListBar.h"
#include "engine/DXBitmap.h"
#include "engine/DXListBox.h"
#include "engine/DXScrollBar.h"
#include "net/NetManager.h"

namespace {

constexpr COLORREF kUserInfoTextColour = 0xFFF5CE;
// Number of face pictures, a1.bmp to a20.bmp; SetProfile holds the face index below it.
constexpr int kUserInfoFaces = 20;

std::string UserInfoNumber(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u", value);
  return text;
}

// A limit of 0 or less sets no text limit. The box is made read only last, whatever the other
// settings are.
void SetupUserInfoEdit(C_DXTextEditer& edit, int w, int h, int x, int y, BOOL bSingleLine, int limit, BOOL bDigits,
                       C_BaseWnd* notify) {
  edit.Create(w, h, x, y, 0, notify, bSingleLine);
  edit.SetSize(w, h);
  edit.SetFont("Arial", 400, 12, 0);
  edit.SetTextColor(kUserInfoTextColour);
  if (limit > 0) edit.SetLimitText(limit);
  edit.SetNumberOnly(bDigits);
  edit.SetReadOnly(TRUE);
}

// A selection box whose drop button is disabled: the rows only name the choice.
C_DXListBox* BuildUserInfoBox(C_DXCommoBox& box, C_BaseWnd* owner, int id, int dropId, int x, int y, int dropX,
                              int dropY, const char* rows, int listX, int listY, int listW, int listH) {
  box.Create(id, x, y, 56, 13, owner, FALSE);
  box.GetEdit().SetFont("Arial", 400, 12, 0);
  box.GetEdit().SetTextColor(kUserInfoTextColour);
  auto* drop = new C_DXButton;
  drop->CreateButton(dropId, &box, dropX, dropY, "netd\\chat\\single\\down1.tgl", FALSE);
  drop->Enable(FALSE);
  auto* list = new C_DXListBox;
  // The list takes the box's id plus 2, so ids near a box must stay free: IDC_GENDER 1803 gives
  // its list 1805. A row counts 14 pixels, so a height of 26 gives one visible row.
  list->Create(id + 2, &box, rows, listX, listY, std::max(1, listH / 14), 0, 0, nullptr);
  list->SetSize(listW, listH);
  list->SetItemColor(kUserInfoTextColour, -1);
  box.SetDropControls(drop, list);
  return list;
}

}  // namespace

CUserInfoDlg::~CUserInfoDlg() {
  // Clears the panel's pointer only while it still names this dialog; another one may have
  // registered since.
  if (m_pPanel && m_pPanel->m_pUserInfoDlg == this) m_pPanel->m_pUserInfoDlg = nullptr;
}

int CUserInfoDlg::Init(C_BaseWnd* opener, int, int, CChatInterface* panel) {
  SetNotifyWnd(opener);
  m_pPanel = panel;
  m_Back.Load("netd\\chat\\single\\diban.tgl", FALSE);
  const int a = (800 - m_Back.m_nWidth) / 2, b = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(a, b, FALSE);

  // One cell of 32 by 32 pixels: the list shows just the selected face.
  m_FaceList.Create(IDC_FACELIST, this, a + 69, b + 33, nullptr, SIZE{32, 32}, 1, 1);
  auto* bar = new C_DXScrollBar;
  bar->Create(IDC_FACESCROLL, &m_FaceList, a + 102, b + 32, FALSE);
  bar->SetButtonImages("netd\\chat\\single\\up1.tgl", "netd\\chat\\single\\down1.tgl");
  m_FaceList.SetScrollBar(bar, true);
  bar->GetPrevButton()->MoveTo(a + 103, b + 34, FALSE);
  bar->GetNextButton()->MoveTo(a + 103, b + 52, FALSE);
  // Both arrows and the bar's mouse input are switched off, so the user cannot scroll to a face
  // that is not the player's.
  bar->GetPrevButton()->Enable(FALSE);
  bar->GetNextButton()->Enable(FALSE);
  bar->EnableMouse(FALSE);
  // The files count from 1 but the list from 0, so profile face 0 shows a1.bmp.
  for (int i = 1; i <= kUserInfoFaces; ++i) {
    char file[48];
    std::snprintf(file, sizeof(file), "netd\\Net\\face\\a%d.bmp", i);
    auto* face = new C_DXBitmap;
    face->Create(file, 0, 0, FALSE);
    face->SetColorKeyColor(RGB(0, 255, 0), TRUE);
    m_FaceList.InsertItem(face, -1);
  }

  SetupUserInfoEdit(m_Name, 73, 13, a + 70, b + 82, TRUE, 0, FALSE, this);
  SetupUserInfoEdit(m_Age, 56, 13, a + 197, b + 34, TRUE, 2, TRUE, this);
  BuildUserInfoBox(m_Gender, this, IDC_GENDER, 2104, a + 188, b + 60, a + 247, b + 58,
                   "netd\\Net\\single\\UserInfo\\sexlist.bmp", a + 173, b + 59, 71, 26);
  C_DXListBox* signs = BuildUserInfoBox(m_StarSign, this, IDC_STARSIGN, 2108, a + 189, b + 82, a + 247, b + 82,
                                        "netd\\Net\\single\\UserInfo\\starlist.bmp", a + 173, b + 79, 59, 26);
  // The order of the strings is the meaning of the profile's numbers: gender 0 selects text 156,
  // and star sign 11 selects text 184, the last of twelve. The rows must exist before SetCurSel
  // below.
  for (UINT s : {156u, 157u}) m_Gender.AddString(LoadResString(s).c_str(), 0, 0);
  for (UINT s = 173; s <= 184; ++s) m_StarSign.AddString(LoadResString(s).c_str(), 0, 0);
  AttachDropListBar(*signs, {1810, POINT{a + 231, b + 79}, SIZE{12, 26}, "netd\\Net\\single\\UserInfo\\icon-up.bmp",
                             "netd\\Net\\single\\UserInfo\\icon-down.bmp", POINT{a + 231, b + 79}, POINT{a + 231, b + 94}});
  // Ten digits hold the largest 32-bit number, 4294967295.
  SetupUserInfoEdit(m_Icq, 160, 13, a + 102, b + 106, TRUE, 10, TRUE, this);
  SetupUserInfoEdit(m_Oicq, 160, 13, a + 102, b + 130, TRUE, 10, TRUE, this);
  SetupUserInfoEdit(m_Email, 160, 13, a + 102, b + 154, TRUE, sizeof(m_Profile.email), FALSE, this);
  SetupUserInfoEdit(m_Intro, 160, 46, a + 54, b + 201, FALSE, 101, FALSE, this);
  m_btnAdd.CreateButton(IDC_ADDDELETE, this, a + 38, b + 296, "netd\\chat\\single\\jiahao.tgl", FALSE);
  // Until SetProfile says otherwise, the player counts as no friend and the button adds.
  m_bAdd = 1;
  m_btnClose.CreateButton(IDC_CLOSE, this, a + 182, b + 296, "netd\\chat\\single\\guanbi.tgl", FALSE);

  m_FaceList.SetCurSel(0);
  m_FaceList.RefreshLayout();
  m_Gender.SetCurSel(0);
  m_StarSign.SetCurSel(0);
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_FaceList, &m_Name, &m_Age, &m_Icq, &m_Oicq,
                                                            &m_Email, &m_Intro, &m_btnAdd, &m_btnClose, &m_StarSign,
                                                            &m_Gender})
    AddChild(child, FALSE);
  // Registered last, when all controls exist, since the panel may call SetProfile through this
  // pointer.
  if (m_pPanel) m_pPanel->m_pUserInfoDlg = this;
  return 1;
}

// Can be called again for a newer profile, as it replaces every shown value together with the kept
// copy.
void CUserInfoDlg::SetProfile(const NET_USERINFO& profile, int bFriend) {
  // A face number past the last picture shows the last one: 25 becomes index 19, a20.bmp.
  m_FaceList.SetCurSel(std::min<int>(profile.face, kUserInfoFaces - 1));
  m_FaceList.RefreshLayout();
  m_Name.SetText(NetFieldText(profile.name).c_str());
  m_Age.SetText(UserInfoNumber(profile.age).c_str());
  m_Gender.SetCurSel(profile.gender);
  m_StarSign.SetCurSel(profile.starSign);
  m_Icq.SetText(UserInfoNumber(profile.icq).c_str());
  m_Oicq.SetText(UserInfoNumber(profile.oicq).c_str());
  m_Email.SetText(NetFieldText(profile.email).c_str());
  m_Intro.SetText(NetFieldText(profile.intro).c_str());
  m_bAdd = bFriend ? 0 : 1;
  m_btnAdd.SetImage(bFriend ? "netd\\chat\\single\\shanchuhaoyou.tgl" : "netd\\chat\\single\\jiahao.tgl", TRUE);
  // AddOrDelete sends from this copy and not from the text boxes.
  m_Profile = profile;
}

// Any command closes the dialog, with the command's id as its result; only IDC_ADDDELETE does some
// work first.
void CUserInfoDlg::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id == IDC_ADDDELETE) AddOrDelete();
  // Taken off the panel before the dialog ends, so that no late profile reaches a closed dialog.
  if (m_pPanel && m_pPanel->m_pUserInfoDlg == this) m_pPanel->m_pUserInfoDlg = nullptr;
  EndDialog(id);
}

// Tells the server, then changes the list on this side at once without waiting for an answer.
// Without a net manager only the list changes.
void CUserInfoDlg::AddOrDelete() {
  QEMMSG_SENDER entry;
  entry.userId = m_Profile.userId;
  std::memcpy(entry.name, m_Profile.name, sizeof(entry.name));
  entry.attribute = m_Profile.attribute;
  CNetManager* net = g_NetState.m_pNetManager.load();
  if (m_bAdd) {
    if (net) net->SendAddFriend(entry);
    // The new row gets the address from SetAddress, or an all-zero one if that was never called.
    if (m_pPanel) m_pPanel->AddProfileRow(m_Profile, m_Addr, 0);
    // Adding leaves the opener open; m_bCloseOwner counts only for a deletion.
    return;
  }
  if (net) net->SendDeleteFriend(entry);
  if (m_pPanel) {
    // With a panel the row is removed through it. Without one, the opener itself is asked,
    // provided it is a friend list; for any other opener no row is touched here.
    m_pPanel->RemoveFriendRow(m_Profile.userId, -1);
  } else if (auto* list = dynamic_cast<CFriendListBox*>(GetNotifyWnd())) {
    list->DeleteFriend(m_Profile.userId, -1);
  }
  // The opener may show the player just deleted, so it can be closed along with this dialog.
  if (m_bCloseOwner)
    if (auto* owner = dynamic_cast<C_DXDialog*>(GetNotifyWnd())) owner->EndDialog(0);
}

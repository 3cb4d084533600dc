/*
 * Lets the player edit a private copy of their profile and replaces the panel's copy only once the
 * server has accepted the change. Init copies the panel's m_OwnProfile into m_Profile and fills
 * the controls from it. The face is tracked apart in m_nFace, which WindowProc updates from the
 * face list's scroll messages. Change checks the numbers, writes the controls back into m_Profile
 * and hands it to the panel to send, leaving the dialog open. OnAnswer then either keeps the
 * dialog up for another try or stores m_Profile in the panel and ends it.
 */
#include "community/SelfInfoDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/DropListBar.h"
#include "engine/DXBitmap.h"
#include "engine/DXListBox.h"
#include "engine/DXScrollBar.h"

namespace {

constexpr COLORREF kSelfTextColour = 0xFFF5CE;
constexpr COLORREF kSelfFaceKey = RGB(0, 255, 0);
constexpr UINT kSelfSavedString = 162;
constexpr UINT kSelfNotSavedString = 163;
constexpr UINT kSelfBadAgeString = 1051;
constexpr UINT kSelfBadIcqString = 1052;
constexpr UINT kSelfBadOicqString = 1053;
// This is 4294967294, one below the largest DWORD, so 4294967295 is refused. The ten digits the
// edits allow can reach 9999999999, which fits a long long but not a DWORD, so the range check
// must come before the cast.
constexpr long long kSelfMostNumber = 0xFFFFFFFELL;
// Change writes the terminator right after the text, at index 101 at the latest, so the profile's
// intro field needs at least 102 bytes.
constexpr std::size_t kSelfIntroBytes = 101;

std::string SelfNumberText(unsigned value) {
  char text[16];
  // The longest unsigned value has ten digits, so it fits the buffer with its terminator.
  std::snprintf(text, sizeof(text), "%u", value);
  return text;
}

// A decimal number as the game converts it: leading digits, 0 for none.
long long SelfNumber(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// A limit of 0 or less sets no limit at all, as for the read-only name.
void SetupSelfEdit(C_DXTextEditer& edit, int w, int h, int x, int y, BOOL bSingleLine, int limit, BOOL bDigits,
                   C_BaseWnd* notify) {
  edit.Create(w, h, x, y, 0, notify, bSingleLine);
  edit.SetSize(w, h);
  edit.SetFont("Arial", 400, 12, 0);
  edit.SetTextColor(kSelfTextColour);
  if (limit > 0) edit.SetLimitText(limit);
  edit.SetNumberOnly(bDigits);
}

}  // namespace

CSelfInfoDlg::~CSelfInfoDlg() = default;

// Uses three ids in a row: id for the box, id + 1 for the drop button and id + 2 for the list.
// Callers must keep these free: the star sign box takes 2107 to 2109, and its arrow bar starts at
// 2110. The texts are consecutive string resources, so 173 with 12 texts loads 173 to 184. The
// returned list is already handed to the box and is only for further set-up.
C_DXListBox* CSelfInfoDlg::BuildBox(C_DXCommoBox& box, int id, int x, int y, int w, int h, int listX, int listY,
                                    int listW, int listH, UINT firstText, int texts) {
  box.Create(id, x, y, w, h, this, FALSE);
  box.GetEdit().SetFont("Arial", 400, 12, 0);
  box.GetEdit().SetTextColor(kSelfTextColour);
  auto* drop = new C_DXButton;
  drop->CreateButton(id + 1, &box, x + w + 3, y - 2, "netd\\chat\\single\\down1.tgl", FALSE);
  auto* list = new C_DXListBox;
  // The row count comes from the height at 14 pixels a row: 44 / 14 gives 3 rows.
  list->Create(id + 2, &box, "netd\\chat\\single\\listmin.tgl", listX, listY, listH / 14, 0, 0, nullptr);
  list->SetSize(listW, listH);
  list->SetItemColor(kSelfTextColour, -1);
  box.SetDropControls(drop, list);
  for (int i = 0; i < texts; ++i) box.AddString(LoadResString(firstText + static_cast<UINT>(i)).c_str(), 0, 0);
  box.SetCurSel(0);
  return list;
}

int CSelfInfoDlg::Init(CChatInterface* panel, int, int) {
  m_pPanel = panel;
  SetNotifyWnd(panel);
  m_Profile = panel->m_OwnProfile;
  m_Back.Load("netd\\chat\\single\\diban.tgl", FALSE);
  // The background must be loaded first, because its size gives the corner (a, b) from which the
  // controls are placed on the 800 by 600 screen.
  const int a = (800 - m_Back.m_nWidth) / 2, b = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(a, b, FALSE);

  m_FaceList.Create(IDC_FACELIST, this, a + 69, b + 33, nullptr, SIZE{32, 32}, 1, 1);
  auto* bar = new C_DXScrollBar;
  bar->Create(IDC_FACESCROLL, &m_FaceList, a + 102, b + 32, FALSE);
  bar->SetButtonImages("netd\\chat\\single\\up1.tgl", "netd\\chat\\single\\down1.tgl");
  m_FaceList.SetScrollBar(bar, true);
  bar->GetPrevButton()->MoveTo(a + 103, b + 34, FALSE);
  bar->GetNextButton()->MoveTo(a + 103, b + 52, FALSE);
  for (int i = 1; i <= kFaces; ++i) {
    char file[48];
    // File numbers start at 1 but face values at 0, so face 0 is a1.bmp and face 19 is a20.bmp.
    std::snprintf(file, sizeof(file), "netd\\Net\\face\\a%d.bmp", i);
    auto* face = new C_DXBitmap;
    face->Create(file, 0, 0, FALSE);
    face->SetColorKeyColor(kSelfFaceKey, TRUE);
    m_FaceList.InsertItem(face, -1);
  }

  SetupSelfEdit(m_Name, 73, 13, a + 70, b + 82, TRUE, 0, FALSE, this);
  m_Name.SetReadOnly(TRUE);
  SetupSelfEdit(m_Age, 56, 13, a + 197, b + 34, TRUE, 2, TRUE, this);
  BuildBox(m_Gender, IDC_GENDER, a + 188, b + 60, 56, 13, a + 188, b + 76, 78, 44, 156, 2);
  C_DXListBox* signs = BuildBox(m_StarSign, IDC_STARSIGN, a + 188, b + 84, 56, 14, a + 188, b + 100, 60, 44, 173, 12);
  // The arrows stand beside the open list, at its right edge and its foot.
  AttachDropListBar(*signs, {IDC_STARSIGN + 3, POINT{a + 231, b + 79}, SIZE{12, 26}, "netd\\chat\\single\\listup.tgl",
                             "netd\\chat\\single\\listdown.tgl", POINT{a + 247, b + 98}, POINT{a + 247, b + 127}});
  SetupSelfEdit(m_Icq, 160, 13, a + 102, b + 106, TRUE, 10, TRUE, this);
  SetupSelfEdit(m_Oicq, 160, 13, a + 102, b + 130, TRUE, 10, TRUE, this);
  SetupSelfEdit(m_Email, 160, 13, a + 102, b + 154, TRUE, sizeof(m_Profile.email), FALSE, this);
  SetupSelfEdit(m_Intro, 160, 46, a + 54, b + 201, FALSE, kSelfIntroBytes, FALSE, this);
  m_btnChange.CreateButton(IDC_CHANGE, this, a + 38, b + 296, "netd\\chat\\single\\xiugai.tgl", FALSE);
  m_btnClose.CreateButton(IDC_CLOSE, this, a + 182, b + 296, "netd\\chat\\single\\guanbi.tgl", FALSE);

  // A stored face above 19 has no picture and falls back to the last one.
  m_nFace = std::min<int>(m_Profile.face, kFaces - 1);
  m_FaceList.SetCurSel(m_nFace);
  m_FaceList.RefreshLayout();
  m_Name.SetText(NetFieldText(m_Profile.name).c_str());
  m_Age.SetText(SelfNumberText(m_Profile.age).c_str());
  m_Icq.SetText(SelfNumberText(m_Profile.icq).c_str());
  m_Oicq.SetText(SelfNumberText(m_Profile.oicq).c_str());
  m_Gender.SetCurSel(m_Profile.gender);
  m_StarSign.SetCurSel(m_Profile.starSign);
  m_Email.SetText(NetFieldText(m_Profile.email).c_str());
  m_Intro.SetText(NetFieldText(m_Profile.intro).c_str());
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_FaceList, &m_Name, &m_Age, &m_Icq, &m_Oicq,
                                                            &m_Email, &m_Intro, &m_btnChange, &m_btnClose, &m_StarSign,
                                                            &m_Gender})
    AddChild(child, FALSE);
  return 1;
}

BOOL CSelfInfoDlg::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_LISTBOXEX_SCROLL && LOWORD(*pW) == IDC_FACELIST) {
    // The scroll position is taken as the chosen face, so scrolling alone changes the selection;
    // the clamp keeps it within 0 to 19.
    m_nFace = std::clamp(static_cast<int>(*pL), 0, kFaces - 1);
    return 1;
  }
  return C_DXDialog::WindowProc(pMsg, pW, pL);
}

void CSelfInfoDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_CLOSE: EndDialog(IDC_CLOSE); break;
    case IDC_CHANGE: Change(); break;
    default: break;
  }
}

// The face bytes are stored before the checks. A failed check returns with the other edited fields
// of m_Profile untouched and nothing sent.
void CSelfInfoDlg::Change() {
  m_FaceList.RefreshLayout();
  m_Profile.face = static_cast<BYTE>(m_nFace);
  m_Profile.attribute = static_cast<BYTE>(m_nFace);
  m_Profile.marker[0] = 1;
  const long long age = SelfNumber(m_Age.GetText());
  const long long icq = SelfNumber(m_Icq.GetText());
  const long long oicq = SelfNumber(m_Oicq.GetText());
  // An empty age reads as 0 and is refused here, while an empty ICQ or OICQ number also reads as 0
  // but passes its check.
  if (age < 1 || age > 99) {
    ShowMessage(LoadResString(kSelfBadAgeString), 0);
    return;
  }
  if (icq < 0 || icq > kSelfMostNumber) {
    ShowMessage(LoadResString(kSelfBadIcqString), 0);
    return;
  }
  if (oicq < 0 || oicq > kSelfMostNumber) {
    ShowMessage(LoadResString(kSelfBadOicqString), 0);
    return;
  }
  m_Profile.age = static_cast<BYTE>(age);
  // A negative selection index becomes 0; cast directly, -1 would be stored as 255.
  m_Profile.gender = static_cast<BYTE>(std::max(0, m_Gender.GetCurSel()));
  m_Profile.starSign = static_cast<BYTE>(std::max(0, m_StarSign.GetCurSel()));
  m_Profile.icq = static_cast<DWORD>(icq);
  m_Profile.oicq = static_cast<DWORD>(oicq);
  // A full e-mail field has no terminator; the introduction keeps its own bytes
  // after its text and terminator.
  const std::string email = m_Email.GetText().substr(0, sizeof(m_Profile.email));
  std::memcpy(m_Profile.email, email.data(), email.size());
  if (email.size() < sizeof(m_Profile.email)) m_Profile.email[email.size()] = '\0';
  const std::string intro = m_Intro.GetText().substr(0, kSelfIntroBytes);
  std::memcpy(m_Profile.intro, intro.data(), intro.size());
  m_Profile.intro[intro.size()] = '\0';
  m_pPanel->SendSelfInfo(m_Profile);
}

// A null or refused answer leaves the dialog and its edits in place, so the player can press the
// change button again. Codes other than the two known ones are ignored.
void CSelfInfoDlg::OnAnswer(const WORD* pResult) {
  if (pResult == nullptr || *pResult == ANSWER_REFUSED) {
    ShowMessage(LoadResString(kSelfNotSavedString), 0);
    return;
  }
  if (*pResult != ANSWER_ACCEPTED) return;
  // Cleared before the message and EndDialog, so the panel no longer reaches this dialog through
  // its pointer while it is closing.
  m_pPanel->m_pSelfInfoDlg = nullptr;
  ShowMessage(LoadResString(kSelfSavedString), 0);
  m_pPanel->m_OwnProfile = m_Profile;
  EndDialog(0);
}

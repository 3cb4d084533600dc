/*
 * Shows the player's current work certificate and closes on a late enough click. Create places the
 * picture and an empty text, styles it, then calls OnCreate, which fills it once from
 * CertificateText; a later change of level does not reach an open dialog. CertificateText joins
 * FirstPart and, where a further level exists, NextPart, both read from the global player and work
 * table. Update counts the shown time that OnLButtonUp tests, so the dialog needs its Update calls
 * before it can close by click.
 */
#include "screens/activity/UpdateCertifiedDlg.h"

#include <cstdio>

#include "services/BeginData.h"
#include "data/LanguageText.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/DXSound.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"

namespace {

constexpr const char* kCertificatePicture = "uidata\\pvd\\comm_dialog\\ZHENGSHU.bmp";
constexpr POINT kCertificateAt{250, 146};
constexpr RECT kCertificateText{301, 250, 301 + 188, 250 + 217};
constexpr int kSchoolWork = 2;
constexpr UINT kSchoolTopTitle = 589;  // the school's title at level 4

// Gives null for a negative index, one past the table or an empty slot; NextPart then adds no
// text.
const CWorkInfor* CertifiedWork(int work) {
  const auto& works = g_ZR5Data.m_apWork;
  return work >= 0 && static_cast<std::size_t>(work) < works.size() ? works[static_cast<std::size_t>(work)].get()
                                                                     : nullptr;
}

// A work's title at a level (1 to 4): its record's name and two texts for levels 1
// to 3; level 4 is the school's own title, or the third one for other works.
std::string LevelTitle(const CWorkInfor& w, int work, int level) {
  switch (level) {
    case 1:
      return w.m_strName;
    case 2:
      return w.m_strText1;
    case 3:
      return w.m_strText2;
    default:
      return work == kSchoolWork ? LoadResString(kSchoolTopTitle) : w.m_strText2;
  }
}

// The first text: name, title and pay.
std::string FirstPart() {
  return FormatResText(LoadResString(259), {g_MainNpc.GetName(), g_MainNpc.m_strTitle,
                                            static_cast<long long>(g_MainNpc.m_nWorkValue)});
}

// The second text: the next title and the four requirement numbers of the next
// rise (reputation, stamina, intelligence, charm), in table order.
std::string NextPart(int work, int nextLevel) {
  const CWorkInfor* w = CertifiedWork(work);
  if (!w) return {};
  const int* need = w->m_anRequire[2];
  return FormatResText(LoadResString(260), {LevelTitle(*w, work, nextLevel), static_cast<long long>(need[0]),
                                            static_cast<long long>(need[1]), static_cast<long long>(need[2]),
                                            static_cast<long long>(need[3])});
}

}  // namespace

std::string CUpdateCertifiedDlg::CertificateText() {
  const int work = g_MainNpc.GetIndex();
  const int level = g_MainNpc.GetWorkLevel(work);
  std::string text;
  if (level == 2) {
    text = FirstPart() + NextPart(work, 3);
  } else if (level == 3 && work == kSchoolWork) {
    // Must be tested before the broader level 3 case below, which would otherwise drop the next
    // step of the school work.
    text = FirstPart() + NextPart(work, 4);
  } else if (level == 3 || (level == 4 && work == kSchoolWork)) {
    // The last level of a work: 4 for the school, 3 for others. There is no next part, and two
    // line breaks move the shorter text down. Level 4 of another work falls through to the log
    // line and gives an empty text.
    text = "\n\n" + FirstPart();
  } else {
    char line[96];
    std::snprintf(line, sizeof line, "CUpdateCertifiedDlg::OnCreate(), g_MainNpc.GetCurrentWorkLevel()== %d", level);
    WriteRunLogLine(line);
    return {};
  }
  // The last-level text starts with line breaks and cannot be empty, so this fires just for the
  // two texts with a next step.
  if (text.empty()) {
    WriteRunLogLine("CUpdateCertifiedDlg::OnCreate(), g_MainNpc.GetCurrentWorkLevel() == " + std::to_string(level) +
                    (level == 2 ? ", str1.IsEmpty()" : ", str.IsEmpty()"));
  }
  return text;
}

BOOL CUpdateCertifiedDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  LoadBackground(kCertificatePicture);
  if (m_pBackground) m_pBackground->SetColorKey(0, 0, TRUE);
  // The dialog has a fixed place; x and y go no further than the base Create.
  MoveTo(kCertificateAt.x, kCertificateAt.y, FALSE);
  m_Text.Create("", kCertificateText.right - kCertificateText.left, kCertificateText.bottom - kCertificateText.top,
                kCertificateText.left, kCertificateText.top, 0, this);
  m_Text.SetFont("Arial", 700, 18, 0);
  m_Text.SetTextColor(RGB(0, 0, 0));
  m_Text.SetAlign(0);
  OnCreate();
  return 1;
}

void CUpdateCertifiedDlg::OnCreate() { m_Text.SetText(CertificateText().c_str()); }

int CUpdateCertifiedDlg::DoModal() {
  if (g_pSoundYzdjgw) {
    g_pSoundYzdjgw->LoadSound("sound\\shengnianji01.wav", 0);
    // The channel gets the address of the volume setting, not a copy of its value.
    g_pSoundYzdjgw->SetVolumePtr(&g_docGame.m_nSoundVolume);
    g_pSoundYzdjgw->Play(FALSE, FALSE);
  }
  return CDXDialog::DoModal();
}

void CUpdateCertifiedDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  // A null time counts as 0 ms.
  m_nShownMs += pElapsedMs ? *pElapsedMs : 0;
}

int CUpdateCertifiedDlg::Draw() {
  CDXDialog::Draw();
  m_Text.Draw();
  return 0;
}

void CUpdateCertifiedDlg::OnLButtonUp(UINT*, POINT*) {
  // At exactly 1500 ms the click is still ignored; from 1501 ms it closes the dialog, wherever it
  // lands.
  if (m_nShownMs <= kCloseAfterMs) return;
  EndDialog(0);
  AddDirtyRect(nullptr);
}

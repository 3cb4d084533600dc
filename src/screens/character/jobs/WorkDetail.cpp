/*
 * Fills and runs the two detail pages of a work. Both share one set of content controls: Build
 * creates them, Show rewrites them from the work and work-type tables, and Place positions them
 * from a layout of offsets shifted by the page position. The base page steps through the works,
 * notifies its opener and closes; the derived page reuses that and adds a timed slide. m_bCreated
 * links the two: ProcessMouse works only while it is set, and the slide advances only while it is
 * clear.
 */
#include "screens/character/jobs/WorkDetail.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "platform/KeyCodes.h"
#include "screens/character/jobs/RegulateListSkill.h"
#include "engine/Callback.h"
#include "screens/character/jobs/WorkLookup.h"

namespace {

// Stepping forward and the change button stop at this number; a higher one given to Create falls
// back to work 0.
constexpr int kDetailLastWork = 30;
constexpr COLORREF kDetailTextColour = RGB(140, 140, 140);
constexpr COLORREF kDetailCaptionColour = RGB(81, 81, 81);
// The six groups take texts 889 to 894, so a seventh group would run into the no-category text.
constexpr UINT kDetailNoCategory = 895, kDetailFirstCategory = 889;

// The skills of each category group, in the order the groups are tried.
const std::vector<int> kDetailSkillGroups[] = {
    {21, 35, 39, 41, 48},
    {16, 23, 27, 43},
    {6, 10, 12, 19, 26, 29, 30, 34, 36},
    {5, 9, 14, 24, 25, 37, 40, 42, 44, 45, 46, 47},
    {7, 8, 13, 15, 17, 18, 20, 28, 31, 33, 38},
    {11, 22, 32, 49},
};

// Page places of the detail (the page at (0, 0)), and of the two pages at x, y.
const _WorkDetail::Layout kDetailBuildAt = {{328, 186}, {458, 171}, {586, 172}, {403, 272},
                                            {403, 290}, {518, 290}, {430, 414}};
// Offsets from the page position: with the page at (40, 180), as Create puts it, the picture lands
// at (100, 235).
const _WorkDetail::Layout kDetailViewAt = {{60, 55}, {192, 40}, {315, 42}, {137, 141},
                                           {137, 159}, {252, 159}, {161, 282}};
const _WorkDetail::Layout kDetailChangeAt = {{43, 55}, {177, 44}, {300, 44}, {122, 143},
                                             {122, 161}, {237, 161}, {146, 284}};



void MakeDetailText(C_DXStaticText& text, int w, int h, const char* face, int weight) {
  text.Create("", w, h, 0, 0, 0, nullptr);
  text.SetFont(face, weight, 12, 0);
  text.SetTextColor(kDetailTextColour);
}

void SetDetailText(C_DXStaticText& text, const std::string& value) {
  text.SetText(value.c_str());
  text.Invalidate();
}

// The buffer has room for the longest 32-bit value, "-2147483648", and its terminator.
std::string DetailNumber(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

POINT Offset(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }

_WorkDetail::Layout LayoutAt(const _WorkDetail::Layout& l, int x, int y) {
  // Values go to the Layout fields by position, so this order must match the struct's declaration.
  return {Offset(l.picture, x, y),    Offset(l.skillButton, x, y), Offset(l.skillText, x, y),
          Offset(l.levelTitle, x, y), Offset(l.levelValue, x, y),  Offset(l.require, x, y),
          Offset(l.prerequisites, x, y)};
}

}  // namespace

std::string GetWorkSkillCategoryText(int skill) {
  // The first group listing the skill decides. Skill 27 stands in the second group, so g is 1 and
  // the text is 890.
  for (std::size_t g = 0; g < std::size(kDetailSkillGroups); ++g)
    if (std::find(kDetailSkillGroups[g].begin(), kDetailSkillGroups[g].end(), skill) != kDetailSkillGroups[g].end())
      return LoadResString(kDetailFirstCategory + static_cast<UINT>(g));
  return LoadResString(kDetailNoCategory);
}

bool IsWorkUndiscovered(int work) {
  if (work >= 0 && work <= 2) return false;
  // Tested before the table, so the current work counts as known even if its entry is disabled or
  // absent.
  if (work == g_MainNpc.GetIndex()) return false;
  const auto& entries = g_MainNpc.m_apWorkData;
  // Negative numbers must be ruled out before the cast to an unsigned index. A work without an
  // entry counts as undiscovered.
  if (work < 0 || static_cast<std::size_t>(work) >= entries.size()) return true;
  return entries[static_cast<std::size_t>(work)]->m_bEnabled == 0;
}

// ---------------------------------------------------------------------------

void _WorkDetail::Build(CDXDialog& dialog) {
  // The skill buttons get no callback in Build; the page that owns the detail sets it afterwards.
  dialog.AddControl(&picture);
  for (int k = 0; k < 3; ++k) {
    skillButton[k].CreateButton(0, &dialog, 0, 0, "uidata\\pvd\\playinfo\\playinfo\\a_1.TGL", FALSE);
    skillButton[k].SetTextColors(kDetailCaptionColour, 0, kDetailCaptionColour, 0, kDetailCaptionColour, 0,
                                 kDetailCaptionColour, 0);
    MakeDetailText(skillText[k], 114, 26, "Arial", 400);
    MakeDetailText(levelTitle[k], 70, 13, "Arial", 400);
    MakeDetailText(levelValue[k], 70, 13, "Fixedsys", 400);
    for (auto& r : require[k]) MakeDetailText(r, 43, 13, "Fixedsys", 400);
    dialog.AddControl(&skillButton[k]);
    dialog.AddControl(&skillText[k]);
    dialog.AddControl(&levelTitle[k]);
    dialog.AddControl(&levelValue[k]);
    for (auto& r : require[k]) dialog.AddControl(&r);
  }
  MakeDetailText(prerequisites, 282, 13, "Arial", 700);
  prerequisites.SetAlign(5);
  dialog.AddControl(&prerequisites);
  Place(kDetailBuildAt);
}

void _WorkDetail::Place(const Layout& at) {
  picture.MoveTo(at.picture.x, at.picture.y, TRUE);
  // Skill rows are 28 apart, level rows 47 and requirement columns 49. For a require origin of
  // (277, 261), require[2][3] goes to (277 + 147, 261 + 94) = (424, 355).
  for (int k = 0; k < 3; ++k) {
    skillButton[k].MoveTo(at.skillButton.x, at.skillButton.y + 28 * k, TRUE);
    skillText[k].MoveTo(at.skillText.x, at.skillText.y + 28 * k, TRUE);
    levelTitle[k].MoveTo(at.levelTitle.x, at.levelTitle.y + 47 * k, TRUE);
    levelValue[k].MoveTo(at.levelValue.x, at.levelValue.y + 47 * k, TRUE);
    for (int j = 0; j < 4; ++j) require[k][j].MoveTo(at.require.x + 49 * j, at.require.y + 47 * k, TRUE);
  }
  prerequisites.MoveTo(at.prerequisites.x, at.prerequisites.y, TRUE);
}

void _WorkDetail::Show(int work, bool undiscovered) {
  const CWorkInfor* info = jobs::Work(work);
  // For a work outside the table the controls keep what they showed before.
  if (!info) return;
  // The picture is that of the work-type record with the work's own number; a work
  // past the work-type table shows none.
  const CWorkTypeInfor* type = jobs::WorkType(work);
  if (type && !type->m_strHead2.empty()) {
    // Passing the picture's current position keeps it where Place last put it when the image is
    // replaced.
    picture.Create(type->m_strHead2.c_str(), picture.m_nX, picture.m_nY, FALSE);
    picture.SetColorKey(0, 0, TRUE);
    picture.Show(TRUE);
  } else {
    picture.Show(FALSE);
  }
  // The picture is already set by now, so an undiscovered work still shows it; only the texts
  // become "?".
  if (undiscovered) {
    for (int k = 0; k < 3; ++k) {
      SetDetailText(levelTitle[k], "?");
      SetDetailText(levelValue[k], "?");
      for (auto& r : require[k]) SetDetailText(r, "?");
      // Only the first skill row stays visible. The normal path below sets the visibility of all
      // three rows again, so the next known work is not left with hidden ones.
      skillButton[k].Show(k == 0);
      skillText[k].Show(k == 0);
    }
    skillButton[0].SetCaption("?");
    SetDetailText(skillText[0], "?");
    SetDetailText(prerequisites, "?");
    return;
  }
  const std::string titles[3] = {info->m_strName, info->m_strText1, info->m_strText2};
  for (int k = 0; k < 3; ++k) {
    SetDetailText(levelTitle[k], titles[k]);
    SetDetailText(levelValue[k], DetailNumber(info->m_anWorkValue[k]));
    for (int j = 0; j < 4; ++j) {
      const int v = info->m_anRequire[k][j];
      SetDetailText(require[k][j], v <= 0 ? std::string("N/A") : DetailNumber(v));
    }
    const int s = info->m_anWorkSkill[k];
    const auto& skills = g_ZR5Data.m_apWorkSkill;
    // The sign test must come before the unsigned cast. A skill number outside the table hides its
    // row instead of being looked up.
    const bool valid = s >= 0 && static_cast<std::size_t>(s) < skills.size();
    skillButton[k].Show(valid);
    skillText[k].Show(valid);
    if (valid) {
      skillButton[k].SetCaption(skills[static_cast<std::size_t>(s)]->m_strName.c_str());
      SetDetailText(skillText[k], GetWorkSkillCategoryText(s));
    }
  }
  std::string names;
  for (BYTE p : info->m_abyList) {
    const CWorkTypeInfor* t = jobs::WorkType(p);
    if (!names.empty()) names += ", ";
    if (t) names += t->m_strName;
  }
  SetDetailText(prerequisites, names);
}

// ---------------------------------------------------------------------------

C_NewListInfo::C_NewListInfo() = default;
C_NewListInfo::~C_NewListInfo() = default;

BOOL C_NewListInfo::Create(int work, C_BaseWnd* notify, int x, int y) {
  // Out-of-range numbers are not clamped to the nearest end: both -1 and 31 open work 0.
  if (work < 0 || work > kDetailLastWork) work = 0;
  m_nWork = work;
  CUIDialog::Create(work, notify, x, y);
  // Held at 0 while the controls are built, so ProcessMouse ignores input until the page is
  // complete.
  m_bCreated = 0;
  LoadBackground("uidata\\pvd\\_secondlist_gird\\detail\\bg_1.BMP");
  m_Detail.Build(*this);
  for (auto& b : m_Detail.skillButton) b.SetCallback(make_callback(this, &C_NewListInfo::OpenSkillArrangement));
  ShowWork(work);
  m_btnPrev.CreateButton(0, this, 0, 0, "uidata\\pvd\\list_grid\\icon-up.bmp", FALSE);
  m_btnPrev.SetCallback(make_callback(this, &C_NewListInfo::OnPrevWork));
  m_btnNext.CreateButton(0, this, 0, 0, "uidata\\pvd\\list_grid\\icon-down.bmp", FALSE);
  m_btnNext.SetCallback(make_callback(this, &C_NewListInfo::OnNextWork));
  m_btnExit.CreateButton(0, this, 0, 0, "uidata\\pvd\\list_grid\\icon-tuichu.bmp", FALSE);
  m_btnExit.SetColorKey(TRUE, 27, 1);
  m_btnExit.SetCallback(make_callback(this, &C_NewListInfo::ExitCallback));
  m_btnChange.CreateButton(0, this, 0, 0, "uidata\\pvd\\_secondlist_gird\\detail\\icon-zhuanzhi.BMP", FALSE);
  m_btnChange.SetCallback(make_callback(this, &C_NewListInfo::OnChangeWork));
  for (C_DXButton* b : {&m_btnPrev, &m_btnNext, &m_btnExit, &m_btnChange}) AddControl(b);
  m_btnChange.Show(FALSE);
  // The qualified call keeps this layout even when the derived page runs this Create; that page
  // then moves itself. The x and y arguments do not decide the final place.
  C_NewListInfo::MoveTo(40, 180, TRUE);
  m_bCreated = 1;
  return 1;
}

BOOL C_NewListInfo::MoveTo(int x, int y, BOOL bRedraw) {
  CDXDialog::MoveTo(x, y, bRedraw);
  m_Detail.Place(LayoutAt(kDetailViewAt, x, y));
  m_btnPrev.MoveTo(533, 434, TRUE);
  m_btnNext.MoveTo(533, 473, TRUE);
  m_btnExit.MoveTo(688, 171, TRUE);
  return 1;
}

void C_NewListInfo::ShowWork(int work) {
  m_Detail.Show(work, IsWorkUndiscovered(work));
}

void C_NewListInfo::SendWork(UINT msg) {
  UINT m = msg;
  // Work 7 is sent as 0x00070000. The arguments are locals because SendNotify takes pointers.
  WPARAM w = static_cast<WPARAM>(m_nWork) << 16;
  LPARAM l = 0;
  SendNotify(&m, &w, &l);
}

void C_NewListInfo::OnPrevWork() {
  // Stops at work 1, so a page opened on work 0 can step forward but not return to it.
  if (m_nWork <= 1) return;
  ShowWork(--m_nWork);
  SendWork(MSG_DETAIL_WORK_CHANGED);
}

void C_NewListInfo::OnNextWork() {
  if (m_nWork >= kDetailLastWork) return;
  // The number changes before SendWork, which reads m_nWork for the notification.
  ShowWork(++m_nWork);
  SendWork(MSG_DETAIL_WORK_CHANGED);
}

void C_NewListInfo::OnChangeWork() {
  // Works 0 to 2 cannot be taken through this button.
  if (m_nWork < 3 || m_nWork > kDetailLastWork) return;
  SendWork(MSG_DETAIL_ACCEPT);
  // Closes directly rather than through OnExit, so the change page ends here without sliding out.
  Close(0);
}

void C_NewListInfo::OpenSkillArrangement() {
  Show(FALSE);
  // The arrangement is a local object, so its modal loop must finish before this method returns.
  // The page is hidden meanwhile and shown again afterwards.
  C_Regulate_ListSkill_UI skills;
  skills.Create(0, this, 0, 0);
  skills.DoModal();
  Show(TRUE);
}

void C_NewListInfo::ProcessMouse() {
  if (!m_bCreated) return;
  CDXDialog::ProcessMouse();
  // The base call may already have ended the dialog through a button, so m_bEndModal is checked to
  // avoid leaving twice.
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) OnExit();
}

void C_NewListInfo::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnRButtonUp(pFlags, pPoint);
  // OnExit is virtual: the base page closes at once, while the change page starts sliding out.
  OnExit();
}

// ---------------------------------------------------------------------------

BOOL C_NewListInfo_Second::Create(int work, C_BaseWnd* notify, int x, int y) {
  C_NewListInfo::Create(work, notify, x, y);
  m_btnChange.Show(TRUE);
  m_nSlideX = -460;
  m_nSlideY = 100;
  m_bArrived = 0;
  // The base Create left this at 1; clearing it lets Update run the slide and keeps ProcessMouse
  // idle until arrival.
  m_bCreated = 0;
  m_nTime = 0;
  if (LoadBackground("uidata\\pvd\\_secondlist_gird\\detail\\bg.BMP")) m_pBackground->SetColorKey(0, 0, TRUE);
  m_btnExit.SetImage("uidata\\pvd\\change_list\\icon-guanbi.bmp", FALSE);
  m_btnPrev.SetImage("uidata\\pvd\\change_list\\icon-l.bmp", FALSE);
  m_btnNext.SetImage("uidata\\pvd\\change_list\\icon-r.bmp", FALSE);
  C_NewListInfo_Second::MoveTo(m_nSlideX, m_nSlideY, TRUE);
  return 1;
}

BOOL C_NewListInfo_Second::MoveTo(int x, int y, BOOL bRedraw) {
  CDXDialog::MoveTo(x, y, bRedraw);
  m_Detail.Place(LayoutAt(kDetailChangeAt, x, y));
  // Unlike on the base page, the buttons are placed relative to x and y, so they travel with the
  // slide.
  m_btnChange.MoveTo(x + 198, y + 317, TRUE);
  m_btnExit.MoveTo(x + 324, y + 317, TRUE);
  m_btnPrev.MoveTo(x + 114, y + 317, TRUE);
  m_btnNext.MoveTo(x + 154, y + 317, TRUE);
  return 1;
}

void C_NewListInfo_Second::Update(int* pElapsedMs) {
  m_nTime += *pElapsedMs;
  // At most one step is made per call and the surplus is kept: after 50 ms one step runs and 30 ms
  // carry over.
  if (m_nTime > 20) {
    m_nTime -= 20;
    if (!m_bCreated) OnTimer();
  }
  CDXDialog::Update(pElapsedMs);
}

void C_NewListInfo_Second::OnTimer() {
  int& x = m_nSlideX;
  // Sliding in slows down near the end: from -460 eight steps of 50 reach -60, four of 20 reach
  // 20, and four of 5 reach 40.
  if (!m_bArrived) {
    if (x < -93) {
      x += 50;
    } else if (x < 9) {
      x += 20;
    } else {
      x += 5;
      if (x >= 40) {
        x = 40;
        m_bArrived = 1;
        // Ends the slide and opens the page to input. m_bArrived stays set, so the next time the
        // timer runs it moves the page out.
        m_bCreated = 1;
      }
    }
  } else if (x >= -423) {
    x -= 50;
  } else if (x >= -520) {
    x -= 25;
  } else {
    Close(0);
    return;
  }
  MoveTo(x, m_nSlideY, TRUE);
}

// Does not close the page itself: clearing the flag stops input and restarts OnTimer, which closes
// the dialog after the slide out. Before arrival the flag is already 0, so the slide in simply
// continues.
void C_NewListInfo_Second::OnExit() { m_bCreated = 0; }

/*
 * Shows one work in detail: picture, three titles with values, a grid of requirements,
 * prerequisite works on plates and up to three skills with a hover tip. Create builds the
 * controls, then ShowWork fills them for a position in the fixed order; the previous and next
 * commands move that position, call ShowWork again and notify the owner. Plates are painted into
 * the background picture itself, so m_bBackDirty records when a clean copy must go over it. The
 * change page reuses all this with its own pictures, slides on a timer, and reports an accepted
 * work to the owner instead of changing it here.
 */
#include "screens/character/jobs/ListInfo.h"

#include <algorithm>
#include <cstdio>

#include "engine/DataPath.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"
#include "screens/character/jobs/WorkLookup.h"

namespace {

constexpr const char* kListInfoBack = "uidata\\pvd\\list_grid\\ditu-zhiye.bmp";
constexpr const char* kListInfoChangeBack = "uidata\\pvd\\change_list\\dikuang.bmp";
constexpr COLORREF kListInfoTextColour = RGB(140, 140, 140);
constexpr COLORREF kListInfoSkillColour = RGB(118, 118, 118);
// The works the pages step through; 0 to 2 and the special works have no page.
constexpr int kListInfoOrder[CListInfo::kOrderCount] = {3,  7,  9,  4,  5,  6,  8,  22, 12, 21, 19, 11, 13, 17,
                                                        18, 20, 10, 15, 16, 14, 24, 25, 23, 26, 28, 29, 27, 30};
// Used as they stand for the list page, which does not slide.
constexpr int kListInfoReqX[4] = {287, 336, 385, 434};
// Added to the sliding base in CChange_ListInfo::MoveTo: at rest the last column stands at 450 -
// 33 = 417.
constexpr int kChangeInfoReqX[4] = {302, 352, 400, 450};

void ListInfoText(C_DXStaticText& t, int w, int h, int x, int y, const char* face, COLORREF colour) {
  t.Create("", w, h, x, y, 0, nullptr);
  t.SetFont(face, 400, 12, 0);
  t.SetTextColor(colour);
}

void ListInfoSet(C_DXStaticText& t, const std::string& value) {
  t.SetText(value.c_str());
  t.Invalidate();
}

// 16 characters hold the longest int, "-2147483648", with its terminator.
std::string ListInfoNumber(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

// Null for an id outside the table, negative ones included, or for an empty slot; callers take
// null as "no skill here".
const CWorkSkillInfor* ListInfoSkill(int id) {
  const auto& skills = g_ZR5Data.m_apWorkSkill;
  return id >= 0 && static_cast<std::size_t>(id) < skills.size() ? skills[static_cast<std::size_t>(id)].get() : nullptr;
}

}  // namespace

CListInfo::CListInfo() = default;
CListInfo::~CListInfo() = default;

BOOL CListInfo::Create(int work, C_BaseWnd* notify, int x, int y) {
  CDXDialog::Create(work, notify, x, y);
  m_bCreated = 0;
  m_nSkillHover = -1;
  m_bmpTip.CreateEmpty(200, 70, 170, 150, RGB(0, 0, 0));
  m_bmpTip.Show(FALSE);
  m_txtTip.Create("", 200, 70, 170, 150, 0, nullptr);
  m_txtTip.SetFont("Arial", 400, 12, 0);
  m_txtTip.SetTextColor(RGB(255, 255, 255));
  m_txtTip.SetLineSpace(2);
  m_txtTip.SetAlign(5);
  m_txtTip.Show(FALSE);
  m_pOrder = std::make_unique<int[]>(kOrderCount);
  for (int i = 0; i < kOrderCount; ++i) m_pOrder[i] = kListInfoOrder[i];
  m_nOrderCount = kOrderCount;
  // A work outside the order, such as 2 or 31, stops here, before the background, buttons and most
  // texts exist.
  if (!FindInOrder(work)) return 0;
  LoadBackground(kListInfoBack);
  // Named with its class so that the change page's MoveTo, which places controls not created yet,
  // cannot run at this point.
  CListInfo::MoveTo(40, 180, TRUE);
  m_nBaseX = -13;
  m_nBaseY = 94;
  m_btnPrev.CreateButton(ID_PREV, this, 533, 434, "uidata\\pvd\\list_grid\\icon-up.bmp", FALSE);
  m_btnNext.CreateButton(ID_NEXT, this, 533, 473, "uidata\\pvd\\list_grid\\icon-down.bmp", FALSE);
  m_btnClose.CreateButton(ID_CLOSE, this, 687, 171, "uidata\\pvd\\list_grid\\icon-guanbi.bmp", FALSE);
  m_btnClose.SetColorKey(TRUE, 1, 27);
  m_bmpPlate.Create("uidata\\pvd\\userinfo_ui\\list-info\\cundi.bmp", 0, 0, FALSE);
  m_txtPlate.Create("", 75, 17, m_nBaseX + 417, m_nBaseY + 149, 0, nullptr);
  m_txtPlate.SetAlign(1);
  m_txtPlate.SetFont("Arial", 400, 12, 0);
  for (int k = 0; k < 3; ++k) {
    ListInfoText(m_txtTitle[k], 62, 11, m_nBaseX + 191, m_nBaseY + 242 + 54 * k, "Arial", kListInfoTextColour);
    ListInfoText(m_txtValue[k], 62, 13, m_nBaseX + 191, m_nBaseY + 258 + 55 * k, "Fixedsys", kListInfoTextColour);
    // The index is 3 * column + row, so column 2 of row 1 is text 7. Rows lie at 352, 407 and 462,
    // level with the values (94 + 258 + 55 * k).
    for (int c = 0; c < 4; ++c)
      ListInfoText(m_txtReq[3 * c + k], 39, 13, kListInfoReqX[c], 352 + 55 * k, "Fixedsys", kListInfoTextColour);
  }
  m_bmpCleanBack.Create(kListInfoBack, 0, 0, FALSE);
  m_strCleanBack = kListInfoBack;
  for (int k = 0; k < 3; ++k) {
    ListInfoText(m_txtSkill[k], 100, 17, m_nBaseX + 240, m_nBaseY + 148 + 20 * k, "Arial", kListInfoSkillColour);
    m_txtSkill[k].SetLineSpace(2);
    m_txtSkill[k].SetAlign(5);
  }
  // Comes last because it writes into the labels and paints plates on the background made above.
  ShowWork(m_nOrderPos);
  m_bCreated = 1;
  return 1;
}

// Sets m_nOrderPos only on a match. Without an order list it reports success and leaves the
// position alone.
int CListInfo::FindInOrder(int work) {
  if (!m_pOrder) return 1;
  for (int i = 0; i < m_nOrderCount; ++i)
    if (m_pOrder[i] == work) {
      m_nOrderPos = i;
      return 1;
    }
  return 0;
}

// The background stays at 40, 180 whatever position is passed.
BOOL CListInfo::MoveTo(int x, int y, BOOL bRedraw) {
  CDXDialog::MoveTo(x, y, bRedraw);
  if (m_pBackground) m_pBackground->MoveTo(40, 180, TRUE);
  return 1;
}

// Paints one name plate into the background surface, at coordinates within that picture, so it
// stays there until a clean copy covers it. Returns false, with nothing painted, when a picture is
// missing or the plate falls wholly outside the background.
bool CListInfo::DrawPlate(const std::string& text, int x, int y) {
  LPDIRECTDRAWSURFACE7 back = m_pBackground ? m_pBackground->GetSurface() : nullptr;
  if (!back || !m_bmpPlate.GetBmp()) return false;
  ListInfoSet(m_txtPlate, text);
  m_bmpPlate.MoveTo(x, y, FALSE);
  m_txtPlate.MoveTo(x, y, FALSE);
  RECT src{0, 0, m_bmpPlate.m_nWidth, m_bmpPlate.m_nHeight};
  const RECT bounds = back->Bounds();
  int px = x, py = y;
  // Only the yes or no counts; the clipped copies in px, py and src are not used for drawing.
  if (!ClipBltRect(&px, &py, &src, &bounds)) return false;
  m_bmpPlate.DrawTo(back, x, y);
  m_txtPlate.DrawTo(back, x, y);
  return true;
}

// Refills the page for a position in the order, not a work number. A bad position, or a work or
// type that cannot be found, returns before anything changes, so the previous work stays shown.
void CListInfo::ShowWork(int position) {
  if (!m_pOrder || position < 0 || position >= m_nOrderCount) return;
  const int w = m_pOrder[position];
  const CWorkInfor* work = jobs::Work(w);
  if (!work) {
    WriteRunLogLine("work'indexing must be[0, 30]");
    return;
  }
  const CWorkTypeInfor* type = jobs::WorkType(work->m_nValue1);
  if (!type) {
    WriteRunLogLine("g_ZR5Data.m_apWorkType's indexing must be [0, g_ZR5Data.m_apWorkType.size()-1]");
    return;
  }
  const std::string picture = MakeDataName("", type->m_strHead2);
  if (!picture.empty()) m_bmpWork.CreateKeyed(picture, m_nBaseX + 113, m_nBaseY + 147);
  const CMainNpcData::CWorkData* entry = jobs::WorkEntry(w);
  if (entry && entry->m_bEnabled) {
    const std::string titles[3] = {work->m_strName, work->m_strText1, work->m_strText2};
    for (int k = 0; k < 3; ++k) {
      ListInfoSet(m_txtTitle[k], titles[k]);
      ListInfoSet(m_txtValue[k], ListInfoNumber(work->m_anWorkValue[k]));
      for (int c = 0; c < 4; ++c) {
        const int v = work->m_anRequire[k][c];
        // Zero and negative requirements both read as N/A.
        ListInfoSet(m_txtReq[3 * c + k], v < 1 ? std::string("N/A") : ListInfoNumber(v));
      }
    }
    if (!work->m_abyList.empty()) {
      // Old plates must be wiped before new ones are painted, or a shorter list would leave the
      // tail of a longer one visible.
      if (m_bBackDirty && m_pBackground && m_pBackground->GetSurface()) {
        m_bmpCleanBack.DrawTo(m_pBackground->GetSurface(), 0, 0);
        m_bBackDirty = 0;
      }
      int y = m_nPlateY, drawn = 0;
      for (BYTE p : work->m_abyList) {
        const CWorkInfor* pre = jobs::Work(p);
        if (!pre) continue;
        // One plate alone does not mark the background: the next plate painted starts at the same
        // spot. From the second on, plates reach below it and need wiping.
        if (DrawPlate(pre->m_strName, m_nPlateX, y) && ++drawn >= 2) m_bBackDirty = 1;
        // Steps down even when the plate was not painted, while an unknown prerequisite is skipped
        // above and leaves no gap.
        y += m_bmpPlate.m_nHeight;
      }
    }
    for (int k = 0; k < 3; ++k) {
      const CWorkSkillInfor* skill = ListInfoSkill(work->m_anWorkSkill[k]);
      // A slot without a skill hides its label, which also takes it out of the hover test.
      m_txtSkill[k].Show(skill != nullptr);
      if (skill) ListInfoSet(m_txtSkill[k], skill->m_strName);
    }
  } else {
    // A work that is not enabled gives nothing away but its picture: each field reads "?", and one
    // skill label stays visible to carry its own.
    for (int k = 0; k < 3; ++k) {
      ListInfoSet(m_txtTitle[k], "?");
      ListInfoSet(m_txtValue[k], "?");
      for (int c = 0; c < 4; ++c) ListInfoSet(m_txtReq[3 * c + k], "?");
      m_txtSkill[k].Show(k == 0);
    }
    ListInfoSet(m_txtSkill[0], "?");
    if (m_bBackDirty && m_pBackground && m_pBackground->GetSurface()) {
      C_DXBitmap clean;
      if (clean.Create(m_strCleanBack.c_str(), 0, 0, FALSE)) clean.DrawTo(m_pBackground->GetSurface(), 0, 0);
      m_bBackDirty = 0;
    }
    DrawPlate("?", m_nPlateX, m_nPlateY);
  }
  AddDirtyRect(nullptr);
}

// The shown work travels in the high word of wParam with the low word 0, so work 7 is sent as
// 0x70000.
void CListInfo::Notify(UINT msg) {
  UINT m = msg;
  WPARAM w = static_cast<WPARAM>(static_cast<DWORD>(GetShownWork()) << 16);
  LPARAM l = 0;
  SendNotify(&m, &w, &l);
}

void CListInfo::OnCommand(WPARAM* pW, LPARAM* pL) {
  const int id = LOWORD(*pW);
  if (id == ID_PREV || id == ID_NEXT) {
    // The position stops at both ends instead of wrapping, and an unchanged position sends no
    // message.
    const int pos = id == ID_PREV ? std::max(m_nOrderPos - 1, 0) : std::min(m_nOrderPos + 1, m_nOrderCount - 1);
    if (pos == m_nOrderPos || !m_pOrder) return;
    m_nOrderPos = pos;
    ShowWork(pos);
    Notify(MSG_DETAIL_WORK_CHANGED);
  } else if (id == ID_CLOSE) {
    Close();
  }
}

void CListInfo::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (C_DXButton* b : {&m_btnPrev, &m_btnNext, &m_btnClose}) b->Update(pElapsedMs);
  if (m_bmpWork.GetBmp()) m_bmpWork.Update(pElapsedMs);
}

// A button press can close or even destroy the dialog, so the watch and m_bEndModal are checked
// before each further use of a member.
void CListInfo::ProcessMouse() {
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  for (C_DXButton* b : {&m_btnPrev, &m_btnNext, &m_btnClose}) {
    if (watch.Gone() || m_bEndModal) return;
    b->ProcessMouse();
  }
  if (!watch.Gone() && !m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close();
}

void CListInfo::OnRButtonUp(UINT* pFlags, POINT* pPoint) { Close(); }

int CListInfo::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_btnPrev.Draw();
  m_btnNext.Draw();
  m_btnClose.Draw();
  if (m_bmpWork.GetBmp()) m_bmpWork.Draw();
  for (int k = 0; k < 3; ++k) {
    m_txtTitle[k].Draw();
    m_txtValue[k].Draw();
    for (int c = 0; c < 4; ++c) m_txtReq[3 * c + k].Draw();
    m_txtSkill[k].Draw();
  }
  // Drawn after the page's texts so that the tip lies over them, its own text last.
  if (m_bmpTip.IsVisible() && g_lpDD && g_lpDD->GetBackBuffer()) m_bmpTip.DrawAlpha(g_lpDD->GetBackDesc(), 18);
  m_txtTip.Draw();
  return 0;
}

// Finds the first visible skill label under the mouse; a "?" label has no tip. Leaving the labels
// hides the tip and resets m_nSkillHover, so coming back shows it again.
void CListInfo::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  int hovered = -1;
  for (int k = 0; k < 3 && hovered < 0; ++k)
    if (m_txtSkill[k].IsVisible() && PtInRect(m_txtSkill[k].GetRect(), *pPoint) && m_txtSkill[k].GetText() != "?")
      hovered = k;
  if (hovered < 0) {
    m_bmpTip.Show(FALSE);
    m_txtTip.Show(FALSE);
    m_nSkillHover = -1;
    return;
  }
  // The tip text is set only when the label changes, not on each mouse move.
  if (hovered == m_nSkillHover) return;
  m_nSkillHover = hovered;
  const CWorkInfor* work = jobs::Work(GetShownWork());
  const CWorkSkillInfor* skill = work ? ListInfoSkill(work->m_anWorkSkill[hovered]) : nullptr;
  if (!skill) return;
  m_bmpTip.Show(TRUE);
  m_txtTip.Show(TRUE);
  ListInfoSet(m_txtTip, skill->m_strText);
}

// ---------------------------------------------------------------------------

BOOL CChange_ListInfo::Create(int work, C_BaseWnd* notify, int x, int y) {
  // The base class builds everything at the list page's places; the steps below then swap pictures
  // and shift the bases.
  if (!CListInfo::Create(work, notify, x, y)) return 0;
  m_bmpTip.MoveTo(170, 120, TRUE);
  m_txtTip.MoveTo(170, 120, TRUE);
  // ShowWork wipes plates with this bitmap for an enabled work but reloads m_strCleanBack for one
  // that is not, so both must name the same picture.
  if (m_bmpCleanBack.Create(kListInfoChangeBack, 0, 0, FALSE))
    m_bmpCleanBack.SetColorKey(m_bmpCleanBack.m_nWidth - 1, 0, TRUE);
  m_strCleanBack = kListInfoChangeBack;
  if (LoadBackground(kListInfoChangeBack)) m_pBackground->SetColorKey(m_pBackground->m_nWidth - 1, 0, TRUE);
  m_btnChange.CreateButton(ID_CHANGE, this, 0, 0, "uidata\\pvd\\change_list\\icon-zhuanzhi2.bmp", FALSE);
  m_btnPrev.SetImage("uidata\\pvd\\change_list\\icon-l.bmp", FALSE);
  m_btnNext.SetImage("uidata\\pvd\\change_list\\icon-r.bmp", FALSE);
  m_btnClose.SetImage("uidata\\pvd\\change_list\\icon-guanbi.bmp", FALSE);
  m_timerSlide.Create(0, this, 20, TRUE);
  // The bases become -33 and 35. This has to precede the MoveTo below, which places the controls
  // from them.
  m_nBaseX -= 20;
  m_nBaseY -= 59;
  m_nPlateX -= 21;
  m_nPlateY += 20;
  CChange_ListInfo::MoveTo(m_nPosX, m_nPosY, TRUE);
  return 1;
}

// Moves the page sideways only: y is ignored and the heights are fixed. Each control is placed
// from x, so a new control must be added here or it stays behind during the slide.
// CListInfo::MoveTo is bypassed because it would pin the background at 40, 180.
BOOL CChange_ListInfo::MoveTo(int x, int y, BOOL bRedraw) {
  CDXDialog::MoveTo(x, m_nPosY, bRedraw);
  if (m_pBackground) m_pBackground->MoveTo(x + 40, 100, TRUE);
  m_btnPrev.MoveTo(x + 154, 439, TRUE);
  m_btnNext.MoveTo(x + 194, 440, TRUE);
  m_btnClose.MoveTo(x + 363, 432, TRUE);
  m_btnChange.MoveTo(x + 235, 432, TRUE);
  const int bx = m_nBaseX + x, by = m_nBaseY;
  if (m_bmpWork.GetBmp()) m_bmpWork.MoveTo(bx + 108, by + 147, TRUE);
  m_txtPlate.MoveTo(bx + 417, by + 149, TRUE);
  for (int k = 0; k < 3; ++k) {
    m_txtSkill[k].MoveTo(bx + 210, by + 158 + 20 * k, TRUE);
    m_txtTitle[k].MoveTo(bx + 191, by + 243 + 54 * k, TRUE);
    m_txtValue[k].MoveTo(bx + 191, by + 258 + 55 * k, TRUE);
    for (int c = 0; c < 4; ++c) m_txtReq[3 * c + k].MoveTo(bx + kChangeInfoReqX[c], by + 258 + 55 * k, TRUE);
  }
  return 1;
}

// Moves the page one step per tick: in until m_bSlideDone is set, out afterwards.
void CChange_ListInfo::OnTimer(UINT* pTimerID) {
  if (*pTimerID != 0) return;
  int x = m_nPosX;
  if (!m_bSlideDone) {
    // Slows down near the end: from -100 the page goes to -65, then by 11 to -10 and 1; the next
    // step gives 5, which is snapped to 0.
    if (x < -93) {
      x += 35;
    } else if (x < -9) {
      x += 11;
    } else {
      x += 4;
      if (x >= 0) {
        x = 0;
        m_timerSlide.Pause();
        m_bSlideDone = 1;
        m_bReady = 1;
        // The first plates were painted on the background that Create then replaced, so the work
        // is shown again on the new one.
        ShowWork(m_nOrderPos);
      }
    }
  } else if (x < -423) {
    // Going out from 0, steps of 50 reach -450, steps of 25 reach -525, and the next tick ends the
    // dialog. The return keeps MoveTo from running after that.
    if (x < -520) {
      EndDialog(0);
      return;
    }
    x -= 25;
  } else {
    x -= 50;
  }
  m_nPosX = x;
  MoveTo(x, m_nPosY, TRUE);
}

// Only wakes the timer; with m_bSlideDone set, OnTimer then slides the page out and ends it.
// Clearing m_bReady shuts off the buttons and hover meanwhile.
void CChange_ListInfo::StartClose() {
  m_timerSlide.Resume();
  m_bReady = 0;
}

void CChange_ListInfo::Update(int* pElapsedMs) {
  CListInfo::Update(pElapsedMs);
  m_btnChange.Update(pElapsedMs);
  m_timerSlide.Update(pElapsedMs);
}

void CChange_ListInfo::ProcessMouse() {
  if (!m_bReady) return;
  const C_WndWatch watch(this);
  CListInfo::ProcessMouse();
  // m_bReady is tested again because the base call may have started the closing slide.
  if (!watch.Gone() && !m_bEndModal && m_bReady) m_btnChange.ProcessMouse();
}

int CChange_ListInfo::Draw() {
  if (!m_bVisible) return 0;
  CListInfo::Draw();
  m_btnChange.Draw();
  return 0;
}

void CChange_ListInfo::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  if (m_bReady) CListInfo::OnMouseMove(pFlags, pPoint);
}

// The base handles stepping and closing. Accepting notifies the owner first, while the page still
// exists, then ends at once without the slide.
void CChange_ListInfo::OnCommand(WPARAM* pW, LPARAM* pL) {
  CListInfo::OnCommand(pW, pL);
  if (LOWORD(*pW) != ID_CHANGE || !m_pOrder) return;
  ShowWork(m_nOrderPos);
  const C_WndWatch watch(this);
  Notify(MSG_DETAIL_ACCEPT);
  // The owner may destroy this page while handling the message.
  if (!watch.Gone()) EndDialog(0);
}

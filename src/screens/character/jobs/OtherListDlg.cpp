/*
 * Shows works as a scrolling tree of icons joined by lines, with an info panel and a detail page
 * opened by a click. Create builds the icons before the lines, because a line takes its visibility
 * from an icon's state. ScrollTo places the tree anew from stored base positions, and the mouse is
 * tested against the rectangles it leaves. The detail page's messages arrive in WindowProc, where
 * an accepted work closes the list. Two derived lists reuse this: one adds the player's values and
 * an animation, the other has a smaller area and slides, with m_bCreated holding back input until
 * it has arrived.
 */
#include "screens/character/jobs/OtherListDlg.h"

#include <cstdio>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "platform/KeyCodes.h"
#include "screens/character/jobs/WorkDetail.h"
#include "engine/Callback.h"
#include "screens/character/jobs/WorkLookup.h"

namespace {

constexpr int kTreeLastWork = 30;
constexpr const char* kTreeFolder = "uidata\\pvd\\_secondlist_gird\\";
constexpr UINT kTreeUnknownText = 888, kTreeMasteredText = 887, kTreeWork1Text = 126, kTreeWork2Text = 127;
constexpr UINT kTreeNoLevelText = 1008, kTreeLevelText = 1009, kTreeTopTitleText = 589;
constexpr COLORREF kTreeInfoColour = RGB(215, 215, 215);

// Indexed by the icon state, so a new ICON_ state needs its colour at the matching place.
const COLORREF kTreeStateColour[] = {RGB(146, 146, 146), RGB(82, 158, 0),  RGB(0, 0, 0),      RGB(255, 66, 0),
                                     RGB(0, 88, 219),    RGB(146, 146, 146), RGB(146, 146, 146)};

// Indexed by work number, relative to the top left corner of m_rcList at scroll position 0. The
// tree grows upwards: work 0 stands lowest, at y 650.
const POINT kTreeIconAt[C_OtherListDlg::kIcons] = {
    {225, 650}, {225, 564}, {299, 441}, {69, 441},  {36, 379},  {373, 389}, {157, 379}, {187, 441},
    {215, 379}, {413, 441}, {7, 201},   {36, 294},  {94, 323},  {35, 108},  {246, 201}, {373, 276},
    {157, 294}, {121, 201}, {214, 269}, {413, 324}, {308, 231}, {339, 328}, {278, 323}, {246, 108},
    {373, 108}, {157, 108}, {413, 201}, {246, 26},  {35, 26},   {157, 26},  {373, 26}};

// A line between two works; the state of the work in "to" decides whether it is drawn. x and y are
// the bitmap's corner, measured like the icon positions above.
struct TreeLine {
  int from, to, x, y;
};
// An entry's place in this table also picks its bitmap in BuildLines, so reordering or inserting
// entries changes the pictures too.
const TreeLine kTreeLines[C_OtherListDlg::kLines] = {
    {13, 28, 47, 85},   {25, 29, 168, 85},  {23, 27, 257, 85},  {24, 30, 384, 85},  {10, 13, 22, 166},
    {11, 13, 47, 166},  {11, 10, 17, 259},  {12, 13, 47, 166},  {17, 25, 136, 167}, {16, 25, 168, 167},
    {18, 25, 168, 167}, {16, 17, 132, 259}, {14, 23, 256, 167}, {22, 23, 256, 167}, {20, 23, 256, 167},
    {21, 23, 256, 167}, {15, 24, 384, 167}, {26, 24, 384, 167}, {19, 26, 424, 259}, {4, 11, 47, 353},
    {3, 11, 47, 353},   {3, 12, 85, 381},   {6, 16, 168, 351},  {7, 18, 203, 328},  {8, 18, 226, 328},
    {2, 14, 257, 260},  {2, 22, 289, 381},  {2, 20, 315, 289},  {2, 21, 315, 386},  {5, 15, 384, 335},
    {9, 19, 424, 383},  {1, 4, 46, 438},    {1, 3, 80, 499},    {1, 6, 168, 438},   {1, 7, 198, 500},
    {1, 8, 226, 438},   {1, 2, 235, 500},   {1, 5, 235, 446},   {1, 9, 235, 500},   {0, 1, 236, 624}};

// A special current work shows on another icon.
int TreeCurrentIcon(int current) {
  switch (current) {
    case 31: return 22;
    case 32: return 6;
    case 33: return 19;
    case 34: return 23;
    default: return current;
  }
}



void TreeInitSound(C_DXSoundBuffer& sound, const char* file) {
  sound.Init(0, &g_DXSound, nullptr);
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

void TreeText(C_DXStaticText& text, const std::string& value) {
  text.SetText(value.c_str());
  text.Invalidate();
}

std::string TreeNumber(int value) {
  if (value == 0) return "N/A";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

std::string TreePicture(const std::string& name) { return name.empty() ? std::string() : MakeDataName("", name); }

}  // namespace

C_OtherListDlg::C_OtherListDlg() = default;
C_OtherListDlg::~C_OtherListDlg() = default;

BOOL C_OtherListDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  LoadBackground(std::string(kTreeFolder) + "bg.bmp");
  m_nSelection = g_MainNpc.GetIndex();
  m_bmpTree.CreateKeyed(std::string(kTreeFolder) + "biao.BMP", m_rcList.left, m_rcList.top);
  m_bmpTree.SetArea(&m_rcList);
  AddControl(&m_bmpTree);
  BuildIcons();
  BuildLines();
  UpdateScrollRange();
  m_ScrollBar.C_BaseWnd::Create(0, this, 0, 0);
  m_ScrollBar.SetButtonImages("uidata\\pvd\\playinfo\\wealth\\tuo-u.bmp", 533, 90,
                              "uidata\\pvd\\playinfo\\wealth\\tuo-d.bmp", 533, 524, TRUE, 0, 0, 0, 0);
  m_ScrollBar.SetThumbImage("uidata\\pvd\\playinfo\\wealth\\tuo-zhong.bmp", FALSE, 0, 0, FALSE);
  m_ScrollBar.SetRange(534, 119, 534, 498, m_nScrollMax, m_nScrollPos);
  AddControl(&m_ScrollBar);
  m_bmpFrame.CreateKeyed(std::string(kTreeFolder) + "xuanzhong.BMP", 0, 0);
  // Hidden at first; ScrollTo moves the frame without showing it, and OnMouseMove shows it when
  // the mouse enters an icon that is not selected.
  m_bmpFrame.Show(FALSE);
  m_bmpFrame.SetArea(&m_rcList);
  AddControl(&m_bmpFrame);
  BuildInfoPanel();
  SetInfoPos(603, 67);
  ShowWorkInfo(g_MainNpc.GetIndex());
  TreeInitSound(m_sndHover, "sound\\Jydkxzy.Wav");
  TreeInitSound(m_sndHoverBasic, "sound\\anjian02.WAV");
  TreeInitSound(m_sndClick, "sound\\Jdxbkxzy.Wav");
  ScrollTo(m_nScrollPos);
  m_bCreated = 1;
  return 1;
}

// Stricter than the check in C_NewListDlg: a prerequisite must be enabled and also have a level
// above 0. An empty list counts as met; a work without a record gives 0.
int C_OtherListDlg::IsPrerequisiteMet(int work) {
  const CWorkInfor* w = jobs::Work(work);
  if (!w) return 0;
  for (BYTE p : w->m_abyList) {
    const CMainNpcData::CWorkData* e = jobs::WorkEntry(p);
    if (!e || !e->m_bEnabled || e->m_byLevel == 0) return 0;
  }
  return 1;
}

void C_OtherListDlg::BuildIcons() {
  const int current = g_MainNpc.GetIndex();
  const int works = static_cast<int>(g_ZR5Data.m_apWork.size());
  for (int n = 0; n < works && n < kIcons; ++n) {
    auto node = std::make_unique<_IconND>();
    _IconND& ic = *node;
    ic.work = n;
    const CWorkInfor& w = *g_ZR5Data.m_apWork[static_cast<std::size_t>(n)];
    const CMainNpcData::CWorkData* e = jobs::WorkEntry(n);
    const int level = e ? e->m_byLevel : 0;
    // The order matters: works 0 to 2 stay basic even when current, which onCurrent below makes up
    // for. From level 3 on a work is mastered, or blocked if a prerequisite is missing; a blocked
    // one keeps the mastered badges, but OnDetailAccept refuses it.
    if (n <= 2) {
      ic.state = ICON_BASIC;
    } else if (n == current || TreeCurrentIcon(current) == n) {
      ic.state = ICON_CURRENT;
    } else if (!e || !e->m_bEnabled) {
      ic.state = ICON_UNKNOWN;
    } else if (level >= 3) {
      ic.state = IsPrerequisiteMet(n) ? ICON_MASTERED : ICON_BLOCKED;
    } else {
      ic.state = jobs::MeetsFirstRow(w) && IsPrerequisiteMet(n) ? ICON_OPEN : ICON_CLOSED;
    }
    const bool onCurrent = n == current || TreeCurrentIcon(current) == n;
    std::string picture, name;
    if (ic.state == ICON_UNKNOWN) {
      picture = std::string(kTreeFolder) + "wenhao.bmp";
      name = LoadResString(kTreeUnknownText);
    } else {
      const int s = ic.state;
      if (s == ICON_OPEN || s == ICON_CURRENT || s == ICON_MASTERED || s == ICON_BLOCKED || (s == ICON_BASIC && onCurrent))
        picture = TreePicture(w.m_strExtra1);
      // The name is that of the work-type record with the work's own number.
      if (const CWorkTypeInfor* t = jobs::WorkType(n)) name = t->m_strName;
    }
    if (!picture.empty()) {
      ic.icon.Create(picture.c_str(), 0, 0, FALSE);
      ic.icon.SetArea(&m_rcList);
      AddControl(&ic.icon);
    }
    const bool mastered = ic.state == ICON_MASTERED || ic.state == ICON_BLOCKED;
    // From here to the end of the loop body, current is this flag and hides the work number of the
    // same name.
    const bool current = ic.state == ICON_CURRENT || (ic.state == ICON_BASIC && onCurrent);
    if (mastered || current) {
      ic.badge.CreateKeyed(std::string(kTreeFolder) + (current ? "dangqian.bmp" : "dingji.BMP"), 0, 0);
      ic.badge.SetArea(&m_rcList);
      AddControl(&ic.badge);
    }
    // Created here but not yet added as a control; BuildLines does that after adding the lines,
    // and finds the created ones by their bitmap.
    if (mastered || (ic.state == ICON_CURRENT && level > 2)) {
      ic.topBadge.CreateKeyed(std::string(kTreeFolder) + "dingji2.BMP", 0, 0);
      ic.topBadge.SetArea(&m_rcList);
    }
    ic.name.Create(name.c_str(), 51, 13, 0, 0, 0, nullptr);
    ic.name.SetFont("Arial", 400, 12, 0);
    ic.name.SetAlign(5);
    ic.name.SetTextColor(kTreeStateColour[ic.state]);
    ic.name.SetClipRect(m_rcList.left, m_rcList.top, m_rcList.right, m_rcList.bottom);
    AddControl(&ic.name);
    const POINT at = kTreeIconAt[n];
    ic.baseRect = RECT{m_rcList.left + at.x, m_rcList.top + at.y, m_rcList.left + at.x + 35, m_rcList.top + at.y + 36};
    ic.rect = ic.baseRect;
    m_apIcon.push_back(std::move(node));
  }
}

void C_OtherListDlg::BuildLines() {
  const int icons = GetIconCount();
  for (int i = 0; i < kLines; ++i) {
    auto node = std::make_unique<_LineND>();
    _LineND& ln = *node;
    const TreeLine& t = kTreeLines[i];
    ln.picture = i <= 3 ? 1 : i - 2;
    ln.from = t.from;
    ln.to = t.to;
    ln.pos = ln.basePos = POINT{m_rcList.left + t.x, m_rcList.top + t.y};
    if (t.from < icons && t.to < icons) {
      // A line appears once the work it leads to is open, current or mastered; closed, blocked and
      // unknown works get none. A basic work needs a level above 0.
      const int s = Icon(t.to).state;
      const CMainNpcData::CWorkData* e = jobs::WorkEntry(t.to);
      ln.shown = s == ICON_OPEN || s == ICON_CURRENT || s == ICON_MASTERED ||
                 (s == ICON_BASIC && e && e->m_byLevel != 0);
    }
    if (ln.shown) {
      char file[96];
      std::snprintf(file, sizeof file, "%s%02d.bmp", kTreeFolder, ln.picture);
      ln.bitmap.CreateKeyed(file, ln.pos.x, ln.pos.y);
      ln.bitmap.SetArea(&m_rcList);
      AddControl(&ln.bitmap);
    }
    m_apLine.push_back(std::move(node));
  }
  for (auto& ic : m_apIcon)
    if (ic->topBadge.GetBmp()) AddControl(&ic->topBadge);
}

void C_OtherListDlg::BuildInfoPanel() {
  m_bmpInfoBack.CreateKeyed("uidata\\pvd\\userinfo_ui\\occupation-list\\tip-ditu.bmp", 0, 0);
  auto text = [](C_DXStaticText& t, int w, int h) {
    t.Create("", w, h, 0, 0, 0, nullptr);
    t.SetTextColor(kTreeInfoColour);
    t.SetFont("Arial", 400, 12, 0);
  };
  text(m_txtInfoStatus, 134, 43);
  text(m_txtInfoTitle, 65, 11);
  text(m_txtInfoLevel, 65, 11);
  for (auto& r : m_txtInfoRequire) text(r, 35, 13);
  AddControl(&m_bmpInfoBack);
  AddControl(&m_bmpInfoType);
  AddControl(&m_txtInfoTitle);
  AddControl(&m_txtInfoLevel);
  AddControl(&m_txtInfoStatus);
  for (auto& r : m_txtInfoRequire) AddControl(&r);
}

// Hides the whole panel first, so a work without an entry leaves it empty. The controls go to
// their places without a slide offset, which is why C_List_Third_Dlg calls its MoveTo afterwards.
void C_OtherListDlg::ShowWorkInfo(int work) {
  const int X = m_nInfoX, Y = m_nInfoY;
  for (C_BaseWnd* w : std::initializer_list<C_BaseWnd*>{&m_bmpInfoBack, &m_bmpInfoType, &m_txtInfoTitle,
                                                        &m_txtInfoLevel, &m_txtInfoStatus})
    w->Show(FALSE);
  for (auto& r : m_txtInfoRequire) r.Show(FALSE);
  const CMainNpcData::CWorkData* e = jobs::WorkEntry(work);
  if (!e) return;
  // The level is capped at 3, or at 4 for work 2, so the tests for 4 below can hold for that work
  // alone.
  const int L = std::min<int>(e->m_byLevel, work == 2 ? 4 : 3);
  const int E = e->m_bEnabled;
  m_bmpInfoBack.CreateKeyed(std::string(kTreeFolder) + "tip.BMP", X, Y);
  m_bmpInfoBack.Show(TRUE);
  const CWorkInfor* w = jobs::Work(work);
  const CWorkTypeInfor* type = jobs::WorkType(w ? w->m_nValue1 : 0);
  if (!type) return;
  const std::string typePicture = TreePicture(type->m_strHead2);
  if (!typePicture.empty()) m_bmpInfoType.CreateKeyed(typePicture, X, Y + 4);
  m_bmpInfoType.Show(TRUE);
  m_txtInfoLevel.MoveTo(X + 78, Y + 78, TRUE);
  TreeText(m_txtInfoLevel, L == 0 ? LoadResString(kTreeNoLevelText)
                                  : FormatResText(LoadResString(kTreeLevelText), {L}));
  m_txtInfoLevel.Show(TRUE);
  m_txtInfoStatus.MoveTo(X + 7, Y + 90, TRUE);
  // Picks the row of m_anRequire to print; -1 means that a status text is shown instead. Work 5 at
  // level 2 gets row 2 and its title from m_strText1; at level 3 it gets the mastered text and
  // m_strText2.
  int row = -1;
  std::string background;
  if (!E) {
    TreeText(m_txtInfoStatus, LoadResString(kTreeUnknownText));
    m_txtInfoStatus.Show(TRUE);
  } else if (L == 0) {
    background = "tipzhuanzhi.BMP";
    row = 0;
  } else if ((L == 1 || L == 2) && work >= 3) {
    background = "tipshenji.BMP";
    row = L;
  } else {
    std::string status;
    // Reached at level 3 by works from 3 on, and from level 1 on by works 0 to 2. Work 0 ends with
    // an empty status.
    if (L == 4 || work >= 3) status = LoadResString(kTreeMasteredText);
    else if (work == 2) status = LoadResString(kTreeWork2Text);
    else if (work == 1) status = LoadResString(kTreeWork1Text);
    TreeText(m_txtInfoStatus, status);
    m_txtInfoStatus.Show(TRUE);
  }
  if (row >= 0 && w) {
    m_bmpInfoBack.CreateKeyed(std::string(kTreeFolder) + background, X, Y);
    for (int k = 0; k < 4; ++k) {
      m_txtInfoRequire[k].MoveTo(X + 3 + 40 * k, Y + 135, TRUE);
      TreeText(m_txtInfoRequire[k], TreeNumber(w->m_anRequire[row][k]));
      m_txtInfoRequire[k].Show(TRUE);
    }
  }
  m_txtInfoTitle.MoveTo(X + 78, Y + 41, TRUE);
  std::string title;
  if (!E) title = "?";
  else if (L == 4) title = LoadResString(kTreeTopTitleText);
  else if (w) title = (L <= 1 ? w->m_strName : L == 2 ? w->m_strText1 : w->m_strText2);
  TreeText(m_txtInfoTitle, title);
  m_txtInfoTitle.Show(TRUE);
}

void C_OtherListDlg::UpdateScrollRange() {
  // Counts the steps of 20 pixels needed to reach the lower end of the tree: an area from 215 to
  // 487 gives (215 - 487 + 718) / 20 + 1 = 23. The list opens at that end, where work 0 stands.
  m_nScrollMax = (m_rcList.top - m_rcList.bottom + 718) / 20 + 1;
  m_nScrollPos = m_nScrollMax;
  m_nSelection = g_MainNpc.GetIndex();
}

// Places the tree from the base positions and not from the last ones, so repeated calls do not add
// up. At p = 3 a base top of 500 becomes 440. p should lie within 0 to m_nScrollMax, as it is used
// unchanged.
void C_OtherListDlg::ScrollTo(int p) {
  m_nScrollPos = p;
  if (m_nSelection < 0 || m_nSelection > kTreeLastWork) m_bmpFrame.Show(FALSE);
  m_bmpTree.MoveTo(m_rcList.left - 1, m_rcList.top - 20 * p, TRUE);
  for (auto& node : m_apIcon) {
    _IconND& ic = *node;
    ic.rect = ic.baseRect;
    OffsetRect(&ic.rect, 0, -20 * p);
    const int l = ic.rect.left, t = ic.rect.top;
    ic.badge.MoveTo(l, t, TRUE);
    ic.topBadge.MoveTo(l, t - 17, TRUE);
    ic.icon.MoveTo(l + 5, t + 6, TRUE);
    ic.name.MoveTo(l - 7, t + 41, TRUE);
    if (ic.work == m_nSelection) m_bmpFrame.MoveTo(l, t, TRUE);
  }
  for (auto& ln : m_apLine) {
    if (!ln->shown) continue;
    ln->pos = POINT{ln->basePos.x, ln->basePos.y - 20 * p};
    ln->bitmap.MoveTo(ln->pos.x, ln->pos.y, TRUE);
  }
}

// Tests the scrolled rectangles, which may lie outside the visible area; the caller has to check
// m_rcList first.
int C_OtherListDlg::IconAt(POINT p) const {
  for (const auto& ic : m_apIcon)
    if (PtInRect(&ic->rect, p)) return ic->work;
  return -1;
}

void C_OtherListDlg::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnMouseMove(pFlags, pPoint);
  if (!m_bCreated || !PtInRect(&m_rcList, *pPoint)) return;
  for (auto& ic : m_apIcon) {
    // Skipping the selected icon makes the sound play once on entering an icon and not on further
    // moves within it. Leaving an icon keeps it selected.
    if (!PtInRect(&ic->rect, *pPoint) || ic->work == m_nSelection) continue;
    m_nSelection = ic->work;
    m_bmpFrame.MoveTo(ic->rect.left, ic->rect.top, TRUE);
    m_bmpFrame.Show(TRUE);
    (ic->work <= 2 ? m_sndHoverBasic : m_sndHover).Play(FALSE, FALSE);
  }
}

void C_OtherListDlg::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonDown(pFlags, pPoint);
  if (!m_bCreated || !PtInRect(&m_rcList, *pPoint)) return;
  const int work = IconAt(*pPoint);
  if (work < 0) return;
  m_nSelection = work;
  if (work > 2) {
    m_sndClick.Play(FALSE, FALSE);
    OpenDetail(work);
  }
}

void C_OtherListDlg::OpenDetail(int work) {
  if (work < 3 || work >= GetIconCount()) return;
  m_nSelection = work;
  // The page is modal and gets this list as its notify window; the page's messages are handled in
  // WindowProc.
  C_NewListInfo_Second page;
  page.Create(work, this, 0, 0);
  page.DoModal();
}

// Closes the list with the work if it can be taken: neither basic nor current, and either open or
// mastered. Other requests are ignored and the list stays open.
void C_OtherListDlg::OnDetailAccept(int work) {
  if (work < 3 || work > kTreeLastWork || work == g_MainNpc.GetIndex() || work >= GetIconCount()) return;
  const int s = Icon(work).state;
  if (s == ICON_OPEN || s == ICON_MASTERED) Close(work);
}

BOOL C_OtherListDlg::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // Until the list is ready its own cases are passed over, which also covers the time in which
  // C_List_Third_Dlg slides in.
  if (!m_bCreated) return C_BaseWnd::WindowProc(pMsg, pW, pL);
  const int high = static_cast<int>(HIWORD(*pW));
  switch (*pMsg) {
    case WM_MOUSEWHEEL:
      return m_ScrollBar.WindowProc(pMsg, pW, pL);
    case MSG_SIMPLESCROLL: {
      const int code = LOWORD(*pW);
      // m_nScrollPos still holds the position before the step, so a step up from 1 passes and one
      // at 0 is ignored.
      if ((code == CSimpleScrollBar::ID_UP && m_nScrollPos != 0) ||
          (code == CSimpleScrollBar::ID_DOWN && m_nScrollPos != m_nScrollMax)) {
        int p = 0;
        m_ScrollBar.GetPos(&p);
        ScrollTo(p);
      } else if (code == CSimpleScrollBar::CODE_JUMP) {
        ScrollTo(high);
      }
      return 1;
    }
    case MSG_DETAIL_WORK_CHANGED:
      OnDetailWorkChanged(high);
      return 1;
    case MSG_DETAIL_ACCEPT:
      OnDetailAccept(high);
      return 1;
    default:
      return C_BaseWnd::WindowProc(pMsg, pW, pL);
  }
}

void C_OtherListDlg::ProcessMouse() {
  if (!m_bCreated) return;
  CDXDialog::ProcessMouse();
  // The controls run first and may already have ended the dialog; a second Close is then skipped.
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close(-1);
}

void C_OtherListDlg::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  if (m_bCreated) Close(-1);
}

// ---------------------------------------------------------------------------

BOOL C_List_Second_Dlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_OtherListDlg::Create(id, notify, x, y);
  m_bCreated = 0;
  const int values[5] = {g_MainNpc.GetReputation(), g_MainNpc.GetStamina(), g_MainNpc.GetIntelligence(),
                         g_MainNpc.GetCharm(), g_MainNpc.GetMoney()};
  for (int k = 0; k < 5; ++k) {
    m_aNumber[k].LoadDigits("Data\\Main\\shuzi-tu.bmp");
    m_aNumber[k].SetSize(45, 20);
    AddControl(&m_aNumber[k]);
    m_aNumber[k].MoveTo(397 + 80 * k, 29, FALSE);
    m_aNumber[k].SetNumber(values[k]);
  }
  m_btnExit.CreateButton(1, this, 566, 539, "uidata\\pvd\\_list_grid\\icon-tuichu.bmp", 0);
  m_btnExit.SetCallback(make_callback(this, &C_List_Second_Dlg::OnExit));
  AddControl(&m_btnExit);
  const CWorkInfor* w = jobs::Work(g_MainNpc.GetIndex());
  if (const CWorkTypeInfor* type = w ? jobs::WorkType(w->m_nValue1) : nullptr) {
    m_aniWork.Create(0, this, 0, 0);
    const std::string animation = TreePicture(type->m_strAnimation);
    if (!animation.empty() && m_aniWork.Load(animation.c_str(), FALSE)) {
      m_aniWork.SetFrame(0);
      m_aniWork.SetFlags(1);
      m_aniWork.Play();
    }
    m_aniWork.MoveTo(624, 240, TRUE);
  }
  AddControl(&m_aniWork);
  SetInfoPos(603, 61);
  ShowWorkInfo(g_MainNpc.GetIndex());
  m_bCreated = 1;
  return 1;
}

// ---------------------------------------------------------------------------

BOOL C_List_Third_Dlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  // Set before the base Create, which places and clips the icons and lines by this rectangle.
  m_rcList = RECT{64, 215, 514, 487};
  UpdateScrollRange();
  C_OtherListDlg::Create(id, notify, x, y);
  if (LoadBackground("uidata\\pvd\\list_grid\\ditu.bmp")) m_pBackground->SetColorKey(0, 0, TRUE);
  m_nSlideX = -806;
  m_nSlideY = 138;
  m_bArrived = 0;
  // The base has set this to 1. It stays 0 until SlideStep has brought the list to x 0, so mouse,
  // Escape and scroll messages have no effect during the slide in.
  m_bCreated = 0;
  m_nTime = 0;
  m_btnExit.CreateButton(1, this, 566, 539, "uidata\\pvd\\list_grid\\icon-tuichu.bmp", 0);
  m_btnExit.SetColorKey(TRUE, 27, 1);
  m_btnExit.SetCallback(make_callback(this, &C_List_Third_Dlg::StartClose));
  AddControl(&m_btnExit);
  m_ScrollBar.SetButtonImages("uidata\\pvd\\playinfo\\wealth\\tuo-u.bmp", 541, 209,
                              "uidata\\pvd\\playinfo\\wealth\\tuo-d.bmp", 541, 474, TRUE, 0, 0, 0, 0);
  m_ScrollBar.SetThumbImage("uidata\\pvd\\playinfo\\wealth\\tuo-zhong.bmp", FALSE, 0, 0, FALSE);
  m_ScrollBar.SetRange(541, 239, 541, 447, m_nScrollMax, m_nScrollPos);
  SetInfoPos(577, 229);
  ShowWorkInfo(g_MainNpc.GetIndex());
  // Comes last, because it shifts controls that the steps above have placed without the slide
  // offset.
  MoveTo(m_nSlideX, m_nSlideY, FALSE);
  return 1;
}

// Moves the dialog and its controls to the slide offset x. ScrollTo first puts the tree back to
// its unshifted places and shift then adds x; without that reset the offset would grow with each
// call. y reaches just the dialog itself, as the controls keep their own heights. The icon
// rectangles are not shifted, so they match the picture at x 0.
BOOL C_List_Third_Dlg::MoveTo(int x, int y, BOOL bRedraw) {
  CDXDialog::MoveTo(x + 4, y, bRedraw);
  ScrollTo(m_nScrollPos);
  auto shift = [x](C_BaseWnd& w) { w.MoveTo(w.GetX() + x, w.GetY(), TRUE); };
  shift(m_bmpTree);
  for (auto& ic : m_apIcon)
    for (C_BaseWnd* w : std::initializer_list<C_BaseWnd*>{&ic->badge, &ic->topBadge, &ic->icon, &ic->name}) shift(*w);
  // ScrollTo resets the frame just for a selection that has an icon; shifting it in other cases
  // would add x again and again.
  if (m_nSelection >= 0 && m_nSelection < GetIconCount()) shift(m_bmpFrame);
  for (auto& ln : m_apLine)
    if (ln->shown) shift(ln->bitmap);
  m_ScrollBar.MoveTo(x, 0);
  m_btnExit.MoveTo(x + 688, 171, TRUE);
  const int X = m_nInfoX, Y = m_nInfoY;
  m_bmpInfoBack.MoveTo(x + X, Y, TRUE);
  m_txtInfoStatus.MoveTo(x + X + 7, Y + 90, TRUE);
  m_bmpInfoType.MoveTo(x + X, Y + 4, TRUE);
  m_txtInfoLevel.MoveTo(x + X + 78, Y + 78, TRUE);
  m_txtInfoTitle.MoveTo(x + X + 78, Y + 41, TRUE);
  for (int k = 0; k < 4; ++k) m_txtInfoRequire[k].MoveTo(x + X + 3 + 40 * k, Y + 135, TRUE);
  return 1;
}

void C_List_Third_Dlg::Update(int* pElapsedMs) {
  // At most one step per call, with the time left over carried into the next. A slide runs while
  // m_bCreated is 0.
  m_nTime += *pElapsedMs;
  if (m_nTime > 20) {
    m_nTime -= 20;
    if (!m_bCreated) SlideStep();
  }
  CDXDialog::Update(pElapsedMs);
}

// m_bArrived gives the direction. In: 21 steps of 35 lead from -806 to -71, six of 11 to -5, and
// two of 4 to 3, which is set to 0. Out from 0: fifteen steps of 50 lead to -750, two of 25 to
// -800 and two of 4 to -808, where Close ends the list.
void C_List_Third_Dlg::SlideStep() {
  int& x = m_nSlideX;
  if (!m_bArrived) {
    if (x < -93) {
      x += 35;
    } else if (x < -9) {
      x += 11;
    } else {
      x += 4;
      if (x >= 0) {
        x = 0;
        m_bCreated = 1;
        m_bArrived = 1;
      }
    }
  } else if (x >= -723) {
    x -= 50;
  } else if (x >= -795) {
    x -= 25;
  } else {
    x -= 4;
    if (x < -805) {
      Close(-1);
      return;
    }
  }
  MoveTo(x, m_nSlideY, TRUE);
}

void C_List_Third_Dlg::ProcessMouse() {
  if (!m_bCreated) return;
  // Calls CDXDialog directly, because the version in C_OtherListDlg would close at once on Escape,
  // without the slide out.
  CDXDialog::ProcessMouse();
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) StartClose();
}

void C_List_Third_Dlg::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  if (m_bCreated) StartClose();
}

void C_List_Third_Dlg::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  // The base may change m_nSelection, which the panel then follows. MoveTo has to come last, as
  // the two calls before it place things without the slide offset.
  C_OtherListDlg::OnMouseMove(pFlags, pPoint);
  ShowWorkInfo(m_nSelection);
  MoveTo(m_nSlideX, m_nSlideY, TRUE);
}

void C_List_Third_Dlg::OpenDetail(int work) {
  if (work < 3 || work >= GetIconCount()) return;
  m_nSelection = work;
  C_NewListInfo page;
  page.Create(work, this, 0, 0);
  page.DoModal();
}

void C_List_Third_Dlg::OnDetailWorkChanged(int work) {
  if (work < 0 || work > kTreeLastWork || work >= GetIconCount()) return;
  ShowWorkInfo(work);
  // Has to run before the frame is moved, because it puts the frame back on the selected icon.
  MoveTo(m_nSlideX, m_nSlideY, TRUE);
  // The frame goes to the page's work; the selection itself stays.
  m_bmpFrame.MoveTo(Icon(work).rect.left + m_nSlideX, Icon(work).rect.top, TRUE);
  m_bmpFrame.Show(TRUE);
}

/*
 * Runs a scrolling list of up to 31 works with the detail of the selected one, and a smaller
 * variant that slides in and out. Create builds one entry per work, with its state fixed at that
 * moment, and a few row controls that ShowPage refills for a scroll position. Entries are stored
 * in work order, so an entry's index is its work number; selection, detail and dialog result rely
 * on this. The variant lets the base build first and then moves the controls, and its slides are
 * modal windows showing a picture that RenderTo draws beforehand.
 */
#include "screens/character/jobs/NewListDlg.h"

#include <algorithm>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/Callback.h"
#include "screens/character/jobs/WorkLookup.h"

namespace {

constexpr int kWorkListLast = 30;
constexpr const char* kWorkListFolder = "uidata\\pvd\\_list_grid\\";
constexpr UINT kWorkListFirstStateText = 884, kWorkListBasicText = 899;
// Serves both as the top edge of the sliding list and as the y of the sliding picture, so the two
// line up.
constexpr int kWorkListSlideY = 138;

// Indexed by the ITEM_ state, so the order must follow that enum.
const COLORREF kWorkListStateColour[] = {RGB(146, 146, 146), RGB(82, 158, 0), RGB(0, 0, 0),
                                         RGB(255, 66, 0),    RGB(0, 88, 219), RGB(146, 146, 146)};



void MakeWorkListText(C_DXStaticText& text) {
  text.Create("", 80, 23, 0, 0, 0, nullptr);
  text.SetFont("Arial", 400, 12, 0);
}

}  // namespace

C_NewListDlg::C_NewListDlg() = default;
C_NewListDlg::~C_NewListDlg() = default;

int C_NewListDlg::IsPrerequisiteMet(int work) {
  const CWorkInfor* w = jobs::Work(work);
  if (!w) return 0;
  for (BYTE p : w->m_abyList) {
    const CMainNpcData::CWorkData* e = jobs::WorkEntry(p);
    if (!e || !e->m_bEnabled) return 0;
  }
  return 1;
}

BOOL C_NewListDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  LoadBackground(std::string(kWorkListFolder) + "bg.BMP");
  const int current = g_MainNpc.GetIndex();
  const int works = static_cast<int>(g_ZR5Data.m_apWork.size());
  m_apItem.clear();
  for (int n = 0; n < works && n <= kWorkListLast; ++n) {
    auto item = std::make_unique<_ItemND>();
    const CWorkInfor& w = *g_ZR5Data.m_apWork[static_cast<std::size_t>(n)];
    const CMainNpcData::CWorkData* e = jobs::WorkEntry(n);
    // The order of these tests decides: works 0 to 2 are basic even when one is the current work,
    // and the current work shows as current whatever its entry says. From level 2 on a work is
    // mastered without a look at its requirements.
    if (n <= 2)
      item->state = ITEM_BASIC;
    else if (n == current)
      item->state = ITEM_CURRENT;
    else if (!e || !e->m_bEnabled)
      item->state = ITEM_UNKNOWN;
    else if (e->m_byLevel >= 2)
      item->state = ITEM_MASTERED;
    else
      item->state = jobs::MeetsFirstRow(w) && IsPrerequisiteMet(n) ? ITEM_OPEN : ITEM_CLOSED;
    if (item->state == ITEM_UNKNOWN) {
      item->picture = std::string(kWorkListFolder) + "wenhao.bmp";
      item->name = "?";
    } else {
      if (!w.m_strExtra1.empty()) item->picture = MakeDataName("", w.m_strExtra1);
      // The name is that of the work-type record with the work's own number.
      if (const CWorkTypeInfor* t = jobs::WorkType(n)) item->name = t->m_strName;
    }
    m_apItem.push_back(std::move(item));
  }
  m_nSelection = 0;
  m_nScrollPos = 0;
  // 31 works in 4 rows give 27, the position at which the last work stands in the bottom row. A
  // list shorter than the page gives 0.
  m_nScrollMax = std::max(0, GetEntryCount() - m_nRows);

  // Loaded ahead of the rows because its size is also the size of their hit rectangles; it is
  // added as a control after them.
  m_bmpHighlight.CreateKeyed(std::string(kWorkListFolder) + "select.BMP", 0, 0);
  m_bmpHighlight.Show(FALSE);
  const int w = m_bmpHighlight.m_nWidth, h = m_bmpHighlight.m_nHeight;
  m_apRow.clear();
  for (int r = 0; r < m_nRows; ++r) {
    auto row = std::make_unique<_RowND>();
    MakeWorkListText(row->stateText);
    row->stateText.MoveTo(118, 114 + 107 * r, FALSE);
    MakeWorkListText(row->name);
    row->name.MoveTo(118, 138 + 107 * r, FALSE);
    row->icon.MoveTo(146, 86 + 107 * r, FALSE);
    row->hit = RECT{38, 70 + 107 * r, 38 + w, 70 + 107 * r + h};
    AddControl(&row->stateText);
    AddControl(&row->name);
    AddControl(&row->icon);
    m_apRow.push_back(std::move(row));
  }
  AddControl(&m_bmpHighlight);

  m_Detail.Build(*this);

  m_ScrollBar.C_BaseWnd::Create(0, this, 0, 0);
  m_ScrollBar.SetButtonImages("uidata\\pvd\\playinfo\\wealth\\tuo-u.bmp", 229, 76,
                              "uidata\\pvd\\playinfo\\wealth\\tuo-d.bmp", 229, 487, TRUE, 0, 0, 0, 0);
  m_ScrollBar.SetThumbImage("uidata\\pvd\\playinfo\\wealth\\tuo-zhong.bmp", FALSE, 0, 0, FALSE);
  m_ScrollBar.SetRange(230, 105, 230, 460, m_nScrollMax, m_nScrollPos);
  AddControl(&m_ScrollBar);

  m_btnChange.CreateButton(0, this, 455, 529, "uidata\\pvd\\_list_grid\\icon-zhuanzhi.bmp", FALSE);
  m_btnChange.SetCallback(make_callback(this, &C_NewListDlg::OnChangeWork));
  m_btnExit.CreateButton(1, this, 617, 529, "uidata\\pvd\\_list_grid\\icon-tuichu.bmp", FALSE);
  m_btnExit.SetCallback(make_callback(this, &C_NewListDlg::OnExit));
  AddControl(&m_btnChange);
  AddControl(&m_btnExit);

  const int values[5] = {g_MainNpc.GetReputation(), g_MainNpc.GetStamina(), g_MainNpc.GetIntelligence(),
                         g_MainNpc.GetCharm(), g_MainNpc.GetMoney()};
  for (int k = 0; k < 5; ++k) {
    m_aNumber[k].LoadDigits("Data\\Main\\shuzi-tu.bmp");
    m_aNumber[k].SetSize(45, 20);
    AddControl(&m_aNumber[k]);
    m_aNumber[k].MoveTo(397 + 80 * k, 29, FALSE);
    m_aNumber[k].SetNumber(values[k]);
  }
  // Needs the rows, the highlight and the built detail, since it fills the rows and ends by
  // showing the selected work.
  ShowPage(m_nScrollPos);
  m_bCreated = 1;
  return 1;
}

void C_NewListDlg::ShowPage(int p) {
  if (p < 0 || p > m_nScrollMax) return;
  m_nScrollPos = p;
  for (int r = 0; r < GetRowCount(); ++r) {
    _RowND& row = Row(r);
    const int n = p + r;
    const bool has = n < GetEntryCount();
    row.stateText.Show(has);
    row.name.Show(has);
    row.icon.Show(has);
    if (has) {
      const _ItemND& item = Entry(n);
      const UINT text = item.state == ITEM_BASIC ? kWorkListBasicText
                                                 : kWorkListFirstStateText + static_cast<UINT>(item.state);
      row.stateText.SetText(LoadResString(text).c_str());
      row.name.SetText(item.name.c_str());
      row.stateText.SetTextColor(kWorkListStateColour[item.state]);
      row.name.SetTextColor(kWorkListStateColour[item.state]);
      // The icon is loaded at its own current position, so the derived list can move the row
      // controls once and keep using this code.
      if (item.picture.empty() || !row.icon.Create(item.picture.c_str(), row.icon.m_nX, row.icon.m_nY, FALSE))
        row.icon.Show(FALSE);
    }
    row.stateText.Invalidate();
    row.name.Invalidate();
    row.icon.Invalidate();
  }
  // Keeps the selection within the page: with 4 rows and p = 5, a selection of 2 becomes 5 and one
  // of 12 becomes 8. The last clamp serves lists shorter than the page; an empty list ends at -1,
  // for which ShowWork does nothing and the highlight is hidden.
  if (m_nSelection < p) m_nSelection = p;
  if (m_nSelection >= p + m_nRows) m_nSelection = p + m_nRows - 1;
  if (m_nSelection > GetEntryCount() - 1) m_nSelection = GetEntryCount() - 1;
  ShowWork(m_nSelection);
  SetHighlightRow(m_nSelection - p);
}

void C_NewListDlg::ShowWork(int n) {
  if (n < 0 || n >= GetEntryCount()) return;
  m_Detail.Show(n, Entry(n).state == ITEM_UNKNOWN);
}

void C_NewListDlg::SetHighlightRow(int r) {
  if (r >= 0 && r < m_nRows) {
    m_bmpHighlight.MoveTo(38, 70 + 107 * r, TRUE);
    m_bmpHighlight.Show(TRUE);
  } else {
    m_bmpHighlight.Show(FALSE);
  }
  m_bmpHighlight.Invalidate();
}

void C_NewListDlg::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  if (!pPoint) return;
  // Rows past the end of a short list still have hit rectangles, so the loop stops at the last
  // entry. Row 2 at scroll position 10 selects work 12.
  for (int r = 0; r < GetRowCount(); ++r) {
    if (m_nScrollPos + r >= GetEntryCount()) break;
    if (!PtInRect(&Row(r).hit, *pPoint)) continue;
    m_nSelection = m_nScrollPos + r;
    SetHighlightRow(r);
    ShowWork(m_nSelection);
    return;
  }
}

void C_NewListDlg::OnChangeWork() {
  if (m_nSelection < 0 || m_nSelection >= GetEntryCount()) return;
  // Basic, closed, unknown and current works leave the screen open; the entry index passed to
  // Close is the work number.
  const int s = Entry(m_nSelection).state;
  if (s == ITEM_OPEN || s == ITEM_MASTERED) Close(m_nSelection);
}

void C_NewListDlg::OnRButtonUp(UINT* pFlags, POINT* pPoint) { Close(-1); }

BOOL C_NewListDlg::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  switch (*pMsg) {
    case WM_MOUSEWHEEL:
      return m_ScrollBar.WindowProc(pMsg, pW, pL);
    case MSG_SIMPLESCROLL: {
      const int code = LOWORD(*pW);
      if (code == CSimpleScrollBar::ID_UP || code == CSimpleScrollBar::ID_DOWN) {
        int p = 0;
        m_ScrollBar.GetPos(&p);
        ShowPage(p);
      } else if (code == CSimpleScrollBar::CODE_JUMP) {
        ShowPage(static_cast<int>(HIWORD(*pW)));
      }
      return 1;
    }
    default:
      return C_BaseWnd::WindowProc(pMsg, pW, pL);
  }
}

int C_NewListDlg::Draw() {
  CDXDialog::Draw();
  if (!m_bVisible) return 0;
  // The skill buttons stand above the rows' highlight.
  for (auto& b : m_Detail.skillButton)
    if (b.IsVisible()) b.Draw();
  return 0;
}

// ---------------------------------------------------------------------------

BOOL C_New_Second_ListDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  // Set before the base Create, which takes the row count and the scroll range from m_nRows (31 -
  // 3 gives 28) and through ShowPage already calls the SetHighlightRow of this class, which reads
  // the origin.
  m_nOriginX = 4;
  m_nOriginY = kWorkListSlideY;
  m_nRows = 3;
  C_NewListDlg::Create(id, notify, x, y);
  const int ox = m_nOriginX, oy = m_nOriginY;
  if (LoadBackground(std::string(kWorkListFolder) + "bg1.BMP")) {
    m_pBackground->SetColorKey(0, 0, TRUE);
    m_pBackground->MoveTo(ox, oy, FALSE);
  }
  const int w = m_bmpHighlight.m_nWidth, h = m_bmpHighlight.m_nHeight;
  for (int r = 0; r < GetRowCount(); ++r) {
    _RowND& row = Row(r);
    row.stateText.MoveTo(ox + 124, oy + 92 + 107 * r, TRUE);
    row.name.MoveTo(ox + 124, oy + 116 + 107 * r, TRUE);
    row.icon.MoveTo(ox + 150, oy + 63 + 107 * r, TRUE);
    // The hit rectangle has to be moved along with the row, since OnLButtonDown tests it and not
    // the controls.
    row.hit = RECT{ox + 42, oy + 47 + 107 * r, ox + 42 + w, oy + 47 + 107 * r + h};
  }
  m_btnExit.SetImage("uidata\\pvd\\playinfo\\playinfo\\fanhui.bmp", FALSE);
  m_btnExit.SetColorKey(TRUE, 27, 1);
  m_btnExit.MoveTo(ox + 678, oy + 15, TRUE);
  m_ScrollBar.MoveButtons(ox + 231, oy + 68, ox + 231, oy + 333);
  m_ScrollBar.SetRange(ox + 232, oy + 98, ox + 232, oy + 306, m_nScrollMax, m_nScrollPos);
  m_Detail.Place({{ox + 306, oy + 97},
                  {ox + 441, oy + 83},
                  {ox + 567, oy + 84},
                  {ox + 385, oy + 184},
                  {ox + 385, oy + 202},
                  {ox + 499, oy + 202},
                  {ox + 409, oy + 325}});
  for (auto& n : m_aNumber) n.Show(FALSE);
  m_btnChange.Show(FALSE);
  SetHighlightRow(m_nSelection - m_nScrollPos);

  // Create returns after this slide has ended. The effect must be created before RenderTo, which
  // draws into its picture's surface.
  C_Make_Effect slide;
  slide.Create(C_Make_Effect::MODE_IN, this, 0, 0);
  RenderTo(&slide.Picture());
  slide.DoModal();
  return 1;
}

// The base decides whether the highlight shows, but places it for its own layout; the second move
// corrects that.
void C_New_Second_ListDlg::SetHighlightRow(int r) {
  C_NewListDlg::SetHighlightRow(r);
  m_bmpHighlight.MoveTo(m_nOriginX + 41, m_nOriginY + 46 + 107 * r, TRUE);
}

void C_New_Second_ListDlg::Close(int code) {
  // The result is set first; the slide then runs its own modal loop, so this call returns when the
  // picture has slid out.
  EndDialog(code);
  C_Make_Effect slide;
  slide.Create(C_Make_Effect::MODE_OUT, this, 0, 0);
  RenderTo(&slide.Picture());
  slide.DoModal();
}

// Controls hold screen positions, while the picture starts at the origin, so put subtracts it: the
// exit button at (682, 153) with origin (4, 138) lands at (678, 15). The colour key is off while
// drawing and on again afterwards. Without a surface nothing is drawn.
void C_New_Second_ListDlg::RenderTo(C_DXBitmap* picture) {
  if (!picture || !picture->GetSurface()) return;
  const int ox = m_nOriginX, oy = m_nOriginY;
  picture->SetColorKey(0, 0, FALSE);
  picture->MoveTo(ox, oy, FALSE);
  LPDIRECTDRAWSURFACE7 surface = picture->GetSurface();
  auto put = [&](C_BaseWnd& c) {
    if (c.IsVisible()) c.DrawTo(surface, c.GetX() - ox, c.GetY() - oy);
  };
  if (m_pBackground) m_pBackground->DrawTo(surface, 0, 0);
  for (auto& row : m_apRow) {
    put(row->stateText);
    put(row->name);
    put(row->icon);
  }
  put(m_btnExit);
  m_ScrollBar.DrawTo(surface, ox, oy);
  for (int k = 0; k < 3; ++k) {
    if (m_Detail.skillButton[k].IsVisible()) {
      put(m_Detail.skillButton[k]);
      put(m_Detail.skillText[k]);
    }
    put(m_Detail.levelTitle[k]);
    put(m_Detail.levelValue[k]);
    for (auto& r : m_Detail.require[k]) put(r);
  }
  put(m_Detail.picture);
  put(m_Detail.prerequisites);
  put(m_bmpHighlight);
  picture->SetColorKey(0, 0, TRUE);
}

// ---------------------------------------------------------------------------

BOOL C_Make_Effect::Create(int mode, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(mode, notify, x, y);
  m_nMode = mode;
  m_bmpPicture.Create((std::string(kWorkListFolder) + "bg1.BMP").c_str(), 0, 0, FALSE);
  return 1;
}

void C_Make_Effect::OnActivate() {
  CDXDialog::OnActivate();
  m_nTime = 0;
  m_nSlideX = m_nMode == MODE_IN ? -806 : 4;
  m_bmpPicture.MoveTo(m_nSlideX, kWorkListSlideY, TRUE);
}

void C_Make_Effect::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  // At most one step per call: a frame of 60 ms moves once and leaves 35 ms for the next call.
  m_nTime += *pElapsedMs;
  if (m_nTime >= 25) {
    m_nTime -= 25;
    Step();
  }
}

// Large steps come first and smaller ones follow. Sliding in from -806, 21 steps of 35 lead to -71
// and six of 11 to -5. Sliding out from 4, fifteen steps of 50 lead to -746, two of 25 to -796 and
// three of 4 to -808, where the dialog ends.
void C_Make_Effect::Step() {
  // The slide keeps its own x: a picture that did not load does not move.
  int& x = m_nSlideX;
  if (m_nMode == MODE_IN) {
    if (x < -93) {
      x += 35;
    } else if (x < -9) {
      x += 11;
    } else {
      x += 4;
      if (x <= 4) {
        x = 4;
        EndDialog(0);
      }
    }
  } else {
    if (x >= -723)
      x -= 50;
    else if (x >= -795)
      x -= 25;
    else
      x -= 4;
    if (x < -805) EndDialog(0);
  }
  m_bmpPicture.MoveTo(x, kWorkListSlideY, TRUE);
}

int C_Make_Effect::Draw() {
  CDXDialog::Draw();
  if (m_bVisible) m_bmpPicture.Draw();
  return 0;
}

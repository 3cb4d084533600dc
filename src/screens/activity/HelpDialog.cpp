/*
 * Shows three help pages, grids, guides and spirits, in one dialog with a shared scroll bar.
 * Create fills each page once through UpdateStaticData, which counts the entries and sets the
 * scroll range, and UpdateStaticPage, which puts the entries from the page's first row on into the
 * row widgets. Switching pages then mostly changes the background, m_nPage and the scroll bar's
 * range, and Draw picks the widgets by m_nPage. Scroll messages change the page's entry in
 * m_anFirstRow and refill its rows. A click on the guide picture opens a separate viewer while
 * this dialog is hidden.
 */
#include "screens/activity/HelpDialog.h"

#include <cstdio>

#include "platform/KeyCodes.h"
#include "services/HelpShow.h"
#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"

namespace {

constexpr const char* kFolder = "uidata\\pvd\\help\\";
// Indexed by page number, so the order has to follow the PAGE_ values, as does the button list in
// SelectPage.
constexpr const char* kPageBackground[CHelpDialog::PAGES] = {"a01.bmp", "DI.bmp", "a02.bmp"};
constexpr const char* kGuidePicture[CHelpDialog::kGuides] = {"DI-1.tgl", "DI-2.tgl", "DI-3.tgl", "DI-4.tgl"};
// The help page viewer's kind of each guide.
constexpr int kGuideViewerKind[CHelpDialog::kGuides] = {0, 2, 1, 3};
constexpr UINT kGuideCaption = 775;
constexpr COLORREF kRowColour = 0x975200;
constexpr COLORREF kGuideText = 0xDCFBFF, kGuideHover = 0x0000FF, kGuideDisabled = 0x0E0E0E;
// The value lengths the file's look-ups take.
constexpr int kPictureLength = 255, kTextLength = 256;
// Left equals right: the thumb's x stays at 607 and only y runs, from 106 to 488.
const RECT kTrack{607, 106, 607, 488};

std::string Path(const char* name) { return std::string(kFolder) + name; }

// Text rows are 75 pixels apart, so row 2 starts at y 231.
POINT RowTextAt(int r) { return POINT{194, 81 + 75 * r}; }

}  // namespace

CHelpDialog::CHelpDialog() = default;
CHelpDialog::~CHelpDialog() = default;

BOOL CHelpDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  LoadPageBackground(kPageBackground[PAGE_GRIDS]);

  m_btnClose.CreateButton(ID_CLOSE, this, 733, 21, "uidata\\pvd\\userinfo_ui\\icon-fanhui.bmp", FALSE);
  m_btnClose.SetColorKey(TRUE, 27, 1);
  m_btnGrids.CreateButton(ID_GRIDS, this, 633, 362, Path("dituge.BMP").c_str(), FALSE);
  m_btnSpirits.CreateButton(ID_SPIRITS, this, 633, 411, Path("shense.BMP").c_str(), FALSE);
  m_btnGuides.CreateButton(ID_GUIDES, this, 633, 460, Path("gonghua.bmp").c_str(), FALSE);
  m_ScrollBar.C_BaseWnd::Create(0, this, 0, 0);
  m_ScrollBar.SetButtonImages("uidata\\pvd\\playinfo\\wealth\\tuo-u.bmp", 606, 76,
                              "uidata\\pvd\\playinfo\\wealth\\tuo-d.bmp", 606, 514, TRUE, 0, 0, 0, 0);
  m_ScrollBar.SetThumbImage("uidata\\pvd\\playinfo\\wealth\\tuo-zhong.bmp", FALSE, 0, 0, FALSE);

  for (int r = 0; r < kRows; ++r) {
    // The row texts have to exist before UpdateStaticData below, which sets their words and
    // positions.
    for (C_DXStaticText* text : {&m_atxtGridRow[r], &m_atxtSpiritRow[r]}) {
      const POINT at = RowTextAt(r);
      text->Create("", 377, 61, at.x, at.y, 0, this);
      text->SetFont("Arial", 400, 15, 0);
      text->SetTextColor(kRowColour);
      text->SetAlign(0);
    }
    m_abGridRowShown[r] = m_abSpiritRowShown[r] = 0;
  }
  // Filling the pages up front also sets the scroll ranges, which SetRange below and SelectPage
  // read.
  for (int page = PAGE_GRIDS; page < PAGES; ++page) UpdateStaticData(page);

  m_btnGrids.SetState(C_DXButton::STATE_DISABLED);
  m_ScrollBar.SetRange(kTrack.left, kTrack.top, kTrack.right, kTrack.bottom, m_anScrollRange[PAGE_GRIDS],
                       m_anFirstRow[PAGE_GRIDS]);
  SetPosition(0, 0);
  // Set last, because the mouse handling and the right button ignore input until the widgets are
  // built.
  m_bReady = 1;
  m_bCreated = 1;
  return 1;
}

void CHelpDialog::LoadPageBackground(const char* file) {
  LoadBackground(Path(file));
}

void CHelpDialog::SetPosition(int x, int y) {
  CDXDialog::MoveTo(x, y, TRUE);
  m_btnGrids.MoveTo(633, 362, TRUE);
  m_btnSpirits.MoveTo(633, 411, TRUE);
  m_btnGuides.MoveTo(633, 460, TRUE);
  m_btnClose.MoveTo(733, 21, TRUE);
}

// ---------------------------------------------------------------------------
// The pages' data

void CHelpDialog::ReadMapInfo() {
  // Cleared before the load, so a file that cannot be read leaves an empty list and a page without
  // rows.
  m_aGridInfo.clear();
  CIniFile ini;
  if (!ini.Load(MakePath("%s", kMapInfoFile))) return;
  char section[32];
  char picture[kPictureLength + 1];
  char text[kTextLength + 1];
  // Sections are read as mapgrid:0, mapgrid:1 and so on until one has no filename. A gap in the
  // numbering therefore hides the sections after it, while a missing gridinfo only gives an empty
  // text.
  for (int n = 0;; ++n) {
    std::snprintf(section, sizeof section, "mapgrid:%d", n);
    if (ini.GetString(section, "filename", picture, kPictureLength) == -1) break;
    if (ini.GetString(section, "gridinfo", text, kTextLength) == -1) text[0] = 0;
    m_aGridInfo.push_back(_girdinfo{MakeDataName(kGridFolder, picture), text});
  }
}

void CHelpDialog::UpdateStaticData(int nIndex) {
  switch (nIndex) {
    case PAGE_GRIDS: {
      ReadMapInfo();
      const int count = static_cast<int>(m_aGridInfo.size());
      m_anRowCount[PAGE_GRIDS] = count;
      // The range is the highest first row: with kRows + 3 entries it is 3, and with kRows or
      // fewer nothing scrolls.
      m_anScrollRange[PAGE_GRIDS] = count > kRows ? count - kRows : 0;
      break;
    }
    case PAGE_GUIDES:
      m_anRowCount[PAGE_GUIDES] = m_anScrollRange[PAGE_GUIDES] = 0;
      break;
    case PAGE_SPIRITS:
      // Capped at the rows on the page, so this page has no scrolling and later spirits are not
      // shown.
      m_anRowCount[PAGE_SPIRITS] = std::min(static_cast<int>(g_ZR5Data.m_apSpirit.size()), kRows);
      m_anScrollRange[PAGE_SPIRITS] = 0;
      break;
    default:
      WriteRunLogLine("CHelpDialog::UpdateStaticData( int nIndex), nIndex error!");
      // Returns before the arrays below are indexed with a bad page number.
      return;
  }
  m_anFirstRow[nIndex] = 0;
  UpdateStaticPage(0, nIndex);
}

// Refills the widgets of one page from m_anFirstRow, so a caller stores the new position there
// first.
void CHelpDialog::UpdateStaticPage(int, int nIndex) {
  switch (nIndex) {
    case PAGE_GRIDS:
      for (int r = 0; r < kRows; ++r) {
        const int k = m_anFirstRow[PAGE_GRIDS] + r;
        // A row past the end is only flagged as not shown. Its widgets keep their old content, so
        // Draw has to test the flag.
        m_abGridRowShown[r] = k >= 0 && k < m_anRowCount[PAGE_GRIDS] && k < static_cast<int>(m_aGridInfo.size());
        if (!m_abGridRowShown[r]) continue;
        const _girdinfo& entry = m_aGridInfo[static_cast<std::size_t>(k)];
        const POINT at = RowTextAt(r);
        m_atxtGridRow[r].SetText(entry.m_strText.c_str());
        m_atxtGridRow[r].MoveTo(at.x, at.y, TRUE);
        C_DXBitmap& picture = m_abmpGridRow[r];
        picture.Create(entry.m_strPicture.c_str(), 0, 0, FALSE);
        // The height is known only after Create. A picture 57 high gives a pitch of 57 + 18 = 75,
        // in step with the texts; other heights drift from them row by row.
        picture.MoveTo(66, 83 + r * (picture.m_nHeight + 18), TRUE);
        picture.SetColorKey(0, 0, TRUE);
      }
      break;
    case PAGE_GUIDES:
      if (m_nGuide < 0 || m_nGuide >= kGuides) m_nGuide = 0;
      for (int i = 0; i < kGuides; ++i) {
        C_DXButton& b = m_abtnGuide[i];
        // Each guide's button id, caption string and y follow from its index: guide 2 has
        // ID_GUIDE_FIRST + 2, string 777 and y 336.
        b.CreateText(ID_GUIDE_FIRST + i, this, 60, 112 + 112 * i, LoadResString(kGuideCaption + i).c_str(), 112, 20,
                     FALSE);
        b.GetCaption().SetFont("Arial", 400, 20, 0);
        b.GetCaption().SetAlign(5);
        b.SetTextColors(kGuideText, 0, kGuideHover, 0, kGuideText, 0, kGuideDisabled, 0);
        b.SetHoverNotify(1);
      }
      ShowGuide(m_nGuide);
      break;
    case PAGE_SPIRITS:
      for (int r = 0; r < kRows; ++r) {
        const int k = m_anFirstRow[PAGE_SPIRITS] + r;
        m_abSpiritRowShown[r] = k >= 0 && k < m_anRowCount[PAGE_SPIRITS];
        if (!m_abSpiritRowShown[r]) continue;
        const CSpiritInfor& spirit = *g_ZR5Data.m_apSpirit[static_cast<std::size_t>(k)];
        const POINT at = RowTextAt(r);
        m_atxtSpiritRow[r].SetText(spirit.m_strText.c_str());
        m_atxtSpiritRow[r].MoveTo(at.x, at.y, TRUE);
        C_DXFlic& animation = m_aflicSpiritRow[r];
        animation.Load(spirit.m_astrAnim[1].c_str(), 0);
        // As with the grid pictures, the pitch depends on the height: 64 + 11 matches the 75 of
        // the texts.
        animation.MoveTo(90, 80 + r * (animation.m_nHeight + 11), TRUE);
        animation.SetPlayFlags(0);
        animation.Pause();
      }
      break;
    default:
      WriteRunLogLine("CHelpDialog::UpdateStaticPage( int pagecount, int nIndex), nIndex error!");
      break;
  }
  AddDirtyRect(nullptr);
}

// An index out of range falls back to guide 0. The index is kept in m_nGuide, from which
// OnLButtonDown chooses the viewer's kind.
void CHelpDialog::ShowGuide(int n) {
  if (n < 0 || n >= kGuides) n = 0;
  m_nGuide = n;
  m_tgaGuide.Create(0, this, 0, 0);
  m_tgaGuide.Load(Path(kGuidePicture[n]).c_str(), 0);
  m_tgaGuide.Invalidate();
}

// The page number indexes the arrays unchecked and must be a valid PAGE_ value.
void CHelpDialog::SelectPage(int page) {
  AddDirtyRect(nullptr);
  // All three go back to normal first, so just the button of the open page ends up disabled.
  m_btnGrids.SetState(C_DXButton::STATE_NORMAL);
  m_btnGuides.SetState(C_DXButton::STATE_NORMAL);
  m_btnSpirits.SetState(C_DXButton::STATE_NORMAL);
  C_DXButton* chosen[PAGES] = {&m_btnGrids, &m_btnGuides, &m_btnSpirits};
  chosen[page]->SetState(C_DXButton::STATE_DISABLED);
  m_nPage = page;
  // The bar is shared, so it takes over this page's range and first row; a page left while
  // scrolled comes back at the same place.
  m_ScrollBar.SetRange(kTrack.left, kTrack.top, kTrack.right, kTrack.bottom, m_anScrollRange[page],
                       m_anFirstRow[page]);
}

// ---------------------------------------------------------------------------
// Input

void CHelpDialog::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  switch (id) {
    case ID_GRIDS:
      LoadPageBackground(kPageBackground[PAGE_GRIDS]);
      SelectPage(PAGE_GRIDS);
      return;
    case ID_GUIDES:
      LoadPageBackground(kPageBackground[PAGE_GUIDES]);
      // Opening this page starts again at the first guide, whichever was shown before.
      ShowGuide(0);
      SelectPage(PAGE_GUIDES);
      return;
    case ID_SPIRITS:
      LoadPageBackground(kPageBackground[PAGE_SPIRITS]);
      SelectPage(PAGE_SPIRITS);
      return;
    case ID_CLOSE:
      Close();
      return;
    default:
      if (id >= ID_GUIDE_FIRST && id < ID_GUIDE_FIRST + kGuides) ShowGuide(id - ID_GUIDE_FIRST);
      return;
  }
}

BOOL CHelpDialog::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // The wheel is handed to the scroll bar wherever the pointer is; the scroll messages handled
  // below then move the rows.
  if (*pMsg == WM_MOUSEWHEEL) return m_ScrollBar.WindowProc(pMsg, pW, pL);
  if (*pMsg != MSG_SIMPLESCROLL) return CDXDialog::WindowProc(pMsg, pW, pL);
  switch (LOWORD(*pW)) {
    case CSimpleScrollBar::ID_UP:
    case CSimpleScrollBar::ID_DOWN:
      // After a step the bar already holds the new position, so it is read back; a jump carries it
      // in the high word of the message.
      m_ScrollBar.GetPos(&m_anFirstRow[m_nPage]);
      break;
    case CSimpleScrollBar::CODE_JUMP:
      m_anFirstRow[m_nPage] = HIWORD(*pW);
      break;
    default:
      return 1;
  }
  UpdateStaticPage(m_anFirstRow[m_nPage], m_nPage);
  return 1;
}

void CHelpDialog::ProcessMouse() {
  if (!m_bVisible) return;
  CDXDialog::ProcessMouse();
  if (!m_bReady || m_bEndModal) return;
  for (C_BaseWnd* w : {static_cast<C_BaseWnd*>(&m_btnClose), static_cast<C_BaseWnd*>(&m_btnGrids),
                       static_cast<C_BaseWnd*>(&m_btnGuides), static_cast<C_BaseWnd*>(&m_btnSpirits),
                       static_cast<C_BaseWnd*>(&m_ScrollBar)}) {
    w->ProcessMouse();
    // A button may have ended the run, and the widgets after it must then get no input.
    if (m_bEndModal) return;
  }
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    Close();
    return;
  }
  // The guide buttons are drawn on this page only, so elsewhere they must not react.
  if (m_nPage != PAGE_GUIDES) return;
  for (C_DXButton& b : m_abtnGuide) b.ProcessMouse();
}

void CHelpDialog::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  if (m_bReady) Close();
}

void CHelpDialog::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (m_nPage != PAGE_GUIDES || !m_tgaGuide.m_bCreated || !PtInRect(m_tgaGuide.GetRect(), *pPoint)) return;
  // The dialog stays hidden while the viewer runs. DoModal returns only when that run is over, so
  // the viewer can live on the stack.
  Show(FALSE);
  CDXHelpShow viewer;
  // The kind comes from a table because the orders differ: guide 1 opens kind 2 and guide 2 opens
  // kind 1.
  viewer.Create(kGuideViewerKind[m_nGuide], this, 0, 0);
  viewer.DoModal();
  Show(TRUE);
}

void CHelpDialog::Close() { EndDialog(0); }

void CHelpDialog::OnEndModal() {
  // Cleared first, so mouse handling and a late right button release do nothing once the run is
  // ending.
  m_bReady = 0;
  EndDialog(0);
  CDXDialog::OnEndModal();
}

// ---------------------------------------------------------------------------
// Drawing

int CHelpDialog::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_btnGrids.Draw();
  m_btnGuides.Draw();
  m_btnSpirits.Draw();
  m_btnClose.Draw();
  m_ScrollBar.Draw();
  switch (m_nPage) {
    case PAGE_GRIDS:
      for (int r = 0; r < kRows; ++r) {
        if (!m_abGridRowShown[r]) continue;
        m_atxtGridRow[r].Draw();
        m_abmpGridRow[r].Draw();
      }
      break;
    case PAGE_GUIDES:
      for (C_DXButton& b : m_abtnGuide) b.Draw();
      m_tgaGuide.Draw();
      break;
    case PAGE_SPIRITS:
      for (int r = 0; r < kRows; ++r) {
        if (!m_abSpiritRowShown[r]) continue;
        m_aflicSpiritRow[r].Draw();
        m_atxtSpiritRow[r].Draw();
      }
      break;
    default:
      break;
  }
  return 0;
}

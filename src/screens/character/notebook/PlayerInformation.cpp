/*
 * Runs the sliding player window with its character sheet, goods page and notebook. Create builds
 * the controls and MoveTo places them; afterwards m_nPage decides which of them ProcessMouse and
 * Draw serve. Clicks arrive in OnCommand and scroll messages in WindowProc, which share
 * m_nScrollSet as the index of the active scroll position and maximum. Input counts only while
 * m_bOpen is set: SlideStep sets it at the end of the slide in, and Close clears it to start the
 * slide out that ends the dialog.
 */
#include "screens/character/notebook/PlayerInformation.h"

#include <algorithm>
#include <cstdio>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"
#include "screens/character/jobs/RegulateListSkill.h"

namespace {

constexpr UINT kNotebookWheel = 522;
constexpr COLORREF kInfoTextColour = 0x454545;
constexpr COLORREF kSkillCaptionColour = 0x515151;
constexpr const char* kInfoFolder = "uidata\\pvd\\playinfo\\playinfo\\";
// The scroll bar takes its pictures from here, also when it serves the goods page and the
// notebook.
constexpr const char* kWealthFolder = "uidata\\pvd\\playinfo\\wealth\\";

std::string InfoPicture(const char* name) { return std::string(kInfoFolder) + name; }

// The character page's texts: size, face and alignment.
struct InfoTextSpec {
  int w, h;
  bool arial;
  int align;
};
// Entry i describes the same text as entry i of kInfoPlaces and of texts in Create, so the three
// lists must change together.
constexpr InfoTextSpec kInfoTexts[10] = {
    {29, 17, false, TEXT_HCENTER}, {89, 17, false, 0},          {77, 17, true, 0},
    {77, 17, false, 0},            {400, 76, true, 0},          {46, 25, false, TEXT_HCENTER},
    {46, 25, false, TEXT_HCENTER}, {46, 25, false, TEXT_HCENTER}, {46, 25, false, TEXT_HCENTER},
    {46, 25, false, TEXT_HCENTER},
};
// Where MoveTo puts them: x relative to the notebook, y relative (true) or on the screen.
struct InfoTextPlace {
  int dx, y;
  bool relative;
};
constexpr InfoTextPlace kInfoPlaces[10] = {
    {166, 95, true}, {154, 120, true}, {172, 199, true}, {172, 225, true}, {84, 388, false},
    {409, 230, false}, {409, 255, false}, {409, 280, false}, {409, 305, false}, {409, 330, false},
};
// x is an offset from the window's left edge, while y is a screen position.
constexpr POINT kSkillButtonAt[6] = {{92, 407}, {92, 433}, {225, 407}, {225, 433}, {356, 407}, {356, 433}};

// The text is created at 0, 0 and gets its real place from MoveTo.
void MakeInfoText(C_DXStaticText& t, const std::string& text, int w, int h, bool arial, int align) {
  t.Create(text.c_str(), w, h, 0, 0, 0, nullptr);
  t.SetFont(arial ? "Arial" : "Fixedsys", 400, 15, 0);
  t.SetTextColor(kInfoTextColour);
  t.SetAlign(align);
}

std::string InfoNumber(int n) {
  char text[24];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

}  // namespace

// Static, so the value is shared and outlives a window; Create sets it back to 0, the event maps.
int CPlayer_Information::m_nCurCategory = 0;

// The player data is the global record and is borrowed, not owned.
CPlayer_Information::CPlayer_Information() : m_pPlayer(&g_MainNpc) {}

// The nodes are plain owned pointers, so they are freed here. The helpers take the address of the
// slot, clear it, and accept an empty one.
CPlayer_Information::~CPlayer_Information() {
  for (auto& nodes : m_apEventNode)
    for (_EventND*& node : nodes) DeleteEventNode(&node);
  for (auto& lines : m_apLineNode)
    for (_LineND*& line : lines) DeleteLineNode(&line);
}

// The order of the steps matters: backgrounds come before the cells that draw into them, the note
// control before the categories that measure with it, and the final MoveTo after all controls
// exist. m_bCreated stays 0 until that is done.
BOOL CPlayer_Information::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  m_tgaEmpty.Create(0, this, 0, 0);
  m_tgaEmpty.Load("uidata\\pvd\\blood\\Empty.tgl", FALSE);
  m_btnInfo.CreateButton(ID_INFO, this, 0, 0, InfoPicture("icon-ziilao.bmp").c_str(), FALSE);
  // Disabled is the look of the chosen tab, as in SelectTab, and the window opens on this page.
  m_btnInfo.SetState(C_DXButton::STATE_DISABLED);
  m_btnWealth.CreateButton(ID_WEALTH, this, 0, 0, InfoPicture("icon-caican.bmp").c_str(), FALSE);
  m_btnWealth.Show(FALSE);
  m_btnGoods.CreateButton(ID_GOODS, this, 0, 0, InfoPicture("icon-chakanhuowu.bmp").c_str(), FALSE);
  m_btnNotebook.CreateButton(ID_NOTEBOOK, this, 0, 0, InfoPicture("icon-jishiben.bmp").c_str(), FALSE);
  m_btnClose.CreateButton(ID_CLOSE, this, 0, 0, InfoPicture("fanhui.bmp").c_str(), FALSE);
  m_btnClose.SetColorKey(TRUE, 27, 1);
  m_SlideTimer.Create(TIMER_SLIDE, this, kSlideMs, TRUE);
  m_bmpInfoBack.CreateKeyed(InfoPicture("ditu-1.bmp"), 0, 0);
  // Sorts the cards into the lists whose sizes are shown as texts 5 to 9, so it must come before
  // them.
  m_StatCard.BuildLists(1);

  // The stored level counts from 0 and is shown one higher. The experience text pairs the current
  // value with the figure for the next level.
  const int level = m_pPlayer->GetLevel();
  char exp[48];
  std::snprintf(exp, sizeof exp, "%d/%d", m_pPlayer->GetExp(), CRoleCalcData::GetExpForLevel(level + 1));
  std::string skillName;
  // The caption is the first skill of the player's work. Both indexes are checked, and a work or
  // skill outside its table leaves the name empty.
  if (const int work = m_pPlayer->GetIndex(); work >= 0 && static_cast<std::size_t>(work) < g_ZR5Data.m_apWork.size()) {
    const int skill = g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_anWorkSkill[0];
    if (skill >= 0 && static_cast<std::size_t>(skill) < g_ZR5Data.m_apWorkSkill.size())
      skillName = g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)]->m_strName;
  }
  const std::string texts[10] = {
      InfoNumber(level + 1),
      exp,
      m_pPlayer->GetPlayerName(),
      InfoNumber(m_pPlayer->m_nWorkValue),
      "           " + skillName,
      InfoNumber(static_cast<int>(m_StatCard.m_aKind2Card.size())),
      InfoNumber(static_cast<int>(m_StatCard.m_aKind0Card.size())),
      InfoNumber(static_cast<int>(m_StatCard.m_aKind1Card.size())),
      InfoNumber(static_cast<int>(m_StatCard.m_aKind3Card.size())),
      InfoNumber(static_cast<int>(m_StatCard.m_aFreeCard.size())),
  };
  for (int i = 0; i < 10; ++i)
    MakeInfoText(m_txtInfo[i], texts[i], kInfoTexts[i].w, kInfoTexts[i].h, kInfoTexts[i].arial, kInfoTexts[i].align);
  m_txtInfo[4].Show(FALSE);
  MakeInfoText(m_txtAttack, InfoNumber(m_pPlayer->GetAttack()), 89, 17, false, 0);
  MakeInfoText(m_txtDefence, InfoNumber(m_pPlayer->GetDefence()), 89, 17, false, 0);

  // The letters run from a to f, so button 2 loads c_1.TGL.
  for (int k = 0; k < 6; ++k) {
    char file[80];
    std::snprintf(file, sizeof file, "%s%c_1.TGL", kInfoFolder, 'a' + k);
    m_btnSkill[k].CreateButton(ID_SKILL + k, this, 0, 0, file, FALSE);
    m_btnSkill[k].SetColorKey(TRUE, 0, 0);
  }
  UpdateSkillButtons();

  m_nWealthFirst = 0;
  m_nGoodsFirstRow = 0;
  m_bmpGoodsBack.CreateKeyed("uidata\\pvd\\playinfo\\goods\\ditu-1.bmp", 0, 0);
  for (int i = 0; i < 9; ++i) {
    m_txtGoodsName[i].Create("", 54, 17, 0, 0, 0, nullptr);
    m_txtGoodsName[i].SetFont("Arial", 400, 12, 0);
    m_txtGoodsCount[i].Create("", 47, 17, 0, 0, 0, nullptr);
    m_txtGoodsCount[i].SetFont("Fixedsys", 400, 12, 0);
    for (C_DXStaticText* t : {&m_txtGoodsName[i], &m_txtGoodsCount[i]}) {
      t->SetTextColor(0xb6ffc2);
      t->SetAlign(TEXT_VCENTER);
    }
  }
  for (int i = 0; i < 4; ++i) {
    m_txtWealthCount[i].Create("", 40, 17, 0, 0, 0, nullptr);
    m_txtWealthInfo[i].Create("", 300, 60, 0, 0, 0, nullptr);
  }
  // Needs the goods background created above, because empty cells are marked in it.
  FillGoodsCells();
  // Counted after FillGoodsCells, which may have dropped a broken last entry from the bag.
  const int goods = std::clamp(m_pPlayer->m_aBag[CRoleCalcData::BAG_KIND3].m_nCount, 0, CUnitBag::MAX_ENTRIES);
  // Counts the rows beyond the three in view: 9 goods give 0, 10 give 1 and 13 give 2.
  m_anScrollMax[kGoodsSet] = goods < 9 ? 0 : (goods + 2) / 3 - 3;

  m_nCurCategory = 0;
  const std::string note = "uidata\\pvd\\playinfo\\notebook\\";
  // The same picture is loaded twice: hearts are painted into the first copy, and the second stays
  // clean to wipe them off.
  m_bmpNoteBack.CreateKeyed(note + "ditu-1.bmp", 0, 0);
  m_bmpNoteClean.Create((note + "ditu-1.bmp").c_str(), 0, 0, FALSE);
  const RECT heartArea{61, 252, 513, 479};
  for (int k = 0; k < 4; ++k) {
    char file[80];
    std::snprintf(file, sizeof file, "%s%d%s", (note + "xin-4.").c_str(), k + 1, ".bmp");
    m_bmpHeart[k].CreateKeyed(file, 0, 0);
    m_bmpHeart[k].SetArea(&heartArea);
  }
  // The position is the category number used elsewhere: 0 shows the event maps, and 2 has the
  // hearts and the buttons that unfold entries.
  const char* const categories[kCategories] = {"icon-shijie.bmp", "icon-shenshi.bmp", "icon-haoyou.bmp",
                                              "icon-kapian.bmp", "icon-zhandou.bmp", "icon-zhiye.bmp",
                                              "icon-huowu.bmp"};
  for (int c = 0; c < kCategories; ++c)
    m_btnCategory[c].CreateButton(ID_CATEGORY + c, this, 0, 0, (note + categories[c]).c_str(), FALSE);
  // Width, font and line spacing must be set before InitCategory, since they decide how many lines
  // a text takes.
  m_txtNote.Create("", 457, 227, 0, 0, 0, nullptr);
  m_txtNote.SetFont("Arial", 400, 15, 0);
  m_txtNote.SetTextColor(kInfoTextColour);
  m_txtNote.SetAlign(0);
  m_txtNote.SetLineSpace(3);
  // Each entry has two buttons, an even one with the plus to unfold it and an odd one with the
  // minus to fold it. Entries start folded, so the minus is hidden.
  for (int k = 0; k < 8; ++k) {
    m_btnExpand[k].CreateButton(ID_EXPAND + k, this, 0, 0, (note + (k % 2 ? "-.bmp" : "+.bmp")).c_str(), FALSE);
    m_btnExpand[k].SetArea(&heartArea);
    if (k % 2) m_btnExpand[k].Show(FALSE);
  }

  // Must come before InitCategory, whose category 0 turns the group chosen here into the shown
  // map.
  InitEventMaps();
  for (int c = 0; c < kCategories; ++c) InitCategory(c);

  m_ScrollBar.C_BaseWnd::Create(0, this, 0, 0);
  m_ScrollBar.SetButtonImages((std::string(kWealthFolder) + "tuo-u.bmp").c_str(), 541, 209,
                              (std::string(kWealthFolder) + "tuo-d.bmp").c_str(), 541, 474, FALSE, 0, 0, 0, 0);
  // The range stays empty at first; OnCommand sets the true one when a page with a scroll bar is
  // opened.
  m_ScrollBar.SetThumbImage((std::string(kWealthFolder) + "tuo-zhong.bmp").c_str(), FALSE, 0, 0, FALSE);
  m_ScrollBar.SetRange(542, 239, 542, 447, 0, 0);
  SelectCategory(0);
  MoveTo(m_nPosX, m_nPosY, TRUE);
  m_bCreated = 1;
  return 1;
}

// Packs the skills that are both owned and active into the buttons from the first one on, at most
// six. The search starts at table entry 5, so earlier skills are never listed here. It runs again
// after the skill dialog, hence the hiding of all buttons first.
void CPlayer_Information::UpdateSkillButtons() {
  for (C_DXButton& b : m_btnSkill) b.Show(FALSE);
  int used = 0;
  const auto& table = m_pPlayer->m_aWorkSkillData;
  for (std::size_t n = 5; n < table.size() && used < 6; ++n) {
    if (!table[n] || !table[n]->m_bOwned || !table[n]->m_bActive) continue;
    C_DXButton& b = m_btnSkill[used++];
    b.Show(TRUE);
    // The name table may be shorter than the player's table; the caption is then empty.
    const std::string name = n < g_ZR5Data.m_apWorkSkill.size() ? g_ZR5Data.m_apWorkSkill[n]->m_strName : "";
    b.SetCaption(name.c_str());
    b.SetTextColors(kSkillCaptionColour, 0, kSkillCaptionColour, 0, kSkillCaptionColour, 0, kSkillCaptionColour, 0);
    b.GetCaption().SetFont("Arial", 700, 12, 0);
  }
  // Without a skill the first button stays visible, since clicking it is the way to the skill
  // dialog. A caption from an earlier skill is cleared.
  if (used == 0) {
    m_btnSkill[0].Show(TRUE);
    if (m_btnSkill[0].HasCaption()) m_btnSkill[0].SetCaption("");
  }
}

// ---------------------------------------------------------------------------
// Placement and sliding

BOOL CPlayer_Information::MoveTo(int x, int y, BOOL bRedraw) {
  // Called on every slide step, so it has to move the controls of all pages, not just the shown
  // one. Many y values are fixed screen positions, as the slide changes x alone.
  CDXDialog::MoveTo(x, y, bRedraw);
  m_btnInfo.MoveTo(x + 565, 224, TRUE);
  m_btnGoods.MoveTo(x + 565, 273, TRUE);
  m_btnNotebook.MoveTo(x + 565, 322, TRUE);
  m_btnClose.MoveTo(x + 684, 171, TRUE);
  m_bmpInfoBack.MoveTo(x, y, TRUE);
  for (int i = 0; i < 10; ++i)
    m_txtInfo[i].MoveTo(x + kInfoPlaces[i].dx, kInfoPlaces[i].relative ? y + kInfoPlaces[i].y : kInfoPlaces[i].y, TRUE);
  m_txtAttack.MoveTo(x + 154, y + 146, TRUE);
  m_txtDefence.MoveTo(x + 154, y + 171, TRUE);
  for (int k = 0; k < 6; ++k) m_btnSkill[k].MoveTo(x + kSkillButtonAt[k].x, kSkillButtonAt[k].y, TRUE);

  m_bmpWealthBack.MoveTo(x, y, TRUE);
  for (int i = 0; i < 4; ++i) {
    const int top = 215 + 70 * i;
    m_bmpWealthItem[i].MoveTo(x + 72, top, TRUE);
    m_txtWealthCount[i].MoveTo(x + 159, top + 31, TRUE);
    m_txtWealthInfo[i].MoveTo(x + 198, top, TRUE);
  }
  m_bmpGoodsBack.MoveTo(x, y, TRUE);
  for (int i = 0; i < 9; ++i) {
    const int c = i % 3, r = i / 3;
    m_txtGoodsName[i].MoveTo(x + 72 + 151 * c, 230 + 91 * r, TRUE);
    m_txtGoodsCount[i].MoveTo(x + 83 + 151 * c, 260 + 91 * r, TRUE);
    m_bmpGoodsItem[i].MoveTo(x + 138 + 151 * c, 229 + 91 * r, TRUE);
  }
  m_bmpNoteBack.MoveTo(x, y, TRUE);
  for (int k = 0; k < kCategories; ++k) m_btnCategory[k].MoveTo(x + 41 + 71 * k, 194, TRUE);
  m_txtNote.MoveTo(x + 57, 252, TRUE);
  // Hidden buttons are left where they are. The visible ones keep their y, which DrawAffection
  // sets from the scroll position.
  for (C_DXButton& b : m_btnExpand)
    if (b.IsVisible()) b.MoveTo(x + 58, b.GetY(), TRUE);
  PlaceEventMaps(x, y);
  AddDirtyRect(nullptr);
  return 1;
}

// The base class sees every timer first; the slide timer then drives one step.
void CPlayer_Information::OnTimer(UINT* pTimerID) {
  CDXDialog::OnTimer(pTimerID);
  if (*pTimerID == TIMER_SLIDE) SlideStep();
}

// Moves the window by one step and slows down near the end. Sliding in, the step is 35, then 11,
// then 4: from -6 the next step gives -2, which is set to the resting place 4.
void CPlayer_Information::SlideStep() {
  int x = m_nPosX;
  if (m_bSlideIn) {
    if (x < -93) {
      x += 35;
    } else if (x < -9) {
      x += 11;
    } else {
      x += 4;
      if (x <= 4) {
        x = 4;
        // With the timer paused and m_bSlideIn cleared, the next Resume, which Close calls, makes
        // the same method slide out.
        m_SlideTimer.Pause();
        m_bSlideIn = 0;
        m_bOpen = 1;
      }
    }
    m_nPosX = x;
    MoveTo(x, m_nPosY, TRUE);
    return;
  }
  // Sliding out also slows down. From 4, steps of 50 lead to -746, steps of 25 to -796, and steps
  // of 4 to -808, which is past the limit.
  if (x >= -723)
    x -= 50;
  else if (x >= -795)
    x -= 25;
  else
    x -= 4;
  // Returns without moving, because the dialog has been ended.
  if (x < -805) {
    m_SlideTimer.Pause();
    EndDialog(0);
    return;
  }
  m_nPosX = x;
  MoveTo(x, m_nPosY, TRUE);
}

// Ignored during a slide, so a second request cannot restart the way out. It just starts the
// timer; the dialog ends later, in SlideStep.
void CPlayer_Information::Close() {
  if (!m_bOpen) return;
  m_bOpen = 0;
  m_SlideTimer.Resume();
}

// The slide timer gets time only while the window is not open, that is, on its way in or out.
void CPlayer_Information::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CDXDialog::Update(pElapsedMs);
  if (!m_bOpen) m_SlideTimer.Update(pElapsedMs);
}

void CPlayer_Information::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  Close();
}

// ---------------------------------------------------------------------------
// Input and commands

void CPlayer_Information::ProcessMouse() {
  if (!m_bVisible) return;
  CDXDialog::ProcessMouse();
  if (!m_bOpen) return;
  // A click may call Close before ProcessMouse returns, so m_bOpen is checked after each button
  // and the rest of the page gets no input once it is cleared.
  for (C_DXButton* b : {&m_btnInfo, &m_btnWealth, &m_btnGoods, &m_btnNotebook, &m_btnClose}) {
    b->ProcessMouse();
    if (!m_bOpen) return;
  }
  if (m_nPage == 0) {
    for (C_DXButton& b : m_btnSkill) b.ProcessMouse();
  } else if (m_nPage == 1 || m_nPage == 2) {
    m_ScrollBar.ProcessMouse();
  } else {
    for (C_DXButton& b : m_btnCategory) b.ProcessMouse();
    for (C_DXButton& b : m_btnExpand) b.ProcessMouse();
    // The node and group buttons exist on the notebook page in all categories, but they take the
    // mouse only while the event maps are shown.
    if (m_nCurCategory == 0) ProcessEventMap();
    m_ScrollBar.ProcessMouse();
  }
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close();
}

// The list follows the page numbers and the order of the ids, as OnCommand passes id - ID_INFO.
// The former tab is enabled before the new one is disabled.
void CPlayer_Information::SelectTab(int page) {
  C_DXButton* tabs[4] = {&m_btnInfo, &m_btnWealth, &m_btnGoods, &m_btnNotebook};
  for (C_DXButton* b : tabs)
    if (b->GetState() == C_DXButton::STATE_DISABLED) b->SetState(C_DXButton::STATE_NORMAL);
  if (page >= 0 && page < 4) tabs[page]->SetState(C_DXButton::STATE_DISABLED);
}

// Skill and node ids are handled first and return at once. A map group id is handled before the
// switch and passes through it without effect, ending in the common redraw.
void CPlayer_Information::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= ID_SKILL && id < ID_SKILL + 6) {
    // This window is about to be hidden, so none of its buttons may stay the hot one.
    C_DXButton::m_pHotButton = nullptr;
    Show(FALSE);
    {
      C_Regulate_ListSkill_UI skills;
      skills.Create(0, this, 0, 0);
      // Returns when the skill dialog is done. Owned or active skills may differ by then, so the
      // buttons are filled again.
      skills.DoModal();
      Show(TRUE);
      UpdateSkillButtons();
      AddDirtyRect(nullptr);
    }
    return;
  }
  if (id >= ID_NODE && id < ID_NODE + 1000) {
    // Undoes the numbering from BuildEventMap: id 507 is map 2, node 7. The bounds are checked
    // before the node is used.
    const int map = id / 100 - 3, node = id % 100;
    if (map <= 8 && node < static_cast<int>(m_apEventNode[map].size()) && m_apEventNode[map][static_cast<std::size_t>(node)])
      ReplayEventNode(map, m_apEventNode[map][static_cast<std::size_t>(node)]->m_aRecord);
    return;
  }
  if (id >= ID_MAP_GROUP && id < ID_MAP_GROUP + 6) SelectEventMap(id - ID_MAP_GROUP);
  if (id >= ID_INFO && id <= ID_NOTEBOOK) SelectTab(id - ID_INFO);
  switch (id) {
    case ID_INFO:
      m_nPage = 0;
      break;
    case ID_WEALTH:
    case ID_GOODS: {
      const int set = id == ID_WEALTH ? kWealthSet : kGoodsSet;
      m_nPage = id == ID_WEALTH ? 1 : 2;
      // Tells WindowProc which position later scroll messages belong to. The range is set with the
      // stored position, so a page reopens where it was left.
      m_nScrollSet = set;
      m_ScrollBar.MoveButtons(541, 211, 541, 476);
      m_ScrollBar.SetRange(542, 239, 542, 447, m_anScrollMax[set], m_anScrollPos[set]);
      break;
    }
    case ID_NOTEBOOK: {
      const int c = m_nCurCategory;
      m_nPage = 3;
      m_ScrollBar.MoveButtons(541, 240, 541, 484);
      m_ScrollBar.SetRange(542, 269, 542, 458, m_anScrollMax[c], m_anScrollPos[c]);
      m_nScrollSet = c;
      // The note control and its background are shared by the categories, so the text is set and
      // the hearts are drawn again on entering.
      ShowCategoryText(c, m_anScrollPos[c]);
      break;
    }
    case ID_CLOSE:
      Close();
      break;
    default:
      if (id >= ID_CATEGORY && id < ID_CATEGORY + kCategories) {
        const int c = id - ID_CATEGORY;
        // While the notebook is open, m_nScrollSet equals the shown category, so choosing it again
        // changes nothing.
        if (c != m_nScrollSet) {
          m_nScrollSet = c;
          m_nCurCategory = c;
          SelectCategory(c);
          m_ScrollBar.MoveButtons(541, 240, 541, 484);
          m_ScrollBar.SetRange(542, 269, 542, 458, m_anScrollMax[c], m_anScrollPos[c]);
          ShowCategoryText(c, m_anScrollPos[c]);
        }
      } else if (id >= ID_EXPAND && id < ID_EXPAND + 8 && m_nCurCategory == 2) {
        // Two ids belong to one entry: offset 5 is entry 2, and being odd it folds that entry,
        // while offset 4 unfolds it.
        const std::size_t n = static_cast<std::size_t>((id - ID_EXPAND) / 2);
        if (n < m_aExpanded[2].size()) m_aExpanded[2][n] = (id - ID_EXPAND) % 2 == 0;
        BuildCategoryText(2);
        // Set after the rebuild, which has changed the maximum and may have cut back the position.
        m_ScrollBar.SetRange(542, 269, 542, 458, m_anScrollMax[2], m_anScrollPos[2]);
      }
      break;
  }
  AddDirtyRect(nullptr);
}

// Passes wheel messages to the scroll bar and handles the messages the bar sends; the others go to
// the base class.
BOOL CPlayer_Information::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == kNotebookWheel) return m_ScrollBar.C_BaseWnd::WindowProc(pMsg, pW, pL);
  if (*pMsg != MSG_SIMPLESCROLL) return CDXDialog::WindowProc(pMsg, pW, pL);
  const int s = m_nScrollSet;
  // The scroll sets hold the categories and the two bags, so an index outside them is dropped
  // before it reaches the arrays.
  if (s < 0 || s > kGoodsSet) return 1;
  switch (LOWORD(*pW)) {
    case CSimpleScrollBar::ID_UP:
      // Nothing is redrawn when the view is already at the top; the lower end has the same test
      // below.
      if (m_anScrollPos[s] == 0) return 1;
      m_ScrollBar.GetPos(&m_anScrollPos[s]);
      break;
    case CSimpleScrollBar::ID_DOWN:
      if (m_anScrollPos[s] >= m_anScrollMax[s]) return 1;
      m_ScrollBar.GetPos(&m_anScrollPos[s]);
      break;
    case CSimpleScrollBar::CODE_JUMP:
      // A jump carries its target in the high word, while the step codes read the position back
      // from the bar.
      m_anScrollPos[s] = HIWORD(*pW);
      break;
    default:
      return 1;
  }
  if (s == kWealthSet) {
    // One scroll step is a single entry for wealth but a row of three for goods.
    m_nWealthFirst = m_anScrollPos[s];
    FillWealthRows();
  } else if (s == kGoodsSet) {
    m_nGoodsFirstRow = m_anScrollPos[s];
    FillGoodsCells();
  } else {
    ShowCategoryText(s, m_anScrollPos[s]);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing

int CPlayer_Information::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  if (m_nPage == 0) {
    m_bmpInfoBack.Draw();
    for (C_DXStaticText& t : m_txtInfo) t.Draw();
    for (C_DXButton& b : m_btnSkill) b.Draw();
    m_txtAttack.Draw();
    m_txtDefence.Draw();
  } else if (m_nPage == 2) {
    m_bmpGoodsBack.Draw();
    for (int i = 0; i < 9; ++i) {
      m_bmpGoodsItem[i].Draw();
      m_txtGoodsName[i].Draw();
      m_txtGoodsCount[i].Draw();
    }
    m_ScrollBar.Draw();
  } else if (m_nPage == 3) {
    // The hearts are already part of this bitmap, so drawing it first leaves the buttons and the
    // text on top.
    m_bmpNoteBack.Draw();
    if (m_nCurCategory == 2)
      for (C_DXButton& b : m_btnExpand) b.Draw();
    if (m_nCurCategory == 0) DrawEventMap();
    for (C_DXButton& b : m_btnCategory) b.Draw();
    m_txtNote.Draw();
    m_ScrollBar.Draw();
  }
  // Drawn last, so the tabs and the close button lie above the page.
  for (C_DXButton* b : {&m_btnInfo, &m_btnWealth, &m_btnGoods, &m_btnNotebook, &m_btnClose}) b->Draw();
  return 1;
}

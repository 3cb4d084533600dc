/*
 * Lets the player pick which learned skills are in use, within a limit for each group and one for
 * the total. m_aState holds the working state of each skill, packed with its number in a WORD;
 * BuildLists fills it from the player's data, OnCommand toggles it and UpdateBlocking then locks
 * or reopens the rest. The player's data changes only in Apply, on closing. Buttons follow at the
 * next Draw, where DrawSkillButtons compares m_aState with m_aShownState and swaps the button
 * objects. The group tables, both state lists, m_apButton and m_apShown share one running entry
 * order, which must stay the same everywhere.
 */
#include "screens/character/jobs/RegulateListSkill.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/KeyCodes.h"
#include "services/HelpShow.h"
#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"

namespace {

constexpr int kListSkillHelpKind = 3;
// The player's start flag that says the help of this screen is still to show.
constexpr std::size_t kListSkillHelpFlag = 2;
constexpr UINT kUnknownSkillText = 124, kSkillInUse = 881, kSkillNotInUse = 882, kSkillOfWork = 883;
constexpr COLORREF kListSkillTextColour = RGB(20, 20, 20);
constexpr COLORREF kListSkillTitleColour = RGB(255, 155, 0);
constexpr COLORREF kListSkillCaption = RGB(81, 81, 81);
constexpr COLORREF kListSkillChosenCaption = RGB(255, 90, 1);
constexpr char kListSkillGroupLetter[] = "abcdef";
// Largest number of skills in use for each group, counting those of the player's own work as well
// as chosen ones.
constexpr int kListSkillLimits[C_Regulate_ListSkill_UI::kGroups] = {2, 1, 2, 2, 2, 1};

// The skills of each group, in order.
const std::vector<int> kListSkillGroups[C_Regulate_ListSkill_UI::kGroups] = {
    {21, 35, 39, 41, 48},
    {16, 23, 27, 43},
    {6, 12, 19, 10, 34, 26, 30, 29, 36},
    {5, 9, 14, 24, 25, 37, 40, 42, 44, 45, 46, 47},
    {7, 15, 17, 20, 38, 8, 18, 33, 13, 28, 31},
    {11, 22, 32, 49},
};

// Entry positions: each column of the screen, its first entry and the y of each.
struct ListSkillColumn {
  int first;
  int x;
  std::vector<int> y;
};
// An entry number counts through kListSkillGroups from the first group to the last. Skill 5 opens
// the fourth group after 5 + 4 + 9 skills, so it is entry 18 and stands at 328, 78. The columns
// cover entries 0 to 44; a skill added to a group shifts the entries behind it and needs a y here
// too, or the last entry falls to 0, 0.
const ListSkillColumn kListSkillColumns[] = {
    {0, 7, {81, 129, 177, 226, 231, 304, 346, 388, 430}},
    {9, 164, {78, 120, 162, 204, 246, 288, 330, 372, 414}},
    {18, 328, {78, 118, 158, 198, 238, 279}},
    {24, 485, {78, 118, 158, 198, 238, 279}},
    {30, 327, {345, 389, 433}},
    {33, 487, {345, 389, 433}},
    {36, 647, {257, 301, 345, 389, 433}},
    {41, 647, {79, 131, 183, 197}},
};

const CWorkSkillInfor* SkillInfo(int skill) {
  return skill >= 0 && static_cast<std::size_t>(skill) < g_ZR5Data.m_apWorkSkill.size()
             ? g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)].get()
             : nullptr;
}

// Also vouches for the index and the pointer: BuildLists and Apply read m_aWorkSkillData without
// further tests once this has returned true.
bool SkillLearned(int skill) {
  const auto& table = g_MainNpc.m_aWorkSkillData;
  if (skill < 0 || static_cast<std::size_t>(skill) >= table.size() || !table[static_cast<std::size_t>(skill)]) return false;
  return SkillKept(*table[static_cast<std::size_t>(skill)]) != 0;
}

const CWorkInfor* CurrentWorkInfo() {
  const int work = g_MainNpc.GetIndex();
  return work >= 0 && static_cast<std::size_t>(work) < g_ZR5Data.m_apWork.size()
             ? g_ZR5Data.m_apWork[static_cast<std::size_t>(work)].get()
             : nullptr;
}

bool IsOwnWorkSkill(int skill) {
  const CWorkInfor* work = CurrentWorkInfo();
  return work && std::find(std::begin(work->m_anWorkSkill), std::end(work->m_anWorkSkill), skill) !=
                     std::end(work->m_anWorkSkill);
}

// The name comes from the work's type, found through m_nValue1, and is empty when that is outside
// the type table.
std::string WorkTypeName(const CWorkInfor& work) {
  const int type = work.m_nValue1;
  if (type < 0 || static_cast<std::size_t>(type) >= g_ZR5Data.m_apWorkType.size()) return {};
  return g_ZR5Data.m_apWorkType[static_cast<std::size_t>(type)]->m_strName;
}

void MakeListSkillText(C_DXStaticText& text, int w, int h, int x, int y, int align, COLORREF colour, int weight = 700) {
  text.Create("", w, h, x, y, 0, nullptr);
  text.SetFont("Arial", weight, 12, 0);
  text.SetAlign(align);
  text.SetTextColor(colour);
}

void SetListSkillText(C_DXStaticText& text, const std::string& value) {
  text.SetText(value.c_str());
  text.Invalidate();
}

}  // namespace

// The first work in table order that lists the skill wins; a skill that is unknown to the table or
// belongs to no work gives an empty string.
std::string GetSkillWorkName(int skill) {
  if (!SkillInfo(skill)) return {};
  for (const auto& work : g_ZR5Data.m_apWork)
    if (work && std::find(std::begin(work->m_anWorkSkill), std::end(work->m_anWorkSkill), skill) !=
                    std::end(work->m_anWorkSkill))
      return WorkTypeName(*work);
  return {};
}

C_Regulate_ListSkill_UI::C_Regulate_ListSkill_UI() = default;

// m_apButton owns the buttons, while m_apShown only points at some of them. The hot button is a
// static pointer shared by the buttons, so it is cleared if it is one of these, or it would point
// at deleted memory afterwards.
C_Regulate_ListSkill_UI::~C_Regulate_ListSkill_UI() {
  if (std::any_of(std::begin(m_apButton), std::end(m_apButton), [](const auto& list) {
        return std::find(list.begin(), list.end(), C_DXButton::m_pHotButton) != list.end();
      }))
    C_DXButton::m_pHotButton = nullptr;
  for (auto& list : m_apButton) {
    for (C_DXButton* b : list) delete b;
    list.clear();
  }
  m_apShown.clear();
}

// Takes the running entry number, not the skill number.
POINT C_Regulate_ListSkill_UI::EntryPosition(int entry) {
  for (const ListSkillColumn& c : kListSkillColumns)
    if (entry >= c.first && entry < c.first + static_cast<int>(c.y.size()))
      return POINT{c.x, c.y[static_cast<std::size_t>(entry - c.first)]};
  return POINT{0, 0};
}

// BuildLists comes late because its buttons take their pictures from m_aniGroup and DrawSlots
// paints on the loaded background. m_bCreated stays 0 until the lists exist.
BOOL C_Regulate_ListSkill_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  const std::string folder = kFolder;
  LoadBackground(folder + "job_spc_bg.BMP");
  m_btnClose.CreateButton(ID_CLOSE, this, 720, 513, (folder + "B01.bmp").c_str(), FALSE);
  m_btnClose.SetCallback(make_callback(this, &C_Regulate_ListSkill_UI::ApplyAndClose));
  for (int n = 1; n <= 3; ++n)
    for (int g = 0; g < kGroups; ++g) {
      char file[160];
      // The first index is the button kind that DrawSkillButtons picks: 0 ordinary, 1 chosen, 2
      // own work. For the third group and n = 3 the file is c3.tgl, kept in m_aniGroup[2][2].
      std::snprintf(file, sizeof file, "%s%c%d%s", kFolder, kListSkillGroupLetter[g], n, ".tgl");
      m_aniGroup[n - 1][g].Create(0, this, 0, 0);
      m_aniGroup[n - 1][g].Load(file, FALSE);
    }
  // In the order of the slot values: 0 free, 1 taken by a chosen skill, 2 taken by a skill of the
  // current work.
  const char* const slots[3] = {"job_un_sel.BMP", "job_free_sel.BMP", "job_now_sel.BMP"};
  for (int k = 0; k < 3; ++k) m_bmpSlot[k].Create((folder + slots[k]).c_str(), 0, 0, FALSE);

  MakeListSkillText(m_txtDescription, 272, 40, 284, 542, TEXT_VCENTER, kListSkillTextColour);
  MakeListSkillText(m_txtName, 84, 12, 18, 556, TEXT_HCENTER, kListSkillTextColour);
  MakeListSkillText(m_txtTeacher, 84, 12, 103, 556, TEXT_HCENTER, kListSkillTextColour);
  MakeListSkillText(m_txtStatus, 84, 12, 188, 556, TEXT_HCENTER, kListSkillTextColour);
  MakeListSkillText(m_txtSlotTotal, 49, 15, 653, 519, TEXT_RIGHT, kListSkillTextColour);
  MakeListSkillText(m_txtPlayer, 99, 16, 250, 9, TEXT_HCENTER | TEXT_VCENTER, kListSkillTitleColour);
  SetListSkillText(m_txtPlayer, g_MainNpc.GetName());
  MakeListSkillText(m_txtWork, 88, 16, 475, 9, TEXT_HCENTER | TEXT_VCENTER, kListSkillTitleColour);
  if (const CWorkInfor* work = CurrentWorkInfo()) SetListSkillText(m_txtWork, WorkTypeName(*work));

  BuildLists();
  m_bCreated = 1;
  return 1;
}

// Works in three passes: the number of slots, then three buttons for each entry, then the real
// states from the player's data. The states come last because SetSlot needs m_aSlot filled and the
// counts at zero.
void C_Regulate_ListSkill_UI::BuildLists() {
  std::copy(std::begin(kListSkillLimits), std::end(kListSkillLimits), m_anGroupLimit);
  std::fill(std::begin(m_anGroupCount), std::end(m_anGroupCount), 0);
  const int work = g_MainNpc.GetIndex();
  const std::size_t works = g_ZR5Data.m_apWork.size();
  // Works 0 to 2 have 2 slots only when m_nLoopCount is not 0, otherwise none. Works 27 to 30 have
  // 5. Other works have 2 and one more for each skill of their own, where -1 marks an empty place:
  // two own skills give 4.
  if (work >= 0 && work <= 2) {
    m_nSlotCount = g_MainNpc.m_nLoopCount != 0 ? 2 : 0;
  } else if (work >= 27 && work <= 30) {
    m_nSlotCount = 5;
  } else {
    m_nSlotCount = 2;
    if (work >= 0 && work <= 34 && static_cast<std::size_t>(work) < works && works <= 35)
      for (int s : g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_anWorkSkill)
        if (s != -1) ++m_nSlotCount;
  }
  for (int g = 0; g < kGroups; ++g) {
    m_aState[g].clear();
    for (int s : kListSkillGroups[g]) m_aState[g].push_back(Entry(s, SKILL_OFF));
  }

  m_aSlot.clear();
  int entry = 0;
  for (int g = 0; g < kGroups; ++g) {
    m_aShownState[g] = m_aState[g];
    // One mark is added per group at most, so m_aSlot holds the smaller of m_nSlotCount and
    // kGroups.
    if (g < m_nSlotCount) m_aSlot.push_back(0);
    for (WORD e : m_aState[g]) {
      const int skill = SkillOf(e);
      const POINT at = EntryPosition(entry);
      const CWorkSkillInfor* info = SkillInfo(skill);
      const std::string caption = info && SkillLearned(skill) ? "    " + info->m_strName : std::string("?");
      // Each entry has one button of each kind at the same spot and with the skill as its ID, so a
      // click gives the same command whichever is showing.
      for (int k = 0; k < 3; ++k) {
        auto* b = new C_DXButton;
        b->CreateButton(skill, this, 0, 0, nullptr, FALSE);
        b->SetImageWnd(&m_aniGroup[k][g], FALSE);
        b->MoveTo(at.x, at.y, FALSE);
        b->SetCaption(caption.c_str());
        b->SetTextColors(kListSkillCaption, 0, kListSkillCaption, 0, kListSkillCaption, 0, kListSkillCaption, 0);
        b->GetCaption().SetFont("Arial", 700, 12, 0);
        if (skill == 48 || skill == 49) b->Show(FALSE);
        m_apButton[k].push_back(b);
      }
      ++entry;
    }
  }
  DrawSlots();
  m_apShown = m_apButton[0];
  for (C_DXButton* b : m_apShown) b->SetState(C_DXButton::STATE_DISABLED);

  for (int g = 0; g < kGroups; ++g) {
    for (WORD& e : m_aState[g]) {
      const int skill = SkillOf(e);
      if (!SkillLearned(skill)) {
        // The tests run by rank: a skill that is not learned stays unknown even if the current
        // work lists it, and an own-work skill counts as such even if it is also marked as in use.
        SetStateOf(e, SKILL_UNKNOWN);
      } else if (IsOwnWorkSkill(skill)) {
        SetStateOf(e, SKILL_OWN_WORK);
        ++m_anGroupCount[g];
        // Sorting is needed here because groups are read in turn: an own-work skill found after a
        // chosen one would make 1, 2, 0, and the order must be 2, 1, 0.
        SetSlot(2, true);
        UpdateCounters(g);
      } else if (SkillCurrent(*g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(skill)])) {
        SetStateOf(e, SKILL_CHOSEN);
        ++m_anGroupCount[g];
        SetSlot(1, true);
        UpdateCounters(g);
      } else {
        SetStateOf(e, SKILL_OFF);
      }
    }
    // Matches the disabled ordinary buttons set up above. At the first Draw each entry in another
    // state differs from this and gets its proper button.
    for (WORD& e : m_aShownState[g]) SetStateOf(e, SKILL_UNKNOWN);
  }
  UpdateBlocking();
  UpdateCounters(-1);
}

// First each group is judged by its own limit, which may reopen blocked skills; then the total
// limit may block them again, so the two steps cannot change places. With skill 16 chosen, its
// group is at its limit of 1, and 23, 27 and 43 are blocked if they were off. Dropping 16 reopens
// them.
void C_Regulate_ListSkill_UI::UpdateBlocking() {
  for (int g = 0; g < kGroups; ++g) {
    const bool room = m_anGroupCount[g] < m_anGroupLimit[g];
    for (WORD& e : m_aState[g]) {
      if (room && StateOf(e) == SKILL_BLOCKED) {
        SetStateOf(e, SKILL_OFF);
        AddDirtyRect(nullptr);
      } else if (!room && StateOf(e) == SKILL_OFF) {
        SetStateOf(e, SKILL_BLOCKED);
        AddDirtyRect(nullptr);
      }
    }
  }
  const int work = g_MainNpc.GetIndex();
  if (work < 0 || work > 34) return;
  // Counts only slots of value 1, so skills of the player's own work do not use up this limit.
  const int limit = work >= 27 && work <= 30 ? 4 : 2;
  if (std::count(m_aSlot.begin(), m_aSlot.end(), 1) < limit) return;
  for (auto& group : m_aState)
    for (WORD& e : group)
      if (StateOf(e) == SKILL_OFF) SetStateOf(e, SKILL_BLOCKED);
}

// Keeps taken slots at the front and free ones behind. A new value goes into the first free slot,
// and 0 frees the last taken one: 2, 1, 1, 0 becomes 2, 1, 0, 0. Own-work slots stand in front, so
// they outlast the chosen ones. Nothing happens when there is no free slot to take or no taken one
// to free.
void C_Regulate_ListSkill_UI::SetSlot(int value, bool sort) {
  if (value < 0 || value > 2) return;
  const auto firstFree = std::find_if(m_aSlot.begin(), m_aSlot.end(), [](int v) { return v != 1 && v != 2; });
  if (value != 0) {
    if (firstFree == m_aSlot.end()) return;
    *firstFree = value;
  } else {
    if (firstFree == m_aSlot.begin()) return;  // none taken (or no slots)
    *std::prev(firstFree) = 0;
  }
  if (sort) std::sort(m_aSlot.begin(), m_aSlot.end(), std::greater<int>());
  DrawSlots();
}

// Paints into the background picture itself, so the marks stay until a later call paints over them
// and Draw needs no step for them. Slots are 22 pixels apart; the fourth stands at 592 + 66 = 658.
void C_Regulate_ListSkill_UI::DrawSlots() {
  if (!m_pBackground || !m_pBackground->GetSurface()) return;
  for (const C_DXBitmap& b : m_bmpSlot)
    if (!b.GetSurface()) return;
  LPDIRECTDRAWSURFACE7 surface = m_pBackground->GetSurface();
  for (std::size_t k = 0; k < m_aSlot.size(); ++k) {
    const int v = std::clamp(m_aSlot[k], 0, 2);
    m_bmpSlot[v].DrawTo(surface, 592 + 22 * static_cast<int>(k), 542);
  }
  AddDirtyRect(nullptr);
}

// Sums the groups afresh each time: counts of 1, 0, 1, 0, 0, 0 with 4 slots give 2/4.
void C_Regulate_ListSkill_UI::UpdateCounters(int) {
  char text[32];
  if (m_nSlotCount == 0) {
    std::snprintf(text, sizeof text, "N/A");
  } else {
    int sum = 0;
    for (int c : m_anGroupCount) sum += c;
    std::snprintf(text, sizeof text, "%d/%d", sum, m_nSlotCount);
  }
  SetListSkillText(m_txtSlotTotal, text);
}

int C_Regulate_ListSkill_UI::GetState(int skill) const {
  for (const auto& group : m_aState)
    for (WORD e : group)
      if (SkillOf(e) == skill) return StateOf(e);
  return -1;
}

// Counts entries in the order BuildLists used. After a click it still gives the old button until
// the next Draw has swapped it.
C_DXButton* C_Regulate_ListSkill_UI::ShownButton(int skill) {
  std::size_t entry = 0;
  for (const auto& group : m_aState)
    for (WORD e : group) {
      if (SkillOf(e) == skill) return entry < m_apShown.size() ? m_apShown[entry] : nullptr;
      ++entry;
    }
  return nullptr;
}

// The button's ID is the skill number. Only skills that are off or chosen react. A full group
// needs no test of its own here, since UpdateBlocking has already turned its remaining off skills
// to blocked.
void C_Regulate_ListSkill_UI::OnCommand(WPARAM* pW, LPARAM*) {
  const int skill = LOWORD(*pW);
  for (int g = 0; g < kGroups; ++g) {
    auto it = std::find_if(m_aState[g].begin(), m_aState[g].end(), [skill](WORD e) { return SkillOf(e) == skill; });
    if (it == m_aState[g].end()) continue;
    bool changed = false;
    switch (StateOf(*it)) {
      case SKILL_OFF:
        if (m_anGroupCount[g] < m_nSlotCount) {
          SetStateOf(*it, SKILL_CHOSEN);
          ++m_anGroupCount[g];
          // Sorting can be left out: 1 is the lowest taken value, and the first free slot lies
          // right behind the taken ones.
          SetSlot(1, false);
          changed = true;
        }
        break;
      case SKILL_CHOSEN:
        SetStateOf(*it, SKILL_OFF);
        --m_anGroupCount[g];
        SetSlot(0, false);
        changed = true;
        break;
      default:
        return;
    }
    if (changed) {
      // The next Draw shows another button object for this entry, so the one just clicked must not
      // remain the hot button.
      C_DXButton::m_pHotButton = nullptr;
      UpdateCounters(g);
    }
    break;
  }
  UpdateBlocking();
}

// Writes the working states back. Skills that are not learned are skipped and keep their data;
// learned ones that are off or blocked are set to 0.
void C_Regulate_ListSkill_UI::Apply() {
  auto& table = g_MainNpc.m_aWorkSkillData;
  for (const auto& group : m_aState)
    for (WORD e : group) {
      const int skill = SkillOf(e);
      if (!SkillLearned(skill)) continue;
      SkillCurrent(*table[static_cast<std::size_t>(skill)]) =
          StateOf(e) == SKILL_CHOSEN || StateOf(e) == SKILL_OWN_WORK ? 1 : 0;
    }
}

// The close button, Escape and the right mouse button all lead here, so there is no way out that
// drops the choices.
void C_Regulate_ListSkill_UI::ApplyAndClose() {
  Apply();
  EndDialog(0);
}

void C_Regulate_ListSkill_UI::Update(int* pElapsedMs) { CDXDialog::Update(pElapsedMs); }

void C_Regulate_ListSkill_UI::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) ApplyAndClose();
  if (m_bEndModal) return;
  m_btnClose.ProcessMouse();
  for (C_DXButton* b : m_apShown) {
    // Tested before each button, because a handler run by the one before may have ended the
    // dialog.
    if (m_bEndModal) return;
    b->ProcessMouse();
  }
}

void C_Regulate_ListSkill_UI::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  ApplyAndClose();
}

// The current work is asked first, so its skills get their own text even when they are also in
// use.
std::string C_Regulate_ListSkill_UI::GetSkillStatusText(int skill) const {
  if (IsOwnWorkSkill(skill)) return LoadResString(kSkillOfWork);
  const int state = GetState(skill);
  if ((state == SKILL_CHOSEN || state == SKILL_OWN_WORK) && SkillLearned(skill)) return LoadResString(kSkillInUse);
  return LoadResString(kSkillNotInUse);
}

void C_Regulate_ListSkill_UI::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  int skill = -1;
  for (C_DXButton* b : m_apShown)
    if (PtInRect(b->GetRect(), *pPoint)) {
      skill = b->GetID();
      break;
    }
  // Texts are set only when the skill under the mouse changes; -1 stands for none and empties
  // them.
  if (skill == m_nHover) return;
  m_nHover = skill;
  if (skill < 0) {
    for (C_DXStaticText* t : {&m_txtName, &m_txtTeacher, &m_txtStatus, &m_txtDescription}) SetListSkillText(*t, "");
    return;
  }
  const CWorkSkillInfor* info = SkillInfo(skill);
  if (info && SkillLearned(skill)) {
    SetListSkillText(m_txtName, info->m_strName);
    SetListSkillText(m_txtTeacher, GetSkillWorkName(skill));
    SetListSkillText(m_txtDescription, info->m_strText);
  } else {
    SetListSkillText(m_txtDescription, LoadResString(kUnknownSkillText));
    SetListSkillText(m_txtName, "?");
    SetListSkillText(m_txtTeacher, "?");
  }
  SetListSkillText(m_txtStatus, GetSkillStatusText(skill));
}

// Shows the help once: the flag is cleared after the modal help returns, so later activations do
// nothing. A flag list that is too short counts as already shown.
void C_Regulate_ListSkill_UI::OnActivate() {
  auto& flags = g_MainNpc.m_aStartFlag;
  if (flags.size() <= kListSkillHelpFlag || !flags[kListSkillHelpFlag]) return;
  CDXHelpShow help;
  help.Create(kListSkillHelpKind, this, 0, 0);
  help.DoModal();
  flags[kListSkillHelpFlag] = 0;
}

// Only entries whose state changed since the last Draw get a new button, colours and enabled
// state. The chosen and own-work kinds have their own pictures; the remaining states share the
// ordinary one and differ by being disabled or not.
void C_Regulate_ListSkill_UI::DrawSkillButtons() {
  std::size_t entry = 0;
  for (int g = 0; g < kGroups; ++g)
    for (std::size_t j = 0; j < m_aState[g].size(); ++j, ++entry) {
      const int state = StateOf(m_aState[g][j]);
      if (state == StateOf(m_aShownState[g][j]) || entry >= m_apShown.size()) continue;
      SetStateOf(m_aShownState[g][j], state);
      const int kind = state == SKILL_CHOSEN ? 1 : state == SKILL_OWN_WORK ? 2 : 0;
      C_DXButton* b = m_apButton[kind][entry];
      m_apShown[entry] = b;
      const COLORREF normal = state == SKILL_CHOSEN ? kListSkillChosenCaption : kListSkillCaption;
      b->SetTextColors(normal, 0, normal, 0, normal, 0, kListSkillCaption, 0);
      b->SetState(state == SKILL_BLOCKED || state >= SKILL_UNKNOWN ? C_DXButton::STATE_DISABLED
                                                                   : C_DXButton::STATE_NORMAL);
    }
  for (std::size_t e = 0; e < m_apShown.size(); ++e) {
    const POINT at = EntryPosition(static_cast<int>(e));
    m_apShown[e]->MoveTo(at.x, at.y, FALSE);
    m_apShown[e]->Draw();
  }
}

int C_Regulate_ListSkill_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_btnClose.Draw();
  DrawSkillButtons();
  for (C_DXStaticText* t : {&m_txtDescription, &m_txtPlayer, &m_txtWork, &m_txtName, &m_txtTeacher, &m_txtStatus,
                            &m_txtSlotTotal})
    t->Draw();
  return 1;
}

// The player's works (jobs) and work skills: taking up a work, its level, title and
// pictures, the skills in effect, the deck limit and the special works.
#include <algorithm>

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "platform/Rand.h"

namespace {

// The card given the first time a work is taken up.
struct WorkCard {
  int work, card;
};
constexpr WorkCard kWorkCards[] = {{1, 21}, {2, 15},  {3, 22},  {6, 33}, {8, 12},  {9, 7},   {10, 17}, {11, 14},
                                   {15, 4}, {17, 20}, {18, 37}, {19, 3}, {20, 16}, {21, 13}, {23, 38}, {25, 39}};

// The largest number of deck cards of nonzero kind, by current work (10 for others).
constexpr int kDeckLimit[] = {
    10, 11, 12, 12, 13, 13, 13, 12, 12, 12,  // works 0..9
    15, 14, 13, 16, 15, 15, 14, 15, 14, 14,  // works 10..19
    13, 13, 13, 16, 17, 17, 15, 18, 18, 18,  // works 20..29
    18, 13, 13, 14, 16,                      // works 30..34
};

// Gives -1 for a work without a card, which ChangeWork takes as nothing to add.
int WorkCardOf(int work) {
  for (const auto& wc : kWorkCards)
    if (wc.work == work) return wc.card;
  return -1;
}

bool InWorkTable(int work) { return work >= 0 && static_cast<std::size_t>(work) < g_ZR5Data.m_apWork.size(); }

const CWorkSkillInfor* SkillRecord(int skill) {
  if (skill < 0 || static_cast<std::size_t>(skill) >= g_ZR5Data.m_apWorkSkill.size()) return nullptr;
  return g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)].get();
}

}  // namespace

// The index must lie in both the record table and the player's own work list. After a non-null
// result, callers therefore index m_apWorkData with m_nIndex without another check.
const CWorkInfor* CMainNpcData::CurrentWork() const {
  if (!InWorkTable(m_nIndex) || static_cast<std::size_t>(m_nIndex) >= m_apWorkData.size()) return nullptr;
  return g_ZR5Data.m_apWork[static_cast<std::size_t>(m_nIndex)].get();
}

int CMainNpcData::SetWorkEnabled(int work, int flag) {
  if (!InWorkTable(work) || static_cast<std::size_t>(work) >= m_apWorkData.size()) return 0;
  m_apWorkData[static_cast<std::size_t>(work)]->m_bEnabled = flag;
  return 1;
}

int CMainNpcData::SetWorkLevel(int work, int level) {
  // A level above 5 is refused, while a negative one is stored as 0. For the current work,
  // UpdateWorkLooks then raises that 0 to 1.
  if (!InWorkTable(work) || static_cast<std::size_t>(work) >= m_apWorkData.size() || level > 5) return 0;
  m_apWorkData[static_cast<std::size_t>(work)]->m_byLevel = static_cast<BYTE>(std::max(level, 0));
  UpdateWorkLooks();
  return 1;
}

int CMainNpcData::GetWorkLevel(int work) const {
  // An index outside the list gives 0, the same answer as a work at level 0.
  if (work < 0 || static_cast<std::size_t>(work) >= m_apWorkData.size()) return 0;
  return m_apWorkData[static_cast<std::size_t>(work)]->m_byLevel;
}

int CMainNpcData::ChangeWork(int n) {
  if (!InWorkTable(n) || static_cast<std::size_t>(n) >= m_apWorkData.size()) return 0;
  CWorkData& work = *m_apWorkData[static_cast<std::size_t>(n)];
  // A disabled work is refused before anything is changed, so callers that force a change enable
  // it first.
  if (!work.m_bEnabled) return 0;
  const CWorkInfor& rec = *g_ZR5Data.m_apWork[static_cast<std::size_t>(n)];
  if (n >= 4 && n <= 30)
    m_astrJournal.push_back(FormatResText(LoadResString(368), {static_cast<long long>(m_nWeek), rec.m_strName}));
  m_nIndex = static_cast<SHORT>(n);
  // The level must be tested before it is raised below. Work 6 at level 0 brings card 33 and goes
  // to level 1, so taking it up again brings none.
  if (work.m_byLevel == 0)
    if (const int card = WorkCardOf(n); card >= 0) AddCardFromWork(card, 0, n);
  // Progress below level 3 is lost when a work is taken up again.
  if (work.m_byLevel < 3) work.m_byLevel = 1;
  // These works are set to 3 whatever their level was, even if it was higher.
  if (n >= 27 && n <= 35) work.m_byLevel = 3;
  // No skill stays current across a change. Skills at level 3 or more keep their kept mark and
  // level; the others start again at 1.
  for (auto& s : m_aWorkSkillData) {
    SkillCurrent(*s) = 0;
    if (s->m_byLevel < 3) {
      SkillKept(*s) = 0;
      s->m_byLevel = 1;
    }
  }
  // Runs after the loop above, which would otherwise clear these marks. The new work's skills take
  // its level, even where a skill stood higher.
  for (int id : rec.m_anWorkSkill) {
    if (id < 0 || static_cast<std::size_t>(id) >= m_aWorkSkillData.size()) continue;
    CWorkSkillData& s = *m_aWorkSkillData[static_cast<std::size_t>(id)];
    SkillCurrent(s) = SkillKept(s) = 1;
    s.m_byLevel = work.m_byLevel;
  }
  UpdateWorkLooks();
  // Comes after m_nIndex is set, because the deck limit is looked up by the current work.
  TrimDeck();
  return 1;
}

void CMainNpcData::UpdateWorkLooks() {
  const CWorkInfor* rec = CurrentWork();
  if (!rec) return;
  CWorkData& work = *m_apWorkData[static_cast<std::size_t>(m_nIndex)];
  // Level 0 would give index -1 in the title and value tables below.
  if (work.m_byLevel == 0) work.m_byLevel = 1;
  const int level = work.m_byLevel;
  // The record's three texts are the titles of work levels 1, 2 and 3.
  const std::string* titles[3] = {&rec->m_strName, &rec->m_strText1, &rec->m_strText2};
  if (level <= 3)
    m_strTitle = *titles[level - 1];
  else
    m_strTitle = m_nIndex == 2 ? LoadResString(589) : *titles[2];
  const int type = rec->m_nValue1;
  // With a type outside the table, the pictures and work texts 2 and 3 stay as they were.
  if (type >= 0 && static_cast<std::size_t>(type) < g_ZR5Data.m_apWorkType.size()) {
    const CWorkTypeInfor& t = *g_ZR5Data.m_apWorkType[static_cast<std::size_t>(type)];
    std::copy_n(t.m_astrZD, 4, m_astrStepFile);
    std::copy_n(t.m_astrDT, 4, m_astrWorkPic1);
    std::copy_n(t.m_astrTY, 6, m_astrWorkPic2);
    std::copy_n(t.m_astrYD, 10, m_astrWorkPic3);
    m_astrWorkText[2] = t.m_strName;
    m_astrWorkText[3] = t.m_strFolder;
  }
  m_astrWorkText[0] = rec->m_strText3;
  m_astrWorkText[1] = rec->m_strText4;
  // The tables are read at entries 0 to 2: level 1 gives 0, and level 5 gives min(5, 3) - 1 = 2.
  const int l = std::min(level, 3) - 1;
  m_nMaxMV = static_cast<SHORT>(rec->m_anMaxMV[l]);
  m_nWorkValue = rec->m_anWorkValue[l];
  m_bValid = 1;
}

// Runs the base calculation first, then brings the current work's skills to the work's level
// before asking for attack and defence. Without a current work it returns 0, but the base results
// and m_nExpRest (250 experience gives 50) are already updated.
int CMainNpcData::Recalc() {
  CRoleCalcData::Recalc();
  m_nExpRest = m_nExp % 100;
  const CWorkInfor* rec = CurrentWork();
  if (!rec) return 0;
  m_bValid = 1;
  CWorkData& work = *m_apWorkData[static_cast<std::size_t>(m_nIndex)];
  if (work.m_byLevel == 0) work.m_byLevel = 1;
  for (int id : rec->m_anWorkSkill) {
    if (id < 0 || static_cast<std::size_t>(id) >= m_aWorkSkillData.size()) continue;
    SkillCurrent(*m_aWorkSkillData[static_cast<std::size_t>(id)]) = 1;
    m_aWorkSkillData[static_cast<std::size_t>(id)]->m_byLevel = work.m_byLevel;
  }
  m_nMaxMV = static_cast<SHORT>(rec->m_anMaxMV[std::min<int>(work.m_byLevel, 3) - 1]);
  // Follows the new maximum, so that the current value is set again with that maximum in place.
  SetCurMV(m_nCurMV);
  m_nAttack = static_cast<SHORT>(GetAttack());
  m_nDefence = static_cast<SHORT>(GetDefence());
  UpdateWorkLooks();
  return 1;
}

int CMainNpcData::UpgradeWork() {
  const CWorkInfor* rec = CurrentWork();
  if (!rec) return 0;
  const int level = GetWorkLevel(m_nIndex);
  // An upgrade starts from level 2 at most, or from 3 in work 2, so the highest level asked for is
  // 3, or 4 in work 2.
  if (level > (m_nIndex == 2 ? 3 : 2)) return 0;
  for (int id : rec->m_anWorkSkill) {
    if (id < 0 || static_cast<std::size_t>(id) >= m_aWorkSkillData.size()) continue;
    BYTE& l = m_aWorkSkillData[static_cast<std::size_t>(id)]->m_byLevel;
    // Stops at 255, where a BYTE would wrap round to 0.
    if (l < 255) ++l;
  }
  return SetCurrentWorkLevel(level + 1);
}

int CMainNpcData::CanUpgradeWork() {
  const CWorkInfor* rec = CurrentWork();
  // UpgradeWork does not make these checks itself; a caller that wants the requirements met has to
  // ask here first.
  if (!rec || m_nIndex <= 2) return 0;
  const int level = GetWorkLevel(m_nIndex);
  if (level != 1 && level != 2) return 0;
  // The order must match the columns of m_anRequire.
  const int have[5] = {m_nReputation, m_nStamina, m_nIntelligence, m_nCharm, m_nMoney};
  for (int i = 0; i < 5; ++i) {
    // The row is the present level, so going from 1 to 2 reads row 1. A need of 0 means no
    // requirement, and money is compared but not spent.
    const int need = rec->m_anRequire[level][i];
    if (need != 0 && have[i] < need) return 0;
  }
  return 1;
}

int CMainNpcData::GetWorkSkillValue(int skill, int* value) {
  if (value) *value = 0;
  const CWorkSkillInfor* rec = SkillRecord(skill);
  if (!rec || static_cast<std::size_t>(skill) >= m_aWorkSkillData.size()) return 0;
  const CWorkSkillData& s = *m_aWorkSkillData[static_cast<std::size_t>(skill)];
  if (!s.m_bOwned) return 0;
  // Levels 0 and 1 both read the first value, and levels from 3 up the third.
  if (value) *value = rec->m_anValue[std::clamp(s.m_byLevel - 1, 0, 2)];
  return 1;
}

int CMainNpcData::EnterSpecialWork(int n) {
  // Going from one special work (above 30) to another keeps the ordinary work and name saved at
  // the first entry.
  if (m_nIndex <= 30) {
    m_nSavedWork = m_nIndex;
    m_strSavedName = m_strName;
  }
  m_nIndex = static_cast<SHORT>(n);
  // Works 31 to 34 have fixed names, such as 274 + 33 - 31 = 276 for work 33; another number draws
  // one of the same four at random.
  const UINT text = n >= 31 && n <= 34 ? static_cast<UINT>(274 + n - 31) : static_cast<UINT>(274 + plat::rand() % 4);
  m_strName = LoadResString(text);
  m_nCurHP = m_nMaxHP;
  // ChangeWork returns 0 for a work that is not enabled.
  SetWorkEnabled(n, 1);
  return ChangeWork(n);
}

int CMainNpcData::LeaveSpecialWork() {
  if (m_nSavedWork < 0 || m_nSavedWork > 30) return 0;
  // The special work's first skill goes back to the first work that teaches it.
  if (const CWorkInfor* rec = CurrentWork()) {
    const int s = rec->m_anWorkSkill[0];
    if (s >= 0 && static_cast<std::size_t>(s) < m_aWorkSkillData.size()) {
      CWorkSkillData& skill = *m_aWorkSkillData[static_cast<std::size_t>(s)];
      skill.m_byLevel = 0;
      SkillKept(skill) = SkillCurrent(skill) = 0;
      for (std::size_t w = 0; w < g_ZR5Data.m_apWork.size(); ++w) {
        const int* ids = g_ZR5Data.m_apWork[w]->m_anWorkSkill;
        if (std::find(ids, ids + 3, s) == ids + 3) continue;
        const int level = GetWorkLevel(static_cast<int>(w));
        skill.m_byLevel = static_cast<BYTE>(level);
        // The skill stays kept if that first work is the one being returned to, or if its level is
        // at least 3.
        SkillKept(skill) = static_cast<int>(w) == m_nSavedWork || level >= 3 ? 1 : 0;
        break;
      }
    }
  }
  // Held in a local because the member is cleared before the change; the -1 makes a second call
  // return 0.
  const int work = m_nSavedWork;
  m_nIndex = static_cast<SHORT>(work);
  m_nSavedWork = -1;
  if (m_strSavedName != m_strName) std::swap(m_strSavedName, m_strName);
  SetWorkEnabled(work, 1);
  // The return counts as taking the work up again: a work left at level 2 comes back at 1.
  return ChangeWork(work);
}

int CMainNpcData::GetDeckLimit(int* limit) const {
  const int l = m_nIndex >= 0 && m_nIndex < static_cast<int>(std::size(kDeckLimit)) ? kDeckLimit[m_nIndex] : 10;
  if (limit) *limit = l;
  return l;
}

void CMainNpcData::TrimDeck() {
  // Collected first, since erasing while walking the deck would invalidate the loop's iterators.
  // Cards of kind 0 and numbers outside m_aCard do not count towards the limit and are not
  // removed.
  std::vector<WORD> listed;
  for (WORD d : m_aDeck)
    if (d < m_aCard.size() && m_aCard[d].GetKind() != 0) listed.push_back(d);
  const std::size_t limit = static_cast<std::size_t>(GetDeckLimit());
  // The list is in deck order, so with a limit of 13 and 15 listed cards, entries 13 and 14 are
  // taken out.
  for (std::size_t i = limit; i < listed.size(); ++i) {
    auto it = std::find(m_aDeck.begin(), m_aDeck.end(), listed[i]);
    if (it != m_aDeck.end()) m_aDeck.erase(it);
  }
}

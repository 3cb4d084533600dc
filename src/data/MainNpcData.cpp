/*
 * Keeps the player's state (attributes, cards, unit bags, spirits, people, works, shops and event
 * pools) and sets it up again for a new game or a new loop. Reset runs ResetPlayer and, when that
 * succeeds, ResetWorld. Both take their sizes from the global game tables, which must be loaded
 * before. The deck and the pools hold positions in other lists, not the things themselves, so they
 * have to change together with those lists. SwapState exchanges the state of two objects member by
 * member.
 */
#include "data/MainNpcData.h"

#include <algorithm>

#include "data/LanguageText.h"
#include "data/EventTables.h"
#include "data/QuestionBank.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "platform/Files.h"
#include "platform/Rand.h"

CMainNpcData g_MainNpc;
int g_bNewLoop = 0;
int g_bPassingGrid = 0;

namespace {

constexpr const char* kDefaultStepFile = "Data\\Flic\\Step.flc";

// One shop row of a new game: the items (the last plus r, r = rand() mod 3) and percents.
struct ShopRow {
  int count;
  int firstItem;    // items firstItem .. firstItem + count - 2, then the last
  int lastItem;     // plus r
  int percent[10];  // the last of rows 0 and 1 depends on r
};
// The rows give count - 1 items in sequence and one last item that varies: row 0 sells 20 to 25
// and then 26, 27 or 28.
constexpr ShopRow kShopRows[CMainNpcData::SHOP_ROWS] = {
    {7, 20, 26, {20, 25, 25, 10, 5, 5, 4}},
    {7, 20, 26, {20, 25, 25, 10, 5, 5, 4}},
    {10, 22, 31, {4, 4, 10, 14, 15, 15, 10, 10, 6, 4}},
    {9, 25, 33, {5, 5, 10, 15, 15, 15, 10, 10, 5}},
    {8, 27, 34, {8, 8, 10, 15, 15, 15, 15, 8}},
    {9, 27, 35, {6, 6, 6, 10, 13, 14, 14, 10, 7}},
};

// The positions 0 to size - 1 of a table, which is a full pool: a table of three records gives 0,
// 1, 2.
template <class T>
std::vector<int> Indices(const T& table) {
  std::vector<int> v(table.size());
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i);
  return v;
}

}  // namespace

CMainNpcData::CMainNpcData() { InitMembers(); }

CMainNpcData::CMainNpcData(NoSlotDraw t) : CRoleCalcData(t) { InitMembers(); }

// Shared by both constructors, so the two start from the same values.
void CMainNpcData::InitMembers() {
  m_bLevelFromExp = 1;
  m_nIndex = 0;
  m_nLevel = 0;
  m_nMaxHP = m_nCurHP = 100;
  for (auto& f : m_astrStepFile) f = kDefaultStepFile;
  // Tool kinds start at 0, so an unused entry needs -1 to match none of them.
  for (auto& e : m_aBag[BAG_TOOL].m_aEntry) e.m_nId = -1;
  for (auto& row : m_anShopRate) std::fill(std::begin(row), std::end(row), 100);
}

CMainNpcData::~CMainNpcData() = default;

// The reset puts m_nIndex to 0, so it has to come before the base Create receives the index. The
// third argument is ignored and 1 is passed on in its place.
int CMainNpcData::Create(SHORT index, SHORT value, BYTE) {
  Reset(0);
  return CNPCBaseData::Create(index, value, 1);
}

int CMainNpcData::GetAttack() {
  const int base = CRoleCalcData::GetAttack();
  // The bonus is a fraction of the base: 200 with a bonus of 0.25 gives 250. What remains behind
  // the point is cut off, and the result is also left in m_nAttack.
  m_nAttack = static_cast<SHORT>(static_cast<int>((1.0f + GetAttackBonus()) * static_cast<float>(base)));
  return m_nAttack;
}

int CMainNpcData::GetDefence() {
  const int base = CRoleCalcData::GetDefence();
  // Worked out like the attack, from the base value again at each call, so the bonus does not pile
  // up.
  m_nDefence = static_cast<SHORT>(static_cast<int>((1.0f + GetDefenceBonus()) * static_cast<float>(base)));
  return m_nDefence;
}

// Raises the level n times, each gain worked out from the values the step before left: 100 maximum
// HP becomes 132 (100 / 50 + 30 more), then 164. At MAX_LEVEL the level stays while the other
// gains still apply. The HP are full afterwards; an n of 0 or less changes nothing and returns 0.
int CMainNpcData::LevelUp(int n) {
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    m_nLevel = static_cast<SHORT>(std::min(m_nLevel + 1, MAX_LEVEL));
    m_nMaxHP += m_nMaxHP / 50 + 30;
    AddIntelligence(m_nIntelligence / 100 + 15);
    AddStamina(m_nStamina / 100 + 15);
    AddCharm(m_nCharm / 100 + 15);
    AddReputation(m_nReputation / 100 + 15);
  }
  m_nCurHP = m_nMaxHP;
  return 1;
}

// ---------------------------------------------------------------------------
// Cards

CCardCalcData* CMainNpcData::FindCard(int index) {
  // An index outside the card table is refused before the search. The pointer returned leads into
  // m_aCard, so it must not be kept over a change that makes the list grow.
  if (!InCardTable(index)) return nullptr;
  for (auto& c : m_aCard)
    if (c.GetCardIndex() == index) return &c;
  return nullptr;
}

int CMainNpcData::HasCard(int index) { return FindCard(index) ? 1 : 0; }

int CMainNpcData::HasCardAtLevel(int stage, int level) {
  for (const auto& c : m_aCard)
    if (c.GetStage() == stage && c.GetLevel() == level) return 1;
  return 0;
}

CCardCalcData* CMainNpcData::AddCard(int index, int exp, BOOL show) { return AddCardShown(index, exp, show, -1); }

CCardCalcData* CMainNpcData::AddCardAtLevel(int index, int stage, int level, BOOL show) {
  // A level counts 100 experience and a stage 9900: stage 1 at level 5 asks for 9900 + 500 =
  // 10400.
  return AddCard(index, stage * 9900 + level * 100, show);
}

CCardCalcData* CMainNpcData::AddCardCopy(const CCardCalcData* card, BOOL show) {
  if (!card) return nullptr;
  return AddCard(card->GetCardIndex(), card->GetExp(), show);
}

CCardCalcData* CMainNpcData::AddCardFromWork(int index, int exp, int work) {
  // -1 would mean a plain AddCard, so a negative work goes on as -2. That gives no message, but
  // the card screens still appear for a new or mixed card.
  return AddCardShown(index, exp, TRUE, work < 0 ? -2 : work);
}

void CMainNpcData::GiveStartingCards() {
  m_aCard.assign(3, CCardCalcData());
  const int cards[3] = {1, 6, 22};
  for (int i = 0; i < 3; ++i) m_aCard[static_cast<std::size_t>(i)].SetCard(cards[i], 0);
  // The deck holds positions in m_aCard, not card numbers: 0, 1, 2 stand for cards 1, 6 and 22.
  m_aDeck = {0, 1, 2};
  for (int i = 0; i < FIGHT_SLOTS; ++i) m_anFightSlot[i] = i;
}

// Keeps the deck in step with m_aCard when the card at pos is taken out: with pos 1 a deck of 0,
// 2, 3 becomes 0, 1, 2. An entry equal to pos is left as it is, so the caller has to deal with it.
void CMainNpcData::LowerDeckAfter(int pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= m_aCard.size()) return;
  for (WORD& d : m_aDeck)
    if (d > pos) --d;
}

// The same shift for a list of the caller's, without a range check on the value.
void CMainNpcData::LowerValuesAfter(int value, std::vector<int>& values) {
  for (int& v : values)
    if (v > value) --v;
}

// Takes one piece of the unit away, from the first of the two bags that has it. False means that
// the number is not in the unit table or that neither bag holds a piece.
bool CMainNpcData::RemoveUnit(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= g_ZR5Data.m_apUint.size()) return false;
  for (int b : {BAG_KIND0, BAG_KIND1}) {
    CUnitBag& bag = m_aBag[b];
    // The clamp keeps the walk inside the entry array whatever the stored count says.
    const int used = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
    for (int i = 0; i < used; ++i) {
      CUnitEntry& e = bag.m_aEntry[i];
      if (e.m_nId != id || e.m_nCount <= 0) continue;
      if (--e.m_nCount == 0) {
        // The last used entry fills the gap, so the used entries stay together at the front but
        // change their order. With three entries, using up the first moves the third into its
        // place and leaves a count of 2. If the emptied entry is the last one, it is copied onto
        // itself and then blanked.
        e = bag.m_aEntry[used - 1];
        bag.m_aEntry[used - 1] = CUnitEntry{-1, 0, 0};
        bag.m_nCount = used - 1;
      }
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Spirits

int CMainNpcData::HasSpirit(int type) const {
  for (const auto& p : m_aPriest)
    if (p.m_nType == type) return 1;
  return 0;
}

// Runs one turn for the spirits held: an effect not yet started is called with 1, then the turns
// left go down. A spirit added with 5 turns leaves during the fifth call, when RemoveSpirit calls
// its effect with 0.
void CMainNpcData::RunSpiritTurn() {
  for (std::size_t i = 0; i < m_aPriest.size(); ++i) {
    const int type = m_aPriest[i].m_nType;
    if (!m_aPriest[i].m_bStarted) {
      if (m_aPriest[i].m_pfnEffect) m_aPriest[i].m_pfnEffect(1);
      // The money spirits act every turn, so they never count as started.
      if (type != 3 && type != 4) m_aPriest[i].m_bStarted = 1;
    }
    const int before = m_aPriest[i].m_nTurns--;
    if (before <= 1) {
      // The removal goes through the global player, whichever object runs the turn. It erases from
      // the list being walked, so the loop ends here and the spirits behind it keep their turns
      // for this call.
      g_MainNpc.RemoveSpirit(type);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// People

int CMainNpcData::HasPeople(int id) const {
  return std::find(m_aPeople.begin(), m_aPeople.end(), id) != m_aPeople.end() ? 1 : 0;
}

void CMainNpcData::GetPeopleList(std::vector<int>& out) const {
  // Appends to what the caller's list already holds.
  out.insert(out.end(), m_aPeople.begin(), m_aPeople.end());
}

// Looks in the names last gathered by UpdatePeopleNames, so a person added since then gives an
// empty text.
std::string CMainNpcData::GetPeopleName(int id) const {
  for (const auto& p : m_aPeopleName)
    if (p.m_nId == id) return p.m_strName;
  return {};
}

void CMainNpcData::UpdatePeopleNames() {
  // Rebuilt from m_aPeople as a whole; call it after that list changes.
  m_aPeopleName.clear();
  for (int id : m_aPeople) m_aPeopleName.push_back({id, g_AllEventPool.m_PhoneBook.FindText(id, 2), 2});
}

int CMainNpcData::IsInGirlList(int id) const {
  return std::find(m_aGirl.begin(), m_aGirl.end(), id) != m_aGirl.end() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Reset

void CMainNpcData::Reset(int newLoop) {
  // Without a work table ResetPlayer gives false, and the opponents and the story are then left as
  // they were.
  if (ResetPlayer(newLoop)) ResetWorld(newLoop);
}

// Sets the player up for a new loop (f is 1), which carries over part of the old strength, or for
// a new game (f is 0). When it returns false it has stopped halfway: the attributes and skills are
// reset, the works, cards, bags and pools are not.
bool CMainNpcData::ResetPlayer(int f) {
  m_bValid = 1;
  m_nNetWins = m_nNetLosses = 0;
  m_wSpiritsGained = 0;
  m_nStoredValue = 0;
  m_nIndex = 0;
  m_nLevel = 0;
  m_nWeek = 13;
  m_nExpRest = 0;
  m_nExp = 0;
  m_nCurMV = 0;
  m_nThrowSteps = 0;
  m_nSavedWork = -1;
  for (int i = 0; i < 4; ++i) m_anGirlId[i] = 22 + i;

  if (f == 1) {
    // A part of each old value plus a fixed amount: 5000 maximum HP become 700, an attribute of
    // 400 becomes 200, and 50000 money become 3000.
    m_nMaxHP = m_nCurHP = m_nMaxHP / 10 + 200;
    m_nReputation = m_nReputation / 4 + 100;
    m_nStamina = m_nStamina / 4 + 100;
    m_nIntelligence = m_nIntelligence / 4 + 100;
    m_nCharm = m_nCharm / 4 + 100;
    m_nMoney = m_nMoney / 50 + 2000;
    ++m_nLoopCount;
    g_bNewLoop = 1;
  } else {
    m_strName = LoadResString(16);
    std::fill(std::begin(m_abFirstVisit), std::end(m_abFirstVisit), 1);
    m_aStartFlag = {1, 1, 1};
    m_bShowWelcome = m_bShowHelp = 1;
    m_nMaxHP = m_nCurHP = 100;
    m_nReputation = m_nIntelligence = m_nStamina = m_nCharm = 100;
    m_nMoney = 1000;
  }

  m_nExtraParam = 0;
  std::fill(std::begin(m_anAffection), std::end(m_anAffection), 0);
  m_nCurNpc = 0;
  m_strNpcText.clear();
  m_nCurGridType = -1;
  m_nBout = 0;

  m_aWorkSkillData.resize(g_ZR5Data.m_apWorkSkill.size());
  for (auto& s : m_aWorkSkillData) {
    if (!s) s = std::make_unique<CWorkSkillData>();
    SkillCurrent(*s) = 0;
    // In a new loop a skill of level 2 or more keeps its level and its kept value; the others
    // start at nothing.
    if (f == 0 || s->m_byLevel < 2) {
      s->m_byLevel = 0;
      SkillKept(*s) = 0;
    }
  }
  if (m_aWorkSkillData.size() > 2)
    for (int i = 0; i < 2; ++i) {
      // The first two skills begin at level 1 in either case, even if a higher level was just
      // carried over.
      SkillCurrent(*m_aWorkSkillData[i]) = SkillKept(*m_aWorkSkillData[i]) = 1;
      m_aWorkSkillData[i]->m_byLevel = 1;
    }

  // Work 0 is set without a further check below, so an empty table has to stop the reset here.
  if (g_ZR5Data.m_apWork.empty()) {
    WriteRunLogLine("CMainNpcData::Reset()::g_ZR5Data.m_apWork.size() == 0!");
    return false;
  }

  m_apWorkData.resize(g_ZR5Data.m_apWork.size());
  for (std::size_t i = 0; i < m_apWorkData.size(); ++i) {
    auto& w = m_apWorkData[i];
    if (!w) w = std::make_unique<CWorkData>();
    // From work 3 on, a work that reached level 3 goes into the new loop with its level and its
    // enabled flag. Works 0 to 2 start again in both cases.
    if (f == 1 && i >= 3 && w->m_byLevel >= 3) continue;
    w->m_byLevel = 0;
    w->m_bEnabled = g_ZR5Data.m_apWork[i]->m_bLocked ? 0 : 1;
  }
  m_apWorkData[0]->m_byLevel = 1;

  if (f == 0) {
    GiveStartingCards();
  } else {
    // At most ten deck cards of a nonzero kind go into the new loop: the last ones leave.
    const auto nonzero = [this](WORD d) { return d < m_aCard.size() && m_aCard[d].GetKind() != 0; };
    auto count = std::count_if(m_aDeck.begin(), m_aDeck.end(), nonzero);
    // Walking from the end means that an erase moves only entries already seen. With 13 such cards
    // in the deck the last three go, and cards of kind 0 stay wherever they are.
    for (std::size_t j = m_aDeck.size(); count > 10 && j-- > 0;)
      if (nonzero(m_aDeck[j])) {
        m_aDeck.erase(m_aDeck.begin() + static_cast<std::ptrdiff_t>(j));
        --count;
      }
    // The deck may be shorter now: with 11 cards left, a slot of 14 becomes 11.
    for (int& slot : m_anFightSlot) slot = std::min(slot, static_cast<int>(m_aDeck.size()));
  }

  m_astrJournal.clear();
  // The bags are emptied before the starting units go in: unit 20 ten times, and in a new loop
  // units 21 to 24 once each.
  for (int b : {BAG_KIND0, BAG_KIND1, BAG_KIND3}) m_aBag[b] = CUnitBag();
  m_aBag[BAG_TOOL] = CUnitBag();
  for (auto& e : m_aBag[BAG_TOOL].m_aEntry) e.m_nId = -1;
  for (int i = 0; i < 10; ++i) AddUnit(20);
  if (f == 1)
    for (int id = 21; id <= 24; ++id) AddUnit(id);

  m_nPieceSquare = -1;
  m_nPieceState = -1;
  m_pActiveSpirit = nullptr;
  m_nSpiritValue = 0;

  m_aPeople.clear();
  m_fAttackMod = m_fDefenceMod = 0.0f;
  m_fAffectionRate = 1.0f;
  Recalc();
  m_strCurPassName.clear();
  std::fill(std::begin(m_anExploreCount), std::end(m_anExploreCount), 0);
  m_nSpiritVisits = 0;

  ResetPools();
  ResetShops();

  // The spirits go without RemoveSpirit, so nothing is shown and no effect is called with 0.
  m_aPriest.clear();
  m_nThiefCount = m_nHomeValue = 0;
  std::fill(std::begin(m_anSavedValue), std::end(m_anSavedValue), 0);
  m_strLetter.clear();
  // Loads only while all the lists are empty. Later resets keep the lists, so their states have to
  // be cleared separately below.
  LoadReplayEvents();
  for (auto& list : m_aReplayEvent)
    for (auto& e : list) e.m_nState = 0;
  // Replaces the full work-event pool just made by ResetPools. It reads the levels in
  // m_apWorkData, so it has to follow the reset of the works.
  RebuildWorkEventPool();
  return true;
}

// Each pool gets every position of its table as the table stands now; a table that changes later
// needs its pool filled again.
void CMainNpcData::ResetPools() {
  m_aQuesBPool = Indices(g_apQuesBData);
  m_aQuesCPool = Indices(g_apQuesCData);
  m_aExplorePool = Indices(g_apMonsterExplore);
  m_aWorkEventPool = Indices(g_apWorkEvent);
}

void CMainNpcData::ResetShops() {
  for (int row = 0; row < SHOP_ROWS; ++row) {
    // Both arrays are cleared over their full length, so places behind a row's count hold item 0
    // at 100.
    std::fill(std::begin(m_anShopItem[row]), std::end(m_anShopItem[row]), 0);
    std::fill(std::begin(m_anShopRate[row]), std::end(m_anShopRate[row]), 100);
  }
  for (int row = 0; row < SHOP_ROWS; ++row) {
    const ShopRow& s = kShopRows[row];
    const int r = plat::rand() % 3;
    m_anShopItemCount[row] = s.count;
    for (int i = 0; i < s.count - 1; ++i) m_anShopItem[row][i] = s.firstItem + i;
    m_anShopItem[row][s.count - 1] = s.lastItem + r;
    for (int i = 0; i < s.count; ++i) m_anShopRate[row][i] = s.percent[i];
    // In the first two rows the last percent follows the item drawn. In row 0 an r of 1 gives item
    // 27 at 4, an r of 2 gives item 28 at 3.
    if (row < 2) m_anShopRate[row][s.count - 1] = r == 2 ? 3 : 4;
  }
}

void CMainNpcData::RebuildWorkEventPool() {
  m_aWorkEventPool.clear();
  for (std::size_t i = 0; i < g_apWorkEvent.size(); ++i) {
    const int work = g_apWorkEvent[i]->m_nWorkUnlocked;
    // An event whose work number is negative or outside either list never enters the pool.
    if (work < 0 || static_cast<std::size_t>(work) >= g_ZR5Data.m_apWork.size() ||
        static_cast<std::size_t>(work) >= m_apWorkData.size())
      continue;
    const CWorkData& w = *m_apWorkData[static_cast<std::size_t>(work)];
    // An event stays available until the work it unlocks is enabled and has reached level 3.
    if (!w.m_bEnabled || w.m_byLevel < 3) m_aWorkEventPool.push_back(static_cast<int>(i));
  }
}

// ---------------------------------------------------------------------------
// Parameters

int* CMainNpcData::GetParam(int code) {
  // Gives the address of the member itself, so a caller that writes through it changes the player
  // at once. An unknown code gives null, which callers have to check for.
  switch (code) {
    case PARAM_REPUTATION:
      return &m_nReputation;
    case PARAM_INTELLIGENCE:
      return &m_nIntelligence;
    case PARAM_STAMINA:
      return &m_nStamina;
    case PARAM_CHARM:
      return &m_nCharm;
    case PARAM_MONEY:
      return &m_nMoney;
    // The affections are kept for persons 22, 25, 23, 24 in this order.
    case PARAM_AFFECTION_A:
      return &m_anAffection[0];
    case PARAM_AFFECTION_B:
      return &m_anAffection[3];
    case PARAM_AFFECTION_C:
      return &m_anAffection[2];
    case PARAM_AFFECTION_D:
      return &m_anAffection[1];
    case PARAM_EXTRA:
      return &m_nExtraParam;
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// A load's exchange

// Every member of the three classes but the replay pools' loaded events. A member
// added to any of them must be added here too.
void CMainNpcData::SwapState(CMainNpcData& o) {
  // The references narrow both objects to their base part, so these three copies exchange that
  // part alone. The members of the derived classes follow one by one.
  CNPCBaseData& mine = *this;
  CNPCBaseData& theirs = o;
  const CNPCBaseData base = mine;
  mine = theirs;
  theirs = base;

  using std::swap;
  swap(m_anFightSlot, o.m_anFightSlot);
  // The card lists trade their storage, so a card pointer taken before the swap leads into the
  // other object afterwards.
  swap(m_aCard, o.m_aCard);
  swap(m_aDeck, o.m_aDeck);
  swap(m_aWorkSkillData, o.m_aWorkSkillData);
  swap(m_aBag, o.m_aBag);
  // Only the contents trade places. AddCardShown compares with the address of the object's own
  // empty card, and that address stays.
  swap(m_EmptyCard, o.m_EmptyCard);
  swap(m_nReputation, o.m_nReputation);
  swap(m_nIntelligence, o.m_nIntelligence);
  swap(m_nStamina, o.m_nStamina);
  swap(m_nCharm, o.m_nCharm);
  swap(m_nMoney, o.m_nMoney);

  swap(m_aPeopleName, o.m_aPeopleName);
  swap(m_anGirlId, o.m_anGirlId);
  swap(m_aPeople, o.m_aPeople);
  swap(m_aGirl, o.m_aGirl);
  swap(m_nThrowSteps, o.m_nThrowSteps);
  swap(m_pActiveSpirit, o.m_pActiveSpirit);
  swap(m_nSpiritValue, o.m_nSpiritValue);
  swap(m_nSavedWork, o.m_nSavedWork);
  swap(m_strTitle, o.m_strTitle);
  swap(m_nWorkValue, o.m_nWorkValue);
  swap(m_astrStepFile, o.m_astrStepFile);
  swap(m_astrWorkPic1, o.m_astrWorkPic1);
  swap(m_astrWorkPic2, o.m_astrWorkPic2);
  swap(m_astrWorkPic3, o.m_astrWorkPic3);
  swap(m_astrWorkText, o.m_astrWorkText);
  swap(m_nNetWins, o.m_nNetWins);
  swap(m_nNetLosses, o.m_nNetLosses);
  swap(m_nSpiritVisits, o.m_nSpiritVisits);
  swap(m_anExploreCount, o.m_anExploreCount);
  swap(m_nWeek, o.m_nWeek);
  swap(m_nPassType, o.m_nPassType);
  swap(m_strCurPassName, o.m_strCurPassName);
  swap(m_nExpRest, o.m_nExpRest);
  swap(m_nExtraParam, o.m_nExtraParam);
  swap(m_astrJournal, o.m_astrJournal);
  swap(m_astrNote, o.m_astrNote);
  swap(m_anAffection, o.m_anAffection);
  swap(m_nCurNpc, o.m_nCurNpc);
  swap(m_strNpcText, o.m_strNpcText);
  swap(m_nCurGridType, o.m_nCurGridType);
  swap(m_nBout, o.m_nBout);
  swap(m_nStoredValue, o.m_nStoredValue);
  swap(m_apWorkData, o.m_apWorkData);
  swap(m_nPieceState, o.m_nPieceState);
  swap(m_nPieceSquare, o.m_nPieceSquare);
  swap(m_strMusic, o.m_strMusic);
  swap(m_nFurther1, o.m_nFurther1);
  swap(m_nFurther2, o.m_nFurther2);
  swap(m_aPriest, o.m_aPriest);
  swap(m_fAttackMod, o.m_fAttackMod);
  swap(m_fDefenceMod, o.m_fDefenceMod);
  swap(m_fAffectionRate, o.m_fAffectionRate);
  swap(m_wSpiritsGained, o.m_wSpiritsGained);
  swap(m_anSavedValue, o.m_anSavedValue);
  swap(m_nLastBoss, o.m_nLastBoss);
  swap(m_nLastBossResult, o.m_nLastBossResult);
  swap(m_aQuesBPool, o.m_aQuesBPool);
  swap(m_aQuesCPool, o.m_aQuesCPool);
  swap(m_aExplorePool, o.m_aExplorePool);
  swap(m_aWorkEventPool, o.m_aWorkEventPool);
  swap(m_anShopItem, o.m_anShopItem);
  swap(m_anShopRate, o.m_anShopRate);
  swap(m_anShopItemCount, o.m_anShopItemCount);
  swap(m_strSavedName, o.m_strSavedName);
  swap(m_strLetter, o.m_strLetter);
  swap(m_nThiefCount, o.m_nThiefCount);
  swap(m_nHomeValue, o.m_nHomeValue);
  swap(m_abFirstVisit, o.m_abFirstVisit);
  swap(m_aStartFlag, o.m_aStartFlag);
  swap(m_bShowWelcome, o.m_bShowWelcome);
  swap(m_bShowHelp, o.m_bShowHelp);
  swap(m_nLoopCount, o.m_nLoopCount);
  swap(m_aReplayEvent, o.m_aReplayEvent);
}

/*
 * Turns experience into a level and the level and attributes into attack and defence, and keeps
 * the owned cards, the deck and the fight slots consistent as cards come and go. Slots hold deck
 * positions and deck entries hold card list positions, so a fight card is reached in two steps,
 * and a position past either list yields the shared empty card. AddExp ends in Recalc, which
 * derives the level again from the experience and then the two fight values.
 */
#include "data/RoleCalcData.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/ZR5Data.h"
#include "platform/Rand.h"

namespace {

constexpr int kMaxAttribute = 9999;
constexpr int kMaxMoney = 9999999;
constexpr int kMaxHP = 9999;

// Experience of every level while it fits an int: entry n is the sum of steps 0..n-1.
const std::vector<int>& ExpTable() {
  static const std::vector<int> table = [] {
    std::vector<int> t{0};
    long long sum = 0;
    int step = 12;
    for (int i = 0;; ++i) {
      // The step for i = 1 is 0 + 1.8 + 12 + 12, cut to 25, and for i = 2 it is 40, so the table
      // starts 0, 12, 37, 77.
      if (i > 0) step = static_cast<int>(step / 100 + 1.8 * i + step + 12);
      sum += step;
      if (sum > 0x7FFFFFFF) break;
      t.push_back(static_cast<int>(sum));
    }
    return t;
  }();
  return table;
}

int Clamp(long long v, int hi) { return static_cast<int>(std::clamp<long long>(v, 0, hi)); }

}  // namespace

CRoleCalcData::CRoleCalcData() { DrawSlots(30, 0); }
// Leaves all five slots at 0 until they are read.
CRoleCalcData::CRoleCalcData(NoSlotDraw) {}

// n must be at least FIGHT_SLOTS, or the search for an unused value never ends. The dropped draws
// come once per slot, not again when a duplicate is redrawn.
void CRoleCalcData::DrawSlots(int n, int discard) {
  for (int i = 0; i < FIGHT_SLOTS; ++i) {
    for (int d = 0; d < discard; ++d) plat::rand();
    int v;
    do {
      v = plat::rand() % n;
    } while (std::find(m_anFightSlot, m_anFightSlot + i, v) != m_anFightSlot + i);
    m_anFightSlot[i] = v;
  }
}

// The range is wider than a small deck, so some slots can point past it and stay empty: 10 cards
// give positions 0 to 19, 5 cards give 0 to 14.
void CRoleCalcData::ShuffleSlots() { DrawSlots(std::clamp(static_cast<int>(m_aDeck.size()) * 2, 15, 30), 1); }

int CRoleCalcData::GetExpForLevel(int level) {
  const auto& t = ExpTable();
  if (level <= 0) return 0;
  return t[std::min<std::size_t>(static_cast<std::size_t>(level), t.size() - 1)];
}

int CRoleCalcData::GetLevelForExp(int exp) const {
  if (exp < 0) exp = m_nExp;
  const auto& t = ExpTable();
  // The first entry above exp lies one past the level reached: 36 gives level 1, 37 gives level 2.
  // The max covers a negative stored experience.
  return std::max(static_cast<int>(std::upper_bound(t.begin(), t.end(), exp) - t.begin()) - 1, 0);
}

int CRoleCalcData::GetAttack() {
  const int a = (m_nStamina + m_nIntelligence - 200) / 2;
  // At level 10 with stamina and intelligence both 200, a is 100 and attack is 10 + 15 + 10 = 35;
  // a skill value of 20 then adds 7. The test on a keeps negative values out of the square root.
  int attack = m_nLevel + 15 + (a > 0 ? static_cast<int>(std::sqrt(a)) : 0);
  int v = 0;
  // The skill value comes from the editor tables: computed wide so that no table
  // value can overflow it.
  if (GetWorkSkillValue(15, &v)) attack += static_cast<int>(static_cast<long long>(attack) * v / 100);
  m_nAttack = static_cast<SHORT>(attack);
  return m_nAttack;
}

int CRoleCalcData::GetDefence() {
  const int a = (m_nCharm + m_nReputation - 200) / 2;
  m_nDefence = static_cast<SHORT>(m_nLevel + 15 + (a > 0 ? static_cast<int>(std::sqrt(a)) : 0));
  return m_nDefence;
}

int CRoleCalcData::Recalc() {
  m_EmptyCard.SetCard(0, 0);
  SetAttributes(m_nReputation, m_nIntelligence, m_nStamina, m_nCharm, m_nMoney);
  // The level must be set before GetDefence and GetAttack, since both add it.
  m_nLevel = static_cast<SHORT>(std::min(GetLevelForExp(m_nExp), MAX_LEVEL));
  m_nMaxHP = std::clamp(m_nMaxHP, 0, kMaxHP);
  GetDefence();
  GetAttack();
  return 1;
}

int CRoleCalcData::AddExp(int n) {
  m_nExp = static_cast<int>(std::clamp<long long>(static_cast<long long>(m_nExp) + n, INT32_MIN, INT32_MAX));
  // The experience table runs past the last level: the level-ups stop there.
  LevelUp(std::min(GetLevelForExp(m_nExp), static_cast<int>(MAX_LEVEL)) - m_nLevel);
  return Recalc();
}

int CRoleCalcData::LevelUp(int n) {
  m_nLevel = static_cast<SHORT>(m_nLevel + n);
  return 1;
}

int CRoleCalcData::CanWork() { return m_nIndex >= 27 && m_nIndex <= 30 ? 0 : 1; }

// The returned pointer goes into m_aCard, so a later add or removal can invalidate it.
CCardCalcData* CRoleCalcData::AddCard(int index, int exp) {
  if (index == 0) return &m_EmptyCard;
  CCardCalcData card;
  if (!card.SetCard(index, exp)) return &m_EmptyCard;
  auto owned = std::find_if(m_aCard.begin(), m_aCard.end(),
                            [index](const CCardCalcData& c) { return c.GetCardIndex() == index; });
  if (owned == m_aCard.end()) {
    m_aCard.push_back(card);
    return &m_aCard.back();
  }
  // One card of an index is kept: the stronger, strengthened by a fifth of the weaker.
  if (owned->GetExp() >= exp) {
    // With 500 owned and 300 added, the owned card gains 300 / 5 + 20 = 80. In the opposite case
    // the new card gains 80 and takes over the same list position, which keeps deck entries valid.
    owned->AddExp(exp / 5 + 20);
  } else {
    card.AddExp(owned->GetExp() / 5 + 20);
    *owned = card;
  }
  return &*owned;
}

int CRoleCalcData::RemoveCardAt(int pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= m_aCard.size()) return 0;
  // j stays put after an erase, because the next entry has moved into its place.
  for (std::size_t j = 0; j < m_aDeck.size();) {
    if (m_aDeck[j] != pos) {
      ++j;
      continue;
    }
    // A slot on the removed deck entry points past the deck; later slots move up.
    const int before = static_cast<int>(m_aDeck.size());
    for (int& slot : m_anFightSlot) {
      if (slot == static_cast<int>(j))
        slot = before;
      else if (slot > static_cast<int>(j))
        --slot;
    }
    m_aDeck.erase(m_aDeck.begin() + static_cast<std::ptrdiff_t>(j));
  }
  // Entries equal to pos are gone by now; those above it follow their cards down by one.
  for (WORD& entry : m_aDeck)
    if (entry > pos) --entry;
  m_aCard.erase(m_aCard.begin() + pos);
  return 1;
}

int CRoleCalcData::RemoveCard(int index) {
  for (std::size_t i = 0; i < m_aCard.size(); ++i)
    if (m_aCard[i].GetCardIndex() == index) return RemoveCardAt(static_cast<int>(i));
  return 0;
}

int CRoleCalcData::GetWorkSkillValue(int skill, int* value) {
  if (value) *value = 0;
  return 0;
}

int CRoleCalcData::AddUnit(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= g_ZR5Data.m_apUint.size()) return 0;
  int bagIndex;
  switch (g_ZR5Data.m_apUint[static_cast<std::size_t>(id)]->m_nKind) {
    case 0: bagIndex = BAG_KIND0; break;
    case 1: bagIndex = BAG_KIND1; break;
    case 3: bagIndex = BAG_KIND3; break;
    default: return 0;
  }
  CUnitBag& bag = m_aBag[bagIndex];
  // The clamp keeps the search inside the array whatever count the bag holds.
  const int used = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  if (used >= CUnitBag::MAX_ENTRIES) return 0;
  CUnitEntry* end = bag.m_aEntry + used;
  CUnitEntry* entry = std::find_if(bag.m_aEntry, end, [id](const CUnitEntry& e) { return e.m_nId == id; });
  if (entry != end) {
    if (entry->m_nCount >= CUnitEntry::MAX_COUNT) return 0;
    ++entry->m_nCount;
  } else {
    *end = CUnitEntry{id, 1, 0};
    bag.m_nCount = used + 1;
  }
  if (bagIndex == BAG_KIND0)
    std::stable_sort(bag.m_aEntry, bag.m_aEntry + bag.m_nCount,
                     [](const CUnitEntry& a, const CUnitEntry& b) { return a.m_nId < b.m_nId; });
  return 1;
}

CCardCalcData* CRoleCalcData::GetDeckCard(int pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= m_aDeck.size()) return &m_EmptyCard;
  const WORD card = m_aDeck[static_cast<std::size_t>(pos)];
  return card < m_aCard.size() ? &m_aCard[card] : &m_EmptyCard;
}

CCardCalcData* CRoleCalcData::GetSlotCard(int slot) {
  if (slot < 0 || slot >= FIGHT_SLOTS) return &m_EmptyCard;
  return GetDeckCard(m_anFightSlot[slot]);
}

// The 0LL makes the sum 64 bits wide, so it cannot overflow before it is limited.
void CRoleCalcData::AddReputation(int n) { m_nReputation = Clamp(0LL + m_nReputation + n, kMaxAttribute); }
void CRoleCalcData::AddIntelligence(int n) { m_nIntelligence = Clamp(0LL + m_nIntelligence + n, kMaxAttribute); }
void CRoleCalcData::AddStamina(int n) { m_nStamina = Clamp(0LL + m_nStamina + n, kMaxAttribute); }
void CRoleCalcData::AddCharm(int n) { m_nCharm = Clamp(0LL + m_nCharm + n, kMaxAttribute); }
void CRoleCalcData::SetMoney(int n) { m_nMoney = Clamp(n, kMaxMoney); }
void CRoleCalcData::AddMoney(int n) { m_nMoney = Clamp(0LL + m_nMoney + n, kMaxMoney); }

void CRoleCalcData::SetAttributes(int reputation, int intelligence, int stamina, int charm, int money) {
  // The arguments are copies, so Recalc can pass the members themselves and have them limited
  // despite this reset.
  m_nReputation = m_nIntelligence = m_nStamina = m_nCharm = m_nMoney = 0;
  AddReputation(reputation);
  AddIntelligence(intelligence);
  AddStamina(stamina);
  AddCharm(charm);
  AddMoney(money);
}

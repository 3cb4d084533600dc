#include "data/NetFightData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"

namespace {

constexpr std::size_t kNameAt = 36;
constexpr std::size_t kSkillsAt = kNameAt + NetFightData::NAME_BYTES;
constexpr std::size_t kSlotsAt = kSkillsAt + NetFightData::SKILLS * 4;
constexpr std::size_t kCardsAt = kSlotsAt + NetFightData::SLOTS;
constexpr std::size_t kCardBytes = 8;
static_assert(kSkillsAt == 47 && kSlotsAt == 71 && kCardsAt == 76);
static_assert(kCardsAt + NetFightData::CARDS * kCardBytes == NetFightData::SIZE,
              "the online fight record is 316 bytes");

template <class T>
void Put(BYTE* out, std::size_t at, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out[at + i] = static_cast<BYTE>(static_cast<std::uint64_t>(v) >> (8 * i));
}

template <class T>
T Get(const BYTE* in, std::size_t at) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
  return static_cast<T>(v);
}

// A fight slot from outside: a deck position 0..29, anything else reads as 0.
int CheckedSlot(BYTE slot) { return slot < 30 ? slot : 0; }

void LogSkill(const char* who, int index, int kept, int level) {
  char line[128];
  std::snprintf(line, sizeof line, "CMainNpcData::%s->m_aWorkSkillData::%d,%d,%d", who, index, kept, level);
  WriteRunLogLine(line);
}

}  // namespace

std::array<BYTE, NetFightData::SIZE> NetFightData::Write() const {
  std::array<BYTE, SIZE> out{};
  BYTE* p = out.data();
  Put(p, 0, m_nWork);
  Put(p, 2, m_nWorkLevel);
  const int ints[] = {m_nExp, m_nCurHP, m_nMaxHP, m_nReputation, m_nIntelligence, m_nStamina, m_nCharm, m_nMoney};
  for (std::size_t i = 0; i < std::size(ints); ++i) Put(p, 4 + 4 * i, ints[i]);
  std::memcpy(p + kNameAt, m_szName, NAME_BYTES);
  for (int i = 0; i < SKILLS; ++i) {
    const Skill& s = m_aSkill[i];
    const BYTE b[4] = {s.m_byIndex, s.m_byPresent, s.m_byKept, s.m_byLevel};
    std::memcpy(p + kSkillsAt + 4 * i, b, 4);
  }
  std::memcpy(p + kSlotsAt, m_abySlot, SLOTS);
  for (int i = 0; i < CARDS; ++i) {
    const std::size_t at = kCardsAt + kCardBytes * i;
    Put(p, at, m_aCard[i].m_nIndex);
    std::memcpy(p + at + 2, m_aCard[i].m_abyUnused, 2);
    Put(p, at + 4, m_aCard[i].m_dwExp);
  }
  return out;
}

bool NetFightData::Read(const BYTE* in, std::size_t size) {
  if (!in || size < SIZE) return false;
  m_nWork = Get<SHORT>(in, 0);
  m_nWorkLevel = Get<SHORT>(in, 2);
  int* ints[] = {&m_nExp, &m_nCurHP, &m_nMaxHP, &m_nReputation, &m_nIntelligence, &m_nStamina, &m_nCharm, &m_nMoney};
  for (std::size_t i = 0; i < std::size(ints); ++i) *ints[i] = Get<int>(in, 4 + 4 * i);
  std::memcpy(m_szName, in + kNameAt, NAME_BYTES);
  for (int i = 0; i < SKILLS; ++i) {
    const BYTE* b = in + kSkillsAt + 4 * i;
    m_aSkill[i] = Skill{b[0], b[1], b[2], b[3]};
  }
  std::memcpy(m_abySlot, in + kSlotsAt, SLOTS);
  for (int i = 0; i < CARDS; ++i) {
    const std::size_t at = kCardsAt + kCardBytes * i;
    m_aCard[i].m_nIndex = Get<SHORT>(in, at);
    std::memcpy(m_aCard[i].m_abyUnused, in + at + 2, 2);
    m_aCard[i].m_dwExp = Get<DWORD>(in, at + 4);
  }
  return true;
}

// ---------------------------------------------------------------------------

int CMainNpcData::InitNetDate(NetFightData& r) {
  r.m_nReputation = m_nReputation;
  r.m_nIntelligence = m_nIntelligence;
  r.m_nStamina = m_nStamina;
  r.m_nCharm = m_nCharm;
  r.m_nMoney = m_nMoney;
  std::memset(r.m_szName, 0, sizeof r.m_szName);
  std::memcpy(r.m_szName, m_strName.data(), std::min<std::size_t>(m_strName.size(), NetFightData::NAME_BYTES - 1));
  r.m_nCurHP = m_nCurHP;
  r.m_nMaxHP = m_nMaxHP;
  r.m_nWork = m_nIndex;
  r.m_nWorkLevel = static_cast<SHORT>(GetWorkLevel(m_nIndex));
  r.m_nExp = m_nExp;

  for (auto& s : r.m_aSkill) s.m_byPresent = s.m_byKept = s.m_byLevel = 0;
  int k = 0;
  for (std::size_t i = 0; i < m_aWorkSkillData.size(); ++i) {
    CWorkSkillData& s = *m_aWorkSkillData[i];
    if (!SkillCurrent(s)) continue;
    if (k >= NetFightData::SKILLS) {
      WriteRunLogLine("error---CMainNpcData::InitNetDate():: k>6!");
      continue;
    }
    r.m_aSkill[k++] = {static_cast<BYTE>(i), 1, static_cast<BYTE>(SkillKept(s)), s.m_byLevel};
    LogSkill("InitNetDate()", static_cast<int>(i), SkillKept(s), s.m_byLevel);
  }

  for (int k2 = 0; k2 < NetFightData::CARDS; ++k2) {
    if (static_cast<std::size_t>(k2) < m_aDeck.size()) {
      const CCardCalcData* card = GetDeckCard(k2);
      r.m_aCard[k2].m_nIndex = card->m_nCardIndex;
      r.m_aCard[k2].m_dwExp = card->m_dwExp;
    } else {
      r.m_aCard[k2].m_nIndex = 0;  // the experience word is left as it was
    }
  }
  for (int i = 0; i < NetFightData::SLOTS; ++i) r.m_abySlot[i] = static_cast<BYTE>(m_anFightSlot[i]);
  return Recalc();
}

namespace {

// What one online battle can do to the guest's player, by the battle's own rules.
// Its experience is one 16-bit reward at the end.
constexpr long long kMostBattleExp = 0xFFFF;
// A won battle pays 10 to 15 times its experience (at most the reward plus 10),
// doubled by the money effect.
constexpr long long kMostBattleMoney = 2LL * 15 * (kMostBattleExp + 10);
// A lost battle takes 3 tenths of the money, at most 9999; the gamble duel's fees
// during the battle (100 each) are allowed for ten duels.
constexpr long long kMostLossMoney = 9999;
constexpr long long kMostFeesMoney = 1000;

// The copy of the player's cards that entry `place` of an end record stands for:
// the entries are the places of the deck in order, as InitNetDate wrote them, so
// entry k is the card at deck place k. Null for a place after the deck.
const CCardCalcData* EndRecordCopy(const CMainNpcData& player, int place) {
  if (place < 0 || static_cast<std::size_t>(place) >= player.m_aDeck.size()) return nullptr;
  const WORD at = player.m_aDeck[static_cast<std::size_t>(place)];
  return at < player.m_aCard.size() ? &player.m_aCard[at] : nullptr;
}

bool IsCollectionCard(int index) {
  CCardCalcData card;
  card.SetCard(index, 0);
  return card.GetKind() == kCardDataCollectionKind;
}

// A battle adds experience to the cards used and changes nothing else of them, but
// for the collection cards, which it may use up or mark with a duel's draws. Each
// entry is held to the copy it changes: the card at its deck place, of the same
// card; an entry after the deck is an empty place (card 0 with nothing marked on
// it) and changes nothing.
bool IsCardChangeWithinBattle(const CMainNpcData& player, int place, const NetFightData::Card& entry,
                              std::string& what) {
  const int exp = static_cast<int>(entry.m_dwExp & 0xFFFF), extra = static_cast<SHORT>(entry.m_dwExp >> 16);
  what = "card " + std::to_string(entry.m_nIndex) + " at place " + std::to_string(place);
  const CCardCalcData* copy = EndRecordCopy(player, place);
  if (copy == nullptr) return entry.m_nIndex == 0 && (extra == 0 || IsCollectionCard(0));
  if (copy->GetCardIndex() != entry.m_nIndex) return false;
  return copy->GetKind() == kCardDataCollectionKind || (copy->GetExtra() == extra && copy->GetExp() <= exp);
}

bool FightEndFail(std::string* why, const std::string& what) {
  if (why) *why = what;
  return false;
}

}  // namespace

bool CMainNpcData::IsNetDateWithinBattle(const NetFightData& r, std::string* why) const {
  const long long exp = r.m_nExp, money = r.m_nMoney, own = m_nMoney;
  if (exp - m_nExp > kMostBattleExp) return FightEndFail(why, "experience " + std::to_string(exp));
  if (r.m_nCurHP < 0 || r.m_nCurHP > m_nMaxHP) return FightEndFail(why, "hit points " + std::to_string(r.m_nCurHP));
  const long long mostLoss = std::min(3 * own / 10, kMostLossMoney) + kMostFeesMoney;
  if (money < own - mostLoss || money > own + kMostBattleMoney)
    return FightEndFail(why, "money " + std::to_string(money) + " from " + std::to_string(own));
  std::string what;
  for (int place = 0; place < NetFightData::CARDS; ++place)
    if (!IsCardChangeWithinBattle(*this, place, r.m_aCard[place], what)) return FightEndFail(why, what);
  return true;
}

bool CMainNpcData::ApplyNetDate(const NetFightData& r, std::string* why) {
  if (!IsNetDateWithinBattle(r, why)) return false;
  if (r.m_nExp > m_nExp) AddExp(r.m_nExp - m_nExp);
  SetCurHP(r.m_nCurHP);
  SetMoney(r.m_nMoney);
  // Each entry changes the card at its own deck place (checked above to be that card).
  for (int place = 0; place < NetFightData::CARDS && static_cast<std::size_t>(place) < m_aDeck.size(); ++place) {
    const NetFightData::Card& entry = r.m_aCard[place];
    CCardCalcData* copy = GetDeckCard(place);
    if (copy == &m_EmptyCard) continue;
    copy->SetCard(entry.m_nIndex, static_cast<int>(entry.m_dwExp & 0xFFFF));
    copy->SetExtra(static_cast<SHORT>(entry.m_dwExp >> 16));
  }
  for (int i = 0; i < NetFightData::SLOTS; ++i) m_anFightSlot[i] = CheckedSlot(r.m_abySlot[i]);
  return true;
}

CMainNpcData& CMainNpcData::operator=(const NetFightData& r) {
  Reset(0);
  // A name that fills its field without a terminator is cut at the field's end.
  m_strName.assign(r.m_szName, strnlen(r.m_szName, NetFightData::NAME_BYTES));
  SetWorkEnabled(r.m_nWork, 1);
  SetWorkLevel(r.m_nWork, r.m_nWorkLevel);
  ChangeWork(r.m_nWork);
  SetCurrentWorkLevel(r.m_nWorkLevel);
  AddExp(std::max(r.m_nExp, 0));
  SetHP(r.m_nCurHP, r.m_nMaxHP);
  SetCurHP(m_nCurHP);
  // Through the clamping adders: a peer's values are kept within the game's limits.
  SetAttributes(r.m_nReputation, r.m_nIntelligence, r.m_nStamina, r.m_nCharm, r.m_nMoney);
  for (const auto& s : r.m_aSkill) {
    if (!s.m_byPresent || s.m_byIndex >= m_aWorkSkillData.size()) continue;
    CWorkSkillData& skill = *m_aWorkSkillData[s.m_byIndex];
    SkillCurrent(skill) = 1;
    SkillKept(skill) = s.m_byKept;
    skill.m_byLevel = s.m_byLevel;
    LogSkill("operator=()", s.m_byIndex, s.m_byKept, s.m_byLevel);
  }
  m_aCard.clear();
  for (const auto& entry : r.m_aCard) {
    if (!InCardTable(entry.m_nIndex)) continue;
    CCardCalcData card;
    card.SetCard(entry.m_nIndex, static_cast<int>(entry.m_dwExp & 0xFFFF));
    card.SetExtra(static_cast<SHORT>(entry.m_dwExp >> 16));
    m_aCard.push_back(card);
  }
  m_aDeck.resize(m_aCard.size());
  for (std::size_t i = 0; i < m_aDeck.size(); ++i) m_aDeck[i] = static_cast<WORD>(i);
  for (int i = 0; i < NetFightData::SLOTS; ++i) m_anFightSlot[i] = CheckedSlot(r.m_abySlot[i]);
  return *this;
}

// The player record of a save: the whole player character, the opponents and the
// game-wide state of a run of play, in one fixed field order for both directions.
// Loading reads into a scratch character and staged game-wide state, checks every
// count against what the character can hold and the bytes left, and puts the result
// in place only when the whole record was read. A check reads the same fields into
// nothing, for the save lists and before a load (CheckRecord); it refuses what the
// load refuses, by the same slot rule (data/SaveFiles.h).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "data/MainNpcData.h"
#include "data/PlayerView.h"
#include "data/SaveFiles.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "platform/Archive.h"
#include "data/StoryServices.h"

// The game-wide state a record carries, staged until the load is committed.
struct CLoadedWorld {
  int m_nNpcCount = 0;
  std::vector<std::unique_ptr<CNpcData>> m_apNpc;
  std::vector<std::unique_ptr<CEventContent>> m_apEventContent;
  std::vector<std::unique_ptr<CWorkContent>> m_apWorkContent;
  CHearsay m_aHearsay[HEARSAY_KINDS];
  // The pools' saved state, put in place on commit: the common pool's flags and
  // switch values, and the pass pool loaded again from the saved pass's folder.
  CEventPoolState m_AllState;
  CEventPool m_PassPool;
  CEventPoolState m_PassState;
  bool m_bThief = false;
  // The switches as they were, put back when the load is dropped.
  std::vector<int> m_anSwitchBefore;
};

namespace {

// Refuses a count that is negative, above a limit, or larger than the bytes left
// could hold at minBytes per element.
int ReadNpcCount(CArchive& ar, std::size_t minBytes, std::size_t limit = 0x7FFFFFFF) {
  int n = 0;
  ar >> n;
  if (n < 0 || static_cast<std::size_t>(n) > limit || static_cast<std::uint64_t>(n) * minBytes > ar.BytesLeft())
    throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  return n;
}

void SerializeInts(CArchive& ar, std::vector<int>& v) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(v.size());
    for (int x : v) ar << x;
    return;
  }
  v.assign(static_cast<std::size_t>(ReadNpcCount(ar, 4)), 0);
  for (int& x : v) ar >> x;
}

template <std::size_t N>
void SerializeFixed(CArchive& ar, int (&v)[N]) {
  for (int& x : v) {
    if (ar.IsStoring())
      ar << x;
    else
      ar >> x;
  }
}

template <class T>
void SerializeRecords(CArchive& ar, std::vector<std::unique_ptr<T>>& list) {
  constexpr std::size_t n = std::tuple_size_v<decltype(T{}.Fields())>;
  if (ar.IsStoring()) {
    ar << static_cast<int>(list.size());
    for (const auto& r : list)
      for (int* v : r->Fields()) ar << *v;
    return;
  }
  list.clear();
  const int count = ReadNpcCount(ar, 4 * n);
  for (int i = 0; i < count; ++i) {
    auto r = std::make_unique<T>();
    for (int* v : r->Fields()) ar >> *v;
    list.push_back(std::move(r));
  }
}

// Bags 0 and 1 and the tool bag: {count, id}; bag 2 also the extra value.
void StoreBag(CArchive& ar, const CUnitBag& bag, bool extra) {
  const int n = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  ar << n;
  for (int i = 0; i < n; ++i) {
    ar << bag.m_aEntry[i].m_nCount << bag.m_aEntry[i].m_nId;
    if (extra) ar << bag.m_aEntry[i].m_nExtra;
  }
}

void LoadBag(CArchive& ar, CUnitBag& bag, bool extra) {
  const int n = ReadNpcCount(ar, extra ? 12 : 8, CUnitBag::MAX_ENTRIES);
  for (int i = 0; i < n; ++i) {
    CUnitEntry& entry = bag.m_aEntry[i];
    ar >> entry.m_nCount >> entry.m_nId;
    if (extra) ar >> entry.m_nExtra;
    entry.m_nCount = std::clamp(entry.m_nCount, 0, CUnitEntry::MAX_COUNT);
  }
  bag.m_nCount = n;
}

// The refusals of a load: a run-log line and 0.
int Refuse(const char* what, int n, int limit) {
  char line[160];
  std::snprintf(line, sizeof line, "CMainNpcData::SerializeData() Error::%s:%d,limit=%d", what, n, limit);
  WriteRunLogLine(line);
  return 0;
}

// The spirits set the modifiers to -0.5 or 1.0 and the affection factor to 0.5 or
// 2.0. A value that is not finite or lies far beyond those comes from a damaged
// record, and would overflow the attack, defence and affection it scales.
constexpr float kModifierLimit = 16.0f;

bool ModifierInRange(float v) { return std::isfinite(v) && std::fabs(v) <= kModifierLimit; }

int RefuseModifiers(const float (&values)[3]) {
  for (float v : values) {
    if (ModifierInRange(v)) continue;
    char line[160];
    std::snprintf(line, sizeof line, "CMainNpcData::SerializeData() Error::modifier:%g,limit=%g", double{v},
                  double{kModifierLimit});
    WriteRunLogLine(line);
    return 1;
  }
  return 0;
}

constexpr const char* kSpiritTypeField = "a spirit effect's type";
// Turns left are counted down to 0 by the board, never below: a negative count
// would count down past the smallest integer.
constexpr const char* kSpiritTurnsField = "a spirit effect's turns left";

// The values that the game steps up or adds to, each within what the game itself
// can reach. A value beyond comes from a damaged record, and the next step or sum
// would carry it past the int's range.
struct CBound {
  const char* what;
  int low, high;
};
namespace recordbound {
using savefiles::kCounterLimit;
// Counters that the game steps up by one from 0.
constexpr CBound kTurns{"the turn count", 0, kCounterLimit};
constexpr CBound kSpiritVisits{"the spirit visits", 0, kCounterLimit};
constexpr CBound kAdventures{"an adventure counter", 0, kCounterLimit};
constexpr CBound kLoops{"the loop count", 0, kCounterLimit};
constexpr CBound kNetWins{"the online wins", 0, kCounterLimit};
constexpr CBound kNetLosses{"the online losses", 0, kCounterLimit};
// An accepted task or work: its start is a copy of the turn count and its length a
// table's duration. Their sum, and the turns left (the length less the turns gone
// by), stay within an int.
constexpr CBound kStartTurn{"a task's start turn", 0, kCounterLimit};
constexpr CBound kTaskTurns{"a task's length in turns", 0, kCounterLimit};
// Every change of the maximum HP and of an affection is cut to the role's 9999.
constexpr CBound kMaxHP{"the maximum HP", 0, 9999};
constexpr CBound kAffection{"an affection", 0, 9999};
// The current HP is kept within 0 and the maximum, but a level-up sets it to the
// raised maximum before the recalculation cuts that to 9999, and it stays there.
// The battle takes it from the maximum and negates it.
constexpr CBound kCurHP{"the current HP", 0, kCounterLimit};
// The badges (parameter 9): the adventures' settlement cuts them at 999999, and
// nothing that spends them takes them below 0.
constexpr CBound kBadges{"the badges", 0, 999999};
// The money's adders cut it to 9999999, but a shop's sale and its bonus add to it
// uncut until the next recalculation: a save may hold more (the load's own
// recalculation cuts it again), though never a counter's worth.
constexpr CBound kMoney{"the money", 0, kCounterLimit};
}  // namespace recordbound

void CheckBound(const CArchive& ar, const CBound& b, int value) {
  savefiles::CheckRange(ar, b.what, value, b.low, b.high);
}

// An accepted task (CEventContent) or work (CWorkContent).
template <class Task>
void CheckTurns(const CArchive& ar, const Task& task) {
  CheckBound(ar, recordbound::kStartTurn, task.m_nStartBout);
  CheckBound(ar, recordbound::kTaskTurns, task.m_nBouts);
}

// After the reset there are as many opponents as the larger of the list and the
// monster table.
int OpponentsAfterReset() {
  return static_cast<int>(std::min<std::size_t>(std::max(g_apNpcData.size(), g_ZR5Data.m_apNpcInfor.size()), INT_MAX));
}

// What the run log says of a slot's count of opponents other than the list's.
std::string OpponentCountText(int n) {
  char line[128];
  std::snprintf(line, sizeof line, "CMainNpcData::SerializeData() Error::nSize:%d,g_apNpcData.GetSize ()=%d", n,
                OpponentsAfterReset());
  return line;
}

// A record read only to be checked: what is read goes nowhere. Counts are checked
// against the limits the game writes within and the bytes left.
class CRecordCheck {
 public:
  explicit CRecordCheck(CArchive& ar) : m_ar(ar) {}
  template <class T>
  T Read() {
    T v{};
    m_ar >> v;
    return v;
  }
  void Ints(int n) {
    for (int i = 0; i < n; ++i) Read<int>();
  }
  void Texts(int n) {
    for (int i = 0; i < n; ++i) m_ar.ReadString();
  }
  // A list's count: at most limit, and no more elements than the bytes left could
  // hold at minBytes each.
  int Count(const char* what, std::size_t minBytes, int limit = INT_MAX) {
    const int n = Read<int>();
    savefiles::CheckRange(m_ar, what, n, 0, limit);
    if (static_cast<std::uint64_t>(n) * minBytes > m_ar.BytesLeft())
      throw CArchiveException(CArchiveException::endOfFile, m_ar.m_strFileName);
    return n;
  }
  void IntList(const char* what) { Ints(Count(what, 4)); }
  template <class T>
  void Records(const char* what) {
    constexpr int fields = static_cast<int>(std::tuple_size_v<decltype(T{}.Fields())>);
    for (int i = 0, n = Count(what, 4 * fields); i < n; ++i) {
      T record;
      for (int* v : record.Fields()) *v = Read<int>();
      CheckTurns(m_ar, record);
    }
  }
  void Bounded(const CBound& b) { CheckBound(m_ar, b, Read<int>()); }
  // An event pool's state: the enabled flags of each list's entries and their
  // alternatives, then the values of its switch tests.
  void PoolState() {
    for (int kind = 0; kind < EVENT_KINDS; ++kind)
      for (int i = 0, n = Count("an event list", 8); i < n; ++i) {
        Ints(1);
        IntList("an event's alternatives");
      }
    for (int i = 0, n = Count("the switch tests", 4); i < n; ++i) IntList("a switch test");
  }

 private:
  CArchive& m_ar;
};

}  // namespace

int CMainNpcData::SerializeData(CArchive& ar) {
  if (ar.IsStoring()) {
    StoreRecord(ar);
    return 1;
  }
  CPlayerRecordLoad load(*this);
  if (!load.Read(ar)) return 0;
  load.Commit();
  return 1;
}

void CMainNpcData::StoreRecord(CArchive& ar) {
  ar << m_fAttackMod << m_fDefenceMod << m_fAffectionRate;
  ar << static_cast<int>(m_aPriest.size());
  for (const auto& p : m_aPriest) {
    ar << p.m_nType << p.m_nTurns << p.m_bStarted;
    if (p.m_nType == 0) PlayerView().SetDieControl(true);
  }
  ar << m_strName << m_nIndex << m_nExp << m_nMaxHP << m_nCurHP << m_nCurMV;
  ar << m_nReputation << m_nIntelligence << m_nStamina << m_nCharm << m_nMoney;
  ar << m_nExtraParam << m_nSavedWork << m_nWeek << m_nStoredValue << m_nThrowSteps << m_nBout;
  for (const auto& note : m_astrNote) ar << note;
  SerializeFixed(ar, m_anAffection);
  ar << m_nCurNpc << m_strNpcText << m_nCurGridType;

  ar << static_cast<int>(m_aCard.size());
  for (const auto& c : m_aCard)
    ar << c.m_nCardIndex << static_cast<SHORT>(c.GetExp()) << static_cast<SHORT>(c.GetExtra());
  ar << static_cast<int>(m_aDeck.size());
  for (WORD d : m_aDeck) ar << d;
  SerializeFixed(ar, m_anFightSlot);
  SerializeInts(ar, m_aGirl);
  SerializeInts(ar, m_aPeople);
  ar << m_strCurPassName;
  ar << static_cast<int>(m_apWorkData.size());
  for (const auto& w : m_apWorkData) ar << w->m_byLevel << w->m_bEnabled;
  // The list grows past the opponent table only by persons the maps met that the
  // table does not hold; those beyond what a slot may hold are left out (a map makes
  // them again when it meets them), so that every save the game writes loads.
  const std::size_t opponents =
      std::min(g_apNpcData.size(), static_cast<std::size_t>(savefiles::SlotRule().m_nOpponents));
  ar << static_cast<int>(opponents);
  for (std::size_t i = 0; i < opponents; ++i) g_apNpcData[i]->Serialize(ar);
  StoreBag(ar, m_aBag[BAG_KIND0], false);
  StoreBag(ar, m_aBag[BAG_KIND1], false);
  StoreBag(ar, m_aBag[BAG_KIND3], true);
  StoreBag(ar, m_aBag[BAG_TOOL], false);
  ar << m_nSpiritVisits << m_anExploreCount[0] << m_anExploreCount[1] << m_anExploreCount[4] << m_anExploreCount[2]
     << m_anExploreCount[3];
  ar << static_cast<int>(m_astrJournal.size());
  for (const auto& line : m_astrJournal) ar << line;

  // The piece on the board has the current position: its square and its direction.
  std::tie(m_nPieceState, m_nPieceSquare) = PlayerView().PiecePlace();
  ar << m_nPieceState << m_nPieceSquare;
  // The sprite itself cannot be stored; the board places the spirits again on a load.
  ar << (m_pActiveSpirit ? 0 : -1) << m_nSpiritValue;
  for (int row = 0; row < SHOP_ROWS; ++row) {
    ar << m_anShopItemCount[row];
    for (int i = 0; i < SHOP_ITEMS; ++i) ar << m_anShopRate[row][i] << m_anShopItem[row][i];
  }
  SerializeRecords(ar, g_apEventContent);
  SerializeRecords(ar, g_apWorkContent);
  for (auto* pool : {&m_aExplorePool, &m_aQuesBPool, &m_aQuesCPool, &m_aWorkEventPool}) SerializeInts(ar, *pool);
  for (auto& kind : g_aHearsayKind) kind.Serialize(ar);
  ar << static_cast<int>(m_aWorkSkillData.size());
  for (const auto& s : m_aWorkSkillData) ar << s->m_bOwned << s->m_bActive << s->m_byLevel;
  ar << m_nThiefCount << m_nHomeValue;
  g_AllEventPool.SerializeState(ar);
  g_PassEventPool.SerializeState(ar);
  SerializeFixed(ar, m_anSavedValue);
  SerializeFixed(ar, m_abFirstVisit);
  SerializeInts(ar, m_aStartFlag);
  try {
    ar << m_strSavedName << m_strLetter;
  } catch (const CArchiveException&) {
    // The two texts are not worth the save.
  }
  ar << m_nLoopCount;
  for (const auto& list : m_aReplayEvent) {
    ar << static_cast<int>(list.size());
    for (const auto& e : list) ar << e.m_nState;
  }
  ar << m_nNetWins << m_nNetLosses;
}

void CMainNpcData::AddSpiritEffect(int type, int turns) {
  if (type < 0 || type >= SPIRIT_TYPES) return;
  m_aPriest.push_back(PRIESTFUNC{type, PlayerView().EffectOf(type), turns, 0});
  m_wSpiritsGained = static_cast<WORD>(m_wSpiritsGained | (1u << type));
}

int CMainNpcData::LoadRecord(CArchive& ar, CLoadedWorld& world) {
  ResetPlayer(0);
  m_bLevelFromExp = 1;
  ar >> m_fAttackMod >> m_fDefenceMod >> m_fAffectionRate;
  if (RefuseModifiers({m_fAttackMod, m_fDefenceMod, m_fAffectionRate})) return 0;

  // Every spirit effect starts again; a thief has at most four turns left.
  const int spirits = ReadNpcCount(ar, 12);
  for (int i = 0; i < spirits; ++i) {
    int type = 0, turns = 0, started = 0;
    ar >> type >> turns >> started;
    savefiles::CheckRange(ar, kSpiritTypeField, type, 0, SPIRIT_TYPES - 1);
    savefiles::CheckRange(ar, kSpiritTurnsField, turns, 0, INT_MAX);
    if (type == 0) {
      turns = std::min(turns, 4);
      world.m_bThief = true;
    }
    AddSpiritEffect(type, turns);
  }

  // A current work outside the works table loads: every work operation checks its
  // index and refuses such a work by itself.
  ar >> m_strName >> m_nIndex >> m_nExp >> m_nMaxHP >> m_nCurHP >> m_nCurMV;
  ar >> m_nReputation >> m_nIntelligence >> m_nStamina >> m_nCharm >> m_nMoney;
  ar >> m_nExtraParam >> m_nSavedWork >> m_nWeek >> m_nStoredValue >> m_nThrowSteps >> m_nBout;
  CheckBound(ar, recordbound::kMaxHP, m_nMaxHP);
  CheckBound(ar, recordbound::kCurHP, m_nCurHP);
  CheckBound(ar, recordbound::kMoney, m_nMoney);
  CheckBound(ar, recordbound::kBadges, m_nExtraParam);
  savefiles::CheckWeek(ar, m_nWeek);  // the header of the next save is written from it
  CheckBound(ar, recordbound::kTurns, m_nBout);
  for (auto& note : m_astrNote) ar >> note;
  SerializeFixed(ar, m_anAffection);
  for (int affection : m_anAffection) CheckBound(ar, recordbound::kAffection, affection);
  ar >> m_nCurNpc >> m_strNpcText >> m_nCurGridType;

  m_aCard.assign(static_cast<std::size_t>(ReadNpcCount(ar, 6)), CCardCalcData());
  for (auto& c : m_aCard) {
    SHORT index = 0, exp = 0, extra = 0;
    ar >> index >> exp >> extra;
    c.SetCard(index, static_cast<WORD>(exp));
    c.SetExtra(extra);
  }
  m_aDeck.assign(static_cast<std::size_t>(ReadNpcCount(ar, 2)), 0);
  for (WORD& d : m_aDeck) ar >> d;
  SerializeFixed(ar, m_anFightSlot);
  for (int& slot : m_anFightSlot)
    if (slot < 0 || slot > 29) slot = 0;
  SerializeInts(ar, m_aGirl);
  SerializeInts(ar, m_aPeople);
  ar >> m_strCurPassName;

  const savefiles::CSlotRule rule = savefiles::SlotRule();
  int n = 0;
  ar >> n;
  // The reset made the list of works as long as the works table.
  if (n < 0 || n > rule.m_nWorks || static_cast<std::size_t>(n) > m_apWorkData.size())
    return Refuse("works", n, rule.m_nWorks);
  for (int i = 0; i < n; ++i) {
    CWorkData& w = *m_apWorkData[static_cast<std::size_t>(i)];
    ar >> w.m_byLevel >> w.m_bEnabled;
    if (w.m_byLevel > 4) w.m_byLevel = 3;
  }

  // The opponents. A slot may hold twice the table, however long the list has grown
  // in this run: a slot loads alike in every run, and its check can tell.
  ar >> n;
  const int have = OpponentsAfterReset();
  if (n != have) WriteRunLogLine(OpponentCountText(n));
  if (n < 0 || n > rule.m_nOpponents) return 0;
  if (static_cast<std::uint64_t>(n) * 24 > ar.BytesLeft())
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  world.m_nNpcCount = n;
  for (int i = 0; i < n; ++i) {
    auto npc = std::make_unique<CNpcData>();
    npc->Serialize(ar);
    world.m_apNpc.push_back(std::move(npc));
  }

  LoadBag(ar, m_aBag[BAG_KIND0], false);
  LoadBag(ar, m_aBag[BAG_KIND1], false);
  LoadBag(ar, m_aBag[BAG_KIND3], true);
  LoadBag(ar, m_aBag[BAG_TOOL], false);
  ar >> m_nSpiritVisits >> m_anExploreCount[0] >> m_anExploreCount[1] >> m_anExploreCount[4] >> m_anExploreCount[2] >>
      m_anExploreCount[3];
  CheckBound(ar, recordbound::kSpiritVisits, m_nSpiritVisits);
  for (int count : m_anExploreCount) CheckBound(ar, recordbound::kAdventures, count);
  m_astrJournal.assign(static_cast<std::size_t>(ReadNpcCount(ar, 1)), std::string());
  for (auto& line : m_astrJournal) ar >> line;
  ar >> m_nPieceState >> m_nPieceSquare;
  int activeSpirit = 0;
  ar >> activeSpirit >> m_nSpiritValue;
  m_pActiveSpirit = nullptr;  // a sprite of another run is never restored
  for (int row = 0; row < SHOP_ROWS; ++row) {
    ar >> m_anShopItemCount[row];
    if (m_anShopItemCount[row] < 0 || m_anShopItemCount[row] > SHOP_ITEMS)
      return Refuse("shop items", m_anShopItemCount[row], SHOP_ITEMS);
    for (int i = 0; i < SHOP_ITEMS; ++i) ar >> m_anShopRate[row][i] >> m_anShopItem[row][i];
  }
  SerializeRecords(ar, world.m_apEventContent);
  SerializeRecords(ar, world.m_apWorkContent);
  for (const auto& task : world.m_apEventContent) CheckTurns(ar, *task);
  for (const auto& work : world.m_apWorkContent) CheckTurns(ar, *work);
  for (auto* pool : {&m_aExplorePool, &m_aQuesBPool, &m_aQuesCPool, &m_aWorkEventPool}) SerializeInts(ar, *pool);

  // The work state again; taking the work up again must not add to the loaded journal.
  const std::vector<std::string> journal = m_astrJournal;
  const int storedLevel = GetWorkLevel(m_nIndex);
  ChangeWork(m_nIndex);
  SetCurrentWorkLevel(storedLevel);
  Recalc();
  m_astrJournal = journal;

  for (auto& kind : world.m_aHearsay) kind.Serialize(ar);
  m_aWorkSkillData.clear();
  const int skills = ReadNpcCount(ar, 9);
  for (int i = 0; i < skills; ++i) {
    auto s = std::make_unique<CWorkSkillData>();
    ar >> s->m_bOwned >> s->m_bActive >> s->m_byLevel;
    m_aWorkSkillData.push_back(std::move(s));
  }
  m_bValid = 1;
  ar >> m_nThiefCount >> m_nHomeValue;
  world.m_AllState = g_AllEventPool.ReadState(ar);
  const CPass* pass = FindPassByName(m_strCurPassName);
  world.m_PassPool.LoadEventFromOneDir(pass ? pass->m_strEventFile : std::string());
  world.m_PassState = world.m_PassPool.ReadState(ar);

  SerializeFixed(ar, m_anSavedValue);
  SerializeFixed(ar, m_abFirstVisit);
  SerializeInts(ar, m_aStartFlag);
  m_bShowWelcome = m_bShowHelp = 0;  // a loaded game is no new game
  ar >> m_strSavedName >> m_strLetter;
  ar >> m_nLoopCount;
  CheckBound(ar, recordbound::kLoops, m_nLoopCount);
  for (auto& list : m_aReplayEvent) {
    list.resize(static_cast<std::size_t>(ReadNpcCount(ar, 4)));
    for (auto& e : list) ar >> e.m_nState;
  }
  ar >> m_nNetWins >> m_nNetLosses;
  CheckBound(ar, recordbound::kNetWins, m_nNetWins);
  CheckBound(ar, recordbound::kNetLosses, m_nNetLosses);
  return 1;
}

// The fields in the order LoadRecord reads them.
int CMainNpcData::CheckRecord(CArchive& ar) {
  CRecordCheck r(ar);
  for (const char* what : {"the attack modifier", "the defence modifier", "the affection factor"}) {
    const float v = r.Read<float>();
    if (!ModifierInRange(v))
      throw savefiles::CSaveDamage(ar.m_strFileName, std::string(what) + " " + std::to_string(v) + " is out of range");
  }
  // After a load the board gives the player the spirit of the first effect whose
  // type the spirit table holds.
  int held = -1;
  for (int i = 0, n = r.Count("the spirit effects", 12); i < n; ++i) {
    const int type = r.Read<int>();
    savefiles::CheckRange(ar, kSpiritTypeField, type, 0, SPIRIT_TYPES - 1);
    if (held < 0 && static_cast<std::size_t>(type) < g_ZR5Data.m_apSpirit.size()) held = type;
    savefiles::CheckRange(ar, kSpiritTurnsField, r.Read<int>(), 0, INT_MAX);
    r.Ints(1);  // started
  }
  r.Texts(1);        // name
  r.Read<SHORT>();   // work
  r.Ints(1);         // experience
  r.Bounded(recordbound::kMaxHP);
  r.Bounded(recordbound::kCurHP);
  r.Read<SHORT>();   // MV
  r.Ints(4);         // attributes
  r.Bounded(recordbound::kMoney);
  r.Bounded(recordbound::kBadges);
  r.Ints(1);         // the saved work
  savefiles::CheckWeek(ar, r.Read<int>());
  r.Ints(2);         // the stored value, the throw steps
  r.Bounded(recordbound::kTurns);
  r.Texts(4);        // notes
  for (int i = 0; i < 4; ++i) r.Bounded(recordbound::kAffection);
  r.Ints(1);         // current person
  r.Texts(1);        // the person's text
  r.Ints(1);         // square type
  for (int i = 0, n = r.Count("the cards", 6); i < n; ++i)
    for (int k = 0; k < 3; ++k) r.Read<SHORT>();  // index, experience, extra value
  for (int i = 0, n = r.Count("the deck", 2); i < n; ++i) r.Read<WORD>();
  r.Ints(FIGHT_SLOTS);
  r.IntList("the girls");
  r.IntList("the people");
  r.Texts(1);  // the current pass
  const savefiles::CSlotRule rule = savefiles::SlotRule();
  for (int i = 0, n = r.Count("the works", 5, rule.m_nWorks); i < n; ++i) {
    r.Read<BYTE>();  // level
    r.Ints(1);       // enabled
  }
  const int opponents = r.Read<int>();
  if (opponents < 0 || opponents > rule.m_nOpponents)  // said in the words of the loader's refusal
    throw savefiles::CSaveDamage(ar.m_strFileName, OpponentCountText(opponents));
  if (static_cast<std::uint64_t>(opponents) * 24 > ar.BytesLeft())
    throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  for (int i = 0; i < opponents; ++i) {
    r.Read<SHORT>();  // index
    r.Read<SHORT>();  // level
    r.Ints(5);        // current HP, saved values
  }
  for (const bool extra : {false, false, true, false}) {  // bags 0, 1 and 2, the tool bag
    const int fields = extra ? 3 : 2;
    r.Ints(r.Count("a bag", 4 * static_cast<std::size_t>(fields), CUnitBag::MAX_ENTRIES) * fields);
  }
  r.Bounded(recordbound::kSpiritVisits);
  for (int i = 0; i < 5; ++i) r.Bounded(recordbound::kAdventures);
  r.Texts(r.Count("the journal", 1));
  r.Read<SHORT>();  // piece state
  r.Ints(1 + 2);    // piece square; active spirit, its value
  for (int row = 0; row < SHOP_ROWS; ++row) {
    savefiles::CheckRange(ar, "a shop's item count", r.Read<int>(), 0, SHOP_ITEMS);
    r.Ints(2 * SHOP_ITEMS);  // percent and item of every place
  }
  r.Records<CEventContent>("the event contents");
  r.Records<CWorkContent>("the work contents");
  for (const char* pool : {"the explore pool", "question bank B's pool", "question bank C's pool", "the work events"})
    r.IntList(pool);
  for (int k = 0; k < HEARSAY_KINDS; ++k) CHearsay().Serialize(ar);
  for (int i = 0, n = r.Count("the work skills", 9); i < n; ++i) {
    r.Ints(2);  // current, kept
    r.Read<BYTE>();
  }
  r.Ints(2);       // thief count, home value
  r.PoolState();   // the common events
  r.PoolState();   // the pass's events
  r.Ints(6 + 4);   // saved values, first visits
  r.IntList("the start flags");
  r.Texts(2);      // saved name, letter
  r.Bounded(recordbound::kLoops);
  for (int i = 0; i < REPLAY_FOLDERS; ++i) r.IntList("a replay list");
  r.Bounded(recordbound::kNetWins);
  r.Bounded(recordbound::kNetLosses);
  return held;
}

// ---------------------------------------------------------------------------

CPlayerRecordLoad::CPlayerRecordLoad(CMainNpcData& target)
    : m_Target(target),
      m_pScratch(new CMainNpcData(CRoleCalcData::NoSlotDraw{})),
      m_pWorld(std::make_unique<CLoadedWorld>()) {
  // With the replay names in place the scratch character does not load the replay events
  // again. A target that never loaded them (the player as the program starts) gets the
  // events the scratch character's reset loads.
  m_bTakesReplayPools = true;
  for (int i = 0; i < CMainNpcData::REPLAY_FOLDERS; ++i) {
    m_pScratch->m_aReplayEvent[i] = target.m_aReplayEvent[i];
    if (!target.m_aReplayEvent[i].empty()) m_bTakesReplayPools = false;
  }
  m_pWorld->m_anSwitchBefore.assign(std::begin(g_Switch), std::end(g_Switch));
}

CPlayerRecordLoad::~CPlayerRecordLoad() {
  const std::vector<int>& before = m_pWorld->m_anSwitchBefore;
  if (!before.empty()) std::copy(before.begin(), before.end(), std::begin(g_Switch));
}

int CPlayerRecordLoad::Read(CArchive& ar) { return m_pScratch->LoadRecord(ar, *m_pWorld); }

void CPlayerRecordLoad::Commit() {
  CLoadedWorld& w = *m_pWorld;
  w.m_anSwitchBefore.clear();
  m_Target.SwapState(*m_pScratch);
  if (m_bTakesReplayPools)
    for (int i = 0; i < CMainNpcData::REPLAY_FOLDERS; ++i)
      std::swap(m_Target.m_aReplayPool[i], m_pScratch->m_aReplayPool[i]);

  // The opponents change as they would have in place: the list grows to the monster
  // table, loses its first entries or gains new ones, then takes the loaded values.
  while (g_apNpcData.size() < g_ZR5Data.m_apNpcInfor.size()) g_apNpcData.push_back(std::make_unique<CNpcData>());
  const std::size_t n = static_cast<std::size_t>(w.m_nNpcCount);
  if (g_apNpcData.size() > n)
    g_apNpcData.erase(g_apNpcData.begin(), g_apNpcData.begin() + static_cast<std::ptrdiff_t>(g_apNpcData.size() - n));
  while (g_apNpcData.size() < n) g_apNpcData.push_back(std::make_unique<CNpcData>());
  for (std::size_t i = 0; i < n; ++i) *g_apNpcData[i] = *w.m_apNpc[i];

  g_apEventContent.swap(w.m_apEventContent);
  g_apWorkContent.swap(w.m_apWorkContent);
  for (int k = 0; k < HEARSAY_KINDS; ++k) std::swap(g_aHearsayKind[k], w.m_aHearsay[k]);
  g_AllEventPool.ApplyState(w.m_AllState);
  std::swap(g_PassEventPool, w.m_PassPool);
  g_PassEventPool.ApplyState(w.m_PassState);
  if (w.m_bThief) PlayerView().SetDieControl(false);
  g_nGameEnd = g_nGameEndValue = 0;
  g_strPendingPass.clear();
  PlayerView().FreeSceneCapture();
}

/*
 * Reads the online event index and event files, picks the event a player qualifies for and applies
 * its outcome to the account. SelectEvent takes a snapshot of the player, BuildCandidates narrows
 * the index by its state conditions, and PickEvent checks the events themselves; RunEvent later
 * sets states and hands over cards, items and attributes. Events come either from m_apEvent,
 * filled by LoadAll and addressed by index position, or, while that list is empty, from a file
 * read on demand. In the second case m_pOwnCurrent owns the one event in memory, and m_pCurrent
 * points to it only until the next read.
 */
#include "net/NetEventData.h"

#include <algorithm>
#include <map>

#include "data/CardData.h"
#include "engine/DataPath.h"
#include "engine/RunLog.h"
#include "net/GameServerAccount.h"
#include "platform/Archive.h"
#include "platform/ByteView.h"
#include "platform/Files.h"
#include "platform/Rand.h"

BOOL CNetEventData::s_bIndexRead = FALSE;

namespace {

constexpr const char* kNetEventFolder = "netd\\editdata";
constexpr const char* kNetEventIndexName = "MainEventData";
constexpr int kNetEventLongestString = 4095;
constexpr std::size_t kStateSize = 6;

// Reads the event files field by field; the first field that reaches past the end
// makes every later read fail.
class EventFileReader {
 public:
  explicit EventFileReader(const std::vector<std::uint8_t>& bytes) : m_view(bytes) {}
  bool Ok() const { return m_bOk; }
  LONG Long() {
    std::uint32_t v = 0;
    // The flag is tested before the read and never set back to true, so after one failure all
    // later reads give 0 without moving m_at, and a parser need only ask Ok() at the end.
    if (!(m_bOk = m_bOk && m_view.U32(m_at, v))) return 0;
    m_at += 4;
    return static_cast<LONG>(v);
  }
  BYTE Byte() {
    std::uint8_t v = 0;
    if (!(m_bOk = m_bOk && m_view.U8(m_at, v))) return 0;
    m_at += 1;
    return v;
  }
  std::string String() {
    std::int16_t n = 0;
    if (!(m_bOk = m_bOk && m_view.I16(m_at, n))) return {};
    m_at += 2;
    if (n < 1) return {};
    // A length of 5000 keeps 4095 bytes, yet all 5000 must be present in the file.
    const int kept = std::min<int>(n, kNetEventLongestString);
    if (!(m_bOk = m_view.Has(m_at, static_cast<std::uint64_t>(n)))) return {};
    std::string s(reinterpret_cast<const char*>(m_view.Data() + m_at), static_cast<std::size_t>(kept));
    m_at += static_cast<std::uint64_t>(n);  // a cut string's rest is skipped, not read as fields
    return s;
  }
  // A count of entries of at least `entrySize` bytes each: 0 for 0 or less; one that
  // the rest of the file cannot hold fails the file.
  std::size_t Count(std::size_t entrySize) {
    const LONG n = Long();
    if (!m_bOk || n <= 0) return 0;
    // Callers size a vector with the result, so this test keeps a damaged count from asking for a
    // huge allocation: 3 entries of 6 bytes need 18 bytes left, and 17 fail the file. The
    // subtraction cannot wrap, because m_at moves only past bytes found present.
    if (static_cast<std::uint64_t>(n) * entrySize > m_view.Size() - m_at) {
      m_bOk = false;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
  NETEVENT_STATE State() {
    NETEVENT_STATE s;
    s.key = Long();
    s.join = Byte();
    s.value = Byte();
    return s;
  }
  std::vector<NETEVENT_STATE> States() {
    // Four bytes of key, one of join and one of value make up kStateSize; the order of the reads
    // in State() is the file's layout.
    std::vector<NETEVENT_STATE> out(Count(kStateSize));
    for (NETEVENT_STATE& s : out) s = State();
    return out;
  }
  std::vector<CNetEventItem> Items() {
    std::vector<CNetEventItem> out(Count(8));
    for (CNetEventItem& i : out) {
      i.m_nItem = Long();
      i.m_nCount = Long();
    }
    return out;
  }
  std::vector<CNetEventCardGroup> CardGroups() {
    // The smallest group is 12 bytes: its count, its level and a card count of 0.
    std::vector<CNetEventCardGroup> out(Count(12));
    for (CNetEventCardGroup& g : out) {
      g.m_nCount = Long();
      g.m_nLevel = Long();
      g.m_anCard.resize(Count(4));
      for (LONG& c : g.m_anCard) c = Long();
    }
    return out;
  }

 private:
  plat::ByteView m_view;
  std::uint64_t m_at = 0;
  bool m_bOk = true;
};

}  // namespace

void CNetEventItem::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << static_cast<int>(m_nItem) << static_cast<int>(m_nCount);
  else
    ar >> m_nItem >> m_nCount;
}

void CNetEventCardGroup::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(m_nCount) << static_cast<int>(m_nLevel) << static_cast<int>(m_anCard.size());
    for (LONG c : m_anCard) ar << static_cast<int>(c);
    return;
  }
  // The cards are appended one at a time, so a wrong count meets the end of the archive before it
  // can claim memory for them all. A negative count reads none.
  int n = 0;
  ar >> m_nCount >> m_nLevel >> n;
  m_anCard.clear();
  for (int i = 0; i < n; ++i) {  // each read throws at the end of the archive
    int c = 0;
    ar >> c;
    m_anCard.push_back(c);
  }
}

bool ParseNetEventIndex(const std::vector<std::uint8_t>& bytes, std::vector<std::unique_ptr<CNetEventIndex>>& out) {
  EventFileReader in(bytes);
  const std::size_t n = in.Count(14);  // id, string count, two counts at least
  // Entries gather here first, so a damaged index adds nothing to the caller's list.
  std::vector<std::unique_ptr<CNetEventIndex>> read;
  for (std::size_t i = 0; i < n && in.Ok(); ++i) {
    auto e = std::make_unique<CNetEventIndex>();
    e->m_nId = in.Long();
    e->m_strFile = in.String();
    e->m_aCondition = in.States();
    e->m_aChange = in.States();
    read.push_back(std::move(e));
  }
  if (!in.Ok()) return false;
  for (auto& e : read) out.push_back(std::move(e));
  return true;
}

// The file has no field tags, so the order of these reads is the format, and moving one shifts
// everything after it. On false the event may be partly filled and must be thrown away, as
// ReadEventFile does. Bytes after the last field are ignored.
bool ParseNetEvent(const std::vector<std::uint8_t>& bytes, CNetEvent& e) {
  EventFileReader in(bytes);
  in.Long();  // not kept
  e.m_nAlways = in.Long();
  e.m_strName = in.String();
  e.m_nPriority = in.Long();
  e.m_nCode1 = in.Long();
  e.m_nCode2 = in.Long();
  e.m_nTrigger1 = in.Long();
  e.m_nStateKey = in.Long();
  e.m_nCode3 = in.Long();
  e.m_nTrigger2 = in.Long();
  e.m_bTriggerFlag = in.Byte();
  e.m_nValueLow = in.Long();
  e.m_nValueHigh = in.Long();
  for (LONG& a : e.m_anMinAttr) a = in.Long();
  e.m_nMinLevel = in.Long();
  e.m_aItemReq = in.Items();
  e.m_aCardReq = in.CardGroups();
  e.m_aList1 = in.States();
  e.m_strText1 = in.String();
  e.m_strText2 = in.String();
  // Six bytes is the least an entry takes: a number and the length of an empty text.
  e.m_aList2.resize(in.Count(6));
  for (auto& [number, text] : e.m_aList2) {
    number = in.Long();
    text = in.String();
  }
  e.m_aList3.resize(in.Count(2));
  for (std::string& s : e.m_aList3) s = in.String();
  e.m_nExtra = in.Long();
  e.m_bExtraFlag = in.Byte();
  for (LONG& c : e.m_anChange) c = in.Long();
  e.m_aItemResult = in.Items();
  e.m_aCardResult = in.CardGroups();
  e.m_aList4 = in.States();
  return in.Ok();
}

// Writes the length low byte first, then the text without a closing zero. The cut at 0x7FFF keeps
// the length positive as a signed 16-bit number, which is how EventFileReader::String takes it.
void WriteString16(std::vector<std::uint8_t>& out, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 0x7FFF);
  out.push_back(static_cast<std::uint8_t>(n));
  out.push_back(static_cast<std::uint8_t>(n >> 8));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Each entry is 8 bytes, and one whose second 32-bit number is 0 adds 10, so two such entries
// among three score 20. The buffer must hold 8 * n bytes.
int NetEventEmptyScore(int n, const BYTE* entries) {
  int score = 0;
  for (int i = 0; i < n; ++i)
    if (gsbytes::Get32(entries + 8 * i + 4) == 0) score += 10;
  return score;
}

// ---------------------------------------------------------------------------

CNetEventData::~CNetEventData() = default;

std::string CNetEventData::EventPath(const std::string& name) const { return MakeDataPath(kNetEventFolder, name); }

// m_pCurrent may point into m_apEvent or at m_pOwnCurrent; only the latter is freed here. A
// pointer got earlier from an on-demand read is dead afterwards.
void CNetEventData::FreeCurrent() {
  m_pCurrent = nullptr;
  m_pOwnCurrent.reset();
}

BOOL CNetEventData::LoadAll(BOOL loadEvents) {
  if (!ReadIndex()) return FALSE;
  if (!loadEvents) return TRUE;
  BOOL all = TRUE;
  // A file that fails does not stop the loading: the others are still kept, and only the result
  // tells of it.
  for (const auto& entry : m_apIndex) {
    if (!ReadEventFile(entry->m_strFile)) {
      all = FALSE;
      continue;
    }
    // The list takes ownership here, and m_pCurrent is cleared so that loading leaves no event
    // current.
    m_apEvent.push_back(std::move(m_pOwnCurrent));
    m_pCurrent = nullptr;
  }
  return all;
}

BOOL CNetEventData::ReadIndex() {
  // The flag is one for the class but the list is the object's own, so an object with an empty
  // list reads the file even when another has done so.
  if (s_bIndexRead && !m_apIndex.empty()) return s_bIndexRead;
  std::vector<std::uint8_t> bytes;
  const std::string path = EventPath(kNetEventIndexName);
  if (!plat::ReadWholeFile(path, bytes)) {
    s_bIndexRead = FALSE;
    return FALSE;
  }
  if (!ParseNetEventIndex(bytes, m_apIndex)) {
    WriteRunLogLine("The online event index " + path + " is damaged");
    s_bIndexRead = FALSE;
    return FALSE;
  }
  s_bIndexRead = TRUE;
  return TRUE;
}

// Makes the named event the current one. The old one is freed only after the new one has parsed,
// so a failure leaves m_pCurrent as it was. A read-only file is refused like a missing one.
BOOL CNetEventData::ReadEventFile(const std::string& name) {
  const std::string path = EventPath(name);
  std::vector<std::uint8_t> bytes;
  if (path.empty() || plat::IsReadOnly(path) || !plat::ReadWholeFile(path, bytes)) return FALSE;
  auto e = std::make_unique<CNetEvent>();
  if (!ParseNetEvent(bytes, *e)) {
    WriteRunLogLine("The online event file " + path + " is damaged");
    return FALSE;
  }
  FreeCurrent();
  m_pOwnCurrent = std::move(e);
  m_pCurrent = m_pOwnCurrent.get();
  return TRUE;
}

// With duplicate ids the first entry wins.
int CNetEventData::FindIndex(LONG id) const {
  for (std::size_t i = 0; i < m_apIndex.size(); ++i)
    if (m_apIndex[i]->m_nId == id) return static_cast<int>(i);
  return -1;
}

// A key the player has no entry for counts as 1, while key -1 gives 0. PickEvent wants 1 for an
// event's own state key, so an event is open until its state is set to something else, and one
// with key -1 passes only through m_nAlways.
LONG CNetEventData::GetStateValue(LONG key) const {
  if (key == -1) return 0;
  for (const auto& s : m_aState)
    if (s.first == key) return s.second;
  return 1;
}

CNetEvent* CNetEventData::GetEvent(LONG id) {
  const int at = FindIndex(id);
  if (at < 0) return nullptr;
  // An event from the loaded list is returned without becoming the current one; the on-demand path
  // below replaces the current event, and leaves none if the read fails.
  if (!m_apEvent.empty()) return static_cast<std::size_t>(at) < m_apEvent.size() ? m_apEvent[static_cast<std::size_t>(at)].get() : nullptr;
  FreeCurrent();
  return ReadEventFile(m_apIndex[static_cast<std::size_t>(at)]->m_strFile) ? m_pCurrent : nullptr;
}

// ---------------------------------------------------------------------------
// Selecting

CNetEvent* CNetEventData::SelectEvent(CGameServerAccount* player, LONG, LONG, LONG mode, LONG trigger, LONG value) {
  using U = GAMESERVER_USER;
  // Everything is reset first so that nothing of the previous player remains. With no player the
  // selection ends with no event, since CheckItems then refuses each one.
  m_aState.clear();
  m_nCode1 = m_nCode2 = m_nCode3 = -1;
  std::fill(std::begin(m_anAttr), std::end(m_anAttr), 0);
  m_nLevel = 0;
  m_nMode = mode;
  m_nTrigger = trigger;
  m_nValue = value;
  m_pPlayer = player;
  if (player) {
    const U& u = player->m_user;
    m_aState = player->m_aState;
    // The sign matters: a byte of 0xFF becomes -1, not 255, and so can equal only an event code
    // that is itself -1.
    m_nCode1 = static_cast<signed char>(u.Byte(U::OFF_GROUP));
    m_nCode2 = static_cast<signed char>(u.Byte(U::OFF_ROOM));
    m_nCode3 = static_cast<signed char>(u.Byte(U::OFF_CODE3));
    for (int i = 0; i < 4; ++i) m_anAttr[i] = u.Attribute(i);
    m_anAttr[4] = u.Long(U::OFF_MONEY);
    m_nLevel = GetCardLevelForExp(u.Long(U::OFF_EXP));
  }
  BuildCandidates();
  return PickEvent();
}

void CNetEventData::BuildCandidates() {
  if (!ReadIndex()) return;
  m_astrCandidate.clear();
  m_anCandidate.clear();
  for (std::size_t i = 0; i < m_apIndex.size(); ++i) {
    const CNetEventIndex& entry = *m_apIndex[i];
    bool result = false, candidate = false;
    // Terms run left to right, join 0 meaning "and", any other join "or", with "and" binding
    // tighter. For A and B or C, with A false and C true, the result is false after B and true
    // after C. Had A and B both held, the "or" before C would settle it without looking at C. The
    // first term's join is ignored, and an entry with no terms is no candidate.
    for (std::size_t c = 0; c < entry.m_aCondition.size() && !candidate; ++c) {
      const NETEVENT_STATE& s = entry.m_aCondition[c];
      const auto holds = [&] { return s.key == -1 || GetStateValue(s.key) == s.value; };
      if (c == 0)
        result = holds();
      else if (s.join == 0)
        result = result && holds();
      else if (result)
        candidate = true;  // the terms before it already hold
      else
        result = holds();
    }
    if (!(candidate || result)) continue;
    // PickEvent makes the same choice on m_apEvent, so the list filled here is the one it reads.
    if (m_apEvent.empty())
      m_astrCandidate.push_back(entry.m_strFile);
    else
      m_anCandidate.push_back(static_cast<int>(i));
  }
}

CNetEvent* CNetEventData::PickEvent() {
  CNetEvent* best = nullptr;
  if (!m_apEvent.empty()) {
    for (int at : m_anCandidate) {
      // An index entry past the events that loaded ends the picking with none.
      if (static_cast<std::size_t>(at) >= m_apEvent.size()) {
        best = nullptr;
        break;
      }
      CNetEvent& e = *m_apEvent[static_cast<std::size_t>(at)];
      const bool ok = MatchAttributes(e) && CheckItems(e) && CheckCards(e) && MatchTrigger(e) &&
                      (GetStateValue(e.m_nStateKey) == 1 || e.m_nAlways == 1);
      // The lowest priority number wins, and on a tie the earlier index entry: of 5, 3 and 3 the
      // second is picked.
      if (ok && (best == nullptr || e.m_nPriority < best->m_nPriority)) best = &e;
    }
    m_pCurrent = best;
    return best;
  }
  FreeCurrent();
  std::unique_ptr<CNetEvent> winner;
  for (const std::string& name : m_astrCandidate) {
    if (!ReadEventFile(name)) continue;
    // The event is moved out because the next ReadEventFile frees whatever m_pOwnCurrent holds;
    // the best so far lives in winner and goes back at the end.
    std::unique_ptr<CNetEvent> e = std::move(m_pOwnCurrent);
    m_pCurrent = nullptr;
    const bool ok = MatchAttributes(*e) && CheckItems(*e) && CheckCards(*e) &&
                    (GetStateValue(e->m_nStateKey) == 1 || e->m_nAlways == 1);
    if (ok && (!winner || e->m_nPriority < winner->m_nPriority)) winner = std::move(e);
  }
  m_pOwnCurrent = std::move(winner);
  m_pCurrent = m_pOwnCurrent.get();
  return m_pCurrent;
}

// An event code of -1 accepts any player; the five minimums and the level are inclusive.
bool CNetEventData::MatchAttributes(const CNetEvent& e) const {
  if ((e.m_nCode1 != -1 && e.m_nCode1 != m_nCode1) || (e.m_nCode2 != -1 && e.m_nCode2 != m_nCode2) ||
      (e.m_nCode3 != -1 && e.m_nCode3 != m_nCode3))
    return false;
  for (int i = 0; i < 5; ++i)
    if (m_anAttr[i] < e.m_anMinAttr[i]) return false;
  if (m_nLevel < e.m_nMinLevel) return false;
  // A high bound of 0, or one below the low bound, sets no limit on the value. Equal bounds ask
  // for exactly that value; otherwise the high bound is left out, so 10 and 20 admit 10 to 19.
  if (e.m_nValueHigh == 0 || e.m_nValueHigh < e.m_nValueLow) return true;
  if (e.m_nValueHigh == e.m_nValueLow) return m_nValue == e.m_nValueHigh;
  return e.m_nValueLow <= m_nValue && m_nValue < e.m_nValueHigh;
}

bool CNetEventData::CheckItems(const CNetEvent& e) const {
  if (m_pPlayer == nullptr) return false;
  // Result counts are summed with their signs, so gaining 3 and giving up 1 asks for 2. The wider
  // type keeps a sum of large counts from overflowing.
  long long results = 0;
  for (const CNetEventItem& i : e.m_aItemReq)
    if (i.m_nCount != 0 && m_pPlayer->CountItems(i.m_nItem) < i.m_nCount) return false;
  for (const CNetEventItem& i : e.m_aItemResult) results += i.m_nCount;
  return m_pPlayer->CountItems(-1) >= results;
}

// A group naming one card needs the full count of it. A group naming several draws its count at
// random and needs what was drawn: 3 from cards 10 and 20 may come out as two of 10 and one of 20.
// The same event can therefore pass on one call and fail on the next.
bool CNetEventData::CheckCards(const CNetEvent& e) const {
  if (m_pPlayer == nullptr) return false;
  for (const CNetEventCardGroup& g : e.m_aCardReq) {
    if (g.m_nCount <= 0 || g.m_anCard.empty()) continue;
    if (g.m_anCard.size() == 1) {
      if (m_pPlayer->CountCards(g.m_anCard[0], g.m_nLevel) < g.m_nCount) return false;
      continue;
    }
    // This also bounds the draw loop below, whose length comes from the file.
    if (g.m_nCount > CGameServerAccount::kMostCards) return false;  // more than any account holds
    std::map<LONG, int> drawn;
    for (LONG k = 0; k < g.m_nCount; ++k) ++drawn[g.m_anCard[static_cast<std::size_t>(plat::rand()) % g.m_anCard.size()]];
    for (const auto& [card, times] : drawn)
      if (m_pPlayer->CountCards(card, g.m_nLevel) < times) return false;
  }
  return true;
}

bool CNetEventData::MatchTrigger(const CNetEvent& e) const {
  // Mode -1 goes by the first trigger and wants the second unset. Other modes go by the second,
  // where a flag of 0 admits mode 2 alone and a set flag admits the modes other than 2.
  if (m_nMode == -1) return e.m_nTrigger1 == m_nTrigger && e.m_nTrigger2 == -1;
  if (e.m_nTrigger2 != m_nTrigger) return false;
  return e.m_bTriggerFlag == 0 ? m_nMode == 2 : m_nMode != 2;
}

// ---------------------------------------------------------------------------
// Running

CNetEvent* CNetEventData::RunEvent(LONG id, CGameServerAccount* player, LONG choice) {
  const int at = id == -1 ? -1 : FindIndex(id);
  if (at < 0) return m_pCurrent;
  LONG counted = 0;
  for (const NETEVENT_STATE& s : m_apIndex[static_cast<std::size_t>(at)]->m_aChange) {
    bool apply = choice == -1 || s.key == id;
    // The counter steps only for entries whose key is not the event's id, since those with the id
    // always apply. With id 7, keys 7, 3 and 4 and choice 1, the states of 7 and 4 are set.
    if (!apply) apply = counted++ == choice;
    if (apply && player) player->SetState(s.key, s.value);
  }
  if (player) ApplyResults(at, *player);
  return m_pCurrent;
}

// Makes the event at this index position current and gives the player its results. If the event
// cannot be had, it returns with none given, though RunEvent has already set the states.
void CNetEventData::ApplyResults(int position, CGameServerAccount& player) {
  CNetEvent* e = nullptr;
  if (!m_apEvent.empty()) {
    if (static_cast<std::size_t>(position) >= m_apEvent.size()) return;
    e = m_apEvent[static_cast<std::size_t>(position)].get();
    m_pCurrent = e;
  } else {
    if (!ReadEventFile(m_apIndex[static_cast<std::size_t>(position)]->m_strFile)) return;
    e = m_pCurrent;
  }
  for (const CNetEventCardGroup& g : e->m_aCardResult) {
    if (g.m_nCount == 0 || g.m_anCard.empty()) continue;
    // A negative count takes cards away. Several named cards mean one random draw per card, so -3
    // makes three draws of -1 each, independent of those CheckCards made; a single named card goes
    // through in one call with its whole signed count.
    const int sign = g.m_nCount > 0 ? 1 : -1;
    // No account takes or gives up more cards than it can hold, so the draws stop there.
    const long long times = std::min(g.m_nCount > 0 ? g.m_nCount : -static_cast<long long>(g.m_nCount),
                                     CGameServerAccount::kMostCards);
    if (g.m_anCard.size() == 1) {
      player.AddCards(g.m_anCard[0], g.m_nLevel, g.m_nCount);
      continue;
    }
    for (long long k = 0; k < times; ++k)
      player.AddCards(g.m_anCard[static_cast<std::size_t>(plat::rand()) % g.m_anCard.size()], g.m_nLevel, sign);
  }
  for (const CNetEventItem& i : e->m_aItemResult)
    if (i.m_nCount != 0) player.AddItems(i.m_nItem, i.m_nCount);
  player.AddAttributes(e->m_anChange[0], e->m_anChange[1], e->m_anChange[2], e->m_anChange[3]);
  player.AddMoneyAndExperience(e->m_anChange[4], e->m_anChange[5]);
}

/*
 * Keeps records in arrival order in paged slots and finds at once which one should give way when
 * too much is held. Adding a record gives it the next number and a slot, then enters it in a
 * stranger's chain, the outside chain or neither. A stranger's oldest record stands for that
 * stranger in both the hash table and the heap, so every change of oldest must update both. Taking
 * a record first undoes that entry, then leaves a gap, and may renumber all slots. Slot indexes
 * held across a take can therefore go stale, while a Place survives through its number.
 */
#include "community/HeldRecords.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Gaps left by records taken out are closed up once there are at least this many
// and at least half as many as records held, so that closing them up costs a few
// moves for every record taken, and the array is never more than half gaps.
constexpr std::size_t kFewestGapsToClose = 32;

}  // namespace

CHeldRecords::Place CHeldRecords::Add(const HeldRecord& held) {
  // Indexes stay below kTaken, so no slot can be mistaken for a gap mark or for kNoIndex.
  if (m_nSlots >= kTaken) throw std::length_error("too many held records");
  const auto slot = static_cast<Index>(m_nSlots);
  // Slot 64 is the first to need a second page: 64 >> 6 is 1, which equals the page count.
  if ((slot >> kPageShift) == m_apPages.size()) m_apPages.push_back(std::make_unique<Slot[]>(kPageSlots));
  // The whole slot is overwritten because closing gaps can leave old contents beyond the last slot
  // in use.
  SlotAt(slot) = Slot{held, m_nNext++};
  ++m_nSlots;
  switch (held.from) {
    case HeldFrom::kStranger: AddStranger(slot); break;
    case HeldFrom::kOwn: break;
    default: m_nOutside = Chain(m_nOutside, slot); break;
  }
  ++m_nHeld;
  m_nBytes += held.bytes;
  return PlaceOf(slot);
}

HeldRecord CHeldRecords::Take(Place place) {
  const auto index = static_cast<Index>(HeldSlot(place));
  Slot& slot = SlotAt(index);
  // Copied out first, since tidying up may move the slot or free its page.
  const HeldRecord held = slot.held;
  // Must run while the slot still has its chain links and heap place, which the next lines wipe.
  // The number stays, so searches by number still work across the gap.
  Uncount(index);
  slot.older = kTaken;
  slot.newer = kNoIndex;
  slot.heapAt = kNoIndex;
  --m_nHeld;
  ++m_nGaps;
  m_nBytes -= held.bytes;
  // Comes after the counts are settled: it decides by them, and may reset them all to zero.
  Tidy();
  return held;
}

bool CHeldRecords::Holds(Place place) const {
  if (!place) return false;
  std::size_t slot = place.m_slot;
  if (slot >= m_nSlots || SlotAt(slot).number != place.m_number) slot = FirstSlotFrom(place.m_number);
  return slot < m_nSlots && SlotAt(slot).number == place.m_number && SlotAt(slot).Held();
}

void CHeldRecords::Restand(Place place, HeldFrom from, bool bKeepsLink) {
  if (from == HeldFrom::kStranger || from == HeldFrom::kOwn) throw std::invalid_argument("a record from outside only");
  const auto index = static_cast<Index>(HeldSlot(place));
  // Uses the old origin and stranger key to find the chain, so it has to precede their
  // overwriting.
  Uncount(index);
  Slot& slot = SlotAt(index);
  slot.held.from = from;
  slot.held.bKeepsLink = bKeepsLink;
  slot.held.stranger = {};
  slot.strangerBytes = 0;
  slot.heapAt = kNoIndex;
  m_nOutside = ChainInOrder(m_nOutside, index);
}

void CHeldRecords::Uncount(Index slot) {
  switch (SlotAt(slot).held.from) {
    case HeldFrom::kStranger: TakeStranger(slot); break;
    case HeldFrom::kOwn: break;
    default: m_nOutside = Unchain(m_nOutside, slot); break;
  }
}

CHeldRecords::Place CHeldRecords::FirstToGo() const {
  if (!m_aHeap.empty()) return PlaceOf(m_aHeap.front());
  return m_nOutside == kNoIndex ? Place() : PlaceOf(m_nOutside);
}

std::vector<HeldRecord> CHeldRecords::TakeAll() {
  std::vector<HeldRecord> all;
  all.reserve(m_nHeld);
  for (std::size_t slot = 0; slot < m_nSlots; ++slot)
    if (SlotAt(slot).Held()) all.push_back(SlotAt(slot).held);
  // Numbering goes on afterwards, so a Place from before never matches a record added later.
  Clear();
  return all;
}

std::size_t CHeldRecords::SlotAfter(Place place) const {
  if (!place) return m_nSlots;
  const std::size_t slot = FirstSlotFrom(place.m_number);
  // A gap still carrying the number is stepped past; if the number is gone, the search has already
  // landed on a later record.
  return slot < m_nSlots && SlotAt(slot).number == place.m_number ? slot + 1 : slot;
}

std::size_t CHeldRecords::SearchHeldSlot(Place place) const {
  const std::size_t slot = place ? FirstSlotFrom(place.m_number) : m_nSlots;
  if (slot >= m_nSlots || SlotAt(slot).number != place.m_number || !SlotAt(slot).Held())
    throw std::out_of_range("no such held record");
  return slot;
}

// Binary search over held records and gaps alike. With numbers 3, 5, 9 and a search for 6, it
// passes 5 and ends at slot 2; m_nSlots comes back when every number is lower.
std::size_t CHeldRecords::FirstSlotFrom(Number number) const {
  // The numbers go up from slot to slot.
  std::size_t first = 0;
  std::size_t count = m_nSlots;
  while (count > 0) {
    const std::size_t half = count / 2;
    if (SlotAt(first + half).number < number) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

CHeldRecords::Index CHeldRecords::Chain(Index oldest, Index slot) {
  Slot& added = SlotAt(slot);
  if (oldest == kNoIndex) {
    added.older = added.newer = slot;
    return slot;
  }
  ChainBefore(oldest, slot);
  return oldest;
}

CHeldRecords::Index CHeldRecords::ChainInOrder(Index oldest, Index slot) {
  if (oldest == kNoIndex) return Chain(oldest, slot);
  const Number number = SlotAt(slot).number;
  // With 2, 5, 9 chained, adding 7 steps back from 9 to 5 and links in before 9. Adding 1 stops at
  // 2, the oldest, and makes 1 the new oldest.
  Index before = SlotAt(oldest).older;  // from the newest back
  while (before != oldest && SlotAt(before).number > number) before = SlotAt(before).older;
  if (SlotAt(before).number > number) {
    // Every record of the chain came after it.
    ChainBefore(oldest, slot);
    return slot;
  }
  ChainBefore(SlotAt(before).newer, slot);
  return oldest;
}

void CHeldRecords::ChainBefore(Index next, Index slot) {
  Slot& added = SlotAt(slot);
  // Read before the links change. In a chain of one this is `next` itself, and the four writes
  // then make a ring of two.
  const Index older = SlotAt(next).older;
  added.older = older;
  added.newer = next;
  SlotAt(older).newer = slot;
  SlotAt(next).older = slot;
}

// The slot taken out keeps its old links; the callers overwrite them.
CHeldRecords::Index CHeldRecords::Unchain(Index oldest, Index slot) {
  const Slot& taken = SlotAt(slot);
  if (taken.newer == slot) return kNoIndex;
  SlotAt(taken.older).newer = taken.newer;
  SlotAt(taken.newer).older = taken.older;
  return slot == oldest ? taken.newer : oldest;
}

void CHeldRecords::AddStranger(Index slot) {
  // Keeps the table at most three quarters full: 16 cells serve 12 strangers, and with 12 present
  // the next stranger's record doubles it. This precedes the cell lookup because rehashing moves
  // cells.
  if ((m_aHeap.size() + 1) * 4 > m_aTable.size() * 3) Rehash(m_aTable.empty() ? 16 : m_aTable.size() * 2);
  Slot& added = SlotAt(slot);
  const std::size_t cell = FindAt(added.held.stranger);
  const Index oldest = m_aTable[cell];
  if (oldest != kNoIndex) {
    Chain(oldest, slot);
    SlotAt(oldest).strangerBytes += added.held.bytes;
    // The total can only have grown, so moving up is enough.
    HeapUp(SlotAt(oldest).heapAt);
    return;
  }
  Chain(kNoIndex, slot);
  m_aTable[cell] = slot;
  added.strangerBytes = added.held.bytes;
  m_aHeap.push_back(slot);
  added.heapAt = static_cast<Index>(m_aHeap.size() - 1);
  HeapUp(added.heapAt);
}

void CHeldRecords::TakeStranger(Index slot) {
  const std::size_t cell = FindAt(SlotAt(slot).held.stranger);
  const Index oldest = m_aTable[cell];
  const std::size_t at = SlotAt(oldest).heapAt;
  // If a stranger holds 100, 40 and 60 bytes and the oldest, 100, goes, the remaining 100 is
  // written on the 40-byte record, which inherits the table cell and heap place.
  const std::size_t bytes = SlotAt(oldest).strangerBytes - SlotAt(slot).held.bytes;
  const Index next = Unchain(oldest, slot);
  if (next == kNoIndex) {
    HeapRemove(at);
    TableEraseAt(cell);
    return;
  }
  // What the stranger holds moves to its oldest record.
  m_aTable[cell] = next;
  SlotAt(next).strangerBytes = bytes;
  HeapPlace(at, next);
  // The total can only have shrunk, so moving down is enough.
  HeapDown(at);
}

bool CHeldRecords::GoesBefore(Index a, Index b) const {
  const Slot& x = SlotAt(a);
  const Slot& y = SlotAt(b);
  if (x.strangerBytes != y.strangerBytes) return x.strangerBytes > y.strangerBytes;
  // Each stranger is in the heap once, so the key settles every tie and the order is strict.
  return x.held.stranger < y.held.stranger;
}

// Every heap move goes through here so that heapAt always matches the array.
void CHeldRecords::HeapPlace(std::size_t at, Index slot) {
  m_aHeap[at] = slot;
  SlotAt(slot).heapAt = static_cast<Index>(at);
}

void CHeldRecords::HeapUp(std::size_t at) {
  const Index slot = m_aHeap[at];
  while (at > 0) {
    const std::size_t parent = (at - 1) / 2;
    if (!GoesBefore(slot, m_aHeap[parent])) break;
    HeapPlace(at, m_aHeap[parent]);
    at = parent;
  }
  HeapPlace(at, slot);
}

void CHeldRecords::HeapDown(std::size_t at) {
  const Index slot = m_aHeap[at];
  for (;;) {
    std::size_t child = 2 * at + 1;
    if (child >= m_aHeap.size()) break;
    if (child + 1 < m_aHeap.size() && GoesBefore(m_aHeap[child + 1], m_aHeap[child])) ++child;
    if (!GoesBefore(m_aHeap[child], slot)) break;
    HeapPlace(at, m_aHeap[child]);
    at = child;
  }
  HeapPlace(at, slot);
}

void CHeldRecords::HeapRemove(std::size_t at) {
  const Index last = m_aHeap.back();
  m_aHeap.pop_back();
  if (at == m_aHeap.size()) return;
  HeapPlace(at, last);
  // The last entry may come from another branch, so it may belong higher or lower than the hole.
  // Its place is read again after the upward pass.
  HeapUp(at);
  HeapDown(SlotAt(last).heapAt);
}

std::size_t CHeldRecords::HashOf(const Stranger& stranger) {
  // Only the low 16 bits of the channel survive the shift, overlapping the top of the address or
  // link. A clash costs extra probes only, because the lookup compares whole keys.
  std::uint64_t x = static_cast<std::uint64_t>(stranger.second) ^ (static_cast<std::uint64_t>(stranger.first) << 48);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return static_cast<std::size_t>(x);
}

std::size_t CHeldRecords::FindAt(const Stranger& stranger) const {
  // The mask works because table sizes are powers of two, from 16 up; the table must not be empty
  // here.
  const std::size_t mask = m_aTable.size() - 1;
  std::size_t cell = HashOf(stranger) & mask;
  while (m_aTable[cell] != kNoIndex && SlotAt(m_aTable[cell]).held.stranger != stranger) cell = (cell + 1) & mask;
  return cell;
}

void CHeldRecords::Rehash(std::size_t cells) {
  // A search ends at a free cell: a table fuller than this slows every search, and a
  // full one would never end a search for a stranger not in it.
  if (m_aHeap.size() * 4 > cells * 3) throw std::logic_error("held strangers' table sized too small");
  m_aTable.assign(cells, kNoIndex);
  for (const Index oldest : m_aHeap) m_aTable[FindAt(SlotAt(oldest).held.stranger)] = oldest;
}

void CHeldRecords::TableEraseAt(std::size_t hole) {
  // Those behind it in their run move up where their search would still find them.
  const std::size_t mask = m_aTable.size() - 1;
  for (std::size_t cell = (hole + 1) & mask; m_aTable[cell] != kNoIndex; cell = (cell + 1) & mask) {
    const std::size_t home = HashOf(SlotAt(m_aTable[cell]).held.stranger) & mask;
    // An entry may fill the hole only if its home is not after it, counted around the table. In 16
    // cells with the hole at 15, an entry in cell 1 with home 14 moves (3 >= 2), but one with home
    // 0 stays (1 < 2).
    if (((cell - home) & mask) >= ((cell - hole) & mask)) {
      m_aTable[hole] = m_aTable[cell];
      hole = cell;
    }
  }
  m_aTable[hole] = kNoIndex;
}

void CHeldRecords::Tidy() {
  if (m_nHeld == 0) return Clear();
  // With 32 gaps, 64 held records trigger the closing and 65 do not.
  if (m_nGaps < kFewestGapsToClose || m_nGaps * 2 < m_nHeld) return;
  std::vector<Index> moved(m_nSlots, kNoIndex);
  std::size_t to = 0;
  for (std::size_t from = 0; from < m_nSlots; ++from) {
    if (!SlotAt(from).Held()) continue;
    moved[from] = static_cast<Index>(to);
    // The target never lies beyond the source, so no unread slot is overwritten.
    if (to != from) SlotAt(to) = SlotAt(from);
    ++to;
  }
  m_nSlots = to;
  m_apPages.resize((to + kPageSlots - 1) >> kPageShift);
  for (std::size_t at = 0; at < m_nSlots; ++at) {
    Slot& slot = SlotAt(at);
    if (slot.older == kNoIndex) continue;
    slot.older = moved[slot.older];
    slot.newer = moved[slot.newer];
  }
  for (Index& oldest : m_aHeap) oldest = moved[oldest];
  if (m_nOutside != kNoIndex) m_nOutside = moved[m_nOutside];
  std::size_t cells = 16;
  while ((m_aHeap.size() + 1) * 4 > cells * 3) cells *= 2;
  // Needs the heap already renumbered, as the table is rebuilt from it.
  Rehash(cells);
  m_nGaps = 0;
}

void CHeldRecords::Clear() {
  // What a flood took is given back.
  m_apPages.clear();
  m_apPages.shrink_to_fit();
  m_nSlots = 0;
  m_aHeap.clear();
  m_aHeap.shrink_to_fit();
  m_aTable.clear();
  m_aTable.shrink_to_fit();
  m_nOutside = kNoIndex;
  m_nHeld = m_nGaps = m_nBytes = 0;
}

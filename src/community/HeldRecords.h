// What the community panel holds back while a screen covers the board, in the order
// it came, with what each stranger holds kept as it changes: the record that gives
// way when what is held passes its bounds is found without a pass over every held
// record, so that a flood costs no more a record than a quiet hour.
//
// The records sit in a row of slots in the order they came, so that a frame's walk
// over them steps from one to the next as over a plain queue. A record taken out leaves
// a gap that later walks step over; the gaps are closed up once they are as many as
// half the records held. Each stranger's records, and the records from outside, are
// chained from the oldest to the newest through the array; what a stranger holds in
// all sits on its oldest record, and the strangers stand in a heap by those bytes,
// so that the record that gives way is at hand.
//
// A walk knows where it is by a Place: the record's number, given in the order
// records come, and where it was found. A walk carries on past whatever a handler
// took out or added meanwhile: the record after a Place is the first held that came
// after its record, whether or not that one is still held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"

// One queued delivery: the channel (1025 to 1028) and what MSG_NET carried.
struct CHATMSG_ACCEPT {
  DWORD channel = 0;
  LPARAM record = 0;
};

// Where a held record comes from, for which gives way when what is held passes its
// bound: a stranger's first.
enum class HeldFrom : std::uint8_t { kStranger, kFriend, kSessionPeer, kOwn };

struct HeldRecord {
  CHATMSG_ACCEPT entry;
  std::pair<DWORD, std::int64_t> stranger{};  // a stranger's channel and address or link
  std::size_t bytes = 0;                      // its message's
  HeldFrom from = HeldFrom::kStranger;
  bool bKeepsLink = false;                    // a request that keeps its accepted link while it waits
};

class CHeldRecords {
 public:
  using Number = std::uint64_t;

  // A held record's place in the order records came; false for none.
  class Place {
   public:
    Place() = default;
    explicit operator bool() const { return m_number != kNoNumber; }

   private:
    friend class CHeldRecords;
    static constexpr Number kNoNumber = UINT64_MAX;
    Place(Number number, std::size_t slot) : m_number(number), m_slot(slot) {}
    Number m_number = kNoNumber;
    std::size_t m_slot = 0;  // where it was found; the number decides
  };

  std::size_t Size() const { return m_nHeld; }
  std::size_t Bytes() const { return m_nBytes; }
  // The slots the held records and the gaps not yet closed take: what its pages hold.
  std::size_t SlotsInUse() const { return m_nSlots; }
  // Keeps the record behind every one held; its place.
  Place Add(const HeldRecord& held);
  // The oldest record held; none when nothing is.
  Place First() const { return HeldAtOrAfter(0); }
  // The first record held that came after the one at `place`, whether or not that
  // one is still held; none when no later one is.
  Place After(Place place) const {
    const bool there = place.m_slot < m_nSlots && SlotAt(place.m_slot).number == place.m_number;
    return HeldAtOrAfter(there ? place.m_slot + 1 : SlotAfter(place));
  }
  // The record at that place, which must be held (std::out_of_range if not).
  const HeldRecord& At(Place place) const { return SlotAt(HeldSlot(place)).held; }
  // Takes the record at that place out, which must be held (std::out_of_range if not).
  HeldRecord Take(Place place);
  // Whether the record at that place is still held.
  bool Holds(Place place) const;
  // The record at that place, which must be held (std::out_of_range if not), comes
  // from outside now (a friend or a session peer, never a stranger: `from` names
  // neither kStranger nor kOwn), keeping its place in the order records came.
  void Restand(Place place, HeldFrom from, bool bKeepsLink);
  // The record that gives way first: a stranger's, of the stranger who holds the most
  // bytes (of two holding as many, the one first in the order of their channel and
  // address or link), its oldest; else the oldest from outside, a friend's or a
  // session peer's; none when only the program's own are held.
  Place FirstToGo() const;
  // Empties it, handing back what it held in the order it came.
  std::vector<HeldRecord> TakeAll();

 private:
  using Stranger = std::pair<DWORD, std::int64_t>;
  using Index = std::uint32_t;
  static constexpr Index kNoIndex = UINT32_MAX;
  // The `older` of a record taken out: a gap.
  static constexpr Index kTaken = UINT32_MAX - 1;
  struct Slot {
    HeldRecord held;
    Number number = 0;
    // Its neighbours in its chain (a stranger's, or that of the records from
    // outside), which closes on itself: the oldest's older is the newest. kNoIndex
    // for the program's own, which are in no chain.
    Index older = kNoIndex;
    Index newer = kNoIndex;
    // On a stranger's oldest record: what the stranger holds, and its place in the heap.
    std::size_t strangerBytes = 0;
    Index heapAt = kNoIndex;
    bool Held() const { return older != kTaken; }
  };

  // The slots sit in pages of kPageSlots, so that one is found with a shift and a
  // mask, and a page more is all that holding one more record may cost.
  static constexpr std::size_t kPageShift = 6;
  static constexpr std::size_t kPageSlots = std::size_t{1} << kPageShift;
  Slot& SlotAt(std::size_t slot) { return m_apPages[slot >> kPageShift][slot & (kPageSlots - 1)]; }
  const Slot& SlotAt(std::size_t slot) const { return m_apPages[slot >> kPageShift][slot & (kPageSlots - 1)]; }
  // The first held record at `slot` or after it.
  Place HeldAtOrAfter(std::size_t slot) const {
    while (slot < m_nSlots && !SlotAt(slot).Held()) ++slot;
    return slot < m_nSlots ? Place(SlotAt(slot).number, slot) : Place();
  }
  Place PlaceOf(Index slot) const { return Place(SlotAt(slot).number, slot); }
  // The first slot (held or a gap) of a record that came after the one at `place`,
  // found by its number when the gaps were closed up since it was found.
  std::size_t SlotAfter(Place place) const;
  // The slot of the held record at `place`; std::out_of_range when it is not held.
  std::size_t HeldSlot(Place place) const {
    if (place.m_slot < m_nSlots) {
      const Slot& slot = SlotAt(place.m_slot);
      if (slot.number == place.m_number && slot.Held()) return place.m_slot;
    }
    return SearchHeldSlot(place);
  }
  // The same, found by its number when the gaps were closed up since it was found.
  std::size_t SearchHeldSlot(Place place) const;
  // The first slot of a record numbered `number` or later.
  std::size_t FirstSlotFrom(Number number) const;

  // Puts `slot` at the newest end of the chain whose oldest is `oldest`; the chain's
  // oldest (the slot itself when the chain was empty).
  Index Chain(Index oldest, Index slot);
  // Puts `slot` into that chain behind the newest record that came before it; the
  // chain's oldest.
  Index ChainInOrder(Index oldest, Index slot);
  // Puts `slot` into a chain right before `next`.
  void ChainBefore(Index next, Index slot);
  // Takes `slot` out of the chain whose oldest is `oldest`; the chain's oldest after
  // (kNoIndex when it is empty).
  Index Unchain(Index oldest, Index slot);

  void AddStranger(Index slot);
  void TakeStranger(Index slot);
  // Takes the held record at `slot` out of what it is counted in by where it comes from.
  void Uncount(Index slot);

  // The strangers by bytes, by their oldest records.
  bool GoesBefore(Index a, Index b) const;
  void HeapPlace(std::size_t at, Index slot);
  void HeapUp(std::size_t at);
  void HeapDown(std::size_t at);
  void HeapRemove(std::size_t at);

  // The strangers by key (open addressing, linear probing), by their oldest records.
  static std::size_t HashOf(const Stranger& stranger);
  std::size_t FindAt(const Stranger& stranger) const;  // its cell, or the empty one where it would go
  void Rehash(std::size_t cells);
  void TableEraseAt(std::size_t cell);

  // Closes up the gaps when they are many, or frees everything when nothing is held.
  void Tidy();
  void Clear();

  std::vector<std::unique_ptr<Slot[]>> m_apPages;
  std::size_t m_nSlots = 0;      // the slots in use, held records and gaps
  std::vector<Index> m_aHeap;    // the strangers' oldest records, the stranger holding the most bytes first
  std::vector<Index> m_aTable;   // the strangers' oldest records by key; kNoIndex for an empty cell
  Index m_nOutside = kNoIndex;   // the oldest record from outside (a friend's or a session peer's)
  std::size_t m_nHeld = 0;
  std::size_t m_nGaps = 0;
  std::size_t m_nBytes = 0;
  Number m_nNext = 0;
};

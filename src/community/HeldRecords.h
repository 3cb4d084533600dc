// What the community panel holds back while a screen covers the board, in the order
// it came, with what each stranger holds kept as it changes: the record that gives
// way when what is held passes its bounds is found without a pass over every held
// record, so that a flood costs no more a record than a quiet hour. A held record is
// known by its number, given in the order records come, so that a walk over what is
// held in that order carries on past whatever a handler took out or added meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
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
enum class HeldFrom { kStranger, kFriend, kSessionPeer, kOwn };

struct HeldRecord {
  CHATMSG_ACCEPT entry;
  HeldFrom from = HeldFrom::kStranger;
  std::pair<DWORD, std::int64_t> stranger{};  // a stranger's channel and address or link
  std::size_t bytes = 0;                      // its message's
  bool bKeepsLink = false;                    // a request that keeps its accepted link while it waits
};

class CHeldRecords {
 public:
  using Number = std::uint64_t;
  static constexpr Number kNone = UINT64_MAX;

  std::size_t Size() const { return m_records.size(); }
  std::size_t Bytes() const { return m_nBytes; }
  // Keeps the record behind every one held; its number.
  Number Add(const HeldRecord& held);
  // The first record held at `from` or after it in the order they came; kNone when none.
  Number NextFrom(Number from) const;
  // The record of that number, which must be held.
  const HeldRecord& At(Number number) const { return m_records.at(number); }
  // Takes the record of that number out, which must be held.
  HeldRecord Take(Number number);
  // The record that gives way first: a stranger's, of the stranger who holds the most
  // bytes (of two holding as many, the one first in the order of their channel and
  // address or link), its oldest; else the oldest from outside, a friend's or a
  // session peer's; kNone when only the program's own are held.
  Number FirstToGo() const;
  // Empties it, handing back what it held in the order it came.
  std::vector<HeldRecord> TakeAll();

 private:
  using Stranger = std::pair<DWORD, std::int64_t>;
  struct StrangerHeld {
    std::size_t bytes = 0;
    std::set<Number> records;  // its held records, the oldest first
  };
  // The strangers, the one holding the most bytes first.
  struct MostBytesFirst {
    bool operator()(const std::pair<std::size_t, Stranger>& a, const std::pair<std::size_t, Stranger>& b) const {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    }
  };
  void AddStranger(const HeldRecord& held, Number number);
  void TakeStranger(const HeldRecord& held, Number number);

  std::map<Number, HeldRecord> m_records;
  std::map<Stranger, StrangerHeld> m_strangers;
  std::set<std::pair<std::size_t, Stranger>, MostBytesFirst> m_byBytes;
  std::set<Number> m_fromOutside;  // the friends' and session peers' records, the oldest first
  std::size_t m_nBytes = 0;
  Number m_nNext = 0;
};

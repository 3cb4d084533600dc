// The messages the UDP peer sent to players that wait for their acknowledgement.
// Each is kept under its destination's address, port and sequence number and falls
// due (for its resend, or its failure report) a fixed time of the list's clock
// after it went out. The list is bounded per destination and in all: a message
// beyond a limit gives up the oldest of its destination, or of all. Aging looks
// only at the entries that have fallen due, so its work grows with them and not
// with the number waiting or the traffic that comes meanwhile.
//
// The list owns its records until it hands them back. It has no lock of its own:
// its owner's guards it.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "net/NetPacket.h"

class CPendingSends {
 public:
  static constexpr std::size_t kMostPerPeer = 64;
  static constexpr std::size_t kMost = 512;

  CPendingSends() = default;
  ~CPendingSends();
  CPendingSends(const CPendingSends&) = delete;
  CPendingSends& operator=(const CPendingSends&) = delete;

  // Takes the record over, due dueAfterMs from now. A record already under its key
  // (the same sequence to the same address and port) is freed; the records given up
  // to keep within the limits are appended to givenUp, for the caller to report and
  // free.
  void Add(NET_PACKET* record, DWORD dueAfterMs, std::vector<NET_PACKET*>& givenUp);
  // Takes out the record sent to that address and port with the sequence; null when
  // none waits.
  NET_PACKET* Take(const SOCKADDR_IN& to, WORD sequence);
  // Takes out this very record, sent to `to` with the sequence; false when it is not
  // (any longer) in the list. The record is only compared: it may be gone.
  bool TakeRecord(const SOCKADDR_IN& to, WORD sequence, const NET_PACKET* record);
  // Whether any message to that address and port waits.
  bool HasFor(const SOCKADDR_IN& to) const;
  // Moves the list's clock on; the records now due are taken out and appended to
  // due, the earliest first.
  void Advance(DWORD elapsedMs, std::vector<NET_PACKET*>& due);
  // Takes every record out.
  std::vector<NET_PACKET*> TakeAll();
  std::size_t Size() const { return m_entries.size(); }
  // How many entries the aging has looked at in all: what fell due, and one look at
  // the earliest for each step that found nothing due.
  std::uint64_t Visited() const { return m_visited; }

  // A destination's address and port and a sequence number in one key, and the
  // destination's alone.
  static std::uint64_t Key(const SOCKADDR_IN& to, WORD sequence);
  static std::uint64_t PeerKey(const SOCKADDR_IN& to) { return PeerOf(Key(to, 0)); }

 private:
  // Entries fall due in the order of (due, when added): the first is the oldest.
  using DueKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;  // (due, added, key)
  struct Entry {
    NET_PACKET* record;
    DueKey order;
  };
  static std::uint64_t PeerOf(std::uint64_t key) { return key >> 16; }
  NET_PACKET* Remove(std::uint64_t key);
  // The key of the earliest-due entry of a destination (any destination: all).
  std::uint64_t EarliestOf(std::uint64_t peer, bool anyPeer) const;

  std::unordered_map<std::uint64_t, Entry> m_entries;
  std::set<DueKey> m_byDue;
  std::unordered_map<std::uint64_t, std::size_t> m_perPeer;  // entries by destination
  std::uint64_t m_clock = 0;  // the sum of the aging steps; it does not wrap
  std::uint64_t m_added = 0;  // entries added so far
  std::uint64_t m_visited = 0;
};

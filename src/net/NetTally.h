// CNetTally: a bound on the records of one source (the UDP peer's session peers,
// its strangers, one direct link, the chat room) on their way to the window, in
// count and, where the source can send large records, in bytes too. A record
// counts from the moment the transport keeps it until whoever has it then
// (a transport thread, the main thread's queue, the community's queue or its
// handler) frees its message, so the bound holds wherever the record waits. The
// transport asks before it keeps a record and, when the source is at its bound,
// does not keep it: for UDP before it is acknowledged (the sender sends it again),
// for a link by closing the link. Nothing a tally counted is ever dropped.
//
// The program's own records (a link's closed notice, the local failure reports, the
// forced log-out) are counted by no tally: they always get through.
//
// Any thread may admit and free; the counts share one lock with the list of counted
// messages, which FreeNetMessage looks into.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/WinTypes.h"

class CNetTally : public std::enable_shared_from_this<CNetTally> {
 public:
  // A tally within a larger one (the links of one server, all of them together) also
  // counts what it admits there, and admits nothing while that one is at its bound.
  // mostBytes bounds the bytes of the records it counts together (0: no such bound).
  static std::shared_ptr<CNetTally> Make(std::size_t most, std::shared_ptr<CNetTally> within = nullptr,
                                         std::size_t mostBytes = 0);
  CNetTally(const CNetTally&) = delete;
  CNetTally& operator=(const CNetTally&) = delete;

  // Counts the message of `bytes` bytes, a block of its own until FreeNetMessage
  // frees it, when fewer than the bound are counted and its bytes keep those counted
  // within their bound; false, counting nothing, else.
  bool Admit(const BYTE* pMsg, std::size_t bytes);
  std::size_t Held() const;
  std::size_t HeldBytes() const;
  std::size_t Most() const { return m_most; }
  std::size_t MostBytes() const { return m_mostBytes; }
  // Whether it, or a tally it is within, is at its bound now.
  bool Full() const;

 private:
  CNetTally(std::size_t most, std::shared_ptr<CNetTally> within, std::size_t mostBytes)
      : m_most(most), m_mostBytes(mostBytes), m_within(std::move(within)) {}
  // Whether `bytes` more would take it beyond a bound (under the shared lock).
  bool FullFor(std::size_t bytes) const;
  friend void ReleaseNetTally(const BYTE* pMsg);
  friend bool MoveNetTally(const BYTE* pFrom, const BYTE* pTo, std::size_t toBytes);
  const std::size_t m_most;
  const std::size_t m_mostBytes;
  const std::shared_ptr<CNetTally> m_within;
  std::size_t m_held = 0;       // under the shared lock
  std::size_t m_heldBytes = 0;  // under the shared lock
};

// FreeNetMessage's part: the message no longer counts against its tally, if any.
void ReleaseNetTally(const BYTE* pMsg);
// A message replaced by a copy of its own (made smaller, of toBytes bytes): the copy
// counts where the message counted, and the message no longer does. False when it
// counted nowhere.
bool MoveNetTally(const BYTE* pFrom, const BYTE* pTo, std::size_t toBytes);
// Whether a tally counts the message now: a record that came from outside, not one
// of the program's own.
bool IsNetRecordCounted(const BYTE* pMsg);

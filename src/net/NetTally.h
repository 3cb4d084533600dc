// CNetTally: a bound on the records of one source (the UDP peer's session peers,
// its strangers, one direct link, the chat room) on their way to the window. A
// record counts from the moment the transport keeps it until whoever has it then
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
  static std::shared_ptr<CNetTally> Make(std::size_t most, std::shared_ptr<CNetTally> within = nullptr);
  CNetTally(const CNetTally&) = delete;
  CNetTally& operator=(const CNetTally&) = delete;

  // Counts the message, a block of its own until FreeNetMessage frees it, when fewer
  // than the bound are counted; false, counting nothing, at the bound.
  bool Admit(const BYTE* pMsg);
  std::size_t Held() const;
  std::size_t Most() const { return m_most; }
  // Whether it, or a tally it is within, is at its bound now.
  bool Full() const;

 private:
  CNetTally(std::size_t most, std::shared_ptr<CNetTally> within) : m_most(most), m_within(std::move(within)) {}
  friend void ReleaseNetTally(const BYTE* pMsg);
  const std::size_t m_most;
  const std::shared_ptr<CNetTally> m_within;
  std::size_t m_held = 0;  // under the shared lock
};

// FreeNetMessage's part: the message no longer counts against its tally, if any.
void ReleaseNetTally(const BYTE* pMsg);
// A message replaced by a copy of its own (made smaller): the copy counts where the
// message counted, and the message no longer does. False when it counted nowhere.
bool MoveNetTally(const BYTE* pFrom, const BYTE* pTo);
// Whether a tally counts the message now: a record that came from outside, not one
// of the program's own.
bool IsNetRecordCounted(const BYTE* pMsg);

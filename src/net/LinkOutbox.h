// CLinkOutbox: the bytes one link has yet to send, a link the link server accepted
// or one the game opened itself. Any thread queues the link's records here; the
// network thread of the link's owner sends them as far as the socket takes them and
// never waits on it, so a peer that does not read holds up no other link's sends.
//
// The bytes waiting are bounded: a record that would take them beyond the bound is
// refused, what waited is let go, and the outbox refuses everything from then on (its
// link is to close). While bytes wait and the socket takes none of them, the outbox
// knows since when, so that a link whose peer has stopped reading can be closed.
//
// A lock of its own guards it; nothing else is taken under it.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Socket.h"
#include "platform/WinTypes.h"

class CLinkOutbox {
 public:
  enum class Sent {
    Done,     // nothing is left to send
    Waiting,  // the socket is full: the rest waits for room
    Failed,   // the send failed, or a record was refused: the link is to close
  };

  // Queues a copy of the record's bytes unless the bytes waiting would then be more
  // than mostBytes; false when refused, now or before.
  bool Add(const BYTE* pMsg, std::size_t size, std::size_t mostBytes);
  // Sends what the socket takes now, without waiting.
  Sent Flush(SOCKET s);
  // The same through `send`, which moves bytes as plat::Send does: how many it took,
  // plat::kSocketWouldBlock or plat::kSocketError.
  using SendBytes = std::function<int(const BYTE* bytes, int count)>;
  Sent Flush(const SendBytes& send);
  // Whether bytes are left that the socket had no room for at the last flush.
  bool Waiting() const;
  // Whether bytes have waited for at least stallMs of the tick counter with the
  // socket taking none of them. (The tick is read under the lock, so that a flush on
  // another thread cannot have looked later.)
  bool Stalled(DWORD stallMs) const;
  // The bytes waiting to be sent.
  std::size_t Held() const;
  // Lets go of every byte waiting (the link closed); later records are refused.
  void Close();

 private:
  void Release();  // under the lock

  mutable std::mutex m_cs;
  std::vector<BYTE> m_bytes;
  std::size_t m_sent = 0;   // how many of m_bytes went out already
  bool m_bBlocked = false;  // the last flush left bytes the socket had no room for
  DWORD m_dwStuckSince = 0; // the tick since which the socket has taken none of them
  bool m_bRefused = false;
};

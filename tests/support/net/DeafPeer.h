// DeafPeer: the far end of one of the game's own links (the direct link it opens,
// the room's link) as a peer that takes the link and never reads it. It listens on
// a loopback address with the smallest receive buffer and segment size the system
// allows, so that the game's socket is full after some tens of kilobytes rather
// than megabytes, and sends what it is given. Only when told does it read, to see
// what came and where the stream ends.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Socket.h"

namespace nettest {

// Gives a socket, before it connects or listens, the smallest receive buffer and
// segment size the system allows: the far end learns a small window and small
// segments, and its socket is full after some tens of kilobytes.
void ReceiveLittle(SOCKET socket);

class DeafPeer {
 public:
  explicit DeafPeer(const char* host);
  DeafPeer(const DeafPeer&) = delete;
  DeafPeer& operator=(const DeafPeer&) = delete;

  WORD Port() const { return plat::LocalPort(m_listener.Get()); }
  // Takes the link that came; false when none came within ms.
  bool Accept(int ms = 5000);
  // Sends every byte on the link (the game reads what it is sent).
  void Send(const std::vector<BYTE>& bytes);
  // Reads until the game's end of the stream; false when it did not end within ms.
  bool ReadToEnd(int ms = 5000);
  // Reads until it has read n bytes in all; false when they did not come within ms.
  bool ReadUntil(std::size_t n, int ms = 5000);
  // What it read.
  const std::vector<BYTE>& Received() const { return m_received; }

 private:
  // Reads until n bytes in all or the end came (true), or ms passed (false).
  bool Read(std::size_t n, int ms);

  plat::OwnedSocket m_listener;
  plat::OwnedSocket m_link;
  std::vector<BYTE> m_received;
};

}  // namespace nettest

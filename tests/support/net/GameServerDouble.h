// A loopback double of the game server for the tests of the game-server client: a
// framed TCP server on 127.0.0.1 (a port the system picks) that hands out the key
// and the connection value, asks for echoes, answers each request from a script
// (the answers scripted for its type, in order, every time one comes) and records
// every frame the client sends. Its thread answers the script; it is joined when
// the double goes.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Sync.h"
#include "support/net/NetDoubles.h"

namespace nettest {

struct GameServerFrame {
  WORD kind = 0;
  WORD value = 0;            // the key the client stamped on it
  std::vector<BYTE> inner;   // the message it carried
  SHORT Type() const { return inner.size() >= 2 ? static_cast<SHORT>(inner[0] | inner[1] << 8) : 0; }
};

class GameServerDouble {
 public:
  GameServerDouble();
  ~GameServerDouble();
  GameServerDouble(const GameServerDouble&) = delete;
  GameServerDouble& operator=(const GameServerDouble&) = delete;

  const char* Host() const { return kPlayerHost; }
  WORD Port() const { return m_ends.Port(); }
  bool WaitForClient(int ms = 5000) const { return m_ends.WaitForConnections(1, ms); }

  void SendKey(WORD key);
  void SendConnection(WORD value);
  // An echo frame (inner type 3) that the client must send back as it came.
  void AskEcho(int payload = 6);
  // A carried message (kind 0).
  void SendAnswer(const std::vector<BYTE>& inner);
  // Each later request of the type is answered with these messages, in order.
  void Script(SHORT requestType, std::vector<std::vector<BYTE>> answers);
  void CloseClient();

  std::vector<GameServerFrame> Received() const;
  std::size_t CountOf(SHORT type) const;
  bool WaitForType(SHORT type, std::size_t n = 1, int ms = 5000) const;

 private:
  void Run();
  TcpListener m_ends{kPlayerHost};
  std::atomic<bool> m_bStop{false};
  mutable std::mutex m_mutex;  // everything below
  std::map<SHORT, std::vector<std::vector<BYTE>>> m_script;
  std::vector<GameServerFrame> m_received;
  plat::Thread m_thread;
};

// An answer {type, size, payload} with the payload as given.
std::vector<BYTE> GameServerAnswer(SHORT type, const std::vector<BYTE>& payload = {});

}  // namespace nettest

// RoomMemberDouble: a second player in the chat room, run by the test. It holds
// one TCP connection to the chat-room server (double), enters with its name,
// says texts (to everyone or one member, whispered or not), invites to fights and
// trades with a loopback address and a test port for its direct-link side, asks
// for a room switch and leaves by closing. What the room sent it is kept as whole
// messages.
#pragma once

#include <string>
#include <vector>

#include "net/NetMessages.h"
#include "support/net/NetDoubles.h"

namespace nettest {

class RoomMemberDouble {
 public:
  RoomMemberDouble(const char* host, WORD port, DWORD id, const std::string& name, BYTE face = 0);
  RoomMemberDouble(const RoomMemberDouble&) = delete;
  RoomMemberDouble& operator=(const RoomMemberDouble&) = delete;

  bool Connected() const { return m_link.Connections() == 1; }
  // Sends 0x601 and waits for its own entry: its key then known (0 when none came).
  LONG Enter(int ms = 5000);
  LONG Key() const { return m_nKey; }
  void Say(LONG target, const std::string& text, BYTE whisper = 0);
  // 0x605 or 0x606 to a member, with 127.0.0.1 and `linkPort` as its direct-link side.
  void Invite(LONG target, bool trade, WORD linkPort = 9);
  void SwitchRoom(LONG room);
  void Leave() { m_link.Close(0); }

  // The whole messages the room sent it so far.
  std::vector<std::vector<BYTE>> Messages() const;
  std::size_t CountOf(SHORT type) const;
  bool WaitForType(SHORT type, std::size_t n = 1, int ms = 5000) const;
  const std::string& Name() const { return m_strName; }

 private:
  TcpConnector m_link;
  QEMMSG_SENDER m_Sender;
  std::string m_strName;
  LONG m_nKey = 0;
};

}  // namespace nettest

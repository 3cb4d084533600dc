// RoomMemberDouble: a second player in the chat room, run by the test. It holds
// one TCP connection to the chat-room server (double), enters with its name,
// says texts (to everyone or one member, whispered or not), invites to fights and
// trades with a loopback address and a test port for its direct-link side, asks
// for a room switch and leaves by closing. What the room sent it is kept as whole
// messages. Its direct-link side listens on 127.0.0.1 and a test port (the port
// its invitations carry) or connects to the game's direct-link server; one link at
// a time, whose messages are kept whole as well.
#pragma once

#include <memory>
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
  // Any message to the room as it stands (the room passes on what names a target).
  void SendToRoom(const std::vector<BYTE>& bytes) { m_link.Send(0, bytes); }
  void Leave() { m_link.Close(0); }

  // The whole messages the room sent it so far.
  std::vector<std::vector<BYTE>> Messages() const;
  std::size_t CountOf(SHORT type) const;
  bool WaitForType(SHORT type, std::size_t n = 1, int ms = 5000) const;
  const std::string& Name() const { return m_strName; }
  const QEMMSG_SENDER& Sender() const { return m_Sender; }
  // The address in the last 0x605 or 0x606 the room sent it (the inviter's link server).
  SOCKADDR_IN LastInvitationAddress() const;

  // --- The direct-link side ---
  // Listens on 127.0.0.1 and an ephemeral port (returned); the game's link comes in there.
  WORD ListenForLink();
  // Connects to the game's direct-link server from 127.0.1.(id % 250 + 1); false when
  // that fails.
  bool ConnectLink(const SOCKADDR_IN& to);
  // That address, with the port the community server would give for the member's
  // game (its links come from other ports).
  SOCKADDR_IN GameAddress() const;
  bool LinkOpen() const;
  // How many links the direct side has had (a listener counts each one it took).
  std::size_t LinkCount() const { return m_pDirect ? m_pDirect->Connections() : 0; }
  void SendOnLink(const std::vector<BYTE>& bytes);
  void CloseLink();
  std::vector<std::vector<BYTE>> LinkMessages() const;
  std::size_t LinkCountOf(SHORT type) const;
  bool WaitForLinkType(SHORT type, std::size_t n = 1, int ms = 5000) const;
  // Whether the game closed the link.
  bool LinkClosedByGame() const;

 private:
  TcpConnector m_link;
  std::unique_ptr<TcpEnds> m_pDirect;
  QEMMSG_SENDER m_Sender;
  std::string m_strName;
  LONG m_nKey = 0;
};

}  // namespace nettest

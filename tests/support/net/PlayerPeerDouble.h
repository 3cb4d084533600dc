// A player double for the community's tests: a UDP endpoint on 127.0.0.1 that
// acknowledges every message it gets, as the game's UDP peer does, sends player
// messages (private messages, invitations, anything) to a game, each with a
// sequence number of its own, and answers fight-record requests.
#pragma once

#include <string>
#include <vector>

#include "net/NetMessages.h"
#include "support/net/NetDoubles.h"

namespace nettest {

class PlayerPeerDouble {
 public:
  explicit PlayerPeerDouble(DWORD id = 7, std::string name = "stranger");

  SOCKADDR_IN Address() const { return m_endpoint.Address(); }
  DWORD Id() const { return m_id; }
  const std::string& Name() const { return m_name; }
  // A private message (0x301) from this player to the game at `to`.
  WORD SendChat(const SOCKADDR_IN& to, DWORD receiverId, const std::string& text);
  // Any message, with the next sequence number put into it.
  WORD SendMessage(const SOCKADDR_IN& to, std::vector<BYTE> bytes);
  // A 0x701 with the status ('S' delivered, 'F' failed) for the game's message of
  // that sequence number: a late answer to what this player did not acknowledge.
  void Acknowledge(const SOCKADDR_IN& to, WORD sequence, BYTE status);
  // What came, acknowledgements of the game included.
  std::vector<Datagram> Received() const { return m_endpoint.Received(); }
  bool WaitForAck(WORD sequence, int ms = 5000) const;
  // Answers every fight-record request (0x40D) not answered yet with this
  // player's record (0x40C) to where the request came from; how many it answered.
  int AnswerRecordRequests(const ROOM_PROFILE& record);
  // Stops acknowledging messages of a type (a player gone silent in a fight).
  void StopAcknowledging(SHORT type) { m_endpoint.SetUnacknowledgedType(type); }

 private:
  UdpEndpoint m_endpoint;
  DWORD m_id;
  std::string m_name;
  WORD m_wSequence = 100;
  std::size_t m_nRequestsSeen = 0;
};

}  // namespace nettest

/*
 * Plays a player over one UDP endpoint. What it sends is numbered in SendMessage, except late
 * acknowledgements, which carry the game's own number; waits and answers work on copies of the
 * endpoint's received list.
 */
#include "support/net/PlayerPeerDouble.h"

namespace nettest {

PlayerPeerDouble::PlayerPeerDouble(DWORD id, std::string name)
    : m_endpoint(kPlayerHost, true), m_id(id), m_name(std::move(name)) {}

WORD PlayerPeerDouble::SendChat(const SOCKADDR_IN& to, DWORD receiverId, const std::string& text) {
  QEMCHATMSG chat;
  chat.senderId = m_id;
  chat.receiverId = receiverId;
  chat.senderName = m_name;
  chat.receiverName = "tester1";
  chat.dateTime = "2026/05/09 14:07:00";
  chat.text = text;
  return SendMessage(to, chat.Write());
}

WORD PlayerPeerDouble::SendMessage(const SOCKADDR_IN& to, std::vector<BYTE> bytes) {
  // Counted up before use, so the first message carries 101.
  const WORD sequence = ++m_wSequence;
  // The sequence lies low byte first at offsets 4 and 5; shorter input goes out unstamped.
  if (bytes.size() >= 6) {
    bytes[4] = static_cast<BYTE>(sequence);
    bytes[5] = static_cast<BYTE>(sequence >> 8);
  }
  m_endpoint.SendTo(to, bytes);
  return sequence;
}

void PlayerPeerDouble::Acknowledge(const SOCKADDR_IN& to, WORD sequence, BYTE status) {
  std::vector<BYTE> ack = Message(NETMSG_ACK, sequence);
  ack[6] = status;
  m_endpoint.SendTo(to, ack);
}

bool PlayerPeerDouble::WaitForAck(WORD sequence, int ms) const {
  return Eventually(
      [&] {
        for (const Datagram& d : m_endpoint.Received())
          if (d.bytes.size() >= 8 && (d.bytes[0] | d.bytes[1] << 8) == NETMSG_ACK && (d.bytes[4] | d.bytes[5] << 8) == sequence)
            return true;
        return false;
      },
      ms);
}

int PlayerPeerDouble::AnswerRecordRequests(const ROOM_PROFILE& record) {
  // The whole list is counted afresh on each call: with two requests seen before and three now,
  // only the third is answered. This relies on the endpoint's list only growing.
  const std::vector<Datagram> got = m_endpoint.Received();
  std::size_t requests = 0;
  int answered = 0;
  for (const Datagram& d : got) {
    if (d.bytes.size() < 8 || (d.bytes[0] | d.bytes[1] << 8) != QEM_FIGHT_RECORDREQUEST) continue;
    if (++requests <= m_nRequestsSeen) continue;
    QEMGAMEMSG_FIGHT_Record answer;
    answer.profile = record;
    SendMessage(d.from, answer.Write());
    ++answered;
  }
  m_nRequestsSeen = requests;
  return answered;
}

}  // namespace nettest

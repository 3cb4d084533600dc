#include "support/net/RoomMemberDouble.h"

#include <algorithm>
#include <cstdio>

#include "platform/Socket.h"

namespace nettest {

RoomMemberDouble::RoomMemberDouble(const char* host, WORD port, DWORD id, const std::string& name, BYTE face)
    : m_link(host, port), m_strName(name) {
  m_Sender.userId = id;
  std::snprintf(m_Sender.name, sizeof(m_Sender.name), "%s", name.c_str());
  m_Sender.attribute = face;
}

LONG RoomMemberDouble::Enter(int ms) {
  QEMMSG_ROOM_Enter m;
  m.sender = m_Sender;
  m.profile.sender = m_Sender;
  m.profile.level = 7;
  m_link.Send(0, m.Write());
  if (!WaitForType(QEM_ROOM_ENTER, 1, ms)) return 0;
  for (const std::vector<BYTE>& msg : Messages()) {
    QEMMSG_ROOM_Enter self;
    if (QEMMSG_ROOM_Enter::Read(msg.data(), msg.size(), self) && self.sender.userId == m_Sender.userId) {
      m_nKey = self.memberKey;
      break;
    }
  }
  return m_nKey;
}

void RoomMemberDouble::Say(LONG target, const std::string& text, BYTE whisper) {
  QEMMSG_ROOM_Text m;
  m.target = target;
  m.flag = whisper;
  m.text = text;
  m_link.Send(0, m.Write());
}

void RoomMemberDouble::Invite(LONG target, bool trade, WORD linkPort) {
  QEMMSG_ROOM_Invite m;
  m.type = trade ? QEM_ROOM_TRADEINVITE : QEM_ROOM_FIGHTINVITE;
  m.target = target;
  m.addr = plat::MakeSockAddr(plat::AddressFromDotted(kPlayerHost), linkPort);
  m.sender = m_Sender;
  m_link.Send(0, m.Write());
}

void RoomMemberDouble::SwitchRoom(LONG room) {
  QEMMSG_ROOM_Switch m;
  m.room = room;
  m_link.Send(0, m.Write());
}

std::vector<std::vector<BYTE>> RoomMemberDouble::Messages() const {
  const std::vector<BYTE> stream = m_link.Received(0);
  std::vector<std::vector<BYTE>> out;
  std::size_t at = 0;
  while (stream.size() - at >= QEMMSG_HEADER::kSize) {
    const std::size_t size = NetMsgLength(stream.data() + at);
    if (size < QEMMSG_HEADER::kSize || size > stream.size() - at) break;
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return out;
}

std::size_t RoomMemberDouble::CountOf(SHORT type) const {
  const auto all = Messages();
  return static_cast<std::size_t>(
      std::count_if(all.begin(), all.end(), [type](const std::vector<BYTE>& m) { return NetMsgType(m.data()) == type; }));
}

bool RoomMemberDouble::WaitForType(SHORT type, std::size_t n, int ms) const {
  return Eventually([&] { return CountOf(type) >= n; }, ms);
}

}  // namespace nettest

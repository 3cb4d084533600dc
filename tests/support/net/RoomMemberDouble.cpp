/*
 * Plays one chat-room member over a TCP connection opened at construction, and a direct link that
 * is either listened for or connected. Nothing is parsed as it arrives: each query copies the
 * bytes a connection has received so far and cuts them into messages again, so counts cover the
 * whole connection. Enter has to come before anything that needs the member's key.
 */
#include "support/net/RoomMemberDouble.h"

#include <algorithm>
#include <cstdio>

#include "platform/Socket.h"

namespace nettest {

namespace {

// Whole messages of a stream (a partial last one left out).
std::vector<std::vector<BYTE>> MemberStreamMessages(const std::vector<BYTE>& stream) {
  std::vector<std::vector<BYTE>> out;
  std::size_t at = 0;
  while (stream.size() - at >= QEMMSG_HEADER::kSize) {
    const std::size_t size = NetMsgLength(stream.data() + at);
    // A length below the header size would never move the position on, so it ends the walk just as
    // a partial message does.
    if (size < QEMMSG_HEADER::kSize || size > stream.size() - at) break;
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return out;
}

// The member's own address on loopback.
std::string MemberHost(DWORD userId) { return "127.0.1." + std::to_string(userId % 250 + 1); }

}  // namespace

RoomMemberDouble::RoomMemberDouble(const char* host, WORD port, DWORD id, const std::string& name, BYTE face)
    : m_link(host, port), m_strName(name) {
  m_Sender.userId = id;
  // A name longer than the field is cut and still ends in a zero.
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
  // The room also sends this type when others enter, so the user id picks out the member's own
  // entry. The room double sends that one first, which is why waiting for a single message is
  // enough.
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
  // Only the address is put in here; a test that wants the game to link back passes the port
  // ListenForLink returned.
  m.addr = plat::MakeSockAddr(plat::AddressFromDotted(kPlayerHost), linkPort);
  m.sender = m_Sender;
  m_link.Send(0, m.Write());
}

void RoomMemberDouble::SwitchRoom(LONG room) {
  QEMMSG_ROOM_Switch m;
  m.room = room;
  m_link.Send(0, m.Write());
}

std::vector<std::vector<BYTE>> RoomMemberDouble::Messages() const { return MemberStreamMessages(m_link.Received(0)); }

std::size_t RoomMemberDouble::CountOf(SHORT type) const {
  const auto all = Messages();
  return static_cast<std::size_t>(
      std::count_if(all.begin(), all.end(), [type](const std::vector<BYTE>& m) { return NetMsgType(m.data()) == type; }));
}

bool RoomMemberDouble::WaitForType(SHORT type, std::size_t n, int ms) const {
  return Eventually([&] { return CountOf(type) >= n; }, ms);
}



SOCKADDR_IN RoomMemberDouble::LastInvitationAddress() const {
  // Later invitations overwrite earlier ones; with none received the address stays all zero.
  SOCKADDR_IN addr{};
  for (const std::vector<BYTE>& msg : Messages()) {
    const SHORT type = NetMsgType(msg.data());
    if (type != QEM_ROOM_FIGHTINVITE && type != QEM_ROOM_TRADEINVITE) continue;
    QEMMSG_ROOM_Invite m;
    m.type = type;
    if (QEMMSG_ROOM_Invite::Read(msg.data(), msg.size(), m)) addr = m.addr;
  }
  return addr;
}

WORD RoomMemberDouble::ListenForLink() {
  auto listener = std::make_unique<TcpListener>(kPlayerHost);
  const WORD port = listener->Port();
  // Replacing the direct side destroys the former one together with its links and what they had
  // received.
  m_pDirect = std::move(listener);
  return port;
}

// Each member links from a loopback address of its own, as players on machines of
// their own do: the game's link server keeps at most two links per address.
bool RoomMemberDouble::ConnectLink(const SOCKADDR_IN& to) {
  const std::string dotted = plat::DottedAddress(to.sin_addr);
  const std::string from = MemberHost(m_Sender.userId);
  // A failed connect still leaves a connector here, but one without connections, so LinkOpen is
  // false and the sending and closing calls do nothing.
  m_pDirect = std::make_unique<TcpConnector>(dotted.c_str(), plat::NetToHost16(to.sin_port), from.c_str());
  return m_pDirect->Connections() == 1;
}

SOCKADDR_IN RoomMemberDouble::GameAddress() const { return Loopback(MemberHost(m_Sender.userId).c_str(), 5001); }

// The link is the newest connection the direct side holds.
bool RoomMemberDouble::LinkOpen() const { return m_pDirect && m_pDirect->Connections() > 0; }

void RoomMemberDouble::SendOnLink(const std::vector<BYTE>& bytes) {
  if (LinkOpen()) m_pDirect->Send(m_pDirect->Connections() - 1, bytes);
}

void RoomMemberDouble::CloseLink() {
  if (LinkOpen()) m_pDirect->Close(m_pDirect->Connections() - 1);
}

std::vector<std::vector<BYTE>> RoomMemberDouble::LinkMessages() const {
  // No link and a link without messages both give an empty list.
  if (!LinkOpen()) return {};
  return MemberStreamMessages(m_pDirect->Received(m_pDirect->Connections() - 1));
}

std::size_t RoomMemberDouble::LinkCountOf(SHORT type) const {
  const auto all = LinkMessages();
  return static_cast<std::size_t>(
      std::count_if(all.begin(), all.end(), [type](const std::vector<BYTE>& m) { return NetMsgType(m.data()) == type; }));
}

bool RoomMemberDouble::WaitForLinkType(SHORT type, std::size_t n, int ms) const {
  return Eventually([&] { return LinkCountOf(type) >= n; }, ms);
}

bool RoomMemberDouble::LinkClosedByGame() const {
  return LinkOpen() && m_pDirect->PeerClosed(m_pDirect->Connections() - 1);
}

}  // namespace nettest

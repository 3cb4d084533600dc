/*
 * Converts headers and sender blocks between structs and little-endian bytes, and makes, copies,
 * frees and posts the message blocks. The Read functions check the length they are given, while
 * the NetMsg accessors index straight into the block and rely on the caller. Whichever record or
 * channel held a message, its memory goes through FreeNetMessage, so its tally is released with
 * it.
 */
#include "net/NetPacket.h"

#include <cstdio>
#include <cstring>

#include "engine/RunLog.h"
#include "net/NetTally.h"
#include "platform/ByteView.h"
#include "platform/Sync.h"

static_assert(QEMMSG_HEADER::kSize == 8 && QEMMSG_SENDER::kSize == 16);

namespace {

// Low byte first: the bytes 01 07 give 0x0701 whatever the host's byte order or the alignment of
// p.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

void WriteWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

}  // namespace

bool QEMMSG_HEADER::Read(const BYTE* p, std::size_t len, QEMMSG_HEADER& out) {
  if (p == nullptr || len < static_cast<std::size_t>(kSize)) return false;
  out.type = static_cast<SHORT>(ReadWord(p));
  // A word of 0x8000 or more turns negative, which the size checks below treat as under 8.
  out.size = static_cast<SHORT>(ReadWord(p + 2));
  out.sequence = ReadWord(p + 4);
  out.status = p[6];
  out.retry = p[7];
  return true;
}

void QEMMSG_HEADER::Write(BYTE* p) const {
  WriteWord(p, static_cast<WORD>(type));
  WriteWord(p + 2, static_cast<WORD>(size));
  WriteWord(p + 4, sequence);
  p[6] = status;
  p[7] = retry;
}

bool QEMMSG_SENDER::Read(const BYTE* p, std::size_t len, QEMMSG_SENDER& out) {
  plat::ByteView view({p, p ? len : 0});
  // From offset 4 come 11 name bytes and 1 attribute byte, so 15 bytes are refused and 16 pass. A
  // null p fails too, as an empty view.
  if (!view.U32(0, out.userId) || !view.Has(4, kNameBytes + 1)) return false;
  std::memcpy(out.name, p + 4, kNameBytes);
  out.name[kNameBytes - 1] = '\0';  // a name without its terminator stays inside the field
  out.attribute = p[15];
  return true;
}

void QEMMSG_SENDER::Write(BYTE* p) const {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(userId >> (8 * i));
  // The name up to its terminator, zeros behind it.
  std::memset(p + 4, 0, kNameBytes);
  // Stops after 10 characters, so byte 14 keeps its zero and the name stays terminated.
  for (int i = 0; i < kNameBytes - 1 && name[i] != '\0'; ++i) p[4 + i] = static_cast<BYTE>(name[i]);
  p[15] = attribute;
}

SHORT NetMsgType(const BYTE* pMsg) { return static_cast<SHORT>(ReadWord(pMsg)); }
SHORT NetMsgSize(const BYTE* pMsg) { return static_cast<SHORT>(ReadWord(pMsg + 2)); }
WORD NetMsgSequence(const BYTE* pMsg) { return ReadWord(pMsg + 4); }
BYTE NetMsgStatus(const BYTE* pMsg) { return pMsg[6]; }
BYTE NetMsgRetry(const BYTE* pMsg) { return pMsg[7]; }
void SetNetMsgRetry(BYTE* pMsg, BYTE retry) { pMsg[7] = retry; }
void SetNetMsgSequence(BYTE* pMsg, WORD sequence) { WriteWord(pMsg + 4, sequence); }

std::size_t NetMsgLength(const BYTE* pMsg) {
  const SHORT size = NetMsgSize(pMsg);
  // The signed comparison precedes the cast: a size of -1 gives 0, not a huge length.
  return size < QEMMSG_HEADER::kSize ? 0 : static_cast<std::size_t>(size);
}

BYTE* NewHeaderMessage(SHORT type, WORD sequence, BYTE status) {
  QEMMSG_HEADER h;
  h.type = type;
  h.size = QEMMSG_HEADER::kSize;
  h.sequence = sequence;
  h.status = status;
  BYTE* p = new BYTE[QEMMSG_HEADER::kSize];
  h.Write(p);
  return p;
}

BYTE* CopyNetMessage(const BYTE* pMsg) {
  if (pMsg == nullptr) return nullptr;
  const SHORT size = NetMsgSize(pMsg);
  if (size < QEMMSG_HEADER::kSize) return nullptr;
  BYTE* copy = new BYTE[static_cast<std::size_t>(size)];
  std::memcpy(copy, pMsg, static_cast<std::size_t>(size));
  return copy;
}

void FreeNetMessage(BYTE* pMsg) {
  // Released before the delete, while the address still belongs to this message; afterwards the
  // allocator may give it to another.
  ReleaseNetTally(pMsg);
  delete[] pMsg;
}

void WipeNetBytes(void* p, std::size_t n) {
  // Volatile writes count as observable, so they stay even when the buffer is never read again.
  volatile BYTE* b = static_cast<volatile BYTE*>(p);
  for (std::size_t i = 0; i < n; ++i) b[i] = 0;
}

void NetPacketDeleter::operator()(NET_PACKET* p) const {
  if (p == nullptr) return;
  FreeNetMessage(p->pMsg);
  delete p;
}

void NetLinkPacketDeleter::operator()(NET_LINKPACKET* p) const {
  if (p == nullptr) return;
  FreeNetMessage(p->pMsg);
  delete p;
}

bool SameNetPeer(const SOCKADDR_IN& a, const SOCKADDR_IN& b) {
  return a.sin_addr == b.sin_addr && a.sin_port == b.sin_port;
}

bool IsNetSender(const NET_PACKET& record, const SOCKADDR_IN& peer) {
  return !record.bLocal && record.nAddrLen == static_cast<int>(sizeof(SOCKADDR_IN)) && SameNetPeer(record.addr, peer);
}

void LogDroppedNetMessage(SHORT type, const char* why) {
  char line[160];
  // Going through WORD prevents sign extension: type -1 prints as 0xFFFF, not 0xFFFFFFFF.
  std::snprintf(line, sizeof(line), "Online message 0x%X dropped: %s", static_cast<unsigned>(static_cast<WORD>(type)),
                why);
  WriteRunLogLimited(why, line);
}

void FreeNetDelivery(WPARAM channel, LPARAM lParam) {
  // The channel alone tells what lParam points to, so it must be the one the message was posted
  // with. An unknown channel frees nothing.
  switch (channel) {
    case NET_CHANNEL_UDP: NetPacketDeleter()(reinterpret_cast<NET_PACKET*>(lParam)); break;
    case NET_CHANNEL_ACCEPTED:
    case NET_CHANNEL_OPENED: NetLinkPacketDeleter()(reinterpret_cast<NET_LINKPACKET*>(lParam)); break;
    case NET_CHANNEL_ROOM: FreeNetMessage(reinterpret_cast<BYTE*>(lParam)); break;
    default: break;
  }
}

BOOL PostNetMessage(HWND hWnd, WPARAM channel, LPARAM lParam) { return PostMessage(hWnd, MSG_NET, channel, lParam); }

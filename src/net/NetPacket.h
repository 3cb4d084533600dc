// The records of the community's online transport: the 8-byte header that begins
// every message, the 16-byte sender block most messages carry behind it, the window
// message MSG_NET by which the transport's threads hand received messages to the
// game window, and the two delivery records that travel with it.
//
// A message is one block of bytes allocated with new[] to the size in its header;
// its fields are little-endian and are read and written field by field here. What
// MSG_NET hands over belongs to the receiver from the moment the post succeeds;
// FreeNetDelivery frees it as its channel says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Socket.h"
#include "platform/WinTypes.h"

enum : UINT { MSG_NET = 2023 };

// MSG_NET's wParam: the channel a message came on, which also says what lParam is.
enum : WPARAM {
  NET_CHANNEL_UDP = 1025,       // a NET_PACKET
  NET_CHANNEL_ACCEPTED = 1026,  // a NET_LINKPACKET: a direct link the peer opened
  NET_CHANNEL_OPENED = 1027,    // a NET_LINKPACKET: the direct link this side opened
  NET_CHANNEL_ROOM = 1028,      // the message itself: the chat room
};

// Message types the transport itself makes or looks at.
enum : SHORT {
  NETMSG_FORCED_LOGOUT = 0x213,  // header only: the server cannot be reached
  NETMSG_LINK_CLOSED = 0x600,    // header only: a TCP link closed
  NETMSG_ACK = 0x701,            // header only: sequence acknowledged, status in byte 6
};
enum : BYTE { NET_ACK_DELIVERED = 'S', NET_ACK_FAILED = 'F' };

struct QEMMSG_HEADER {
  static constexpr int kSize = 8;
  SHORT type = 0;      // compared as a signed value
  SHORT size = 0;      // of the whole message, header included; signed, so at most 32767
  WORD sequence = 0;   // 1 to 32767 for a UDP message that may be acknowledged
  BYTE status = 0;     // only in 0x701
  BYTE retry = 0;      // resend count

  // False when fewer than 8 bytes are given.
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_HEADER& out);
  void Write(BYTE* p) const;
};

struct QEMMSG_SENDER {
  static constexpr int kSize = 16;
  static constexpr int kNameBytes = 11;
  DWORD userId = 0;
  char name[kNameBytes] = {};  // NUL-terminated, at most 10 characters, zeros behind
  BYTE attribute = 0;

  static bool Read(const BYTE* p, std::size_t len, QEMMSG_SENDER& out);
  void Write(BYTE* p) const;
};

// The UDP delivery record (also the entry of the UDP peer's queues).
struct NET_PACKET {
  BYTE* pMsg = nullptr;  // the message, allocated to its exact size
  SOCKADDR_IN addr;      // sender of a received message, destination of a queued one
  int nAddrLen = 0;      // 16 with an address; 0 for a local message without one
  bool bLocal = false;   // an acknowledgement the transport made itself ('F' for a failed send)
  bool bLimited = false;  // queued to a player who is no peer of the session (at most one such waits there)
};

// A direct link as the game knows it. The link server numbers the links it accepts
// from 1 up and never gives a number twice while the program runs, where the system
// gives a closed socket's number to the next link it accepts: whatever the game keeps
// of a link (a request, a trade, a battle) can never reach a newcomer. The links this
// side opens are numbered from -2 down, each one anew, so that what an earlier one
// sent is never taken for what the one now open sends.
// kNoNetLink: no accepted link (a record the connection manager put in by loopback,
// or the link this side opened where a builder takes either).
enum class NetLinkId : std::int64_t {};
inline constexpr NetLinkId kNoNetLink{-1};
// Whether the number names an accepted link (open or not).
inline bool IsAcceptedLink(NetLinkId link) { return static_cast<std::int64_t>(link) > 0; }
// Whether the number names a link this side opened (open or not).
inline bool IsOpenedLink(NetLinkId link) { return static_cast<std::int64_t>(link) < -1; }

// The delivery record of the direct links.
struct NET_LINKPACKET {
  BYTE* pMsg = nullptr;
  // The link it came over: on NET_CHANNEL_ACCEPTED the accepted link (none: put in by
  // loopback), on NET_CHANNEL_OPENED the link this side opened.
  NetLinkId link = kNoNetLink;
};

// Header fields of a message whose first 8 bytes are known to be there.
SHORT NetMsgType(const BYTE* pMsg);
SHORT NetMsgSize(const BYTE* pMsg);
WORD NetMsgSequence(const BYTE* pMsg);
BYTE NetMsgStatus(const BYTE* pMsg);
BYTE NetMsgRetry(const BYTE* pMsg);
void SetNetMsgRetry(BYTE* pMsg, BYTE retry);
void SetNetMsgSequence(BYTE* pMsg, WORD sequence);
// The length of a message the transport delivered (its block is as long as its size
// field); 0 for a size field below 8.
std::size_t NetMsgLength(const BYTE* pMsg);

// A new header-only message (size 8, retry 0).
BYTE* NewHeaderMessage(SHORT type, WORD sequence = 0, BYTE status = 0);
// A copy of a message of at least 8 bytes, as long as its size field; null when the
// size field is below 8.
BYTE* CopyNetMessage(const BYTE* pMsg);
// Frees a message; one that a CNetTally counted no longer counts.
void FreeNetMessage(BYTE* pMsg);
// Overwrites bytes that held a password, in a way the compiler keeps.
void WipeNetBytes(void* p, std::size_t n);

// Whether two socket addresses name the same sender: IPv4 address and port.
bool SameNetPeer(const SOCKADDR_IN& a, const SOCKADDR_IN& b);
// Whether a UDP record came from exactly that address and port (an acknowledgement
// the transport made itself never does).
bool IsNetSender(const NET_PACKET& record, const SOCKADDR_IN& peer);
// The run-log line for a message from the network that is not taken (a sender that
// may not send it, a reply nobody asked for). Every such line goes through here.
// Another player can send them as fast as it likes: the reason, one of the code's
// own texts, is the line's kind for WriteRunLogLimited, so each reason writes at
// most a line a second whatever types the sender picks.
void LogDroppedNetMessage(SHORT type, const char* why);

// Frees what a MSG_NET of this channel carried, as the receiver must.
void FreeNetDelivery(WPARAM channel, LPARAM lParam);

// Posts MSG_NET to the window; FALSE when it could not (the sender still owns lParam).
// The main thread's queue sets no bound of its own on them: each source's records are
// bounded by the transport before they are kept (CNetTally), and none is dropped here.
BOOL PostNetMessage(HWND hWnd, WPARAM channel, LPARAM lParam);

// Owning holders for the transport's own queues.
struct NetMessageDeleter {
  void operator()(BYTE* p) const { FreeNetMessage(p); }
};
struct NetPacketDeleter {
  void operator()(NET_PACKET* p) const;
};
struct NetLinkPacketDeleter {
  void operator()(NET_LINKPACKET* p) const;
};
using NetMessagePtr = std::unique_ptr<BYTE, NetMessageDeleter>;
using NetPacketPtr = std::unique_ptr<NET_PACKET, NetPacketDeleter>;
using NetLinkPacketPtr = std::unique_ptr<NET_LINKPACKET, NetLinkPacketDeleter>;

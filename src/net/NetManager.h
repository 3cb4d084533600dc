// CNetManager: the one object through which the community uses the network. It owns
// the UDP peer, the two ends of a direct link and the chat-room client; it knows the
// community server's address and, once logged in, the own user id, account name and
// attribute byte that every sender block carries. It hands out the sequence numbers
// of UDP messages, keeps the acknowledgements that arrive so that a caller can wait
// for the fate of its message, sends the login and follows its answer, keeps the
// login alive every 10 seconds and logs out. One builder per message and channel
// lays out each message the community sends.
//
// Everything runs on the main thread except OnAck (the UDP peer's dispatch thread)
// and the timer procedures (main thread, from the message pump). The state flags
// live in g_NetState, where the timer procedures and the UDP peer find the manager.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "net/ChatRoomClient.h"
#include "net/NetMessages.h"
#include "net/NetPacket.h"
#include "net/TCPClient.h"
#include "net/TCPServer.h"
#include "net/UDPPeer.h"
#include "platform/Sync.h"
#include "platform/Timer.h"

// One acknowledgement kept for a waiter.
struct NET_ACKENTRY {
  WORD sequence = 0;
  BYTE status = 0;  // 'S' delivered, 'F' failed
};

class CNetManager {
 public:
  static constexpr DWORD kConnectTimeoutMs = 10000;
  static constexpr DWORD kKeepAliveMs = 10000;
  static constexpr std::size_t kMostAcks = 100;
  static constexpr WORD kMostSequence = 32767;
  // The most records from outside that can wait for the window at once: what the
  // tallies of the UDP peer, the link server, the link this side opened and the
  // room allow together (the program's own records come on top, a few at a time).
  static constexpr std::size_t kMostRecordsHeld = CUDPPeer::kMostPeerRecordsHeld + CUDPPeer::kMostStrangerRecordsHeld +
                                                  CUDPPeer::kMostServerRecordsHeld +
                                                  CUDPPeer::kMostAwaitedAcksHeld + CTCPServer::kMostHeld +
                                                  CTCPClient::kMostHeld + CChatRoomClient::kMostHeld;

  CNetManager();
  virtual ~CNetManager();
  CNetManager(const CNetManager&) = delete;
  CNetManager& operator=(const CNetManager&) = delete;

  void SetWindow(HWND hWnd) { m_hWnd = hWnd; }

  // The server's address (the host name wins when not empty) and the UDP peer
  // opened; false when either fails.
  BOOL InitUDPServer(const char* hostName, const char* dotted, WORD port);
  // Sends the ready login (or name check) message to the server with the next
  // sequence number, clears the caller's message (it carries the password) and
  // starts the connect timer. TRUE at once, doing nothing, while connecting or
  // logged in; FALSE when the server cannot be reached.
  BOOL ConnectToUDPServer(const char* hostName, const char* dotted, WORD port, BYTE* pLoginMsg);
  // Every message of the UDP channel, first: the login answers and the password
  // change answer. False when the message is dropped: an account, login or friend
  // message (IsServerMessageType) that did not come from the server's address and
  // port.
  bool OnServerMessage(const NET_PACKET* pRecord);
  // The types only the community server sends: accounts, login and friend list.
  static bool IsServerMessageType(SHORT type);
  // A 0x701, received or made by the peer (UDP dispatch thread).
  void OnAck(const NET_PACKET* pRecord);
  // The next sequence number: 1 to 32767, the first one after construction 2.
  WORD NextSequence();
  // Waits for the acknowledgement of the sequence number: TRUE when it came with
  // 'S', FALSE for 'F', when none came for GetNetSettings().dwSendResultWaitMs, or
  // when not logged in (blocks the caller meanwhile).
  BOOL WaitSendResult(WORD sequence);
  // What the main thread runs between slices of a wait: the application pumps its
  // window's events there, so that the desktop does not take the game as hung.
  static void SetWaitPump(void (*pump)());
  void Logout(DWORD userId);
  // Logout without the 0x204, keeping the acknowledgements and waking nobody.
  void Disconnect();
  // Once a frame: advances a counter nothing reads, lets the UDP peer learn which
  // of the senders it has not judged yet are peers of the session, and tells the
  // room's link that the window runs (its stall counts only such time).
  void AddElapsed(int ms);
  void OnAcceptedLinkMessage(const NET_LINKPACKET*) {}
  void OnOpenedLinkMessage(const BYTE*) {}

  // Straight through to the links.
  BOOL SendToServerLink(const BYTE* pMsg, NetLinkId link) { return m_TCPServer.SendToLink(pMsg, link); }
  BOOL SendToClientLink(const BYTE* pMsg) { return m_TCPClient.Send(pMsg); }
  void CloseServerLink(NetLinkId link) { m_TCPServer.CloseLink(link); }
  // Marks an accepted link as holding a request that waits for its answer, or a
  // running room trade or battle (busy), or frees it at the end: a busy link is
  // neither closed for its silence nor replaced by a newcomer. FALSE when no such
  // link is open.
  BOOL SetLinkBusy(NetLinkId link, bool busy) { return m_TCPServer.SetLinkBusy(link, busy); }
  void CloseClientLink() { m_TCPClient.Close(); }
  void LeaveChatRoom() { m_ChatRoom.Close(); }
  // The message with the next sequence number, by UDP to the address.
  BOOL SendToServer(BYTE* pMsg, const SOCKADDR_IN* pAddr);

  // --- Builders ---------------------------------------------------------------
  // Server messages take the next sequence number; messages to a player take the
  // caller's, so that the caller can wait for it. A `link` that names no accepted
  // link (kNoNetLink) means the link this side opened; what is meant for an accepted
  // link that has closed goes nowhere. The
  // invitations and the record request by UDP are the player's own requests: to a
  // player who is no peer of the session they spend a budget apart from the
  // replies' (CUDPPeer::Send).
  BOOL SendCheckName(const char* hostName, const char* dotted, WORD port, const std::string& name);
  BOOL SendCreateAccount(const std::string& name, const std::string& password,
                         const std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes>& profile);
  BOOL SendChangePassword(const std::string& oldPassword, const std::string& newPassword);
  BOOL SendSelfInfo(const NET_USERINFO& profile);
  BOOL SendForgetPassword1(const std::string& name);
  BOOL SendForgetPassword2(const std::string& name, const std::string& answer);
  BOOL SendForgetPassword3(const std::string& name, const std::string& answer, const std::string& newPassword);
  // Nothing when not logged in or for user id 0.
  BOOL SendGetOnlineFriend(DWORD userId, LONG first, LONG last);
  BOOL SendAddFriend(const QEMMSG_SENDER& buddy);
  BOOL SendDeleteFriend(const QEMMSG_SENDER& buddy);
  BOOL SendSearchPrev(const std::string& text, DWORD cursor);
  BOOL SendSearchNext(const std::string& text, DWORD cursor);
  BOOL SendUserInfo(DWORD userId);
  BOOL SendKeepAlive();

  BOOL SendChatMsg(const std::string& text, DWORD receiverId, const std::string& receiverName,
                   const std::string& dateTime, const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendSessionText(const std::string& text, NetLinkId link);
  BOOL SendSessionTextUDP(const std::string& text, const SOCKADDR_IN* pAddr, WORD sequence);

  BOOL SendFightEnd(LONG result, const NET_PLAYERRECORD& record, NetLinkId link);
  BOOL SendFightEndUDP(LONG result, const NET_PLAYERRECORD& record, const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendFightInvite(const SOCKADDR_IN* pAddr, WORD sequence, BOOL bListen);
  BOOL SendFightRequest(const SOCKADDR_IN* pAddr, const NET_PLAYERRECORD& record, BOOL bConnect, WORD sequence);
  BOOL SendFightStart(NetLinkId link);
  BOOL SendFightStartUDP(const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendFightRefuse(NetLinkId link);
  BOOL SendFightRefuseUDP(const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendFightInviteRefuse(const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendFightCancelRequest();
  BOOL SendFightCancelRequestUDP(const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendFightGuestData(const BYTE* pData, int length, int unused, BOOL bLoopback);
  BOOL SendFightGuestDataUDP(const BYTE* pData, int length, const SOCKADDR_IN* pAddr, BOOL bLoopback, WORD sequence);
  BOOL SendFightHostData(const BYTE* pData, int length, NetLinkId link, BOOL bLoopback);
  BOOL SendFightHostDataUDP(const BYTE* pData, int length, const SOCKADDR_IN* pAddr, BOOL bLoopback, WORD sequence);
  BOOL SendFightRecord(const ROOM_PROFILE& profile, NetLinkId link);
  BOOL SendFightRecordUDP(const ROOM_PROFILE& profile, const SOCKADDR_IN* pAddr);
  BOOL SendFightRecordRequest(NetLinkId link);
  BOOL SendFightRecordRequestUDP(const SOCKADDR_IN* pAddr, WORD sequence);

  // Up to six goods; the entries without one carry card -1 and experience 0.
  BOOL SendTradeGoods(std::span<const TRADE_GOOD> goods, LONG amount, NetLinkId link, BOOL bServerLink);
  BOOL SendTradeGoodsUDP(std::span<const TRADE_GOOD> goods, LONG amount, const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendTradeReady(NetLinkId link, BOOL bServerLink, BYTE state);
  BOOL SendTradeReadyUDP(const SOCKADDR_IN* pAddr, BYTE state, WORD sequence);
  BOOL SendTradeConfirm(NetLinkId link, BOOL bServerLink, BYTE value);
  BOOL SendTradeConfirmUDP(const SOCKADDR_IN* pAddr, BYTE value, WORD sequence);
  BOOL SendTradeInvite(const SOCKADDR_IN* pAddr, WORD sequence, BOOL bListen);
  BOOL SendTradeRefuse(NetLinkId link);
  BOOL SendTradeRefuseUDP(const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendTradeRequest(const SOCKADDR_IN* pAddr, BOOL bConnect, WORD sequence);
  BOOL SendTradeInviteRefuse(const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendTradeCancelRequest();
  BOOL SendTradeCancelRequestUDP(const SOCKADDR_IN* pAddr, WORD sequence);
  BOOL SendTradeStart(NetLinkId link);
  BOOL SendTradeStartUDP(const SOCKADDR_IN* pAddr, WORD sequence);

  BOOL EnterChatRoom(const char* hostName, const ROOM_PROFILE& profile, const QEMMSG_SENDER& sender);
  BOOL SendRoomText(LONG target, const std::string& text, BYTE flag);
  // The invitation carries the local address of the room connection and the port
  // the direct-link server listens on; nothing is sent when it cannot listen, and a
  // server this call started listening stops again when the invitation does not go.
  BOOL SendRoomFightInvite(LONG target);
  BOOL SendRoomTradeInvite(LONG target);
  BOOL SendRoomFightRefuse(LONG target);
  BOOL SendRoomTradeRefuse(LONG target);
  BOOL SendRoomFightRecord(const ROOM_PROFILE& profile, LONG target);
  BOOL SendRoomFightRecordRequest(LONG target);
  BOOL SendRoomSwitch(LONG room);
  // Drops everything queued and waiting for an acknowledgement, then sends 0x702
  // first in line.
  BOOL SendLinkBroken(const SOCKADDR_IN* pAddr);
  // The caller's number into a ready message, sent by UDP; FALSE without a message.
  BOOL SendWithSequence(BYTE* pMsg, const SOCKADDR_IN* pAddr, WORD sequence);

  // --- State --------------------------------------------------------------------
  DWORD GetUserId() const { return m_dwUserId; }
  const char* GetUserName() const { return m_szUserName; }
  BYTE GetAttribute() const { return m_byAttribute; }
  QEMMSG_SENDER OwnSender() const;
  BYTE GetPasswordCounter() const { return m_byPasswordCounter; }
  const SOCKADDR_IN& GetServerAddress() const { return m_ServerAddr; }
  CUDPPeer& GetUDPPeer() { return m_UDPPeer; }
  // Which addresses are the running session's peers (see CUDPPeer::SetPeerCheck).
  void SetSessionPeerCheck(CUDPPeer::PeerCheck isPeer) { m_UDPPeer.SetPeerCheck(std::move(isPeer)); }
  CTCPServer& GetTCPServer() { return m_TCPServer; }
  CTCPClient& GetTCPClient() { return m_TCPClient; }
  CChatRoomClient& GetChatRoom() { return m_ChatRoom; }
  // A copy of the acknowledgements not yet claimed, oldest first.
  std::vector<NET_ACKENTRY> GetAcks() const;

  // Timer procedures; they find the manager through g_NetState.
  static void OnConnectTimeout(HWND, UINT, UINT_PTR idEvent, DWORD);
  static void OnKeepAliveTimer(HWND, UINT, UINT_PTR idEvent, DWORD);

 private:
  BOOL ToServer(std::vector<BYTE>& msg);
  BOOL ToPlayer(std::vector<BYTE>& msg, const SOCKADDR_IN* pAddr,
                CUDPPeer::StrangerSend kind = CUDPPeer::StrangerSend::Reply);
  BOOL ToLink(const std::vector<BYTE>& msg, NetLinkId link);
  BOOL ToServerOrClientLink(const std::vector<BYTE>& msg, NetLinkId link, BOOL bServerLink);
  bool WaitForAnAck();
  BOOL SenderToPlayer(SHORT type, const SOCKADDR_IN* pAddr, WORD sequence,
                      CUDPPeer::StrangerSend kind = CUDPPeer::StrangerSend::Reply);
  BOOL OpenClientLink(const SOCKADDR_IN* pAddr);
  BOOL SendRoomInvite(SHORT type, LONG target);
  BOOL SendFightData(SHORT type, const BYTE* pData, int length, std::vector<BYTE>& msg);
  void StopConnectTimer();
  void StopKeepAliveTimer();
  void CloseLinksAndPeer();

  DWORD m_dwUserId = 0;
  char m_szUserName[QEMMSG_SENDER::kNameBytes] = {};
  BYTE m_byAttribute = 0;
  CUDPPeer m_UDPPeer;
  HWND m_hWnd = nullptr;
  SOCKADDR_IN m_ServerAddr;
  UINT_PTR m_nConnectTimer = 0;
  UINT_PTR m_nKeepAliveTimer = 0;
  BYTE m_byPasswordCounter = 0;
  CTCPServer m_TCPServer;
  CTCPClient m_TCPClient;
  CChatRoomClient m_ChatRoom;
  WORD m_wSequence = 1;
  int m_nElapsed = 0;
  plat::Event m_evSendResult{false, false};  // "SendResultEvent": one acknowledgement came
  mutable std::mutex m_csAcks;
  std::deque<NET_ACKENTRY> m_Acks;  // oldest first, at most kMostAcks
};

// The transport's global state: the logged-in and connecting flags and the one
// manager and UDP peer.
struct NET_STATE {
  std::atomic<BOOL> m_bLoggedIn{FALSE};
  std::atomic<BOOL> m_bConnecting{FALSE};
  std::atomic<CNetManager*> m_pNetManager{nullptr};
  std::atomic<CUDPPeer*> m_pUDPPeer{nullptr};
};
extern NET_STATE g_NetState;

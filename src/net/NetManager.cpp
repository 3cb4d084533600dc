/*
 * Keeps the login session with the game server and builds the messages the game sends. A builder
 * fills a message struct, writes it to bytes and passes them to the server or a player over UDP,
 * to a TCP link, or to the chat room. ConnectToUDPServer sets the server address that ToServer
 * sends to, so it or InitUDPServer comes first. Incoming answers reach OnServerMessage, which
 * moves the flags in g_NetState and the timers; acknowledgements reach OnAck, whose list
 * WaitSendResult searches under the same lock.
 */
#include "net/NetManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/RunLog.h"
#include "net/NetSettings.h"

// Session state shared by the whole process. The timer callbacks receive no object, so they find
// the manager through the pointer kept here.
NET_STATE g_NetState;

CNetManager::CNetManager() = default;

// Logout comes first because its message needs a peer that is still open. The timers are stopped
// next whether or not a login was reached, since a connection attempt may still have one running.
CNetManager::~CNetManager() {
  if (g_NetState.m_bLoggedIn) Logout(m_dwUserId);
  StopConnectTimer();
  StopKeepAliveTimer();
  // The peer's dispatch thread reaches OnAck: it ends before the list goes.
  m_UDPPeer.Close();
  CNetManager* self = this;
  // Clears the shared pointer only if it still names this object; when another manager has taken
  // the place, the exchange fails and that one stays registered.
  g_NetState.m_pNetManager.compare_exchange_strong(self, nullptr);
}

// The id, name and attribute come from the last successful login answer, so messages built with
// this before a login do not carry a player's identity from the server. The copy takes the whole
// fixed-size name field, terminator included.
QEMMSG_SENDER CNetManager::OwnSender() const {
  QEMMSG_SENDER s;
  s.userId = m_dwUserId;
  std::memcpy(s.name, m_szUserName, sizeof(s.name));
  s.attribute = m_byAttribute;
  return s;
}

// Returns a copy made under the lock, so the caller can walk it while the dispatch thread goes on
// adding entries.
std::vector<NET_ACKENTRY> CNetManager::GetAcks() const {
  std::lock_guard lock(m_csAcks);
  return {m_Acks.begin(), m_Acks.end()};
}

// ---------------------------------------------------------------------------
// Connection

BOOL CNetManager::InitUDPServer(const char* hostName, const char* dotted, WORD port) {
  return m_UDPPeer.SetServerAddress(&m_ServerAddr, hostName, dotted, port) && m_UDPPeer.Open(m_hWnd);
}

// Opens the peer, sends the first message and starts the timeout. TRUE means only that an attempt
// is under way or a session exists: the outcome arrives later through OnServerMessage or
// OnConnectTimeout.
BOOL CNetManager::ConnectToUDPServer(const char* hostName, const char* dotted, WORD port, BYTE* pLoginMsg) {
  // A second call during an attempt or a session sends nothing and still returns TRUE, so repeated
  // clicks cannot start two attempts.
  if (g_NetState.m_bConnecting || g_NetState.m_bLoggedIn) return TRUE;
  WriteRunLog("ConnectToUDPServer In", TRUE);
  if (!InitUDPServer(hostName, dotted, port)) {
    WriteRunLog("InitUDPServer Failed!", TRUE);
    return FALSE;
  }
  // Tested after the peer was opened: a call without a message leaves the peer open but starts no
  // attempt and no timer.
  if (pLoginMsg == nullptr) return FALSE;
  // The number is written into the caller's own buffer, which is wiped after the send; the caller
  // cannot use that buffer to send again.
  SetNetMsgSequence(pLoginMsg, NextSequence());
  m_UDPPeer.Send(pLoginMsg, &m_ServerAddr, FALSE);
  WipeNetBytes(pLoginMsg, NetMsgLength(pLoginMsg));  // it carries the password; the peer has its copy
  g_NetState.m_bConnecting = TRUE;
  // With no window, SetTimer makes a new timer on each call, so an old one has to be killed before
  // its id is overwritten.
  StopConnectTimer();
  m_nConnectTimer = SetTimer(nullptr, 0, kConnectTimeoutMs, OnConnectTimeout);
  return TRUE;
}

// Gives up the attempt by clearing the connecting flag, after which ConnectToUDPServer accepts a
// new call. The peer is left open.
void CNetManager::OnConnectTimeout(HWND, UINT, UINT_PTR idEvent, DWORD) {
  g_NetState.m_bConnecting = FALSE;
  CNetManager* manager = g_NetState.m_pNetManager.load();
  // Only the manager's present timer is stopped through the manager, which also zeroes the stored
  // id. A tick of some other timer kills just that timer and leaves the stored id alone.
  if (manager && manager->m_nConnectTimer == idEvent)
    manager->StopConnectTimer();
  else
    KillTimer(nullptr, idEvent);
}

void CNetManager::OnKeepAliveTimer(HWND, UINT, UINT_PTR idEvent, DWORD) {
  if (CNetManager* manager = g_NetState.m_pNetManager.load())
    manager->SendKeepAlive();
  else
    KillTimer(nullptr, idEvent);  // nobody left to keep alive
}

// May be called with no timer running: an id of 0 means none, and zeroing it here keeps a later
// call from killing a timer that is already gone.
void CNetManager::StopConnectTimer() {
  if (m_nConnectTimer) KillTimer(nullptr, m_nConnectTimer);
  m_nConnectTimer = 0;
}

void CNetManager::StopKeepAliveTimer() {
  if (m_nKeepAliveTimer) KillTimer(nullptr, m_nKeepAliveTimer);
  m_nKeepAliveTimer = 0;
}

// The high byte of the type is its group: 0x01FF gives 1 and 0x0200 gives 2, both server groups,
// while 0x0300 gives 3 and is not. The cast to WORD keeps a negative SHORT from shifting as a
// negative number; -1 gives 0xFF.
bool CNetManager::IsServerMessageType(SHORT type) {
  const int group = static_cast<WORD>(type) >> 8;
  return group == 0x1 || group == 0x2;
}

// Applies a message's effect on the session. False means the record was empty or came from the
// wrong sender; true means it was accepted, even when this method had nothing to change.
bool CNetManager::OnServerMessage(const NET_PACKET* pRecord) {
  if (pRecord == nullptr || pRecord->pMsg == nullptr) return false;
  const BYTE* msg = pRecord->pMsg;
  const std::size_t len = NetMsgLength(msg);
  const WORD type = NetMsgType(msg);
  // The account, login and friend-list messages change the session: only the
  // server's own are taken, so that a player cannot send one in its name.
  if (IsServerMessageType(static_cast<SHORT>(type)) && !IsNetSender(*pRecord, m_ServerAddr)) {
    LogDroppedNetMessage(static_cast<SHORT>(type), "not from the server");
    return false;
  }
  switch (type) {
    case QEM_ACCOUNT_RESULT: {
      QEMMSG_Result answer;
      // An answer that cannot be read changes nothing: the timer keeps running, so the attempt
      // still ends by timeout.
      if (!QEMMSG_Result::Read(msg, len, answer)) return true;
      StopConnectTimer();
      g_NetState.m_bConnecting = FALSE;
      // An account answer ends the attempt but makes no session; a login has to start its own
      // attempt through ConnectToUDPServer.
      g_NetState.m_bLoggedIn = FALSE;
      return true;
    }
    case QEM_LOGIN_SELFLOGINRESULT: {
      QEMMSG_LOGIN_SelfLoginResult answer;
      if (!QEMMSG_LOGIN_SelfLoginResult::Read(msg, len, answer)) return true;
      StopConnectTimer();
      // A refused login drops both flags, which lets the player try again at once. The id, name
      // and face stored earlier are not touched.
      if (answer.result != QEM_LOGIN_OK) {
        g_NetState.m_bConnecting = FALSE;
        g_NetState.m_bLoggedIn = FALSE;
        return true;
      }
      m_dwUserId = answer.profile.userId;
      m_byAttribute = answer.profile.face;
      const std::string name = NetFieldText(answer.profile.name);
      // The field is zeroed first and at most its size less one is copied, so the name always ends
      // in a zero byte; a longer name is cut.
      std::memset(m_szUserName, 0, sizeof(m_szUserName));
      std::memcpy(m_szUserName, name.data(), std::min(name.size(), sizeof(m_szUserName) - 1));
      g_NetState.m_bConnecting = FALSE;
      g_NetState.m_bLoggedIn = TRUE;
      // Each login starts the password counter at 1; closing the session sets it to 0.
      m_byPasswordCounter = 1;
      StopKeepAliveTimer();  // a repeated answer starts no second one
      m_nKeepAliveTimer = SetTimer(nullptr, 0, kKeepAliveMs, OnKeepAliveTimer);
      return true;
    }
    case QEM_LOGIN_CHANGEPASSWORD: {
      QEMMSG_Result answer;
      if (!QEMMSG_Result::Read(msg, len, answer)) return true;
      // Runs 1, 2, up to 30 and then 1 again: 29 becomes 30, and 30 becomes 1. SendChangePassword
      // puts the present value into its message, so this must move only when an answer has been
      // read.
      m_byPasswordCounter = m_byPasswordCounter >= 30 ? 1 : static_cast<BYTE>(m_byPasswordCounter + 1);
      return true;
    }
    default: return true;
  }
}

// Runs on the peer's dispatch thread. The entry is stored before the event is set, because a
// waiter that woke first would search the list, miss it and go back to waiting.
void CNetManager::OnAck(const NET_PACKET* pRecord) {
  if (pRecord == nullptr || pRecord->pMsg == nullptr) return;
  {
    std::lock_guard lock(m_csAcks);
    m_Acks.push_back({NetMsgSequence(pRecord->pMsg), NetMsgStatus(pRecord->pMsg)});
    // The list is bounded: acknowledgements nobody waits for push out the oldest, so a sender that
    // waits late may find its entry gone.
    if (m_Acks.size() > kMostAcks) m_Acks.pop_front();
  }
  // Set outside the lock, so the woken thread does not run straight into a lock still held here.
  m_evSendResult.Set();
}

// Counts from 1 to kMostSequence and then starts at 1 again, so 0 is never given out. Every
// message to the server takes one, as do the few player messages whose caller does not choose the
// number.
WORD CNetManager::NextSequence() {
  m_wSequence = m_wSequence >= kMostSequence ? 1 : static_cast<WORD>(m_wSequence + 1);
  return m_wSequence;
}

// The list is searched before each wait as well as after it: an acknowledgement
// that came before the caller began to wait (its signal taken by an earlier wait)
// is found at once instead of being reported lost after the whole wait.
BOOL CNetManager::WaitSendResult(WORD sequence) {
  for (;;) {
    // Tested on every pass, so a waiter woken by Logout leaves here instead of waiting for an
    // acknowledgement that was cleared.
    if (!g_NetState.m_bLoggedIn) return FALSE;
    {
      std::lock_guard lock(m_csAcks);
      auto it = std::find_if(m_Acks.begin(), m_Acks.end(), [sequence](const NET_ACKENTRY& a) { return a.sequence == sequence; });
      if (it != m_Acks.end()) {
        const bool failed = it->status == NET_ACK_FAILED;
        // An entry is used up by the wait that finds it; a second wait for the same number does
        // not see it again.
        m_Acks.erase(it);
        return failed ? FALSE : TRUE;
      }
    }
    // A wake may be for another number. That entry stays in the list for its own waiter, and the
    // next wait begins with the full time again.
    if (!WaitForAnAck()) return FALSE;
  }
}

namespace {
// Null until SetWaitPump is called, and then waits run without pumping. Atomic because the setter
// and a waiting thread may differ.
std::atomic<void (*)()> g_pfnNetWaitPump{nullptr};
// The longest stretch of a wait during which the window's events are left unpumped.
constexpr DWORD kNetWaitSliceMs = 100;
}  // namespace

void CNetManager::SetWaitPump(void (*pump)()) { g_pfnNetWaitPump = pump; }

// One wait for the next acknowledgement, up to the settings' time, in short slices
// with the window's events pumped between them (only the window system's queue:
// no game message is handled meanwhile).
bool CNetManager::WaitForAnAck() {
  DWORD left = GetNetSettings().dwSendResultWaitMs.load();
  for (;;) {
    // A time of 250 ms gives slices of 100, 100 and 50 with the pump run after the first two.
    // Taking the smaller value also keeps left, which is unsigned, from going below 0.
    const DWORD slice = std::min(left, kNetWaitSliceMs);
    if (m_evSendResult.Wait(slice) == plat::WAIT_OBJECT_0) return true;
    left -= slice;
    if (left == 0) return false;
    // Loaded once into a local, so the pointer tested is the pointer called even if SetWaitPump
    // changes it in between.
    if (void (*pump)() = g_pfnNetWaitPump.load()) pump();
  }
}

// The part of ending a session that Logout and Disconnect share. Logout has to queue its message
// before this call, because the peer is closed here.
void CNetManager::CloseLinksAndPeer() {
  m_TCPServer.Stop();
  m_TCPClient.Close();
  m_UDPPeer.Close();  // its send thread still sends what is queued
  m_byPasswordCounter = 0;
  // Cleared before Logout signals the event: a waiter woken earlier would find the flag still set
  // and begin another wait.
  g_NetState.m_bLoggedIn = FALSE;
  StopKeepAliveTimer();
}

// Cancels an attempt, or ends a session after telling the server. When there was only an attempt,
// no message is sent and the peer is not closed.
void CNetManager::Logout(DWORD userId) {
  if (g_NetState.m_bConnecting) {
    StopConnectTimer();
    g_NetState.m_bConnecting = FALSE;
  }
  if (!g_NetState.m_bLoggedIn) return;
  QEMMSG_UserId logout;
  logout.type = QEM_LOGIN_LOGOUT;
  logout.userId = userId;
  std::vector<BYTE> msg = logout.Write();
  ToServer(msg);
  CloseLinksAndPeer();
  {
    std::lock_guard lock(m_csAcks);
    // Acknowledgements of the old session go, since sequence numbers come round again and an old
    // entry could answer for a new message.
    m_Acks.clear();
  }
  // Wakes a thread in WaitSendResult, which then sees that the login is over and returns FALSE
  // without sitting out its time.
  m_evSendResult.Set();
}

// Ends the session on this side only: unlike Logout it sends the server no message.
void CNetManager::Disconnect() {
  if (g_NetState.m_bConnecting) {
    StopConnectTimer();
    g_NetState.m_bConnecting = FALSE;
  }
  if (!g_NetState.m_bLoggedIn) return;
  CloseLinksAndPeer();
}

// Driven by the window's clock; besides the counter it gives the peer and the chat room their
// regular turn.
void CNetManager::AddElapsed(int ms) {
  m_nElapsed += ms;
  // The counter starts over at 0 and drops the excess: 65530 plus 10 is 65540, which becomes 0 and
  // not 6.
  if (m_nElapsed >= 65534 || m_nElapsed < 0) m_nElapsed = 0;
  m_UDPPeer.JudgeSenders();
  m_ChatRoom.OnWindowPass();
}

// Sends a message the caller built, to an address it chose, under the next number. The number
// stays in the caller's buffer, and the bytes are not wiped as they are in ToServer.
BOOL CNetManager::SendToServer(BYTE* pMsg, const SOCKADDR_IN* pAddr) {
  if (pMsg == nullptr) return FALSE;
  SetNetMsgSequence(pMsg, NextSequence());
  return m_UDPPeer.Send(pMsg, pAddr, FALSE);
}

// ---------------------------------------------------------------------------
// Channels

// To the server with the next number. The bytes are cleared once the peer has its
// copy: some of these messages carry a password.
BOOL CNetManager::ToServer(std::vector<BYTE>& msg) {
  SetNetMsgSequence(msg.data(), NextSequence());
  const BOOL sent = m_UDPPeer.Send(msg.data(), &m_ServerAddr, FALSE);
  WipeNetBytes(msg.data(), msg.size());
  return sent;
}

// Sets no sequence number: the builder has already written it. kind passes to the peer how a send
// to an unknown player is meant; invitations and record requests use OwnRequest.
BOOL CNetManager::ToPlayer(std::vector<BYTE>& msg, const SOCKADDR_IN* pAddr, CUDPPeer::StrangerSend kind) {
  return m_UDPPeer.Send(msg.data(), pAddr, FALSE, kind);
}

// The link number decides the side: one that IsAcceptedLink recognises goes out through the
// listening server, while any other value means the single client link and is not looked at
// further.
BOOL CNetManager::ToLink(const std::vector<BYTE>& msg, NetLinkId link) {
  return IsAcceptedLink(link) ? m_TCPServer.SendToLink(msg.data(), link) : m_TCPClient.Send(msg.data());
}

// Here the caller names the side instead of the number. With bServerLink FALSE, link is ignored.
BOOL CNetManager::ToServerOrClientLink(const std::vector<BYTE>& msg, NetLinkId link, BOOL bServerLink) {
  return bServerLink ? m_TCPServer.SendToLink(msg.data(), link) : m_TCPClient.Send(msg.data());
}

// Shared by the invitations, requests and refusals whose content is just a type and who sent it.
BOOL CNetManager::SenderToPlayer(SHORT type, const SOCKADDR_IN* pAddr, WORD sequence, CUDPPeer::StrangerSend kind) {
  QEMGAMEMSG_Sender m;
  m.type = type;
  m.sender = OwnSender();
  std::vector<BYTE> msg = m.Write(sequence);
  return ToPlayer(msg, pAddr, kind);
}

// The client has to be started before it can connect; if starting fails, no connection is tried.
BOOL CNetManager::OpenClientLink(const SOCKADDR_IN* pAddr) {
  return m_TCPClient.Start(m_hWnd) && m_TCPClient.Connect(pAddr);
}

// ---------------------------------------------------------------------------
// Builders: account and login

BOOL CNetManager::SendCheckName(const char* hostName, const char* dotted, WORD port, const std::string& name) {
  QEMMSG_ACCOUNT_CheckName m;
  m.name = name;
  std::vector<BYTE> msg = m.Write();
  return ConnectToUDPServer(hostName, dotted, port, msg.data());
}

// Uses ToServer and so opens nothing itself: the peer must be open and the server address set, as
// after SendCheckName.
BOOL CNetManager::SendCreateAccount(const std::string& name, const std::string& password,
                                    const std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes>& profile) {
  QEMMSG_ACCOUNT_Create m;
  m.name = name;
  m.password = password;
  m.profile = profile;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendChangePassword(const std::string& oldPassword, const std::string& newPassword) {
  QEMMSG_LOGIN_ChangePassword m;
  m.sender = OwnSender();
  m.oldPassword = oldPassword;
  m.newPassword = newPassword;
  // The counter moves only when the server's answer arrives, so two requests sent before that
  // carry the same value.
  m.counter = m_byPasswordCounter;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendSelfInfo(const NET_USERINFO& profile) {
  QEMMSG_Profile m;
  m.type = QEM_LOGIN_SELFINFO;
  m.profile = profile;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendForgetPassword1(const std::string& name) {
  QEMMSG_LOGIN_ForgetPassword1 m;
  m.name = name;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendForgetPassword2(const std::string& name, const std::string& answer) {
  QEMMSG_LOGIN_ForgetPassword2 m;
  m.name = name;
  m.answer = answer;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendForgetPassword3(const std::string& name, const std::string& answer,
                                      const std::string& newPassword) {
  QEMMSG_LOGIN_ForgetPassword3 m;
  m.name = name;
  m.answer = answer;
  m.newPassword = newPassword;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendGetOnlineFriend(DWORD userId, LONG first, LONG last) {
  // Asked only within a session and for a real id; 0 is refused here without using up a sequence
  // number.
  if (!g_NetState.m_bLoggedIn || userId == 0) return FALSE;
  QEMMSG_LOGIN_GetOnlineFriend m;
  m.userId = userId;
  m.first = first;
  m.last = last;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendAddFriend(const QEMMSG_SENDER& buddy) {
  QEMMSG_FRIEND_Change m;
  m.type = QEM_FRIEND_ADD;
  m.userId = m_dwUserId;
  m.buddy = buddy;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendDeleteFriend(const QEMMSG_SENDER& buddy) {
  QEMMSG_FRIEND_Change m;
  m.type = QEM_FRIEND_DELETE;
  m.userId = m_dwUserId;
  m.buddy = buddy;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

// Differs from SendSearchNext in the type alone; text and cursor are passed on as given.
BOOL CNetManager::SendSearchPrev(const std::string& text, DWORD cursor) {
  QEMMSG_FRIEND_Search m;
  m.type = QEM_FRIEND_SEARCHPREV;
  m.cursor = cursor;
  m.text = text;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendSearchNext(const std::string& text, DWORD cursor) {
  QEMMSG_FRIEND_Search m;
  m.type = QEM_FRIEND_SEARCHNEXT;
  m.cursor = cursor;
  m.text = text;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

BOOL CNetManager::SendUserInfo(DWORD userId) {
  QEMMSG_UserId m;
  m.type = QEM_FRIEND_USERINFO;
  m.userId = userId;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

// Called by the keep-alive timer for as long as a manager is registered. Each one takes a sequence
// number like any other message to the server.
BOOL CNetManager::SendKeepAlive() {
  QEMMSG_UserId m;
  m.type = QEM_LOGIN_KEEPALIVE;
  m.userId = m_dwUserId;
  std::vector<BYTE> msg = m.Write();
  return ToServer(msg);
}

// ---------------------------------------------------------------------------
// Builders: texts

BOOL CNetManager::SendChatMsg(const std::string& text, DWORD receiverId, const std::string& receiverName,
                              const std::string& dateTime, const SOCKADDR_IN* pAddr, WORD sequence) {
  QEMCHATMSG m;
  m.senderId = m_dwUserId;
  m.receiverId = receiverId;
  m.senderName = m_szUserName;
  m.receiverName = receiverName;
  m.dateTime = dateTime;
  m.text = text;
  std::vector<BYTE> msg = m.Write(sequence);
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendSessionText(const std::string& text, NetLinkId link) {
  QEMMSG_CHAT_SessionText m;
  m.text = text;
  return ToLink(m.Write(), link);
}

BOOL CNetManager::SendSessionTextUDP(const std::string& text, const SOCKADDR_IN* pAddr, WORD sequence) {
  QEMMSG_CHAT_SessionText m;
  m.text = text;
  std::vector<BYTE> msg = m.Write(sequence);
  return ToPlayer(msg, pAddr);
}

// ---------------------------------------------------------------------------
// Builders: fights

BOOL CNetManager::SendFightEnd(LONG result, const NET_PLAYERRECORD& record, NetLinkId link) {
  QEMGAMEMSG_FIGHT_End m;
  m.result = result;
  m.record = record;
  // The temporary made by Write lives until the end of this statement, so the pointer from data()
  // is valid throughout the call.
  return m_TCPServer.SendToLink(m.Write().data(), link);
}

BOOL CNetManager::SendFightEndUDP(LONG result, const NET_PLAYERRECORD& record, const SOCKADDR_IN* pAddr,
                                  WORD sequence) {
  QEMGAMEMSG_FIGHT_End m;
  m.result = result;
  m.record = record;
  std::vector<BYTE> msg = m.Write(sequence);
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendFightInvite(const SOCKADDR_IN* pAddr, WORD sequence, BOOL bListen) {
  // Listening starts before the invitation goes, so that a guest who answers at once finds the
  // port open. If it cannot start, no invitation is sent.
  if (bListen && !m_TCPServer.Listen(m_hWnd)) return FALSE;
  return SenderToPlayer(QEM_FIGHT_INVITE, pAddr, sequence, CUDPPeer::StrangerSend::OwnRequest);
}

BOOL CNetManager::SendFightRequest(const SOCKADDR_IN* pAddr, const NET_PLAYERRECORD& record, BOOL bConnect,
                                   WORD sequence) {
  QEMGAMEMSG_FIGHT_Request m;
  m.sender = OwnSender();
  m.record = record;
  // Over TCP the request travels on a link opened for it, and sequence is not used. A link that
  // fails to open stops the send.
  if (bConnect) return OpenClientLink(pAddr) && m_TCPClient.Send(m.Write().data());
  std::vector<BYTE> msg = m.Write(sequence);
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendFightStart(NetLinkId link) {
  QEMMSG_HeaderOnly m;
  m.type = QEM_FIGHT_START;
  return m_TCPServer.SendToLink(m.Write().data(), link);
}

BOOL CNetManager::SendFightStartUDP(const SOCKADDR_IN* pAddr, WORD sequence) {
  QEMMSG_HeaderOnly m;
  m.type = QEM_FIGHT_START;
  // The number goes into the struct, because this message's Write is called without one.
  m.sequence = sequence;
  std::vector<BYTE> msg = m.Write();
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendFightRefuse(NetLinkId link) {
  QEMGAMEMSG_Sender m;
  m.type = QEM_FIGHT_REFUSE;
  m.sender = OwnSender();
  return m_TCPServer.SendToLink(m.Write().data(), link);
}

BOOL CNetManager::SendFightRefuseUDP(const SOCKADDR_IN* pAddr, WORD sequence) {
  return SenderToPlayer(QEM_FIGHT_REFUSE, pAddr, sequence);
}

BOOL CNetManager::SendFightInviteRefuse(const SOCKADDR_IN* pAddr, WORD sequence) {
  return SenderToPlayer(QEM_FIGHT_INVITEREFUSE, pAddr, sequence);
}

// Goes out on the client link, so it serves the side that connected to send its request; the UDP
// form serves a request sent without a link.
BOOL CNetManager::SendFightCancelRequest() {
  QEMGAMEMSG_Sender m;
  m.type = QEM_FIGHT_CANCELREQUEST;
  m.sender = OwnSender();
  return m_TCPClient.Send(m.Write().data());
}

BOOL CNetManager::SendFightCancelRequestUDP(const SOCKADDR_IN* pAddr, WORD sequence) {
  return SenderToPlayer(QEM_FIGHT_CANCELREQUEST, pAddr, sequence);
}

// Despite its name it only builds the bytes into msg; the four callers decide where they go. A
// length of 0 is valid even with a null pointer, while a negative length or a missing pointer for
// a positive one is refused.
BOOL CNetManager::SendFightData(SHORT type, const BYTE* pData, int length, std::vector<BYTE>& msg) {
  if (length < 0 || (length > 0 && pData == nullptr)) return FALSE;
  QEMGAMEMSG_FIGHT_Data m;
  m.type = type;
  m.data.assign(pData, pData + length);
  msg = m.Write();
  return !msg.empty();  // empty: too long for one message
}

BOOL CNetManager::SendFightGuestData(const BYTE* pData, int length, int, BOOL bLoopback) {
  std::vector<BYTE> msg;
  if (!SendFightData(QEM_FIGHT_GUESTDATA, pData, length, msg)) return FALSE;
  // When both roles run in this program, the message goes to the local server's received queue
  // under kNoNetLink and not through the client link. A copy is queued because msg ends with this
  // function.
  if (bLoopback) {
    m_TCPServer.QueueReceived(CopyNetMessage(msg.data()), kNoNetLink);
    return TRUE;
  }
  return m_TCPClient.Send(msg.data());
}

BOOL CNetManager::SendFightGuestDataUDP(const BYTE* pData, int length, const SOCKADDR_IN* pAddr, BOOL bLoopback,
                                        WORD sequence) {
  std::vector<BYTE> msg;
  if (!SendFightData(QEM_FIGHT_GUESTDATA, pData, length, msg)) return FALSE;
  // SendFightData builds without a number, so it is written afterwards; doing it before the
  // loopback branch gives local and sent messages the same header.
  SetNetMsgSequence(msg.data(), sequence);
  if (bLoopback) {
    m_UDPPeer.PostLocal(CopyNetMessage(msg.data()), pAddr);
    return TRUE;
  }
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendFightHostData(const BYTE* pData, int length, NetLinkId link, BOOL bLoopback) {
  std::vector<BYTE> msg;
  if (!SendFightData(QEM_FIGHT_HOSTDATA, pData, length, msg)) return FALSE;
  // The same local path as for guest data; the type alone tells the two directions apart.
  if (bLoopback) {
    m_TCPServer.QueueReceived(CopyNetMessage(msg.data()), kNoNetLink);
    return TRUE;
  }
  return m_TCPServer.SendToLink(msg.data(), link);
}

BOOL CNetManager::SendFightHostDataUDP(const BYTE* pData, int length, const SOCKADDR_IN* pAddr, BOOL bLoopback,
                                       WORD sequence) {
  std::vector<BYTE> msg;
  if (!SendFightData(QEM_FIGHT_HOSTDATA, pData, length, msg)) return FALSE;
  SetNetMsgSequence(msg.data(), sequence);
  if (bLoopback) {
    m_UDPPeer.PostLocal(CopyNetMessage(msg.data()), pAddr);
    return TRUE;
  }
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendFightRecord(const ROOM_PROFILE& profile, NetLinkId link) {
  QEMGAMEMSG_FIGHT_Record m;
  m.profile = profile;
  return ToLink(m.Write(), link);
}

BOOL CNetManager::SendFightRecordUDP(const ROOM_PROFILE& profile, const SOCKADDR_IN* pAddr) {
  QEMGAMEMSG_FIGHT_Record m;
  m.profile = profile;
  // Takes its own number, unlike the neighbouring UDP builders, so the caller does not learn which
  // one to wait for.
  std::vector<BYTE> msg = m.Write(NextSequence());
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendFightRecordRequest(NetLinkId link) {
  QEMMSG_HeaderOnly m;
  m.type = QEM_FIGHT_RECORDREQUEST;
  return ToLink(m.Write(), link);
}

BOOL CNetManager::SendFightRecordRequestUDP(const SOCKADDR_IN* pAddr, WORD sequence) {
  QEMMSG_HeaderOnly m;
  m.type = QEM_FIGHT_RECORDREQUEST;
  m.sequence = sequence;
  std::vector<BYTE> msg = m.Write();
  return ToPlayer(msg, pAddr, CUDPPeer::StrangerSend::OwnRequest);
}

// ---------------------------------------------------------------------------
// Builders: trades

namespace {

// Goods beyond kGoods are dropped without notice. With fewer, say two, the first two places are
// filled and the rest keep the struct's initial values.
QEMGAMEMSG_TRADE_Goods TradeGoodsMessage(std::span<const TRADE_GOOD> goods, LONG amount) {
  QEMGAMEMSG_TRADE_Goods m;
  m.amount = amount;
  const std::size_t n = std::min<std::size_t>(goods.size(), QEMGAMEMSG_TRADE_Goods::kGoods);
  std::copy_n(goods.begin(), n, m.goods.begin());
  return m;
}

// Ready and confirm share one layout, a single byte under different types, so both are built here
// for TCP and UDP.
QEMGAMEMSG_TRADE_Byte TradeByteMessage(SHORT type, BYTE value) {
  QEMGAMEMSG_TRADE_Byte m;
  m.type = type;
  m.value = value;
  return m;
}

}  // namespace

// Either side of a trade may send this, so bServerLink tells whether the link was accepted here or
// opened from here.
BOOL CNetManager::SendTradeGoods(std::span<const TRADE_GOOD> goods, LONG amount, NetLinkId link, BOOL bServerLink) {
  return ToServerOrClientLink(TradeGoodsMessage(goods, amount).Write(), link, bServerLink);
}

BOOL CNetManager::SendTradeGoodsUDP(std::span<const TRADE_GOOD> goods, LONG amount, const SOCKADDR_IN* pAddr,
                                    WORD sequence) {
  std::vector<BYTE> msg = TradeGoodsMessage(goods, amount).Write(sequence);
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendTradeReady(NetLinkId link, BOOL bServerLink, BYTE state) {
  return ToServerOrClientLink(TradeByteMessage(QEM_TRADE_READY, state).Write(), link, bServerLink);
}

BOOL CNetManager::SendTradeReadyUDP(const SOCKADDR_IN* pAddr, BYTE state, WORD sequence) {
  std::vector<BYTE> msg = TradeByteMessage(QEM_TRADE_READY, state).Write(sequence);
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendTradeConfirm(NetLinkId link, BOOL bServerLink, BYTE value) {
  return ToServerOrClientLink(TradeByteMessage(QEM_TRADE_CONFIRM, value).Write(), link, bServerLink);
}

BOOL CNetManager::SendTradeConfirmUDP(const SOCKADDR_IN* pAddr, BYTE value, WORD sequence) {
  std::vector<BYTE> msg = TradeByteMessage(QEM_TRADE_CONFIRM, value).Write(sequence);
  return ToPlayer(msg, pAddr);
}

BOOL CNetManager::SendTradeInvite(const SOCKADDR_IN* pAddr, WORD sequence, BOOL bListen) {
  // As with a fight invitation, the port must be listening before the other player hears of it.
  if (bListen && !m_TCPServer.Listen(m_hWnd)) return FALSE;
  return SenderToPlayer(QEM_TRADE_INVITE, pAddr, sequence, CUDPPeer::StrangerSend::OwnRequest);
}

BOOL CNetManager::SendTradeRefuse(NetLinkId link) {
  QEMGAMEMSG_Sender m;
  m.type = QEM_TRADE_REFUSE;
  m.sender = OwnSender();
  return m_TCPServer.SendToLink(m.Write().data(), link);
}

BOOL CNetManager::SendTradeRefuseUDP(const SOCKADDR_IN* pAddr, WORD sequence) {
  return SenderToPlayer(QEM_TRADE_REFUSE, pAddr, sequence);
}

BOOL CNetManager::SendTradeRequest(const SOCKADDR_IN* pAddr, BOOL bConnect, WORD sequence) {
  // Without a link the request is a plain UDP message. Otherwise the link is opened first, and the
  // same content is sent over it without a number.
  if (!bConnect) return SenderToPlayer(QEM_TRADE_REQUEST, pAddr, sequence);
  QEMGAMEMSG_Sender m;
  m.type = QEM_TRADE_REQUEST;
  m.sender = OwnSender();
  return OpenClientLink(pAddr) && m_TCPClient.Send(m.Write().data());
}

BOOL CNetManager::SendTradeInviteRefuse(const SOCKADDR_IN* pAddr, WORD sequence) {
  return SenderToPlayer(QEM_TRADE_INVITEREFUSE, pAddr, sequence);
}

BOOL CNetManager::SendTradeCancelRequest() {
  QEMGAMEMSG_Sender m;
  m.type = QEM_TRADE_CANCELREQUEST;
  m.sender = OwnSender();
  return m_TCPClient.Send(m.Write().data());
}

BOOL CNetManager::SendTradeCancelRequestUDP(const SOCKADDR_IN* pAddr, WORD sequence) {
  return SenderToPlayer(QEM_TRADE_CANCELREQUEST, pAddr, sequence);
}

BOOL CNetManager::SendTradeStart(NetLinkId link) {
  QEMMSG_HeaderOnly m;
  m.type = QEM_TRADE_START;
  return m_TCPServer.SendToLink(m.Write().data(), link);
}

BOOL CNetManager::SendTradeStartUDP(const SOCKADDR_IN* pAddr, WORD sequence) {
  QEMMSG_HeaderOnly m;
  m.type = QEM_TRADE_START;
  m.sequence = sequence;
  std::vector<BYTE> msg = m.Write();
  return ToPlayer(msg, pAddr);
}

// ---------------------------------------------------------------------------
// Builders: the chat room

BOOL CNetManager::EnterChatRoom(const char* hostName, const ROOM_PROFILE& profile, const QEMMSG_SENDER& sender) {
  // The enter message needs a connected room, so each step runs only if the one before it
  // succeeded. The sender comes from the caller and not from OwnSender.
  if (!m_ChatRoom.Start(m_hWnd) || !m_ChatRoom.Connect(hostName)) return FALSE;
  QEMMSG_ROOM_Enter m;
  m.sender = sender;
  m.profile = profile;
  return m_ChatRoom.Send(m.Write().data());
}

BOOL CNetManager::SendRoomText(LONG target, const std::string& text, BYTE flag) {
  QEMMSG_ROOM_Text m;
  m.target = target;
  m.flag = flag;
  m.text = text;
  return m_ChatRoom.Send(m.Write().data());
}

// The address a room member can reach this side at is the one the room connection
// goes out from; the host name's first address is often a loopback address.
// Without the room connection no invitation can go: nothing starts listening then;
// and a listener started for an invitation that did not go is stopped again, so the
// port listens only while an invitation may be answered.
BOOL CNetManager::SendRoomInvite(SHORT type, LONG target) {
  const DWORD local = m_ChatRoom.LocalAddress();
  if (local == 0) return FALSE;
  // Remembered before Listen, so a failed send stops only a listener started here and not one that
  // was already running for something else.
  const bool wasListening = m_TCPServer.IsStarted() != FALSE;
  if (!m_TCPServer.Listen(m_hWnd)) return FALSE;
  QEMMSG_ROOM_Invite m;
  m.type = type;
  m.target = target;
  // The port is read after Listen has succeeded, since the invitation must name the port actually
  // in use.
  m.addr = plat::MakeSockAddr(local, m_TCPServer.GetListenPort());
  m.sender = OwnSender();
  if (m_ChatRoom.Send(m.Write().data())) return TRUE;
  if (!wasListening) m_TCPServer.Stop();
  return FALSE;
}

BOOL CNetManager::SendRoomFightInvite(LONG target) { return SendRoomInvite(QEM_ROOM_FIGHTINVITE, target); }

BOOL CNetManager::SendRoomTradeInvite(LONG target) { return SendRoomInvite(QEM_ROOM_TRADEINVITE, target); }

// Room messages name the other player by target and travel over the room connection; no player
// address or sequence number is needed.
BOOL CNetManager::SendRoomFightRefuse(LONG target) {
  QEMMSG_ROOM_Refuse m;
  m.type = QEM_ROOM_FIGHTREFUSE;
  m.target = target;
  m.sender = OwnSender();
  return m_ChatRoom.Send(m.Write().data());
}

BOOL CNetManager::SendRoomTradeRefuse(LONG target) {
  QEMMSG_ROOM_Refuse m;
  m.type = QEM_ROOM_TRADEREFUSE;
  m.target = target;
  m.sender = OwnSender();
  return m_ChatRoom.Send(m.Write().data());
}

BOOL CNetManager::SendRoomFightRecord(const ROOM_PROFILE& profile, LONG target) {
  QEMMSG_ROOM_FightRecord m;
  m.target = target;
  m.profile = profile;
  return m_ChatRoom.Send(m.Write().data());
}

BOOL CNetManager::SendRoomFightRecordRequest(LONG target) {
  QEMMSG_ROOM_FightRecordRequest m;
  m.target = target;
  return m_ChatRoom.Send(m.Write().data());
}

BOOL CNetManager::SendRoomSwitch(LONG room) {
  QEMMSG_ROOM_Switch m;
  m.room = room;
  return m_ChatRoom.Send(m.Write().data());
}

// ---------------------------------------------------------------------------

BOOL CNetManager::SendLinkBroken(const SOCKADDR_IN* pAddr) {
  // The queues are emptied first; done after the send, this could remove the notice itself.
  m_UDPPeer.ClearQueues();
  QEMGAMEMSG_Sender m;
  m.type = QEM_NET_LINKBROKEN;
  m.sender = OwnSender();
  std::vector<BYTE> msg = m.Write(NextSequence());
  return m_UDPPeer.Send(msg.data(), pAddr, TRUE);
}

// Writes the caller's number over whatever the buffer held and takes none from NextSequence, so a
// message can go out again under a number it already had.
BOOL CNetManager::SendWithSequence(BYTE* pMsg, const SOCKADDR_IN* pAddr, WORD sequence) {
  if (pMsg == nullptr) return FALSE;
  SetNetMsgSequence(pMsg, sequence);
  return m_UDPPeer.Send(pMsg, pAddr, FALSE);
}

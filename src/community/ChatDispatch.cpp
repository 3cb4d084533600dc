// The panel's four channel handlers and its own message handlers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/ChangePassWordDlg.h"
#include "community/ChatRoom.h"
#include "community/ChatRoomUserList.h"
#include "community/InviteDlg.h"
#include "community/SearchDlg.h"
#include "community/UserInfoDlg.h"
#include "community/LoginDlg.h"
#include "community/SelfInfoDlg.h"
#include "data/MainNpcData.h"
#include "engine/RunLog.h"
#include "net/NetManager.h"
#include "platform/Clock.h"

namespace {

constexpr int kDispatchPageSize = 20;
constexpr UINT kDispatchForcedLogoutString = 150;
constexpr UINT kDispatchTradeRefusedString = 702;
constexpr UINT kDispatchFightRefusedString = 703;

}  // namespace

// ---------------------------------------------------------------------------
// The channels (the pump that calls them: ChatPump.cpp)

void CChatInterface::OnServerMsg(NET_PACKET* pRecord) {
  const NetPacketPtr owned(pRecord);
  if (pRecord == nullptr || pRecord->pMsg == nullptr) return;
  // The session's messages (login, account, friend list, addresses) count only
  // from the server: the manager drops anybody else's.
  if (!m_pNetManager->OnServerMessage(pRecord)) return;
  const BYTE* msg = pRecord->pMsg;
  const std::size_t len = NetMsgLength(msg);
  if (len < QEMMSG_HEADER::kSize) return;
  const SHORT type = NetMsgType(msg);
  switch (type) {
    case QEM_LOGIN_SELFLOGINRESULT: OnLoginResult(msg, len); break;
    case QEM_LOGIN_LOGOUT: OnFriendLogout(msg, len); break;
    case QEM_LOGIN_CHANGEPASSWORD: OnChangePasswordResult(msg, len); break;
    case QEM_LOGIN_SELFINFO: {
      QEMMSG_Result answer;
      answer.type = QEM_LOGIN_SELFINFO;
      if (!QEMMSG_Result::Read(msg, len, answer)) break;
      m_AnswerTimer.Stop();
      if (m_pSelfInfoDlg) m_pSelfInfoDlg->OnAnswer(&answer.result);
      break;
    }
    case QEM_LOGIN_FORGETPASSWORD1: {
      QEMMSG_LOGIN_ForgetQuestion answer;
      if (QEMMSG_LOGIN_ForgetQuestion::Read(msg, len, answer) && m_pLoginDlg) m_pLoginDlg->OnForgetAnswer1(answer.question);
      break;
    }
    case QEM_LOGIN_FORGETPASSWORD2:
    case QEM_LOGIN_FORGETPASSWORD3: {
      QEMMSG_Result answer;
      answer.type = type;
      if (!QEMMSG_Result::Read(msg, len, answer) || !m_pLoginDlg) break;
      if (type == QEM_LOGIN_FORGETPASSWORD2)
        m_pLoginDlg->OnForgetAnswer2(answer.result);
      else
        m_pLoginDlg->OnForgetAnswer3(answer.result);
      break;
    }
    case QEM_LOGIN_GETONLINEFRIEND: OnFriendPage(msg, len); break;
    case QEM_LOGIN_ONLINEFRIEND: OnOnlineFriend(msg, len); break;
    case QEM_FRIEND_SEARCHRESULT:
      if (m_pSearchDlg) m_pSearchDlg->OnSearchResult(msg, len);
      break;
    case QEM_FRIEND_USERINFO: OnUserInfo(msg, len); break;
    case QEM_FRIEND_STATUSCHANGE: OnStatusChange(pRecord, len); break;
    case QEM_LOGIN_SELFLOGOUT: OnForcedLogout(); break;
    case QEM_CHATMSG: OnChatMessage(pRecord, len); break;
    case QEM_FIGHT_INVITE: OnFightInvite(pRecord, len); break;
    case QEM_TRADE_INVITE: OnTradeInvite(pRecord, len); break;
    case QEM_FIGHT_INVITEREFUSE:
    case QEM_TRADE_INVITEREFUSE: {
      QEMGAMEMSG_Sender refusal;
      refusal.type = type;
      if (!QEMGAMEMSG_Sender::Read(msg, len, refusal)) break;
      const std::string name = NetFieldText(refusal.sender.name);
      // Only the player an invitation went to refuses it, once.
      if (pRecord->nAddrLen <= 0 || !TakeInvitationAnswer(pRecord->addr, name, type == QEM_TRADE_INVITEREFUSE)) {
        LogDroppedNetMessage(type, "no invitation to that player is out");
        break;
      }
      if (type == QEM_FIGHT_INVITEREFUSE)
        ShowFightRefused(name);
      else
        ShowTradeRefused(name);
      break;
    }
    case QEM_FIGHT_RECORDREQUEST:
      if (pRecord->nAddrLen > 0) AnswerRecordRequestUDP(pRecord->addr);
      break;
    case QEM_CHAT_SESSIONTEXT: {
      QEMMSG_CHAT_SessionText text;
      if (QEMMSG_CHAT_SessionText::Read(msg, len, text)) m_FriendList.OnTradeText(text.text, *pRecord);
      break;
    }
    case QEM_FIGHT_END:
      if (pRecord->nAddrLen > 0) m_FriendList.OnFightEndMessage(msg, len, pRecord->addr);
      break;
    case QEM_FIGHT_REQUEST: {
      QEMGAMEMSG_FIGHT_Request request;
      if (QEMGAMEMSG_FIGHT_Request::Read(msg, len, request))
        m_FriendList.OnFightRequest(request.sender.userId, NetFieldText(request.sender.name), pRecord->addr,
                                    request.sender.attribute, request.record);
      break;
    }
    case QEM_FIGHT_START: m_FriendList.OnFightStart(pRecord->addr); break;
    case QEM_TRADE_START: m_FriendList.OnTradeStart(pRecord->addr); break;
    case QEM_FIGHT_REFUSE:
    case QEM_TRADE_REFUSE:
    case QEM_FIGHT_CANCELREQUEST:
    case QEM_TRADE_CANCELREQUEST:
    case QEM_TRADE_REQUEST: OnPeerSenderMsg(pRecord, type, len); break;
    case QEM_FIGHT_GUESTDATA: m_FriendList.OnGuestData(msg, len, pRecord->nAddrLen > 0 ? &pRecord->addr : nullptr); break;
    case QEM_FIGHT_HOSTDATA: m_FriendList.OnHostData(msg, len, pRecord->nAddrLen > 0 ? &pRecord->addr : nullptr); break;
    case QEM_FIGHT_RECORD: {
      QEMGAMEMSG_FIGHT_Record record;
      // A record counts only for a viewer that asked the player at that address.
      if (pRecord->nAddrLen <= 0 || !QEMGAMEMSG_FIGHT_Record::Read(msg, len, record)) break;
      const bool searched = m_pSearchDlg && m_pSearchDlg->OnFightRecord(record.profile, pRecord->addr);
      if (!m_FriendList.OnFightRecord(record.profile, pRecord->addr) && !searched)
        LogDroppedNetMessage(type, "no record was asked of that player");
      break;
    }
    case QEM_TRADE_GOODS: m_FriendList.OnTradeGoods(msg, len, *pRecord); break;
    case QEM_TRADE_READY:
    case QEM_TRADE_CONFIRM: {
      QEMGAMEMSG_TRADE_Byte value;
      value.type = type;
      if (!QEMGAMEMSG_TRADE_Byte::Read(msg, len, value)) break;
      if (type == QEM_TRADE_READY)
        m_FriendList.OnTradeReady(value.value, *pRecord);
      else
        m_FriendList.OnTradeConfirm(value.value, *pRecord);
      break;
    }
    case QEM_NET_LINKBROKEN:
      if (pRecord->nAddrLen > 0) m_FriendList.OnLinkBroken(pRecord->addr);
      break;
    default: break;
  }
}

void CChatInterface::OnAcceptedLinkMsg(NET_LINKPACKET* pRecord) {
  const NetLinkPacketPtr owned(pRecord);
  if (pRecord == nullptr || pRecord->pMsg == nullptr) return;
  m_pNetManager->OnAcceptedLinkMessage(pRecord);
  const BYTE* msg = pRecord->pMsg;
  const std::size_t len = NetMsgLength(msg);
  if (len < QEMMSG_HEADER::kSize) return;
  // The room's member list takes the links while the room is open, the friend list
  // otherwise: a member who accepted the player's invitation in the room may ask
  // after the player left it.
  if (m_pChatRoom) {
    m_pChatRoom->OnAcceptedLinkMessage(msg, len, pRecord->link);
    return;
  }
  switch (NetMsgType(msg)) {
    case QEM_FIGHT_REQUEST: OnFightRequestLink(msg, len, pRecord->link); break;
    case QEM_TRADE_REQUEST: OnTradeRequestLink(msg, len, pRecord->link); break;
    default: m_FriendList.OnAcceptedLinkMessage(msg, len, pRecord->link); break;
  }
}

void CChatInterface::OnOpenedLinkMsg(NET_LINKPACKET* pRecord) {
  const NetLinkPacketPtr owned(pRecord);
  if (pRecord == nullptr || pRecord->pMsg == nullptr) return;
  const BYTE* pMsg = pRecord->pMsg;
  m_pNetManager->OnOpenedLinkMessage(pMsg);
  const std::size_t len = NetMsgLength(pMsg);
  if (len < QEMMSG_HEADER::kSize) return;
  if (m_pChatRoom) {
    m_pChatRoom->OnOpenedLinkMessage(pMsg, len);
    return;
  }
  // The friend list opens no link of its own (its exchanges go through the server):
  // what comes over a link a room left open belongs to none of its trades or battles.
  switch (NetMsgType(pMsg)) {
    case QEM_FIGHT_RECORDREQUEST: AnswerRecordRequest(kNoNetLink); break;
    case QEM_FIGHT_REFUSE: OnFightRefuseLink(); break;
    case QEM_TRADE_REFUSE: OnTradeRefuseLink(); break;
    default: break;
  }
}

void CChatInterface::OnRoomMsg(BYTE* pMsg) {
  const NetMessagePtr owned(pMsg);
  if (pMsg == nullptr || m_pChatRoom == nullptr || NetMsgLength(pMsg) < QEMMSG_HEADER::kSize) return;
  const SHORT type = NetMsgType(pMsg);
  const std::size_t len = NetMsgLength(pMsg);
  switch (type) {
    case QEM_ROOM_FIGHTREFUSE:
    case QEM_ROOM_TRADEREFUSE: {
      QEMMSG_ROOM_Refuse refusal;
      refusal.type = type;
      if (!QEMMSG_ROOM_Refuse::Read(pMsg, len, refusal)) break;
      const std::string name = NetFieldText(refusal.sender.name);
      // Only the member an invitation went to refuses it, once.
      if (!TakeRoomInvitationAnswer(refusal.sender.userId, name, type == QEM_ROOM_TRADEREFUSE)) {
        LogDroppedNetMessage(type, "no invitation to that member is out");
        break;
      }
      if (type == QEM_ROOM_FIGHTREFUSE)
        ShowFightRefused(name);
      else
        ShowTradeRefused(name);
      break;
    }
    case QEM_ROOM_FIGHTRECORDREQUEST: AnswerRoomRecordRequest(pMsg, len); break;
    case QEM_ROOM_SWITCH: break;
    default: m_pChatRoom->OnRoomMessage(pMsg, len); break;
  }
}

// ---------------------------------------------------------------------------
// Login, profiles and the friends' state

void CChatInterface::OnLoginResult(const BYTE* msg, std::size_t len) {
  QEMMSG_LOGIN_SelfLoginResult answer;
  if (!QEMMSG_LOGIN_SelfLoginResult::Read(msg, len, answer)) return;
  if (answer.result == QEM_LOGIN_OK) {
    SetOnlineLook(1);
    m_bLoggedOut = 0;
    m_PageTimer.Create(TIMER_PAGES, this, 2000, FALSE);
    m_PageTimer.Start(2000, TRUE);
    m_OwnProfile = answer.profile;
  }
  if (m_pLoginDlg) m_pLoginDlg->OnLoginAnswer(answer.result);
}

void CChatInterface::OnFriendLogout(const BYTE* msg, std::size_t len) {
  QEMMSG_UserId logout;
  logout.type = QEM_LOGIN_LOGOUT;
  if (!QEMMSG_UserId::Read(msg, len, logout)) return;
  std::erase_if(m_aOnline, [&logout](const QEMGAMEMSG_LOGIN_OnlineFriend& r) { return r.buddy.userId == logout.userId; });
  m_FriendList.UpdateOnline(logout.userId, 0, nullptr);
}

void CChatInterface::OnChangePasswordResult(const BYTE* msg, std::size_t len) {
  QEMMSG_Result answer;
  answer.type = QEM_LOGIN_CHANGEPASSWORD;
  if (!QEMMSG_Result::Read(msg, len, answer)) return;
  if (answer.result != 0x20A && answer.result != 0x20B && answer.result != 0x20C) return;
  if (m_pChangePwdDlg) m_pChangePwdDlg->OnResult(answer.result == 0x20B);
  if (answer.result == 0x20C) Logout();
}

void CChatInterface::RequestFriendPages() {
  m_PageTimer.Stop();
  const DWORD own = m_OwnProfile.userId;
  if (m_awPages.empty()) {
    m_pNetManager->SendGetOnlineFriend(own, 0, -1);
  } else if (m_awPages.size() > 1) {
    for (std::size_t i = 1; i < m_awPages.size(); ++i) {
      const LONG first = static_cast<LONG>(m_awPages[i]) * kDispatchPageSize;
      m_pNetManager->SendGetOnlineFriend(own, first, first + kDispatchPageSize);
    }
  } else {
    return;  // every page is there
  }
  m_PageTimer.Start(2000, TRUE);
}

void CChatInterface::OnFriendPage(const BYTE* msg, std::size_t len) {
  QEMMSG_LOGIN_OnlineFriendPage page;
  if (!QEMMSG_LOGIN_OnlineFriendPage::Read(msg, len, page)) return;
  // The total and the page numbers are kept in 16-bit words.
  if (page.total > 0xFFFF) {
    char line[96];
    std::snprintf(line, sizeof(line), "Online message 0x20A dropped: %d friends do not fit the page words", page.total);
    WriteRunLogLimited("friend page too long", line);
    return;
  }
  ApplyPageAnswer(page);
  m_FriendList.SetShowOnlineOnly(m_bShowOnlineOnly);
}

void CChatInterface::ApplyPageAnswer(const QEMMSG_LOGIN_OnlineFriendPage& page) {
  const WORD pageNumber = static_cast<WORD>(page.first / kDispatchPageSize);
  // The list keeps at most kMostFriends rows of the pages: no page beyond is asked
  // for, and what a page names beyond is ignored.
  const LONG total = std::min<LONG>(page.total, CFriendListBox::kMostFriends);
  // Pages asked again (a friend came online later) list rows there already.
  const auto addEntries = [this, &page] {
    LONG at = page.first;
    for (const QEMMSG_SENDER& entry : page.friends) {
      const bool room = at++ < CFriendListBox::kMostFriends && m_FriendList.GetFriendCount() < CFriendListBox::kMostFriends;
      if (!room) {
        WriteRunLogLimited("friend list full", "Friend page entries ignored: the friend list holds its most");
        return;
      }
      if (!m_FriendList.HasFriend(entry.userId)) AddFriendRow(entry, -1);
    }
  };
  if (m_awPages.empty()) {
    m_awPages.push_back(static_cast<WORD>(total));
    for (LONG p = 0; p <= total / kDispatchPageSize; ++p) m_awPages.push_back(static_cast<WORD>(p));
    addEntries();
    auto it = std::find(m_awPages.begin() + 1, m_awPages.end(), pageNumber);
    if (it != m_awPages.end()) m_awPages.erase(it);
    return;
  }
  auto it = std::find(m_awPages.begin() + 1, m_awPages.end(), pageNumber);
  if (it == m_awPages.end()) return;  // a page that came before
  m_awPages.erase(it);
  addEntries();
}

void CChatInterface::OnOnlineFriend(const BYTE* msg, std::size_t len) {
  QEMGAMEMSG_LOGIN_OnlineFriend record;
  if (!QEMGAMEMSG_LOGIN_OnlineFriend::Read(msg, len, record)) return;
  if (m_FriendList.UpdateOnlineRecord(record)) return;
  auto it = std::find_if(m_aOnline.begin(), m_aOnline.end(), [&record](const QEMGAMEMSG_LOGIN_OnlineFriend& r) {
    return r.buddy.userId == record.buddy.userId;
  });
  if (it != m_aOnline.end()) {
    *it = record;
  } else if (m_aOnline.size() >= kMostOnline) {
    WriteRunLogLimited("online list full", "Online message 0x20D dropped: the list of players online is full");
  } else {
    m_aOnline.push_back(record);
  }
  AskPagesAgain();
}

void CChatInterface::OnUserInfo(const BYTE* msg, std::size_t len) {
  QEMMSG_Profile answer;
  answer.type = QEM_FRIEND_USERINFO;
  if (!QEMMSG_Profile::Read(msg, len, answer)) return;
  if (m_pChatRoom) {
    m_pChatRoom->OnUserInfo(answer.profile);
    m_FriendList.UpdateProfile(answer.profile);
    return;
  }
  m_FriendList.UpdateProfile(answer.profile);
  if (m_pUserInfoDlg) m_pUserInfoDlg->SetProfile(answer.profile, m_FriendList.HasFriend(answer.profile.userId));
}

void CChatInterface::OnStatusChange(const NET_PACKET* pRecord, std::size_t len) {
  QEMMSG_FRIEND_StatusChange change;
  if (!QEMMSG_FRIEND_StatusChange::Read(pRecord->pMsg, len, change)) return;
  // The state only: the server sends it, and the friend's address stays the one
  // its online record gave (the friend's messages are known by it).
  m_FriendList.UpdateOnline(change.userId, change.state, nullptr);
}

void CChatInterface::OnForcedLogout() {
  if (!g_NetState.m_bLoggedIn) return;
  WriteRunLog(": Receive QEMMSG_LOGIN_SelfLogout\n", FALSE);
  Logout();
  ShowMessage(LoadResString(kDispatchForcedLogoutString), 0);
}

// ---------------------------------------------------------------------------
// Messages and invitations of other players

void CChatInterface::OnChatMessage(const NET_PACKET* pRecord, std::size_t len) {
  QEMCHATMSG chat;
  if (!QEMCHATMSG::Read(pRecord->pMsg, len, chat)) return;
  // The body: everything after the header, as far as the text goes.
  const BYTE* body = pRecord->pMsg + QEMMSG_HEADER::kSize;
  const std::size_t bodyLen =
      std::min(len - QEMMSG_HEADER::kSize, QEMCHATMSG::kTextAt - QEMMSG_HEADER::kSize + chat.text.size());
  if (m_FriendList.OnChatMessage(body, bodyLen, pRecord->addr)) return;
  QEMMSG_SENDER entry;
  entry.userId = chat.senderId;
  std::memcpy(entry.name, chat.senderName.data(), std::min(chat.senderName.size(), sizeof(entry.name) - 1));
  entry.attribute = 0;
  CFriendListItem* row = NewStrangerRow(entry);
  if (row == nullptr) {
    WriteRunLogLimited("stranger rows full",
                       "Online message 0x301 dropped: every row of players who are no friends is shown");
    return;
  }
  row->SetAddress(pRecord->addr);
  row->AddMessage(body, bodyLen, -1);
  if (m_bPopupMessage == 0) m_FriendList.OpenMessageWindow(row, 0, -1);
}

CFriendListItem* CChatInterface::NewStrangerRow(const QEMMSG_SENDER& entry) {
  if (m_apStrangers.size() >= kMostStrangerRows) {
    // The oldest row no message window shows makes room; its unread messages go.
    auto oldest = std::find_if(m_apStrangers.begin(), m_apStrangers.end(),
                               [](const std::unique_ptr<CFriendListItem>& row) { return !MessageWindowShows(row.get()); });
    if (oldest == m_apStrangers.end()) return nullptr;
    m_apStrangers.erase(oldest);  // its destructor takes it off the unread rows
  }
  m_apStrangers.push_back(std::make_unique<CFriendListItem>(entry, this));
  return m_apStrangers.back().get();
}

void CChatInterface::OnFightInvite(const NET_PACKET* pRecord, std::size_t len) {
  QEMGAMEMSG_Sender invite;
  invite.type = QEM_FIGHT_INVITE;
  if (!QEMGAMEMSG_Sender::Read(pRecord->pMsg, len, invite)) return;
  m_FriendList.OnInvitation(invite.sender.userId, NetFieldText(invite.sender.name), invite.sender.attribute,
                            pRecord->addr, 0);
}

void CChatInterface::OnTradeInvite(const NET_PACKET* pRecord, std::size_t len) {
  QEMGAMEMSG_Sender invite;
  invite.type = QEM_TRADE_INVITE;
  if (!QEMGAMEMSG_Sender::Read(pRecord->pMsg, len, invite)) return;
  m_FriendList.OnInvitation(invite.sender.userId, NetFieldText(invite.sender.name), invite.sender.attribute,
                            pRecord->addr, 1);
}

// The messages of another player that carry only the sender block.
void CChatInterface::OnPeerSenderMsg(const NET_PACKET* pRecord, SHORT type, std::size_t len) {
  QEMGAMEMSG_Sender m;
  m.type = type;
  if (!QEMGAMEMSG_Sender::Read(pRecord->pMsg, len, m)) return;
  const std::string name = NetFieldText(m.sender.name);
  switch (type) {
    case QEM_FIGHT_REFUSE: m_FriendList.OnFightRefused(name, pRecord->addr); break;
    case QEM_TRADE_REFUSE: m_FriendList.OnTradeRefused(name, pRecord->addr); break;
    case QEM_FIGHT_CANCELREQUEST: m_FriendList.OnFightCancel(m.sender.userId, name, pRecord->addr); break;
    case QEM_TRADE_CANCELREQUEST: m_FriendList.OnTradeCancel(m.sender.userId, name, pRecord->addr); break;
    case QEM_TRADE_REQUEST:
      m_FriendList.OnTradeRequest(m.sender.userId, name, m.sender.attribute, pRecord->addr);
      break;
    default: break;
  }
}

void CChatInterface::NoteInvitationSent(const SOCKADDR_IN& to, const std::string& name, int bTrade) {
  const auto same = [&](const InvitationOut& out) {
    return SameNetPeer(out.to, to) && out.name == name && (out.bTrade != 0) == (bTrade != 0);
  };
  std::erase_if(m_aInvitationsOut, same);
  if (m_aInvitationsOut.size() >= kMostInvitationsOut) m_aInvitationsOut.erase(m_aInvitationsOut.begin());
  m_aInvitationsOut.push_back(InvitationOut{to, name, bTrade ? 1 : 0, plat::GetTickCount()});
}

bool CChatInterface::TakeInvitationAnswer(const SOCKADDR_IN& from, const std::string& name, int bTrade) {
  const DWORD now = plat::GetTickCount();
  std::erase_if(m_aInvitationsOut, [now](const InvitationOut& out) { return now - out.sentAt > kInvitationOutMs; });
  auto it = std::find_if(m_aInvitationsOut.begin(), m_aInvitationsOut.end(), [&](const InvitationOut& out) {
    return SameNetPeer(out.to, from) && out.name == name && (out.bTrade != 0) == (bTrade != 0);
  });
  if (it == m_aInvitationsOut.end()) return false;
  m_aInvitationsOut.erase(it);
  return true;
}

// An invitation sent again keeps the link that claims it and those next in line: a
// second invitation opens no place for a second claimant.
void CChatInterface::NoteRoomInvitationSent(DWORD userId, const std::string& name, int bTrade) {
  RoomInvitationOut sent;
  sent.userId = userId;
  sent.name = name;
  sent.bTrade = bTrade ? 1 : 0;
  sent.sentAt = plat::GetTickCount();
  if (const auto it = FindRoomInvitationOut(userId, name, bTrade); it != m_aRoomInvitationsOut.end()) {
    sent.claimedOn = it->claimedOn;
    sent.contenders = std::move(it->contenders);
    m_aRoomInvitationsOut.erase(it);
  }
  if (m_aRoomInvitationsOut.size() >= kMostInvitationsOut) m_aRoomInvitationsOut.erase(m_aRoomInvitationsOut.begin());
  m_aRoomInvitationsOut.push_back(std::move(sent));
}

bool CChatInterface::TakeRoomInvitationAnswer(DWORD userId, const std::string& name, int bTrade) {
  const auto it = FindRoomInvitationOut(userId, name, bTrade);
  if (it == m_aRoomInvitationsOut.end()) return false;
  m_aRoomInvitationsOut.erase(it);
  return true;
}

bool CChatInterface::ClaimRoomInvitation(DWORD userId, const std::string& name, int bTrade, NetLinkId link,
                                         RoomInvitationOut*& contested) {
  contested = nullptr;
  const auto it = FindRoomInvitationOut(userId, name, bTrade);
  if (it == m_aRoomInvitationsOut.end() || !IsAcceptedLink(link)) return false;
  if (it->claimedOn != kNoNetLink && it->claimedOn != link) {
    contested = &*it;
    return false;
  }
  it->claimedOn = link;
  return true;
}

void CChatInterface::NoteContender(RoomInvitationOut& out, CHeldRecords::Place place) {
  // Those gone are dropped once they could be half the notes, so the notes cost a
  // few steps for each record held.
  if (out.contenders.size() >= 2 * m_Held.Size() + 16)
    std::erase_if(out.contenders, [this](CHeldRecords::Place noted) { return !m_Held.Holds(noted); });
  out.contenders.push_back(place);
}

std::vector<CChatInterface::RoomInvitationOut>::iterator CChatInterface::FindRoomInvitationOut(
    DWORD userId, const std::string& name, int bTrade) {
  const DWORD now = plat::GetTickCount();
  std::erase_if(m_aRoomInvitationsOut, [now](const RoomInvitationOut& out) { return now - out.sentAt > kInvitationOutMs; });
  return std::find_if(m_aRoomInvitationsOut.begin(), m_aRoomInvitationsOut.end(), [&](const RoomInvitationOut& out) {
    return out.userId == userId && out.name == name && (out.bTrade != 0) == (bTrade != 0);
  });
}

bool CChatInterface::IsSessionPeer(const SOCKADDR_IN& addr) {
  if (m_FriendList.IsSessionPeer(addr)) return true;
  const DWORD now = plat::GetTickCount();
  for (const InvitationOut& out : m_aInvitationsOut)
    if (now - out.sentAt <= kInvitationOutMs && SameNetPeer(out.to, addr)) return true;
  // A member's room invitation names an address the member chose: it counts only
  // once the player took the invitation up, while the link to it is open.
  return m_pChatRoom != nullptr && m_pChatRoom->Members().IsAcceptedInviter(addr);
}

void CChatInterface::ShowFightRefused(const std::string& name) { ShowMessage(ChatTextWithName(kDispatchFightRefusedString, name), 0); }

void CChatInterface::ShowTradeRefused(const std::string& name) { ShowMessage(ChatTextWithName(kDispatchTradeRefusedString, name), 0); }

ROOM_PROFILE CChatInterface::OwnRecord(bool bLevelPlusOne) const {
  ROOM_PROFILE record;
  record.sender = m_pNetManager->OwnSender();
  record.curHP = g_MainNpc.m_nCurHP;
  record.maxHP = g_MainNpc.m_nMaxHP;
  record.won = g_MainNpc.m_nNetWins;
  record.notWon = g_MainNpc.m_nNetLosses;
  record.level = static_cast<SHORT>(g_MainNpc.GetLevel() + (bLevelPlusOne ? 1 : 0));
  record.attack = static_cast<SHORT>(g_MainNpc.GetAttack());
  record.defence = static_cast<SHORT>(g_MainNpc.GetDefence());
  return record;
}

void CChatInterface::AnswerRecordRequestUDP(const SOCKADDR_IN& to) { m_pNetManager->SendFightRecordUDP(OwnRecord(true), &to); }

void CChatInterface::AnswerRecordRequest(NetLinkId link) { m_pNetManager->SendFightRecord(OwnRecord(true), link); }

// ---------------------------------------------------------------------------
// Requests and refusals over direct links while no room is open

// A request goes to the friend list at once, never through a slot kept for a later
// turn, where a second request of the same frame would take the first one's place
// and leave its sender waiting for an answer that never comes, its link held.
void CChatInterface::OnFightRequestLink(const BYTE* msg, std::size_t len, NetLinkId link) {
  QEMGAMEMSG_FIGHT_Request request;
  if (CLinkHost::ReadLinkRequest(msg, len, request)) m_FriendList.OnFightRequestLink(request.sender, link, request.record);
}

void CChatInterface::OnTradeRequestLink(const BYTE* msg, std::size_t len, NetLinkId link) {
  QEMGAMEMSG_FIGHT_Request request;
  if (CLinkHost::ReadLinkRequest(msg, len, request)) m_FriendList.OnTradeRequestLink(request.sender, link);
}

// The friend list waits for a refusal by UDP, from the player it asked; the link
// this side opens goes to a room member, and the room's wait for that member's
// answer ends before the room does. A refusal on it after the room answers nobody.
void CChatInterface::OnFightRefuseLink() { LogDroppedNetMessage(QEM_FIGHT_REFUSE, "nobody waits on the link this side opened"); }

void CChatInterface::OnTradeRefuseLink() { LogDroppedNetMessage(QEM_TRADE_REFUSE, "nobody waits on the link this side opened"); }

void CChatInterface::AnswerRoomRecordRequest(const BYTE* msg, std::size_t len) {
  QEMMSG_ROOM_FightRecordRequest request;
  if (!QEMMSG_ROOM_FightRecordRequest::Read(msg, len, request)) return;
  m_pNetManager->SendRoomFightRecord(OwnRecord(false), request.askerKey);
}

// The friend list of the community panel. CFriendListItem is one friend's row: the
// face picture and name, the friend's profile, online state and address, the
// private messages not read yet and the invitations and requests that wait for an
// answer. CFriendListBox orders the rows (online friends first), can hide the
// offline ones, and turns a click on a row into the waiting invitation, the
// message window or the row's pop-up menu. The panel makes and inserts the rows;
// the list owns them (listed and hidden alike). While no chat room is open, the
// list also answers what comes over the direct links other players open to this
// side (CLinkHost): a room member who accepted the player's invitation after the
// player left the room asks there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "community/LinkHost.h"
#include "engine/DXBitmap.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "net/NetMessages.h"

class CChatInterface;
class CInviteDlg;
class CInviteReturnDlg;
class CWaitForMsgDlg;
class CTradeDlg;
class CDXFightDialog2;
class CFightManager;
class CNPCBaseData;

// Whether friends talk over direct links instead of UDP: 0 at start, and nothing
// sets it.
extern int g_bUseDirectLink;

// One pending entry of a row: 0 trade invitation, 1 trade request, 2 fight
// invitation, 3 fight request; the age counts frames (only 0 and 2 age).
struct INVITE_MSG {
  int state = 0;
  int age = 0;
};

// The direct links that the requests waiting in a row came over, a trade request's
// and a fight request's apart: kNoNetLink for one that came another way.
struct REQUEST_LINKS {
  NetLinkId Of(int bTrade) const { return link[bTrade ? 1 : 0]; }
  void Set(int bTrade, NetLinkId value) { link[bTrade ? 1 : 0] = value; }
  // Removes from `pending` the requests that came over `on`.
  void RemoveOn(std::vector<INVITE_MSG>& pending, NetLinkId on) const;
  // Adds the links of the requests waiting in `pending` (HoldLink).
  void Hold(const std::vector<INVITE_MSG>& pending, std::vector<NetLinkId>& held) const;

  NetLinkId link[2] = {kNoNetLink, kNoNetLink};  // [bTrade]
};

class CFriendListItem : public CLBItemEXOp, public C_DXDialog {
 public:
  // What one row keeps for a friend who writes or invites without end.
  static constexpr std::size_t kMostMessages = 100;
  static constexpr std::size_t kMostPending = 16;
  static constexpr int kInvitationLifeFrames = 30000;
  enum : UINT { TIMER_HOP = 1, TIMER_NOTICE = 3 };

  CFriendListItem(const QEMMSG_SENDER& entry, CChatInterface* panel);
  CFriendListItem(const NET_USERINFO& profile, CChatInterface* panel);
  ~CFriendListItem() override;

  void Update(int* pElapsedMs) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  void OnHoverEnter() override;
  void OnHoverLeave() override;

  void SetProfile(const NET_USERINFO& profile);
  void SetOnline(int bOnline, const SOCKADDR_IN* pAddr);
  void SetOnline(const QEMGAMEMSG_LOGIN_OnlineFriend& record);
  void SetAddress(const SOCKADDR_IN& addr) { m_Addr = addr; }
  void ClearAddress();
  // Keeps a copy of a private message's body (everything after the header).
  void AddMessage(const BYTE* body, std::size_t len, int index);
  // The copy at index (the caller owns it when removed); empty outside the array.
  std::vector<BYTE> TakeMessage(int index, int bRemove);
  void AddInvitation(int bTrade);
  // A request over the accepted link, or by UDP from the address: the friend's own,
  // which takes the place of the one of its kind waiting.
  void AddRequest(NetLinkId link, int bTrade);
  void AddRequestFrom(const SOCKADDR_IN& addr, int bTrade);
  int PopInvitation();
  void CancelRequest(int bTrade);
  void RemoveRequests();
  // Drops the requests that came over the link.
  void RemoveRequestsOn(NetLinkId link);
  // Adds the links of the requests waiting in the row (HoldLink).
  void HoldLinks(std::vector<NetLinkId>& held) const { m_Links.Hold(m_aPending, held); }
  int GetMessageCount() const { return static_cast<int>(m_aMessages.size()); }
  int GetPendingCount() const { return static_cast<int>(m_aPending.size()); }
  // The player record of a fight request that waits in the row.
  void SetRequestRecord(const NET_PLAYERRECORD& record) { m_Record = record; }
  const NET_PLAYERRECORD& GetRequestRecord() const { return m_Record; }
  // The accepted link of the trade (fight) request waiting in the row; kNoNetLink
  // for one that came by UDP.
  NetLinkId GetLink(int bTrade) const { return m_Links.Of(bTrade); }
  const std::vector<INVITE_MSG>& GetPending() const { return m_aPending; }

  DWORD GetUserId() const { return m_Profile.userId; }
  std::string GetName() const { return NetFieldText(m_Profile.name); }
  BYTE GetFaceIndex() const { return m_Profile.face; }
  const NET_USERINFO& GetProfile() const { return m_Profile; }
  int IsOnline() const { return m_bOnline; }
  const SOCKADDR_IN& GetAddress() const { return m_Addr; }
  CChatInterface* GetPanel() const { return m_pPanel; }
  C_DXStaticText& GetNameLabel() { return m_Name; }
  C_DXBitmap& GetFace() { return m_Face; }
  int IsHopping() const { return !m_HopTimer.IsStopped(); }
  int IsNoticeRunning() const { return !m_NoticeTimer.IsStopped(); }

 private:
  void Build();
  void LoadFace(int bOnline);
  void PlaySound(const char* file);
  void Hop();
  void PendingCheck();
  void BecameOnline(int bWasOnline);
  void Notify(int bTrade);
  void PutRequest(int bTrade);

  NET_USERINFO m_Profile;
  SOCKADDR_IN m_Addr;
  int m_bOnline = 0;
  REQUEST_LINKS m_Links;
  NET_PLAYERRECORD m_Record{};
  C_DXBitmap m_Face;
  C_DXStaticText m_Name;
  std::vector<std::vector<BYTE>> m_aMessages;
  std::vector<INVITE_MSG> m_aPending;
  C_DXTimer m_HopTimer;
  int m_bHopped = 0;
  C_DXTimer m_NoticeTimer;
  int m_nNotice = 0;
  int m_nRowX = 0, m_nRowY = 0;
  C_DXSoundBuffer m_Sound;
  CChatInterface* m_pPanel = nullptr;
};

class CFriendListBox : public C_DXListBoxEx, public CLinkHost {
 public:
  enum : UINT { TIMER_MENU = 2 };
  static constexpr int kMenuDelayMs = 400;
  static constexpr int kMenuLowestY = 460;
  // The most friends the server's pages bring in (what a page beyond names is ignored).
  static constexpr int kMostFriends = 1000;

  CFriendListBox();
  ~CFriendListBox() override;

  void Update(int* pElapsedMs) override;
  void OnTimer(UINT* pTimerID) override;
  void OnItemClick(int index) override;

  void SetPanel(CChatInterface* panel) { m_pPanel = panel; }
  void SetShowOnlineOnly(int bOn);
  int UpdateProfile(const NET_USERINFO& profile);
  int UpdateOnlineRecord(const QEMGAMEMSG_LOGIN_OnlineFriend& record);
  int UpdateOnline(DWORD userId, int bOnline, const SOCKADDR_IN* pAddr);
  // A positive id deletes that friend's row; otherwise the row at the index.
  void DeleteFriend(DWORD userId, int index);
  int HasFriend(DWORD userId) const;
  // The listed row of the friend with that id and name when the accepted link comes
  // from the friend's host as the server gave it; null for anybody else, who may only
  // claim the friend's id and name. The port is not compared: a link comes from one
  // its system chose, never the friend's own.
  CFriendListItem* FriendOnLink(DWORD userId, const std::string& name, NetLinkId link) const;
  // Listed and hidden rows.
  int GetFriendCount() const { return GetItemCount() + static_cast<int>(m_apHidden.size()); }
  // The listed row of the friend when `from` is the friend's address and port as the
  // server gave it; null for anybody else, who may only claim the friend's id.
  CFriendListItem* FriendAt(DWORD userId, const SOCKADDR_IN& from) const;
  // The row an invitation in a friend's id and name counts for: the friend's, when
  // it came from the friend's address; null when it is a stranger's.
  CFriendListItem* InvitingFriend(DWORD userId, const std::string& name, const SOCKADDR_IN& from) const;
  // Hands a private message (its body, sender id first) to the sender's row;
  // null when the sender is no listed friend, or not at the friend's address.
  CFriendListItem* OnChatMessage(const BYTE* body, std::size_t len, const SOCKADDR_IN& from);
  void OpenMessageWindow(CFriendListItem* row, int bKept, int index);
  void OpenPending(CFriendListItem* row);
  void Reset();
  // What a pop-up menu of a row chose.
  void RunMenuResult(int result, int index);
  void ShowUserInfo(CFriendListItem* row, int index);
  void ShowHistory(CFriendListItem* row);

  // --- The handshake of invitations, and the peer of a trade or fight ---------------
  // Whether the player can take up an invitation now; dialogs left over under the
  // main board are forgotten.
  int IsIdle();
  int IsFree() override { return IsIdle(); }
  void SendTradeInvite(CFriendListItem* row);
  void SendFightInvite(CFriendListItem* row);
  void OnInvitation(DWORD userId, const std::string& name, BYTE attribute, const SOCKADDR_IN& address, int bTrade);
  void OnTradeRequest(DWORD userId, const std::string& name, BYTE attribute, const SOCKADDR_IN& address);
  void OnFightRequest(DWORD userId, const std::string& name, const SOCKADDR_IN& address, BYTE attribute,
                      const NET_PLAYERRECORD& record);
  // The same over an accepted direct link (its answers and what follows go over it).
  void OnTradeRequestLink(const QEMMSG_SENDER& sender, NetLinkId link);
  void OnFightRequestLink(const QEMMSG_SENDER& sender, NetLinkId link, const NET_PLAYERRECORD& record);
  void OnTradeStart(const SOCKADDR_IN& address);
  void OnFightStart(const SOCKADDR_IN& address);
  // A refusal from the player this side waits for (a refusal from anybody else is dropped).
  void OnTradeRefused(const std::string& name, const SOCKADDR_IN& address);
  void OnFightRefused(const std::string& name, const SOCKADDR_IN& address);
  void OnTradeCancel(DWORD userId, const std::string& name, const SOCKADDR_IN& address);
  void OnFightCancel(DWORD userId, const std::string& name, const SOCKADDR_IN& address);
  void OnLinkBroken(const SOCKADDR_IN& address);
  void OnPeerLost(const SOCKADDR_IN& address, int bReport);
  void OnHostLost(const SOCKADDR_IN& address, int bReport);
  // A fight record the panel received from `from`: to the open invitation or answer
  // dialog whose peer is at that address (the address its record request goes to).
  // Whether one took it.
  bool OnFightRecord(const ROOM_PROFILE& record, const SOCKADDR_IN& from);
  // Whether the address is a friend's online there, or the partner of the
  // invitation, answer, waiting, trade or fight under way.
  bool IsSessionPeer(const SOCKADDR_IN& address) const;

  // The trade (the dialog runs modally; the messages go to it while it runs), by UDP
  // with the player at the address, or over a direct link.
  void RunTrade(const SOCKADDR_IN& address, int bHost);
  void OpenTrade(NetLinkId link, int bHost) override;
  int HasTrade() const { return m_pTradeDlg != nullptr; }
  // The trade's messages count only from the partner of the open trade (`from`, the
  // UDP record they came in); anybody else's are dropped.
  void OnTradeGoods(const BYTE* msg, std::size_t len, const NET_PACKET& from);
  void OnTradeReady(BYTE state, const NET_PACKET& from);
  void OnTradeConfirm(BYTE value, const NET_PACKET& from);
  void OnTradeText(const std::string& text, const NET_PACKET& from);

  // The online fight on the main board's battle screen.
  void StartHostFight(const SOCKADDR_IN& address, const NET_PLAYERRECORD& record);
  void JoinFight(const SOCKADDR_IN& address);
  // A host's battle command (0x40B), a guest's (0x40A); `sender` null for one this
  // side put into its own queue.
  void OnHostData(const BYTE* msg, std::size_t len, const SOCKADDR_IN* sender);
  void OnGuestData(const BYTE* msg, std::size_t len, const SOCKADDR_IN* sender);
  // The host's end of the fight (0x402) from `sender`.
  void OnFightEndMessage(const BYTE* msg, std::size_t len, const SOCKADDR_IN& sender);
  // The callbacks given to the battle screen and its engine (context: the list).
  static void OnHostOutput(const BYTE* record, int size, void* context, CNPCBaseData* target);
  static void OnGuestCommand(const BYTE* record, int size, void* context);
  static void OnFightEnd(void* context, int ownResult, int guestResult);
  CDXFightDialog2* GetFightScreen() const { return m_pFightScreen; }
  CFightManager* GetFightEngine() const { return m_pFightEngine; }
  int IsHost() const { return m_bHost; }

  CInviteDlg* GetInviteDlg() const { return m_pInviteDlg; }
  CInviteReturnDlg* GetReturnDlg() const { return m_pInviteReturnDlg; }
  CWaitForMsgDlg* GetWaitDlg() const { return m_pWaitDlg; }
  CTradeDlg* GetTradeDlg() const { return m_pTradeDlg; }
  int IsBusy() const { return m_bBusy; }
  const std::string& GetPeerName() const { return m_strPeerName; }

  CFriendListItem* Row(int index) const;
  int FindRow(DWORD userId) const;
  const std::vector<CFriendListItem*>& GetHidden() const { return m_apHidden; }
  int GetShowOnlineOnly() const { return m_bShowOnlineOnly; }

 protected:
  C_BaseWnd* LinkWindow() override { return this; }
  CChatInterface* LinkPanel() const override { return m_pPanel; }
  // A request over a link waits, while the player is busy, in the row of the listed
  // friend it names (id and name) when its link comes from that friend (FriendOnLink).
  bool MayKeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade) override;
  bool KeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade, const NET_PLAYERRECORD& record) override;
  void RowLinks(std::vector<NetLinkId>& held) const override;
  void ForgetRequestsOn(NetLinkId link) override;
  void AfterHostedFight() override;

 private:
  // Runs the trade dialog with the peer that `setPeer` gives it.
  template <class SetPeer>
  void RunTradeDialog(SetPeer&& setPeer);
  void Resort();
  CFriendListItem* FindHidden(DWORD userId) const;
  void OpenMenu(int index, POINT at, int bOffline);
  template <class F>
  int ForRowsOf(DWORD userId, F&& f);
  void OpenInvitation(CFriendListItem* row, const QEMMSG_SENDER& inviter, const SOCKADDR_IN& address, int bTrade);
  void AcceptInvitation(const SOCKADDR_IN& address, int bTrade);
  void OpenAnswer(const SOCKADDR_IN& address, const std::string& name, BYTE attribute, int bTrade,
                  const NET_PLAYERRECORD* record);
  void SendInvite(CFriendListItem* row, int bTrade);
  void OnCancelRequest(DWORD userId, const std::string& name, const SOCKADDR_IN& address, int bTrade);
  // A start (0x509 bTrade, 0x405) from `address`.
  void OnStartMessage(SHORT type, const SOCKADDR_IN& address, int bTrade);
  // The steps of a lost peer that both lost-peer handlers share: true when one applied.
  // A trade or a battle over a link is not theirs: only its link's close ends it.
  bool EndTradeForLostPeer();
  // Whether a message of the open trade came from its partner; a message of
  // anybody else leaves a run-log line. False without an open trade.
  bool FromTradePartner(SHORT type, const NET_PACKET& from) const;
  // Whether an address is the partner's of the handshake, trade or fight under
  // way; a message of anybody else leaves a run-log line.
  bool FromPeer(SHORT type, const SOCKADDR_IN& address) const;
  bool EndFightForLostPeer();
  // Makes the address the peer of the session while a step of the handshake that
  // has no dialog open (a request, start or refusal being sent) runs.
  struct PeerHold {
    PeerHold(CFriendListBox& list, const SOCKADDR_IN& address);
    ~PeerHold();
    PeerHold(const PeerHold&) = delete;
    PeerHold& operator=(const PeerHold&) = delete;
    CFriendListBox& m_List;
  };

  // The peer state: at most one invitation, answer or waiting dialog, trade or fight
  // (the answer dialog, the trade, the busy and host flags, the peer's name and the
  // battle are CLinkHost's).
  CInviteDlg* m_pInviteDlg = nullptr;
  CWaitForMsgDlg* m_pWaitDlg = nullptr;
  int m_nStartAfterWait = -1;  // the start that ended the waiting dialog: 1 trade, 0 fight
  SOCKADDR_IN m_PeerAddr{};
  int m_nPeerHolds = 0;  // steps of a handshake, trade or fight with m_PeerAddr under way
  int m_bFightLost = 0;  // the running fight was ended for a lost peer
  int m_bFightEndDue = 0;  // a guest's fight whose end message has not come yet

  std::vector<CFriendListItem*> m_apHidden;  // owned
  int m_bShowOnlineOnly = 0;
  C_DXTimer m_MenuTimer;
  int m_nClicks = 0;
  int m_nClickRow = -1;
  POINT m_ptClick{};
  CChatInterface* m_pPanel = nullptr;
};

// Runs f on the listed and the hidden row of the user; whether there was one.
template <class F>
int CFriendListBox::ForRowsOf(DWORD userId, F&& f) {
  int found = 0;
  if (const int i = FindRow(userId); i >= 0) {
    f(*Row(i));
    found = 1;
  }
  if (CFriendListItem* hidden = FindHidden(userId)) {
    f(*hidden);
    found = 1;
  }
  if (found) Resort();
  return found;
}

// The message window of a row, run modally (bKept: the list keeps the row).
int RunMessageWindow(CFriendListItem* row, int bKept, int index);
// Whether a message window runs for the row.
bool MessageWindowShows(const CFriendListItem* row);

// Sends an invitation to the player at `to` named `name` and waits for it; the
// panel (when given) notes it as out; 743 or 744 tells the player.
void SendInvitation(CChatInterface* panel, const SOCKADDR_IN& to, const std::string& name, int bTrade);


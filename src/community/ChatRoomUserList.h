// The list of the players in a chat room. CChatRoomUserListBoxItem is one member's
// row: face and name, the member's room profile shown as a fight-record tip while
// the mouse is over the row, and the invitations queued on it, which make the row
// hop until the player clicks it. CChatRoomUserListBox turns a click into the
// member as chat target or the answer to the first queued entry, and a right click
// into the member menu (invite, details, friend).
//
// The list also answers the invitations and requests and runs what follows over
// a direct link between two members (ChatRoomLinks.cpp): the invited member asks
// over a link it opens, the inviter answers and hosts the trade or the battle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "community/FriendList.h"
#include "community/UserFightData.h"
#include "engine/DXBitmap.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "net/NetMessages.h"

class CChatRoom;
class CUserInfoDlg;
class CTradeDlg;
class CInviteReturnDlg;

class CChatRoomUserListBoxItem : public CLBItemEXOp, public C_DXDialog {
 public:
  static constexpr int kInvitationLifeFrames = 30000;
  enum : UINT { TIMER_HOP = 1, TIMER_FLASH = 3 };

  CChatRoomUserListBoxItem(const ROOM_PROFILE& record, const QEMMSG_SENDER& sender, LONG memberKey, CChatRoom* room,
                           int bFriend);
  ~CChatRoomUserListBoxItem() override;

  void Update(int* pElapsedMs) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnHoverEnter() override;
  void OnHoverLeave() override;

  void AddInvitation(const SOCKADDR_IN& addr, int bTrade);
  void AddRequest(NetLinkId link, int bTrade);
  int PopInvitation();
  void CancelRequest(int bTrade);
  void RemoveRequests();
  // Drops the requests that came over the link.
  void RemoveRequestsOn(NetLinkId link);
  // Whether a trade (fight) request waits in the row.
  bool HasRequest(int bTrade) const;
  int GetInvitationCount() const { return static_cast<int>(m_aPending.size()); }
  const std::vector<INVITE_MSG>& GetPending() const { return m_aPending; }
  void SetProfile(const NET_USERINFO& profile);
  void StartFlash();

  DWORD GetUserId() const { return m_Profile.userId; }
  std::string GetName() const { return NetFieldText(m_Profile.name); }
  BYTE GetAttribute() const { return m_Profile.attribute; }
  LONG GetMemberKey() const { return m_nMemberKey; }
  int IsFriend() const { return m_bFriend; }
  void SetFriend(int bFriend) { m_bFriend = bFriend; }
  const NET_USERINFO& GetProfile() const { return m_Profile; }
  const ROOM_PROFILE& GetRecord() const { return m_Record; }
  const SOCKADDR_IN& GetInviterAddress() const { return m_Addr; }
  // The link of the last trade (fight) request, and the player record of the last
  // fight request.
  NetLinkId GetLink(int bTrade) const { return m_aLink[bTrade ? 1 : 0]; }
  void SetRequestRecord(const NET_PLAYERRECORD& record) { m_Request = record; }
  const NET_PLAYERRECORD& GetRequestRecord() const { return m_Request; }
  CUserFightDataTip& GetTip() { return m_Tip; }
  C_DXBitmap& GetFace() { return m_Face; }
  C_DXStaticText& GetNameLabel() { return m_Name; }
  int IsHopping() const { return !m_HopTimer.IsStopped(); }
  POINT GetHome() const { return POINT{m_nHomeX, m_nHomeY}; }

 private:
  void LoadFace(int bNormal);
  void AddEntry(int invite, int bRequest);
  void PendingCheck();

  NET_USERINFO m_Profile;
  ROOM_PROFILE m_Record;
  SOCKADDR_IN m_Addr{};
  NetLinkId m_aLink[2] = {kNoNetLink, kNoNetLink};  // [bTrade]: a trade and a fight request wait apart
  NET_PLAYERRECORD m_Request{};
  LONG m_nMemberKey = 0;
  int m_bFriend = 0;
  C_DXBitmap m_Face;
  C_DXStaticText m_Name;
  CUserFightDataTip m_Tip;
  std::vector<INVITE_MSG> m_aPending;
  C_DXTimer m_HopTimer, m_FlashTimer;
  int m_nHomeX = 0, m_nHomeY = 0;
  int m_bRaised = 0;
  int m_nFlash = 0;
  CChatRoom* m_pRoom = nullptr;
};

class CChatRoomUserListBox : public C_DXListBoxEx {
 public:
  CChatRoomUserListBox();
  ~CChatRoomUserListBox() override;

  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnItemClick(int index) override;

  void SetRoom(CChatRoom* room) { m_pRoom = room; }
  void SetOwnKey(LONG key) { m_nOwnKey = key; }
  LONG GetOwnKey() const { return m_nOwnKey; }
  CChatRoomUserListBoxItem* Row(int index) const;
  // 1 when a row of the inviter took the invitation.
  int AddInvitation(DWORD inviterId, const std::string& name, BYTE attribute, const SOCKADDR_IN& addr, int bTrade);
  void OnUserInfo(const NET_USERINFO& profile);
  void OnFightRecord(const ROOM_PROFILE& record);
  // A room switch: every row and every record of a dialog, trade or battle goes.
  void Reset();
  // A member left: its row goes, and with it what waited there.
  void RemoveMember(int index);
  // Whether the address is the inviter's of a room invitation the player accepted,
  // while the link opened to it is open.
  bool IsAcceptedInviter(const SOCKADDR_IN& address) const;
  // Marks the accepted links that hold something of this list busy at the link
  // server, and frees those that no longer do: a request waiting in a row or in the
  // answer dialog, the trade or the battle this side hosts. A busy link is neither
  // closed for its silence nor replaced by a newcomer. A request kept in a row on a
  // link that has closed meanwhile (its notice may still be on its way) goes.
  void MarkHeldLinks();
  // Free for an exchange; stale records of dialogs no longer on screen are cleared.
  int IsFree();
  // Whether a start (0x405, 0x509) on this side's opened link takes the player into
  // its battle or trade now: the player waits for it, or nothing else is under way.
  // Else the start closes the link and opens nothing.
  bool TakesStart();
  void OnMenuCommand(int command, int index);
  void InviteToFight(int index);
  void InviteToTrade(int index);
  void ShowUserInfo(int index);
  void ToggleFriend(int index);

  // What the direct links bring while the room is open.
  void OnAcceptedLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link);
  void OnOpenedLinkMessage(const BYTE* msg, std::size_t len);

  // Battles over a direct link, the inviter hosting (ChatRoomFight.cpp).
  void HostFight(NetLinkId link, const NET_PLAYERRECORD& record);
  // The host's start (0x405) on this side's opened link.
  void OnLinkFightStart();
  // The end (0x402) on this side's opened link: the guest's result and record.
  void OnLinkFightEnd(const BYTE* msg, std::size_t len);
  // A guest's battle command (0x40A) on an accepted link, a host's (0x40B) on either.
  void OnLinkGuestData(const BYTE* msg, std::size_t len, NetLinkId link);
  void OnLinkHostData(const BYTE* msg, std::size_t len);
  // A closed link while a battle screen runs: 704, the screen ends with 0, not busy.
  // True when a battle was running.
  bool EndFightForClosedLink();
  // The battle's callbacks (context: the list) and what a battle uses while it runs.
  static void OnLinkHostOutput(const BYTE* record, int size, void* context, CNPCBaseData* target);
  static void OnLinkGuestCommand(const BYTE* record, int size, void* context);
  static void OnLinkFightEndCallback(void* context, int ownResult, int guestResult);
  CDXFightDialog2* m_pFightScreen = nullptr;
  CFightManager* m_pFightEngine = nullptr;
  // Deletes the opponent where its type is known (ChatRoomFight.cpp).
  struct OpponentDeleter {
    void operator()(CMainNpcData* opponent) const;
  };
  std::unique_ptr<CMainNpcData, OpponentDeleter> m_pOpponent;
  NetLinkId m_BattleLink = kNoNetLink;
  int m_bLinkFightLost = 0;    // the running battle was ended for a closed link
  int m_bLinkFightEndDue = 0;  // a guest's battle whose end message has not come yet

  // Answers to the entries queued on row `index` (ChatRoomLinks.cpp).
  void AnswerTradeInvitation(int index);
  void AnswerFightInvitation(int index);
  void AnswerTradeRequest(int index);
  void AnswerFightRequest(int index);
  // Answers to a request that came over the accepted `link`.
  void AnswerTradeRequest(const std::string& name, NetLinkId link, BYTE attribute);
  void AnswerFightRequest(const std::string& name, NetLinkId link, BYTE attribute, const NET_PLAYERRECORD& record);
  // The trade with the peer: the host over the accepted link, the guest over its own (kNoNetLink).
  void OpenTrade(NetLinkId link, int bHost);

  // The open dialogs of an exchange and the busy flag.
  C_BaseWnd* m_pInviteDlg = nullptr;
  C_BaseWnd* m_pInviteReturnDlg = nullptr;
  C_BaseWnd* m_pWaitDlg = nullptr;
  C_BaseWnd* m_pTradeDlg = nullptr;
  CUserInfoDlg* m_pUserInfoDlg = nullptr;
  int m_bBusy = 0;
  int m_bHost = 0;
  std::string m_strPeerName;

 private:
  // Whether the accepted link a request came over is still open; when not, the
  // rows' requests on it are dropped and the request is logged as dropped.
  bool RequestLinkOpen(NetLinkId link, SHORT type);
  // The answer dialog of a request on `link`, run modally; its end code.
  int RunRequestAnswer(const std::string& name, NetLinkId link, BYTE attribute, int bTrade);
  // The invitation dialog of a queued invitation and, accepted, the request over a new link.
  void AnswerInvitation(int index, int bTrade);
  void Invite(int index, int bTrade);
  // Direct links (ChatRoomLinks.cpp).
  void AcceptInvitation(const SOCKADDR_IN& addr, const std::string& name, int bTrade);
  void OnLinkRequest(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade);
  void OnLinkRefused(const BYTE* msg, std::size_t len, int bTrade);
  void OnLinkCancel(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade);
  void OnAcceptedLinkClosed(NetLinkId link);
  // Closes an accepted link from this side, and what it owned ends as for any close.
  void CloseAcceptedLink(NetLinkId link);
  // The same for the link this side opened.
  void CloseOpenedLink();
  // The answer dialog of a request that came over the accepted link; null when none.
  CInviteReturnDlg* AnswerOn(NetLinkId link) const;
  // The rows drop the requests that came over the link (it has closed), and the
  // links' busy marks follow.
  void DropRequestsOn(NetLinkId link);
  // The rows' part of it alone.
  void ForgetRequestsOn(NetLinkId link);
  void OnOpenedLinkClosed();
  // What both links carry alike: talk, records and the trade; false for other types.
  // `link` is the accepted link's number, kNoNetLink with bOpened for this side's.
  bool OnEitherLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link, bool bOpened);
  // The open trade when the message came on its link; null (and a run-log line for a
  // message on another link) otherwise.
  CTradeDlg* TradeOfLink(SHORT type, NetLinkId link, bool bOpened) const;
  bool FromBattleHost(NetLinkId link, bool bOpened) const;

  // The accepted links this list holds now.
  std::vector<NetLinkId> HeldLinks() const;

  CChatRoom* m_pRoom = nullptr;
  LONG m_nOwnKey = 0;
  std::vector<NetLinkId> m_aMarkedLinks;  // the links this list marked busy
  SOCKADDR_IN m_AcceptedInviter{};     // the inviter of the room invitation last accepted
  std::string m_strAskedName;          // and its name: the member asked over the opened link
  int m_bAcceptedInviter = 0;
};

// The list of the players in a chat room. CChatRoomUserListBoxItem is one member's
// row: face and name, the member's room profile shown as a fight-record tip while
// the mouse is over the row, and the invitations queued on it, which make the row
// hop until the player clicks it. CChatRoomUserListBox turns a click into the
// member as chat target or the answer to the first queued entry, and a right click
// into the member menu (invite, details, friend).
//
// The list also answers the invitations and requests and runs what follows over
// a direct link between two members (ChatRoomLinks.cpp): the invited member asks
// over a link it opens, the inviter answers and hosts the trade or the battle (the
// inviter's side is CLinkHost's, which the friend list shares).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "community/FriendList.h"
#include "community/LinkHost.h"
#include "community/UserFightData.h"
#include "engine/DXBitmap.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "net/NetMessages.h"

class CChatRoom;
class CUserInfoDlg;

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
  // Adds the links of the requests waiting in the row (HoldLink).
  void HoldLinks(std::vector<NetLinkId>& held) const { m_Links.Hold(m_aPending, held); }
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
  NetLinkId GetLink(int bTrade) const { return m_Links.Of(bTrade); }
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
  REQUEST_LINKS m_Links;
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

class CChatRoomUserListBox : public C_DXListBoxEx, public CLinkHost {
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
  // Free for an exchange; stale records of dialogs no longer on screen are cleared.
  int IsFree() override;
  // Whether a start (0x405, 0x509) on this side's opened link takes the player into
  // its battle or trade now: the player waits for it, or nothing else is under way.
  // Else the start closes the link and opens nothing.
  bool TakesStart();
  void OnMenuCommand(int command, int index);
  void InviteToFight(int index);
  void InviteToTrade(int index);
  void ShowUserInfo(int index);
  void ToggleFriend(int index);

  // What this side's opened link brings while the room is open (the accepted links':
  // CLinkHost::OnAcceptedLinkMessage).
  void OnOpenedLinkMessage(const BYTE* msg, std::size_t len);

  // Battles over a direct link, the inviter hosting (CLinkHost::HostFight); the
  // guest's side here (ChatRoomFight.cpp).
  // The host's start (0x405) on this side's opened link.
  void OnLinkFightStart();
  // The end (0x402) on this side's opened link: the guest's result and record.
  void OnLinkFightEnd(const BYTE* msg, std::size_t len);
  // The guest's battle command callback (context: the list).
  static void OnLinkGuestCommand(const BYTE* record, int size, void* context);

  // Answers to the entries queued on row `index` (ChatRoomLinks.cpp).
  void AnswerTradeInvitation(int index);
  void AnswerFightInvitation(int index);
  void AnswerTradeRequest(int index);
  void AnswerFightRequest(int index);
  using CLinkHost::AnswerFightRequest;
  using CLinkHost::AnswerTradeRequest;
  // The trade with the peer: the host over the accepted link, the guest over its own (kNoNetLink).
  void OpenTrade(NetLinkId link, int bHost) override;

  // The open dialogs of the invited side's exchange (the answer dialog, the trade
  // and the busy flag are CLinkHost's).
  C_BaseWnd* m_pInviteDlg = nullptr;
  C_BaseWnd* m_pWaitDlg = nullptr;
  CUserInfoDlg* m_pUserInfoDlg = nullptr;

 protected:
  C_BaseWnd* LinkWindow() override { return this; }
  CChatInterface* LinkPanel() const override;
  // Only a member the player invited (its refusal then counts no more) may keep a
  // request in its row, one for each invitation: so a link kept waiting is always
  // one the player asked for.
  bool MayKeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade) override;
  bool KeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade, const NET_PLAYERRECORD& record) override;
  void RowLinks(std::vector<NetLinkId>& held) const override;
  void ForgetRequestsOn(NetLinkId link) override;

 private:
  // The invitation dialog of a queued invitation and, accepted, the request over a new link.
  void AnswerInvitation(int index, int bTrade);
  void Invite(int index, int bTrade);
  // Direct links (ChatRoomLinks.cpp).
  void AcceptInvitation(const SOCKADDR_IN& addr, const std::string& name, int bTrade);
  void OnLinkRefused(const BYTE* msg, std::size_t len, int bTrade);
  // Closes the link this side opened, and what it owned ends as for any close.
  void CloseOpenedLink();
  void OnOpenedLinkClosed();

  CChatRoom* m_pRoom = nullptr;
  LONG m_nOwnKey = 0;
  SOCKADDR_IN m_AcceptedInviter{};     // the inviter of the room invitation last accepted
  std::string m_strAskedName;          // and its name: the member asked over the opened link
  int m_bAcceptedInviter = 0;
};

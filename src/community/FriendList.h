// The friend list of the community panel. CFriendListItem is one friend's row: the
// face picture and name, the friend's profile, online state and address, the
// private messages not read yet and the invitations and requests that wait for an
// answer. CFriendListBox orders the rows (online friends first), can hide the
// offline ones, and turns a click on a row into the waiting invitation, the
// message window or the row's pop-up menu. The panel makes and inserts the rows;
// the list owns them (listed and hidden alike).
#pragma once

#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXListBoxEx.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "net/NetMessages.h"

class CChatInterface;

// One pending entry of a row: 0 trade invitation, 1 trade request, 2 fight
// invitation, 3 fight request; the age counts frames (only 0 and 2 age).
struct INVITE_MSG {
  int state = 0;
  int age = 0;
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
  void AddRequest(SOCKET link, int bTrade);
  void AddRequestFrom(const SOCKADDR_IN& addr, int bTrade);
  int PopInvitation();
  void CancelRequest(int bTrade);
  void RemoveRequests();
  int GetMessageCount() const { return static_cast<int>(m_aMessages.size()); }
  int GetPendingCount() const { return static_cast<int>(m_aPending.size()); }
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

  NET_USERINFO m_Profile;
  SOCKADDR_IN m_Addr;
  int m_bOnline = 0;
  SOCKET m_Link = INVALID_SOCKET;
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

class CFriendListBox : public C_DXListBoxEx {
 public:
  enum : UINT { TIMER_MENU = 2 };
  static constexpr int kMenuDelayMs = 400;
  static constexpr int kMenuLowestY = 460;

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
  // Hands a private message (its body, sender id first) to the sender's row;
  // null when the sender is no listed friend.
  CFriendListItem* OnChatMessage(const BYTE* body, std::size_t len);
  void OpenMessageWindow(CFriendListItem* row, int bKept, int index);
  void OpenPending(CFriendListItem* row);
  void Reset();
  // What a pop-up menu of a row chose.
  void RunMenuResult(int result, int index);
  void ShowUserInfo(CFriendListItem* row, int index);
  void ShowHistory(CFriendListItem* row);

  CFriendListItem* Row(int index) const;
  int FindRow(DWORD userId) const;
  const std::vector<CFriendListItem*>& GetHidden() const { return m_apHidden; }
  int GetShowOnlineOnly() const { return m_bShowOnlineOnly; }

 private:
  void Resort();
  CFriendListItem* FindHidden(DWORD userId) const;
  void OpenMenu(int index, POINT at, int bOffline);
  template <class F>
  int ForRowsOf(DWORD userId, F&& f);

  std::vector<CFriendListItem*> m_apHidden;  // owned
  int m_bShowOnlineOnly = 0;
  C_DXTimer m_MenuTimer;
  int m_nClicks = 0;
  int m_nClickRow = -1;
  POINT m_ptClick{};
  CChatInterface* m_pPanel = nullptr;
};

// The message window of a row, run modally (bKept: the list keeps the row).
int RunMessageWindow(CFriendListItem* row, int bKept, int index);

// CChatInterface: the online community's panel on the main board. A small bar at
// the board's left edge with the own face picture grows into a panel with the
// friend list, a search button and the main menu. The panel owns the one
// connection manager for the whole run, queues every online message that the
// transport delivers to the game window and, in its frame update, hands each to
// the handler of its channel and type (the pump). It keeps the login state, the
// own profile, the remembered account names and the community settings of
// "Login.dat", the players online who are not friends, and it runs the
// community's modal dialogs (login, own profile, menus, and the later ones).
//
// The board reaches it only while the game document's online mode is on.
// Everything here runs on the main thread: the transport's threads only post
// MSG_NET, and from the post on the record belongs to the panel.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "community/FriendList.h"
#include "community/HeldRecords.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "net/NetMessages.h"

class CNetManager;
class CLoginDlg;
class CSelfInfoDlg;
class CSearchDlg;
class CUserInfoDlg;
class CChangePassWordDlg;
class CChatRoom;

// The count of community dialogs running modally; while above 0 (or while the board
// is on top) the pump also hands on the messages that open a dialog or a box.
extern int g_nChatModal;

// Ends a modal run as a lost link ends it: a trade under way is left (nothing more of
// the peer counts for it, and the peer is sent nothing), a battle screen ends with 0
// before its next frame, anything else (a completed trade too) ends with 0. Opens no
// box: a box would run the pump in a half-ended session.
void EndRunAsLost(C_DXDialog& run);
// Ends every modal run inside `outer` (a running dialog), each as EndRunAsLost does,
// innermost first; with `outer` null every run going on ends. The openers then go on
// as after any such end, opening nothing new.
void EndRunsInside(const C_DXDialog* outer);

// The community settings and remembered names of "Login.dat".
struct LOGIN_DATA {
  static constexpr int kMostAccounts = 10;
  std::vector<std::string> accounts;  // most recent first
  int bNoAutoLogin = 1;
  int bShowOnlineOnly = 0;
  int bLoginNotify = 1;
  int bPopupMessage = 0;
  int bChatSound = 1;
};

// Reads the bytes of "Login.dat" over `data`: the fields that are there replace
// the defaults, a file that ends early keeps the defaults of the missing fields,
// and a name count beyond what the file holds drops the names (and what follows).
// The names are always emptied first. False when the file ended early.
bool ReadLoginData(const std::uint8_t* bytes, std::size_t size, LOGIN_DATA& data);
std::vector<std::uint8_t> WriteLoginData(const LOGIN_DATA& data);

class CChatInterface : public C_DXDialog {
 public:
  // Caps on what other players can make the panel keep.
  static constexpr std::size_t kMostOnline = 1000;        // online records of non-friends
  static constexpr std::size_t kMostStrangerRows = 64;    // rows made for messages of strangers (the oldest recycled)
  static constexpr std::size_t kMostInvitationsOut = 16;  // invitations sent and not answered (the oldest forgotten)
  // How long an invitation sent counts as out: longer than the invited side keeps
  // it waiting in a row before it expires there.
  static constexpr DWORD kInvitationOutMs = 15 * 60 * 1000;
  static constexpr int kAnswerWaitMs = 5000;              // the own-profile change's answer
  // What a flood of messages can make the panel keep and spend.
  // Records waiting. The transport lets fewer records from outside wait than this
  // (CNetManager::kMostRecordsHeld: it refuses the rest before acknowledging them, or
  // closes their link); should more ever come, the oldest from outside make room,
  // never the program's own (a link's closed notice, a failure report, a log-out).
  static constexpr std::size_t kMostQueued = 5000;
  // Bytes of the records held back together: while a screen covers the board a
  // record that opens a dialog may wait there for minutes, so what players send then
  // is bounded by its size too, as a link's records are; beyond it a stranger's
  // records make room first (PumpMessages). The largest record a player may send is
  // 32,767 bytes; an honest one held (a private message, an invitation or request, a
  // start) is a few hundred at most, so thousands of them fit.
  static constexpr std::size_t kMostHeldBytes = 1024 * 1024;
  static constexpr std::size_t kMostNotices = 8;          // different notices waiting to be shown (the newest)
  static constexpr int kPumpBudgetMs = 50;                // time (of the tick counter) the pump takes a frame
  // Records handled after which a queue that has run empty gives the heap's free
  // memory back: a flood's records are allocated on the transport's threads and
  // freed here, and the allocator would keep what they took resident.
  static constexpr std::size_t kReleaseMemoryAfter = 1024;

  enum : int {
    IDC_MINIMIZE = 1301,
    IDC_MAXIMIZE = 1302,
    IDC_SHOWPANEL = 1304,
    IDC_CHATROOM = 1305,
    IDC_SEARCH = 1306,
    IDC_MAINMENU = 1307,
    IDC_CLOSE = 1308,
    IDC_FRIENDLIST = 1309,
    IDC_FRIENDSCROLL = 1311,
  };
  enum : UINT { TIMER_CLICK = 1, TIMER_PAGES = 2, TIMER_ANSWER = 3, TIMER_BLINK = 6 };

  CChatInterface();
  ~CChatInterface() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  // Builds the panel (the parent and place are not used): 1, or 0 without a main
  // window or when the small bar's picture does not load.
  virtual int Init(C_BaseWnd* parent, int x, int y);

  // --- What the main board calls ----------------------------------------------
  int IsPanelActive() const { return 0; }
  // The login dialog when automatic login is on and nobody is logged in.
  void PromptLogin();
  // Logs out (the argument has no effect) and resets the session.
  void Logout(int unused = 0);

  // --- What the community's dialogs call --------------------------------------
  // Remembers the name first (an equal name moved, at most 10 kept) with the
  // no-auto-login value and writes "Login.dat"; the text is not used.
  void RememberAccount(const std::string& name, const std::string& unused, int bNoAutoLogin);
  void SaveLoginData();
  void LoadLoginData();
  // Connects to the server of "server.dat" with the ready login message.
  BOOL ConnectAndLogin(BYTE* pLoginMsg);
  // "Name", "IP" and "Port" (9797 when missing) of the section "Server" of "server.dat".
  static void ReadServerDat(std::string& name, std::string& address, WORD& port);
  void SendSelfInfo(const NET_USERINFO& profile);
  void AddFriendRow(const QEMMSG_SENDER& entry, int index);
  void AddProfileRow(const NET_USERINFO& profile, const SOCKADDR_IN& addr, int index);
  void InsertRow(CFriendListItem* row, int index);
  void RemoveFriendRow(DWORD userId, int index);
  int IsLoggedOut() const { return m_bLoggedOut; }
  int IsFriend(const DWORD* pUserId) const { return m_FriendList.HasFriend(*pUserId); }
  int UpdateFriendProfile(const NET_USERINFO& profile) { return m_FriendList.UpdateProfile(profile); }
  void AddUnreadRow(CFriendListItem* row);
  void RemoveUnreadRow(CFriendListItem* row);
  void AddRoomMember(DWORD id, const char* name, BYTE attribute, int bAdd);
  void EnterChatRoom();

  // Runs the dialogs.
  void ShowLoginDlg();
  void ShowSelfInfoDlg();
  void ShowChangePasswordDlg();
  void ShowSystemDlg();
  void ShowMainMenu(int x, int y);
  void ShowLeftMenu(int x, int y);
  void ShowPanel(int kind);
  void SetPanelMode(int mode);
  int SetOnlineLook(int bOnline);

  // --- The pump and its channels -----------------------------------------------
  // Hands every waiting record (within kPumpBudgetMs) to its channel's handler,
  // whatever screen is on top, each judged once as it is handed on (ChatPump.cpp).
  // It never nests deeper than once: inside a dialog or box that one of its handlers
  // opened, the records that would open another wait until that one has closed, and
  // the notices that the handlers run there show (message boxes without buttons) are
  // collected, equal ones merged, and shown one at a time after the outer pass. What
  // waits is judged again as it is let go, as if it came then.
  void PumpMessages();
  void OnServerMsg(NET_PACKET* pRecord);
  void OnAcceptedLinkMsg(NET_LINKPACKET* pRecord);
  void OnOpenedLinkMsg(NET_LINKPACKET* pRecord);
  void OnRoomMsg(BYTE* pMsg);

  // --- Handlers -------------------------------------------------------------------
  void OnLoginResult(const BYTE* msg, std::size_t len);
  void OnFriendLogout(const BYTE* msg, std::size_t len);
  void OnChangePasswordResult(const BYTE* msg, std::size_t len);
  void OnFriendPage(const BYTE* msg, std::size_t len);
  void OnOnlineFriend(const BYTE* msg, std::size_t len);
  void OnUserInfo(const BYTE* msg, std::size_t len);
  void OnStatusChange(const NET_PACKET* pRecord, std::size_t len);
  void OnForcedLogout();
  void OnChatMessage(const NET_PACKET* pRecord, std::size_t len);
  void OnFightInvite(const NET_PACKET* pRecord, std::size_t len);
  void OnTradeInvite(const NET_PACKET* pRecord, std::size_t len);
  void OnPeerSenderMsg(const NET_PACKET* pRecord, SHORT type, std::size_t len);
  void ShowFightRefused(const std::string& name);
  void ShowTradeRefused(const std::string& name);
  void AnswerRecordRequestUDP(const SOCKADDR_IN& to);
  void AnswerRecordRequest(NetLinkId link);
  void AnswerRoomRecordRequest(const BYTE* msg, std::size_t len);
  // A fight or trade request over an accepted link while no room is open: the friend
  // list takes it at once.
  void OnFightRequestLink(const BYTE* msg, std::size_t len, NetLinkId link);
  void OnTradeRequestLink(const BYTE* msg, std::size_t len, NetLinkId link);
  // A fight or trade refusal on the link this side opened while no room is open.
  void OnFightRefuseLink();
  void OnTradeRefuseLink();
  void RequestFriendPages();
  // --- Invitations this side sent (a refusal counts only for one of them) -----------
  void NoteInvitationSent(const SOCKADDR_IN& to, const std::string& name, int bTrade);
  // Whether the player at `from` named `name` has an invitation of that kind out;
  // it is answered then (taken off).
  bool TakeInvitationAnswer(const SOCKADDR_IN& from, const std::string& name, int bTrade);
  // The same for the invitations sent through the chat room, known by the member's
  // user id and name (the room relays the refusals).
  void NoteRoomInvitationSent(DWORD userId, const std::string& name, int bTrade);
  bool TakeRoomInvitationAnswer(DWORD userId, const std::string& name, int bTrade);
  // Whether an address and port is a peer of the running session: a friend online
  // there, the partner of an invitation out or open, of a trade or fight, the
  // inviter of a room invitation the player accepted while the link to it is open.
  // The UDP peer limits what goes to anybody else.
  bool IsSessionPeer(const SOCKADDR_IN& addr);
  // Whether a record held back keeps the accepted link (marked busy while any such
  // record of it waits).
  bool HoldsLink(NetLinkId link) const { return m_anHeldOnLink.count(link) != 0; }
  // Whether the session keeps the accepted link apart from the list `except`: a held
  // record of it, or the other list's request, answer, trade or battle on it.
  bool KeepsLink(NetLinkId link, const CLinkHost* except) const;
  // A friend without a row came online after every page had come: the pages are
  // asked for again (at the page timer's pace), and the page brings its row.
  void AskPagesAgain();
  // The 40-byte own record of the fight-record answers and the chat room.
  ROOM_PROFILE OwnRecord(bool bLevelPlusOne) const;

  // --- State, for the community's dialogs and the tests ----------------------------
  CNetManager* GetNetManager() const { return m_pNetManager.get(); }
  CFriendListBox& GetFriendList() { return m_FriendList; }
  const std::vector<WORD>& GetPages() const { return m_awPages; }
  const std::vector<QEMGAMEMSG_LOGIN_OnlineFriend>& GetOnline() const { return m_aOnline; }
  const std::deque<CHATMSG_ACCEPT>& GetQueue() const { return m_aAccept; }
  std::size_t GetHeldCount() const { return m_Held.Size(); }
  std::size_t GetHeldBytes() const { return m_Held.Bytes(); }
  const std::vector<std::string>& GetNotices() const { return m_astrNotices; }
  const std::vector<CFriendListItem*>& GetUnread() const { return m_apUnread; }
  std::size_t GetStrangerRowCount() const { return m_apStrangers.size(); }
  // The strangers' rows, oldest first.
  CFriendListItem* GetStrangerRow(std::size_t i) const { return i < m_apStrangers.size() ? m_apStrangers[i].get() : nullptr; }
  int IsSmallMode() const { return m_MiniBar.IsVisible(); }
  const C_DXBitmap& GetFacePicture() const { return m_Face; }
  const C_DXTGA& GetPanelBack() const { return m_PanelBack; }

  // Set by the buttons that change the panel's mode: the friend list ignores a click
  // that comes with the same press, and every click clears it, as the next frame does.
  int m_bSkipListClick = 0;
  NET_USERINFO m_OwnProfile;
  std::vector<std::string> m_astrAccounts;
  CLoginDlg* m_pLoginDlg = nullptr;
  CSelfInfoDlg* m_pSelfInfoDlg = nullptr;
  CSearchDlg* m_pSearchDlg = nullptr;
  CUserInfoDlg* m_pUserInfoDlg = nullptr;
  CChangePassWordDlg* m_pChangePwdDlg = nullptr;
  CChatRoom* m_pChatRoom = nullptr;
  int m_bNoAutoLogin = 1;
  int m_bShowOnlineOnly = 0;
  int m_bLoginNotify = 1;
  int m_bChatSound = 1;
  int m_bPopupMessage = 0;
  int m_bLoggedOut = 1;
  C_DXTimer m_ClickTimer, m_PageTimer, m_AnswerTimer, m_BlinkTimer;

 protected:
  // Hands one record to its channel's handler (the pump's step; a panel made for a
  // test may stand for what a handler costs).
  virtual void DispatchRecord(const CHATMSG_ACCEPT& entry);
  // Gives the heap's free memory back to the system (a test's panel counts it).
  virtual void ReleaseFreeMemory();

 private:
  struct RoomInvitationOut;
  void ResetSession();
  // Runs the entered room until it ends, then leaves it: true when its link closed.
  bool RunChatRoom();
  void FreeQueue();
  void ApplyPageAnswer(const QEMMSG_LOGIN_OnlineFriendPage& page);
  void RunLeftMenuResult(int result);
  void RunMainMenuResult(int result);
  void ShowOwnFace(int bOnline);
  RECT FaceRect() const;
  RECT MiniBarRect() const;
  bool TipBelongs() const;
  void DropStrangerRows();
  // A row for a stranger's message: a new one, or the oldest one no window shows
  // made anew when kMostStrangerRows are kept; null when every one is shown.
  CFriendListItem* NewStrangerRow(const QEMMSG_SENDER& entry);
  // The pump's parts (ChatPump.cpp).
  using HeldFrom = ::HeldFrom;
  using HeldRecord = ::HeldRecord;
  enum class Verdict { kDispatch, kHold, kFree };
  // What becomes of the record if it is handed on now; `why` says why it is freed.
  Verdict Judge(const CHATMSG_ACCEPT& entry, const char*& why);
  // Whether the record's handler would open a dialog or a screen now.
  bool OpensDialog(const CHATMSG_ACCEPT& entry);
  // Why a record came over a link this side opened that is gone for the game (closed
  // by it, or before the link now open); null when it did not.
  const char* LinkGone(const CHATMSG_ACCEPT& entry);
  // Whether a record came over a direct link that is no longer open.
  bool OnClosedLink(const CHATMSG_ACCEPT& entry);
  // Makes room in a full queue: a held record gives way first, as beyond the held
  // bytes, then the oldest queued from outside.
  void DropOldestFromOutside();
  // Where a record held now comes from; `contested`, the room invitation another
  // link claims when the record names it.
  HeldRecord HeldStanding(const CHATMSG_ACCEPT& entry, RoomInvitationOut*& contested);
  // Keeps the record back, within kMostHeldBytes.
  void Hold(const CHATMSG_ACCEPT& entry);
  // Frees one held record, a stranger's first (the one that holds the most bytes),
  // else the oldest from outside; false when only the program's own are held.
  bool DropOneHeld();
  // Takes the held record at that place out; its link, when it kept it and no other
  // held record keeps it, is no longer marked busy for what is held.
  CHATMSG_ACCEPT TakeHeld(CHeldRecords::Place place);
  // Frees a record that is not handed on, and logs why.
  void FreeRecord(const CHATMSG_ACCEPT& entry, const char* why);
  // Hands the record on; a link's closed notice first frees what that link's
  // records held back.
  void Dispatch(const CHATMSG_ACCEPT& entry);
  bool TakeNotice(const std::string& text);
  void ShowNotices();
  void LogPumpDrops();

  std::vector<CFriendListItem*> m_apUnread;
  C_DXTGA m_MiniBar;
  int m_nPanelX = 0, m_nPanelY = 0;
  C_DXButton m_btnMaximize, m_btnMinimize, m_btnSearch, m_btnMainMenu, m_btnClose;
  C_DXTGA m_PanelBack;
  C_DXStaticText m_Tip;
  CFriendListBox m_FriendList;
  POINT m_ptClick{};
  std::vector<WORD> m_awPages;
  int m_bDblClick = 0;
  std::vector<QEMGAMEMSG_LOGIN_OnlineFriend> m_aOnline;
  int m_bBlinkPhase = 0;
  C_DXBitmap m_Face;
  std::deque<CHATMSG_ACCEPT> m_aAccept;
  CHeldRecords m_Held;                     // taken, kept until they would not be held back if they came now
  std::map<NetLinkId, std::size_t> m_anHeldOnLink;  // held records that keep their accepted link, by link
  std::vector<std::string> m_astrNotices;  // notices to show after the pump's pass
  int m_nPumpDepth = 0;                    // handlers running (a box or dialog they opened included)
  std::size_t m_nHandledSinceRelease = 0;  // records handled since the heap's free memory was last given back
  C_BaseWnd* m_pDispatchTop = nullptr;     // the top screen when the innermost handler began
  std::size_t m_nQueueDropped = 0, m_nNoticesDropped = 0, m_nHeldBytesDropped = 0;
  std::vector<std::unique_ptr<CFriendListItem>> m_apStrangers;  // oldest first
  struct InvitationOut {
    SOCKADDR_IN to{};
    std::string name;
    int bTrade = 0;
    DWORD sentAt = 0;
  };
  std::vector<InvitationOut> m_aInvitationsOut;  // oldest first
  struct RoomInvitationOut {
    DWORD userId = 0;
    std::string name;
    int bTrade = 0;
    DWORD sentAt = 0;
    // The accepted link whose held request names the member, while any held record
    // of that link waits: the one claim that stands for the member until handed on.
    NetLinkId claimedOn = kNoNetLink;
    // The held requests of other links that named the member while it was claimed,
    // oldest first (some may have gone since): the next claim among them.
    std::deque<CHeldRecords::Place> contenders;
  };
  std::vector<RoomInvitationOut> m_aRoomInvitationsOut;  // oldest first, at most kMostInvitationsOut
  // The room invitation out of that kind to that member, those expired forgotten.
  std::vector<RoomInvitationOut>::iterator FindRoomInvitationOut(DWORD userId, const std::string& name, int bTrade);
  // Whether a request held from the accepted `link` in a member's id and name stands
  // for the member: an invitation of its kind is out to the member and no other link
  // claims it. The room names no member's address, so the first link to claim it
  // holds the claim while any held record of that link waits; every other link's
  // claim is a stranger's, and keeps no link.
  // When another link holds the claim, `contested` is the invitation.
  bool ClaimRoomInvitation(DWORD userId, const std::string& name, int bTrade, NetLinkId link,
                           RoomInvitationOut*& contested);
  // Notes a stranger's held request that names a claimed invitation; what has gone
  // is forgotten as the notes grow.
  void NoteContender(RoomInvitationOut& out, CHeldRecords::Place place);
  // The link holds nothing back any more: each invitation it claimed passes to the
  // oldest request held over another open link in the member's name, else is free
  // for the next claim.
  void ReleaseRoomClaims(NetLinkId link);
  // A held record keeps its accepted link: marked busy while any such record of it waits.
  void KeepHeldLink(NetLinkId link);
  std::unique_ptr<CNetManager> m_pNetManager;
  int m_bBuilt = 0;
};

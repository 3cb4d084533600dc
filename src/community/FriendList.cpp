/*
 * Keeps the community panel's friends as rows of a list box and turns network events and clicks
 * into queued entries, windows and menus. Updates for a user reach the listed and the hidden row
 * through ForRowsOf, after which Resort reorders the list. Messages, invitations and requests
 * queue in the row, which announces them by sound and hopping unless a message window pops up at
 * once; clicks take them out, and PendingCheck ends the hopping when both queues are empty.
 * Windows run modally inside these calls, so rows can be deleted meanwhile: g_aWindowRows lets a
 * message window drop its row, and OpenMenu looks its row up again.
 */
#include "community/FriendList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "battle/screen/FightDialog2.h"
#include "community/ChatInterface.h"
#include "community/ChatMenus.h"
#include "community/HistoryDlg.h"
#include "community/SendMsgDlg.h"
#include "community/TradeDlg.h"
#include "community/UserInfoDlg.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/InputSeam.h"
#include "engine/RunLog.h"
#include "net/NetManager.h"

namespace {

// The message windows that run, with their rows: a row that goes while its window
// runs (a logout resets the list in the window's frame) is forgotten by the window.
std::vector<std::pair<const CFriendListItem*, CSendMsgDlg*>> g_aWindowRows;

// A row going away while its message window runs: the window forgets it.
void ForgetMessageWindowRow(const CFriendListItem* row) {
  // The entry stays, with a null row, because RunMessageWindow removes it by dialog pointer when
  // the window closes. The loop goes on after a match since one row can have several windows
  // nested.
  for (auto& window : g_aWindowRows)
    if (window.first == row) {
      window.second->ForgetRow();
      window.first = nullptr;
    }
}

constexpr COLORREF kRowFaceKey = RGB(0, 255, 0);
constexpr COLORREF kRowNameColour = 0xFFF5CE;
constexpr COLORREF kRowNoticeYellow = RGB(255, 255, 0);
constexpr COLORREF kRowNoticeWhite = RGB(255, 255, 255);
constexpr int kRowHopMs = 500;
constexpr int kRowNoticeMs = 800;

std::string RowFaceFile(BYTE face, int bOnline) {
  char name[64];
  std::snprintf(name, sizeof(name), bOnline ? "netd\\Net\\face\\D%d.bmp" : "netd\\Net\\face\\D%dg.bmp", face + 1);
  return name;
}

void LogRowDrop(const char* what, DWORD userId) {
  char line[96];
  std::snprintf(line, sizeof(line), "Friend row %u: %s dropped, the row holds its most", userId, what);
  // Another player can fill a row as fast as it likes: a line a second of each kind.
  WriteRunLogLimited((std::string("friend row full: ") + what).c_str(), line);
}

}  // namespace

// ---------------------------------------------------------------------------
// The links of a row's requests

void REQUEST_LINKS::RemoveOn(std::vector<INVITE_MSG>& pending, NetLinkId on) const {
  // The links are compared per kind, so a request of the other kind over a different link stays:
  // if only link[1] equals `on`, state 1 goes and state 3 remains. The slot itself keeps its old
  // value, which does no harm in Hold because that goes by the waiting entries.
  const bool trade = Of(1) == on, fight = Of(0) == on;
  std::erase_if(pending,
                [trade, fight](const INVITE_MSG& e) { return (trade && e.state == 1) || (fight && e.state == 3); });
}

void REQUEST_LINKS::Hold(const std::vector<INVITE_MSG>& pending, std::vector<NetLinkId>& held) const {
  // Invitations (0 and 2) hold no link. The comparison picks the slot: state 1 gives Of(1), the
  // trade link, and state 3 gives Of(0), the fight link.
  for (const INVITE_MSG& e : pending)
    if (e.state == 1 || e.state == 3) HoldLink(held, Of(e.state == 1));
}

// ---------------------------------------------------------------------------
// A row

CFriendListItem::CFriendListItem(const QEMMSG_SENDER& entry, CChatInterface* panel) : m_pPanel(panel) {
  m_Profile.userId = entry.userId;
  std::memcpy(m_Profile.name, entry.name, sizeof(m_Profile.name));
  m_Profile.attribute = entry.attribute;
  // A sender entry has no face field of its own; its attribute serves as the face index, as in
  // SetOnline for a login record.
  m_Profile.face = entry.attribute;
  Build();
}

// The row starts offline whatever the profile's marker says; the marker is read in SetProfile.
CFriendListItem::CFriendListItem(const NET_USERINFO& profile, CChatInterface* panel) : m_Profile(profile), m_pPanel(panel) {
  Build();
}

CFriendListItem::~CFriendListItem() {
  // Both the running message windows and the panel's unread rows hold plain pointers to this row,
  // so they must drop them before its memory goes.
  ForgetMessageWindowRow(this);
  if (m_pPanel) m_pPanel->RemoveUnreadRow(this);
}

void CFriendListItem::Build() {
  m_Addr = SOCKADDR_IN{};
  LoadFace(0);
  m_Name.Create(GetName().c_str(), 62, 12, 0, 0, 0, this);
  m_Name.SetFont("Arial", 400, 12, 0);
  m_Name.SetTextColor(kRowNameColour);
  m_Name.SetTransparent(TRUE);
  AddChild(&m_Face, FALSE);
  AddChild(&m_Name, FALSE);
  // Both timers are created and stopped at once: a new row stands still until Notify resumes the
  // hop or BecameOnline starts the notice.
  m_HopTimer.Create(TIMER_HOP, this, kRowHopMs, TRUE);
  m_HopTimer.Stop();
  m_NoticeTimer.Create(TIMER_NOTICE, this, kRowNoticeMs, TRUE);
  m_NoticeTimer.Stop();
  m_Sound.Init(0, &g_DXSound, nullptr);
  m_nWidth = 86;
  m_nHeight = 21;
}

void CFriendListItem::LoadFace(int bOnline) {
  // The current position is passed back in, so swapping the picture during a hop or a notice
  // leaves the face where it is.
  m_Face.Create(RowFaceFile(m_Profile.face, bOnline).c_str(), m_Face.GetX(), m_Face.GetY(), TRUE);
  m_Face.SetColorKeyColor(kRowFaceKey, TRUE);
}

void CFriendListItem::PlaySound(const char* file) {
  // The panel's sound switch silences the row; a row without a panel plays its sounds.
  if (m_pPanel && !m_pPanel->m_bChatSound) return;
  if (SUCCEEDED(m_Sound.LoadSound(file, 0))) {
    m_Sound.SetVolume(g_docGame.m_nSoundVolume);
    m_Sound.Play(FALSE, FALSE);
  }
}

BOOL CFriendListItem::MoveTo(int x, int y, BOOL bRedraw) {
  // m_nRowX and m_nRowY are the resting place that Hop offsets from and PendingCheck returns to.
  // Hop moves the face and label directly instead of calling this, otherwise the offset would
  // become the new resting place.
  m_nRowX = x;
  m_nRowY = y;
  m_nX = x;
  m_nY = y;
  m_Face.MoveTo(x, y, bRedraw);
  m_Name.MoveTo(x + m_Face.m_nWidth, y + 2, bRedraw);
  return TRUE;
}

BOOL CFriendListItem::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // The name label reports its clicks: the list takes them as the row's.
  if (*pMsg == MSG_STATICTEXT_CLICK) return 1;
  return C_DXDialog::WindowProc(pMsg, pW, pL);
}

void CFriendListItem::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_HopTimer.Update(pElapsedMs);
  m_NoticeTimer.Update(pElapsedMs);
  // An invitation nobody opens expires; requests wait until they are answered.
  for (auto it = m_aPending.begin(); it != m_aPending.end(); ++it) {
    // Only states 0 and 2, the invitations, can expire. The erase invalidates the iterator, hence
    // the break: a second expired entry goes in the next frame. The age is tested before it is
    // raised, so an entry added with age 0 outlives 30001 updates and goes in the next one.
    if (it->state != 0 && it->state != 2) continue;
    if (it->age > kInvitationLifeFrames) {
      m_aPending.erase(it);
      PendingCheck();
      break;
    }
  }
  for (INVITE_MSG& e : m_aPending)
    if (e.state == 0 || e.state == 2) ++e.age;
}

void CFriendListItem::OnTimer(UINT* pTimerID) {
  if (*pTimerID == TIMER_HOP) {
    Hop();
  } else if (*pTimerID == TIMER_NOTICE) {
    // The notice takes three ticks: count 0 shows the offline face and yellow, 1 the online face
    // and white, 2 offline and yellow again. The third tick raises the count to 3, which stops the
    // timer and settles on the online face and white.
    const int even = m_nNotice % 2 == 0;
    LoadFace(!even);
    m_Name.SetTextColor(even ? kRowNoticeYellow : kRowNoticeWhite);
    ++m_nNotice;
    if (m_nNotice > 2) {
      m_NoticeTimer.Stop();
      LoadFace(1);
      m_Name.SetTextColor(kRowNoticeWhite);
    }
    MoveTo(m_nRowX, m_nRowY, TRUE);
  }
}

void CFriendListItem::Hop() {
  if (!m_bOnline) LoadFace(0);
  m_bHopped = !m_bHopped;
  // Alternate ticks put the face and label 2 pixels right and 2 up, then back: a row at (10, 50)
  // shows its face at (12, 48) and at (10, 50) in turn.
  const int dx = m_bHopped ? 2 : 0, dy = m_bHopped ? -2 : 0;
  m_Face.MoveTo(m_nRowX + dx, m_nRowY + dy, TRUE);
  m_Name.MoveTo(m_nRowX + m_Face.m_nWidth + dx, m_nRowY + 2 + dy, TRUE);
}

void CFriendListItem::OnHoverEnter() { m_Name.SetTransparent(FALSE); }
void CFriendListItem::OnHoverLeave() { m_Name.SetTransparent(TRUE); }

void CFriendListItem::BecameOnline(int bWasOnline) {
  // Only a change from offline to online is announced, so callers must save the old state before
  // they overwrite m_bOnline. A repeated online record stays silent.
  if (bWasOnline || !m_bOnline || !m_pPanel || !m_pPanel->m_bLoginNotify) return;
  PlaySound("netd\\Net\\sound\\Global.wav");
  m_nNotice = 0;
  m_NoticeTimer.Start(kRowNoticeMs, TRUE);
}

void CFriendListItem::SetProfile(const NET_USERINFO& profile) {
  const int was = m_bOnline;
  m_Profile = profile;
  // The first byte of the marker decides the online state. The address is not part of the profile
  // and stays as it was.
  m_bOnline = profile.marker[0] != 0;
  LoadFace(m_bOnline);
  MoveTo(m_nRowX, m_nRowY, TRUE);
  BecameOnline(was);
}

void CFriendListItem::SetOnline(int bOnline, const SOCKADDR_IN* pAddr) {
  const int was = m_bOnline;
  m_bOnline = bOnline ? 1 : 0;
  // A null address keeps the last one known, also when the friend goes offline.
  if (pAddr) m_Addr = *pAddr;
  LoadFace(m_bOnline);
  MoveTo(m_nRowX, m_nRowY, TRUE);
  BecameOnline(was);
}

void CFriendListItem::SetOnline(const QEMGAMEMSG_LOGIN_OnlineFriend& record) {
  // The face must be set before SetOnline runs, because that call loads the picture from it.
  m_Profile.attribute = record.buddy.attribute;
  m_Profile.face = record.buddy.attribute;
  SetOnline(1, &record.addr);
}

void CFriendListItem::ClearAddress() {
  m_bOnline = 0;
  // With a zero host, FriendOnLink accepts no link for this row until an address is set again.
  m_Addr = SOCKADDR_IN{};
}

void CFriendListItem::Notify(int) {
  PlaySound("netd\\Net\\sound\\system.wav");
  // The hopping goes on until PendingCheck finds both queues empty, so entries arriving meanwhile
  // need no extra state.
  m_HopTimer.Resume();
  if (m_pPanel) m_pPanel->AddUnreadRow(this);
}

void CFriendListItem::AddMessage(const BYTE* body, std::size_t len, int index) {
  // A full row drops the new message and keeps the old ones: with 100 held, the 101st is lost.
  if (m_aMessages.size() >= kMostMessages) {
    LogRowDrop("a message", m_Profile.userId);
    return;
  }
  m_aMessages.emplace_back(body, body + len);
  if (m_pPanel && m_pPanel->m_bPopupMessage) {
    // The window runs modally inside this call and the row may be deleted before it returns, so no
    // member is touched afterwards. An index below 0 marks a row that is not in the list.
    RunMessageWindow(this, index >= 0 ? 1 : 0, index);
    return;
  }
  Notify(0);
}

std::vector<BYTE> CFriendListItem::TakeMessage(int index, int bRemove) {
  if (index < 0 || index >= GetMessageCount()) return {};
  // The copy is made before the erase, which would destroy the original. Taking the last message
  // also lets PendingCheck end the hopping if no invitation or request waits.
  std::vector<BYTE> copy = m_aMessages[static_cast<std::size_t>(index)];
  if (bRemove) m_aMessages.erase(m_aMessages.begin() + index);
  PendingCheck();
  return copy;
}

void CFriendListItem::AddInvitation(int bTrade) {
  // States come in pairs, 0 and 1 for trade, 2 and 3 for fight, and a row holds at most one entry
  // of each pair. A new invitation therefore replaces a waiting request of its kind too and starts
  // again at age 0.
  const int invite = bTrade ? 0 : 2;
  auto it = std::find_if(m_aPending.begin(), m_aPending.end(),
                         [invite](const INVITE_MSG& e) { return e.state == invite || e.state == invite + 1; });
  if (it != m_aPending.end()) {
    *it = INVITE_MSG{invite, 0};
  } else if (m_aPending.size() >= kMostPending) {
    LogRowDrop("an invitation", m_Profile.userId);
    return;
  } else {
    m_aPending.push_back(INVITE_MSG{invite, 0});
  }
  Notify(bTrade);
}

void CFriendListItem::AddRequest(NetLinkId link, int bTrade) {
  // The link is stored before the entry is queued, so whoever opens the request finds the link it
  // came over.
  m_Links.Set(bTrade, link);
  PutRequest(bTrade);
}

void CFriendListItem::AddRequestFrom(const SOCKADDR_IN& addr, int bTrade) {
  m_Addr = addr;
  // Clearing the link makes OpenPending answer by UDP to the address just stored; a link left from
  // an earlier request would otherwise be used.
  m_Links.Set(bTrade, kNoNetLink);
  PutRequest(bTrade);
}

void CFriendListItem::PutRequest(int bTrade) {
  const int invite = bTrade ? 0 : 2;
  auto it = std::find_if(m_aPending.begin(), m_aPending.end(),
                         [invite](const INVITE_MSG& e) { return e.state == invite || e.state == invite + 1; });
  if (it != m_aPending.end()) {
    // An invitation of the same kind becomes the request in place and keeps its turn in the queue.
    // Its age no longer matters, since requests do not age.
    it->state = invite + 1;
  } else if (m_aPending.size() >= kMostPending) {
    LogRowDrop("a request", m_Profile.userId);
    return;
  } else {
    m_aPending.push_back(INVITE_MSG{invite + 1, 0});
  }
  Notify(bTrade);
}

int CFriendListItem::PopInvitation() {
  if (m_aPending.empty()) return -1;
  // Entries are opened oldest first. The state is read before the erase, and -1 stands for an
  // empty queue.
  const int state = m_aPending.front().state;
  m_aPending.erase(m_aPending.begin());
  PendingCheck();
  return state;
}

void CFriendListItem::CancelRequest(int bTrade) {
  // Only the request of that kind goes; an invitation of the same kind stays waiting.
  const int request = bTrade ? 1 : 3;
  auto it = std::find_if(m_aPending.begin(), m_aPending.end(), [request](const INVITE_MSG& e) { return e.state == request; });
  if (it != m_aPending.end()) m_aPending.erase(it);
  PendingCheck();
}

void CFriendListItem::RemoveRequests() {
  std::erase_if(m_aPending, [](const INVITE_MSG& e) { return e.state == 1 || e.state == 3; });
}

void CFriendListItem::RemoveRequestsOn(NetLinkId link) {
  m_Links.RemoveOn(m_aPending, link);
  PendingCheck();
}

void CFriendListItem::PendingCheck() {
  // Messages and pending entries share one hop and one unread mark, so both queues must be empty
  // before either is cleared.
  if (!m_aMessages.empty() || !m_aPending.empty()) return;
  m_HopTimer.Stop();
  m_bHopped = 0;
  MoveTo(m_nRowX, m_nRowY, TRUE);
  if (m_pPanel) m_pPanel->RemoveUnreadRow(this);
}

// ---------------------------------------------------------------------------
// The list

CFriendListBox::CFriendListBox() {
  m_MenuTimer.Create(TIMER_MENU, this, kMenuDelayMs, FALSE);
  m_MenuTimer.Stop();
}

CFriendListBox::~CFriendListBox() {
  // Hidden rows are outside the list box's item array, so the list deletes them itself.
  for (CFriendListItem* row : m_apHidden) delete row;
  m_apHidden.clear();
}

// Gives null for an item that is not a friend row, which is why the loops over the items test the
// result.
CFriendListItem* CFriendListBox::Row(int index) const { return dynamic_cast<CFriendListItem*>(GetItem(index)); }

// Searches the listed rows only; a friend hidden by the online-only view is found through
// FindHidden.
int CFriendListBox::FindRow(DWORD userId) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (CFriendListItem* row = Row(i); row && row->GetUserId() == userId) return i;
  return -1;
}

CFriendListItem* CFriendListBox::FindHidden(DWORD userId) const {
  for (CFriendListItem* row : m_apHidden)
    if (row->GetUserId() == userId) return row;
  return nullptr;
}

int CFriendListBox::HasFriend(DWORD userId) const { return FindRow(userId) >= 0; }

void CFriendListBox::Update(int* pElapsedMs) {
  C_DXListBoxEx::Update(pElapsedMs);
  m_MenuTimer.Update(pElapsedMs);
}

void CFriendListBox::SetShowOnlineOnly(int bOn) {
  m_bShowOnlineOnly = bOn ? 1 : 0;
  Resort();
}

void CFriendListBox::Resort() {
  std::vector<ItemEntry>& items = GetItemArray();
  if (m_bShowOnlineOnly) {
    // The index advances only past rows that stay, because a removal moves the next item into the
    // same place. The removed row changes over to m_apHidden and must still be alive there.
    for (int i = 0; i < GetItemCount();) {
      CFriendListItem* row = Row(i);
      if (row && !row->IsOnline()) {
        RemoveItem(i);
        m_apHidden.push_back(row);
      } else {
        ++i;
      }
    }
    for (auto it = m_apHidden.begin(); it != m_apHidden.end();) {
      if ((*it)->IsOnline()) {
        InsertItem(*it, -1);
        it = m_apHidden.erase(it);
      } else {
        ++it;
      }
    }
  } else {
    for (CFriendListItem* row : m_apHidden) InsertItem(row, -1);
    m_apHidden.clear();
  }
  // A stable partition keeps the order within each group: A offline, B online, C offline, D online
  // becomes B, D, A, C. Row indexes taken before this call may then name other rows.
  std::stable_partition(items.begin(), items.end(), [](const ItemEntry& e) {
    const auto* row = dynamic_cast<const CFriendListItem*>(e.pWnd);
    return row && row->IsOnline();
  });
  RefreshLayout();
}

int CFriendListBox::UpdateProfile(const NET_USERINFO& profile) {
  // The change is applied before ForRowsOf resorts, so a hidden friend who comes online returns to
  // the list in the same call. The result is 0 when the user has no row.
  return ForRowsOf(profile.userId, [&profile](CFriendListItem& row) { row.SetProfile(profile); });
}

int CFriendListBox::UpdateOnlineRecord(const QEMGAMEMSG_LOGIN_OnlineFriend& record) {
  return ForRowsOf(record.buddy.userId, [&record](CFriendListItem& row) { row.SetOnline(record); });
}

int CFriendListBox::UpdateOnline(DWORD userId, int bOnline, const SOCKADDR_IN* pAddr) {
  return ForRowsOf(userId, [bOnline, pAddr](CFriendListItem& row) { row.SetOnline(bOnline, pAddr); });
}

void CFriendListBox::DeleteFriend(DWORD userId, int index) {
  // An index of 0 or more wins over the id. The signed cast makes ids from 0x80000000 up count as
  // not positive, so they are never looked up.
  if (static_cast<LONG>(userId) > 0 && index < 0) index = FindRow(userId);
  DeleteItem(index);
  MarkHeldLinks();  // what waited in the row no longer keeps its link
}

CFriendListItem* CFriendListBox::FriendAt(DWORD userId, const SOCKADDR_IN& from) const {
  const int index = FindRow(userId);
  if (index < 0) return nullptr;
  CFriendListItem* row = Row(index);
  // FindRow has just matched this index, so the row is not null here.
  return SameNetPeer(row->GetAddress(), from) ? row : nullptr;
}

CFriendListItem* CFriendListBox::OnChatMessage(const BYTE* body, std::size_t len, const SOCKADDR_IN& from) {
  if (len < 4) return nullptr;
  // The sender id is stored low byte first: 2A 01 00 00 gives 298. The top byte is widened before
  // its shift so that it cannot run into the sign bit of an int.
  const DWORD sender = static_cast<DWORD>(body[0] | body[1] << 8 | body[2] << 16 | static_cast<DWORD>(body[3]) << 24);
  CFriendListItem* row = FriendAt(sender, from);
  if (row == nullptr) return nullptr;
  // The whole body is kept, the four id bytes included.
  row->AddMessage(body, len, FindRow(sender));
  return row;
}

void CFriendListBox::OpenMessageWindow(CFriendListItem* row, int bKept, int index) {
  if (row == nullptr) return;
  RunMessageWindow(row, bKept, index);
}

void CFriendListBox::OpenPending(CFriendListItem* row) {
  if (row == nullptr) return;
  // One call opens one entry, and invitations or requests come before messages. The entry is
  // popped before its dialog opens, so it cannot be opened a second time meanwhile.
  if (row->GetPendingCount() > 0) {
    // 0 trade invitation, 1 trade request, 2 fight invitation, 3 fight request.
    const int state = row->PopInvitation();
    const NET_USERINFO& who = row->GetProfile();
    if (state == 0 || state == 2) {
      QEMMSG_SENDER inviter;
      inviter.userId = who.userId;
      std::memcpy(inviter.name, who.name, sizeof(inviter.name));
      // The raw name field need not end in a zero byte, so the copy is terminated here.
      inviter.name[sizeof(inviter.name) - 1] = 0;
      inviter.attribute = row->GetFaceIndex();
      OpenInvitation(row, inviter, row->GetAddress(), state == 0);
    } else if (state == 1 || state == 3) {
      const int bTrade = state == 1;
      // A copy of the record, so the answer does not depend on the row staying alive while its
      // dialog runs.
      const NET_PLAYERRECORD record = row->GetRequestRecord();
      // A request that came over a link is answered over it.
      if (const NetLinkId link = row->GetLink(bTrade); IsAcceptedLink(link)) {
        if (bTrade)
          AnswerTradeRequest(row->GetName(), link, row->GetFaceIndex());
        else
          AnswerFightRequest(row->GetName(), link, row->GetFaceIndex(), record);
      } else {
        OpenAnswer(row->GetAddress(), row->GetName(), row->GetFaceIndex(), bTrade, bTrade ? nullptr : &record);
      }
    }
    return;
  }
  // A hidden row is not found by FindRow, so its window runs as not kept, with index -1.
  OpenMessageWindow(row, FindRow(row->GetUserId()) >= 0, FindRow(row->GetUserId()));
}

// A trade or a battle under way ends as for a lost link, the peer sent nothing;
// what they hold (the dialog, the screen, the engine and its opponent, the busy
// flag) the runs let go as they leave, since the engine plays its fighters until
// then. Nothing of the session counts for the dialogs still unwinding.
void CFriendListBox::Reset() {
  if (m_pTradeDlg) EndRunAsLost(*m_pTradeDlg);
  if (m_pFightScreen) {
    // Nothing more of the battle goes to the peer, by UDP or over its link.
    m_bFightLost = 1;
    m_bLinkFightLost = 1;
    EndRunAsLost(*m_pFightScreen);
  }
  m_pInviteDlg = nullptr;
  m_pWaitDlg = nullptr;
  m_pInviteReturnDlg = nullptr;
  m_nStartAfterWait = -1;
  m_strPeerName.clear();
  // Deleting a row also detaches any message window still running for it, through the row's
  // destructor.
  DeleteAllItems();
  for (CFriendListItem* row : m_apHidden) delete row;
  m_apHidden.clear();
  m_MenuTimer.Stop();
  m_nClicks = 0;
  m_nClickRow = -1;
  // Marked last, when the rows and their waiting requests are gone and no longer count as holding
  // links.
  MarkHeldLinks();
}

// ---------------------------------------------------------------------------
// Requests over the direct links other players open

CFriendListItem* CFriendListBox::FriendOnLink(DWORD userId, const std::string& name, NetLinkId link) const {
  const int index = FindRow(userId);
  CNetManager* net = g_NetState.m_pNetManager.load();
  if (index < 0 || net == nullptr || !IsAcceptedLink(link)) return nullptr;
  CFriendListItem* row = Row(index);
  // A row the server gave no address yet has no host any link comes from.
  const DWORD host = row->GetAddress().sin_addr;
  // Name and host must both match besides the id, since the request itself supplies the id and
  // name.
  return row->GetName() == name && host != 0 && net->GetTCPServer().LinkAddress(link) == host ? row : nullptr;
}

bool CFriendListBox::MayKeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int) {
  // The same test as in KeepRequest, without changing the row; the two must stay alike, or a
  // request announced as keepable would be refused.
  return FriendOnLink(sender.userId, NetFieldText(sender.name), link) != nullptr;
}

// Only the friend's own request takes the row's place of its kind: anybody else's
// is refused over its link.
bool CFriendListBox::KeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade,
                                 const NET_PLAYERRECORD& record) {
  CFriendListItem* row = FriendOnLink(sender.userId, NetFieldText(sender.name), link);
  if (row == nullptr) return false;
  row->AddRequest(link, bTrade);
  // Only a fight request carries a record; OpenPending reads it back when state 3 is opened.
  if (!bTrade) row->SetRequestRecord(record);
  return true;
}

void CFriendListBox::RowLinks(std::vector<NetLinkId>& held) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (const CFriendListItem* row = Row(i)) row->HoldLinks(held);
  // Hidden rows can hold requests too; without them their links would be missing from the held
  // ones.
  for (const CFriendListItem* row : m_apHidden) row->HoldLinks(held);
}

void CFriendListBox::ForgetRequestsOn(NetLinkId link) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (CFriendListItem* row = Row(i)) row->RemoveRequestsOn(link);
  for (CFriendListItem* row : m_apHidden) row->RemoveRequestsOn(link);
}

void CFriendListBox::OnItemClick(int index) {
  if (m_pPanel && m_pPanel->m_bSkipListClick) {
    // The flag swallows a single click and is cleared by it.
    m_pPanel->m_bSkipListClick = 0;
    return;
  }
  CFriendListItem* row = Row(index);
  if (row == nullptr) return;
  POINT at = g_pInputSeam ? g_pInputSeam->GetCursorPos() : POINT{};
  // Limits how low the menu opens: a click at y 470 opens it at 460.
  at.y = std::min<LONG>(at.y, kMenuLowestY);
  if (row->GetPendingCount() > 0) {
    OpenPending(row);
  } else if (row->GetMessageCount() > 0) {
    OpenMessageWindow(row, 1, index);
  } else if (row->IsOnline()) {
    // A second click on the same online row while the 400 ms timer runs opens the message window
    // in place of the menu. A click on another row counts as a new first click and restarts the
    // timer. Offline rows skip the wait and get their menu at once.
    if (m_nClicks == 1 && !m_MenuTimer.IsStopped() && m_nClickRow == index) {
      m_MenuTimer.Stop();
      m_nClicks = 0;
      OpenMessageWindow(row, 1, index);
      return;
    }
    m_nClicks = 1;
    m_nClickRow = index;
    m_ptClick = at;
    m_MenuTimer.Start(kMenuDelayMs, TRUE);
  } else {
    OpenMenu(index, at, 1);
  }
}

void CFriendListBox::OnTimer(UINT* pTimerID) {
  if (*pTimerID != TIMER_MENU) return;
  // The timer and click count are reset before the menu, which runs modally: a click after it must
  // count as a first one.
  m_MenuTimer.Stop();
  m_nClicks = 0;
  OpenMenu(m_nClickRow, m_ptClick, 0);
}

void CFriendListBox::OpenMenu(int index, POINT at, int bOffline) {
  CFriendListItem* row = Row(index);
  if (row == nullptr) return;
  CChatLBtnMenu menu;
  menu.Init(row, at.x, at.y);
  if (bOffline) menu.DisableOnlineEntries();
  // The id is saved because the row may be gone when the menu closes. If the friend has moved, say
  // from index 4 to 2 by a resort, the choice is dropped as well.
  const DWORD userId = row->GetUserId();
  ++g_nChatModal;
  const int result = menu.DoModal();
  --g_nChatModal;
  // The row may have gone while the menu ran (a logout deletes every row).
  if (FindRow(userId) == index) RunMenuResult(result, index);
}

void CFriendListBox::RunMenuResult(int result, int index) {
  CFriendListItem* row = Row(index);
  if (row == nullptr) return;
  switch (result) {
    case 1110: OpenMessageWindow(row, 1, index); break;
    case 1111: ShowHistory(row); break;
    case 1112: SendFightInvite(row); break;
    case 1113: SendTradeInvite(row); break;
    case 1114:
      ShowUserInfo(row, index);
      break;
    default: break;
  }
}

void CFriendListBox::ShowUserInfo(CFriendListItem* row, int index) {
  // The list opens it without a panel; the panel still hands it the profile answer.
  CUserInfoDlg dlg;
  dlg.Init(this, 200, 200, nullptr);
  if (CNetManager* net = g_NetState.m_pNetManager.load()) net->SendUserInfo(row->GetUserId());
  // The stored profile fills the window at first; the answer to the request just sent arrives
  // while it runs, through the panel's pointer to the dialog.
  dlg.SetProfile(row->GetProfile(), 1);
  dlg.SetIndex(index);
  dlg.SetAddress(row->GetAddress());
  if (m_pPanel) m_pPanel->m_pUserInfoDlg = &dlg;
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  // The dialog lives on this stack frame, so the panel's pointer must go before the return, but
  // only if it still names this dialog and not one opened later.
  if (m_pPanel && m_pPanel->m_pUserInfoDlg == &dlg) m_pPanel->m_pUserInfoDlg = nullptr;
}

void CFriendListBox::ShowHistory(CFriendListItem* row) {
  CNetManager* net = g_NetState.m_pNetManager.load();
  CHistoryDlg dlg;
  dlg.Init(row, net ? net->GetUserName() : "");
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
}

int RunMessageWindow(CFriendListItem* row, int bKept, int index) {
  CSendMsgDlg dlg;
  dlg.Init(row, 0, 0, bKept);
  dlg.SetFriendIndex(index);
  // Registered before DoModal so that a row deleted while the window runs can reach it. The entry
  // must go before the dialog leaves scope, and it is found by dialog because its row may have
  // become null.
  g_aWindowRows.emplace_back(row, &dlg);
  ++g_nChatModal;
  const int result = dlg.DoModal();
  --g_nChatModal;
  std::erase_if(g_aWindowRows, [&dlg](const auto& window) { return window.second == &dlg; });
  return result;
}

// Turns false for a row as soon as its destructor has run, even while the window is still open.
bool MessageWindowShows(const CFriendListItem* row) {
  return std::any_of(g_aWindowRows.begin(), g_aWindowRows.end(),
                     [row](const auto& window) { return window.first == row; });
}

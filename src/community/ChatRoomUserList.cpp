/*
 * Rows of the room's member list and the list that holds them. What arrives from a member is
 * queued in that member's row, which hops until the queue is empty; a click takes the front entry
 * off and runs its answer, or picks the member as chat target when nothing waits. The queue's
 * states are shared by row and list: 0 trade invitation, 1 trade request, 2 fight invitation, 3
 * fight request. Row methods that remove entries end in PendingCheck, which puts the row back at
 * rest.
 */
#include "community/ChatRoomUserList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "community/ChatInterface.h"
#include "community/ChatMenus.h"
#include "community/ChatRoom.h"
#include "community/InviteDlg.h"
#include "community/TradeDlg.h"
#include "community/UserInfoDlg.h"
#include "engine/DialogList.h"
#include "engine/InputSeam.h"
#include "net/NetManager.h"

namespace {

constexpr COLORREF kMemberFaceKey = RGB(0, 255, 0);
constexpr COLORREF kMemberNameWhite = 0xFFFFFF;
constexpr COLORREF kMemberNameYellow = 0xFFFF00;
constexpr int kMemberHopMs = 500;
constexpr int kMemberFlashMs = 800;

std::string MemberFaceFile(BYTE face, int bNormal) {
  char name[64];
  // Files are numbered from 1 and faces from 0: face 4 gives D5.bmp, or D5g.bmp when bNormal is 0.
  std::snprintf(name, sizeof(name), bNormal ? "netd\\Net\\face\\D%d.bmp" : "netd\\Net\\face\\D%dg.bmp", face + 1);
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// A row

CChatRoomUserListBoxItem::CChatRoomUserListBoxItem(const ROOM_PROFILE& record, const QEMMSG_SENDER& sender,
                                                   LONG memberKey, CChatRoom* room, int bFriend)
    : m_Record(record), m_nMemberKey(memberKey), m_bFriend(bFriend ? 1 : 0), m_pRoom(room) {
  m_Profile.userId = sender.userId;
  // Copies the size of the destination, so the sender's name array must be at least as long.
  std::memcpy(m_Profile.name, sender.name, sizeof(m_Profile.name));
  m_Profile.attribute = sender.attribute;
  // The attribute doubles as the face number until SetProfile replaces the whole profile.
  m_Profile.face = sender.attribute;
  // Both timers are stopped right after they are made, so a new row stays still until AddEntry or
  // StartFlash sets one going.
  m_HopTimer.Create(TIMER_HOP, this, kMemberHopMs, TRUE);
  m_HopTimer.Stop();
  m_FlashTimer.Create(TIMER_FLASH, this, kMemberFlashMs, TRUE);
  m_FlashTimer.Stop();
  LoadFace(1);
  m_Name.Create(GetName().c_str(), 64, 16, 0, 0, 0, this);
  m_Name.SetFont("Arial", 400, 12, 0);
  m_Name.SetTextColor(kMemberNameWhite);
  m_Name.SetTransparent(TRUE);
  m_Tip.Init(this, GetName(), m_Profile.face, 0, 0);
  m_Tip.SetRecord(m_Record);
  m_Tip.Show(FALSE);
  AddChild(&m_Face, FALSE);
  AddChild(&m_Name, FALSE);
  m_nWidth = 117;
  m_nHeight = 23;
}

CChatRoomUserListBoxItem::~CChatRoomUserListBoxItem() = default;

void CChatRoomUserListBoxItem::LoadFace(int bNormal) {
  // Loads at the picture's present place, so that a change of face in mid-hop does not shift it.
  m_Face.Create(MemberFaceFile(m_Profile.face, bNormal).c_str(), m_Face.GetX(), m_Face.GetY(), TRUE);
  m_Face.SetColorKeyColor(kMemberFaceKey, TRUE);
}

// Records the home position, from which the hop measures its offsets, and puts both children
// there. The name begins where the face picture ends, so the face must be loaded before this runs.
BOOL CChatRoomUserListBoxItem::MoveTo(int x, int y, BOOL bRedraw) {
  m_nHomeX = x;
  m_nHomeY = y;
  m_nX = x;
  m_nY = y;
  m_Face.MoveTo(x, y, bRedraw);
  m_Name.MoveTo(x + m_Face.m_nWidth, y, bRedraw);
  return TRUE;
}

BOOL CChatRoomUserListBoxItem::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // The name label reports its clicks: the list takes them as the row's.
  if (*pMsg == MSG_STATICTEXT_CLICK) return 1;
  return C_DXDialog::WindowProc(pMsg, pW, pL);
}

void CChatRoomUserListBoxItem::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_HopTimer.Update(pElapsedMs);
  m_FlashTimer.Update(pElapsedMs);
  // An invitation nobody opens expires (one a frame at most); requests wait.
  for (auto it = m_aPending.begin(); it != m_aPending.end(); ++it) {
    // Only invitations (0 and 2) age. The age counts calls of Update, not milliseconds; at 60
    // calls a second 30000 of them last 500 seconds.
    if (it->state != 0 && it->state != 2) continue;
    if (it->age > kInvitationLifeFrames) {
      // The erase invalidates the iterator, so the method must leave the loop here; the entries
      // behind it age again from the next call.
      m_aPending.erase(it);
      PendingCheck();
      return;
    }
    ++it->age;
  }
}

void CChatRoomUserListBoxItem::OnTimer(UINT* pTimerID) {
  if (*pTimerID == TIMER_HOP) {
    // Each tick switches between home and a place 2 right and 2 up: a face at home at (10, 40)
    // goes to (12, 38), then back. Only the children move; m_nHomeX and m_nHomeY stay as they are.
    const int dx = m_bRaised ? 0 : 2, dy = m_bRaised ? 0 : -2;
    m_Face.MoveTo(m_nHomeX + dx, m_nHomeY + dy, TRUE);
    m_Name.MoveTo(m_nHomeX + m_Face.m_nWidth + dx, m_nHomeY + dy, TRUE);
    m_bRaised = !m_bRaised;
  } else if (*pTimerID == TIMER_FLASH) {
    // Count 0 shows the g picture and the other name colour, count 1 the normal look again. Count
    // 2 raises the counter to 3, which stops the timer and restores the normal look within the
    // same tick.
    const int even = m_nFlash % 2 == 0;
    LoadFace(!even);
    m_Name.SetTextColor(even ? kMemberNameYellow : kMemberNameWhite);
    ++m_nFlash;
    if (m_nFlash > 2) {
      m_FlashTimer.Stop();
      LoadFace(1);
      m_Name.SetTextColor(kMemberNameWhite);
    }
  }
}

void CChatRoomUserListBoxItem::StartFlash() {
  // Counting from 0 again lets a call during a flash begin the sequence anew.
  m_nFlash = 0;
  m_FlashTimer.Start(kMemberFlashMs, TRUE);
}

void CChatRoomUserListBoxItem::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  C_DXDialog::OnLButtonDown(pFlags, pPoint);
  m_Tip.Show(FALSE);
}

void CChatRoomUserListBoxItem::OnHoverEnter() {
  // The opaque label marks the row under the mouse, even when the checks below keep the tip
  // hidden.
  m_Name.SetTransparent(FALSE);
  if (m_pRoom == nullptr || !m_pRoom->IsRoomListClosed()) return;
  POINT mouse{0, 0};
  if (g_pInputSeam) mouse = g_pInputSeam->GetCursorPos();
  // The tip stands up and to the left of the mouse, its top held on the screen: a mouse at (700,
  // 150) gives x = 433, and y = 0 instead of -48.
  m_Tip.MoveTo(mouse.x - 267, std::max(0, static_cast<int>(mouse.y) - 198), TRUE);
  m_Tip.SetRecord(m_Record);
  m_Tip.Show(TRUE);
}

void CChatRoomUserListBoxItem::OnHoverLeave() {
  m_Name.SetTransparent(TRUE);
  m_Tip.Show(FALSE);
}

// The first entry of the same kind (invitation or request) takes the new state
// with age 0; else one is appended. Each kind thus holds at most one entry.
void CChatRoomUserListBoxItem::AddEntry(int state, int) {
  // States pair by subject: 0 and 1 are trade, 2 and 3 fight. A trade request (1) therefore
  // replaces a waiting trade invitation (0) at its place in the queue, while a fight entry is left
  // alone, and at most two entries wait in a row.
  const int pairFirst = state < 2 ? 0 : 2;
  auto it = std::find_if(m_aPending.begin(), m_aPending.end(),
                         [pairFirst](const INVITE_MSG& e) { return e.state == pairFirst || e.state == pairFirst + 1; });
  if (it != m_aPending.end())
    *it = INVITE_MSG{state, 0};
  else
    m_aPending.push_back(INVITE_MSG{state, 0});
  m_HopTimer.Resume();
}

void CChatRoomUserListBoxItem::AddInvitation(const SOCKADDR_IN& addr, int bTrade) {
  // One address serves both kinds, so a later invitation, trade or fight, overwrites the earlier
  // one's.
  m_Addr = addr;
  AddEntry(bTrade ? 0 : 2, 0);
}

void CChatRoomUserListBoxItem::AddRequest(NetLinkId link, int bTrade) {
  // Unlike the address, the links are kept apart by kind, so a fight request leaves the trade
  // request's link in place.
  m_Links.Set(bTrade, link);
  AddEntry(bTrade ? 1 : 3, 1);
}

// Takes the oldest place in the queue and returns its state, or -1 when nothing waits. If it was
// the last entry, the row stops hopping before the caller acts on the state.
int CChatRoomUserListBoxItem::PopInvitation() {
  if (m_aPending.empty()) return -1;
  const int state = m_aPending.front().state;
  m_aPending.erase(m_aPending.begin());
  PendingCheck();
  return state;
}

void CChatRoomUserListBoxItem::CancelRequest(int bTrade) {
  // Looks for the request state alone; an invitation of the same kind (0 or 2) stays queued.
  const int request = bTrade ? 1 : 3;
  auto it = std::find_if(m_aPending.begin(), m_aPending.end(), [request](const INVITE_MSG& e) { return e.state == request; });
  if (it != m_aPending.end()) m_aPending.erase(it);
  PendingCheck();
}

void CChatRoomUserListBoxItem::RemoveRequests() {
  std::erase_if(m_aPending, [](const INVITE_MSG& e) { return e.state == 1 || e.state == 3; });
  PendingCheck();
}

void CChatRoomUserListBoxItem::RemoveRequestsOn(NetLinkId link) {
  m_Links.RemoveOn(m_aPending, link);
  PendingCheck();
}

void CChatRoomUserListBoxItem::PendingCheck() {
  if (!m_aPending.empty()) return;
  m_HopTimer.Stop();
  // The hop may stop while the row is raised. Clearing the flag and moving home undoes the 2 pixel
  // shift and lets the next hop start from rest.
  m_bRaised = 0;
  MoveTo(m_nHomeX, m_nHomeY, TRUE);
}

void CChatRoomUserListBoxItem::SetProfile(const NET_USERINFO& profile) {
  m_Profile = profile;
  // A profile whose marker is empty gets the g picture. The move that follows places the name
  // again by the width of the newly loaded picture.
  LoadFace(profile.marker[0] != 0);
  MoveTo(m_nHomeX, m_nHomeY, TRUE);
}

// ---------------------------------------------------------------------------
// The list

CChatRoomUserListBox::CChatRoomUserListBox() = default;

CChatRoomUserListBox::~CChatRoomUserListBox() = default;

// Gives null for an item that is not a member row, which is why the callers test the result.
CChatRoomUserListBoxItem* CChatRoomUserListBox::Row(int index) const {
  return dynamic_cast<CChatRoomUserListBoxItem*>(GetItem(index));
}

// The list ignores keys.
void CChatRoomUserListBox::OnKeyDown(UINT*, UINT*, UINT*) {}

int CChatRoomUserListBox::AddInvitation(DWORD inviterId, const std::string&, BYTE, const SOCKADDR_IN& addr,
                                        int bTrade) {
  // The inviter is matched by user id alone, and the first such row takes the invitation. A result
  // of 0 means that no row has that id and nothing was queued.
  for (int i = 0; i < GetItemCount(); ++i) {
    if (CChatRoomUserListBoxItem* row = Row(i); row && row->GetUserId() == inviterId) {
      row->AddInvitation(addr, bTrade);
      return 1;
    }
  }
  return 0;
}

// The open details dialog shows the answer as its member's row knows the member: a
// friend's still offers to delete it.
void CChatRoomUserListBox::OnUserInfo(const NET_USERINFO& profile) {
  // Without a row for the member, the dialog keeps the mode it is in: one that does not offer to
  // add stays a friend's.
  int bFriend = m_pUserInfoDlg && !m_pUserInfoDlg->IsAdd();
  for (int i = 0; i < GetItemCount(); ++i) {
    CChatRoomUserListBoxItem* row = Row(i);
    if (row == nullptr || row->GetUserId() != profile.userId) continue;
    row->SetProfile(profile);
    bFriend = row->IsFriend();
  }
  if (m_pUserInfoDlg) m_pUserInfoDlg->SetProfile(profile, bFriend);
}

// A record the room passed on reaches only the invitation dialog that asked that
// member for it through the room, once for each time it asked. The answer dialog
// asks over its link and takes only what comes over that link.
void CChatRoomUserListBox::OnFightRecord(const ROOM_PROFILE& record) {
  // The cast gives null both when no dialog is open and when the open one is of another type;
  // either way the record is logged as dropped.
  auto* dlg = dynamic_cast<CInviteDlg*>(m_pInviteDlg);
  if (dlg == nullptr || !dlg->OnRoomFightRecord(record))
    LogDroppedNetMessage(QEM_ROOM_FIGHTRECORD, "no record was asked of that member through the room");
}

void CChatRoomUserListBox::Reset() {
  DeleteAllItems();
  // Only the pointers are cleared here; the dialogs themselves are not closed or deleted.
  m_pInviteDlg = m_pWaitDlg = nullptr;
  m_pInviteReturnDlg = nullptr;
  m_pTradeDlg = nullptr;
  m_bBusy = 0;
  m_bHost = 0;
  // Comes after the rows are gone, since RowLinks reports a row's links as held only while the row
  // exists.
  MarkHeldLinks();
}

void CChatRoomUserListBox::RemoveMember(int index) {
  DeleteItem(index);
  RefreshLayout();
  MarkHeldLinks();
}

// More than a query: when the room is the top dialog again, it clears the leftover records and
// then reports the player free.
int CChatRoomUserListBox::IsFree() {
  if (!m_pInviteReturnDlg && !m_pInviteDlg && !m_pWaitDlg && !m_bBusy) return 1;
  // Records of dialogs that are no longer on screen are stale.
  if (m_pRoom && g_DialogList.GetTop() == m_pRoom) {
    // With the room on top no chat dialog runs above it, so the modal count starts over together
    // with the pointers.
    g_nChatModal = 0;
    m_pInviteDlg = m_pWaitDlg = nullptr;
    m_pInviteReturnDlg = nullptr;
    m_bBusy = 0;
    MarkHeldLinks();
    return 1;
  }
  return 0;
}

bool CChatRoomUserListBox::IsAcceptedInviter(const SOCKADDR_IN& address) const {
  // Loaded once into a local, so that the null test and the use see the same pointer.
  CNetManager* net = g_NetState.m_pNetManager.load();
  return m_bAcceptedInviter && net && net->GetTCPClient().IsConnected() && SameNetPeer(m_AcceptedInviter, address);
}

CChatInterface* CChatRoomUserListBox::LinkPanel() const { return m_pRoom ? m_pRoom->GetPanel() : nullptr; }

// The member answered an invitation of the player's: a refusal of it counts no more.
bool CChatRoomUserListBox::MayKeepRequest(const QEMMSG_SENDER& sender, NetLinkId, int bTrade) {
  CChatInterface* panel = LinkPanel();
  // The counterpart of Invite, which noted the invitation with the panel under the same id, name
  // and kind. Without a panel the request is turned down.
  return panel && panel->TakeRoomInvitationAnswer(sender.userId, NetFieldText(sender.name), bTrade);
}

// The request waits in the row of the member it names, by id and name.
bool CChatRoomUserListBox::KeepRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade,
                                       const NET_PLAYERRECORD& record) {
  const std::string name = NetFieldText(sender.name);
  for (int i = 0; i < GetItemCount(); ++i) {
    CChatRoomUserListBoxItem* row = Row(i);
    // Both id and name must agree, and false tells the caller that no row took the request.
    if (row == nullptr || row->GetUserId() != sender.userId || row->GetName() != name) continue;
    row->AddRequest(link, bTrade);
    // Only a fight needs the player record; a trade request leaves the record of the last fight
    // request untouched.
    if (!bTrade) row->SetRequestRecord(record);
    return true;
  }
  return false;
}

void CChatRoomUserListBox::RowLinks(std::vector<NetLinkId>& held) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (const CChatRoomUserListBoxItem* row = Row(i)) row->HoldLinks(held);
}

void CChatRoomUserListBox::ForgetRequestsOn(NetLinkId link) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (CChatRoomUserListBoxItem* row = Row(i)) row->RemoveRequestsOn(link);
}

void CChatRoomUserListBox::OnItemClick(int index) {
  CChatRoomUserListBoxItem* row = Row(index);
  if (row == nullptr) return;
  if (row->GetInvitationCount() == 0) {
    if (m_pRoom) m_pRoom->SelectTarget(index, row->GetName());
    return;
  }
  // The entry is off the queue before its answer runs, so it cannot be answered twice. A second
  // entry waits for the next click.
  switch (row->PopInvitation()) {
    case 0: AnswerTradeInvitation(index); break;
    case 1: AnswerTradeRequest(index); break;
    case 2: AnswerFightInvitation(index); break;
    case 3: AnswerFightRequest(index); break;
    default: break;
  }
}

void CChatRoomUserListBox::OnRButtonUp(UINT*, POINT* pPoint) {
  const int index = HitTest(pPoint);
  CChatRoomUserListBoxItem* row = Row(index);
  if (row == nullptr) return;
  row->GetTip().Show(FALSE);
  CChatRBtnMenu menu;
  menu.Init(nullptr, pPoint->x, pPoint->y, row->IsFriend());
  const CNetManager* net = g_NetState.m_pNetManager.load();
  // The player's own row shows the menu with its entries disabled.
  if (net && row->GetUserId() == net->GetUserId()) menu.DisableEntries();
  const int command = menu.DoModal();
  // The row pointer is not used after the menu's modal run; the command handlers look the row up
  // again by index.
  OnMenuCommand(command, index);
}

void CChatRoomUserListBox::OnMenuCommand(int command, int index) {
  switch (command) {
    case 1112: InviteToFight(index); break;
    case 1113: InviteToTrade(index); break;
    case 1114: ShowUserInfo(index); break;
    case 1115: ToggleFriend(index); break;
    default: break;
  }
}

void CChatRoomUserListBox::InviteToFight(int index) { Invite(index, 0); }

void CChatRoomUserListBox::InviteToTrade(int index) { Invite(index, 1); }

// The invitation goes through the room; the panel notes it as out, so that the
// member's refusal, relayed by the room, counts once.
void CChatRoomUserListBox::Invite(int index, int bTrade) {
  CNetManager* net = g_NetState.m_pNetManager.load();
  CChatRoomUserListBoxItem* row = Row(index);
  if (row == nullptr || net == nullptr) return;
  // The room addresses members by key, but the panel notes the user id and name, because the
  // answer comes back under those. Nothing is noted when the send fails, so no answer is expected
  // then.
  const BOOL sent = bTrade ? net->SendRoomTradeInvite(row->GetMemberKey()) : net->SendRoomFightInvite(row->GetMemberKey());
  if (CChatInterface* panel = m_pRoom ? m_pRoom->GetPanel() : nullptr; panel && sent)
    panel->NoteRoomInvitationSent(row->GetUserId(), row->GetName(), bTrade);
}

void CChatRoomUserListBox::ShowUserInfo(int index) {
  CChatRoomUserListBoxItem* row = Row(index);
  if (row == nullptr) return;
  CUserInfoDlg dlg;
  dlg.Init(this, 300, 150, nullptr);
  // The dialog opens with the profile the row already has; the reply to this query reaches it
  // through OnUserInfo while DoModal runs.
  if (CNetManager* net = g_NetState.m_pNetManager.load()) net->SendUserInfo(row->GetUserId());
  dlg.SetProfile(row->GetProfile(), row->IsFriend());
  dlg.SetIndex(index);
  dlg.SetAddress(row->GetInviterAddress());
  if (row->GetMemberKey() == m_nOwnKey) dlg.DisableAddButton();
  // Points at a local object, so it has to be cleared as soon as DoModal returns, before the
  // dialog goes out of scope.
  m_pUserInfoDlg = &dlg;
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  m_pUserInfoDlg = nullptr;
}

void CChatRoomUserListBox::ToggleFriend(int index) {
  CChatRoomUserListBoxItem* row = Row(index);
  CNetManager* net = g_NetState.m_pNetManager.load();
  if (row == nullptr) return;
  QEMMSG_SENDER entry;
  entry.userId = row->GetUserId();
  std::memcpy(entry.name, row->GetProfile().name, sizeof(entry.name));
  entry.attribute = row->GetAttribute();
  if (net) {
    if (row->IsFriend())
      net->SendDeleteFriend(entry);
    else
      net->SendAddFriend(entry);
  }
  // The room is told the new state whether or not there is a net manager to send the change.
  if (m_pRoom) m_pRoom->ChangeFriend(entry, !row->IsFriend());
  // Comes last, because the choice between delete and add and the call above both read the old
  // state.
  row->SetFriend(!row->IsFriend());
}

// The member list's exchanges over direct links: the answers to invitations that
// came through the room (the invited member opens a link to the inviter and asks
// over it), the trade over the link, and what the link this side opened brings
// while the room is open. The inviter hosts: it talks over the link it accepted
// (its answers to the requests and what its accepted links bring are CLinkHost's,
// LinkHost.cpp); the invited member over the link it opened. The invited member's
// battles are in ChatRoomFight.cpp.
#include <cstring>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "community/ChatRoomUserList.h"
#include "community/InviteDlg.h"
#include "community/PeerDataCheck.h"
#include "community/TradeDlg.h"
#include "community/WaitForMsgDlg.h"
#include "net/NetManager.h"

namespace {

// Texts by number.
constexpr UINT kRoomLinkInviteText[2] = {675, 671};    // [bTrade]
constexpr UINT kRoomLinkWaitText[2] = {676, 672};
constexpr UINT kRoomLinkPeerLeftText[2] = {677, 674};
constexpr UINT kRoomLinkRetryText = 680;
constexpr UINT kRoomLinkLostText = 704;
constexpr int kRoomLinkYes = 6;

CNetManager* RoomLinkNet() { return g_NetState.m_pNetManager.load(); }

// Ends a recorded dialog with the code and forgets it.
void EndRecordedDialog(C_BaseWnd*& recorded, int code) {
  if (auto* dlg = dynamic_cast<C_DXDialog*>(recorded)) dlg->EndDialog(code);
  recorded = nullptr;
}

// Runs a dialog modally as the community runs its dialogs.
int RunRoomLinkModal(C_DXDialog& dlg) {
  ++g_nChatModal;
  const int result = dlg.DoModal();
  --g_nChatModal;
  return result;
}

void ShowRoomLinkLost() { ShowMessage(LoadResString(kRoomLinkLostText), 0); }

}  // namespace

// ---------------------------------------------------------------------------
// The invited side: an invitation that came through the room

void CChatRoomUserListBox::AnswerTradeInvitation(int index) { AnswerInvitation(index, 1); }

void CChatRoomUserListBox::AnswerFightInvitation(int index) { AnswerInvitation(index, 0); }

void CChatRoomUserListBox::AnswerInvitation(int index, int bTrade) {
  CChatRoomUserListBoxItem* row = Row(index);
  if (row == nullptr) return;
  CNetManager* net = RoomLinkNet();
  if (!IsFree()) {
    if (net) {
      if (bTrade)
        net->SendRoomTradeRefuse(row->GetMemberKey());
      else
        net->SendRoomFightRefuse(row->GetMemberKey());
    }
    return;
  }
  // A trade's peer is the inviter; a fight keeps the peer it had.
  if (bTrade) m_strPeerName = row->GetName();
  // The row may leave the room while the dialog runs: what the answer needs is copied.
  const SOCKADDR_IN addr = row->GetInviterAddress();
  QEMMSG_SENDER inviter;
  inviter.userId = row->GetUserId();
  std::memcpy(inviter.name, row->GetProfile().name, sizeof(inviter.name));
  inviter.attribute = row->GetAttribute();
  CInviteDlg dlg;
  dlg.Init(this, 300, 260, "", ChatTextWithName(kRoomLinkInviteText[bTrade ? 1 : 0], row->GetName()), bTrade ? 1 : 0,
           1);
  dlg.SetInviter(addr, inviter);
  dlg.SetRoomMember(row->GetMemberKey());
  m_pInviteDlg = &dlg;
  const int result = RunRoomLinkModal(dlg);
  m_pInviteDlg = nullptr;
  // A refusal went through the room from the dialog itself.
  if (result == CInviteDlg::IDC_ACCEPT) AcceptInvitation(addr, NetFieldText(inviter.name), bTrade);
}

// Asks the inviter over a new link, asking the player again while it cannot be
// sent, then waits for the answer. The player's cancel goes over the link as far as
// the link takes it at once, and the link closes with it, whether it went or not:
// nothing the inviter does or fails to do keeps the link open.
void CChatRoomUserListBox::AcceptInvitation(const SOCKADDR_IN& addr, const std::string& name, int bTrade) {
  CNetManager* net = RoomLinkNet();
  if (net == nullptr) return;
  m_strAskedName = name;
  // The inviter is a peer of the session while the link to it is open.
  m_AcceptedInviter = addr;
  m_bAcceptedInviter = 1;
  CWaitForMsgDlg wait;
  wait.Init(nullptr, 300, 260, LoadResString(kRoomLinkWaitText[bTrade ? 1 : 0]));
  m_pWaitDlg = &wait;
  for (;;) {
    // A fight request carries the record as the player stands now, on every try.
    const BOOL sent = bTrade ? net->SendTradeRequest(&addr, TRUE, 0)
                             : net->SendFightRequest(&addr, OwnPlayerRecord(), TRUE, 0);
    if (sent) break;
    if (ShowMessage(LoadResString(kRoomLinkRetryText), 4) != kRoomLinkYes) {
      if (m_pWaitDlg == &wait) m_pWaitDlg = nullptr;
      m_pInviteDlg = nullptr;
      return;
    }
  }
  const int result = RunRoomLinkModal(wait);
  if (m_pWaitDlg == &wait) m_pWaitDlg = nullptr;
  m_pInviteDlg = nullptr;
  if (result != CWaitForMsgDlg::IDC_CANCEL) return;
  if (bTrade)
    net->SendTradeCancelRequest();
  else
    net->SendFightCancelRequest();
  net->CloseClientLink();
}

// ---------------------------------------------------------------------------
// The inviting side: a request over an accepted link

void CChatRoomUserListBox::AnswerTradeRequest(int index) {
  if (CChatRoomUserListBoxItem* row = Row(index))
    AnswerTradeRequest(row->GetName(), row->GetLink(1), row->GetAttribute());
}

void CChatRoomUserListBox::AnswerFightRequest(int index) {
  if (CChatRoomUserListBoxItem* row = Row(index))
    AnswerFightRequest(row->GetName(), row->GetLink(0), row->GetAttribute(), row->GetRequestRecord());
}

void CChatRoomUserListBox::OpenTrade(NetLinkId link, int bHost) {
  if (!IsFree()) {
    if (bHost)
      CloseAcceptedLink(link);
    else
      CloseOpenedLink();
    return;
  }
  m_bBusy = 1;
  CTradeDlg dlg;
  dlg.Init(this, 0, 0);
  m_pTradeDlg = &dlg;
  dlg.SetPeerLink(link, m_strPeerName);
  // The accepted link of a trade this side hosts may stay quiet while a player thinks.
  MarkHeldLinks();
  RunRoomLinkModal(dlg);
  m_pTradeDlg = nullptr;
  m_bBusy = 0;
  MarkHeldLinks();
}

// A refusal (0x505, 0x406) on the opened link counts only while this side waits; the
// player is told the name of the member asked over that link, whatever name the
// refusal carries.
void CChatRoomUserListBox::OnLinkRefused(const BYTE* msg, std::size_t len, int bTrade) {
  QEMGAMEMSG_Sender refusal;
  refusal.type = bTrade ? QEM_TRADE_REFUSE : QEM_FIGHT_REFUSE;
  if (m_pWaitDlg == nullptr || !QEMGAMEMSG_Sender::Read(msg, len, refusal)) return;
  EndRecordedDialog(m_pWaitDlg, 0);
  if (CNetManager* net = RoomLinkNet()) net->CloseClientLink();
  ShowMessage(ChatTextWithName(kRoomLinkPeerLeftText[bTrade ? 1 : 0], m_strAskedName), 0);
}

// The game's own close of its link yields no 0x600: what ran on it ends here.
void CChatRoomUserListBox::CloseOpenedLink() {
  if (CNetManager* net = RoomLinkNet()) net->CloseClientLink();
  OnOpenedLinkClosed();
}

bool CChatRoomUserListBox::TakesStart() { return m_pWaitDlg != nullptr || IsFree(); }

// Only what runs on the opened link ends with it: the wait for its answer, the trade
// or the battle this side joined as guest. A trade or battle this side hosts runs on
// an accepted link and goes on.
void CChatRoomUserListBox::OnOpenedLinkClosed() {
  m_bAcceptedInviter = 0;
  if (m_pWaitDlg) {
    EndRecordedDialog(m_pWaitDlg, 0);
    ShowRoomLinkLost();
    return;
  }
  if (TradeRunsOn(kNoNetLink, true)) {
    if (m_pTradeDlg->IsCompleted()) return;
    ShowRoomLinkLost();
    m_pTradeDlg->Leave(0);
  }
  if (!m_bHost) EndFightForClosedLink();
}

// ---------------------------------------------------------------------------
// Dispatch

void CChatRoomUserListBox::OnOpenedLinkMessage(const BYTE* msg, std::size_t len) {
  if (msg == nullptr || len < QEMMSG_HEADER::kSize) return;
  if (OnEitherLinkMessage(msg, len, kNoNetLink, true)) return;
  switch (NetMsgType(msg)) {
    case QEM_FIGHT_END: OnLinkFightEnd(msg, len); break;
    case QEM_FIGHT_START:
    case QEM_TRADE_START:
      // A start the player does not wait for while something else is under way opens
      // nothing: its link closes.
      if (!TakesStart()) {
        CloseOpenedLink();
        break;
      }
      // The wait is over whatever the battle screen or the trade then does.
      if (m_pWaitDlg) EndRecordedDialog(m_pWaitDlg, 0);
      if (NetMsgType(msg) == QEM_FIGHT_START)
        OnLinkFightStart();
      else
        OpenTrade(kNoNetLink, 0);
      break;
    case QEM_FIGHT_REFUSE: OnLinkRefused(msg, len, 0); break;
    case QEM_TRADE_REFUSE: OnLinkRefused(msg, len, 1); break;
    case QEM_NET_LINKCLOSED: OnOpenedLinkClosed(); break;
    default: break;
  }
}

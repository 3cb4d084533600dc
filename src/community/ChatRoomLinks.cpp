// The member list's exchanges over direct links: the answers to invitations that
// came through the room (the invited member opens a link to the inviter and asks
// over it), the inviter's answers to those requests, the trade over the link, and
// everything a direct link brings while the room is open. The inviter hosts: it
// talks over the link it accepted; the invited member over the link it opened.
// The battles themselves are in ChatRoomFight.cpp.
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
constexpr UINT kRoomLinkAnswerText[2] = {678, 673};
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

// Whether the answer of a request dialog goes over its link. A link closed while the
// dialog ran takes none: a Start (or Fight) pressed before that close was handled is
// told what the close would have told, the close then finding no dialog to end.
bool AnswerGoes(NetLinkId link, int result) {
  CNetManager* net = RoomLinkNet();
  if (net != nullptr && net->GetTCPServer().IsLinkOpen(link)) return true;
  if (result == CInviteReturnDlg::IDC_START) ShowRoomLinkLost();
  return false;
}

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

// A request whose link has closed (its 0x600 may still be on its way) is answered
// by nobody: what came over the link is dropped, and nothing is sent.
bool CChatRoomUserListBox::RequestLinkOpen(NetLinkId link, SHORT type) {
  CNetManager* net = RoomLinkNet();
  if (net == nullptr || net->GetTCPServer().IsLinkOpen(link)) return true;
  LogDroppedNetMessage(type, "its link has closed");
  DropRequestsOn(link);
  return false;
}

int CChatRoomUserListBox::RunRequestAnswer(const std::string& name, NetLinkId link, BYTE attribute, int bTrade) {
  m_strPeerName = name;
  CInviteReturnDlg dlg;
  dlg.Init(this, 300, 260, "", ChatTextWithName(kRoomLinkAnswerText[bTrade ? 1 : 0], name), bTrade ? 1 : 0);
  dlg.SetPeerLink(link, name, attribute);
  m_pInviteReturnDlg = &dlg;
  MarkHeldLinks();  // the request waits for the player: its link is kept
  const int result = RunRoomLinkModal(dlg);
  // A dialog that its link's close or cancel ended has told the player why, whatever
  // was pressed in the same frame: its answer is none.
  if (m_pInviteReturnDlg != &dlg) return 0;
  m_pInviteReturnDlg = nullptr;
  return result;
}

void CChatRoomUserListBox::AnswerTradeRequest(const std::string& name, NetLinkId link, BYTE attribute) {
  if (!RequestLinkOpen(link, QEM_TRADE_REQUEST)) return;
  const int result = RunRequestAnswer(name, link, attribute, 1);
  if (!AnswerGoes(link, result)) return MarkHeldLinks();
  CNetManager* net = RoomLinkNet();
  if (result == CInviteReturnDlg::IDC_START) {
    net->SendTradeStart(link);
    OpenTrade(link, 1);
  } else if (result == CInviteReturnDlg::IDC_CANCEL) {
    net->SendTradeRefuse(link);
  }
  MarkHeldLinks();
}

void CChatRoomUserListBox::AnswerFightRequest(const std::string& name, NetLinkId link, BYTE attribute,
                                              const NET_PLAYERRECORD& record) {
  if (!RequestLinkOpen(link, QEM_FIGHT_REQUEST)) return;
  const NET_PLAYERRECORD guest = record;  // the caller's copy may go with its row
  const int result = RunRequestAnswer(name, link, attribute, 0);
  if (!AnswerGoes(link, result)) return MarkHeldLinks();
  CNetManager* net = RoomLinkNet();
  if (result == CInviteReturnDlg::IDC_START) {
    net->SendFightStart(link);
    HostFight(link, guest);
  } else if (result == CInviteReturnDlg::IDC_CANCEL) {
    net->SendFightRefuse(link);
  }
  MarkHeldLinks();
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

// A request (0x506, 0x404): answered at once when free, else kept in the row of the
// member it names (its id and name) when it answers the player's invitation of its
// kind to that member, else refused. A fight request whose record does not hold is
// refused. A kept request keeps its link until it is answered, cancelled or closed:
// so only a member the player invited can keep a link, one for each invitation.
void CChatRoomUserListBox::OnLinkRequest(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade) {
  CNetManager* net = RoomLinkNet();
  // A request that was on its way while its link closed asks over nothing.
  if (net && !net->GetTCPServer().IsLinkOpen(link)) {
    LogDroppedNetMessage(NetMsgType(msg), "its link has closed");
    return;
  }
  QEMGAMEMSG_FIGHT_Request request;
  if (bTrade) {
    QEMGAMEMSG_Sender asked;
    asked.type = QEM_TRADE_REQUEST;
    if (!QEMGAMEMSG_Sender::Read(msg, len, asked)) return;
    request.sender = asked.sender;
  } else {
    if (!QEMGAMEMSG_FIGHT_Request::Read(msg, len, request)) return;
    NetFightData checked;
    std::string why;
    if (!CheckPeerPlayerRecord(request.record, checked, &why)) {
      LogRefusedPeerData("Fight request refused, its player record is wrong", why);
      if (net) net->SendFightRefuse(link);
      return;
    }
  }
  const std::string name = NetFieldText(request.sender.name);
  // The member answered an invitation of the player's: a refusal of it counts no more.
  CChatInterface* panel = m_pRoom ? m_pRoom->GetPanel() : nullptr;
  const bool invited = panel && panel->TakeRoomInvitationAnswer(request.sender.userId, name, bTrade);
  if (IsFree()) {
    if (bTrade)
      AnswerTradeRequest(name, link, request.sender.attribute);
    else
      AnswerFightRequest(name, link, request.sender.attribute, request.record);
    return;
  }
  for (int i = 0; i < GetItemCount() && invited; ++i) {
    CChatRoomUserListBoxItem* row = Row(i);
    if (row == nullptr || row->GetUserId() != request.sender.userId || row->GetName() != name) continue;
    row->AddRequest(link, bTrade);
    if (!bTrade) row->SetRequestRecord(request.record);
    MarkHeldLinks();
    return;
  }
  if (net == nullptr) return;
  if (bTrade)
    net->SendTradeRefuse(link);
  else
    net->SendFightRefuse(link);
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

// A cancel (0x508, 0x408) on an accepted link closes that link, and everything
// that came over it ends with it: the answer dialog of its request (the player is
// told that the member who asked there gave up, by the name asked in, whatever name
// the cancel carries), the trade or the battle on it, the requests kept in rows.
// Nothing of another link is touched: a cancel never reaches another member's
// request, trade or battle.
void CChatRoomUserListBox::OnLinkCancel(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade) {
  QEMGAMEMSG_Sender cancel;
  cancel.type = bTrade ? QEM_TRADE_CANCELREQUEST : QEM_FIGHT_CANCELREQUEST;
  if (!QEMGAMEMSG_Sender::Read(msg, len, cancel)) return;
  if (CInviteReturnDlg* answer = AnswerOn(link)) {
    const std::string asker = answer->PeerName();
    EndRecordedDialog(m_pInviteReturnDlg, 0);
    ShowMessage(ChatTextWithName(kRoomLinkPeerLeftText[bTrade ? 1 : 0], asker), 0);
  }
  CloseAcceptedLink(link);
}

// What the link owned ends at once, through the one handler of closed links; the
// link server's 0x600 for the close then finds nothing left to end.
void CChatRoomUserListBox::CloseAcceptedLink(NetLinkId link) {
  if (CNetManager* net = RoomLinkNet()) net->CloseServerLink(link);
  OnAcceptedLinkClosed(link);
}

// The game's own close of its link yields no 0x600: what ran on it ends here.
void CChatRoomUserListBox::CloseOpenedLink() {
  if (CNetManager* net = RoomLinkNet()) net->CloseClientLink();
  OnOpenedLinkClosed();
}

bool CChatRoomUserListBox::TakesStart() { return m_pWaitDlg != nullptr || IsFree(); }

CInviteReturnDlg* CChatRoomUserListBox::AnswerOn(NetLinkId link) const {
  auto* answer = dynamic_cast<CInviteReturnDlg*>(m_pInviteReturnDlg);
  return answer && answer->IsLink() && answer->GetLink() == link ? answer : nullptr;
}

// A closed accepted link (its peer closed it, the link server did, or the game):
// whatever came over it ends, the rows' requests included, whatever else it ends.
// Run twice for one link (the game's own close, then its 0x600), the second finds
// nothing to end.
void CChatRoomUserListBox::OnAcceptedLinkClosed(NetLinkId link) {
  DropRequestsOn(link);
  if (AnswerOn(link)) {
    EndRecordedDialog(m_pInviteReturnDlg, 0);
    ShowRoomLinkLost();
    return;
  }
  auto* trade = dynamic_cast<CTradeDlg*>(m_pTradeDlg);
  if (trade && (trade->IsCompleted() || trade->HasLeft())) return;
  if (trade && trade->GetLink() == link) {
    ShowRoomLinkLost();
    trade->Leave(0);
    return;
  }
  // Only the link of the battle this side hosts ends it: anybody can open a link
  // and close it.
  if (m_bHost && link == m_BattleLink) EndFightForClosedLink();
}

void CChatRoomUserListBox::DropRequestsOn(NetLinkId link) {
  ForgetRequestsOn(link);
  MarkHeldLinks();
}

void CChatRoomUserListBox::ForgetRequestsOn(NetLinkId link) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (CChatRoomUserListBoxItem* row = Row(i)) row->RemoveRequestsOn(link);
}

void CChatRoomUserListBox::OnOpenedLinkClosed() {
  m_bAcceptedInviter = 0;
  if (m_pWaitDlg) {
    EndRecordedDialog(m_pWaitDlg, 0);
    ShowRoomLinkLost();
    return;
  }
  if (auto* trade = dynamic_cast<CTradeDlg*>(m_pTradeDlg)) {
    if (trade->IsCompleted()) return;
    ShowRoomLinkLost();
    trade->Leave(0);
  }
  // The opened link is the battle's only when this side is the guest.
  if (!m_bHost) EndFightForClosedLink();
}

// ---------------------------------------------------------------------------
// Dispatch

// The open trade's partner talks on the trade's own link: the host's trade on the
// link it accepted, the guest's on the link it opened. Anything on another link is
// dropped.
CTradeDlg* CChatRoomUserListBox::TradeOfLink(SHORT type, NetLinkId link, bool bOpened) const {
  auto* trade = dynamic_cast<CTradeDlg*>(m_pTradeDlg);
  if (trade == nullptr) return nullptr;
  if (IsAcceptedLink(trade->GetLink()) ? (!bOpened && link == trade->GetLink()) : bOpened) return trade;
  LogDroppedNetMessage(type, "not on the link of the trade");
  return nullptr;
}

// A battle's host data comes to the guest on the link it opened; the host takes only
// what it put into its own queue (an accepted message without a link).
bool CChatRoomUserListBox::FromBattleHost(NetLinkId link, bool bOpened) const {
  if (m_pFightScreen == nullptr || (m_bHost ? (!bOpened && link == kNoNetLink) : bOpened)) return true;
  LogDroppedNetMessage(QEM_FIGHT_HOSTDATA, "not from the host of the battle");
  return false;
}

bool CChatRoomUserListBox::OnEitherLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link, bool bOpened) {
  const SHORT type = NetMsgType(msg);
  switch (type) {
    case QEM_CHAT_SESSIONTEXT: {
      QEMMSG_CHAT_SessionText text;
      if (CTradeDlg* trade = TradeOfLink(type, link, bOpened); trade && QEMMSG_CHAT_SessionText::Read(msg, len, text))
        trade->AddTextLine("<" + m_strPeerName + ">:" + text.text);
      return true;
    }
    case QEM_FIGHT_HOSTDATA:
      if (FromBattleHost(link, bOpened)) OnLinkHostData(msg, len);
      return true;
    case QEM_FIGHT_RECORD: {
      // A record over a link counts only for the answer dialog that asks over it; the
      // invitation dialog asks through the room, whose records come as 0x609.
      QEMGAMEMSG_FIGHT_Record record;
      CInviteReturnDlg* answer = bOpened ? nullptr : AnswerOn(link);
      if (answer && QEMGAMEMSG_FIGHT_Record::Read(msg, len, record))
        answer->OnFightRecord(record.profile);
      else
        LogDroppedNetMessage(type, "no record was asked over that link");
      return true;
    }
    case QEM_FIGHT_RECORDREQUEST:
      if (CChatInterface* panel = m_pRoom ? m_pRoom->GetPanel() : nullptr) panel->AnswerRecordRequest(link);
      return true;
    case QEM_TRADE_GOODS:
      if (CTradeDlg* trade = TradeOfLink(type, link, bOpened)) trade->OnGoodsMessage(msg, len);
      return true;
    case QEM_TRADE_READY:
    case QEM_TRADE_CONFIRM: {
      QEMGAMEMSG_TRADE_Byte value;
      value.type = type;
      CTradeDlg* trade = TradeOfLink(type, link, bOpened);
      if (trade == nullptr || !QEMGAMEMSG_TRADE_Byte::Read(msg, len, value)) return true;
      if (value.type == QEM_TRADE_READY)
        trade->OnReady(PeerFlag(value.value));
      else
        trade->OnConfirm(PeerFlag(value.value));
      return true;
    }
    default: return false;
  }
}

void CChatRoomUserListBox::OnAcceptedLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link) {
  if (msg == nullptr || len < QEMMSG_HEADER::kSize) return;
  if (OnEitherLinkMessage(msg, len, link, false)) return;
  switch (NetMsgType(msg)) {
    case QEM_FIGHT_REQUEST: OnLinkRequest(msg, len, link, 0); break;
    case QEM_TRADE_REQUEST: OnLinkRequest(msg, len, link, 1); break;
    case QEM_FIGHT_CANCELREQUEST: OnLinkCancel(msg, len, link, 0); break;
    case QEM_TRADE_CANCELREQUEST: OnLinkCancel(msg, len, link, 1); break;
    case QEM_FIGHT_GUESTDATA: OnLinkGuestData(msg, len, link); break;
    case QEM_NET_LINKCLOSED: OnAcceptedLinkClosed(link); break;
    default: break;
  }
}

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

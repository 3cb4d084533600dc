// The side that other players ask over the links they open to it (see LinkHost.h):
// the answers to their requests, the trade and the battle hosted over the accepted
// link, and what a link's cancel or close ends. The host sends over the accepted
// link and its own battle commands through the connection manager's loopback;
// nothing here waits for an acknowledgement: a closed link ends what ran on it.
#include "community/LinkHost.h"

#include <algorithm>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "battle/screen/FightDialog2.h"
#include "community/ChatInterface.h"
#include "community/InviteDlg.h"
#include "community/PeerDataCheck.h"
#include "community/TradeDlg.h"
#include "data/MainNpcData.h"
#include "data/NetFightData.h"
#include "net/NetManager.h"

namespace {

// Texts by number, [bTrade].
constexpr UINT kLinkHostAnswerText[2] = {678, 673};
constexpr UINT kLinkHostPeerLeftText[2] = {677, 674};
constexpr UINT kLinkHostLostText = 704;

CNetManager* LinkHostNet() { return g_NetState.m_pNetManager.load(); }

void ShowLinkHostLost() { ShowMessage(LoadResString(kLinkHostLostText), 0); }

// Whether the answer of a request dialog goes over its link. A link closed while the
// dialog ran takes none: a Start (or Fight) pressed before that close was handled is
// told what the close would have told, the close then finding no dialog to end.
bool AnswerGoes(NetLinkId link, int result) {
  CNetManager* net = LinkHostNet();
  if (net != nullptr && net->GetTCPServer().IsLinkOpen(link)) return true;
  if (result == CInviteReturnDlg::IDC_START) ShowLinkHostLost();
  return false;
}

}  // namespace

void HoldLink(std::vector<NetLinkId>& held, NetLinkId link) {
  if (IsAcceptedLink(link) && std::find(held.begin(), held.end(), link) == held.end()) held.push_back(link);
}

// The panel owns the connection manager: with it gone there is nothing to free, and
// the panel is not asked.
CLinkHost::~CLinkHost() {
  CNetManager* net = LinkHostNet();
  if (net == nullptr) return;
  for (NetLinkId link : m_aMarkedLinks)
    if (m_pMarkPanel == nullptr || !m_pMarkPanel->KeepsLink(link, this)) net->SetLinkBusy(link, false);
}

// ---------------------------------------------------------------------------
// Requests and their answers

// A request whose link has closed (its 0x600 may still be on its way) is answered
// by nobody: what came over the link is dropped, and nothing is sent.
bool CLinkHost::RequestLinkOpen(NetLinkId link, SHORT type) {
  CNetManager* net = LinkHostNet();
  if (net == nullptr || net->GetTCPServer().IsLinkOpen(link)) return true;
  LogDroppedNetMessage(type, "its link has closed");
  DropRequestsOn(link);
  return false;
}

int CLinkHost::RunRequestAnswer(const std::string& name, NetLinkId link, BYTE attribute, int bTrade) {
  m_strPeerName = name;
  CInviteReturnDlg dlg;
  dlg.Init(LinkWindow(), 300, 260, "", ChatTextWithName(kLinkHostAnswerText[bTrade ? 1 : 0], name), bTrade ? 1 : 0);
  dlg.SetPeerLink(link, name, attribute);
  m_pInviteReturnDlg = &dlg;
  MarkHeldLinks();  // the request waits for the player: its link is kept
  ++g_nChatModal;
  const int result = dlg.DoModal();
  --g_nChatModal;
  // A dialog that its link's close or cancel ended has told the player why, whatever
  // was pressed in the same frame: its answer is none.
  if (m_pInviteReturnDlg != &dlg) return 0;
  m_pInviteReturnDlg = nullptr;
  return result;
}

void CLinkHost::AnswerTradeRequest(const std::string& name, NetLinkId link, BYTE attribute) {
  if (!RequestLinkOpen(link, QEM_TRADE_REQUEST)) return;
  const int result = RunRequestAnswer(name, link, attribute, 1);
  if (!AnswerGoes(link, result)) return MarkHeldLinks();
  CNetManager* net = LinkHostNet();
  if (result == CInviteReturnDlg::IDC_START) {
    net->SendTradeStart(link);
    OpenTrade(link, 1);
  } else if (result == CInviteReturnDlg::IDC_CANCEL) {
    net->SendTradeRefuse(link);
  }
  MarkHeldLinks();
}

void CLinkHost::AnswerFightRequest(const std::string& name, NetLinkId link, BYTE attribute,
                                   const NET_PLAYERRECORD& record) {
  if (!RequestLinkOpen(link, QEM_FIGHT_REQUEST)) return;
  const NET_PLAYERRECORD guest = record;  // the caller's copy may go with its row
  const int result = RunRequestAnswer(name, link, attribute, 0);
  if (!AnswerGoes(link, result)) return MarkHeldLinks();
  CNetManager* net = LinkHostNet();
  if (result == CInviteReturnDlg::IDC_START) {
    net->SendFightStart(link);
    HostFight(link, guest);
  } else if (result == CInviteReturnDlg::IDC_CANCEL) {
    net->SendFightRefuse(link);
  }
  MarkHeldLinks();
}

bool CLinkHost::ReadLinkRequest(const BYTE* msg, std::size_t len, QEMGAMEMSG_FIGHT_Request& request) {
  if (len < static_cast<std::size_t>(QEMMSG_HEADER::kSize)) return false;
  switch (NetMsgType(msg)) {
    case QEM_FIGHT_REQUEST: return QEMGAMEMSG_FIGHT_Request::Read(msg, len, request);
    case QEM_TRADE_REQUEST: {
      QEMGAMEMSG_Sender asked;
      asked.type = QEM_TRADE_REQUEST;
      if (!QEMGAMEMSG_Sender::Read(msg, len, asked)) return false;
      request.sender = asked.sender;
      return true;
    }
    default: return false;
  }
}

void CLinkHost::OnLinkRequest(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade) {
  QEMGAMEMSG_FIGHT_Request request;
  if (ReadLinkRequest(msg, len, request)) TakeLinkRequest(request.sender, link, bTrade, request.record);
}

// A fight request whose record does not hold is refused. A kept request keeps its
// link until it is answered, cancelled or closed.
void CLinkHost::TakeLinkRequest(const QEMMSG_SENDER& sender, NetLinkId link, int bTrade,
                                const NET_PLAYERRECORD& record) {
  CNetManager* net = LinkHostNet();
  // A request that was on its way while its link closed asks over nothing.
  if (net && !net->GetTCPServer().IsLinkOpen(link)) {
    LogDroppedNetMessage(bTrade ? QEM_TRADE_REQUEST : QEM_FIGHT_REQUEST, "its link has closed");
    return;
  }
  if (!bTrade) {
    NetFightData checked;
    std::string why;
    if (!CheckPeerPlayerRecord(record, checked, &why)) {
      LogRefusedPeerData("Fight request refused, its player record is wrong", why);
      if (net) net->SendFightRefuse(link);
      return;
    }
  }
  const std::string name = NetFieldText(sender.name);
  const bool keepable = MayKeepRequest(sender, link, bTrade);
  if (IsFree()) {
    if (bTrade)
      AnswerTradeRequest(name, link, sender.attribute);
    else
      AnswerFightRequest(name, link, sender.attribute, record);
    return;
  }
  if (keepable && KeepRequest(sender, link, bTrade, record)) {
    MarkHeldLinks();
    return;
  }
  if (net == nullptr) return;
  if (bTrade)
    net->SendTradeRefuse(link);
  else
    net->SendFightRefuse(link);
}

// A cancel (0x508, 0x408) on an accepted link closes that link, and everything
// that came over it ends with it: the answer dialog of its request (the player is
// told that the player who asked there gave up, by the name asked in, whatever name
// the cancel carries), the trade or the battle on it, the requests kept in rows.
// Nothing of another link is touched.
void CLinkHost::OnLinkCancel(const BYTE* msg, std::size_t len, NetLinkId link, int bTrade) {
  QEMGAMEMSG_Sender cancel;
  cancel.type = bTrade ? QEM_TRADE_CANCELREQUEST : QEM_FIGHT_CANCELREQUEST;
  if (!QEMGAMEMSG_Sender::Read(msg, len, cancel)) return;
  if (CInviteReturnDlg* answer = AnswerOn(link)) {
    const std::string asker = answer->PeerName();
    answer->EndDialog(0);
    m_pInviteReturnDlg = nullptr;
    ShowMessage(ChatTextWithName(kLinkHostPeerLeftText[bTrade ? 1 : 0], asker), 0);
  }
  CloseAcceptedLink(link);
}

// ---------------------------------------------------------------------------
// Links

// What the link owned ends at once, through the one handler of closed links; the
// link server's 0x600 for the close then finds nothing left to end.
void CLinkHost::CloseAcceptedLink(NetLinkId link) {
  if (CNetManager* net = LinkHostNet()) net->CloseServerLink(link);
  OnAcceptedLinkClosed(link);
}

CInviteReturnDlg* CLinkHost::AnswerOn(NetLinkId link) const {
  return m_pInviteReturnDlg && m_pInviteReturnDlg->IsLink() && m_pInviteReturnDlg->GetLink() == link
             ? m_pInviteReturnDlg
             : nullptr;
}

// A closed accepted link (its peer closed it, the link server did, or the game):
// whatever came over it ends, the rows' requests included, whatever else it ends.
// Run twice for one link (the game's own close, then its 0x600), the second finds
// nothing to end.
void CLinkHost::OnAcceptedLinkClosed(NetLinkId link) {
  DropRequestsOn(link);
  if (CInviteReturnDlg* answer = AnswerOn(link)) {
    answer->EndDialog(0);
    m_pInviteReturnDlg = nullptr;
    ShowLinkHostLost();
    return;
  }
  if (m_pTradeDlg && (m_pTradeDlg->IsCompleted() || m_pTradeDlg->HasLeft())) return;
  if (m_pTradeDlg && m_pTradeDlg->IsLinkMode() && m_pTradeDlg->GetLink() == link) {
    ShowLinkHostLost();
    m_pTradeDlg->Leave(0);
    return;
  }
  // Only the link of the battle this side hosts ends it: anybody can open a link
  // and close it.
  if (m_bHost && link == m_BattleLink) EndFightForClosedLink();
}

void CLinkHost::DropRequestsOn(NetLinkId link) {
  ForgetRequestsOn(link);
  MarkHeldLinks();
}

std::vector<NetLinkId> CLinkHost::HeldLinks() const {
  std::vector<NetLinkId> held;
  RowLinks(held);
  if (CInviteReturnDlg* answer = m_pInviteReturnDlg; answer && answer->IsLink()) HoldLink(held, answer->GetLink());
  if (m_pTradeDlg && m_pTradeDlg->IsLinkMode()) HoldLink(held, m_pTradeDlg->GetLink());
  if (m_pFightScreen && m_bHost) HoldLink(held, m_BattleLink);
  return held;
}

void CLinkHost::MarkHeldLinks() {
  std::vector<NetLinkId> held = HeldLinks();
  if (CNetManager* net = LinkHostNet()) {
    const auto in = [](const std::vector<NetLinkId>& links, NetLinkId link) {
      return std::find(links.begin(), links.end(), link) != links.end();
    };
    // Marked busy anew each time: a link that is no longer open takes the rows'
    // requests that came over it along (the game may have closed it itself).
    bool gone = false;
    for (NetLinkId link : held) {
      if (net->SetLinkBusy(link, true)) continue;
      gone = true;
      ForgetRequestsOn(link);
    }
    if (gone) held = HeldLinks();
    // A link the panel still keeps (a held request of it, the other list's) stays
    // marked: whoever keeps it frees it.
    m_pMarkPanel = LinkPanel();
    for (NetLinkId link : m_aMarkedLinks)
      if (!in(held, link) && !(m_pMarkPanel && m_pMarkPanel->KeepsLink(link, this))) net->SetLinkBusy(link, false);
  }
  m_aMarkedLinks = std::move(held);
}

bool CLinkHost::Holds(NetLinkId link) const {
  const std::vector<NetLinkId> held = HeldLinks();
  return std::find(held.begin(), held.end(), link) != held.end();
}

// ---------------------------------------------------------------------------
// Dispatch

// The open trade's partner talks on the trade's own link: the host's trade on the
// link it accepted, the guest's on the link it opened. Anything on another link is
// dropped.
bool CLinkHost::TradeRunsOn(NetLinkId link, bool bOpened) const {
  const CTradeDlg* trade = m_pTradeDlg;
  return trade != nullptr && trade->IsLinkMode() &&
         (IsAcceptedLink(trade->GetLink()) ? (!bOpened && link == trade->GetLink()) : bOpened);
}

CTradeDlg* CLinkHost::TradeOfLink(SHORT type, NetLinkId link, bool bOpened) const {
  if (m_pTradeDlg == nullptr) return nullptr;
  if (TradeRunsOn(link, bOpened)) return m_pTradeDlg;
  LogDroppedNetMessage(type, "not on the link of the trade");
  return nullptr;
}

// A battle's host data comes to the guest on the link it opened; the host takes only
// what it put into its own queue (an accepted message without a link).
bool CLinkHost::FromBattleHost(NetLinkId link, bool bOpened) const {
  if (m_pFightScreen == nullptr || (m_bHost ? (!bOpened && link == kNoNetLink) : bOpened)) return true;
  LogDroppedNetMessage(QEM_FIGHT_HOSTDATA, "not from the host of the battle");
  return false;
}

bool CLinkHost::OnEitherLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link, bool bOpened) {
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
      // room's invitation dialog asks through the room, whose records come as 0x609.
      QEMGAMEMSG_FIGHT_Record record;
      CInviteReturnDlg* answer = bOpened ? nullptr : AnswerOn(link);
      if (answer && QEMGAMEMSG_FIGHT_Record::Read(msg, len, record))
        answer->OnFightRecord(record.profile);
      else
        LogDroppedNetMessage(type, "no record was asked over that link");
      return true;
    }
    case QEM_FIGHT_RECORDREQUEST:
      if (CChatInterface* panel = LinkPanel()) panel->AnswerRecordRequest(link);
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

void CLinkHost::OnAcceptedLinkMessage(const BYTE* msg, std::size_t len, NetLinkId link) {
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

// ---------------------------------------------------------------------------
// The battle hosted over a link: this side runs the rules engine, sending the
// guest's records over the link the guest opened to it and its own through the
// connection manager's loopback.

void CLinkHost::HostFight(NetLinkId link, const NET_PLAYERRECORD& record) {
  CNetManager* net = LinkHostNet();
  if (net == nullptr) return;
  CDXFightDialog2* screen = onlinefight::BoardScreen();
  onlinefight::Opponent opponent = onlinefight::MakeOpponent(record);
  if (screen == nullptr || opponent == nullptr) {
    // No battle can run: the guest learns it from its closed link, and what else
    // came over that link ends with it.
    CloseAcceptedLink(link);
    return;
  }
  m_bBusy = 1;
  m_BattleLink = link;
  m_pOpponent = std::move(opponent);
  m_bHost = 1;
  m_bLinkFightLost = 0;
  m_pFightScreen = screen;
  MarkHeldLinks();  // a battle's link may stay quiet while a player thinks
  m_pFightEngine = onlinefight::SetUpHost(*screen, *m_pOpponent, &CLinkHost::OnLinkHostCommand,
                                          &CLinkHost::OnLinkHostOutput, &CLinkHost::OnLinkFightEndCallback, this);
  onlinefight::RunScreen(*screen);
  onlinefight::TearDownHost(*screen, m_pFightEngine);
  m_pFightEngine = nullptr;
  m_pFightScreen = nullptr;
  m_pOpponent.reset();
  m_bLinkFightLost = 0;
  MarkHeldLinks();
  // Its link may stay open: what comes over it counts for no later battle.
  m_BattleLink = kNoNetLink;
  AfterHostedFight();
}

void CLinkHost::OnLinkGuestData(const BYTE* msg, std::size_t len, NetLinkId link) {
  if (m_pFightEngine == nullptr || !m_bHost) return;
  const bool fromPeer = link != kNoNetLink;
  if (fromPeer && link != m_BattleLink) return;
  onlinefight::PassGuestData(*m_pFightEngine, fromPeer ? 1 : 0, msg, len);
}

void CLinkHost::OnLinkHostData(const BYTE* msg, std::size_t len) {
  if (m_pFightScreen == nullptr) return;
  onlinefight::PassHostData(*m_pFightScreen, msg, len);
}

bool CLinkHost::EndFightForClosedLink() {
  if (!m_bBusy || m_pFightScreen == nullptr) return false;
  m_bBusy = 0;
  m_bLinkFightEndDue = 0;
  if (m_bLinkFightLost) return true;
  m_bLinkFightLost = 1;
  ShowLinkHostLost();
  onlinefight::EndScreen(*m_pFightScreen);
  return true;
}

void CLinkHost::OnLinkHostOutput(const BYTE* record, int size, void* context, CNPCBaseData* target) {
  auto* host = static_cast<CLinkHost*>(context);
  CNetManager* net = LinkHostNet();
  if (host == nullptr || net == nullptr || host->m_bLinkFightLost) return;
  if (target != nullptr && target == host->m_pOpponent.get())
    net->SendFightHostData(record, size, host->m_BattleLink, FALSE);
  else
    net->SendFightHostData(record, size, kNoNetLink, TRUE);
}

// The host's own player's commands go to its engine through the loopback.
void CLinkHost::OnLinkHostCommand(const BYTE* record, int size, void* context) {
  auto* host = static_cast<CLinkHost*>(context);
  CNetManager* net = LinkHostNet();
  if (host == nullptr || net == nullptr || host->m_bLinkFightLost) return;
  net->SendFightGuestData(record, size, 0, TRUE);
}

void CLinkHost::OnLinkFightEndCallback(void* context, int ownResult, int guestResult) {
  auto* host = static_cast<CLinkHost*>(context);
  if (host == nullptr || host->m_pOpponent == nullptr) return;
  if (CNetManager* net = LinkHostNet())
    net->SendFightEnd(guestResult, onlinefight::GuestRecord(*host->m_pOpponent), host->m_BattleLink);
  onlinefight::CountResult(ownResult);
  host->m_bBusy = 0;
}

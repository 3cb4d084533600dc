// The friend list's trade: the dialog run with the peer of the handshake, and
// the trade messages handed to it while it runs.
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/FriendList.h"
#include "community/PeerDataCheck.h"
#include "community/TradeDlg.h"
#include "net/NetManager.h"

namespace {
constexpr UINT kFriendTradeLostText = 704;
}  // namespace

template <class SetPeer>
void CFriendListBox::RunTradeDialog(SetPeer&& setPeer) {
  m_bBusy = 1;
  CTradeDlg dlg;
  setPeer(dlg);
  dlg.Init(this, 0, 0);
  m_pTradeDlg = &dlg;
  // The accepted link of a trade hosted over a link may stay quiet while a player thinks.
  MarkHeldLinks();
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  m_pTradeDlg = nullptr;
  m_bBusy = 0;
  MarkHeldLinks();
}

void CFriendListBox::RunTrade(const SOCKADDR_IN& address, int bHost) {
  if (!IsIdle()) {
    if (CNetManager* net = g_NetState.m_pNetManager.load()) {
      if (bHost)
        net->SendTradeRefuseUDP(&address, net->NextSequence());
      else
        net->SendTradeCancelRequestUDP(&address, net->NextSequence());
    }
    return;
  }
  m_PeerAddr = address;
  RunTradeDialog([this, &address](CTradeDlg& dlg) { dlg.SetPeerAddress(address, m_strPeerName); });
}

// A busy player's side closes the link instead: the host its accepted link, the
// guest the link it opened.
void CFriendListBox::OpenTrade(NetLinkId link, int bHost) {
  if (!IsIdle()) {
    if (bHost)
      CloseAcceptedLink(link);
    else if (CNetManager* net = g_NetState.m_pNetManager.load())
      net->CloseClientLink();
    return;
  }
  RunTradeDialog([this, link](CTradeDlg& dlg) { dlg.SetPeerLink(link, m_strPeerName); });
}

bool CFriendListBox::FromTradePartner(SHORT type, const NET_PACKET& from) const {
  if (m_pTradeDlg == nullptr) return false;
  if (IsNetSender(from, m_pTradeDlg->GetPeerAddress())) return true;
  LogDroppedNetMessage(type, "not from the partner of the trade");
  return false;
}

void CFriendListBox::OnTradeGoods(const BYTE* msg, std::size_t len, const NET_PACKET& from) {
  if (FromTradePartner(QEM_TRADE_GOODS, from)) m_pTradeDlg->OnGoodsMessage(msg, len);
}

void CFriendListBox::OnTradeReady(BYTE state, const NET_PACKET& from) {
  if (FromTradePartner(QEM_TRADE_READY, from)) m_pTradeDlg->OnReady(PeerFlag(state));
}

void CFriendListBox::OnTradeConfirm(BYTE value, const NET_PACKET& from) {
  if (FromTradePartner(QEM_TRADE_CONFIRM, from)) m_pTradeDlg->OnConfirm(PeerFlag(value));
}

void CFriendListBox::OnTradeText(const std::string& text, const NET_PACKET& from) {
  if (FromTradePartner(QEM_CHAT_SESSIONTEXT, from)) m_pTradeDlg->OnText(text);
}

bool CFriendListBox::EndTradeForLostPeer() {
  if (m_pTradeDlg == nullptr || m_pTradeDlg->IsLinkMode()) return false;
  if (!m_pTradeDlg->IsCompleted()) {
    ShowMessage(LoadResString(kFriendTradeLostText), 0);
    m_pTradeDlg->Leave(0);
  }
  return true;
}

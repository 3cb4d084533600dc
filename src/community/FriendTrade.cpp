// The friend list's trade: the dialog run with the peer of the handshake, and
// the trade messages handed to it while it runs.
#include "app/GameMessageBox.h"
#include "app/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/FriendList.h"
#include "community/PeerDataCheck.h"
#include "community/TradeDlg.h"
#include "net/NetManager.h"

namespace {
constexpr UINT kFriendTradeLostText = 704;
}  // namespace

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
  m_bBusy = 1;
  m_PeerAddr = address;
  CTradeDlg dlg;
  dlg.SetPeerAddress(address, m_strPeerName);
  dlg.Init(this, 0, 0);
  m_pTradeDlg = &dlg;
  ++g_nChatModal;
  dlg.DoModal();
  --g_nChatModal;
  m_pTradeDlg = nullptr;
  m_bBusy = 0;
}

void CFriendListBox::OnTradeGoods(const BYTE* msg, std::size_t len) {
  if (m_pTradeDlg) m_pTradeDlg->OnGoodsMessage(msg, len);
}

void CFriendListBox::OnTradeReady(BYTE state) {
  if (m_pTradeDlg) m_pTradeDlg->OnReady(PeerFlag(state));
}

void CFriendListBox::OnTradeConfirm(BYTE value) {
  if (m_pTradeDlg) m_pTradeDlg->OnConfirm(PeerFlag(value));
}

void CFriendListBox::OnTradeText(const std::string& text) {
  if (m_pTradeDlg) m_pTradeDlg->OnText(text);
}

bool CFriendListBox::EndTradeForLostPeer() {
  if (m_pTradeDlg == nullptr) return false;
  if (!m_pTradeDlg->IsCompleted()) {
    ShowMessage(LoadResString(kFriendTradeLostText), 0);
    m_pTradeDlg->Leave(0);
  }
  return true;
}

// The friend list's side of the invitation handshake: sending invitations,
// opening received ones, the requests and starts that follow, refusals,
// cancellations and lost peers. Friends talk by UDP, each message with a
// sequence number of its own; the sender waits for the acknowledgement where the
// handshake needs to know.
#include <algorithm>
#include <cstring>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "community/ChatInterface.h"
#include "community/FriendList.h"
#include "community/InviteDlg.h"
#include "community/PeerDataCheck.h"
#include "community/WaitForMsgDlg.h"
#include "data/MainNpcData.h"
#include "data/NetFightData.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "net/NetManager.h"

int g_bUseDirectLink = 0;

namespace {

// Texts by number.
constexpr UINT kInviteTradeText = 671, kInviteFightText = 675;
constexpr UINT kWaitTradeText = 672, kWaitFightText = 676;
constexpr UINT kAnswerTradeText = 673, kAnswerFightText = 678;
constexpr UINT kPeerLeftTradeText = 674, kPeerLeftFightText = 677;
constexpr UINT kRequestRetryText = 680;
constexpr UINT kPeerLostText = 704;
constexpr UINT kInviteDeliveredText = 743, kInviteNotDeliveredText = 744;
constexpr UINT kStartNotDeliveredText = 150;
constexpr int kHandshakeYes = 6;

CNetManager* HandshakeNet() { return g_NetState.m_pNetManager.load(); }

// Sends with a new sequence number and waits for the acknowledgement.
template <class Send>
bool SendAndWait(CNetManager& net, Send&& send) {
  const WORD seq = net.NextSequence();
  send(seq);
  return net.WaitSendResult(seq) != FALSE;
}

}  // namespace

int CFriendListBox::IsIdle() {
  if (!m_pInviteReturnDlg && !m_pInviteDlg && !m_pWaitDlg && !m_bBusy) return 1;
  if (g_DialogList.GetTop() == g_pMainProc) {
    // Left over from a run that ended without clearing them.
    m_pInviteReturnDlg = nullptr;
    m_pInviteDlg = nullptr;
    m_pWaitDlg = nullptr;
    m_bBusy = 0;
    MarkHeldLinks();
    return 1;
  }
  return 0;
}

void SendInvitation(CChatInterface* panel, const SOCKADDR_IN& to, const std::string& name, int bTrade) {
  CNetManager* net = HandshakeNet();
  if (net == nullptr) return;
  // Out before it leaves: a busy player's refusal may come before the acknowledgement.
  if (panel) panel->NoteInvitationSent(to, name, bTrade);
  const bool delivered = SendAndWait(*net, [&](WORD seq) {
    if (bTrade)
      net->SendTradeInvite(&to, seq, g_bUseDirectLink);
    else
      net->SendFightInvite(&to, seq, g_bUseDirectLink);
  });
  ShowMessage(LoadResString(delivered ? kInviteDeliveredText : kInviteNotDeliveredText), 0);
}

CFriendListBox::PeerHold::PeerHold(CFriendListBox& list, const SOCKADDR_IN& address) : m_List(list) {
  list.m_PeerAddr = address;
  ++list.m_nPeerHolds;
}

CFriendListBox::PeerHold::~PeerHold() { --m_List.m_nPeerHolds; }

void CFriendListBox::SendInvite(CFriendListItem* row, int bTrade) {
  if (row == nullptr) return;
  SendInvitation(m_pPanel, row->GetAddress(), row->GetName(), bTrade);
}

void CFriendListBox::SendTradeInvite(CFriendListItem* row) { SendInvite(row, 1); }
void CFriendListBox::SendFightInvite(CFriendListItem* row) { SendInvite(row, 0); }

CFriendListItem* CFriendListBox::InvitingFriend(DWORD userId, const std::string& name, const SOCKADDR_IN& from) const {
  CFriendListItem* row = FriendAt(userId, from);
  return row && row->GetName() == name ? row : nullptr;
}

// A friend's invitation waits in its row; one in a friend's name from anywhere else
// is a stranger's and opens at once.
void CFriendListBox::OnInvitation(DWORD userId, const std::string& name, BYTE attribute, const SOCKADDR_IN& address,
                                  int bTrade) {
  if (CFriendListItem* row = InvitingFriend(userId, name, address)) {
    row->AddInvitation(bTrade);
    return;
  }
  QEMMSG_SENDER inviter;
  inviter.userId = userId;
  std::memcpy(inviter.name, name.data(), std::min(name.size(), sizeof(inviter.name) - 1));
  inviter.attribute = attribute;
  OpenInvitation(nullptr, inviter, address, bTrade);
}

void CFriendListBox::OpenInvitation(CFriendListItem* row, const QEMMSG_SENDER& inviter, const SOCKADDR_IN& address,
                                    int bTrade) {
  CNetManager* net = HandshakeNet();
  if (net == nullptr) return;
  if (!IsIdle()) {
    if (bTrade)
      net->SendTradeInviteRefuse(&address, net->NextSequence());
    else
      net->SendFightInviteRefuse(&address, net->NextSequence());
    return;
  }
  const std::string name = NetFieldText(inviter.name);
  if (bTrade) m_strPeerName = name;
  CInviteDlg dlg;
  dlg.Init(row ? static_cast<C_BaseWnd*>(row) : this, 300, 260, "",
           ChatTextWithName(bTrade ? kInviteTradeText : kInviteFightText, name), bTrade, 0);
  dlg.SetInviter(address, inviter);
  m_pInviteDlg = &dlg;
  ++g_nChatModal;
  const int result = dlg.DoModal();
  --g_nChatModal;
  if (m_pInviteDlg == &dlg) m_pInviteDlg = nullptr;
  if (result == CInviteDlg::IDC_ACCEPT) AcceptInvitation(address, bTrade);
}

void CFriendListBox::AcceptInvitation(const SOCKADDR_IN& address, int bTrade) {
  CNetManager* net = HandshakeNet();
  if (net == nullptr) return;
  const PeerHold hold(*this, address);
  for (;;) {
    const bool delivered = SendAndWait(*net, [&](WORD seq) {
      if (bTrade) {
        net->SendTradeRequest(&address, FALSE, seq);
      } else {
        // The record as the player stands now (a resent request carries the new one).
        net->SendFightRequest(&address, OwnPlayerRecord(), FALSE, seq);
      }
    });
    if (delivered) break;
    if (ShowMessage(LoadResString(kRequestRetryText), 4) != kHandshakeYes) return;
  }
  CWaitForMsgDlg wait;
  wait.Init(nullptr, 300, 260, LoadResString(bTrade ? kWaitTradeText : kWaitFightText));
  m_pWaitDlg = &wait;
  m_nStartAfterWait = -1;
  ++g_nChatModal;
  const int result = wait.DoModal();
  --g_nChatModal;
  if (m_pWaitDlg == &wait) m_pWaitDlg = nullptr;
  if (result == CWaitForMsgDlg::IDC_CANCEL) {
    if (bTrade)
      SendAndWait(*net, [&](WORD seq) { net->SendTradeCancelRequestUDP(&address, seq); });
    else
      net->SendFightCancelRequestUDP(&address, net->NextSequence());
    return;
  }
  const int start = m_nStartAfterWait;
  m_nStartAfterWait = -1;
  if (start == 1) RunTrade(m_PeerAddr, 0);
  if (start == 0) JoinFight(m_PeerAddr);
}

void CFriendListBox::OnTradeRequest(DWORD userId, const std::string& name, BYTE attribute, const SOCKADDR_IN& address) {
  // The invitation is answered: a later refusal of it counts no more.
  if (m_pPanel) m_pPanel->TakeInvitationAnswer(address, name, 1);
  if (IsIdle()) {
    OpenAnswer(address, name, attribute, 1, nullptr);
    return;
  }
  // The request waits in the row of a friend who sent it from the friend's own
  // address, in the friend's own name.
  if (CFriendListItem* row = FriendAt(userId, address); row && row->GetName() == name) {
    row->AddRequestFrom(address, 1);
    MarkHeldLinks();  // a request of the row that came over a link no longer keeps it
  } else if (CNetManager* net = HandshakeNet()) {
    net->SendTradeRefuseUDP(&address, net->NextSequence());
  }
}

void CFriendListBox::OnFightRequest(DWORD userId, const std::string& name, const SOCKADDR_IN& address, BYTE attribute,
                                    const NET_PLAYERRECORD& record) {
  CNetManager* net = HandshakeNet();
  NetFightData checked;
  std::string why;
  if (!CheckPeerPlayerRecord(record, checked, &why)) {
    LogRefusedPeerData("Fight request refused, its player record is wrong", why);
    if (net) net->SendFightRefuseUDP(&address, net->NextSequence());
    return;
  }
  if (m_pPanel) m_pPanel->TakeInvitationAnswer(address, name, 0);
  if (IsIdle()) {
    OpenAnswer(address, name, attribute, 0, &record);
    return;
  }
  if (CFriendListItem* row = FriendAt(userId, address); row && row->GetName() == name) {
    row->AddRequestFrom(address, 0);
    row->SetRequestRecord(record);
    MarkHeldLinks();  // a request of the row that came over a link no longer keeps it
  } else if (net) {
    net->SendFightRefuseUDP(&address, net->NextSequence());
  }
}

void CFriendListBox::OnTradeRequestLink(const QEMMSG_SENDER& sender, NetLinkId link) {
  TakeLinkRequest(sender, link, 1, NET_PLAYERRECORD{});
}

void CFriendListBox::OnFightRequestLink(const QEMMSG_SENDER& sender, NetLinkId link, const NET_PLAYERRECORD& record) {
  TakeLinkRequest(sender, link, 0, record);
}

void CFriendListBox::OpenAnswer(const SOCKADDR_IN& address, const std::string& name, BYTE attribute, int bTrade,
                                const NET_PLAYERRECORD* record) {
  CNetManager* net = HandshakeNet();
  if (net == nullptr) return;
  if (bTrade) m_strPeerName = name;
  const NET_PLAYERRECORD guest = record ? *record : NET_PLAYERRECORD{};
  const PeerHold hold(*this, address);
  CInviteReturnDlg dlg;
  dlg.Init(this, 300, 260, "", ChatTextWithName(bTrade ? kAnswerTradeText : kAnswerFightText, name), bTrade);
  dlg.SetPeerAddress(address, name, attribute);
  m_pInviteReturnDlg = &dlg;
  ++g_nChatModal;
  const int result = dlg.DoModal();
  --g_nChatModal;
  if (m_pInviteReturnDlg == &dlg) m_pInviteReturnDlg = nullptr;
  if (result == CInviteReturnDlg::IDC_START) {
    const bool delivered = SendAndWait(*net, [&](WORD seq) {
      if (bTrade)
        net->SendTradeStartUDP(&address, seq);
      else
        net->SendFightStartUDP(&address, seq);
    });
    if (!delivered) {
      const std::string text = LoadResString(kStartNotDeliveredText);
      ShowMessage(text, 0);
      WriteRunLog((text + (bTrade ? ": StartToTrade failed!\n" : ": StartToFight failed!\n")).c_str(), FALSE);
      return;
    }
    if (bTrade)
      RunTrade(address, 1);
    else
      StartHostFight(address, guest);
  } else if (result == CInviteReturnDlg::IDC_CANCEL) {
    SendAndWait(*net, [&](WORD seq) {
      if (bTrade)
        net->SendTradeRefuseUDP(&address, seq);
      else
        net->SendFightRefuseUDP(&address, seq);
    });
  }
}

bool CFriendListBox::FromPeer(SHORT type, const SOCKADDR_IN& address) const {
  if (SameNetPeer(address, m_PeerAddr)) return true;
  LogDroppedNetMessage(type, "not from the partner of the trade or fight");
  return false;
}

// The start counts only from the player this side asked, while it waits. A start
// nobody waits for gets no answer: anybody can send one, and whoever this side
// asked heard its cancel when the player gave up.
void CFriendListBox::OnTradeStart(const SOCKADDR_IN& address) { OnStartMessage(QEM_TRADE_START, address, 1); }

void CFriendListBox::OnFightStart(const SOCKADDR_IN& address) { OnStartMessage(QEM_FIGHT_START, address, 0); }

void CFriendListBox::OnStartMessage(SHORT type, const SOCKADDR_IN& address, int bTrade) {
  if (m_pWaitDlg == nullptr) {
    LogDroppedNetMessage(type, "nobody waits for a start");
    return;
  }
  if (!FromPeer(type, address)) return;
  m_nStartAfterWait = bTrade ? 1 : 0;
  m_pWaitDlg->EndDialog(0);
  m_pWaitDlg = nullptr;
}

void CFriendListBox::OnTradeRefused(const std::string& name, const SOCKADDR_IN& address) {
  if (m_pWaitDlg == nullptr || !FromPeer(QEM_TRADE_REFUSE, address)) return;
  m_pWaitDlg->EndDialog(0);
  m_pWaitDlg = nullptr;
  ShowMessage(ChatTextWithName(kPeerLeftTradeText, name), 0);
}

void CFriendListBox::OnFightRefused(const std::string& name, const SOCKADDR_IN& address) {
  if (m_pWaitDlg == nullptr || !FromPeer(QEM_FIGHT_REFUSE, address)) return;
  m_pWaitDlg->EndDialog(0);
  m_pWaitDlg = nullptr;
  ShowMessage(ChatTextWithName(kPeerLeftFightText, name), 0);
}

void CFriendListBox::OnTradeCancel(DWORD userId, const std::string& name, const SOCKADDR_IN& address) {
  OnCancelRequest(userId, name, address, 1);
}

void CFriendListBox::OnFightCancel(DWORD userId, const std::string& name, const SOCKADDR_IN& address) {
  OnCancelRequest(userId, name, address, 0);
}

// A cancel ends the answer dialog of its sender, or drops the request that waits
// in the sender's row; nobody else's. A cancel from the partner of the trade or the
// guest of the fight under way crossed this side's start: the partner gave up
// waiting and has no trade dialog or battle screen, so the trade or fight ends as
// for a lost peer rather than waiting on a partner who is gone.
void CFriendListBox::OnCancelRequest(DWORD userId, const std::string& name, const SOCKADDR_IN& address, int bTrade) {
  if (SameNetPeer(address, m_PeerAddr) &&
      (bTrade ? EndTradeForLostPeer() : m_bHost && m_pFightScreen && EndFightForLostPeer()))
    return;
  if (CInviteReturnDlg* answer = m_pInviteReturnDlg;
      answer && (answer->IsTrade() != 0) == (bTrade != 0) && answer->PeerName() == name) {
    if (answer->IsLink() || !SameNetPeer(answer->GetAddress(), address)) {
      LogDroppedNetMessage(bTrade ? QEM_TRADE_CANCELREQUEST : QEM_FIGHT_CANCELREQUEST, "not from the player who asked");
      return;
    }
    m_pInviteReturnDlg->EndDialog(0);
    m_pInviteReturnDlg = nullptr;
    ShowMessage(ChatTextWithName(bTrade ? kPeerLeftTradeText : kPeerLeftFightText, name), 0);
    return;
  }
  // The row's own member only: its id, its name and its address.
  ForRowsOf(userId, [&address, &name, bTrade](CFriendListItem& row) {
    if (SameNetPeer(row.GetAddress(), address) && row.GetName() == name) row.CancelRequest(bTrade);
  });
  MarkHeldLinks();  // a request that came over a link no longer keeps it
}

// The steps of OnPeerLost look at the address themselves; the waiting, trade or
// fight under way ends only for its partner's own report.
void CFriendListBox::OnLinkBroken(const SOCKADDR_IN& address) {
  OnPeerLost(address, 0);
  if (SameNetPeer(address, m_PeerAddr))
    OnHostLost(address, 0);
  else if (m_pWaitDlg || m_pTradeDlg || m_pFightScreen)
    LogDroppedNetMessage(QEM_NET_LINKBROKEN, "not from the partner of the trade or fight");
}

void CFriendListBox::OnPeerLost(const SOCKADDR_IN& address, int bReport) {
  if (bReport)
    if (CNetManager* net = HandshakeNet()) net->SendLinkBroken(&address);
  if (m_pInviteReturnDlg && !m_pInviteReturnDlg->IsLink() && SameNetPeer(m_pInviteReturnDlg->GetAddress(), address)) {
    m_pInviteReturnDlg->EndDialog(0);
    m_pInviteReturnDlg = nullptr;
    ShowMessage(LoadResString(kPeerLostText), 0);
    return;
  }
  if (SameNetPeer(m_PeerAddr, address) && (EndTradeForLostPeer() || EndFightForLostPeer())) return;
  for (int i = 0; i < GetItemCount(); ++i)
    if (CFriendListItem* row = Row(i); row && SameNetPeer(row->GetAddress(), address)) row->RemoveRequests();
  MarkHeldLinks();
}

void CFriendListBox::OnHostLost(const SOCKADDR_IN& address, int bReport) {
  if (bReport)
    if (CNetManager* net = HandshakeNet()) net->SendLinkBroken(&address);
  if (m_pWaitDlg) {
    m_pWaitDlg->EndDialog(0);
    m_pWaitDlg = nullptr;
    ShowMessage(LoadResString(kPeerLostText), 0);
    return;
  }
  if (!EndTradeForLostPeer()) EndFightForLostPeer();
}

bool CFriendListBox::IsSessionPeer(const SOCKADDR_IN& address) const {
  if (m_pInviteDlg && SameNetPeer(m_pInviteDlg->GetAddress(), address)) return true;
  if (const CInviteReturnDlg* answer = m_pInviteReturnDlg;
      answer && !answer->IsLink() && SameNetPeer(answer->GetAddress(), address))
    return true;
  const bool underWay = m_nPeerHolds > 0 || m_pWaitDlg || m_pTradeDlg || m_pFightScreen || m_bBusy;
  if (underWay && SameNetPeer(m_PeerAddr, address)) return true;
  const auto onlineThere = [&address](const CFriendListItem* row) {
    return row && row->IsOnline() && SameNetPeer(row->GetAddress(), address);
  };
  for (int i = 0; i < GetItemCount(); ++i)
    if (onlineThere(Row(i))) return true;
  return std::any_of(m_apHidden.begin(), m_apHidden.end(), onlineThere);
}

bool CFriendListBox::OnFightRecord(const ROOM_PROFILE& record, const SOCKADDR_IN& from) {
  bool taken = false;
  if (m_pInviteDlg && !m_pInviteDlg->IsRoom() && SameNetPeer(m_pInviteDlg->GetAddress(), from)) {
    m_pInviteDlg->OnFightRecord(record);
    taken = true;
  }
  if (m_pInviteReturnDlg && !m_pInviteReturnDlg->IsLink() && SameNetPeer(m_pInviteReturnDlg->GetAddress(), from)) {
    m_pInviteReturnDlg->OnFightRecord(record);
    taken = true;
  }
  return taken;
}

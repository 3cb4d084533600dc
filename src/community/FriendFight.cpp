// The friend list's online card fight over UDP (one hosted over a direct link is
// CLinkHost::HostFight's). The host (who invited and pressed start) runs the rules
// engine on the main board's battle screen with the guest's player as fighter 1;
// the guest's screen only shows what the host's engine sends and sends its
// player's commands back. Every message to the peer waits for its
// acknowledgement; an undelivered one ends the fight as a lost peer. A command for
// the own screen, and the host's own commands, go through this side's own receive
// queue instead of the network.
#include <string>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "community/FriendList.h"
#include "community/OnlineFight.h"
#include "community/WaitForMsgDlg.h"
#include "data/MainNpcData.h"
#include "engine/RunLog.h"
#include "net/NetManager.h"

namespace {

constexpr UINT kFightPeerLostText = 704;

CNetManager* FightNet() { return g_NetState.m_pNetManager.load(); }

}  // namespace

void CFriendListBox::StartHostFight(const SOCKADDR_IN& address, const NET_PLAYERRECORD& record) {
  CNetManager* net = FightNet();
  CDXFightDialog2* screen = onlinefight::BoardScreen();
  if (net == nullptr) return;
  m_bBusy = 1;
  m_PeerAddr = address;
  m_pOpponent = onlinefight::MakeOpponent(record);
  if (screen == nullptr || m_pOpponent == nullptr) {
    // No fight can run here: the guest's screen is told the link is gone.
    WriteRunLogLine("Online fight not started: no battle screen or no opponent");
    net->SendLinkBroken(&address);
    m_pOpponent.reset();
    m_bBusy = 0;
    return;
  }
  m_bHost = 1;
  m_bFightLost = 0;
  m_pFightScreen = screen;
  m_pFightEngine = onlinefight::SetUpHost(*screen, *m_pOpponent, &CFriendListBox::OnGuestCommand,
                                          &CFriendListBox::OnHostOutput, &CFriendListBox::OnFightEnd, this);
  onlinefight::RunScreen(*screen);
  onlinefight::RestartBoardMusic();
  onlinefight::TearDownHost(*screen, m_pFightEngine);
  m_pFightEngine = nullptr;
  m_pFightScreen = nullptr;
  m_pOpponent.reset();
  m_bFightLost = 0;
  m_bBusy = 0;
}

// A battle hosted over a link ends as one by UDP does: the board's music again, and
// the list free.
void CFriendListBox::AfterHostedFight() {
  onlinefight::RestartBoardMusic();
  m_bBusy = 0;
}

void CFriendListBox::JoinFight(const SOCKADDR_IN& address) {
  m_bBusy = 1;
  if (m_pWaitDlg) {
    m_pWaitDlg->EndDialog(0);
    m_pWaitDlg = nullptr;
  }
  m_PeerAddr = address;
  m_bHost = 0;
  CDXFightDialog2* screen = onlinefight::BoardScreen();
  if (screen == nullptr) {
    // No fight can run here: the host is told the link is gone.
    if (CNetManager* net = FightNet()) net->SendLinkBroken(&address);
    m_bBusy = 0;
    return;
  }
  m_bFightLost = 0;
  m_bFightEndDue = 1;
  m_pFightScreen = screen;
  onlinefight::SetUpGuest(*screen, &CFriendListBox::OnGuestCommand, this);
  onlinefight::RunScreen(*screen);
  onlinefight::RestartBoardMusic();
  onlinefight::TearDownGuest(*screen);
  m_pFightScreen = nullptr;
  m_bFightLost = 0;
  m_bBusy = 0;
}

void CFriendListBox::OnHostOutput(const BYTE* record, int size, void* context, CNPCBaseData* target) {
  auto* list = static_cast<CFriendListBox*>(context);
  CNetManager* net = FightNet();
  if (list == nullptr || net == nullptr || list->m_bFightLost) return;
  if (target != nullptr && target == list->m_pOpponent.get()) {
    const SOCKADDR_IN peer = list->m_PeerAddr;
    const WORD seq = net->NextSequence();
    net->SendFightHostDataUDP(record, size, &peer, FALSE, seq);
    if (!net->WaitSendResult(seq)) list->OnPeerLost(peer, 1);
  } else {
    net->SendFightHostDataUDP(record, size, nullptr, TRUE, net->NextSequence());
  }
}

void CFriendListBox::OnGuestCommand(const BYTE* record, int size, void* context) {
  auto* list = static_cast<CFriendListBox*>(context);
  CNetManager* net = FightNet();
  if (list == nullptr || net == nullptr || list->m_bFightLost) return;
  if (list->m_bHost) {
    net->SendFightGuestDataUDP(record, size, nullptr, TRUE, net->NextSequence());
    return;
  }
  const SOCKADDR_IN host = list->m_PeerAddr;
  const WORD seq = net->NextSequence();
  net->SendFightGuestDataUDP(record, size, &host, FALSE, seq);
  if (!net->WaitSendResult(seq)) list->OnHostLost(host, 1);
}

void CFriendListBox::OnFightEnd(void* context, int ownResult, int guestResult) {
  auto* list = static_cast<CFriendListBox*>(context);
  CNetManager* net = FightNet();
  if (list == nullptr || list->m_pOpponent == nullptr) return;
  if (net) {
    const NET_PLAYERRECORD record = onlinefight::GuestRecord(*list->m_pOpponent);
    const SOCKADDR_IN peer = list->m_PeerAddr;
    const WORD seq = net->NextSequence();
    net->SendFightEndUDP(guestResult, record, &peer, seq);
    net->WaitSendResult(seq);  // the guest counts it or not; nothing depends on it here
  }
  onlinefight::CountResult(ownResult);
}

void CFriendListBox::OnHostData(const BYTE* msg, std::size_t len, const SOCKADDR_IN* sender) {
  // Without a fight nobody is answered: anybody can send a battle command, and a
  // guest without a screen told its host itself.
  if (m_pFightScreen == nullptr) {
    if (sender) LogDroppedNetMessage(QEM_FIGHT_HOSTDATA, "no fight runs");
    return;
  }
  // A guest shows what its host sends, a host what it sent itself.
  if (sender && (m_bHost || !SameNetPeer(*sender, m_PeerAddr))) {
    LogDroppedNetMessage(QEM_FIGHT_HOSTDATA, "not from the host of the fight");
    return;
  }
  if (sender == nullptr && !m_bHost) return;
  onlinefight::PassHostData(*m_pFightScreen, msg, len);
}

void CFriendListBox::OnGuestData(const BYTE* msg, std::size_t len, const SOCKADDR_IN* sender) {
  if (m_pFightEngine == nullptr || !m_bHost) return;
  // A battle hosted over a link takes its guest's commands from that link only.
  if (IsAcceptedLink(m_BattleLink)) {
    if (sender) LogDroppedNetMessage(QEM_FIGHT_GUESTDATA, "the battle runs over a link");
    return;
  }
  if (sender && !SameNetPeer(*sender, m_PeerAddr)) {
    LogDroppedNetMessage(QEM_FIGHT_GUESTDATA, "not from the guest of the fight");
    return;
  }
  onlinefight::PassGuestData(*m_pFightEngine, sender ? 1 : 0, msg, len);
}

void CFriendListBox::OnFightEndMessage(const BYTE* msg, std::size_t len, const SOCKADDR_IN& sender) {
  QEMGAMEMSG_FIGHT_End end;
  // Applied once, from the host of the fight this side joined.
  if (m_bHost || !m_bFightEndDue) return;
  if (!SameNetPeer(sender, m_PeerAddr)) {
    LogDroppedNetMessage(QEM_FIGHT_END, "not from the host of the fight");
    return;
  }
  if (!QEMGAMEMSG_FIGHT_End::Read(msg, len, end)) return;
  m_bFightEndDue = 0;
  onlinefight::ApplyFightEnd(end);
}

bool CFriendListBox::EndFightForLostPeer() {
  if (m_pFightScreen == nullptr || !m_bBusy || IsAcceptedLink(m_BattleLink)) return false;
  if (m_bFightLost) return true;
  m_bFightLost = 1;
  ShowMessage(LoadResString(kFightPeerLostText), 0);
  onlinefight::EndScreen(*m_pFightScreen);
  return true;
}

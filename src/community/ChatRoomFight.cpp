// The chat room's battles over a direct link: the member who invited hosts and runs
// the rules engine, sending the guest's records over the link the guest opened to
// it and its own through the connection manager's loopback; the guest shows what
// comes and sends its player's commands over its opened link. Nothing waits for an
// acknowledgement here: a closed link ends the battle.
#include <string>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "community/ChatRoomUserList.h"
#include "community/OnlineFight.h"
#include "community/WaitForMsgDlg.h"
#include "data/MainNpcData.h"
#include "engine/RunLog.h"
#include "net/NetManager.h"

namespace {

constexpr UINT kRoomFightLinkLostText = 704;

CNetManager* RoomFightNet() { return g_NetState.m_pNetManager.load(); }

}  // namespace

void CChatRoomUserListBox::OpponentDeleter::operator()(CMainNpcData* opponent) const { delete opponent; }

void CChatRoomUserListBox::HostFight(NetLinkId link, const NET_PLAYERRECORD& record) {
  CNetManager* net = RoomFightNet();
  if (net == nullptr) return;
  CDXFightDialog2* screen = onlinefight::BoardScreen();
  std::unique_ptr<CMainNpcData> opponent = onlinefight::MakeOpponent(record);
  if (screen == nullptr || opponent == nullptr) {
    // No battle can run: the guest learns it from its closed link, and what else
    // came over that link ends with it.
    CloseAcceptedLink(link);
    return;
  }
  m_bBusy = 1;
  m_BattleLink = link;
  m_pOpponent.reset(opponent.release());
  m_bHost = 1;
  m_bLinkFightLost = 0;
  m_pFightScreen = screen;
  MarkHeldLinks();  // a battle's link may stay quiet while a player thinks
  m_pFightEngine = onlinefight::SetUpHost(*screen, *m_pOpponent, &CChatRoomUserListBox::OnLinkGuestCommand,
                                          &CChatRoomUserListBox::OnLinkHostOutput,
                                          &CChatRoomUserListBox::OnLinkFightEndCallback, this);
  onlinefight::RunScreen(*screen);
  onlinefight::TearDownHost(*screen, m_pFightEngine);
  m_pFightEngine = nullptr;
  m_pFightScreen = nullptr;
  m_pOpponent.reset();
  m_bLinkFightLost = 0;
  MarkHeldLinks();
}

void CChatRoomUserListBox::OnLinkFightStart() {
  if (auto* wait = dynamic_cast<CWaitForMsgDlg*>(m_pWaitDlg)) wait->EndDialog(0);
  m_pWaitDlg = nullptr;
  CNetManager* net = RoomFightNet();
  // The host's side of the battle comes over the opened link only. With that link
  // gone (its close handled already, or on its way behind this start) the screen
  // would wait for what cannot come: the battle ends before it begins, as the close
  // ends a running one, and the close, if it still comes, finds nothing to end.
  if (net == nullptr || !net->GetTCPClient().IsConnected()) {
    m_bLinkFightEndDue = 0;
    ShowMessage(LoadResString(kRoomFightLinkLostText), 0);
    return;
  }
  CDXFightDialog2* screen = onlinefight::BoardScreen();
  if (screen == nullptr) {
    net->CloseClientLink();
    return;
  }
  m_bBusy = 1;
  m_bHost = 0;
  m_bLinkFightLost = 0;
  m_bLinkFightEndDue = 1;
  m_pFightScreen = screen;
  onlinefight::SetUpGuest(*screen, &CChatRoomUserListBox::OnLinkGuestCommand, this);
  onlinefight::RunScreen(*screen);
  onlinefight::TearDownGuest(*screen);
  m_pFightScreen = nullptr;
  m_bLinkFightLost = 0;
}

void CChatRoomUserListBox::OnLinkFightEnd(const BYTE* msg, std::size_t len) {
  QEMGAMEMSG_FIGHT_End end;
  // Applied once, for the battle this side joined.
  if (m_bHost || !m_bLinkFightEndDue || !QEMGAMEMSG_FIGHT_End::Read(msg, len, end)) return;
  m_bLinkFightEndDue = 0;
  onlinefight::ApplyFightEnd(end);
  if (CNetManager* net = RoomFightNet()) net->CloseClientLink();
  m_bBusy = 0;
}

void CChatRoomUserListBox::OnLinkGuestData(const BYTE* msg, std::size_t len, NetLinkId link) {
  if (m_pFightEngine == nullptr || !m_bHost) return;
  const bool fromPeer = link != kNoNetLink;
  if (fromPeer && link != m_BattleLink) return;
  onlinefight::PassGuestData(*m_pFightEngine, fromPeer ? 1 : 0, msg, len);
}

void CChatRoomUserListBox::OnLinkHostData(const BYTE* msg, std::size_t len) {
  if (m_pFightScreen == nullptr) return;
  onlinefight::PassHostData(*m_pFightScreen, msg, len);
}

bool CChatRoomUserListBox::EndFightForClosedLink() {
  if (!m_bBusy || m_pFightScreen == nullptr) return false;
  m_bBusy = 0;
  m_bLinkFightEndDue = 0;
  if (m_bLinkFightLost) return true;
  m_bLinkFightLost = 1;
  ShowMessage(LoadResString(kRoomFightLinkLostText), 0);
  onlinefight::EndScreen(*m_pFightScreen);
  return true;
}

void CChatRoomUserListBox::OnLinkHostOutput(const BYTE* record, int size, void* context, CNPCBaseData* target) {
  auto* list = static_cast<CChatRoomUserListBox*>(context);
  CNetManager* net = RoomFightNet();
  if (list == nullptr || net == nullptr || list->m_bLinkFightLost) return;
  if (target != nullptr && target == list->m_pOpponent.get())
    net->SendFightHostData(record, size, list->m_BattleLink, FALSE);
  else
    net->SendFightHostData(record, size, kNoNetLink, TRUE);
}

void CChatRoomUserListBox::OnLinkGuestCommand(const BYTE* record, int size, void* context) {
  auto* list = static_cast<CChatRoomUserListBox*>(context);
  CNetManager* net = RoomFightNet();
  if (list == nullptr || net == nullptr || list->m_bLinkFightLost) return;
  net->SendFightGuestData(record, size, 0, list->m_bHost ? TRUE : FALSE);
}

void CChatRoomUserListBox::OnLinkFightEndCallback(void* context, int ownResult, int guestResult) {
  auto* list = static_cast<CChatRoomUserListBox*>(context);
  if (list == nullptr || list->m_pOpponent == nullptr) return;
  if (CNetManager* net = RoomFightNet())
    net->SendFightEnd(guestResult, onlinefight::GuestRecord(*list->m_pOpponent), list->m_BattleLink);
  onlinefight::CountResult(ownResult);
  list->m_bBusy = 0;
}

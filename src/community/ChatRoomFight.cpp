// The chat room's battles over a direct link, the invited member's side: the member
// who invited hosts and runs the rules engine (CLinkHost::HostFight); the guest shows
// what comes over the link it opened and sends its player's commands over it.
// Nothing waits for an acknowledgement here: a closed link ends the battle.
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

void CChatRoomUserListBox::OnLinkGuestCommand(const BYTE* record, int size, void* context) {
  auto* list = static_cast<CChatRoomUserListBox*>(context);
  CNetManager* net = RoomFightNet();
  if (list == nullptr || net == nullptr || list->m_bLinkFightLost) return;
  net->SendFightGuestData(record, size, 0, list->m_bHost ? TRUE : FALSE);
}


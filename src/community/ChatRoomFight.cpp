// Battles over a direct link stand in here until they are built: each call is
// recorded and no battle runs.
#include "community/ChatRoomUserList.h"
#include "community/ChatStandIns.h"

void CChatRoomUserListBox::HostFight(SOCKET, const NET_PLAYERRECORD&) {
  RecordChatStandIn("CChatRoomUserListBox HostFight");
}

void CChatRoomUserListBox::OnLinkFightStart() { RecordChatStandIn("CChatRoomUserListBox OnLinkFightStart"); }

void CChatRoomUserListBox::OnLinkFightEnd(const BYTE*, std::size_t) {
  RecordChatStandIn("CChatRoomUserListBox OnLinkFightEnd");
}

void CChatRoomUserListBox::OnLinkGuestData(const BYTE*, std::size_t, SOCKET) {
  RecordChatStandIn("CChatRoomUserListBox OnLinkGuestData");
}

void CChatRoomUserListBox::OnLinkHostData(const BYTE*, std::size_t) {
  RecordChatStandIn("CChatRoomUserListBox OnLinkHostData");
}

bool CChatRoomUserListBox::EndFightForClosedLink() { return false; }

// The online fight on the main board's battle screen stands in here until it is
// built: a start is recorded and no fight runs (the host's answer dialog and the
// guest's waiting dialog have closed by then, so the player is idle again), and a
// lost peer finds no fight to end.
#include "community/ChatStandIns.h"
#include "community/FriendList.h"

void CFriendListBox::StartHostFight(const SOCKADDR_IN&, const NET_PLAYERRECORD&) {
  RecordChatStandIn("CFriendListBox StartHostFight");
}

void CFriendListBox::JoinFight(const SOCKADDR_IN&) { RecordChatStandIn("CFriendListBox JoinFight"); }

bool CFriendListBox::EndFightForLostPeer() { return false; }

// The online fight on the main board's battle screen stands in here until it is
// built: a start is recorded and no fight runs (the host's answer dialog and the
// guest's waiting dialog have closed by then, so the player is idle again), and a
// lost peer finds no fight to end. With no battle screen in use, a host's battle
// command is answered with the lost-link report (so that a host whose guest gave
// up ends its fight), and a guest's command is dropped.
#include "community/ChatStandIns.h"
#include "community/FriendList.h"
#include "net/NetManager.h"

void CFriendListBox::StartHostFight(const SOCKADDR_IN&, const NET_PLAYERRECORD&) {
  RecordChatStandIn("CFriendListBox StartHostFight");
}

void CFriendListBox::JoinFight(const SOCKADDR_IN&) { RecordChatStandIn("CFriendListBox JoinFight"); }

bool CFriendListBox::EndFightForLostPeer() { return false; }

void CFriendListBox::OnHostData(const SOCKADDR_IN& sender) {
  RecordChatStandIn("CFriendListBox OnHostData");
  if (CNetManager* net = g_NetState.m_pNetManager.load()) net->SendLinkBroken(&sender);
}

void CFriendListBox::OnGuestData() { RecordChatStandIn("CFriendListBox OnGuestData"); }

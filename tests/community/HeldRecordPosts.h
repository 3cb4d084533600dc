// What the tests of the panel's held records share: records posted to the panel as
// the transport posts them (from the room, from an address, counted as what comes
// from outside is or not), the room open through the panel, and the delivery of
// what the transport's threads posted.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "net/NetMessages.h"
#include "net/NetPacket.h"
#include "net/NetTally.h"
#include "platform/Sync.h"
#include "support/net/NetDoubles.h"

// A message of a channel that carries the message alone (the room's), as the
// transport posts it.
inline void Post(CChatInterface& panel, WPARAM channel, const std::vector<BYTE>& bytes) {
  UINT msg = MSG_NET;
  LPARAM l = reinterpret_cast<LPARAM>(CopyNetMessage(bytes.data()));
  panel.WindowProc(&msg, &channel, &l);
}

// The room shown through the panel with the member (key 7, user 2) in it; the room
// knows the panel when told to (its member list then keeps requests in rows).
inline void OpenRoomWith(CChatInterface& panel, CChatRoom& room, const char* member, bool bKnowsPanel = false) {
  ASSERT_EQ(room.Init(bKnowsPanel ? &panel : nullptr, 0, 0), 1);
  panel.m_pChatRoom = &room;
  QEMMSG_ROOM_Enter enter;
  enter.memberKey = 7;
  enter.sender.userId = 2;
  std::snprintf(enter.sender.name, sizeof(enter.sender.name), "%s", member);
  Post(panel, NET_CHANNEL_ROOM, enter.Write());
}

// A datagram from `from`, as the UDP peer posts it: counted by `tally`, as what comes
// from outside is, unless it is the program's own (no tally).
inline void PostFrom(CChatInterface& panel, const std::vector<BYTE>& bytes, const SOCKADDR_IN& from, CNetTally* tally) {
  auto* record = new NET_PACKET;
  record->pMsg = CopyNetMessage(bytes.data());
  if (tally) EXPECT_TRUE(tally->Admit(record->pMsg, bytes.size()));
  record->addr = from;
  record->nAddrLen = sizeof(SOCKADDR_IN);
  UINT msg = MSG_NET;
  WPARAM channel = NET_CHANNEL_UDP;
  LPARAM l = reinterpret_cast<LPARAM>(record);
  panel.WindowProc(&msg, &channel, &l);
}

// Hands what the transport posted to the main thread's queue to the panel, as the
// window does, until `done` holds (5 s of real time at most).
inline bool DeliverUntil(CChatInterface& panel, const std::function<bool()>& done) {
  return nettest::Eventually([&panel, &done] {
    plat::QueuedMessage m;
    while (plat::MainThreadQueue().Peek(m)) {
      if (m.message != MSG_NET) continue;
      panel.WindowProc(&m.message, &m.wParam, &m.lParam);
    }
    return done();
  });
}

// The transport's settings that tests change: the ports of the direct links and of
// the chat room, the time limit of a connect, how often the UDP peer ages its lists
// when nothing arrives, and how long the connection manager waits for an
// acknowledgement. Any thread may read them.
#pragma once

#include <atomic>

#include "platform/WinTypes.h"

struct NetSettings {
  std::atomic<WORD> nDirectLinkPort{9999};   // the inviting side listens here (0: a port the system picks)
  std::atomic<WORD> nChatRoomPort{9696};     // the chat-room server
  std::atomic<DWORD> dwConnectLimitMs{10000};  // a TCP connect gives up after this long
  std::atomic<DWORD> dwAgingWakeMs{1000};    // the UDP peer's lists age at least this often (real time)
  std::atomic<DWORD> dwSendResultWaitMs{18000};  // a wait for an acknowledgement gives up after this long (real time)
};

NetSettings& GetNetSettings();
// Back to the values above.
void ResetNetSettings();

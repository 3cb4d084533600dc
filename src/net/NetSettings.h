// The transport's settings that tests change: the ports of the direct links and of
// the chat room, the time limit of a connect, how often the UDP peer ages its lists
// when nothing arrives, how long the connection manager waits for an
// acknowledgement, how much an accepted link may have waiting to go out and for how
// long, and how long the room's link waits for a window that takes none of its
// records. Any thread may read them.
#pragma once

#include <atomic>

#include "platform/WinTypes.h"

struct NetSettings {
  std::atomic<WORD> nDirectLinkPort{9999};   // the inviting side listens here (0: a port the system picks)
  std::atomic<WORD> nChatRoomPort{9696};     // the chat-room server
  std::atomic<DWORD> dwConnectLimitMs{10000};  // a TCP connect gives up after this long
  std::atomic<DWORD> dwAgingWakeMs{1000};    // the UDP peer's lists age at least this often (real time)
  std::atomic<DWORD> dwSendResultWaitMs{18000};  // a wait for an acknowledgement gives up after this long (real time)
  // An accepted link closes when more than this many bytes would wait to go out on it
  // (the largest record is 32767 bytes: two fit, and a trade's or a battle's burst)...
  std::atomic<DWORD> dwLinkSendMostBytes{65536};
  // ...or when bytes wait and its peer takes none of them for this long (tick counter).
  std::atomic<DWORD> dwLinkSendStallMs{5000};
  // The room's link, beyond its bound of records on their way to the window, closes
  // when the window takes none of them for this long (tick counter).
  std::atomic<DWORD> dwLinkWindowStallMs{5000};
};

NetSettings& GetNetSettings();
// Back to the values above, the direct-link port to the program's own default.
void ResetNetSettings();
// The direct-link port the settings hold from now on and go back to: 9999 unless a
// program chooses another before its first link. The test programs choose 0, so that
// no test listens where a game or another test on the machine does.
void SetDefaultDirectLinkPort(WORD port);

/*
 * Brings the room connection up and down on top of CLinkClient: Start readies the socket and
 * threads, then Connect dials.
 */
#include "net/ChatRoomClient.h"

#include "net/NetSettings.h"

BOOL CChatRoomClient::Start(HWND hWnd) {
  Close();
  m_hWnd = hWnd;
  if (!MakeSocket()) return FALSE;
  m_bStarted = true;
  if (StartThreads()) return TRUE;
  m_bStarted = false;
  return FALSE;
}

BOOL CChatRoomClient::Connect(const char* hostName) {
  if (IsConnected()) return FALSE;
  DWORD addr = 0;
  if (!plat::ResolveHostName(hostName, addr)) return FALSE;
  return ConnectTo(plat::MakeSockAddr(addr, GetNetSettings().nChatRoomPort.load()));
}

void CChatRoomClient::Close() {
  // The exchange lets one call per start reach StopThreads; repeated calls return here.
  if (!m_bStarted.exchange(false)) return;
  StopThreads();
}

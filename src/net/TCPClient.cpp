/*
 * Sets up and opens the invited side's link: Start readies a fresh socket and the threads, then
 * Connect uses them.
 */
#include "net/TCPClient.h"

#include "net/NetSettings.h"

BOOL CTCPClient::Start(HWND hWnd) {
  Close();
  m_hWnd = hWnd;
  if (!MakeSocket()) return FALSE;
  if (ThreadsRunning()) return TRUE;
  m_bStarted = true;
  if (StartThreads()) return TRUE;
  m_bStarted = false;
  return FALSE;
}

BOOL CTCPClient::Connect(const SOCKADDR_IN* pPeer) {
  if (IsConnected() || pPeer == nullptr) return FALSE;
  // Works on a copy, so the caller's address keeps its own port.
  SOCKADDR_IN to = *pPeer;
  to.sin_family = plat::kFamilyIPv4;
  to.sin_port = plat::HostToNet16(GetNetSettings().nDirectLinkPort.load());
  return ConnectTo(to);
}

void CTCPClient::Close() {
  if (m_bStarted) CloseLink();
}

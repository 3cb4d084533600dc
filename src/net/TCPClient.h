// CTCPClient: the invited side of a direct link between two players. It opens the
// link to the inviter's address on the direct-link port (9999) and passes messages
// both ways; received ones reach the window as MSG_NET on NET_CHANNEL_OPENED in a
// NET_LINKPACKET that names the link they came over, each link opened anew another.
// Its threads live from the first Start to the client's end; a link comes and goes
// under them.
#pragma once

#include "net/LinkClient.h"

class CTCPClient : public CLinkClient {
 public:
  // The most of its records on their way to the window before the link is closed.
  static constexpr std::size_t kMostHeld = 256;

  CTCPClient() : CLinkClient(NET_CHANNEL_OPENED, kMostHeld, true, false) {}
  ~CTCPClient() { StopThreads(); }

  // Closes an earlier link and makes a fresh socket; starts the threads the first
  // time. MSG_NET goes to hWnd.
  BOOL Start(HWND hWnd);
  // Opens the link to the peer's IPv4 address on GetNetSettings().nDirectLinkPort,
  // waiting at most the connect time limit. FALSE when connected already (the link
  // is left as it is) or the connect fails.
  BOOL Connect(const SOCKADDR_IN* pPeer);
  // Ends the link and drops what is queued both ways; the threads keep waiting.
  void Close();
};

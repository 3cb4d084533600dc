// CChatRoomClient: the TCP connection to the chat-room server, reached by host name
// on the room port (9696). Received messages reach the window as MSG_NET on
// NET_CHANNEL_ROOM with the message itself as lParam. Entering a room always starts
// afresh: Start ends an earlier connection and its threads first.
#pragma once

#include "net/LinkClient.h"

class CChatRoomClient : public CLinkClient {
 public:
  // The most of its records on their way to the window; beyond it the link waits
  // for the window (every member's records come over it: a burst one of them sends
  // does not cost the player the room).
  static constexpr std::size_t kMostHeld = 512;

  CChatRoomClient() : CLinkClient(NET_CHANNEL_ROOM, kMostHeld, false, true) {}
  ~CChatRoomClient() { Close(); }

  // Closes what runs, makes a fresh socket and starts the threads; MSG_NET goes to
  // hWnd.
  BOOL Start(HWND hWnd);
  // Resolves the host name and connects on GetNetSettings().nChatRoomPort, waiting
  // at most the connect time limit. FALSE when connected already, when the name
  // cannot be resolved or the connect fails.
  BOOL Connect(const char* hostName);
  // Ends the threads, after they delivered what was queued and sent what waited as
  // far as the socket took it at once, and the connection.
  void Close();
};

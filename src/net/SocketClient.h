// CSocketClient: the TCP connection of the game-server client. Every outgoing
// message of the game-server protocol travels in an outer frame (net/FrameReader.h);
// a receiving thread cuts the stream back into frames, answers the server's echo
// frames by itself, keeps the key and the connection value the server hands out,
// and queues the inner messages for the game-server client, telling the window with
// MSG_GAMESERVER_DATA (wParam the message type, lParam its size). A sending thread
// stamps each frame with the current key as it goes out.
//
// Game-server messages begin with {signed 16-bit type, 16-bit size of the whole
// message (at least 4)}. The end of the connection reaches the window as a local
// message {type 2, size 4}; a new key as {type 1, size 4}.
#pragma once

#include <atomic>
#include <vector>

#include "net/FrameReader.h"
#include "net/NetPacket.h"
#include "net/NetQueue.h"
#include "platform/Socket.h"
#include "platform/Sync.h"

enum : UINT { MSG_GAMESERVER_DATA = 1724 };

class CSocketClient {
 public:
  static constexpr DWORD kThreadGraceMs = 300;
  enum : int { STATE_CLOSED = 0, STATE_CONNECTING = 1, STATE_CONNECTED = 2 };
  enum : SHORT { LOCAL_KEY = 1, LOCAL_ENDED = 2, INNER_ECHO = 3 };

  CSocketClient() = default;
  virtual ~CSocketClient();
  CSocketClient(const CSocketClient&) = delete;
  CSocketClient& operator=(const CSocketClient&) = delete;

  void SetWindow(HWND hWnd) { m_hWnd = hWnd; }
  // Starts connecting to the dotted address (or, when it is not one, the host name,
  // or this machine's name when none is given) on the port, and starts the threads;
  // the connect finishes (or fails, or runs out of the connect time limit) on the
  // receiving thread. TRUE at once, doing nothing, while not in state 0.
  BOOL Connect(const char* hostName, const char* dotted, WORD port);
  // Ends both threads (each given 300 ms to notice) and enters state 2.
  void Close();
  // To the window: a copy goes to the receive queue and MSG_GAMESERVER_DATA is
  // posted. To the server: a copy goes out in a new frame. FALSE for a size field
  // below 4 (or one too large for a frame).
  BOOL Queue(const BYTE* pMsg, BOOL bToWindow);
  // The oldest received message, or null; the caller frees it (FreeNetMessage).
  BYTE* PopReceived();

  int GetState() const { return m_nState.load(); }
  WORD GetKey() const { return m_wKey.load(); }
  WORD GetConnectionValue() const { return m_wConnection.load(); }

 private:
  void ReceiveThread();
  void SendThread();
  bool ReadAvailable();
  void HandleFrame(std::vector<BYTE>& frame);
  void QueueLocal(SHORT type);
  void JoinThreads();

  std::atomic<HWND> m_hWnd{nullptr};
  std::atomic<WORD> m_wConnection{0};
  std::atomic<WORD> m_wKey{0xFFFF};
  std::atomic<int> m_nState{STATE_CLOSED};
  plat::OwnedSocket m_socket;

  plat::Thread m_sendThread;
  plat::Thread m_receiveThread;
  plat::SocketWaiter m_waiter;  // the socket's readiness; the receive exit wakes it
  std::atomic<bool> m_bSendExit{false};
  std::atomic<bool> m_bRecvExit{false};
  plat::Event m_evSendEnded{true, false};
  plat::Event m_evRecvEnded{true, false};

  CNetQueue<NetMessagePtr> m_receiveQueue;      // inner messages for the game-server client
  CNetQueue<std::vector<BYTE>> m_sendQueue;     // whole frames
  CFrameReader m_reader;                        // the receiving thread's reassembly
};

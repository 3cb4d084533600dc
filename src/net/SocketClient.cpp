/*
 * Runs a TCP connection on two threads. The receiving thread finishes the connect, cuts the stream
 * into frames and passes their messages to the window's queue; the sending thread takes frames
 * from the send queue, stamps their headers and writes them out. Whichever ends first sets the
 * other's exit flag. The socket is replaced or closed only after both are joined, because both use
 * its handle until then.
 */
#include "net/SocketClient.h"

#include <chrono>
#include <cstring>

#include "net/NetSettings.h"
#include "platform/Clock.h"

namespace {

constexpr int kSocketClientReadChunk = 65536;
constexpr int kSocketClientChunksPerWake = 8;
constexpr int kLargestInner = 32767 - gameframe::kOverhead;  // its frame length must stay positive

// Low byte first and signed: the bytes FF FF give -1, so a size field of 32768 or more reads as
// negative and fails Queue's lower bound.
SHORT InnerWord(const BYTE* p) { return static_cast<SHORT>(p[0] | p[1] << 8); }

}  // namespace

CSocketClient::~CSocketClient() { Close(); }

BOOL CSocketClient::Connect(const char* hostName, const char* dotted, WORD port) {
  if (m_nState != STATE_CLOSED) return TRUE;
  JoinThreads();  // what ended the last connection has ended its threads
  m_socket.Reset();
  if (!m_waiter.Valid()) return FALSE;
  DWORD addr = plat::AddressFromDotted(dotted);
  if (addr == plat::kAddressNone) {
    const std::string name = (hostName && *hostName) ? std::string(hostName) : plat::OwnHostName();
    if (!plat::ResolveHostName(name.c_str(), addr)) return FALSE;
  }
  m_socket.Reset(plat::CreateTcpSocket());
  if (!m_socket.Valid() || plat::StartConnect(m_socket.Get(), plat::MakeSockAddr(addr, port)) == plat::ConnectStart::Failed) {
    m_socket.Reset();
    return FALSE;
  }
  m_reader.Reset();
  // An exit flag left true by the last connection would end the new threads at once, so everything
  // is put back before they start.
  m_bSendExit = false;
  m_bRecvExit = false;
  m_evSendEnded.Reset();
  m_evRecvEnded.Reset();
  m_sendQueue.Reopen();
  m_nState = STATE_CONNECTING;
  if (m_sendThread.Start([this] { SendThread(); }) && m_receiveThread.Start([this] { ReceiveThread(); })) return TRUE;
  // The sending thread may already be running alone; Close ends and joins it.
  Close();
  return FALSE;
}

void CSocketClient::Close() {
  m_bSendExit = true;
  m_sendQueue.Finish(false);
  // A thread that never started sets no event, and without this check the wait would last the
  // whole grace time.
  if (m_sendThread.Running()) m_evSendEnded.Wait(kThreadGraceMs);
  m_bRecvExit = true;
  m_waiter.Wake();
  if (m_receiveThread.Running()) m_evRecvEnded.Wait(kThreadGraceMs);
  JoinThreads();
  m_socket.Reset();
  // Set after the joins, since the receiving thread stores STATE_CLOSED on its way out.
  m_nState = STATE_CONNECTED;
}

// Both threads look at their exit flags at least every 50 ms, so the joins are short
// even where the grace above ran out.
void CSocketClient::JoinThreads() {
  m_sendThread.Join();
  m_receiveThread.Join();
}

BOOL CSocketClient::Queue(const BYTE* pMsg, BOOL bToWindow) {
  if (pMsg == nullptr) return FALSE;
  const SHORT size = InnerWord(pMsg + 2);
  if (size < gameframe::kInnerHeader) return FALSE;
  if (bToWindow) {
    BYTE* copy = new BYTE[static_cast<std::size_t>(size)];
    std::memcpy(copy, pMsg, static_cast<std::size_t>(size));
    const SHORT type = InnerWord(pMsg);
    // Queued before the post, so the window finds the message when it handles the notice.
    m_receiveQueue.Push(NetMessagePtr(copy));
    PostMessage(m_hWnd.load(), MSG_GAMESERVER_DATA, static_cast<WORD>(type), size);
    return TRUE;
  }
  // Only outgoing messages meet this limit, as they still have to fit into a frame.
  if (size > kLargestInner) return FALSE;
  m_sendQueue.Push(gameframe::Wrap(pMsg, size));
  return TRUE;
}

BYTE* CSocketClient::PopReceived() {
  NetMessagePtr msg;
  if (m_receiveQueue.Pop(msg, 0) != CNetQueue<NetMessagePtr>::Got::Item) return nullptr;
  return msg.release();
}

void CSocketClient::QueueLocal(SHORT type) {
  // Type, then size, low byte first: LOCAL_ENDED becomes 2, 0, 4, 0.
  const BYTE local[gameframe::kInnerHeader] = {static_cast<BYTE>(type), static_cast<BYTE>(type >> 8), 4, 0};
  Queue(local, TRUE);
}

// ---------------------------------------------------------------------------
// Threads

void CSocketClient::ReceiveThread() {
  const auto connectDeadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(GetNetSettings().dwConnectLimitMs.load());
  bool connecting = true;
  std::vector<plat::SocketReady> ready;
  while (!m_bRecvExit) {
    const plat::SocketWatch watch{m_socket.Get(), connecting ? plat::FD_CONNECT : plat::FD_READ | plat::FD_CLOSE};
    DWORD timeout = 0xFFFFFFFF;
    if (connecting) {
      // Counted from one fixed deadline, so an empty wake does not extend it: with a limit of
      // 10000 ms, a wake after 4000 leaves 6000.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(connectDeadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;  // the connect took too long
      timeout = static_cast<DWORD>(left);
    }
    if (!m_waiter.Wait({&watch, 1}, ready, timeout) || m_bRecvExit) break;
    if (ready.empty()) continue;
    const plat::SocketReady& r = ready.front();
    if (r.events & plat::FD_CONNECT) {
      if (r.connectError != 0) break;
      connecting = false;
      m_nState = STATE_CONNECTED;
      continue;
    }
    if ((r.events & plat::FD_CLOSE) || !ReadAvailable()) break;
  }
  plat::ShutdownSocket(m_socket.Get());  // closed once both threads are joined
  // Stored before the end notice is queued, so a window that answers the notice with Connect is
  // not turned away as still connected.
  m_nState = STATE_CLOSED;
  QueueLocal(LOCAL_ENDED);
  m_bSendExit = true;
  m_sendQueue.Finish(false);
  m_evRecvEnded.Set();
}

bool CSocketClient::ReadAvailable() {
  std::vector<BYTE> chunk(kSocketClientReadChunk);
  std::vector<std::vector<BYTE>> frames;
  // At most 8 reads of 65536 bytes, 524288 in all, before the loop looks at its exit flag again.
  for (int i = 0; i < kSocketClientChunksPerWake; ++i) {
    const int n = plat::Recv(m_socket.Get(), chunk.data(), kSocketClientReadChunk);
    if (n == plat::kSocketWouldBlock) return true;
    if (n <= 0) return false;
    frames.clear();
    const bool ok = m_reader.Feed(chunk.data(), static_cast<std::size_t>(n), frames);
    // Frames cut before Feed failed are still handled; the connection ends after them.
    for (std::vector<BYTE>& f : frames) HandleFrame(f);
    if (!ok) return false;
  }
  return true;
}

void CSocketClient::HandleFrame(std::vector<BYTE>& frame) {
  switch (gameframe::Kind(frame.data())) {
    case gameframe::KIND_KEY:
      // Stored before the notice, so GetKey already gives the new key when the window hears of it.
      m_wKey = gameframe::Value(frame.data());
      QueueLocal(LOCAL_KEY);
      return;
    case gameframe::KIND_CONNECTION:
      m_wConnection = gameframe::Value(frame.data());
      return;
    case gameframe::KIND_MESSAGE: break;
    default: return;
  }
  // A carried message whose own size does not fill its frame exactly is dropped.
  if (frame.size() < static_cast<std::size_t>(gameframe::kOverhead + gameframe::kInnerHeader)) return;
  const BYTE* inner = frame.data() + gameframe::kHeader;
  const SHORT type = InnerWord(inner);
  const SHORT size = InnerWord(inner + 2);
  // Also turns away sizes below kInnerHeader, negative ones included, as the frame is known to
  // hold at least that much.
  if (static_cast<std::size_t>(size) + gameframe::kOverhead != frame.size()) return;
  // An echo goes through the send queue so that only SendThread writes to the socket; types of
  // zero or below are dropped.
  if (type == INNER_ECHO)
    m_sendQueue.Push(std::move(frame));  // back to the server as it came
  else if (type > 0)
    Queue(inner, TRUE);
}

void CSocketClient::SendThread() {
  for (;;) {
    std::vector<BYTE> frame;
    if (m_sendQueue.Pop(frame) == CNetQueue<std::vector<BYTE>>::Got::Finished || m_bSendExit) break;
    if (gameframe::Kind(frame.data()) == gameframe::KIND_CONNECTION) {
      // The remainder runs from 0 to 65534: a tick count of 70000 gives 4465, and 65535 is never
      // sent.
      gameframe::SetValue(frame.data(), static_cast<WORD>(plat::GetTickCount() % 65535));
    } else {
      gameframe::SetKind(frame.data(), gameframe::KIND_MESSAGE);
      // Read as the frame leaves, so frames queued before a key change carry the new key.
      gameframe::SetValue(frame.data(), m_wKey.load());
    }
    if (!plat::SendAll(m_socket.Get(), frame.data(), static_cast<int>(frame.size()), m_bSendExit)) break;
  }
  // Set before the wake: the receiving thread may be waiting without a time limit, and woken first
  // it could miss the flag and wait again.
  m_bRecvExit = true;
  m_waiter.Wake();
  m_evSendEnded.Set();
}

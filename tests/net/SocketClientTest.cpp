// The game server's framed socket against a loopback double of the server on
// 127.0.0.2 that sends key, connection, echo and carried frames.
#include <gtest/gtest.h>

#include <thread>

#include "net/FrameReader.h"
#include "net/NetSettings.h"
#include "net/SocketClient.h"
#include "support/net/NetDoubles.h"

using namespace nettest;

namespace {

class SocketClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_client.SetWindow(m_window.Handle());
    ASSERT_TRUE(m_client.Connect("", kServerHost, m_server.Port()));
    ASSERT_TRUE(m_server.WaitForConnections(1));
    ASSERT_TRUE(Eventually([&] { return m_client.GetState() == CSocketClient::STATE_CONNECTED; }));
  }
  void TearDown() override {
    m_client.Close();
    m_window.Drain();
    ResetNetSettings();
  }

  // The window's MSG_GAMESERVER_DATA posts so far: (type, size).
  std::vector<std::pair<WPARAM, LPARAM>> Posts() {
    m_window.Drain();
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const plat::QueuedMessage& m : m_window.Others())
      if (m.message == MSG_GAMESERVER_DATA) out.emplace_back(m.wParam, m.lParam);
    return out;
  }
  bool WaitForPosts(std::size_t n) {
    return Eventually([&] { return Posts().size() >= n; });
  }
  std::vector<BYTE> Pop() {
    BYTE* m = m_client.PopReceived();
    if (m == nullptr) return {};
    std::vector<BYTE> bytes(m, m + (m[2] | m[3] << 8));
    FreeNetMessage(m);
    return bytes;
  }
  std::vector<std::vector<BYTE>> SentFrames(std::size_t n) {
    Eventually([&] { return Frames(m_server.Received(0)).size() >= n; });
    return Frames(m_server.Received(0));
  }

  NetWindow m_window;
  TcpListener m_server{kServerHost};
  CSocketClient m_client;
};

}  // namespace

// Every outgoing frame carries the current key; a key frame changes it for every
// later frame and tells the window with a local type 1; an echo (inner type 3)
// goes back as kind 0 with the current key; a connection frame sets the value.
TEST_F(SocketClientTest, KeysAndEchoes) {
  const auto login = Inner(0x50, 6);
  ASSERT_TRUE(m_client.Queue(login.data(), FALSE));
  auto frames = SentFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(gameframe::Length(frames[0].data()), login.size() + 7);
  EXPECT_EQ(gameframe::Kind(frames[0].data()), 0);
  EXPECT_EQ(gameframe::Value(frames[0].data()), 0xFFFF);  // no key yet
  EXPECT_EQ(std::vector<BYTE>(frames[0].begin() + 6, frames[0].end() - 1), login);

  m_server.Send(0, Concat({Frame(gameframe::KIND_KEY, 0x1234, {}), Frame(gameframe::KIND_CONNECTION, 0x4321, {})}));
  ASSERT_TRUE(WaitForPosts(1));
  EXPECT_EQ(Posts()[0], (std::pair<WPARAM, LPARAM>{1, 4}));
  EXPECT_EQ(Pop(), (std::vector<BYTE>{1, 0, 4, 0}));
  ASSERT_TRUE(Eventually([&] { return m_client.GetConnectionValue() == 0x4321; }));
  EXPECT_EQ(m_client.GetKey(), 0x1234);

  const auto echo = Frame(gameframe::KIND_MESSAGE, 999, Inner(3, 5));
  m_server.Send(0, echo);
  frames = SentFrames(2);
  ASSERT_EQ(frames.size(), 2u);
  auto expected = echo;
  gameframe::SetValue(expected.data(), 0x1234);
  EXPECT_EQ(frames[1], expected);
  EXPECT_EQ(Posts().size(), 1u);  // the echo is not handed on

  m_server.Send(0, Frame(gameframe::KIND_KEY, 0x0077, {}));
  ASSERT_TRUE(WaitForPosts(2));
  ASSERT_TRUE(m_client.Queue(login.data(), FALSE));
  frames = SentFrames(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(gameframe::Value(frames[2].data()), 0x0077);
}

// A frame whose length arrives split, or spread over several receives, is handed on
// once, whole; a carried message whose size disagrees with its frame is dropped.
TEST_F(SocketClientTest, SplitFramesAreRebuilt) {
  const auto first = Inner(0x60, 3), second = Inner(0x61, 500);
  auto wrong = Frame(gameframe::KIND_MESSAGE, 0, Inner(0x62, 6));
  wrong[6 + 2] = 12;  // inner size 12 in a frame for 10
  m_server.SendInPieces(0, Frame(gameframe::KIND_MESSAGE, 0, first), {1});
  m_server.SendInPieces(0, Concat({wrong, Frame(gameframe::KIND_MESSAGE, 0, second)}), {17, 1, 100, 250});
  ASSERT_TRUE(WaitForPosts(2));
  Pause();
  const auto posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0], (std::pair<WPARAM, LPARAM>{0x60, 7}));
  EXPECT_EQ(posts[1], (std::pair<WPARAM, LPARAM>{0x61, 504}));
  EXPECT_EQ(Pop(), first);
  EXPECT_EQ(Pop(), second);
  EXPECT_TRUE(Pop().empty());

  const BYTE tooShort[4] = {9, 0, 3, 0};
  EXPECT_FALSE(m_client.Queue(tooShort, TRUE));
  EXPECT_FALSE(m_client.Queue(tooShort, FALSE));
}

// A frame length below 7 ends the connection: the window gets the local type 2 and
// the state goes back to 0.
TEST_F(SocketClientTest, AMalformedFrameLengthEndsTheConnection) {
  m_server.Send(0, {6, 0, 0, 0, 0, 0});
  ASSERT_TRUE(WaitForPosts(1));
  EXPECT_EQ(Posts()[0], (std::pair<WPARAM, LPARAM>{2, 4}));
  EXPECT_EQ(Pop(), (std::vector<BYTE>{2, 0, 4, 0}));
  EXPECT_TRUE(Eventually([&] { return m_client.GetState() == CSocketClient::STATE_CLOSED; }));
  EXPECT_TRUE(m_server.WaitForPeerClose(0));
}

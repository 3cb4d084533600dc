/*
 * Serves one framed client from a thread of its own while the test sends frames from another. Run
 * rereads the first connection's bytes, cuts them into frames, records each new one and sends the
 * answers scripted for its type. One mutex guards the script and the record, which both threads
 * use.
 */
#include "support/net/GameServerDouble.h"

#include <thread>

#include "net/FrameReader.h"

namespace nettest {

GameServerDouble::GameServerDouble() { m_thread.Start([this] { Run(); }); }

// Run looks at the flag once a round and sleeps only briefly, so the join needs no wake-up.
GameServerDouble::~GameServerDouble() {
  m_bStop = true;
  m_thread.Join();
}

void GameServerDouble::SendKey(WORD key) { m_ends.Send(0, Frame(gameframe::KIND_KEY, key, {})); }
void GameServerDouble::SendConnection(WORD value) { m_ends.Send(0, Frame(gameframe::KIND_CONNECTION, value, {})); }
void GameServerDouble::AskEcho(int payload) { m_ends.Send(0, Frame(gameframe::KIND_MESSAGE, 0, Inner(3, payload))); }
void GameServerDouble::SendAnswer(const std::vector<BYTE>& inner) { m_ends.Send(0, Frame(gameframe::KIND_MESSAGE, 0, inner)); }
void GameServerDouble::CloseClient() { m_ends.Close(0); }

void GameServerDouble::Script(SHORT requestType, std::vector<std::vector<BYTE>> answers) {
  std::lock_guard lock(m_mutex);
  m_script[requestType] = std::move(answers);
}

std::vector<GameServerFrame> GameServerDouble::Received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

std::size_t GameServerDouble::CountOf(SHORT type) const {
  std::lock_guard lock(m_mutex);
  std::size_t n = 0;
  for (const GameServerFrame& f : m_received) n += f.Type() == type;
  return n;
}

bool GameServerDouble::WaitForType(SHORT type, std::size_t n, int ms) const {
  return Eventually([&] { return CountOf(type) >= n; }, ms);
}

// Takes the frames the client sent since the last look and answers the script.
void GameServerDouble::Run() {
  std::size_t seen = 0;
  while (!m_bStop) {
    // The stream is cut anew from its start each round, and seen skips the frames already handled.
    const std::vector<std::vector<BYTE>> frames =
        m_ends.Connections() > 0 ? Frames(m_ends.Received(0)) : std::vector<std::vector<BYTE>>{};
    for (; seen < frames.size(); ++seen) {
      const std::vector<BYTE>& f = frames[seen];
      GameServerFrame got;
      got.kind = gameframe::Kind(f.data());
      got.value = gameframe::Value(f.data());
      // The carried message is what lies between the header and the frame's last byte.
      got.inner.assign(f.begin() + gameframe::kHeader, f.end() - 1);
      std::vector<std::vector<BYTE>> answers;
      {
        // The answers are copied out so that sending happens without the lock. The request is
        // recorded before they go, so a test that has seen an answer also finds its request.
        std::lock_guard lock(m_mutex);
        const auto it = m_script.find(got.Type());
        if (it != m_script.end()) answers = it->second;
        m_received.push_back(std::move(got));
      }
      for (const auto& a : answers) SendAnswer(a);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The size field counts its own four header bytes: a payload of 3 bytes gives a size of 7.
std::vector<BYTE> GameServerAnswer(SHORT type, const std::vector<BYTE>& payload) {
  std::vector<BYTE> m = Inner(type, static_cast<int>(payload.size()));
  std::copy(payload.begin(), payload.end(), m.begin() + 4);
  return m;
}

}  // namespace nettest

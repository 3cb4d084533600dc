#include "net/NetManager.h"

#include <deque>
#include <mutex>

NET_STATE g_NetState;

namespace {

constexpr std::size_t kLogLines = 64;

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::deque<std::string>& Log() {
  static std::deque<std::string> log;
  return log;
}

}  // namespace

void CNetManager::OnAck(const NET_PACKET* pRecord) {
  if (pRecord == nullptr || pRecord->pMsg == nullptr) return;
  std::string line = "OnAck " + std::to_string(NetMsgSequence(pRecord->pMsg)) + " ";
  line += static_cast<char>(NetMsgStatus(pRecord->pMsg));
  std::lock_guard lock(LogMutex());
  Log().push_back(std::move(line));
  if (Log().size() > kLogLines) Log().pop_front();
}

std::vector<std::string> NetManagerLog() {
  std::lock_guard lock(LogMutex());
  return {Log().begin(), Log().end()};
}

void ClearNetManagerLog() {
  std::lock_guard lock(LogMutex());
  Log().clear();
}

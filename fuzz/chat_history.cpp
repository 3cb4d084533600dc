// The reader of private-conversation history files over any bytes: what it reads
// must write back to bytes that read the same, and nothing may read past the file.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "community/ChatHistory.h"
#include "fixtures/ChatHistoryFile.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  return {fixtures::ChatHistoryBytes({{"alpha", "2004/01/02", "10:11:12", "hello"}}),
          fixtures::ChatHistoryBytes({{"b", "d", "t", std::string(300, 'x')}}, 2),
          fixtures::ChatHistoryBytes({}, 0x7FFFFFFF)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<CHAT_HISTORYMSG> first;
  ReadChatHistory(data, size, first);
  const std::vector<std::uint8_t> bytes = WriteChatHistory(first);
  std::vector<CHAT_HISTORYMSG> second;
  if (!ReadChatHistory(bytes.data(), bytes.size(), second) || second != first) std::abort();
  return 0;
}

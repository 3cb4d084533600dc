// The game server's friend list and chat store readers, and the chat record's
// conversions, over any bytes: nothing may read past them or leak, and a store
// whose walk succeeds is exactly its header and the records it gave.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "fixtures/GameServerFiles.h"
#include "net/GameServerAccount.h"
#include "net/GameServerChat.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  return {fixtures::ChatStoreBytes("pal", {{1, 2, "pal", "me", "10:00", "hi"}, {2, 1, "me", "pal", "10:01", ""}}),
          fixtures::FriendListBytes({fixtures::GameServerUser(1, "a"), fixtures::GameServerUser(2, "b")}),
          ChatRecordToWide(MakeChatRecord(1, 2, "a", nullptr, "wide text"))};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string text;
  std::vector<std::vector<BYTE>> records;
  if (ParseChatStore(bytes, &text, &records)) {
    std::size_t total = 11;
    for (const auto& r : records) total += r.size();
    if (total != bytes.size()) std::abort();
  }
  (void)ParseFriendList(bytes);
  std::vector<BYTE> ansi;
  if (ChatRecordToAnsi(bytes.data(), bytes.size(), ansi)) (void)ChatRecordToWide(ansi);
  return 0;
}

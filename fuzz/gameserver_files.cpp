// The game server's friend list and chat store readers, and the chat record's
// conversions, over any bytes: nothing may read past them or leak, and a store
// whose walk succeeds is exactly its header and the records it gave.
#include <cstdlib>

#include "FuzzSeeds.h"
#include "fixtures/GameServerFiles.h"
#include "net/GameServerAccount.h"
#include "net/GameServerChat.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace gschat;
  const auto store =
      fixtures::ChatStoreBytes("pal", {{1, 2, "pal", "me", "10:00", "hi"}, {2, 1, "me", "pal", "10:01", "end"}});
  const auto friends = fixtures::FriendListBytes({fixtures::GameServerUser(1, "a"), fixtures::GameServerUser(2, "b")});
  const auto wide = ChatRecordToWide(MakeChatRecord(1, 2, "a", nullptr, "wide text"));
  std::vector<std::vector<std::uint8_t>> seeds = {store, friends, wide};
  // The store's last record one byte longer than the store holds; a store ending in a
  // record head one byte short of its length field, and in one just holding it.
  std::vector<std::uint8_t> longer = store;
  ++longer[longer.size() - FIXED_SIZE + OFF_LENGTH];
  seeds.push_back(std::move(longer));
  for (std::size_t head : {std::size_t{OFF_TEXT - 1}, std::size_t{OFF_TEXT}}) {
    std::vector<std::uint8_t> cut = store;
    cut.resize(store.size() + head, 0);
    seeds.push_back(std::move(cut));
  }
  // The wide record ending with its text, and one byte into its last character.
  for (std::size_t cut : {FIXED_SIZE - OFF_TEXT, FIXED_SIZE - OFF_TEXT + 1})
    seeds.emplace_back(wide.begin(), wide.end() - static_cast<std::ptrdiff_t>(cut));
  // A friend list one byte short of its last entry.
  seeds.emplace_back(friends.begin(), friends.end() - 1);
  return seeds;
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

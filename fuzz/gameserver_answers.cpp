// The game-server client's dispatcher over any bytes. The first input byte picks an
// answer type (and, with its top bit, whether the client is logged in, so that the
// friend list and the chat stores are written); the rest is the message from its
// fifth byte on, its size field set to its length as the socket client guarantees.
// Nothing may read past the message or leak.
#include <filesystem>
#include <iterator>

#include "FuzzSeeds.h"
#include "net/GameServerChat.h"
#include "net/GameServerClient.h"

namespace {

const SHORT kGameServerFuzzTypes[] = {
    0x002, 0x200, 0x202, 0x203, 0x20A, 0x20C, 0x20E, 0x301, 0x310, 0x501, 0x502, 0x503, 0x601, 0x604, 0x701,
    0x801, 0x802, 0x901, 0x902, 0x903, 0x904, 0x905, 0x906, 0x907, 0x908, 0x909, 0x90C, 0x90E, 0x910, 0xA01,
    0xB01, 0xB06, 0xB0B, 0xB0D, 0xB10};
constexpr std::size_t kGameServerFuzzTypeCount = std::size(kGameServerFuzzTypes);

int TypeIndex(SHORT type) {
  for (std::size_t i = 0; i < kGameServerFuzzTypeCount; ++i)
    if (kGameServerFuzzTypes[i] == type) return static_cast<int>(i);
  return 0;
}

std::vector<std::uint8_t> Seed(SHORT type, bool loggedIn, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> s;
  s.reserve(1 + payload.size());
  s.push_back(static_cast<std::uint8_t>(TypeIndex(type) | (loggedIn ? 0x80 : 0)));
  s.insert(s.end(), payload.begin(), payload.end());
  return s;
}

const std::string& FolderForRuns() {
  static const std::string folder = MakeScratchFolder("gameserver").string();
  return folder;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  std::vector<std::uint8_t> friends = {2, 0, 0, 0};
  for (std::uint8_t id : {11, 12}) {
    std::vector<std::uint8_t> e(16, 0);
    e[0] = id;
    e[4] = 'p';
    friends.insert(friends.end(), e.begin(), e.end());
  }
  std::vector<std::uint8_t> chat = ChatRecordToWide(MakeChatRecord(11, 7, "pal", nullptr, "hello"));
  std::vector<std::uint8_t> user(324, 0);
  user[0] = 11;
  std::vector<std::uint8_t> cards = {2, 0, 1, 0, 5, 0, 0, 0, 1, 0, 2, 0, 9, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> lists(16, 0);
  lists[0] = 1;
  for (std::uint8_t k : {1, 2, 3, 4}) lists.push_back(k);
  // Counts at their bound, the message ending with the last entry, and one past it.
  std::vector<std::uint8_t> cardsAtBound = {3, 0};
  for (std::uint8_t card : {1, 2, 3}) cardsAtBound.insert(cardsAtBound.end(), {card, 0, 1, 0, 99, 0});
  std::vector<std::uint8_t> cardsPast = cardsAtBound, friendsPast = friends;
  ++cardsPast[0];
  ++friendsPast[0];
  return {Seed(0x20A, true, friends), Seed(0x20E, true, user), Seed(0x301, true, chat),
          Seed(0x801, false, cards), Seed(0xB0B, false, lists), Seed(0x601, false, std::vector<std::uint8_t>(144, 0x21)),
          Seed(0xA01, false, std::vector<std::uint8_t>(328, 1)), Seed(0x801, false, cardsAtBound),
          Seed(0x801, false, cardsPast), Seed(0x20A, true, friendsPast)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 60000) return 0;
  QuietMessageBoxes();
  std::vector<BYTE> msg(4 + size - 1);
  const SHORT type = kGameServerFuzzTypes[(data[0] & 0x7F) % kGameServerFuzzTypeCount];
  msg[0] = static_cast<BYTE>(type);
  msg[1] = static_cast<BYTE>(type >> 8);
  msg[2] = static_cast<BYTE>(msg.size());
  msg[3] = static_cast<BYTE>(msg.size() >> 8);
  std::copy(data + 1, data + size, msg.begin() + 4);
  CGameServerClient client;
  client.m_strProgramDir = FolderForRuns() + "\\";
  client.m_strServerFile = client.m_strProgramDir + "server.dat";
  if (data[0] & 0x80) {
    client.m_account.Clear(1);
    client.m_account.m_user.SetId(7);
    client.m_aOnline.push_back(client.m_account.m_user);
    client.m_aOnline.back().SetId(11);
  }
  client.Dispatch(msg.data());
  client.Dispatch(msg.data());  // a second time: what the first added is now known
  return 0;
}

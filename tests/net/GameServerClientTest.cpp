// The game-server client against a loopback double of the game server, its answers
// and their bounds, its requests and the local rules they check, the online
// account's operations, and the friend list and chat store files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/IniFile.h"
#include "data/ZR5Data.h"
#include "fixtures/GameServerFiles.h"
#include "fixtures/GameTables.h"
#include "net/GameServerChat.h"
#include "net/GameServerClient.h"
#include "net/NetEventData.h"
#include "net/NetObjects.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "support/TempDir.h"
#include "support/net/GameServerDouble.h"
#include "NetTablesWorld.h"

using namespace nettest;
using gsbytes::Put16;
using gsbytes::Put32;

namespace {

constexpr DWORD kOwnId = 7;
constexpr WORD kKey = 0x1234;

std::vector<BYTE> Le16Bytes(int v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}; }
std::vector<BYTE> Le32Bytes(LONG v) {
  std::vector<BYTE> b(4);
  Put32(b.data(), static_cast<DWORD>(v));
  return b;
}
std::vector<BYTE> UserBytes(const GAMESERVER_USER& u) { return std::vector<BYTE>(u.m_ab.begin(), u.m_ab.end()); }

// Answer 0x20A naming these ids (names "pal<id>").
std::vector<BYTE> FriendIds(const std::vector<DWORD>& ids) {
  std::vector<BYTE> p = Concat({Le16Bytes(static_cast<int>(ids.size())), {0, 0}});
  for (DWORD id : ids) {
    std::vector<BYTE> e(16, 0);
    Put32(e.data(), id);
    gsbytes::PutText(e.data() + 4, 11, "pal" + std::to_string(id));
    p.insert(p.end(), e.begin(), e.end());
  }
  return GameServerAnswer(0x20A, p);
}

// Answer 0x301: a chat record in 16-bit characters with the server's time text.
std::vector<BYTE> ChatAnswer(DWORD from, DWORD to, const std::string& fromName, const std::string& text) {
  std::vector<BYTE> wide = ChatRecordToWide(MakeChatRecord(from, to, fromName, nullptr, text));
  gsbytes::PutText(wide.data() + gschat::OFF_TIME, gschat::TIME_SIZE, "10:20:30");
  return GameServerAnswer(0x301, wide);
}

// Answer 0x601 with shop card 0 of this experience.
std::vector<BYTE> ShopAnswer(int exp) {
  std::vector<BYTE> p(144, 0);
  for (int i = 0; i < 8; ++i) Put16(p.data() + 2 * i, static_cast<WORD>(i));
  CCardItem card;
  card.Set(1, exp, 0, 0);
  gsbytes::PutCardItem(p.data() + 48, card);
  return GameServerAnswer(0x601, p);
}

class GameServerClientTest : public NetTablesWorld<12, 10> {
 protected:
  void SetUp() override {
    NetTablesWorld::SetUp();
    std::filesystem::remove_all(*s_dir / "user");
    std::filesystem::remove(*s_dir / "server.dat");
    plat::ClearMessageBoxLog();
    ASSERT_TRUE(m_client.Init(m_window.Handle()));
  }
  void TearDown() override {
    m_window.Drain();
    NetTablesWorld::TearDown();
  }

  void Connect() {
    ASSERT_TRUE(m_client.Connect("", m_server.Host(), m_server.Port()));
    ASSERT_TRUE(m_server.WaitForClient());
    ASSERT_TRUE(Eventually([&] { return m_client.GetSocket()->GetState() == CSocketClient::STATE_CONNECTED; }));
  }
  // Hands what the connection received to the client, as the main window does.
  void Pump() {
    m_window.Drain();
    while (BYTE* m = m_client.GetSocket()->PopReceived()) {
      m_client.Dispatch(m);
      FreeNetMessage(m);
    }
  }
  bool PumpUntil(const std::function<bool()>& cond) { return nettest::PumpUntil([this] { Pump(); }, cond); }
  void Dispatch(const std::vector<BYTE>& msg) { m_client.Dispatch(msg.data()); }
  // Logged in as kOwnId without a connection.
  void LogInLocally(LONG money = 0) {
    m_client.m_account.Clear(1);
    m_client.m_account.m_user = fixtures::GameServerUser(kOwnId, "me", money);
  }

  NetWindow m_window;
  GameServerDouble m_server;
  CGameServerClient m_client;
};

}  // namespace

// The client against the double: the key on every request after the key frame, the
// log-in states, the friend ids saved as a friend list, a first chat message creating
// the partner's store, the good-card notice only with its setting, and the end of
// the connection resetting the client.
TEST_F(GameServerClientTest, TalksToTheServerDouble) {
  Connect();
  m_server.Script(0x20A, {FriendIds({11}), FriendIds({11, 12, 13})});
  m_server.SendKey(kKey);
  m_server.SendConnection(0x4321);
  ASSERT_TRUE(Eventually([&] { return m_client.GetSocket()->GetKey() == kKey; }));

  m_server.SendAnswer(GameServerAnswer(0x200));
  ASSERT_TRUE(PumpUntil([&] { return m_client.GetState() == CGameServerClient::STATE_LOGGED_IN; }));
  EXPECT_EQ(m_client.m_account.m_nLoggedIn, static_cast<SHORT>(kKey));
  m_server.SendAnswer(GameServerAnswer(0x202, Le16Bytes(0x200)));
  m_server.SendAnswer(GameServerAnswer(0x203, UserBytes(fixtures::GameServerUser(kOwnId, "me"))));
  m_server.SendAnswer(GameServerAnswer(0x202, Le16Bytes(0x201)));
  ASSERT_TRUE(PumpUntil([&] { return m_client.GetState() == CGameServerClient::STATE_CONFIRMED; }));
  EXPECT_EQ(m_client.m_account.m_user.Id(), kOwnId);

  // Both scripted answers come at once: the first makes 11 a friend, the second adds
  // only 12 and 13, and the list is saved each time.
  ASSERT_TRUE(m_client.RequestFriends());
  ASSERT_TRUE(PumpUntil([&] { return m_client.m_account.m_apFriend.size() == 3; }));
  const std::string list = s_dir->Read("user/7/friend.lst");
  ASSERT_EQ(list.size(), 3 * GAMESERVER_USER::kSize);
  const auto friends = ParseFriendList(std::vector<std::uint8_t>(list.begin(), list.end()));
  EXPECT_EQ(friends[0].Id(), 11u);
  EXPECT_EQ(friends[1].Id(), 12u);
  EXPECT_EQ(friends[2].Id(), 13u);
  EXPECT_EQ(friends[2].Name(), "pal13");

  m_server.SendAnswer(ChatAnswer(12, kOwnId, "pal12", "hi"));
  m_server.SendAnswer(ChatAnswer(kOwnId, 12, "me", "hello"));
  m_server.SendAnswer(ChatAnswer(99, kOwnId, "stranger", "lost"));  // neither online nor a friend
  ASSERT_TRUE(PumpUntil([&] { return s_dir->Read("user/7/12.msj").size() == 11 + 58 + 61; }));
  const std::string store = s_dir->Read("user/7/12.msj");
  EXPECT_EQ(store.substr(0, 6), std::string("pal12\0", 6));
  std::string text;
  std::vector<std::vector<BYTE>> records;
  ASSERT_TRUE(m_client.ReadChatStore(12, &text, &records));
  EXPECT_EQ(text, "<     pal12 10:20:30>  hi\n<        me 10:20:30>  hello\n");
  EXPECT_EQ(records.size(), 2u);
  Pause(30);
  Pump();
  EXPECT_FALSE(std::filesystem::exists(*s_dir / "user/7/99.msj"));

  s_dir->Write("server.dat", "[SHOPITEM]\r\nNotifyCardExp=2000\r\n");
  m_server.SendAnswer(ShopAnswer(5000));
  ASSERT_TRUE(PumpUntil([&] { return m_client.m_aShopCard[0].m_nExp == 5000; }));
  EXPECT_EQ(plat::MessageBoxLog().size(), 1u);
  ASSERT_FALSE(plat::MessageBoxLog().empty());
  EXPECT_NE(plat::MessageBoxLog()[0].find("Good card appeared!"), std::string::npos);
  s_dir->Write("server.dat", "[SHOPITEM]\r\n");
  m_server.SendAnswer(ShopAnswer(5001));
  ASSERT_TRUE(PumpUntil([&] { return m_client.m_aShopCard[0].m_nExp == 5001; }));
  EXPECT_EQ(plat::MessageBoxLog().size(), 1u) << "no notice without the setting";

  // The server asks for an echo; it comes back with the key, as every request did.
  m_server.AskEcho();
  ASSERT_TRUE(m_server.WaitForType(3));
  for (const GameServerFrame& f : m_server.Received()) {
    EXPECT_EQ(f.kind, 0);
    EXPECT_EQ(f.value, kKey) << "request " << f.Type();
  }

  m_server.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return m_client.GetState() == CGameServerClient::STATE_LOGGED_OUT; }));
  EXPECT_LE(m_client.m_account.m_nLoggedIn, 0);
  EXPECT_TRUE(m_client.m_account.m_apFriend.empty());
}

// Requests whose check fails send nothing: a chat to oneself (true), cards marked as
// they are (true), a friend request for oneself, a friend or a user not online.
TEST_F(GameServerClientTest, RequestsThatFailTheirChecksSendNothing) {
  Connect();
  LogInLocally();
  m_client.m_account.m_apFriend.push_back(std::make_unique<GAMESERVER_USER>(fixtures::GameServerUser(11, "pal")));
  m_client.m_aOnline.push_back(fixtures::GameServerUser(12, "online"));
  CCardItem deck[30];
  for (int i = 0; i < 30; ++i) {
    deck[i].Set(i % 5, 10 * i, 0, 1);
    m_client.m_account.m_aCard.push_back(deck[i]);
  }

  EXPECT_TRUE(m_client.SendChat(kOwnId, nullptr, "to me"));
  EXPECT_TRUE(m_client.MarkCards(deck));
  EXPECT_FALSE(m_client.ChangeFriend(kOwnId, true));
  EXPECT_FALSE(m_client.ChangeFriend(11, true));
  EXPECT_FALSE(m_client.ChangeFriend(13, true));
  EXPECT_FALSE(m_client.RequestLogin("abc", nullptr));
  ASSERT_TRUE(m_client.ChangeFriend(12, true));
  ASSERT_TRUE(m_server.WaitForType(0x20B));
  Pause(30);
  ASSERT_EQ(m_server.Received().size(), 1u);
  EXPECT_EQ(m_server.Received()[0].inner, (std::vector<BYTE>{0x0B, 0x02, 12, 0, 12, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_NE(m_client.m_account.FindFriend(12), nullptr);

  // A new marking goes out and the account takes its flags.
  deck[0].m_bFlag = 2;
  ASSERT_TRUE(m_client.MarkCards(deck));
  ASSERT_TRUE(m_server.WaitForType(0x803));
  EXPECT_EQ(m_server.Received().back().inner.size(), 244u);
  EXPECT_EQ(m_client.m_account.m_aCard[0].m_bFlag, 2);
  // A chat to another player: its receiver name from the online users.
  ASSERT_TRUE(m_client.SendChat(12, nullptr, "yo"));
  ASSERT_TRUE(m_server.WaitForType(0x301));
  const std::vector<BYTE> chat = m_server.Received().back().inner;
  ASSERT_EQ(chat.size(), 2u * 2 + 60);
  EXPECT_EQ(gsbytes::GetText(chat.data() + 4 + gschat::OFF_RECEIVER_NAME, 11), "online");
  EXPECT_EQ(gsbytes::Get16(chat.data() + 4 + gschat::OFF_TEXT), 'y');
}

// Answers whose counts or lengths reach past the message, seats and shop slots out
// of range, and messages shorter than their layout change nothing.
TEST_F(GameServerClientTest, BadAnswersAreDropped) {
  LogInLocally();
  m_client.m_account.m_aCard.assign(2, CCardItem{});
  m_client.m_aListing.resize(1);
  m_client.m_anValueList[0] = {5};
  m_client.m_anValueList[4] = {6};
  const std::vector<BYTE> noUser(GAMESERVER_USER::kSize - 1, 0x41);
  const struct {
    const char* what;
    std::vector<BYTE> msg;
  } cases[] = {
      {"friend ids past the end", GameServerAnswer(0x20A, Concat({Le16Bytes(2), {0, 0}, std::vector<BYTE>(31, 0)}))},
      {"cards past the end", GameServerAnswer(0x801, Concat({Le16Bytes(3), std::vector<BYTE>(23, 0)}))},
      {"listing past the end", GameServerAnswer(0x901, Concat({Le16Bytes(2), std::vector<BYTE>(39, 0)}))},
      {"value lists past the end", GameServerAnswer(0xB0B, Concat({Le32Bytes(1), Le32Bytes(0), Le32Bytes(0), Le32Bytes(2), std::vector<BYTE>(8, 0)}))},
      {"value list 5 past the end", GameServerAnswer(0xB0D, Concat({Le32Bytes(1), Le32Bytes(2), Le32Bytes(0x40000000), std::vector<BYTE>(8, 0)}))},
      {"chat text past the end", GameServerAnswer(0x301, Concat({std::vector<BYTE>(50, 1), Le16Bytes(5), std::vector<BYTE>(9, 0x41)}))},
      {"seat 300", GameServerAnswer(0xA01, Concat({Le16Bytes(5), Le16Bytes(50), UserBytes(fixtures::GameServerUser(3, "x"))}))},
      {"seat below 0", GameServerAnswer(0xA01, Concat({Le16Bytes(-1), Le16Bytes(49), UserBytes(fixtures::GameServerUser(3, "x"))}))},
      {"shop slot 8", GameServerAnswer(0x604, {0, 8})},
      {"own record cut short", GameServerAnswer(0x203, noUser)},
      {"items cut short", GameServerAnswer(0x802, std::vector<BYTE>(47, 0))},
  };
  const GAMESERVER_USER own = m_client.m_account.m_user;
  for (const auto& c : cases) {
    Dispatch(c.msg);
    EXPECT_EQ(m_client.m_account.m_aCard.size(), 2u) << c.what;
    EXPECT_EQ(m_client.m_aListing.size(), 1u) << c.what;
    EXPECT_EQ(m_client.m_anValueList[0], std::vector<LONG>{5}) << c.what;
    EXPECT_EQ(m_client.m_anValueList[4], std::vector<LONG>{6}) << c.what;
    EXPECT_TRUE(m_client.m_account.m_apFriend.empty()) << c.what;
    EXPECT_EQ(m_client.m_account.m_user, own) << c.what;
    EXPECT_EQ(m_client.m_anShopItem[0], -1) << c.what;
  }
  for (const GAMESERVER_USER& seat : m_client.m_aSeat) EXPECT_EQ(seat.Id(), 0u);
  EXPECT_FALSE(std::filesystem::exists(*s_dir / "user"));

  // The same answers within their bounds are taken.
  Dispatch(GameServerAnswer(0xA01, Concat({Le16Bytes(5), Le16Bytes(49), UserBytes(fixtures::GameServerUser(3, "x"))})));
  EXPECT_EQ(m_client.m_aSeat[299].Id(), 3u);
  Dispatch(GameServerAnswer(0xB0D, Concat({Le32Bytes(1), Le32Bytes(2), Le32Bytes(2), Le32Bytes(8), Le32Bytes(9)})));
  EXPECT_EQ(m_client.m_anValueList[4], (std::vector<LONG>{8, 9}));
  Dispatch(GameServerAnswer(0x801, Concat({Le16Bytes(1), {3, 0, 5, 0, 0, 0, 1, 0}})));
  ASSERT_EQ(m_client.m_account.m_aCard.size(), 1u);
  EXPECT_EQ(m_client.m_account.m_aCard[0].m_nExp, 5);
}

// The account's own rules, as tables of cases.
TEST_F(GameServerClientTest, AccountRules) {
  CGameServerAccount& a = m_client.m_account;
  LogInLocally();
  std::fill(std::begin(a.m_anItem), std::end(a.m_anItem), 4);
  a.m_anItem[3] = a.m_anItem[8] = -1;
  EXPECT_FALSE(a.AddItems(2, 3)) << "two empty slots";
  EXPECT_EQ(a.CountItems(-1), 2);
  EXPECT_TRUE(a.AddItems(2, 2));
  EXPECT_EQ(a.m_anItem[3], 2);
  EXPECT_EQ(a.m_anItem[8], 2);
  EXPECT_FALSE(a.AddItems(4, -11));
  EXPECT_TRUE(a.AddItems(4, -10));
  EXPECT_EQ(a.CountItems(-1), 10);
  EXPECT_FALSE(a.AddItems(999, 1)) << "not in the item table";

  // Removing two copies takes the two newest unmarked ones of at least the level.
  a.m_aCard.clear();
  const int exp3 = GetCardExpForLevel(2);
  const CCardItem oldest = [&] { CCardItem c; c.Set(5, exp3, 0, 0); return c; }();
  CCardItem marked, newer, newest, low;
  marked.Set(5, exp3, 0, 1);
  newer.Set(5, exp3 + 1, 0, 0);
  newest.Set(5, exp3 + 2, 0, 0);
  low.Set(5, 0, 0, 0);
  a.m_aCard = {oldest, marked, newer, low, newest};
  EXPECT_EQ(a.CountCards(5, 3), 3);
  EXPECT_TRUE(a.AddCards(5, 3, -2));
  EXPECT_EQ(a.m_aCard, (std::vector<CCardItem>{oldest, marked, low}));
  EXPECT_FALSE(a.AddCards(5, 3, -2)) << "only two unmarked copies left";
  EXPECT_TRUE(a.AddCards(6, 3, 2));
  EXPECT_EQ(a.m_aCard.back().m_nExp, exp3);
  EXPECT_EQ(a.m_aCard.back().m_bFlag, 1);
  EXPECT_EQ(a.CountCards(-1, 0), 5 - 30);

  const struct { int a, b; bool allowed; } pairs[] = {{16, 11, true}, {16, 7, false}, {0, 1, true}, {1, 0, true},
                                                      {7, 12, true}, {14, 14, false}, {17, 0, false}, {-1, 1, false}};
  for (const auto& p : pairs) EXPECT_EQ(IsCodePairAllowed(p.a, p.b), p.allowed) << p.a << "," << p.b;

  a.m_user.SetLong(GAMESERVER_USER::OFF_MAXHP, 50);
  a.m_user.SetLong(GAMESERVER_USER::OFF_HP, 40);
  a.AddHitPoints(500, 0);
  EXPECT_EQ(a.m_user.Long(GAMESERVER_USER::OFF_MAXHP), 100);
  EXPECT_EQ(a.m_user.Long(GAMESERVER_USER::OFF_HP), 100);
  a.AddHitPoints(-500, 0);
  EXPECT_EQ(a.m_user.Long(GAMESERVER_USER::OFF_HP), 1);
}

// Buying and selling check the money, the slots and the shop before anything is
// sent; buying a card with exactly its value leaves no money.
TEST_F(GameServerClientTest, ShopPurchasesAndSales) {
  CCardItem card;
  card.Set(3, 40, 0, 0);
  const int value = GetCardTradeValue(card, false);
  ASSERT_GT(value, 0);
  LogInLocally(value - 1);
  m_client.m_aShopCard[2] = card;
  m_client.m_aShopCard[2].m_bFlag = 1;
  EXPECT_FALSE(m_client.BuyShopCard(2));
  EXPECT_FALSE(m_client.BuyShopCard(8));
  m_client.m_account.m_user.SetLong(GAMESERVER_USER::OFF_MONEY, value);
  ASSERT_TRUE(m_client.BuyShopCard(2));
  EXPECT_EQ(m_client.m_account.m_user.Long(GAMESERVER_USER::OFF_MONEY), 0);
  EXPECT_EQ(m_client.m_account.m_aCard, std::vector<CCardItem>{card});
  EXPECT_EQ(m_client.m_aShopCard[2].m_nCardIndex, -1);
  EXPECT_FALSE(m_client.BuyShopCard(2)) << "sold out";

  EXPECT_TRUE(m_client.SellCard(card));
  EXPECT_EQ(m_client.m_account.m_user.Long(GAMESERVER_USER::OFF_MONEY), GetCardTradeValue(card, true));
  EXPECT_FALSE(m_client.SellCard(card)) << "no longer held";

  const LONG price = g_ZR5Data.m_apUint[4]->m_nPrice;
  m_client.m_account.m_user.SetLong(GAMESERVER_USER::OFF_MONEY, price);
  m_client.m_anShopItem[1] = 4;
  std::fill(std::begin(m_client.m_account.m_anItem), std::end(m_client.m_account.m_anItem), 1);
  EXPECT_FALSE(m_client.BuyShopItem(1)) << "no empty slot";
  m_client.m_account.m_anItem[5] = -1;
  ASSERT_TRUE(m_client.BuyShopItem(1));
  EXPECT_EQ(m_client.m_account.m_anItem[5], 4);
  EXPECT_EQ(m_client.m_account.m_user.Long(GAMESERVER_USER::OFF_MONEY), 0);
  EXPECT_EQ(m_client.m_anShopItem[1], -1);
  ASSERT_TRUE(m_client.SellItem(5));
  EXPECT_EQ(m_client.m_account.m_user.Long(GAMESERVER_USER::OFF_MONEY), price);
  EXPECT_FALSE(m_client.SellItem(5));
  EXPECT_FALSE(m_client.UseItem(5));
}

// The local shop reseeds the game's generator with the tick count and draws from
// it: whatever came before, the same tick gives the same shop and leaves the
// sequence at the same place; every slot holds an item the shop may sell.
TEST_F(GameServerClientTest, FillShopReseedsTheGamesSequenceWithTheTickCount) {
  const bool wasVirtual = plat::IsVirtualClock();
  const DWORD ticks = plat::GetTickCount();
  plat::UseVirtualClock(4321);
  plat::srand(77);
  m_client.FillShop();
  const int after = plat::rand();
  const auto firstItem = m_client.m_anShopItem[0];
  const auto firstCard = m_client.m_aShopCard[0].m_nCardIndex;
  plat::srand(5);
  m_client.FillShop();
  EXPECT_EQ(plat::rand(), after);
  EXPECT_EQ(m_client.m_anShopItem[0], firstItem);
  EXPECT_EQ(m_client.m_aShopCard[0].m_nCardIndex, firstCard);
  // The first slot takes the first drawn item the shop may sell.
  plat::srand(4321);
  const auto& items = g_ZR5Data.m_apUint;
  int drawn = -1;
  for (int k = 0; k < 10000 && drawn < 0; ++k) {
    const int n = plat::rand() % static_cast<int>(items.size());
    if (!IsItemBarred(*items[static_cast<std::size_t>(n)]) && items[static_cast<std::size_t>(n)]->m_nPrice > 0) drawn = n;
  }
  EXPECT_EQ(firstItem, drawn);
  if (wasVirtual)
    plat::UseVirtualClock(ticks);
  else
    plat::UseRealClock();
  for (int i = 0; i < CGameServerClient::kShopSlots; ++i) {
    const CUnitInfor* item = GameServerItem(m_client.m_anShopItem[i]);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(IsItemBarred(*item));
    EXPECT_GT(item->m_nPrice, 0);
    EXPECT_GE(m_client.m_aShopCard[i].m_nCardIndex, 0);
    EXPECT_EQ(m_client.m_anShopCardPrice[i], GetCardTradeValue(m_client.m_aShopCard[i], false));
  }
}

// The files: a partial friend record ends the list; a store record reaching past
// the end stops the walk; a header alone holds nothing; a 16-bit text's invalid
// units become '?'.
TEST_F(GameServerClientTest, FriendListAndChatStoreFiles) {
  fixtures::Bytes list = fixtures::FriendListBytes({fixtures::GameServerUser(1, "a"), fixtures::GameServerUser(2, "b")});
  list.resize(list.size() - 1);
  ASSERT_EQ(ParseFriendList(list).size(), 1u);
  LogInLocally();
  s_dir->Write("user/7/friend.lst", std::string(list.begin(), list.end()));
  m_client.m_account.LoadFriends(m_client.GetProgramDir());
  ASSERT_EQ(m_client.m_account.m_apFriend.size(), 1u);
  EXPECT_EQ(m_client.m_account.m_apFriend[0]->Name(), "a");

  fixtures::Bytes store = fixtures::ChatStoreBytes("pal", {{1, 7, "pal", "me", "t", ""}, {1, 7, "pal", "me", "t", "second"}});
  std::string text;
  std::vector<std::vector<BYTE>> records;
  ASSERT_TRUE(ParseChatStore(store, &text, &records));
  EXPECT_EQ(records[0].size(), 56u);
  EXPECT_EQ(text, "<       pal t>  \n<       pal t>  second\n");
  // A sender's name that fills its field, with no end byte, shows whole and unpadded.
  fixtures::Bytes fullName = fixtures::ChatStoreBytes("pal", {{1, 7, "abcdefghij", "me", "t", "x"}});
  fullName[gschat::STORE_HEADER + gschat::OFF_SENDER_NAME + gschat::NAME_SIZE - 1] = 'k';
  text.clear();
  ASSERT_TRUE(ParseChatStore(fullName, &text, nullptr));
  EXPECT_EQ(text, "<abcdefghijk t>  x\n");
  store.pop_back();
  text.clear();
  records.clear();
  EXPECT_FALSE(ParseChatStore(store, &text, &records));
  EXPECT_EQ(records.size(), 1u);
  text.clear();
  EXPECT_TRUE(ParseChatStore(fixtures::ChatStoreBytes("pal", {}), &text, nullptr));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(m_client.ReadChatStore(5, &text, nullptr)) << "no store";

  std::vector<BYTE> wide = ChatRecordToWide(MakeChatRecord(1, 2, "a", nullptr, "xyz"));
  Put16(wide.data() + gschat::OFF_TEXT + 2, 0xD800);  // a lone surrogate
  std::vector<BYTE> ansi;
  ASSERT_TRUE(ChatRecordToAnsi(wide.data(), wide.size(), ansi));
  EXPECT_EQ(gsbytes::GetText(ansi.data() + gschat::OFF_TEXT, gschat::Length(ansi.data())), "x?z");
}

// The board's objects: the client with its emote list (and no connection) and the
// event data with its index; a second creation keeps the event data; the end of the
// run deletes both.
TEST_F(GameServerClientTest, CreateAndDeleteTheNetObjects) {
  s_dir->Write("data/emote.txt", "smile\r\nwave\r\n\r\nbow");
  fixtures::WriteNetEvents(s_dir->Path(), {CNetEventIndex{4, "e4", {{-1, 0, 0}}, {}}}, {});
  CNetEventData::s_bIndexRead = FALSE;
  ASSERT_TRUE(CreateNetObjects());
  ASSERT_NE(g_pGameServerClient, nullptr);
  ASSERT_NE(g_pNetEventData, nullptr);
  EXPECT_EQ(g_pGameServerClient->m_astrEmote, (std::vector<std::string>{"smile", "wave", "", "bow"}));
  EXPECT_EQ(g_pGameServerClient->GetSocket()->GetState(), CSocketClient::STATE_CLOSED);
  EXPECT_EQ(g_pNetEventData->Index().size(), 1u);
  CNetEventData* events = g_pNetEventData;
  ASSERT_TRUE(CreateNetObjects());
  EXPECT_EQ(g_pNetEventData, events);
  DeleteNetObjects();
  EXPECT_EQ(g_pGameServerClient, nullptr);
  EXPECT_EQ(g_pNetEventData, nullptr);
  DeleteNetObjects();
  std::filesystem::remove_all(*s_dir / "netd");
  std::filesystem::remove_all(*s_dir / "data");
}

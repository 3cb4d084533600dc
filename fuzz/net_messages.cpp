// Every reader of the online message catalogue, and the connection manager's
// handling of what comes from the server, over any bytes. The first input byte
// picks a message type that is written into the header (with the size field set to
// the message's length, as the transport guarantees); the rest is the message from
// its third byte on. Each reader also gets the raw input as it is. Nothing may read
// past the message or leak.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "FuzzNetMessage.h"
#include "FuzzSeeds.h"
#include "net/NetManager.h"

namespace {

const SHORT kFuzzTypes[] = {
    0x101, 0x102, 0x103, 0x201, 0x202, 0x204, 0x205, 0x206, 0x207, 0x208, 0x209, 0x20A, 0x20B, 0x20C,
    0x20D, 0x20E, 0x20F, 0x210, 0x211, 0x212, 0x213, 0x214, 0x301, 0x302, 0x402, 0x403, 0x404, 0x405,
    0x406, 0x407, 0x408, 0x40A, 0x40B, 0x40C, 0x40D, 0x501, 0x502, 0x503, 0x504, 0x505, 0x506, 0x507,
    0x508, 0x509, 0x600, 0x601, 0x602, 0x603, 0x604, 0x605, 0x606, 0x607, 0x608, 0x609, 0x60A, 0x60B,
    0x60C, 0x701, 0x702};

template <class T>
void ReadAs(const BYTE* p, std::size_t len) {
  T out;
  T::Read(p, len, out);
}

void ReadAll(const BYTE* p, std::size_t len) {
  ReadAs<QEMMSG_ACCOUNT_CheckName>(p, len);
  ReadAs<QEMMSG_ACCOUNT_Create>(p, len);
  ReadAs<QEMMSG_Result>(p, len);
  ReadAs<QEMMSG_LOGIN_SelfLogin>(p, len);
  ReadAs<QEMMSG_LOGIN_SelfLoginResult>(p, len);
  ReadAs<QEMMSG_UserId>(p, len);
  ReadAs<QEMMSG_LOGIN_ChangePassword>(p, len);
  ReadAs<QEMMSG_Profile>(p, len);
  ReadAs<QEMMSG_LOGIN_ForgetPassword1>(p, len);
  ReadAs<QEMMSG_LOGIN_ForgetQuestion>(p, len);
  ReadAs<QEMMSG_LOGIN_ForgetPassword2>(p, len);
  ReadAs<QEMMSG_LOGIN_ForgetPassword3>(p, len);
  ReadAs<QEMMSG_LOGIN_GetOnlineFriend>(p, len);
  ReadAs<QEMMSG_LOGIN_OnlineFriendPage>(p, len);
  ReadAs<QEMMSG_FRIEND_Change>(p, len);
  ReadAs<QEMGAMEMSG_LOGIN_OnlineFriend>(p, len);
  ReadAs<QEMMSG_FRIEND_Search>(p, len);
  ReadAs<QEMMSG_FRIEND_SearchResult>(p, len);
  ReadAs<QEMMSG_FRIEND_StatusChange>(p, len);
  ReadAs<QEMMSG_HeaderOnly>(p, len);
  ReadAs<QEMCHATMSG>(p, len);
  ReadAs<QEMMSG_CHAT_SessionText>(p, len);
  ReadAs<QEMGAMEMSG_FIGHT_End>(p, len);
  ReadAs<QEMGAMEMSG_Sender>(p, len);
  ReadAs<QEMGAMEMSG_FIGHT_Request>(p, len);
  ReadAs<QEMGAMEMSG_FIGHT_Data>(p, len);
  ReadAs<QEMGAMEMSG_FIGHT_Record>(p, len);
  ReadAs<QEMGAMEMSG_TRADE_Goods>(p, len);
  ReadAs<QEMGAMEMSG_TRADE_Byte>(p, len);
  ReadAs<QEMMSG_ROOM_Enter>(p, len);
  ReadAs<QEMMSG_ROOM_AddMember>(p, len);
  ReadAs<QEMMSG_ROOM_Leave>(p, len);
  ReadAs<QEMMSG_ROOM_Text>(p, len);
  ReadAs<QEMMSG_ROOM_Invite>(p, len);
  ReadAs<QEMMSG_ROOM_Refuse>(p, len);
  ReadAs<QEMMSG_ROOM_FightRecord>(p, len);
  ReadAs<QEMMSG_ROOM_FightRecordRequest>(p, len);
  ReadAs<QEMMSG_ROOM_Switch>(p, len);
  ReadAs<QEMMSG_ROOM_SwitchResult>(p, len);
}

// A seed: the selector of the message's type, then the message from byte 2 on.
std::vector<std::uint8_t> Seed(const std::vector<BYTE>& msg) {
  const SHORT type = NetMsgType(msg.data());
  const auto at = std::find(std::begin(kFuzzTypes), std::end(kFuzzTypes), type) - std::begin(kFuzzTypes);
  std::vector<std::uint8_t> seed;
  seed.reserve(msg.size() - 1);
  seed.push_back(static_cast<std::uint8_t>(at));
  seed.insert(seed.end(), msg.begin() + 2, msg.end());
  return seed;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  QEMMSG_LOGIN_SelfLoginResult login;
  login.result = QEM_LOGIN_OK;
  login.profile.userId = 5;
  QEMMSG_Result change;
  change.type = QEM_LOGIN_CHANGEPASSWORD;
  QEMMSG_LOGIN_OnlineFriendPage page;
  page.total = 3;
  page.friends.resize(3);
  QEMCHATMSG chat;
  chat.text = "hello";
  QEMMSG_ROOM_Text room;
  room.text = "hi";
  QEMMSG_LOGIN_ForgetQuestion question;
  question.question = "Where?";
  QEMMSG_Result account;
  QEMMSG_CHAT_SessionText line;
  line.text = "line";
  QEMMSG_FRIEND_Search search;
  search.text = "name";
  QEMMSG_LOGIN_ForgetPassword3 reset;
  reset.newPassword = std::string(11, 'p');  // fills its field, the message's last
  std::vector<std::vector<std::uint8_t>> seeds = {
      Seed(login.Write()),   Seed(change.Write()),  Seed(page.Write()),    Seed(chat.Write()),
      Seed(room.Write()),    Seed(question.Write()), Seed(account.Write()), Seed(QEMMSG_FRIEND_SearchResult{}.Write()),
      Seed(reset.Write()),   Seed(TextToEnd(search.Write(), 12))};
  // Texts at the message's end: the question, to the last byte; the counted texts
  // to the last byte, their length saying so or one byte more.
  std::vector<BYTE> asked = question.Write();
  asked.pop_back();  // its terminator
  seeds.push_back(Seed(TextToEnd(asked, 8)));
  for (int past : {0, 1}) {
    seeds.push_back(Seed(TextToEnd(chat.Write(), QEMCHATMSG::kTextAt, 58, past)));
    seeds.push_back(Seed(TextToEnd(line.Write(), QEMMSG_CHAT_SessionText::kTextAt, 8, past)));
    seeds.push_back(Seed(TextToEnd(room.Write(), QEMMSG_ROOM_Text::kTextAt, 16, past)));
  }
  // A page of friends at its most entries and one past it, and one whose first index
  // is its total.
  for (int n : {QEMMSG_LOGIN_OnlineFriendPage::kMostEntries, QEMMSG_LOGIN_OnlineFriendPage::kMostEntries + 1}) {
    QEMMSG_LOGIN_OnlineFriendPage full;
    full.total = n;
    full.friends.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) full.friends[static_cast<std::size_t>(i)].userId = static_cast<DWORD>(i + 1);
    seeds.push_back(Seed(full.Write()));
  }
  page.first = page.total;
  seeds.push_back(Seed(page.Write()));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CNetManager* manager = new CNetManager;  // kept for the process: no threads run in it
  ReadAll(data, size);
  if (size < 1) return 0;
  const std::size_t len = size + 1;  // the type's two bytes in place of the selector
  if (len < static_cast<std::size_t>(QEMMSG_HEADER::kSize) || len > 32767) return 0;
  std::vector<BYTE> msg(len);
  const SHORT type = kFuzzTypes[data[0] % std::size(kFuzzTypes)];
  FillFuzzNetMessage(msg.data(), type, data, size);
  ReadAll(msg.data(), msg.size());
  NET_PACKET record;
  record.pMsg = msg.data();
  manager->OnServerMessage(&record);
  // Back to where it started: no timer, no flag.
  manager->Disconnect();
  g_NetState.m_bLoggedIn = FALSE;
  g_NetState.m_bConnecting = FALSE;
  return 0;
}

// The catalogue of the online messages: one record per message type (or per group
// of types that share a layout), each with a checked reader and a writer.
//
// A reader takes the bytes of a received message and the number of bytes the block
// holds. It looks at no field before it has checked the type and that the message
// (as long as its size field says, and never longer than the block) holds at least
// its type's minimum; a shorter one is dropped with a run-log line and the reader
// returns false. Fields are read by offset; text fields are read up to their
// terminator and at most to the end of their field; a length or count inside a
// message is checked against the bytes there are.
//
// A writer lays the message out field by field at its exact size with the retry
// byte 0; bytes the layout leaves open are zero. A text longer than its field is
// cut at the field; a text that fills its field travels without a terminator.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "net/NetPacket.h"

// Message types.
enum : SHORT {
  QEM_ACCOUNT_CHECKNAME = 0x101,
  QEM_ACCOUNT_CREATE = 0x102,
  QEM_ACCOUNT_RESULT = 0x103,
  QEM_LOGIN_SELFLOGIN = 0x201,
  QEM_LOGIN_SELFLOGINRESULT = 0x202,
  QEM_LOGIN_LOGOUT = 0x204,
  QEM_LOGIN_CHANGEPASSWORD = 0x205,
  QEM_LOGIN_SELFINFO = 0x206,
  QEM_LOGIN_FORGETPASSWORD1 = 0x207,
  QEM_LOGIN_FORGETPASSWORD2 = 0x208,
  QEM_LOGIN_FORGETPASSWORD3 = 0x209,
  QEM_LOGIN_GETONLINEFRIEND = 0x20A,
  QEM_FRIEND_ADD = 0x20B,
  QEM_FRIEND_DELETE = 0x20C,
  QEM_LOGIN_ONLINEFRIEND = 0x20D,
  QEM_FRIEND_SEARCHPREV = 0x20E,
  QEM_FRIEND_SEARCHNEXT = 0x20F,
  QEM_FRIEND_SEARCHRESULT = 0x210,
  QEM_FRIEND_USERINFO = 0x211,
  QEM_FRIEND_STATUSCHANGE = 0x212,
  QEM_LOGIN_SELFLOGOUT = 0x213,
  QEM_LOGIN_KEEPALIVE = 0x214,
  QEM_CHATMSG = 0x301,
  QEM_CHAT_SESSIONTEXT = 0x302,
  QEM_FIGHT_END = 0x402,
  QEM_FIGHT_INVITE = 0x403,
  QEM_FIGHT_REQUEST = 0x404,
  QEM_FIGHT_START = 0x405,
  QEM_FIGHT_REFUSE = 0x406,
  QEM_FIGHT_INVITEREFUSE = 0x407,
  QEM_FIGHT_CANCELREQUEST = 0x408,
  QEM_FIGHT_GUESTDATA = 0x40A,
  QEM_FIGHT_HOSTDATA = 0x40B,
  QEM_FIGHT_RECORD = 0x40C,
  QEM_FIGHT_RECORDREQUEST = 0x40D,
  QEM_TRADE_GOODS = 0x501,
  QEM_TRADE_READY = 0x502,
  QEM_TRADE_CONFIRM = 0x503,
  QEM_TRADE_INVITE = 0x504,
  QEM_TRADE_REFUSE = 0x505,
  QEM_TRADE_REQUEST = 0x506,
  QEM_TRADE_INVITEREFUSE = 0x507,
  QEM_TRADE_CANCELREQUEST = 0x508,
  QEM_TRADE_START = 0x509,
  QEM_NET_LINKCLOSED = 0x600,
  QEM_ROOM_ENTER = 0x601,
  QEM_ROOM_ADDMEMBER = 0x602,
  QEM_ROOM_LEAVE = 0x603,
  QEM_ROOM_TEXT = 0x604,
  QEM_ROOM_FIGHTINVITE = 0x605,
  QEM_ROOM_TRADEINVITE = 0x606,
  QEM_ROOM_FIGHTREFUSE = 0x607,
  QEM_ROOM_TRADEREFUSE = 0x608,
  QEM_ROOM_FIGHTRECORD = 0x609,
  QEM_ROOM_FIGHTRECORDREQUEST = 0x60A,
  QEM_ROOM_SWITCH = 0x60B,
  QEM_ROOM_SWITCHRESULT = 0x60C,
  QEM_NET_ACK = 0x701,
  QEM_NET_LINKBROKEN = 0x702,
};

// Result codes the community server answers with.
enum : WORD {
  QEM_NAME_FREE = 0x101,       // 0x103
  QEM_NAME_TAKEN = 0x102,      // 0x103
  QEM_ACCOUNT_CREATED = 0x104, // 0x103
  QEM_LOGIN_OK = 0x201,        // 0x202
  QEM_LOGIN_REFUSED = 0x202,   // 0x202
};

// Overwrites a text that held a password (WipeNetBytes).
void WipeNetText(std::string& text);

// A fixed-width text field as text: up to its terminator, at most `width` bytes.
std::string NetFieldText(const char* field, std::size_t width);
template <std::size_t N>
std::string NetFieldText(const char (&field)[N]) {
  return NetFieldText(field, N);
}

// An IPv4 socket address inside a message: 16-bit family (little-endian), port and
// address in network order, 8 bytes of padding (written as zeros).
void WriteNetAddress(BYTE* p, const SOCKADDR_IN& a);
SOCKADDR_IN ReadNetAddress(const BYTE* p);

// ---------------------------------------------------------------------------
// Payloads

// The 316-byte online player record, carried unchanged.
constexpr std::size_t kNetPlayerRecordSize = 316;
using NET_PLAYERRECORD = std::array<BYTE, kNetPlayerRecordSize>;

// A user's profile, 292 bytes. Text fields are kept as the bytes they are (a field
// may be full without a terminator); the unnamed parts are passed on unchanged.
struct NET_USERINFO {
  static constexpr int kSize = 292;
  DWORD userId = 0;
  char name[11] = {};
  BYTE attribute = 0;  // face picture number - 1
  BYTE reserved1[88] = {};
  BYTE age = 0;
  BYTE gender = 0;
  BYTE face = 0;  // face index: the attribute byte the owner's sender blocks carry
  BYTE starSign = 0;
  DWORD icq = 0;
  DWORD oicq = 0;
  BYTE reserved2[13] = {};
  char email[32] = {};
  char intro[127] = {};
  BYTE marker[4] = {};  // the first byte is 1 in a profile sent to be saved

  // False when fewer than 292 bytes are given.
  static bool Read(const BYTE* p, std::size_t len, NET_USERINFO& out);
  void Write(BYTE* p) const;
};

// A player's fight record as the room and the fight-record messages carry it.
struct ROOM_PROFILE {
  static constexpr int kSize = 40;
  QEMMSG_SENDER sender;
  LONG curHP = 0;
  LONG maxHP = 0;
  LONG won = 0;
  LONG notWon = 0;
  SHORT level = 0;
  SHORT attack = 0;
  SHORT defence = 0;

  static bool Read(const BYTE* p, std::size_t len, ROOM_PROFILE& out);
  void Write(BYTE* p) const;
};

// One found user of a search result, 36 bytes.
struct NET_SEARCHENTRY {
  static constexpr int kSize = 36;
  DWORD userId = 0;  // 0: an empty entry
  char name[11] = {};
  BYTE attribute = 0;
  BYTE number = 0;
  BYTE flag = 0;
  BYTE value = 0;
  SOCKADDR_IN addr;
};

// One offered card of a trade.
struct TRADE_GOOD {
  SHORT card = -1;  // -1: no card
  WORD exp = 0;     // the low 16 bits of the card's experience
};

// ---------------------------------------------------------------------------
// Account and login messages (community server)

// 0x101, 42 bytes: is the account name free?
struct QEMMSG_ACCOUNT_CheckName {
  static constexpr int kSize = 42;
  std::string name;  // 12-byte field at 30
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ACCOUNT_CheckName& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x102, 252 bytes: make an account.
struct QEMMSG_ACCOUNT_Create {
  static constexpr int kSize = 252;
  static constexpr int kProfileBytes = 200;
  std::string name;      // 11 at 30
  std::string password;  // 11 at 41
  std::array<BYTE, kProfileBytes> profile{};  // at 52
  ~QEMMSG_ACCOUNT_Create() {
    WipeNetText(password);
    WipeNetBytes(profile.data(), profile.size());  // it holds the recovery answer
  }
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ACCOUNT_Create& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// The answers that are one 16-bit result at 8 (at least 10 bytes): 0x103 to the
// account requests, and 0x205, 0x206, 0x208 and 0x209 from the server.
struct QEMMSG_Result {
  static constexpr int kMinSize = 10;
  SHORT type = QEM_ACCOUNT_RESULT;
  WORD result = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_Result& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x201, 54 bytes: log in. Bytes 8 to 29 are zero.
struct QEMMSG_LOGIN_SelfLogin {
  static constexpr int kSize = 54;
  std::string name;      // 11 at 30
  std::string password;  // 13 at 41
  ~QEMMSG_LOGIN_SelfLogin() { WipeNetText(password); }
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_SelfLogin& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x202, at least 304 bytes: the login answer with the own profile at 12.
struct QEMMSG_LOGIN_SelfLoginResult {
  static constexpr int kMinSize = 304;
  WORD result = 0;
  NET_USERINFO profile;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_SelfLoginResult& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 12 bytes, one 32-bit user id at 8: 0x204 (logout; from the server: a friend went
// offline), 0x211 (a profile asked for) and 0x214 (keep-alive).
struct QEMMSG_UserId {
  static constexpr int kSize = 12;
  SHORT type = QEM_LOGIN_LOGOUT;
  DWORD userId = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_UserId& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x205, 48 bytes: change the password. (The answer is a QEMMSG_Result.)
struct QEMMSG_LOGIN_ChangePassword {
  static constexpr int kSize = 48;
  QEMMSG_SENDER sender;
  std::string oldPassword;  // 11 at 24
  std::string newPassword;  // 11 at 35
  BYTE counter = 0;         // at 46
  ~QEMMSG_LOGIN_ChangePassword() {
    WipeNetText(oldPassword);
    WipeNetText(newPassword);
  }
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ChangePassword& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// A profile at 8 (at least 300 bytes): 0x206 (save the own profile) and the
// answer to 0x211.
struct QEMMSG_Profile {
  static constexpr int kMinSize = 300;
  SHORT type = QEM_LOGIN_SELFINFO;
  NET_USERINFO profile;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_Profile& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x207, 20 bytes: the recovery question of an account is asked for.
struct QEMMSG_LOGIN_ForgetPassword1 {
  static constexpr int kSize = 20;
  std::string name;  // 12 at 8
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetPassword1& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x207 from the server: the recovery question at 8, up to its terminator or the
// end of the message (at least 9 bytes).
struct QEMMSG_LOGIN_ForgetQuestion {
  static constexpr int kMinSize = 9;
  std::string question;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetQuestion& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x208, 40 bytes: the answer to the recovery question.
struct QEMMSG_LOGIN_ForgetPassword2 {
  static constexpr int kSize = 40;
  std::string name;    // 11 at 8
  std::string answer;  // 21 at 19
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetPassword2& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x209, 50 bytes: the answer and the new password.
struct QEMMSG_LOGIN_ForgetPassword3 {
  static constexpr int kSize = 50;
  std::string name;         // 11 at 8
  std::string answer;       // 20 at 19
  std::string newPassword;  // 11 at 39
  ~QEMMSG_LOGIN_ForgetPassword3() { WipeNetText(newPassword); }
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetPassword3& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x20A, 20 bytes: a page of the online friends is asked for.
struct QEMMSG_LOGIN_GetOnlineFriend {
  static constexpr int kSize = 20;
  DWORD userId = 0;
  LONG first = 0;
  LONG last = -1;  // -1: all
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_GetOnlineFriend& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x20A from the server: a page of online friends (at least 16 bytes). The reader
// takes the smaller of (total - first) and 20 entries, leaving out those with user
// id 0; a negative total or first index, a first index beyond the total, or entries
// beyond the message drop it.
struct QEMMSG_LOGIN_OnlineFriendPage {
  static constexpr int kMinSize = 16;
  static constexpr int kMostEntries = 20;
  LONG total = 0;
  LONG first = 0;
  std::vector<QEMMSG_SENDER> friends;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_OnlineFriendPage& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;  // every entry given
};

// 0x20B (add) and 0x20C (delete), 28 bytes: the own id and the friend's block.
struct QEMMSG_FRIEND_Change {
  static constexpr int kSize = 28;
  SHORT type = QEM_FRIEND_ADD;
  DWORD userId = 0;
  QEMMSG_SENDER buddy;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_Change& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x20D, 40 bytes: a friend is online at this UDP address.
struct QEMGAMEMSG_LOGIN_OnlineFriend {
  static constexpr int kSize = 40;
  QEMMSG_SENDER buddy;  // id at 8, name at 12, attribute at 23
  SOCKADDR_IN addr;     // at 24
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_LOGIN_OnlineFriend& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x20E (previous page) and 0x20F (next page), 24 bytes. The text travels with its
// terminator: at most 11 bytes of it.
struct QEMMSG_FRIEND_Search {
  static constexpr int kSize = 24;
  SHORT type = QEM_FRIEND_SEARCHNEXT;
  DWORD cursor = 0;
  std::string text;  // 12 at 12
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_Search& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x210, 732 bytes: 20 found users and the number the search dialog shows.
struct QEMMSG_FRIEND_SearchResult {
  static constexpr int kSize = 732;
  static constexpr int kEntries = 20;
  std::array<NET_SEARCHENTRY, kEntries> entries{};
  DWORD total = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_SearchResult& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x212, at least 16 bytes: a user's state changed.
struct QEMMSG_FRIEND_StatusChange {
  static constexpr int kMinSize = 16;
  LONG state = 0;
  DWORD userId = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_StatusChange& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// The messages that are a header only (8 bytes): 0x213, 0x405, 0x40D, 0x509, 0x600
// and 0x701 (sequence and status in the header).
struct QEMMSG_HeaderOnly {
  static constexpr int kSize = 8;
  SHORT type = QEM_NET_ACK;
  WORD sequence = 0;
  BYTE status = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_HeaderOnly& out);
  std::vector<BYTE> Write() const;
};

// ---------------------------------------------------------------------------
// Messages between two players

// 0x301, text + 64 bytes: a private message.
struct QEMCHATMSG {
  static constexpr int kMinSize = 64;
  static constexpr int kTextAt = 60;
  DWORD senderId = 0;
  DWORD receiverId = 0;
  std::string senderName;    // 11 at 16
  std::string receiverName;  // 11 at 27
  std::string dateTime;      // 20 at 38: "%Y/%m/%d %H:%M:%S"
  std::string text;          // length at 58, text at 60
  static bool Read(const BYTE* p, std::size_t len, QEMCHATMSG& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x302, text + 12 bytes: a line of a session.
struct QEMMSG_CHAT_SessionText {
  static constexpr int kMinSize = 12;
  static constexpr int kTextAt = 10;
  std::string text;  // length at 8, text at 10
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_CHAT_SessionText& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x402, 328 bytes: the end of a fight.
struct QEMGAMEMSG_FIGHT_End {
  static constexpr int kSize = 328;
  LONG result = 0;
  NET_PLAYERRECORD record{};
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_End& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 24 bytes, the sender block at 8: 0x403, 0x406, 0x407, 0x408, 0x504 to 0x508 and
// 0x702.
struct QEMGAMEMSG_Sender {
  static constexpr int kSize = 24;
  SHORT type = QEM_FIGHT_INVITE;
  QEMMSG_SENDER sender;
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_Sender& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x404, 340 bytes: a fight is asked for, with the asker's player record.
struct QEMGAMEMSG_FIGHT_Request {
  static constexpr int kSize = 340;
  QEMMSG_SENDER sender;
  NET_PLAYERRECORD record{};
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_Request& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x40A (guest) and 0x40B (host), data + 10 bytes: fight commands, unchanged.
struct QEMGAMEMSG_FIGHT_Data {
  static constexpr int kMinSize = 10;
  static constexpr int kMostData = 32767 - kMinSize;
  SHORT type = QEM_FIGHT_GUESTDATA;
  std::vector<BYTE> data;
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_Data& out);
  // Empty when the data does not fit one message.
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x40C, 48 bytes: a fight record.
struct QEMGAMEMSG_FIGHT_Record {
  static constexpr int kSize = 48;
  ROOM_PROFILE profile;
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_Record& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x501, 36 bytes: the goods offered in a trade.
struct QEMGAMEMSG_TRADE_Goods {
  static constexpr int kSize = 36;
  static constexpr int kGoods = 6;
  LONG amount = 0;
  std::array<TRADE_GOOD, kGoods> goods{};
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_TRADE_Goods& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// 0x502 (ready, a state) and 0x503 (confirm: 1, withdraw: 0), 10 bytes.
struct QEMGAMEMSG_TRADE_Byte {
  static constexpr int kSize = 10;
  SHORT type = QEM_TRADE_READY;
  BYTE value = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMGAMEMSG_TRADE_Byte& out);
  std::vector<BYTE> Write(WORD sequence = 0) const;
};

// ---------------------------------------------------------------------------
// Room messages (chat-room server)

// 0x601, 72 bytes: a player enters the room.
struct QEMMSG_ROOM_Enter {
  static constexpr int kSize = 72;
  LONG memberKey = 0;  // set by the room server
  LONG room = 0;       // set by the room server
  QEMMSG_SENDER sender;
  ROOM_PROFILE profile;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Enter& out);
  std::vector<BYTE> Write() const;
};

// 0x602, at least 68 bytes: a member already in the room.
struct QEMMSG_ROOM_AddMember {
  static constexpr int kMinSize = 68;
  LONG memberKey = 0;
  QEMMSG_SENDER sender;
  ROOM_PROFILE profile;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_AddMember& out);
  std::vector<BYTE> Write() const;
};

// 0x603, at least 12 bytes: a member left.
struct QEMMSG_ROOM_Leave {
  static constexpr int kMinSize = 12;
  LONG memberKey = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Leave& out);
  std::vector<BYTE> Write() const;
};

// 0x604, text + 20 bytes: a line said in the room.
struct QEMMSG_ROOM_Text {
  static constexpr int kMinSize = 20;
  static constexpr int kTextAt = 19;
  LONG target = -1;    // -1: everyone
  LONG senderKey = 0;  // set by the room server
  BYTE flag = 0;
  std::string text;  // length at 16, text at 19
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Text& out);
  std::vector<BYTE> Write() const;
};

// 0x605 (fight) and 0x606 (trade), 48 bytes: an invitation with the address of the
// inviter's direct-link server.
struct QEMMSG_ROOM_Invite {
  static constexpr int kSize = 48;
  SHORT type = QEM_ROOM_FIGHTINVITE;
  LONG target = 0;
  SOCKADDR_IN addr;  // at 16
  QEMMSG_SENDER sender;  // at 32
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Invite& out);
  std::vector<BYTE> Write() const;
};

// 0x607 (fight) and 0x608 (trade), 32 bytes: an invitation refused.
struct QEMMSG_ROOM_Refuse {
  static constexpr int kSize = 32;
  SHORT type = QEM_ROOM_FIGHTREFUSE;
  LONG target = 0;
  QEMMSG_SENDER sender;  // at 16
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Refuse& out);
  std::vector<BYTE> Write() const;
};

// 0x609, 56 bytes: a fight record for a member.
struct QEMMSG_ROOM_FightRecord {
  static constexpr int kSize = 56;
  LONG target = 0;
  ROOM_PROFILE profile;  // at 16
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_FightRecord& out);
  std::vector<BYTE> Write() const;
};

// 0x60A, 16 bytes: a member's fight record is asked for.
struct QEMMSG_ROOM_FightRecordRequest {
  static constexpr int kSize = 16;
  LONG target = 0;
  LONG askerKey = 0;  // set by the room server
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_FightRecordRequest& out);
  std::vector<BYTE> Write() const;
};

// 0x60B, 12 bytes: go to another room.
struct QEMMSG_ROOM_Switch {
  static constexpr int kSize = 12;
  LONG room = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Switch& out);
  std::vector<BYTE> Write() const;
};

// 0x60C, at least 13 bytes: the answer to 0x60B; result 0 refused.
struct QEMMSG_ROOM_SwitchResult {
  static constexpr int kMinSize = 13;
  LONG room = 0;
  BYTE result = 0;
  static bool Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_SwitchResult& out);
  std::vector<BYTE> Write() const;
};

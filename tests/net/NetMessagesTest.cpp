// The message catalogue: every writer's bytes against a byte image laid out by hand,
// every reader reading them back, and every reader dropping a message one byte
// shorter than its type's minimum (with a run-log line) before it reads a field.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/RunLog.h"
#include "net/NetMessages.h"
#include "platform/Clock.h"
#include "support/TempDir.h"

namespace {

// A message image: the header, then bytes put at offsets into zeros.
struct MsgImage {
  // The length is fixed by the constructor; At and Text overwrite bytes in place and leave the
  // size alone.
  std::vector<BYTE> b;
  // The header fields go in low byte first: type at 0, size at 2, sequence at 4, status at 6, with
  // byte 7 left zero. The size must be at least 7, or these writes run past the buffer.
  // MsgImage(0x101, 42, 3) begins 01 01 2A 00 03 00 00 00.
  MsgImage(SHORT type, std::size_t size, WORD sequence = 0, BYTE status = 0) : b(size, 0) {
    b[0] = static_cast<BYTE>(type);
    b[1] = static_cast<BYTE>(static_cast<WORD>(type) >> 8);
    b[2] = static_cast<BYTE>(size);
    b[3] = static_cast<BYTE>(size >> 8);
    b[4] = static_cast<BYTE>(sequence);
    b[5] = static_cast<BYTE>(sequence >> 8);
    b[6] = status;
  }
  // There is no bounds check, so the caller must keep at + v.size() within the image. Returning
  // the image lets calls chain, and a later call overwrites an earlier one where they overlap.
  MsgImage& At(std::size_t at, const std::vector<BYTE>& v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
  }
  // Only the characters are copied. Terminators and padding come from the zeros already in the
  // image, so a text that ends before its field does is terminated without more work.
  MsgImage& Text(std::size_t at, const std::string& s) { return At(at, std::vector<BYTE>(s.begin(), s.end())); }
};

// A negative value comes out in two's complement: -6 gives FA FF.
std::vector<BYTE> LE16(int v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}; }
// The wide parameter takes both signed values and unsigned 32-bit ones unchanged: -1 gives four FF
// bytes, 0xA0B0C0D0 gives D0 C0 B0 A0.
std::vector<BYTE> LE32(long long v) {
  return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
}

// All 36 characters differ, so a field cut one character too early or too late, or a copy from the
// wrong place, shows up in the comparison.
const std::string kLongText = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij";  // longer than every text field

// The user id has four different bytes, which makes a wrong byte order visible. Whatever is
// changed here must be changed in kSenderBytes too.
QEMMSG_SENDER TestSender() {
  QEMMSG_SENDER s;
  s.userId = 0x01020304;
  std::strcpy(s.name, "Lin");
  s.attribute = 7;
  return s;
}
// Sixteen bytes: the id low byte first, eleven bytes of name padded with zeros, and the attribute
// at offset 15.
const std::vector<BYTE> kSenderBytes = {4, 3, 2, 1, 'L', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 7};

// The names are compared as C strings, so both must be terminated and bytes behind the terminator
// do not count. Those bytes are covered by the comparison with kSenderBytes instead.
bool SameSender(const QEMMSG_SENDER& a, const QEMMSG_SENDER& b) {
  return a.userId == b.userId && std::string(a.name) == b.name && a.attribute == b.attribute;
}

// The reserved and marker bytes get values of their own, so a writer or reader that skips them
// instead of carrying them through fails the test.
NET_USERINFO TestProfile() {
  NET_USERINFO p;
  p.userId = 0x55;
  std::strcpy(p.name, "Lin");
  p.attribute = 3;
  p.reserved1[0] = 0xA1;
  p.age = 30;
  p.gender = 1;
  p.face = 9;
  p.starSign = 11;
  p.icq = 0x01020304;
  p.oicq = 0xFFFFFFFE;
  p.reserved2[12] = 0xA2;
  std::memset(p.email, 'e', sizeof(p.email));  // full: no terminator
  std::strcpy(p.intro, "hi");
  p.marker[0] = 1;
  p.marker[3] = 0xA3;
  return p;
}

// Must mirror TestProfile field by field. The e-mail text covers 129 to 160 and the introduction
// starts right behind it at 161; the marker ends at 291, the last of the profile's 292 bytes.
std::vector<BYTE> TestProfileBytes() {
  MsgImage i(0, NET_USERINFO::kSize);
  // A profile carries no message header, so the one laid down by the constructor is wiped. The
  // helper is used here for At and Text alone.
  i.b.assign(NET_USERINFO::kSize, 0);
  i.At(0, LE32(0x55)).Text(4, "Lin").At(15, {3}).At(16, {0xA1}).At(104, {30, 1, 9, 11});
  i.At(108, LE32(0x01020304)).At(112, LE32(0xFFFFFFFE)).At(128, {0xA2}).Text(129, std::string(32, 'e'));
  i.Text(161, "hi").At(288, {1, 0, 0, 0xA3});
  return i.b;
}

// Compares the two profiles in written form, which handles text fields without a terminator and
// ignores padding in memory. It relies on Write filling all kSize bytes, because the buffers start
// uninitialised.
bool SameProfile(const NET_USERINFO& a, const NET_USERINFO& b) {
  BYTE x[NET_USERINFO::kSize], y[NET_USERINFO::kSize];
  a.Write(x);
  b.Write(y);
  return std::memcmp(x, y, sizeof(x)) == 0;
}

ROOM_PROFILE TestRoomProfile() {
  ROOM_PROFILE r;
  r.sender = TestSender();
  r.curHP = 100;
  r.maxHP = 200;
  r.won = 3;
  r.notWon = 4;
  r.level = 5;
  // A negative value checks that the sign survives the 16-bit field: the bytes are FA FF and must
  // read back as -6.
  r.attack = -6;
  r.defence = 7;
  return r;
}

// The sender's 16 bytes, four 32-bit values and four 16-bit ones make 16 + 16 + 8 = 40 bytes. The
// last 16-bit value is zero and matches no field set in TestRoomProfile.
std::vector<BYTE> TestRoomProfileBytes() {
  std::vector<BYTE> b = kSenderBytes;
  for (auto part : {LE32(100), LE32(200), LE32(3), LE32(4), LE16(5), LE16(-6), LE16(7), LE16(0)})
    b.insert(b.end(), part.begin(), part.end());
  return b;
}

// Compares written bytes as SameProfile does, so it too needs Write to fill the whole buffer.
bool SameRoomProfile(const ROOM_PROFILE& a, const ROOM_PROFILE& b) {
  BYTE x[ROOM_PROFILE::kSize], y[ROOM_PROFILE::kSize];
  a.Write(x);
  b.Write(y);
  return std::memcmp(x, y, sizeof(x)) == 0;
}

// The values run 1, 8, 15 and so on, wrapping at 256 (253 is followed by 4). Since 7 is odd the
// pattern repeats only after 256 bytes, so a shifted or shortened copy of the record does not
// compare equal.
NET_PLAYERRECORD TestRecord() {
  NET_PLAYERRECORD r;
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<BYTE>(i * 7 + 1);
  return r;
}

std::vector<BYTE> TestRecordBytes() {
  const NET_PLAYERRECORD r = TestRecord();
  return {r.begin(), r.end()};
}

const SOCKADDR_IN kInviteAddr = plat::MakeSockAddr(plat::AddressFromDotted("10.0.0.7"), 9999);
// The family is stored low byte first, but the port and address are in network order: 9999 is
// 0x270F and appears as 27 0F. Eight zero bytes fill the structure up to 16.
const std::vector<BYTE> kInviteAddrBytes = {2, 0, 0x27, 0x0F, 10, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0};

// A reader's verdict on bytes: -1 refused, 0 read with fields unlike the written
// ones, 1 read back as written.
using ReaderVerdict = std::function<int(const std::vector<BYTE>&)>;

// Wraps a message type's static Read and a field comparison into one signature, so that cases of
// different types fit in one list. Callers must name T, because it cannot be deduced from a
// generic lambda.
template <class T>
ReaderVerdict ReadsBack(std::function<bool(const T&)> same) {
  // The comparison is captured by value because the returned function outlives this call.
  return [same](const std::vector<BYTE>& b) {
    T out;
    // Refusal has its own value, so the test for short messages can demand -1 and not mistake a
    // message that was read wrongly for one that was dropped.
    if (!T::Read(b.data(), b.size(), out)) return -1;
    return same(out) ? 1 : 0;
  };
}

// One message in three forms: as its writer produced it, as laid out by hand, and as its reader
// judges it. The reader must accept the written bytes, and the same case is then cut short by the
// drop test.
struct CatalogueCase {
  const char* what;
  std::vector<BYTE> written;
  std::vector<BYTE> expected;
  // The smallest size the reader accepts. For a message with variable content it is below the
  // written size: the chat message "hello" takes 69 bytes, but its minimum is 64.
  std::size_t minSize;
  ReaderVerdict check;
};

// Builds the list afresh on each call, so one test cannot disturb another's bytes. A new message
// type added here is covered by both the layout test and the drop test.
std::vector<CatalogueCase> CatalogueCases() {
  std::vector<CatalogueCase> cases;
  {
    QEMMSG_ACCOUNT_CheckName m;
    m.name = kLongText;
    // The name fills the 12 bytes from 30 to the end at 42, so there is no room for a terminator
    // and the reader must stop at the field's width.
    cases.push_back({"0x101", m.Write(3), MsgImage(0x101, 42, 3).Text(30, kLongText.substr(0, 12)).b, 42,
                     ReadsBack<QEMMSG_ACCOUNT_CheckName>([](auto& r) { return r.name == kLongText.substr(0, 12); })});
  }
  {
    QEMMSG_ACCOUNT_Create m;
    m.name = kLongText;
    m.password = "pw";
    // Marking the first and last of the 200 profile bytes pins both ends of the block: 52 and 251
    // in a message of 252.
    m.profile[0] = 0x11;
    m.profile[199] = 0x22;
    cases.push_back({"0x102", m.Write(),
                     MsgImage(0x102, 252).Text(30, kLongText.substr(0, 11)).Text(41, "pw").At(52, {0x11}).At(251, {0x22}).b, 252,
                     ReadsBack<QEMMSG_ACCOUNT_Create>([](auto& r) {
                       return r.name == kLongText.substr(0, 11) && r.password == "pw" && r.profile[199] == 0x22;
                     })});
  }
  // One class serves several types, so the type is set by hand and checked after reading. Some of
  // these numbers, such as 0x205, also head longer messages below; the layout follows from the
  // reader called, not from the type alone.
  for (SHORT type : {SHORT(0x103), SHORT(0x205), SHORT(0x206), SHORT(0x208), SHORT(0x209)}) {
    QEMMSG_Result m;
    m.type = type;
    m.result = 0x20B;
    cases.push_back({"result", m.Write(), MsgImage(type, 10).At(8, LE16(0x20B)).b, 10,
                     ReadsBack<QEMMSG_Result>([type](auto& r) { return r.type == type && r.result == 0x20B; })});
  }
  {
    // Bytes 8 to 29 are zero; a name and a password longer than their fields are cut.
    QEMMSG_LOGIN_SelfLogin m;
    m.name = kLongText;
    m.password = kLongText;
    cases.push_back({"0x201", m.Write(2), MsgImage(0x201, 54, 2).Text(30, kLongText.substr(0, 11)).Text(41, kLongText.substr(0, 13)).b,
                     54, ReadsBack<QEMMSG_LOGIN_SelfLogin>([](auto& r) {
                       return r.name == kLongText.substr(0, 11) && r.password == kLongText.substr(0, 13);
                     })});
  }
  {
    QEMMSG_LOGIN_SelfLoginResult m;
    m.result = 0x201;
    m.profile = TestProfile();
    // The result takes bytes 8 and 9, bytes 10 and 11 stay zero, and the profile starts at 12: 12
    // + 292 = 304.
    cases.push_back({"0x202", m.Write(), MsgImage(0x202, 304).At(8, LE16(0x201)).At(12, TestProfileBytes()).b, 304,
                     ReadsBack<QEMMSG_LOGIN_SelfLoginResult>(
                         [](auto& r) { return r.result == 0x201 && SameProfile(r.profile, TestProfile()); })});
  }
  for (SHORT type : {SHORT(0x204), SHORT(0x211), SHORT(0x214)}) {
    QEMMSG_UserId m;
    m.type = type;
    // The top bit is set, so an id that passed through a signed type on the way could show up as a
    // changed value.
    m.userId = 0xA0B0C0D0;
    cases.push_back({"user id", m.Write(9), MsgImage(type, 12, 9).At(8, LE32(0xA0B0C0D0)).b, 12,
                     ReadsBack<QEMMSG_UserId>([type](auto& r) { return r.type == type && r.userId == 0xA0B0C0D0; })});
  }
  {
    QEMMSG_LOGIN_ChangePassword m;
    m.sender = TestSender();
    m.oldPassword = kLongText;
    m.newPassword = "new";
    m.counter = 30;
    // Both passwords have 11-byte fields, at 24 and 35. The counter follows at 46, and byte 47
    // stays zero.
    cases.push_back({"0x205", m.Write(),
                     MsgImage(0x205, 48).At(8, kSenderBytes).Text(24, kLongText.substr(0, 11)).Text(35, "new").At(46, {30}).b,
                     48, ReadsBack<QEMMSG_LOGIN_ChangePassword>([](auto& r) {
                       return SameSender(r.sender, TestSender()) && r.oldPassword == kLongText.substr(0, 11) &&
                              r.newPassword == "new" && r.counter == 30;
                     })});
  }
  // Type 0x211 is also in the user id list above, there with 12 bytes and here with 300, so both
  // layouts must keep working under one number.
  for (SHORT type : {SHORT(0x206), SHORT(0x211)}) {
    QEMMSG_Profile m;
    m.type = type;
    m.profile = TestProfile();
    cases.push_back({"profile", m.Write(), MsgImage(type, 300).At(8, TestProfileBytes()).b, 300,
                     ReadsBack<QEMMSG_Profile>([type](auto& r) { return r.type == type && SameProfile(r.profile, TestProfile()); })});
  }
  {
    QEMMSG_LOGIN_ForgetPassword1 m;
    m.name = kLongText;
    cases.push_back({"0x207", m.Write(), MsgImage(0x207, 20).Text(8, kLongText.substr(0, 12)).b, 20,
                     ReadsBack<QEMMSG_LOGIN_ForgetPassword1>([](auto& r) { return r.name == kLongText.substr(0, 12); })});
    // The same type number carries a question of variable length: 8 header bytes, 6 characters and
    // a terminator make 15. The minimum of 9 is the header and one more byte.
    QEMMSG_LOGIN_ForgetQuestion q;
    q.question = "Where?";
    cases.push_back({"0x207 answer", q.Write(), MsgImage(0x207, 15).Text(8, "Where?").b, 9,
                     ReadsBack<QEMMSG_LOGIN_ForgetQuestion>([](auto& r) { return r.question == "Where?"; })});
  }
  {
    QEMMSG_LOGIN_ForgetPassword2 m;
    m.name = "Lin";
    m.answer = kLongText;
    // The answer field is 21 bytes here, from 19 to the end at 40, and one byte less in 0x209
    // below. The two widths must not be merged.
    cases.push_back({"0x208", m.Write(), MsgImage(0x208, 40).Text(8, "Lin").Text(19, kLongText.substr(0, 21)).b, 40,
                     ReadsBack<QEMMSG_LOGIN_ForgetPassword2>(
                         [](auto& r) { return r.name == "Lin" && r.answer == kLongText.substr(0, 21); })});
  }
  {
    QEMMSG_LOGIN_ForgetPassword3 m;
    m.name = kLongText;
    m.answer = kLongText;
    m.newPassword = kLongText;
    // Three fields follow one another without gaps: 11 bytes at 8, 20 at 19 and 11 at 39, ending
    // at 50. Each text overflows its field, so a wrong width would spill into the next one.
    cases.push_back(
        {"0x209", m.Write(),
         MsgImage(0x209, 50).Text(8, kLongText.substr(0, 11)).Text(19, kLongText.substr(0, 20)).Text(39, kLongText.substr(0, 11)).b, 50,
         ReadsBack<QEMMSG_LOGIN_ForgetPassword3>([](auto& r) {
           return r.name == kLongText.substr(0, 11) && r.answer == kLongText.substr(0, 20) && r.newPassword == kLongText.substr(0, 11);
         })});
  }
  {
    QEMMSG_LOGIN_GetOnlineFriend m;
    m.userId = 0x55;
    m.first = 20;
    m.last = -1;
    cases.push_back({"0x20A", m.Write(), MsgImage(0x20A, 20).At(8, LE32(0x55)).At(12, LE32(20)).At(16, LE32(-1)).b, 20,
                     ReadsBack<QEMMSG_LOGIN_GetOnlineFriend>(
                         [](auto& r) { return r.userId == 0x55 && r.first == 20 && r.last == -1; })});
    // The entry count is not stored; it follows from total and first. With 21 in all and 20 as the
    // first index one entry is due, so the page is 16 + 16 = 32 bytes. Other numbers here would
    // need another number of friends.
    QEMMSG_LOGIN_OnlineFriendPage page;
    page.total = 21;
    page.first = 20;
    page.friends = {TestSender()};
    cases.push_back({"0x20A page", page.Write(), MsgImage(0x20A, 32).At(8, LE32(21)).At(12, LE32(20)).At(16, kSenderBytes).b,
                     16, ReadsBack<QEMMSG_LOGIN_OnlineFriendPage>([](auto& r) {
                       return r.total == 21 && r.first == 20 && r.friends.size() == 1 && SameSender(r.friends[0], TestSender());
                     })});
  }
  for (SHORT type : {SHORT(0x20B), SHORT(0x20C)}) {
    QEMMSG_FRIEND_Change m;
    m.type = type;
    m.userId = 0x55;
    m.buddy = TestSender();
    cases.push_back({"friend", m.Write(), MsgImage(type, 28).At(8, LE32(0x55)).At(12, kSenderBytes).b, 28,
                     ReadsBack<QEMMSG_FRIEND_Change>([type](auto& r) {
                       return r.type == type && r.userId == 0x55 && SameSender(r.buddy, TestSender());
                     })});
  }
  {
    QEMGAMEMSG_LOGIN_OnlineFriend m;
    m.buddy = TestSender();
    m.addr = kInviteAddr;
    // The address comes straight after the sender, at 8 + 16 = 24, and its 16 bytes end the
    // message at 40.
    cases.push_back({"0x20D", m.Write(), MsgImage(0x20D, 40).At(8, kSenderBytes).At(24, kInviteAddrBytes).b, 40,
                     ReadsBack<QEMGAMEMSG_LOGIN_OnlineFriend>([](auto& r) {
                       return SameSender(r.buddy, TestSender()) && plat::SameSockAddr(r.addr, kInviteAddr);
                     })});
  }
  for (SHORT type : {SHORT(0x20E), SHORT(0x20F)}) {
    // At most 11 bytes of the text and its terminator.
    QEMMSG_FRIEND_Search m;
    m.type = type;
    m.cursor = 77;
    m.text = kLongText;
    cases.push_back({"search", m.Write(), MsgImage(type, 24).At(8, LE32(77)).Text(12, kLongText.substr(0, 11)).b, 24,
                     ReadsBack<QEMMSG_FRIEND_Search>([type](auto& r) {
                       return r.type == type && r.cursor == 77 && r.text == kLongText.substr(0, 11);
                     })});
  }
  {
    // Twenty entries of 36 bytes start at 8, so the total is at 8 + 720 = 728. Setting the first
    // and the last entry checks the stride: entry 19 is at 8 + 19 * 36 = 692. The entries left
    // alone must be written as zeros.
    QEMMSG_FRIEND_SearchResult m;
    m.entries[0].userId = 0x55;
    std::strcpy(m.entries[0].name, "Lin");
    m.entries[0].attribute = 9;
    m.entries[0].number = 30;
    m.entries[0].flag = 1;
    m.entries[0].value = 4;
    m.entries[0].addr = kInviteAddr;
    m.entries[19].userId = 0x66;
    m.total = 123;
    MsgImage i(0x210, 732);
    // Offsets 24 to 27 hold attribute, number, flag and value in that order, one byte each,
    // between the name and the address.
    i.At(8, LE32(0x55)).Text(12, "Lin").At(24, {9, 30, 1, 4}).At(28, kInviteAddrBytes).At(8 + 19 * 36, LE32(0x66));
    i.At(728, LE32(123));
    cases.push_back({"0x210", m.Write(), i.b, 732, ReadsBack<QEMMSG_FRIEND_SearchResult>([](auto& r) {
                       const NET_SEARCHENTRY& e = r.entries[0];
                       return e.userId == 0x55 && NetFieldText(e.name) == "Lin" && e.attribute == 9 && e.number == 30 &&
                              e.flag == 1 && e.value == 4 && plat::SameSockAddr(e.addr, kInviteAddr) &&
                              r.entries[19].userId == 0x66 && r.total == 123;
                     })});
  }
  {
    QEMMSG_FRIEND_StatusChange m;
    m.state = 2;
    m.userId = 0x55;
    cases.push_back({"0x212", m.Write(), MsgImage(0x212, 16).At(8, LE32(2)).At(12, LE32(0x55)).b, 16,
                     ReadsBack<QEMMSG_FRIEND_StatusChange>([](auto& r) { return r.state == 2 && r.userId == 0x55; })});
  }
  for (SHORT type : {SHORT(0x213), SHORT(0x405), SHORT(0x40D), SHORT(0x509), SHORT(0x600), SHORT(0x701)}) {
    QEMMSG_HeaderOnly m;
    m.type = type;
    // Sequence and status are set as fields here and read back, while other cases pass the
    // sequence to Write. This is the one case with a nonzero status, which goes to byte 6.
    m.sequence = 0x1234;
    m.status = 'F';
    cases.push_back({"header only", m.Write(), MsgImage(type, 8, 0x1234, 'F').b, 8, ReadsBack<QEMMSG_HeaderOnly>([type](auto& r) {
                       return r.type == type && r.sequence == 0x1234 && r.status == 'F';
                     })});
  }
  {
    // An empty text: 64 bytes, length 0, a lone terminator at 60.
    QEMCHATMSG m;
    m.senderId = 1;
    m.receiverId = 2;
    m.senderName = "Lin";
    m.receiverName = kLongText;
    m.dateTime = "2003/04/05 06:07:08";
    // The fixed part is two ids, two 11-byte names at 16 and 27, 20 bytes of date and time at 38
    // and the text length at 58. The date has 19 characters, which leaves room for one terminator.
    cases.push_back({"0x301 empty", m.Write(5),
                     MsgImage(0x301, 64, 5).At(8, LE32(1)).At(12, LE32(2)).Text(16, "Lin").Text(27, kLongText.substr(0, 11))
                         .Text(38, "2003/04/05 06:07:08").b,
                     64, ReadsBack<QEMCHATMSG>([](auto& r) {
                       return r.senderId == 1 && r.receiverId == 2 && r.senderName == "Lin" &&
                              r.receiverName == kLongText.substr(0, 11) && r.dateTime == "2003/04/05 06:07:08" && r.text.empty();
                     })});
    // The same message with a text, so only the length, the text and the size change. The size is
    // 64 plus the text length, here 69, and the text is followed by four zero bytes.
    m.text = "hello";
    cases.push_back({"0x301", m.Write(5),
                     MsgImage(0x301, 69, 5).At(8, LE32(1)).At(12, LE32(2)).Text(16, "Lin").Text(27, kLongText.substr(0, 11))
                         .Text(38, "2003/04/05 06:07:08").At(58, LE16(5)).Text(60, "hello").b,
                     64, ReadsBack<QEMCHATMSG>([](auto& r) { return r.text == "hello"; })});
  }
  {
    QEMMSG_CHAT_SessionText m;
    m.text = "hi";
    // The length is at 8 and the text at 10, followed by two zero bytes. That makes 12 plus the
    // text length, and 12 is the minimum for an empty text.
    cases.push_back({"0x302", m.Write(), MsgImage(0x302, 14).At(8, LE16(2)).Text(10, "hi").b, 12,
                     ReadsBack<QEMMSG_CHAT_SessionText>([](auto& r) { return r.text == "hi"; })});
  }
  {
    QEMGAMEMSG_FIGHT_End m;
    m.result = -1;
    m.record = TestRecord();
    // The 316-byte record starts at 12 and ends the message at 328; a record of another size would
    // move both this image and that of 0x404.
    cases.push_back({"0x402", m.Write(), MsgImage(0x402, 328).At(8, LE32(-1)).At(12, TestRecordBytes()).b, 328,
                     ReadsBack<QEMGAMEMSG_FIGHT_End>([](auto& r) { return r.result == -1 && r.record == TestRecord(); })});
  }
  for (SHORT type : {SHORT(0x403), SHORT(0x406), SHORT(0x407), SHORT(0x408), SHORT(0x504), SHORT(0x505),
                     SHORT(0x506), SHORT(0x507), SHORT(0x508), SHORT(0x702)}) {
    QEMGAMEMSG_Sender m;
    m.type = type;
    m.sender = TestSender();
    cases.push_back({"sender", m.Write(4), MsgImage(type, 24, 4).At(8, kSenderBytes).b, 24,
                     ReadsBack<QEMGAMEMSG_Sender>([type](auto& r) { return r.type == type && SameSender(r.sender, TestSender()); })});
  }
  {
    QEMGAMEMSG_FIGHT_Request m;
    m.sender = TestSender();
    m.record = TestRecord();
    cases.push_back({"0x404", m.Write(), MsgImage(0x404, 340).At(8, kSenderBytes).At(24, TestRecordBytes()).b, 340,
                     ReadsBack<QEMGAMEMSG_FIGHT_Request>(
                         [](auto& r) { return SameSender(r.sender, TestSender()) && r.record == TestRecord(); })});
  }
  for (SHORT type : {SHORT(0x40A), SHORT(0x40B)}) {
    QEMGAMEMSG_FIGHT_Data m;
    m.type = type;
    m.data = {1, 2, 3};
    // The image has no length field. Two zero bytes follow the data, so the reader has to derive
    // the count from the message size: 13 - 10 = 3.
    cases.push_back({"fight data", m.Write(), MsgImage(type, 13).At(8, {1, 2, 3}).b, 10, ReadsBack<QEMGAMEMSG_FIGHT_Data>([type](auto& r) {
                       return r.type == type && r.data == std::vector<BYTE>{1, 2, 3};
                     })});
  }
  {
    QEMGAMEMSG_FIGHT_Record m;
    m.profile = TestRoomProfile();
    cases.push_back({"0x40C", m.Write(), MsgImage(0x40C, 48).At(8, TestRoomProfileBytes()).b, 48,
                     ReadsBack<QEMGAMEMSG_FIGHT_Record>([](auto& r) { return SameRoomProfile(r.profile, TestRoomProfile()); })});
  }
  {
    // Fewer goods than six: the others carry card -1 and experience 0.
    QEMGAMEMSG_TRADE_Goods m;
    m.amount = 500;
    m.goods[0] = {3, 0x1234};
    MsgImage i(0x501, 36);
    i.At(8, LE32(500)).At(12, {3, 0, 0x34, 0x12});
    // The test leaves goods 1 to 5 untouched, so these bytes check the default card value, -1,
    // which is FF FF in 16 bits.
    for (int g = 1; g < 6; ++g) i.At(12 + 4 * g, {0xFF, 0xFF, 0, 0});
    cases.push_back({"0x501", m.Write(), i.b, 36, ReadsBack<QEMGAMEMSG_TRADE_Goods>([](auto& r) {
                       return r.amount == 500 && r.goods[0].card == 3 && r.goods[0].exp == 0x1234 && r.goods[5].card == -1 &&
                              r.goods[5].exp == 0;
                     })});
  }
  for (SHORT type : {SHORT(0x502), SHORT(0x503)}) {
    QEMGAMEMSG_TRADE_Byte m;
    m.type = type;
    m.value = 1;
    // The value is a single byte at 8. Byte 9 is zero and still counts towards the minimum of 10.
    cases.push_back({"trade byte", m.Write(), MsgImage(type, 10).At(8, {1}).b, 10,
                     ReadsBack<QEMGAMEMSG_TRADE_Byte>([type](auto& r) { return r.type == type && r.value == 1; })});
  }
  {
    QEMMSG_ROOM_Enter m;
    m.memberKey = 6;
    m.room = 2;
    m.sender = TestSender();
    m.profile = TestRoomProfile();
    // The sender at 16 and the 40-byte room profile at 32 end the message at 72.
    cases.push_back({"0x601", m.Write(),
                     MsgImage(0x601, 72).At(8, LE32(6)).At(12, LE32(2)).At(16, kSenderBytes).At(32, TestRoomProfileBytes()).b,
                     72, ReadsBack<QEMMSG_ROOM_Enter>([](auto& r) {
                       return r.memberKey == 6 && r.room == 2 && SameSender(r.sender, TestSender()) &&
                              SameRoomProfile(r.profile, TestRoomProfile());
                     })});
    QEMMSG_ROOM_AddMember a;
    a.memberKey = 6;
    a.sender = TestSender();
    a.profile = TestRoomProfile();
    // There is no room number here, so the sender and the profile sit four bytes earlier than in
    // 0x601 and the size is 68.
    cases.push_back({"0x602", a.Write(), MsgImage(0x602, 68).At(8, LE32(6)).At(12, kSenderBytes).At(28, TestRoomProfileBytes()).b,
                     68, ReadsBack<QEMMSG_ROOM_AddMember>([](auto& r) {
                       return r.memberKey == 6 && SameSender(r.sender, TestSender()) && SameRoomProfile(r.profile, TestRoomProfile());
                     })});
    QEMMSG_ROOM_Leave l;
    l.memberKey = 6;
    cases.push_back({"0x603", l.Write(), MsgImage(0x603, 12).At(8, LE32(6)).b, 12,
                     ReadsBack<QEMMSG_ROOM_Leave>([](auto& r) { return r.memberKey == 6; })});
  }
  {
    QEMMSG_ROOM_Text m;
    m.target = -1;
    m.senderKey = 4;
    m.flag = 1;
    m.text = "hey";
    // The length at 16 comes before the flag at 18, and the text starts at the odd offset 19. One
    // terminator follows: 19 + 3 + 1 = 23, and 20 for an empty text.
    cases.push_back({"0x604", m.Write(),
                     MsgImage(0x604, 23).At(8, LE32(-1)).At(12, LE32(4)).At(16, LE16(3)).At(18, {1}).Text(19, "hey").b, 20,
                     ReadsBack<QEMMSG_ROOM_Text>([](auto& r) {
                       return r.target == -1 && r.senderKey == 4 && r.flag == 1 && r.text == "hey";
                     })});
  }
  for (SHORT type : {SHORT(0x605), SHORT(0x606)}) {
    // The port (9999) in network order.
    QEMMSG_ROOM_Invite m;
    m.type = type;
    m.target = 5;
    m.addr = kInviteAddr;
    m.sender = TestSender();
    // Bytes 12 to 15 are zero: the address starts at 16, not right behind the target. The refusal
    // and the fight record below have the same gap.
    cases.push_back({"invite", m.Write(), MsgImage(type, 48).At(8, LE32(5)).At(16, kInviteAddrBytes).At(32, kSenderBytes).b, 48,
                     ReadsBack<QEMMSG_ROOM_Invite>([type](auto& r) {
                       return r.type == type && r.target == 5 && plat::SameSockAddr(r.addr, kInviteAddr) &&
                              SameSender(r.sender, TestSender());
                     })});
  }
  for (SHORT type : {SHORT(0x607), SHORT(0x608)}) {
    QEMMSG_ROOM_Refuse m;
    m.type = type;
    m.target = 5;
    m.sender = TestSender();
    cases.push_back({"refuse", m.Write(), MsgImage(type, 32).At(8, LE32(5)).At(16, kSenderBytes).b, 32,
                     ReadsBack<QEMMSG_ROOM_Refuse>([type](auto& r) {
                       return r.type == type && r.target == 5 && SameSender(r.sender, TestSender());
                     })});
  }
  {
    QEMMSG_ROOM_FightRecord m;
    m.target = 5;
    m.profile = TestRoomProfile();
    cases.push_back({"0x609", m.Write(), MsgImage(0x609, 56).At(8, LE32(5)).At(16, TestRoomProfileBytes()).b, 56,
                     ReadsBack<QEMMSG_ROOM_FightRecord>(
                         [](auto& r) { return r.target == 5 && SameRoomProfile(r.profile, TestRoomProfile()); })});
    QEMMSG_ROOM_FightRecordRequest q;
    q.target = 5;
    q.askerKey = 8;
    // Bytes 12 to 15, left zero in 0x609, hold the asker's key here.
    cases.push_back({"0x60A", q.Write(), MsgImage(0x60A, 16).At(8, LE32(5)).At(12, LE32(8)).b, 16,
                     ReadsBack<QEMMSG_ROOM_FightRecordRequest>([](auto& r) { return r.target == 5 && r.askerKey == 8; })});
    QEMMSG_ROOM_Switch s;
    s.room = 3;
    cases.push_back({"0x60B", s.Write(), MsgImage(0x60B, 12).At(8, LE32(3)).b, 12,
                     ReadsBack<QEMMSG_ROOM_Switch>([](auto& r) { return r.room == 3; })});
    QEMMSG_ROOM_SwitchResult sr;
    sr.room = 3;
    sr.result = 1;
    // The message ends right after the result byte, with no padding, so the minimum is an odd 13.
    cases.push_back({"0x60C", sr.Write(), MsgImage(0x60C, 13).At(8, LE32(3)).At(12, {1}).b, 13,
                     ReadsBack<QEMMSG_ROOM_SwitchResult>([](auto& r) { return r.room == 3 && r.result == 1; })});
  }
  return cases;
}

// The message cut to n bytes, its size field saying so.
std::vector<BYTE> CutMessage(std::vector<BYTE> b, std::size_t n) {
  // The vector was passed by value, so the caller's message keeps its full length for the next
  // check.
  b.resize(n);
  // The size field occupies bytes 2 and 3, so it can be rewritten only if at least four bytes are
  // left.
  if (n >= 4) {
    b[2] = static_cast<BYTE>(n);
    b[3] = static_cast<BYTE>(n >> 8);
  }
  return b;
}

class NetMessagesTest : public ::testing::Test {
 protected:
  // The tick counter is virtual: drop lines are logged at most once a second of it.
  void SetUp() override {
    plat::UseVirtualClock(100000);
    g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE);
  }
  // The log and the clock are shared by all tests in the process, so both are switched back here.
  // The fixture's members are destroyed only after this has run, so the directory still exists at
  // this point.
  void TearDown() override {
    g_RunLogFile.Open("", FALSE);
    plat::UseRealClock();
  }
  // Reads the file while the log is still open, so a line is seen only if it has already reached
  // the file.
  std::string RunLog() const { return m_dir.Read("RunLog.txt"); }
  testutil::TempDir m_dir;
};

}  // namespace

TEST_F(NetMessagesTest, EveryTypeIsLaidOutByteForByteAndReadsBack) {
  for (const CatalogueCase& c : CatalogueCases()) {
    SCOPED_TRACE(c.what);
    // Comparing whole vectors checks the size as well as the content.
    EXPECT_EQ(c.written, c.expected);
    EXPECT_EQ(c.check(c.written), 1);
  }
  // A reader that dropped one of the messages would have left a line here, so an empty log
  // confirms that they were all accepted.
  EXPECT_EQ(RunLog(), "");
}

// One byte short of its type's minimum (or a header alone, or nothing), a message is
// refused with a run-log line; a block shorter than the size field says counts as
// short as well.
TEST_F(NetMessagesTest, AMessageShorterThanItsTypesMinimumIsDropped) {
  for (const CatalogueCase& c : CatalogueCases()) {
    SCOPED_TRACE(c.what);
    // Drops are logged at most once a second: a second passes before each first one.
    plat::AdvanceVirtualClock(1000);
    // Block and size field agree here, so only the type's own minimum can cause the refusal. This
    // first drop after the clock step is the one that gets logged.
    EXPECT_EQ(c.check(CutMessage(c.written, c.minSize - 1)), -1);
    std::vector<BYTE> lying = c.written;
    lying.resize(c.minSize - 1);  // the size field still says more
    EXPECT_EQ(c.check(lying), -1);
    // Four bytes are less than the 8-byte header, so the reader must check the length before it
    // touches the sequence or status.
    EXPECT_EQ(c.check(CutMessage(c.written, 4)), -1);
  }
  QEMMSG_ROOM_Leave leave;
  // The claimed 12 bytes would satisfy this type, so the refusal must come from the null pointer
  // itself.
  EXPECT_FALSE(QEMMSG_ROOM_Leave::Read(nullptr, 12, leave));
  const std::string log = RunLog();
  // The numbers come from the cut above: 304 - 1 = 303 bytes for 0x202, and 13 - 1 = 12 for 0x60C.
  EXPECT_NE(log.find("Online message 0x202 dropped: 303 bytes, at least 304 needed"), std::string::npos) << log;
  EXPECT_NE(log.find("Online message 0x60C dropped: 12 bytes, at least 13 needed"), std::string::npos);
  // A message of another type is not read at all.
  QEMMSG_ROOM_Switch sw;
  // This message has 13 bytes where the reader below needs 12, so it is long enough and only its
  // type can make the reader refuse it.
  const auto text = QEMMSG_ROOM_SwitchResult{}.Write();
  EXPECT_FALSE(QEMMSG_ROOM_Switch::Read(text.data(), text.size(), sw));
}

// A text length that leaves the text outside the message drops it; one that fits
// is read to that length.
TEST_F(NetMessagesTest, TextLengthsAreCheckedAgainstTheMessage) {
  struct TextCase {
    std::vector<BYTE> msg;
    // The offsets of the 16-bit length field and of the first text byte; they must match the
    // layouts in the catalogue.
    std::size_t lengthAt, textAt;
    std::function<bool(const std::vector<BYTE>&)> read;
  };
  QEMCHATMSG chat;
  chat.text = "hello";
  QEMMSG_CHAT_SessionText session;
  session.text = "hello";
  QEMMSG_ROOM_Text room;
  room.text = "hello";
  const TextCase cases[] = {
      {chat.Write(), 58, 60, [](auto& b) { QEMCHATMSG m; return QEMCHATMSG::Read(b.data(), b.size(), m); }},
      {session.Write(), 8, 10,
       [](auto& b) { QEMMSG_CHAT_SessionText m; return QEMMSG_CHAT_SessionText::Read(b.data(), b.size(), m); }},
      {room.Write(), 16, 19, [](auto& b) { QEMMSG_ROOM_Text m; return QEMMSG_ROOM_Text::Read(b.data(), b.size(), m); }},
  };
  for (const TextCase& c : cases) {
    // All the bytes from the start of the text to the end of the message, including what follows
    // the text: 69 - 60 = 9 for the chat message, though its text has 5.
    const std::size_t room = c.msg.size() - c.textAt;
    // The true length, an empty text, the largest length that still fits, one more than that, and
    // the largest value the field can hold.
    for (std::size_t length : {std::size_t{5}, std::size_t{0}, room, room + 1, std::size_t{0xFFFF}}) {
      std::vector<BYTE> b = c.msg;
      b[c.lengthAt] = static_cast<BYTE>(length);
      b[c.lengthAt + 1] = static_cast<BYTE>(length >> 8);
      // The rule is only that the text must end within the message. A length reaching exactly to
      // the end is accepted, even though it takes in the bytes written behind the text.
      EXPECT_EQ(c.read(b), c.textAt + length <= b.size()) << c.lengthAt << " " << length;
    }
  }
  std::vector<BYTE> b = chat.Write();
  // The high byte is already zero, as the length was 5, so the field now says 200. The text would
  // end at 260 in a message of 69 bytes.
  b[58] = 200;
  QEMCHATMSG m;
  plat::AdvanceVirtualClock(1000);  // past the drops logged above (one a second)
  EXPECT_FALSE(QEMCHATMSG::Read(b.data(), b.size(), m));
  EXPECT_NE(RunLog().find("Online message 0x301 dropped: text of 200 bytes in 69"), std::string::npos);
}

// The page takes min(total - first, 20) entries without the zero ids; a negative or
// inconsistent total or first index, or entries beyond the message, drop it.
TEST_F(NetMessagesTest, AFriendPageIsRangeChecked) {
  // Writes a page whose numbers and entry count need not agree. The default zeroAt is beyond every
  // entry count used below, so an id is zero only when a case asks for it.
  const auto page = [](LONG total, LONG first, std::size_t entries, std::size_t zeroAt = 99) {
    QEMMSG_LOGIN_OnlineFriendPage p;
    p.total = total;
    p.first = first;
    for (std::size_t i = 0; i < entries; ++i) {
      QEMMSG_SENDER s = TestSender();
      s.userId = i == zeroAt ? 0 : static_cast<DWORD>(100 + i);
      p.friends.push_back(s);
    }
    return p.Write();
  };
  // From 25 in all and first 20, five entries are due: five give 5, one zero id among them leaves
  // 4, and only four present drop the page. Of 25 entries written from index 0 just 20 are read. A
  // first index equal to the total is a valid empty page; one beyond it is not. The largest total
  // still needs 20 entries, so 19 are refused.
  struct PageCase {
    std::vector<BYTE> msg;
    int friends;  // -1: dropped
  } cases[] = {
      {page(25, 20, 5), 5},       {page(25, 20, 5, 2), 4},   {page(45, 0, 20), 20},
      {page(45, 0, 25), 20},      {page(0, 0, 0), 0},        {page(3, 3, 0), 0},
      {page(25, 20, 4), -1},      {page(-1, 0, 0), -1},      {page(5, -1, 0), -1},
      {page(5, 6, 0), -1},        {page(0x7FFFFFFF, 0, 19), -1},
  };
  for (const PageCase& c : cases) {
    plat::AdvanceVirtualClock(1000);  // each drop logged (one a second)
    QEMMSG_LOGIN_OnlineFriendPage out;
    const bool ok = QEMMSG_LOGIN_OnlineFriendPage::Read(c.msg.data(), c.msg.size(), out);
    // The friend count is looked at only after a successful read; a drop is mapped to -1 to match
    // the table.
    EXPECT_EQ(ok ? static_cast<int>(out.friends.size()) : -1, c.friends) << c.msg.size();
  }
  EXPECT_NE(RunLog().find("Online message 0x20A dropped: -1 in all from 0 in 16 bytes"), std::string::npos);
}

// Text fields read up to their terminator and never past their width: an 11-byte
// name fills its field and is read whole, without running into the password.
TEST_F(NetMessagesTest, FullTextFieldsStayInsideTheirWidth) {
  QEMMSG_LOGIN_SelfLogin login;
  login.name = "abcdefghijk";
  login.password = "pw";
  const auto b = login.Write();
  // The name covers 30 to 40 and the password starts at 41, so no zero byte separates them. A
  // reader looking for a terminator alone would return "abcdefghijkpw".
  EXPECT_EQ(b[40], 'k');
  EXPECT_EQ(b[41], 'p');
  QEMMSG_LOGIN_SelfLogin back;
  ASSERT_TRUE(QEMMSG_LOGIN_SelfLogin::Read(b.data(), b.size(), back));
  EXPECT_EQ(back.name, "abcdefghijk");
  EXPECT_EQ(back.password, "pw");

  // A question without a terminator ends with the message.
  QEMMSG_LOGIN_ForgetQuestion q;
  q.question = "Where";
  auto qb = q.Write();
  // Removes the terminator, leaving 8 + 5 = 13 bytes. The size field is then corrected, or the
  // message would be refused as shorter than it claims; its high byte is already zero.
  qb.pop_back();
  qb[2] = static_cast<BYTE>(qb.size());
  ASSERT_TRUE(QEMMSG_LOGIN_ForgetQuestion::Read(qb.data(), qb.size(), q));
  EXPECT_EQ(q.question, "Where");

  // The profile's e-mail line fills its field; the introduction behind it keeps its
  // own first byte.
  NET_USERINFO p;
  std::vector<BYTE> raw = TestProfileBytes();
  ASSERT_TRUE(NET_USERINFO::Read(raw.data(), raw.size(), p));
  // The 32 characters leave no terminator in the field, so NetFieldText has to stop at the array's
  // width and not run on into the introduction.
  EXPECT_EQ(NetFieldText(p.email), std::string(32, 'e'));
  EXPECT_EQ(NetFieldText(p.intro), "hi");
  // A bare profile has no size field, so the length passed in is the only guard: 291 bytes are
  // refused where 292 are needed.
  EXPECT_FALSE(NET_USERINFO::Read(raw.data(), raw.size() - 1, p));
}

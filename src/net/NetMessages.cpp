/*
 * Converts the online messages between structs and the byte blocks that travel by UDP, over the
 * direct links and to the room. A message's Write lays its fields at fixed offsets into a zeroed
 * NetMsgOut block and moves the block out; its Read opens the received bytes with NetMsgIn, which
 * checks type and size before fields are taken from the same offsets. Senders, profiles, player
 * records and addresses have layouts of their own and are nested inside the messages. An offset or
 * width therefore has to change in both halves of a pair. No state is kept between calls, and
 * after a false from Read the output must not be used, because some fields may already be filled.
 */
#include "net/NetMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/RunLog.h"
#include "platform/ByteView.h"

// The readers and writers below use literal offsets, so these checks stop the build when a size
// constant no longer agrees with them. NET_USERINFO, for instance, has its last field at 288 and
// ends at 292.
static_assert(NET_USERINFO::kSize == 292 && ROOM_PROFILE::kSize == 40 && NET_SEARCHENTRY::kSize == 36);
// 8 header bytes, 20 entries of 36 and a closing DWORD: 8 + 720 + 4 = 732, which puts the total at
// offset 728.
static_assert(QEMMSG_FRIEND_SearchResult::kSize == 8 + 20 * NET_SEARCHENTRY::kSize + 4);
static_assert(QEMGAMEMSG_FIGHT_End::kSize == 12 + kNetPlayerRecordSize);
static_assert(QEMGAMEMSG_FIGHT_Request::kSize == 24 + kNetPlayerRecordSize);

namespace {

// A message being laid out: the header, then fields by offset into a zeroed block of
// the message's exact size.
class NetMsgOut {
 public:
  // The size must not exceed 32767, because the header stores it as a signed 16-bit value; the
  // text writers keep to that through CountedTextLength. Sequence and status stay 0 unless given,
  // as in the room messages, whose Write takes no sequence.
  NetMsgOut(SHORT type, std::size_t size, WORD sequence = 0, BYTE status = 0) : m_bytes(size, 0) {
    QEMMSG_HEADER h;
    h.type = type;
    h.size = static_cast<SHORT>(size);
    h.sequence = sequence;
    h.status = status;
    h.Write(m_bytes.data());
  }
  // The setters check no bounds: the offset plus the width of the value must lie inside the size
  // given to the constructor.
  void U8(std::size_t at, BYTE v) { m_bytes[at] = v; }
  void U16(std::size_t at, WORD v) {
    m_bytes[at] = static_cast<BYTE>(v);
    m_bytes[at + 1] = static_cast<BYTE>(v >> 8);
  }
  void U32(std::size_t at, DWORD v) {
    // Lowest byte first, whatever the machine's own order: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
  }
  void I32(std::size_t at, LONG v) { U32(at, static_cast<DWORD>(v)); }
  // At most `width` bytes of the text, up to its terminator; the rest of the field
  // stays zero.
  void Text(std::size_t at, std::size_t width, const std::string& text) {
    // The length is counted to the first zero byte, so anything behind an embedded zero is not
    // sent. A text that fills the field leaves no terminator: 11 characters in an 11-byte name
    // field take all of it, and the reading side stops at the field's width instead.
    const std::size_t n = std::min(std::strlen(text.c_str()), width);
    std::memcpy(m_bytes.data() + at, text.data(), n);
  }
  void Bytes(std::size_t at, const void* p, std::size_t n) {
    // An empty vector may hand over a null pointer, which memcpy must not receive even for zero
    // bytes.
    if (n) std::memcpy(m_bytes.data() + at, p, n);
  }
  BYTE* At(std::size_t at) { return m_bytes.data() + at; }
  // Moves the block out, so the builder is spent afterwards and must not be written to again.
  std::vector<BYTE> Take() { return std::move(m_bytes); }

 private:
  std::vector<BYTE> m_bytes;
};

// Every message that fails its reader: a peer can send them by the thousand.
constexpr const char* kNetMessagesDropKind = "online message dropped";

// Reports a message that is too short for its reader. The line goes through the rate-limited log
// under one shared kind, so a flood of bad messages does not become a flood of log lines.
void LogDroppedMessage(SHORT type, std::size_t have, std::size_t need) {
  char line[96];
  std::snprintf(line, sizeof(line), "Online message 0x%X dropped: %zu bytes, at least %zu needed",
                static_cast<unsigned>(static_cast<WORD>(type)), have, need);
  WriteRunLogLimited(kNetMessagesDropKind, line);
}

// A received message opened for reading: the bytes the block holds, cut at the
// header's size field. Every getter is bounds-checked (a field outside reads as 0),
// but the readers open a message only when it holds its type's minimum, so the
// fields they read by fixed offsets are there.
class NetMsgIn {
 public:
  // Admits a block only when its type is in the list and enough of it is really there. A wrong
  // type returns false without a log line, so a caller can offer one block to several readers in
  // turn; a missing, headerless or short block is logged.
  bool Open(const BYTE* p, std::size_t len, std::initializer_list<SHORT> types, std::size_t minSize) {
    if (p == nullptr || len < static_cast<std::size_t>(QEMMSG_HEADER::kSize)) {
      LogDroppedMessage(0, p ? len : 0, QEMMSG_HEADER::kSize);
      return false;
    }
    const SHORT type = NetMsgType(p);
    if (std::find(types.begin(), types.end(), type) == types.end()) return false;
    const SHORT size = NetMsgSize(p);
    // The smaller of the received length and the header's size field counts. With 100 bytes
    // received and a size field of 42, only 42 are visible; with 30 received and a field of 42,
    // only 30 are, and a minimum of 42 refuses them. A negative size field counts as 0 instead of
    // turning into a huge unsigned number.
    const std::size_t avail = size < 0 ? 0 : std::min(len, static_cast<std::size_t>(size));
    if (avail < minSize) {
      LogDroppedMessage(type, avail, minSize);
      return false;
    }
    m_view = plat::ByteView({p, avail});
    m_type = type;
    return true;
  }
  SHORT Type() const { return m_type; }
  std::size_t Size() const { return m_view.Size(); }
  // A raw pointer without a check of its own: the offset and the bytes read through it must be
  // covered by the minimum size that was passed to Open.
  const BYTE* At(std::size_t at) const { return m_view.Data() + at; }
  BYTE U8(std::size_t at) const {
    BYTE v = 0;
    m_view.U8(at, v);
    return v;
  }
  WORD U16(std::size_t at) const {
    WORD v = 0;
    m_view.U16(at, v);
    return v;
  }
  // Reinterprets the 16 bits as signed, so 0xFFFF comes back as -1, the card value of an empty
  // trade entry.
  SHORT I16(std::size_t at) const { return static_cast<SHORT>(U16(at)); }
  DWORD U32(std::size_t at) const {
    DWORD v = 0;
    m_view.U32(at, v);
    return v;
  }
  LONG I32(std::size_t at) const { return static_cast<LONG>(U32(at)); }
  // Up to the terminator, at most `width` bytes and never past the message.
  std::string Text(std::size_t at, std::size_t width) const {
    // Needed before the subtraction below: both values are unsigned, so an offset past the end
    // would wrap to a very large remaining length.
    if (at >= Size()) return {};
    return NetFieldText(reinterpret_cast<const char*>(At(at)), std::min(width, Size() - at));
  }
  // The offset must not exceed Size(), or the remaining length would wrap. Several readers ignore
  // the result because their minimum size already covers the 16 bytes of the block.
  bool Sender(std::size_t at, QEMMSG_SENDER& out) const { return QEMMSG_SENDER::Read(At(at), Size() - at, out); }

 private:
  plat::ByteView m_view;
  SHORT m_type = 0;
};

// A text of a variable-length message: its length field must leave the text inside
// the message; the text is taken up to that length (or an earlier terminator).
bool ReadCountedText(const NetMsgIn& in, std::size_t lengthAt, std::size_t textAt, std::string& out) {
  // The field is 16 bits wide but the sum below is computed in size_t, so even a length of 65535
  // cannot wrap; it exceeds the largest possible message and is refused. A text that ends exactly
  // at the message's end is accepted.
  const std::size_t length = in.U16(lengthAt);
  if (textAt + length > in.Size()) {
    char line[96];
    std::snprintf(line, sizeof(line), "Online message 0x%X dropped: text of %zu bytes in %zu",
                  static_cast<unsigned>(static_cast<WORD>(in.Type())), length, in.Size());
    WriteRunLogLimited(kNetMessagesDropKind, line);
    return false;
  }
  // Reached only after the length check, so `out` is left as it was when the message is dropped.
  out = NetFieldText(reinterpret_cast<const char*>(in.At(textAt)), length);
  return true;
}

// A variable-length text message: the fixed part plus the text; a text too long for
// a message (sizes are signed 16-bit) is cut.
std::size_t CountedTextLength(const std::string& text, std::size_t fixedPart) {
  // With a fixed part of 9 bytes, at most 32767 - 9 = 32758 text bytes remain, which makes the
  // largest message exactly 32767 bytes. The cut is by bytes and takes no account of multi-byte
  // characters.
  return std::min(std::strlen(text.c_str()), static_cast<std::size_t>(32767) - fixedPart);
}

// The block is 16 bytes long, and the caller must have sized the message so that all of them fit
// behind the offset.
void WriteSenderAt(NetMsgOut& out, std::size_t at, const QEMMSG_SENDER& s) { s.Write(out.At(at)); }

void WriteRecordAt(NetMsgOut& out, std::size_t at, const NET_PLAYERRECORD& r) { out.Bytes(at, r.data(), r.size()); }

// Copies the full record without a check; the kSize minimum of the two messages that carry a
// record includes it.
void ReadRecordAt(const NetMsgIn& in, std::size_t at, NET_PLAYERRECORD& r) {
  std::memcpy(r.data(), in.At(at), r.size());
}

}  // namespace

// ---------------------------------------------------------------------------

void WipeNetText(std::string& text) { WipeNetBytes(text.data(), text.size()); }

// Takes a fixed-width field up to its first zero byte, or the whole width when there is none, so
// it never looks beyond the field. A null field gives an empty string.
std::string NetFieldText(const char* field, std::size_t width) {
  if (field == nullptr) return {};
  const void* end = std::memchr(field, 0, width);
  return std::string(field, end ? static_cast<const char*>(end) - field : width);
}

// Fills 16 bytes with mixed byte orders: the family lowest byte first, the port highest byte
// first. Port 8000, which is 0x1F40, becomes 1F 40. Going through host order and shifts makes
// these bytes the same on any machine. The last 8 bytes are always written as zero, whatever
// sin_zero holds.
void WriteNetAddress(BYTE* p, const SOCKADDR_IN& a) {
  const auto family = static_cast<WORD>(a.sin_family);
  p[0] = static_cast<BYTE>(family);
  p[1] = static_cast<BYTE>(family >> 8);
  const WORD port = plat::NetToHost16(a.sin_port);
  p[2] = static_cast<BYTE>(port >> 8);
  p[3] = static_cast<BYTE>(port);
  std::memcpy(p + 4, &a.sin_addr, 4);  // the address's bytes as they lie: network order
  std::memset(p + 8, 0, 8);
}

// The inverse of WriteNetAddress, except that the last 8 bytes are kept as received. There is no
// length here, so the caller must have made sure that 16 bytes can be read.
SOCKADDR_IN ReadNetAddress(const BYTE* p) {
  SOCKADDR_IN a;
  a.sin_family = static_cast<SHORT>(p[0] | p[1] << 8);
  a.sin_port = plat::HostToNet16(static_cast<WORD>(p[2] << 8 | p[3]));
  std::memcpy(&a.sin_addr, p + 4, 4);
  std::memcpy(a.sin_zero, p + 8, 8);
  return a;
}

// ---------------------------------------------------------------------------
// Payloads

bool NET_USERINFO::Read(const BYTE* p, std::size_t len, NET_USERINFO& out) {
  // A null pointer is given length 0, so the size check refuses it before any memcpy can touch it.
  plat::ByteView v({p, p ? len : 0});
  if (!v.Has(0, kSize)) return false;
  v.U32(0, out.userId);
  // The character fields are copied as they lie and no terminator is added, so a full name, email
  // or intro has none. The reserved ranges are copied too, so that a profile that is read and
  // written back keeps them.
  std::memcpy(out.name, p + 4, sizeof(out.name));
  out.attribute = p[15];
  std::memcpy(out.reserved1, p + 16, sizeof(out.reserved1));
  out.age = p[104];
  out.gender = p[105];
  out.face = p[106];
  out.starSign = p[107];
  v.U32(108, out.icq);
  v.U32(112, out.oicq);
  std::memcpy(out.reserved2, p + 116, sizeof(out.reserved2));
  std::memcpy(out.email, p + 129, sizeof(out.email));
  std::memcpy(out.intro, p + 161, sizeof(out.intro));
  std::memcpy(out.marker, p + 288, sizeof(out.marker));
  return true;
}

// Needs kSize writable bytes at p. It must stay the mirror of Read: the same offsets, with name at
// 4 ending where attribute sits at 15.
void NET_USERINFO::Write(BYTE* p) const {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(userId >> (8 * i));
  std::memcpy(p + 4, name, sizeof(name));
  p[15] = attribute;
  std::memcpy(p + 16, reserved1, sizeof(reserved1));
  p[104] = age;
  p[105] = gender;
  p[106] = face;
  p[107] = starSign;
  for (int i = 0; i < 4; ++i) p[108 + i] = static_cast<BYTE>(icq >> (8 * i));
  for (int i = 0; i < 4; ++i) p[112 + i] = static_cast<BYTE>(oicq >> (8 * i));
  std::memcpy(p + 116, reserved2, sizeof(reserved2));
  std::memcpy(p + 129, email, sizeof(email));
  std::memcpy(p + 161, intro, sizeof(intro));
  std::memcpy(p + 288, marker, sizeof(marker));
}

// The sender block comes first and fills bytes 0 to 15; the numbers follow from 16. The size is
// checked before the sender is read, and a failure there leaves the numbers of `out` untouched.
bool ROOM_PROFILE::Read(const BYTE* p, std::size_t len, ROOM_PROFILE& out) {
  plat::ByteView v({p, p ? len : 0});
  if (!v.Has(0, kSize) || !QEMMSG_SENDER::Read(p, len, out.sender)) return false;
  const auto get32 = [&v](int at) {
    DWORD d = 0;
    v.U32(at, d);
    return static_cast<LONG>(d);
  };
  out.curHP = get32(16);
  out.maxHP = get32(20);
  out.won = get32(24);
  out.notWon = get32(28);
  v.I16(32, out.level);
  v.I16(34, out.attack);
  v.I16(36, out.defence);
  return true;
}

void ROOM_PROFILE::Write(BYTE* p) const {
  sender.Write(p);
  const auto put32 = [p](int at, LONG value) {
    // The cast to unsigned comes before the shift, so negative values keep their bit pattern: -1
    // is stored as FF FF FF FF.
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * i));
  };
  const auto put16 = [p](int at, SHORT value) {
    p[at] = static_cast<BYTE>(value);
    p[at + 1] = static_cast<BYTE>(static_cast<WORD>(value) >> 8);
  };
  put32(16, curHP);
  put32(20, maxHP);
  put32(24, won);
  put32(28, notWon);
  put16(32, level);
  put16(34, attack);
  put16(36, defence);
  // These two bytes belong to no field but count in the 40 of kSize. Clearing them keeps old
  // buffer contents out of the block when the caller's memory was not zeroed.
  p[38] = p[39] = 0;
}

// ---------------------------------------------------------------------------
// Account and login

bool QEMMSG_ACCOUNT_CheckName::Read(const BYTE* p, std::size_t len, QEMMSG_ACCOUNT_CheckName& out) {
  // Bytes 8 to 29 are skipped here and left zero by Write; the create and login messages also
  // start their name at 30.
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ACCOUNT_CHECKNAME}, kSize)) return false;
  out.name = in.Text(30, 12);
  return true;
}

std::vector<BYTE> QEMMSG_ACCOUNT_CheckName::Write(WORD sequence) const {
  NetMsgOut out(QEM_ACCOUNT_CHECKNAME, kSize, sequence);
  out.Text(30, 12, name);
  return out.Take();
}

bool QEMMSG_ACCOUNT_Create::Read(const BYTE* p, std::size_t len, QEMMSG_ACCOUNT_Create& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ACCOUNT_CREATE}, kSize)) return false;
  out.name = in.Text(30, 11);
  out.password = in.Text(41, 11);
  std::memcpy(out.profile.data(), in.At(52), kProfileBytes);
  return true;
}

// The fields lie back to back: name 30 to 40, password 41 to 51, profile from 52. Widening one
// means moving all that follow.
std::vector<BYTE> QEMMSG_ACCOUNT_Create::Write(WORD sequence) const {
  NetMsgOut out(QEM_ACCOUNT_CREATE, kSize, sequence);
  out.Text(30, 11, name);
  out.Text(41, 11, password);
  out.Bytes(52, profile.data(), kProfileBytes);
  return out.Take();
}

bool QEMMSG_Result::Read(const BYTE* p, std::size_t len, QEMMSG_Result& out) {
  NetMsgIn in;
  // Some of these types are also used by the request that the result answers, and there other
  // fields start at offset 8. The type alone does not tell the two apart, so the caller has to
  // know which direction the message travelled.
  if (!in.Open(p, len,
               {QEM_ACCOUNT_RESULT, QEM_LOGIN_CHANGEPASSWORD, QEM_LOGIN_SELFINFO, QEM_LOGIN_FORGETPASSWORD2,
                QEM_LOGIN_FORGETPASSWORD3},
               kMinSize))
    return false;
  out.type = in.Type();
  out.result = in.U16(8);
  return true;
}

// The type comes from the member, not from the struct, so it must be set to one that Read lists
// before the message is built.
std::vector<BYTE> QEMMSG_Result::Write(WORD sequence) const {
  NetMsgOut out(type, kMinSize, sequence);
  out.U16(8, result);
  return out.Take();
}

bool QEMMSG_LOGIN_SelfLogin::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_SelfLogin& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_SELFLOGIN}, kSize)) return false;
  out.name = in.Text(30, 11);
  // The password field is 13 bytes wide here but 11 in the create message, so the two layouts
  // cannot share their widths.
  out.password = in.Text(41, 13);
  return true;
}

std::vector<BYTE> QEMMSG_LOGIN_SelfLogin::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_SELFLOGIN, kSize, sequence);
  out.Text(30, 11, name);
  out.Text(41, 13, password);
  return out.Take();
}

// The profile is required whatever the result says: the message needs at least 12 + 292 = 304
// bytes, and one that carries only a result code is refused.
bool QEMMSG_LOGIN_SelfLoginResult::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_SelfLoginResult& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_SELFLOGINRESULT}, kMinSize)) return false;
  out.result = in.U16(8);
  return NET_USERINFO::Read(in.At(12), in.Size() - 12, out.profile);
}

std::vector<BYTE> QEMMSG_LOGIN_SelfLoginResult::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_SELFLOGINRESULT, kMinSize, sequence);
  out.U16(8, result);
  profile.Write(out.At(12));
  return out.Take();
}

bool QEMMSG_UserId::Read(const BYTE* p, std::size_t len, QEMMSG_UserId& out) {
  NetMsgIn in;
  // The request and the answer for QEM_FRIEND_USERINFO share one type. This struct reads the
  // request, QEMMSG_Profile the answer; in both, the user id is at offset 8.
  if (!in.Open(p, len, {QEM_LOGIN_LOGOUT, QEM_FRIEND_USERINFO, QEM_LOGIN_KEEPALIVE}, kSize)) return false;
  out.type = in.Type();
  out.userId = in.U32(8);
  return true;
}

std::vector<BYTE> QEMMSG_UserId::Write(WORD sequence) const {
  NetMsgOut out(type, kSize, sequence);
  out.U32(8, userId);
  return out.Take();
}

bool QEMMSG_LOGIN_ChangePassword::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ChangePassword& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_CHANGEPASSWORD}, kSize)) return false;
  // The result can be ignored because kSize covers bytes 8 to 23. The two passwords and the
  // counter follow at 24, 35 and 46.
  in.Sender(8, out.sender);
  out.oldPassword = in.Text(24, 11);
  out.newPassword = in.Text(35, 11);
  out.counter = in.U8(46);
  return true;
}

std::vector<BYTE> QEMMSG_LOGIN_ChangePassword::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_CHANGEPASSWORD, kSize, sequence);
  WriteSenderAt(out, 8, sender);
  out.Text(24, 11, oldPassword);
  out.Text(35, 11, newPassword);
  out.U8(46, counter);
  return out.Take();
}

// The profile starts straight after the header, without the result field of the login answer, so
// at least 8 + 292 = 300 bytes are needed.
bool QEMMSG_Profile::Read(const BYTE* p, std::size_t len, QEMMSG_Profile& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_SELFINFO, QEM_FRIEND_USERINFO}, kMinSize)) return false;
  out.type = in.Type();
  return NET_USERINFO::Read(in.At(8), in.Size() - 8, out.profile);
}

std::vector<BYTE> QEMMSG_Profile::Write(WORD sequence) const {
  NetMsgOut out(type, kMinSize, sequence);
  profile.Write(out.At(8));
  return out.Take();
}

bool QEMMSG_LOGIN_ForgetPassword1::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetPassword1& out) {
  NetMsgIn in;
  // The question that answers this request has the same type and also starts at offset 8, so the
  // direction decides between this reader and QEMMSG_LOGIN_ForgetQuestion.
  if (!in.Open(p, len, {QEM_LOGIN_FORGETPASSWORD1}, kSize)) return false;
  out.name = in.Text(8, 12);
  return true;
}

std::vector<BYTE> QEMMSG_LOGIN_ForgetPassword1::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_FORGETPASSWORD1, kSize, sequence);
  out.Text(8, 12, name);
  return out.Take();
}

bool QEMMSG_LOGIN_ForgetQuestion::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetQuestion& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_FORGETPASSWORD1}, kMinSize)) return false;
  // There is no length field: the question runs to its terminator or, without one, to the end of
  // the message.
  out.question = in.Text(8, in.Size() - 8);
  return true;
}

std::vector<BYTE> QEMMSG_LOGIN_ForgetQuestion::Write(WORD sequence) const {
  // The 9 is the 8-byte header plus one zero byte behind the text. An empty question gives a
  // message of 9 bytes.
  const std::size_t n = CountedTextLength(question, 9);
  NetMsgOut out(QEM_LOGIN_FORGETPASSWORD1, 9 + n, sequence);
  out.Text(8, n, question);
  return out.Take();
}

bool QEMMSG_LOGIN_ForgetPassword2::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetPassword2& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_FORGETPASSWORD2}, kSize)) return false;
  out.name = in.Text(8, 11);
  out.answer = in.Text(19, 21);
  return true;
}

std::vector<BYTE> QEMMSG_LOGIN_ForgetPassword2::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_FORGETPASSWORD2, kSize, sequence);
  out.Text(8, 11, name);
  out.Text(19, 21, answer);
  return out.Take();
}

bool QEMMSG_LOGIN_ForgetPassword3::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_ForgetPassword3& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_FORGETPASSWORD3}, kSize)) return false;
  out.name = in.Text(8, 11);
  // The answer has 20 bytes here and 21 in the second step, because the new password starts at 39.
  // Reader and writer of each step must keep their own width.
  out.answer = in.Text(19, 20);
  out.newPassword = in.Text(39, 11);
  return true;
}

std::vector<BYTE> QEMMSG_LOGIN_ForgetPassword3::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_FORGETPASSWORD3, kSize, sequence);
  out.Text(8, 11, name);
  out.Text(19, 20, answer);
  out.Text(39, 11, newPassword);
  return out.Take();
}

bool QEMMSG_LOGIN_GetOnlineFriend::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_GetOnlineFriend& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_GETONLINEFRIEND}, kSize)) return false;
  out.userId = in.U32(8);
  out.first = in.I32(12);
  out.last = in.I32(16);
  return true;
}

std::vector<BYTE> QEMMSG_LOGIN_GetOnlineFriend::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_GETONLINEFRIEND, kSize, sequence);
  out.U32(8, userId);
  out.I32(12, first);
  out.I32(16, last);
  return out.Take();
}

bool QEMMSG_LOGIN_OnlineFriendPage::Read(const BYTE* p, std::size_t len, QEMMSG_LOGIN_OnlineFriendPage& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_GETONLINEFRIEND}, kMinSize)) return false;
  const LONG total = in.I32(8);
  const LONG first = in.I32(12);
  // The message carries no entry count; it follows from the other two fields, limited by
  // kMostEntries. A total of 45 with first 40 leaves five entries, when the limit allows that
  // many, and these need 16 + 16 * 5 = 96 bytes. The range test comes first so that a negative
  // difference is never converted to an unsigned count.
  const std::size_t count =
      total >= 0 && first >= 0 && first <= total ? std::min<std::size_t>(total - first, kMostEntries) : 0;
  // First equal to total is a valid empty page. The output is changed only after this test, so a
  // dropped page leaves the previous contents in place.
  if (total < 0 || first < 0 || first > total || 16 + 16 * count > in.Size()) {
    char line[112];
    std::snprintf(line, sizeof(line), "Online message 0x20A dropped: %d in all from %d in %zu bytes", total, first,
                  in.Size());
    WriteRunLogLimited(kNetMessagesDropKind, line);
    return false;
  }
  out.total = total;
  out.first = first;
  out.friends.clear();
  for (std::size_t i = 0; i < count; ++i) {
    QEMMSG_SENDER entry;
    in.Sender(16 + 16 * i, entry);
    // Entries with user id 0 are left out, so `friends` can be shorter than the number of entries
    // in the message and its size does not tell how far the page reached.
    if (entry.userId != 0) out.friends.push_back(entry);
  }
  return true;
}

// The reader derives the entry count from total and first, so `friends` must hold that many
// entries. Total 3, first 0 and one friend would give 32 bytes where the reader looks for 16 + 16
// * 3 = 64 and drops the page.
std::vector<BYTE> QEMMSG_LOGIN_OnlineFriendPage::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_GETONLINEFRIEND, 16 + 16 * friends.size(), sequence);
  out.I32(8, total);
  out.I32(12, first);
  for (std::size_t i = 0; i < friends.size(); ++i) WriteSenderAt(out, 16 + 16 * i, friends[i]);
  return out.Take();
}

bool QEMMSG_FRIEND_Change::Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_Change& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FRIEND_ADD, QEM_FRIEND_DELETE}, kSize)) return false;
  out.type = in.Type();
  out.userId = in.U32(8);
  in.Sender(12, out.buddy);
  return true;
}

// Two identities travel here: the plain user id at 8 and the buddy's full sender block from 12 to
// 27.
std::vector<BYTE> QEMMSG_FRIEND_Change::Write(WORD sequence) const {
  NetMsgOut out(type, kSize, sequence);
  out.U32(8, userId);
  WriteSenderAt(out, 12, buddy);
  return out.Take();
}

bool QEMGAMEMSG_LOGIN_OnlineFriend::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_LOGIN_OnlineFriend& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_LOGIN_ONLINEFRIEND}, kSize)) return false;
  in.Sender(8, out.buddy);
  out.addr = ReadNetAddress(in.At(24));
  return true;
}

std::vector<BYTE> QEMGAMEMSG_LOGIN_OnlineFriend::Write(WORD sequence) const {
  NetMsgOut out(QEM_LOGIN_ONLINEFRIEND, kSize, sequence);
  WriteSenderAt(out, 8, buddy);
  WriteNetAddress(out.At(24), addr);
  return out.Take();
}

bool QEMMSG_FRIEND_Search::Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_Search& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FRIEND_SEARCHPREV, QEM_FRIEND_SEARCHNEXT}, kSize)) return false;
  out.type = in.Type();
  out.cursor = in.U32(8);
  // All 12 bytes are accepted although Write fills at most 11, so a text without a terminator
  // still ends at the field's edge.
  out.text = in.Text(12, 12);
  return true;
}

std::vector<BYTE> QEMMSG_FRIEND_Search::Write(WORD sequence) const {
  NetMsgOut out(type, kSize, sequence);
  out.U32(8, cursor);
  out.Text(12, 11, text);  // byte 23 stays the terminator
  return out.Take();
}

bool QEMMSG_FRIEND_SearchResult::Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_SearchResult& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FRIEND_SEARCHRESULT}, kSize)) return false;
  for (int i = 0; i < kEntries; ++i) {
    // Entry i starts at 8 + 36 * i: the first at 8, the twentieth at 692, ending at 728 where the
    // total stands. Entries are taken without a filter, so those with user id 0 stay in the array,
    // unlike in the friend page.
    const std::size_t at = 8 + static_cast<std::size_t>(NET_SEARCHENTRY::kSize) * i;
    NET_SEARCHENTRY& e = out.entries[i];
    e.userId = in.U32(at);
    std::memcpy(e.name, in.At(at + 4), sizeof(e.name));
    e.attribute = in.U8(at + 16);
    e.number = in.U8(at + 17);
    e.flag = in.U8(at + 18);
    e.value = in.U8(at + 19);
    e.addr = ReadNetAddress(in.At(at + 20));
  }
  out.total = in.U32(728);
  return true;
}

std::vector<BYTE> QEMMSG_FRIEND_SearchResult::Write(WORD sequence) const {
  // The size is fixed, so unused entries are sent as well, with whatever the struct holds for
  // them.
  NetMsgOut out(QEM_FRIEND_SEARCHRESULT, kSize, sequence);
  for (int i = 0; i < kEntries; ++i) {
    const std::size_t at = 8 + static_cast<std::size_t>(NET_SEARCHENTRY::kSize) * i;
    const NET_SEARCHENTRY& e = entries[i];
    out.U32(at, e.userId);
    out.Bytes(at + 4, e.name, sizeof(e.name));
    out.U8(at + 16, e.attribute);
    out.U8(at + 17, e.number);
    out.U8(at + 18, e.flag);
    out.U8(at + 19, e.value);
    WriteNetAddress(out.At(at + 20), e.addr);
  }
  out.U32(728, total);
  return out.Take();
}

bool QEMMSG_FRIEND_StatusChange::Read(const BYTE* p, std::size_t len, QEMMSG_FRIEND_StatusChange& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FRIEND_STATUSCHANGE}, kMinSize)) return false;
  out.state = in.I32(8);
  out.userId = in.U32(12);
  return true;
}

std::vector<BYTE> QEMMSG_FRIEND_StatusChange::Write(WORD sequence) const {
  NetMsgOut out(QEM_FRIEND_STATUSCHANGE, kMinSize, sequence);
  out.I32(8, state);
  out.U32(12, userId);
  return out.Take();
}

// These messages have no body, so the type, sequence and status of the header are all they say.
// Unlike the other readers here, this one hands sequence and status to the caller.
bool QEMMSG_HeaderOnly::Read(const BYTE* p, std::size_t len, QEMMSG_HeaderOnly& out) {
  NetMsgIn in;
  if (!in.Open(p, len,
               {QEM_LOGIN_SELFLOGOUT, QEM_FIGHT_START, QEM_FIGHT_RECORDREQUEST, QEM_TRADE_START, QEM_NET_LINKCLOSED,
                QEM_NET_ACK},
               kSize))
    return false;
  out.type = in.Type();
  out.sequence = in.U16(4);
  out.status = in.U8(6);
  return true;
}

// The sequence is taken from the member instead of a parameter, and this is the one writer here
// that sets the header's status.
std::vector<BYTE> QEMMSG_HeaderOnly::Write() const { return NetMsgOut(type, kSize, sequence, status).Take(); }

// ---------------------------------------------------------------------------
// Between two players

bool QEMCHATMSG::Read(const BYTE* p, std::size_t len, QEMCHATMSG& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_CHATMSG}, kMinSize)) return false;
  std::string text;
  // The text is read into a local string first, so that a bad length is found before any field of
  // `out` changes.
  if (!ReadCountedText(in, 58, kTextAt, text)) return false;
  out.senderId = in.U32(8);
  out.receiverId = in.U32(12);
  out.senderName = in.Text(16, 11);
  out.receiverName = in.Text(27, 11);
  out.dateTime = in.Text(38, 20);
  out.text = std::move(text);
  return true;
}

std::vector<BYTE> QEMCHATMSG::Write(WORD sequence) const {
  // One number serves as the size of the block, the length field and the copy, so the three cannot
  // disagree. It is at most 32767, so the cast to WORD below loses nothing.
  const std::size_t n = CountedTextLength(text, kMinSize);
  NetMsgOut out(QEM_CHATMSG, kMinSize + n, sequence);
  out.U32(8, senderId);
  out.U32(12, receiverId);
  out.Text(16, 11, senderName);
  out.Text(27, 11, receiverName);
  out.Text(38, 20, dateTime);
  out.U16(58, static_cast<WORD>(n));
  out.Text(kTextAt, n, text);  // the terminator and the last bytes stay zero
  return out.Take();
}

bool QEMMSG_CHAT_SessionText::Read(const BYTE* p, std::size_t len, QEMMSG_CHAT_SessionText& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_CHAT_SESSIONTEXT}, kMinSize)) return false;
  // The text goes directly to the output here, which is harmless on failure because
  // ReadCountedText assigns only after its check.
  return ReadCountedText(in, 8, kTextAt, out.text);
}

std::vector<BYTE> QEMMSG_CHAT_SessionText::Write(WORD sequence) const {
  const std::size_t n = CountedTextLength(text, kMinSize);
  NetMsgOut out(QEM_CHAT_SESSIONTEXT, kMinSize + n, sequence);
  out.U16(8, static_cast<WORD>(n));
  out.Text(kTextAt, n, text);
  return out.Take();
}

bool QEMGAMEMSG_FIGHT_End::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_End& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FIGHT_END}, kSize)) return false;
  out.result = in.I32(8);
  ReadRecordAt(in, 12, out.record);
  return true;
}

std::vector<BYTE> QEMGAMEMSG_FIGHT_End::Write(WORD sequence) const {
  NetMsgOut out(QEM_FIGHT_END, kSize, sequence);
  out.I32(8, result);
  WriteRecordAt(out, 12, record);
  return out.Take();
}

// One struct serves the invitations, refusals, requests and cancellations whose whole body is a
// sender block. The receiver must look at `type` to tell them apart.
bool QEMGAMEMSG_Sender::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_Sender& out) {
  NetMsgIn in;
  if (!in.Open(p, len,
               {QEM_FIGHT_INVITE, QEM_FIGHT_REFUSE, QEM_FIGHT_INVITEREFUSE, QEM_FIGHT_CANCELREQUEST, QEM_TRADE_INVITE,
                QEM_TRADE_REFUSE, QEM_TRADE_REQUEST, QEM_TRADE_INVITEREFUSE, QEM_TRADE_CANCELREQUEST,
                QEM_NET_LINKBROKEN},
               kSize))
    return false;
  out.type = in.Type();
  return in.Sender(8, out.sender);
}

std::vector<BYTE> QEMGAMEMSG_Sender::Write(WORD sequence) const {
  NetMsgOut out(type, kSize, sequence);
  WriteSenderAt(out, 8, sender);
  return out.Take();
}

bool QEMGAMEMSG_FIGHT_Request::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_Request& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FIGHT_REQUEST}, kSize)) return false;
  // The sender takes bytes 8 to 23 and the record follows at 24, which is the 24 in the size check
  // at the top.
  in.Sender(8, out.sender);
  ReadRecordAt(in, 24, out.record);
  return true;
}

std::vector<BYTE> QEMGAMEMSG_FIGHT_Request::Write(WORD sequence) const {
  NetMsgOut out(QEM_FIGHT_REQUEST, kSize, sequence);
  WriteSenderAt(out, 8, sender);
  WriteRecordAt(out, 24, record);
  return out.Take();
}

bool QEMGAMEMSG_FIGHT_Data::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_Data& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FIGHT_GUESTDATA, QEM_FIGHT_HOSTDATA}, kMinSize)) return false;
  out.type = in.Type();
  // The data has no length field: its length is what the message holds beyond kMinSize. A message
  // of exactly the minimum gives an empty vector.
  out.data.assign(in.At(8), in.At(8) + (in.Size() - kMinSize));
  return true;
}

std::vector<BYTE> QEMGAMEMSG_FIGHT_Data::Write(WORD sequence) const {
  // Data that is too long is refused with an empty vector, not cut as a text would be, so the
  // caller has to test for an empty result before sending.
  if (data.size() > static_cast<std::size_t>(kMostData)) return {};
  NetMsgOut out(type, kMinSize + data.size(), sequence);
  out.Bytes(8, data.data(), data.size());
  return out.Take();
}

bool QEMGAMEMSG_FIGHT_Record::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_FIGHT_Record& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_FIGHT_RECORD}, kSize)) return false;
  return ROOM_PROFILE::Read(in.At(8), in.Size() - 8, out.profile);
}

std::vector<BYTE> QEMGAMEMSG_FIGHT_Record::Write(WORD sequence) const {
  NetMsgOut out(QEM_FIGHT_RECORD, kSize, sequence);
  profile.Write(out.At(8));
  return out.Take();
}

bool QEMGAMEMSG_TRADE_Goods::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_TRADE_Goods& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_TRADE_GOODS}, kSize)) return false;
  out.amount = in.I32(8);
  for (int i = 0; i < kGoods; ++i) {
    // Each good takes 4 bytes, the signed card first and the unsigned experience 2 bytes later.
    // The sixth good has them at 32 and 34, so the entries end at 36.
    out.goods[i].card = in.I16(12 + 4 * i);
    out.goods[i].exp = in.U16(14 + 4 * i);
  }
  return true;
}

std::vector<BYTE> QEMGAMEMSG_TRADE_Goods::Write(WORD sequence) const {
  NetMsgOut out(QEM_TRADE_GOODS, kSize, sequence);
  out.I32(8, amount);
  for (int i = 0; i < kGoods; ++i) {
    out.U16(12 + 4 * i, static_cast<WORD>(goods[i].card));
    out.U16(14 + 4 * i, goods[i].exp);
  }
  return out.Take();
}

// Ready and confirm share this one-byte body; what the value means depends on the type, which is
// why it is passed on.
bool QEMGAMEMSG_TRADE_Byte::Read(const BYTE* p, std::size_t len, QEMGAMEMSG_TRADE_Byte& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_TRADE_READY, QEM_TRADE_CONFIRM}, kSize)) return false;
  out.type = in.Type();
  out.value = in.U8(8);
  return true;
}

std::vector<BYTE> QEMGAMEMSG_TRADE_Byte::Write(WORD sequence) const {
  NetMsgOut out(type, kSize, sequence);
  out.U8(8, value);
  return out.Take();
}

// ---------------------------------------------------------------------------
// Room

bool QEMMSG_ROOM_Enter::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Enter& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_ENTER}, kSize)) return false;
  out.memberKey = in.I32(8);
  out.room = in.I32(12);
  // The sender is read here and once more as the first 16 bytes of the profile at 32. The two
  // copies are not compared, so they may differ.
  in.Sender(16, out.sender);
  return ROOM_PROFILE::Read(in.At(32), in.Size() - 32, out.profile);
}

std::vector<BYTE> QEMMSG_ROOM_Enter::Write() const {
  NetMsgOut out(QEM_ROOM_ENTER, kSize);
  out.I32(8, memberKey);
  out.I32(12, room);
  WriteSenderAt(out, 16, sender);
  profile.Write(out.At(32));
  return out.Take();
}

bool QEMMSG_ROOM_AddMember::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_AddMember& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_ADDMEMBER}, kMinSize)) return false;
  // This message has no room field, so sender and profile lie 4 bytes earlier than in
  // QEMMSG_ROOM_Enter, at 12 and 28.
  out.memberKey = in.I32(8);
  in.Sender(12, out.sender);
  return ROOM_PROFILE::Read(in.At(28), in.Size() - 28, out.profile);
}

std::vector<BYTE> QEMMSG_ROOM_AddMember::Write() const {
  NetMsgOut out(QEM_ROOM_ADDMEMBER, kMinSize);
  out.I32(8, memberKey);
  WriteSenderAt(out, 12, sender);
  profile.Write(out.At(28));
  return out.Take();
}

bool QEMMSG_ROOM_Leave::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Leave& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_LEAVE}, kMinSize)) return false;
  out.memberKey = in.I32(8);
  return true;
}

std::vector<BYTE> QEMMSG_ROOM_Leave::Write() const {
  NetMsgOut out(QEM_ROOM_LEAVE, kMinSize);
  out.I32(8, memberKey);
  return out.Take();
}

bool QEMMSG_ROOM_Text::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Text& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_TEXT}, kMinSize)) return false;
  std::string text;
  // The length is at 16 and the flag behind it at 18. As in the chat message, the text is checked
  // before the other fields are stored.
  if (!ReadCountedText(in, 16, kTextAt, text)) return false;
  out.target = in.I32(8);
  out.senderKey = in.I32(12);
  out.flag = in.U8(18);
  out.text = std::move(text);
  return true;
}

std::vector<BYTE> QEMMSG_ROOM_Text::Write() const {
  const std::size_t n = CountedTextLength(text, kMinSize);
  NetMsgOut out(QEM_ROOM_TEXT, kMinSize + n);
  out.I32(8, target);
  out.I32(12, senderKey);
  out.U16(16, static_cast<WORD>(n));
  out.U8(18, flag);
  out.Text(kTextAt, n, text);
  return out.Take();
}

bool QEMMSG_ROOM_Invite::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Invite& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_FIGHTINVITE, QEM_ROOM_TRADEINVITE}, kSize)) return false;
  out.type = in.Type();
  out.target = in.I32(8);
  out.addr = ReadNetAddress(in.At(16));
  return in.Sender(32, out.sender);
}

// Bytes 12 to 15 stay zero and Read skips them. The address takes 16 to 31 and the sender 32 to
// 47; the address tells the invited player where to open the direct link.
std::vector<BYTE> QEMMSG_ROOM_Invite::Write() const {
  NetMsgOut out(type, kSize);
  out.I32(8, target);
  WriteNetAddress(out.At(16), addr);
  WriteSenderAt(out, 32, sender);
  return out.Take();
}

bool QEMMSG_ROOM_Refuse::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Refuse& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_FIGHTREFUSE, QEM_ROOM_TRADEREFUSE}, kSize)) return false;
  out.type = in.Type();
  out.target = in.I32(8);
  // Bytes 12 to 15 are skipped as in the invitation, but with no address in between the sender
  // moves up to 16.
  return in.Sender(16, out.sender);
}

std::vector<BYTE> QEMMSG_ROOM_Refuse::Write() const {
  NetMsgOut out(type, kSize);
  out.I32(8, target);
  WriteSenderAt(out, 16, sender);
  return out.Take();
}

bool QEMMSG_ROOM_FightRecord::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_FightRecord& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_FIGHTRECORD}, kSize)) return false;
  out.target = in.I32(8);
  // The profile starts at 16, behind the target and 4 unread bytes, and needs 40 bytes, so the
  // message holds at least 56.
  return ROOM_PROFILE::Read(in.At(16), in.Size() - 16, out.profile);
}

std::vector<BYTE> QEMMSG_ROOM_FightRecord::Write() const {
  NetMsgOut out(QEM_ROOM_FIGHTRECORD, kSize);
  out.I32(8, target);
  profile.Write(out.At(16));
  return out.Take();
}

bool QEMMSG_ROOM_FightRecordRequest::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_FightRecordRequest& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_FIGHTRECORDREQUEST}, kSize)) return false;
  out.target = in.I32(8);
  // The asker's key uses the 4 bytes that the invitation, refusal and record messages leave empty.
  out.askerKey = in.I32(12);
  return true;
}

std::vector<BYTE> QEMMSG_ROOM_FightRecordRequest::Write() const {
  NetMsgOut out(QEM_ROOM_FIGHTRECORDREQUEST, kSize);
  out.I32(8, target);
  out.I32(12, askerKey);
  return out.Take();
}

bool QEMMSG_ROOM_Switch::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_Switch& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_SWITCH}, kSize)) return false;
  out.room = in.I32(8);
  return true;
}

std::vector<BYTE> QEMMSG_ROOM_Switch::Write() const {
  NetMsgOut out(QEM_ROOM_SWITCH, kSize);
  out.I32(8, room);
  return out.Take();
}

bool QEMMSG_ROOM_SwitchResult::Read(const BYTE* p, std::size_t len, QEMMSG_ROOM_SwitchResult& out) {
  NetMsgIn in;
  if (!in.Open(p, len, {QEM_ROOM_SWITCHRESULT}, kMinSize)) return false;
  out.room = in.I32(8);
  // The result is a single byte behind the room number, not the 16-bit value of the account and
  // login results.
  out.result = in.U8(12);
  return true;
}

std::vector<BYTE> QEMMSG_ROOM_SwitchResult::Write() const {
  NetMsgOut out(QEM_ROOM_SWITCHRESULT, kMinSize);
  out.I32(8, room);
  out.U8(12, result);
  return out.Take();
}

/*
 * Plays the community server over UDP and the chat-room server over TCP, each on a thread of its
 * own that sleeps until its sockets have something to read. A request is recorded first and then
 * handled under the double's mutex, which also guards the accounts, online players and room
 * members that tests look at or change from their own thread. Methods ending in Locked, and the
 * handlers behind Handle and Route, expect that mutex to be held already. The community server's
 * mode decides whether requests are served, refused, ignored or answered later; the room server
 * has no modes and passes messages between members by key.
 */
#include "support/net/ServerDoubles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/CallLog.h"
#include "platform/ByteView.h"
#include "platform/Clock.h"
#include "platform/Profile.h"

namespace nettest {

namespace {

constexpr std::size_t kMostDoubleRecords = 10000;  // a run by hand keeps the newest

bool DoubleHasFriend(const DoubleAccount& a, DWORD id) {
  return std::find(a.friends.begin(), a.friends.end(), id) != a.friends.end();
}

QEMMSG_SENDER DoubleBlockOf(const DoubleAccount& a) {
  QEMMSG_SENDER s;
  s.userId = a.id;
  // A name longer than the field is cut, and the last byte of the field is not written here.
  std::strncpy(s.name, a.name.c_str(), sizeof(s.name) - 1);
  s.attribute = a.profile.face;
  return s;
}

// The registration record of an account creation (the 200 bytes at 52 of 0x102):
// where each field lies in it, and its widths.
struct RegistrationField {
  // Offsets count from the start of the record, not of the message: the number at 44 is at byte 96
  // of the whole message. The gaps give the widths, 13 bytes from 52 to 65 and 32 from 65 to 97.
  static constexpr std::size_t kQuestion = 0, kAnswer = 20, kSecretWidth = 20;
  static constexpr std::size_t kAge = 40, kGender = 41, kFace = 42, kStar = 43, kIcq = 44, kOicq = 48;
  static constexpr std::size_t kReserved = 52, kEmail = 65, kIntro = 97;
};
// These checks guard the copies in KeepRegistration. The first two take their length from the
// destination, so the widths must match exactly; the last takes it from the record, so the
// destination may be larger.
static_assert(RegistrationField::kEmail - RegistrationField::kReserved == sizeof(NET_USERINFO::reserved2));
static_assert(RegistrationField::kIntro - RegistrationField::kEmail == sizeof(NET_USERINFO::email));
static_assert(QEMMSG_ACCOUNT_Create::kProfileBytes - RegistrationField::kIntro <= sizeof(NET_USERINFO::intro));

std::string RecordText(const std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes>& r, std::size_t at,
                       std::size_t width) {
  return NetFieldText(reinterpret_cast<const char*>(r.data() + at), width);
}

// What the registration program sent becomes the account's profile and its
// recovery question and answer, as the server keeps them.
void KeepRegistration(const QEMMSG_ACCOUNT_Create& m, DoubleAccount& a) {
  using F = RegistrationField;
  const std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes>& r = m.profile;
  const plat::ByteView view({r.data(), r.size()});
  a.question = RecordText(r, F::kQuestion, F::kSecretWidth);
  a.answer = RecordText(r, F::kAnswer, F::kSecretWidth);
  NET_USERINFO& p = a.profile;
  p.age = r[F::kAge];
  p.gender = r[F::kGender];
  // One byte fills both fields, as in MakeAccount; sender blocks and search entries later read the
  // face.
  p.face = p.attribute = r[F::kFace];
  p.starSign = r[F::kStar];
  view.U32(F::kIcq, p.icq);
  view.U32(F::kOicq, p.oicq);
  std::memcpy(p.reserved2, &r[F::kReserved], sizeof(p.reserved2));
  std::memcpy(p.email, &r[F::kEmail], sizeof(p.email));
  // The record's part may be shorter than the field, so the rest is cleared first and no earlier
  // text shows behind it.
  std::memset(p.intro, 0, sizeof(p.intro));
  std::memcpy(p.intro, &r[F::kIntro], r.size() - F::kIntro);
  // Every text ends within its field, whatever the record held.
  p.email[sizeof(p.email) - 1] = '\0';
  p.intro[sizeof(p.intro) - 1] = '\0';
}

std::vector<BYTE> DoubleResultMessage(SHORT type, WORD result) {
  QEMMSG_Result m;
  m.type = type;
  m.result = result;
  return m.Write();
}

// The target member of a message that the room passes on, through its reader.
bool RoomTargetOf(const std::vector<BYTE>& msg, LONG& target) {
  // Returns false for a type that names no target and for a message its reader rejects; the target
  // is written only when the result is true.
  const BYTE* p = msg.data();
  const std::size_t len = msg.size();
  switch (NetMsgType(p)) {
    case QEM_ROOM_FIGHTINVITE:
    case QEM_ROOM_TRADEINVITE: {
      QEMMSG_ROOM_Invite m;
      if (!QEMMSG_ROOM_Invite::Read(p, len, m)) return false;
      target = m.target;
      return true;
    }
    case QEM_ROOM_FIGHTREFUSE:
    case QEM_ROOM_TRADEREFUSE: {
      QEMMSG_ROOM_Refuse m;
      if (!QEMMSG_ROOM_Refuse::Read(p, len, m)) return false;
      target = m.target;
      return true;
    }
    case QEM_ROOM_FIGHTRECORD: {
      QEMMSG_ROOM_FightRecord m;
      if (!QEMMSG_ROOM_FightRecord::Read(p, len, m)) return false;
      target = m.target;
      return true;
    }
    case QEM_ROOM_FIGHTRECORDREQUEST: {
      QEMMSG_ROOM_FightRecordRequest m;
      if (!QEMMSG_ROOM_FightRecordRequest::Read(p, len, m)) return false;
      target = m.target;
      return true;
    }
    default: return false;
  }
}

}  // namespace

// Leaves the user id and name inside the profile unset; the server's constructor and the account
// creation fill them in when the account joins the list.
DoubleAccount MakeAccount(DWORD id, const std::string& name, const std::string& password, BYTE face) {
  DoubleAccount a;
  a.id = id;
  a.name = name;
  a.password = password;
  a.profile.face = face;
  a.profile.attribute = face;
  a.profile.age = 20;
  return a;
}

// ---------------------------------------------------------------------------
// Community server

CommunityServerDouble::CommunityServerDouble(std::vector<DoubleAccount> accounts, WORD port, const char* host)
    : m_host(host), m_socket(plat::CreateUdpSocket()), m_accounts(std::move(accounts)) {
  // The profile repeats the id and name because login and profile answers send the profile alone.
  // A name as long as the field or longer fills it without a closing zero. The thread is not
  // running yet, so no lock is needed.
  for (DoubleAccount& a : m_accounts) {
    a.profile.userId = a.id;
    std::memset(a.profile.name, 0, sizeof(a.profile.name));
    std::memcpy(a.profile.name, a.name.data(), std::min(a.name.size(), sizeof(a.profile.name)));
  }
  const DWORD addr = plat::AddressFromDotted(host);
  if (!plat::BindSocket(m_socket.Get(), addr, port)) std::abort();
  // The port is read back from the socket after binding, so that port 0 ends up as the one the
  // system chose. The thread starts last, when the socket and address are ready for it.
  m_address = plat::MakeSockAddr(addr, plat::LocalPort(m_socket.Get()));
  m_thread.Start([this] { Run(); });
}

CommunityServerDouble::~CommunityServerDouble() {
  // The flag is set before the wake: the thread waits without a time limit and must find the flag
  // set when it comes out of the wait. The join then keeps the members alive until it has
  // finished.
  m_bStop = true;
  m_waiter.Wake();
  m_thread.Join();
}

bool CommunityServerDouble::WriteServerDat(const std::string& path) const {
  const std::string port = std::to_string(Port());
  // Name and IP both get the host's address. The first write that fails ends the chain and gives
  // false.
  return WritePrivateProfileString("Server", "Name", m_host.c_str(), path.c_str()) &&
         WritePrivateProfileString("Server", "IP", m_host.c_str(), path.c_str()) &&
         WritePrivateProfileString("Server", "Port", port.c_str(), path.c_str());
}

void CommunityServerDouble::SetMode(Mode mode) {
  std::lock_guard lock(m_mutex);
  // Leaving the late mode does not send what was held back; that takes a call of ReleaseLate.
  m_mode = mode;
}

void CommunityServerDouble::ReleaseLate() {
  std::vector<std::pair<std::vector<BYTE>, SOCKADDR_IN>> late;
  {
    std::lock_guard lock(m_mutex);
    // The held answers are taken out under the lock and sent after it is released, in the order
    // they were made. Each goes out once, and the mode stays as it is, so later answers may be
    // held again.
    late.swap(m_late);
  }
  for (const auto& [bytes, to] : late) SendNow(bytes, to);
}

std::vector<ServerRequest> CommunityServerDouble::Received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

std::size_t CommunityServerDouble::CountOf(SHORT type) const {
  std::lock_guard lock(m_mutex);
  return static_cast<std::size_t>(
      std::count_if(m_received.begin(), m_received.end(), [type](const ServerRequest& r) { return r.Type() == type; }));
}

bool CommunityServerDouble::WaitForType(SHORT type, std::size_t n, int ms) const {
  // The lock is taken anew for each look, which lets the server thread go on handling requests in
  // between.
  return Eventually([&] { return CountOf(type) >= n; }, ms);
}

void CommunityServerDouble::ClearReceived() {
  std::lock_guard lock(m_mutex);
  m_received.clear();
}

bool CommunityServerDouble::IsOnline(DWORD id) const {
  std::lock_guard lock(m_mutex);
  return OnlineLocked(id) != nullptr;
}

SOCKADDR_IN CommunityServerDouble::AddressOf(DWORD id) const {
  std::lock_guard lock(m_mutex);
  const Player* p = OnlineLocked(id);
  // A player who is not online gives an all-zero address.
  return p ? p->addr : SOCKADDR_IN{};
}

DoubleAccount CommunityServerDouble::Account(DWORD id) const {
  std::lock_guard lock(m_mutex);
  for (const DoubleAccount& a : m_accounts)
    if (a.id == id) return a;
  return {};
}

bool CommunityServerDouble::SendOnlineFriend(DWORD toId, DWORD aboutId) {
  std::vector<BYTE> bytes;
  {
    std::lock_guard lock(m_mutex);
    const Player* about = OnlineLocked(aboutId);
    if (!about) return false;
    // The notice is built under the lock from the player's account and login address, so that
    // player must be online. The block ends before SendBytes, which takes the same lock itself.
    bytes = OnlineFriendLocked(m_accounts[about->account], about->addr);
  }
  return SendBytes(toId, bytes);
}

bool CommunityServerDouble::SendFriendOffline(DWORD toId, DWORD aboutId) {
  // Only the receiver has to be online; the id it is told about is not looked up, so a test can
  // report anyone as gone.
  QEMMSG_UserId m;
  m.type = QEM_LOGIN_LOGOUT;
  m.userId = aboutId;
  return SendBytes(toId, m.Write());
}

bool CommunityServerDouble::SendStatusChange(DWORD toId, DWORD aboutId, LONG state) {
  QEMMSG_FRIEND_StatusChange m;
  m.state = state;
  m.userId = aboutId;
  return SendBytes(toId, m.Write());
}

bool CommunityServerDouble::SendForcedLogout(DWORD toId) {
  QEMMSG_HeaderOnly m;
  m.type = QEM_LOGIN_SELFLOGOUT;
  return SendBytes(toId, m.Write());
}

bool CommunityServerDouble::SendBytes(DWORD toId, const std::vector<BYTE>& bytes) {
  SOCKADDR_IN to;
  {
    std::lock_guard lock(m_mutex);
    const Player* p = OnlineLocked(toId);
    if (!p) return false;
    // The address is copied while the lock is held, since the pointer leads into the online list,
    // which the server thread may change afterwards.
    to = p->addr;
  }
  // Goes out directly and not through Answer, so what a test pushes is neither held back by the
  // late mode nor stopped by the silent one. True means the player was online, not that the
  // datagram arrived.
  SendNow(bytes, to);
  return true;
}

void CommunityServerDouble::SendNow(const std::vector<BYTE>& bytes, const SOCKADDR_IN& to) {
  plat::SendTo(m_socket.Get(), bytes.data(), static_cast<int>(bytes.size()), to);
}

void CommunityServerDouble::Answer(const std::vector<BYTE>& bytes, const SOCKADDR_IN& to) {
  // Reads the mode and may add to the held answers, so the caller must hold the lock; the request
  // handlers do, through Handle.
  if (m_mode == Mode::Late)
    m_late.emplace_back(bytes, to);
  else
    SendNow(bytes, to);
}

// The pointer leads into the account list and is good only while the lock is held and no account
// is added, since adding one can move them all.
DoubleAccount* CommunityServerDouble::FindLocked(DWORD id) {
  for (DoubleAccount& a : m_accounts)
    if (a.id == id) return &a;
  return nullptr;
}

DoubleAccount* CommunityServerDouble::FindLocked(const std::string& name) {
  for (DoubleAccount& a : m_accounts)
    if (a.name == name) return &a;
  return nullptr;
}

// Online players refer to their account by index, which stays right when the list grows and its
// elements move.
const CommunityServerDouble::Player* CommunityServerDouble::OnlineLocked(DWORD id) const {
  for (const Player& p : m_online)
    if (m_accounts[p.account].id == id) return &p;
  return nullptr;
}

std::vector<BYTE> CommunityServerDouble::OnlineFriendLocked(const DoubleAccount& about, const SOCKADDR_IN& addr) const {
  QEMGAMEMSG_LOGIN_OnlineFriend m;
  m.buddy = DoubleBlockOf(about);
  m.addr = addr;
  return m.Write();
}

void CommunityServerDouble::Run() {
  // Room for the largest UDP datagram, so none is cut short.
  std::vector<BYTE> buffer(65536);
  const plat::SocketWatch watch{m_socket.Get(), plat::FD_READ};
  std::vector<plat::SocketReady> ready;
  while (!m_bStop) {
    if (!m_waiter.Wait({&watch, 1}, ready, 0xFFFFFFFF)) return;
    // One wake may stand for several datagrams, so the socket is read until it has no more to give
    // before the thread waits again.
    for (;;) {
      ServerRequest r;
      const int n = plat::RecvFrom(m_socket.Get(), buffer.data(), static_cast<int>(buffer.size()), r.from);
      if (n < 0) break;
      r.bytes.assign(buffer.begin(), buffer.begin() + n);
      r.tick = plat::GetTickCount();
      Handle(r);
    }
  }
}

void CommunityServerDouble::Handle(const ServerRequest& request) {
  // Held from the recording to the end of the handling. A test that sees a request counted can
  // therefore rely on its effects, such as a login, being in place too.
  std::lock_guard lock(m_mutex);
  RecordCall(m_received, request, kMostDoubleRecords);
  // In the silent mode a request changes nothing besides the record: a login, for example, does
  // not put the player online. Messages shorter than a header are recorded and dropped as well.
  if (m_mode == Mode::Silent || request.bytes.size() < static_cast<std::size_t>(QEMMSG_HEADER::kSize)) return;
  const BYTE* p = request.bytes.data();
  const std::size_t len = request.bytes.size();
  switch (request.Type()) {
    case QEM_ACCOUNT_CHECKNAME:
    case QEM_ACCOUNT_CREATE: OnAccountRequest(request); break;
    case QEM_LOGIN_SELFLOGIN: OnLogin(request); break;
    case QEM_LOGIN_LOGOUT: {
      QEMMSG_UserId m;
      if (QEMMSG_UserId::Read(p, len, m)) OnLogout(m.userId);
      break;
    }
    case QEM_LOGIN_CHANGEPASSWORD:
    case QEM_LOGIN_FORGETPASSWORD1:
    case QEM_LOGIN_FORGETPASSWORD2:
    case QEM_LOGIN_FORGETPASSWORD3: OnPasswordRequest(request); break;
    case QEM_LOGIN_SELFINFO: {
      QEMMSG_Profile m;
      if (!QEMMSG_Profile::Read(p, len, m)) break;
      DoubleAccount* a = FindLocked(m.profile.userId);
      // The profile is replaced whole or not at all: a refusal or an unknown id leaves the stored
      // one alone and answers 0x20A, a saved one answers 0x20B.
      const bool saved = m_mode != Mode::Refuse && a != nullptr;
      if (saved) a->profile = m.profile;
      Answer(DoubleResultMessage(QEM_LOGIN_SELFINFO, saved ? 0x20B : 0x20A), request.from);
      break;
    }
    case QEM_LOGIN_GETONLINEFRIEND: OnFriendPage(request); break;
    case QEM_FRIEND_ADD:
    case QEM_FRIEND_DELETE: {
      QEMMSG_FRIEND_Change m;
      DoubleAccount* a = QEMMSG_FRIEND_Change::Read(p, len, m) ? FindLocked(m.userId) : nullptr;
      if (a == nullptr) break;
      // Removing first keeps an id from being listed twice, and adding a friend again moves it to
      // the end: {2, 3} with 2 added becomes {3, 2}. Only the asking player's list changes, and no
      // answer is sent.
      std::erase(a->friends, m.buddy.userId);
      if (m.type == QEM_FRIEND_ADD) a->friends.push_back(m.buddy.userId);
      break;
    }
    case QEM_FRIEND_SEARCHPREV:
    case QEM_FRIEND_SEARCHNEXT: OnSearch(request); break;
    case QEM_FRIEND_USERINFO: {
      QEMMSG_UserId m;
      const DoubleAccount* a = QEMMSG_UserId::Read(p, len, m) ? FindLocked(m.userId) : nullptr;
      if (a == nullptr) break;
      QEMMSG_Profile answer;
      answer.type = QEM_FRIEND_USERINFO;
      // A copy, so the online marker set below goes into the answer and not into the stored
      // profile.
      answer.profile = a->profile;
      // The first marker byte of a profile answer tells whether its owner is logged in.
      answer.profile.marker[0] = OnlineLocked(m.userId) != nullptr ? 1 : 0;
      Answer(answer.Write(), request.from);
      break;
    }
    default: break;  // keep-alives and anything else: recorded only
  }
}

void CommunityServerDouble::OnAccountRequest(const ServerRequest& request) {
  const BYTE* p = request.bytes.data();
  const std::size_t len = request.bytes.size();
  if (request.Type() == QEM_ACCOUNT_CHECKNAME) {
    QEMMSG_ACCOUNT_CheckName m;
    if (!QEMMSG_ACCOUNT_CheckName::Read(p, len, m)) return;
    // In the refusing mode each name counts as taken, whatever the accounts hold.
    const bool taken = m_mode == Mode::Refuse || FindLocked(m.name) != nullptr;
    Answer(DoubleResultMessage(QEM_ACCOUNT_RESULT, taken ? QEM_NAME_TAKEN : QEM_NAME_FREE), request.from);
    return;
  }
  QEMMSG_ACCOUNT_Create m;
  if (!QEMMSG_ACCOUNT_Create::Read(p, len, m)) return;
  if (m_mode == Mode::Refuse || m.name.empty() || FindLocked(m.name) != nullptr) {
    Answer(DoubleResultMessage(QEM_ACCOUNT_RESULT, QEM_NAME_TAKEN), request.from);
    return;
  }
  // One more than the highest id in use, and 1 when there are no accounts: ids 3 and 7 give 8.
  DWORD id = 1;
  for (const DoubleAccount& a : m_accounts) id = std::max(id, a.id + 1);
  DoubleAccount a = MakeAccount(id, m.name, m.password);
  KeepRegistration(m, a);
  a.profile.userId = id;
  std::memcpy(a.profile.name, m.name.data(), std::min(m.name.size(), sizeof(a.profile.name)));
  m_accounts.push_back(std::move(a));
  Answer(DoubleResultMessage(QEM_ACCOUNT_RESULT, QEM_ACCOUNT_CREATED), request.from);
}

void CommunityServerDouble::OnLogin(const ServerRequest& request) {
  QEMMSG_LOGIN_SelfLogin m;
  if (!QEMMSG_LOGIN_SelfLogin::Read(request.bytes.data(), request.bytes.size(), m)) return;
  DoubleAccount* a = FindLocked(m.name);
  QEMMSG_LOGIN_SelfLoginResult answer;
  // A wrong password, an unknown name and the refusing mode all get the same answer, and the
  // online list stays untouched.
  if (m_mode == Mode::Refuse || a == nullptr || a->password != m.password) {
    answer.result = QEM_LOGIN_REFUSED;
    Answer(answer.Write(), request.from);
    return;
  }
  answer.result = QEM_LOGIN_OK;
  answer.profile = a->profile;
  // The result is answered before any notice about friends, so the player's game is sent its own
  // login first; in the late mode both are held in that order.
  Answer(answer.Write(), request.from);
  const std::size_t index = static_cast<std::size_t>(a - m_accounts.data());
  // An account has one online entry at most: a second login replaces the first. Without this,
  // look-ups would go on finding the old address.
  std::erase_if(m_online, [index](const Player& pl) { return pl.account == index; });
  m_online.push_back({index, request.from});
  // Who of the player's friends is online, and to whom the player is a friend.
  for (const Player& other : m_online) {
    const DoubleAccount& o = m_accounts[other.account];
    if (other.account == index) continue;
    // The two directions are checked apart because friend lists need not match: if 1 lists 2 but 2
    // does not list 1, only player 1 gets a notice.
    if (DoubleHasFriend(*a, o.id)) Answer(OnlineFriendLocked(o, other.addr), request.from);
    if (DoubleHasFriend(o, a->id)) Answer(OnlineFriendLocked(*a, request.from), other.addr);
  }
}

void CommunityServerDouble::OnLogout(DWORD id) {
  const std::size_t before = m_online.size();
  std::erase_if(m_online, [&](const Player& pl) { return m_accounts[pl.account].id == id; });
  // Nothing was removed, so the player was not online, as after a repeated logout, and no friend
  // is told.
  if (m_online.size() == before) return;
  QEMMSG_UserId gone;
  gone.type = QEM_LOGIN_LOGOUT;
  gone.userId = id;
  for (const Player& other : m_online)
    if (DoubleHasFriend(m_accounts[other.account], id)) Answer(gone.Write(), other.addr);
}

void CommunityServerDouble::OnPasswordRequest(const ServerRequest& request) {
  const BYTE* p = request.bytes.data();
  const std::size_t len = request.bytes.size();
  const bool refuse = m_mode == Mode::Refuse;
  switch (request.Type()) {
    case QEM_LOGIN_CHANGEPASSWORD: {
      QEMMSG_LOGIN_ChangePassword m;
      if (!QEMMSG_LOGIN_ChangePassword::Read(p, len, m)) return;
      DoubleAccount* a = FindLocked(m.sender.userId);
      // The stored password changes only when the old one matches and the server is not refusing.
      const bool ok = !refuse && a != nullptr && a->password == m.oldPassword;
      if (ok) a->password = m.newPassword;
      Answer(DoubleResultMessage(QEM_LOGIN_CHANGEPASSWORD, ok ? 0x20B : 0x20A), request.from);
      return;
    }
    case QEM_LOGIN_FORGETPASSWORD1: {
      QEMMSG_LOGIN_ForgetPassword1 m;
      if (!QEMMSG_LOGIN_ForgetPassword1::Read(p, len, m)) return;
      const DoubleAccount* a = FindLocked(m.name);
      QEMMSG_LOGIN_ForgetQuestion answer;
      // An unknown name and a refusal are answered too, with the question left as the message was
      // constructed.
      if (a && !refuse) answer.question = a->question;
      Answer(answer.Write(), request.from);
      return;
    }
    case QEM_LOGIN_FORGETPASSWORD2: {
      QEMMSG_LOGIN_ForgetPassword2 m;
      if (!QEMMSG_LOGIN_ForgetPassword2::Read(p, len, m)) return;
      const DoubleAccount* a = FindLocked(m.name);
      // 0x207 stands for an unknown name, even in the refusing mode; a known name gets 0x208 for
      // the right answer and 0x209 for a wrong or refused one.
      const WORD code = a == nullptr ? 0x207 : (!refuse && a->answer == m.answer) ? 0x208 : 0x209;
      Answer(DoubleResultMessage(QEM_LOGIN_FORGETPASSWORD2, code), request.from);
      return;
    }
    case QEM_LOGIN_FORGETPASSWORD3: {
      QEMMSG_LOGIN_ForgetPassword3 m;
      if (!QEMMSG_LOGIN_ForgetPassword3::Read(p, len, m)) return;
      DoubleAccount* a = FindLocked(m.name);
      // The answer is checked again here, as nothing is remembered from the earlier steps; this
      // request can be served without them.
      const bool ok = a != nullptr && !refuse && a->answer == m.answer;
      if (ok) a->password = m.newPassword;
      const WORD code = a == nullptr ? 0x207 : ok ? 0x208 : 0x209;
      Answer(DoubleResultMessage(QEM_LOGIN_FORGETPASSWORD3, code), request.from);
      return;
    }
    default: return;
  }
}

// The player's online friends in the order of the friend list, from the first
// index asked for, 20 at most (and not beyond the last index when one is given).
void CommunityServerDouble::OnFriendPage(const ServerRequest& request) {
  QEMMSG_LOGIN_GetOnlineFriend m;
  if (!QEMMSG_LOGIN_GetOnlineFriend::Read(request.bytes.data(), request.bytes.size(), m)) return;
  const DoubleAccount* a = FindLocked(m.userId);
  if (a == nullptr) return;
  std::vector<QEMMSG_SENDER> online;
  for (DWORD id : a->friends)
    if (const Player* pl = OnlineLocked(id)) online.push_back(DoubleBlockOf(m_accounts[pl->account]));
  QEMMSG_LOGIN_OnlineFriendPage page;
  page.total = static_cast<LONG>(online.size());
  // With 25 friends online, first 10 and a negative last, the page runs from 10 to 25 and holds 15
  // entries. First 0 and last 5 give entries 0 to 4, since the end is exclusive. A first of 30 is
  // pulled back to 25 and the page is empty, but still answered with the total.
  page.first = std::clamp<LONG>(m.first, 0, page.total);
  LONG end = std::min<LONG>(page.total, page.first + QEMMSG_LOGIN_OnlineFriendPage::kMostEntries);
  if (m.last >= 0) end = std::clamp<LONG>(m.last, page.first, end);
  page.friends.assign(online.begin() + page.first, online.begin() + end);
  Answer(page.Write(), request.from);
}

// Online players whose name holds the text (any, for an empty text), by user id:
// the next page after the cursor, or the page before it.
void CommunityServerDouble::OnSearch(const ServerRequest& request) {
  QEMMSG_FRIEND_Search m;
  if (!QEMMSG_FRIEND_Search::Read(request.bytes.data(), request.bytes.size(), m)) return;
  // Pointers into the online list, good here because the lock is held and a search changes
  // nothing. The asking player is found as well when the name fits.
  std::vector<const Player*> found;
  for (const Player& pl : m_online)
    if (m_accounts[pl.account].name.find(m.text) != std::string::npos) found.push_back(&pl);
  // The online list is in login order, while the cursor is a user id, so paging needs this order.
  std::sort(found.begin(), found.end(),
            [this](const Player* x, const Player* y) { return m_accounts[x->account].id < m_accounts[y->account].id; });
  std::vector<const Player*> page;
  const int most = QEMMSG_FRIEND_SearchResult::kEntries;
  if (m.type == QEM_FRIEND_SEARCHNEXT) {
    for (const Player* pl : found)
      if (m_accounts[pl->account].id > m.cursor && static_cast<int>(page.size()) < most) page.push_back(pl);
  } else {
    // Walks down from the highest id to take those nearest below the cursor, and puts each in
    // front so the page still ascends. With three entries to a page, ids 1 to 9 and cursor 8, it
    // takes 7, 6, 5 and yields 5, 6, 7.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
      if (m_accounts[(*it)->account].id < m.cursor && static_cast<int>(page.size()) < most) page.insert(page.begin(), *it);
  }
  QEMMSG_FRIEND_SearchResult result;
  // Counts all matches, not just those on this page.
  result.total = static_cast<DWORD>(found.size());
  for (std::size_t i = 0; i < page.size(); ++i) {
    const DoubleAccount& a = m_accounts[page[i]->account];
    NET_SEARCHENTRY& e = result.entries[i];
    e.userId = a.id;
    std::strncpy(e.name, a.name.c_str(), sizeof(e.name) - 1);
    e.attribute = a.profile.face;
    e.number = a.profile.age;
    e.flag = a.profile.gender;
    e.value = a.profile.reserved2[0];
    e.addr = page[i]->addr;
  }
  Answer(result.Write(), request.from);
}

// ---------------------------------------------------------------------------
// Chat-room server

ChatRoomServerDouble::ChatRoomServerDouble(WORD port, const char* host, int rooms) : m_nRooms(rooms) {
  plat::OwnedSocket s(plat::CreateTcpSocket());
  if (!plat::BindSocket(s.Get(), plat::AddressFromDotted(host), port, true) || !plat::ListenSocket(s.Get(), 8))
    std::abort();
  // Read back after binding, so Port gives the real number even when 0 was asked for. The listener
  // is in place before the thread that waits on it starts.
  m_port = plat::LocalPort(s.Get());
  m_listener = std::move(s);
  m_thread.Start([this] { Run(); });
}

ChatRoomServerDouble::~ChatRoomServerDouble() {
  // The thread waits without a time limit, so the flag comes first and the wake makes it look.
  m_bStop = true;
  m_waiter.Wake();
  m_thread.Join();
}

std::vector<ChatRoomServerDouble::Got> ChatRoomServerDouble::Received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

std::size_t ChatRoomServerDouble::CountOf(SHORT type) const {
  std::lock_guard lock(m_mutex);
  return static_cast<std::size_t>(
      std::count_if(m_received.begin(), m_received.end(), [type](const Got& g) { return g.Type() == type; }));
}

bool ChatRoomServerDouble::WaitForType(SHORT type, std::size_t n, int ms) const {
  return Eventually([&] { return CountOf(type) >= n; }, ms);
}

std::size_t ChatRoomServerDouble::Members() const {
  std::lock_guard lock(m_mutex);
  // A connection counts as a member only once it has entered and been given a key.
  return static_cast<std::size_t>(
      std::count_if(m_members.begin(), m_members.end(), [](const auto& m) { return m->key != 0; }));
}

bool ChatRoomServerDouble::WaitForMembers(std::size_t n, int ms) const {
  return Eventually([&] { return Members() >= n; }, ms);
}

bool ChatRoomServerDouble::SendTo(LONG memberKey, const std::vector<BYTE>& bytes) {
  std::lock_guard lock(m_mutex);
  const Member* m = FindLocked(memberKey);
  if (m == nullptr) return false;
  // A link already shut is skipped in SendLocked and still gives true here; false means only that
  // no member has the key.
  SendLocked(*m, bytes);
  return true;
}

bool ChatRoomServerDouble::FloodUntil(LONG memberKey, const std::vector<BYTE>& record,
                                      const std::function<bool()>& done, int ms) {
  constexpr int kAtATime = 256;
  std::vector<BYTE> burst;
  // The copies go out as one send: a record of 100 bytes makes a burst of 25600.
  for (int i = 0; i < kAtATime; ++i) burst.insert(burst.end(), record.begin(), record.end());
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    // When time is up or the member is gone, the condition gets one last look, as it may have come
    // true meanwhile.
    if (std::chrono::steady_clock::now() >= until || !SendTo(memberKey, burst)) return done();
    // Waits up to 100 ms for the last burst to take effect before sending another, and ends early
    // once the condition holds.
    Eventually(done, 100);
  }
  return true;
}

// Key 0 marks a connection that has not entered, so asking for it finds no one.
ChatRoomServerDouble::Member* ChatRoomServerDouble::FindLocked(LONG key) {
  for (const auto& m : m_members)
    if (m->key == key && key != 0) return m.get();
  return nullptr;
}

// Both the server thread and a test's SendTo come here with the lock held, which keeps their
// messages from mixing on one stream.
void ChatRoomServerDouble::SendLocked(const Member& to, const std::vector<BYTE>& bytes) {
  if (!to.link->IsShut()) plat::SendAll(to.link->Socket(), bytes.data(), static_cast<int>(bytes.size()), m_bStop);
}

void ChatRoomServerDouble::Run() {
  std::vector<std::shared_ptr<Member>> watched;
  std::vector<plat::SocketWatch> watches;
  std::vector<plat::SocketReady> ready;
  while (!m_bStop) {
    {
      std::lock_guard lock(m_mutex);
      // The copied pointers keep the members and their links alive while the thread waits without
      // the lock, and while OnReadable takes members off the real list. The copy is made anew each
      // round, so a connection just accepted is watched from the next one.
      watched = m_members;
    }
    watches.clear();
    watches.push_back({m_listener.Get(), plat::FD_ACCEPT});
    for (const auto& m : watched) watches.push_back({m->link->Socket(), plat::FD_READ | plat::FD_CLOSE});
    if (!m_waiter.Wait(watches, ready, 0xFFFFFFFF)) return;
    for (const plat::SocketReady& r : ready) {
      if (r.events & plat::FD_ACCEPT) {
        Accept();
        continue;
      }
      for (const auto& m : watched)
        if (m->link->Socket() == r.socket) OnReadable(m);
    }
  }
}

void ChatRoomServerDouble::Accept() {
  // Several connections may be waiting behind one event, so it accepts until none is left.
  for (SOCKET s; (s = plat::AcceptSocket(m_listener.Get())) != INVALID_SOCKET;) {
    auto m = std::make_shared<Member>();
    m->link = std::make_shared<CNetLink>(s);
    std::lock_guard lock(m_mutex);
    m_members.push_back(std::move(m));
  }
}

void ChatRoomServerDouble::OnReadable(const std::shared_ptr<Member>& m) {
  if (m->link->IsShut()) return;
  std::vector<NetMessagePtr> messages;
  // Read before the lock is taken. Messages that arrived together with the close are still
  // recorded and routed below before the member is removed.
  const bool open = m->link->ReadAvailable(messages);
  std::lock_guard lock(m_mutex);
  for (const NetMessagePtr& msg : messages) {
    std::vector<BYTE> bytes(msg.get(), msg.get() + NetMsgSize(msg.get()));
    // Recorded with the key the member had on arrival, so its entering message carries key 0.
    RecordCall(m_received, Got{m->key, bytes}, kMostDoubleRecords);
    Route(*m, bytes);
  }
  if (open) return;
  m->link->Shut();
  // Others hear of the departure only if they had been told of the member, that is, if it had
  // entered.
  if (m->key != 0) Leave(*m);
  // The reference belongs to the thread's copy of the list, so the member outlives its removal
  // here.
  std::erase(m_members, m);
}

void ChatRoomServerDouble::Leave(const Member& m) {
  // Reads the member's current room, so on a switch it must run before the room is changed.
  QEMMSG_ROOM_Leave gone;
  gone.memberKey = m.key;
  for (const auto& other : m_members)
    if (other.get() != &m && other->key != 0 && other->room == m.room) SendLocked(*other, gone.Write());
}

// The member's own record first (it learns its key), then the members already in
// the room; they learn of the new one.
void ChatRoomServerDouble::Enter(Member& m, LONG room) {
  m.room = room;
  QEMMSG_ROOM_Enter self;
  self.memberKey = m.key;
  self.room = room;
  self.sender = m.sender;
  self.profile = m.profile;
  // The same bytes serve the member itself and those already in the room. Members still without a
  // key and members of other rooms are passed over.
  const std::vector<BYTE> entered = self.Write();
  SendLocked(m, entered);
  for (const auto& other : m_members) {
    if (other.get() == &m || other->key == 0 || other->room != room) continue;
    QEMMSG_ROOM_AddMember add;
    add.memberKey = other->key;
    add.sender = other->sender;
    add.profile = other->profile;
    SendLocked(m, add.Write());
    SendLocked(*other, entered);
  }
}

void ChatRoomServerDouble::Route(Member& from, const std::vector<BYTE>& msg) {
  const BYTE* p = msg.data();
  const std::size_t len = msg.size();
  const SHORT type = NetMsgType(p);
  if (type == QEM_ROOM_ENTER) {
    QEMMSG_ROOM_Enter m;
    // A second entering message on the same connection is ignored, and the member keeps its key.
    if (!QEMMSG_ROOM_Enter::Read(p, len, m) || from.key != 0) return;
    // Keys count upwards and are not given out again after a member leaves; each member starts in
    // room 0.
    from.key = m_nextKey++;
    from.sender = m.sender;
    from.profile = m.profile;
    Enter(from, 0);
    return;
  }
  if (from.key == 0) return;  // nothing before entering
  switch (type) {
    case QEM_ROOM_TEXT: {
      QEMMSG_ROOM_Text m;
      if (!QEMMSG_ROOM_Text::Read(p, len, m)) return;
      std::vector<BYTE> out = msg;
      // The sender's key is written over bytes 12 to 15, low byte first, whatever the sender put
      // there: key 258 becomes 02 01 00 00. Target -1 reaches everyone in the room, the sender
      // included; another target reaches that member alone, and only in the same room.
      for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<BYTE>(static_cast<DWORD>(from.key) >> (8 * i));
      for (const auto& other : m_members)
        if (other->key != 0 && other->room == from.room && (m.target == -1 || other->key == m.target))
          SendLocked(*other, out);
      return;
    }
    case QEM_ROOM_FIGHTINVITE:
    case QEM_ROOM_TRADEINVITE:
    case QEM_ROOM_FIGHTREFUSE:
    case QEM_ROOM_TRADEREFUSE:
    case QEM_ROOM_FIGHTRECORD:
    case QEM_ROOM_FIGHTRECORDREQUEST: {
      LONG target = 0;
      std::vector<BYTE> out = msg;
      if (!RoomTargetOf(msg, target)) return;
      // The asker's key is filled in from the connection, so the receiver knows whom to answer.
      // The other types are passed on byte for byte.
      if (type == QEM_ROOM_FIGHTRECORDREQUEST) {
        QEMMSG_ROOM_FightRecordRequest m;
        QEMMSG_ROOM_FightRecordRequest::Read(p, len, m);
        m.askerKey = from.key;
        out = m.Write();
      }
      // Looked up by key alone, so the target may be in another room; a key nobody has drops the
      // message without an answer.
      if (const Member* to = FindLocked(target)) SendLocked(*to, out);
      return;
    }
    case QEM_ROOM_SWITCH: {
      QEMMSG_ROOM_Switch m;
      if (!QEMMSG_ROOM_Switch::Read(p, len, m)) return;
      QEMMSG_ROOM_SwitchResult answer;
      answer.room = m.room;
      // With three rooms and the member in room 1, rooms 0 and 2 are granted, while 1, 3 and -1
      // are refused and the member stays where it is.
      answer.result = m.room >= 0 && m.room < m_nRooms && m.room != from.room;
      if (!answer.result) {
        SendLocked(from, answer.Write());
        return;
      }
      // The old room is told first, while the member still counts as being in it. The result goes
      // out next, ahead of the entry and member records of the new room. The key stays the same
      // throughout.
      Leave(from);
      SendLocked(from, answer.Write());
      Enter(from, m.room);
      return;
    }
    default: return;
  }
}

void CommunityServerDouble::SetPassword(DWORD id, const std::string& password) {
  std::lock_guard lock(m_mutex);
  // An unknown id is ignored. A player already online stays so; the new password counts from the
  // next request that checks it.
  if (DoubleAccount* a = FindLocked(id)) a->password = password;
}

}  // namespace nettest

/*
 * Keeps the client's side of a game server session. Init creates the socket that Connect and Send
 * need; Dispatch then takes one answer at a time, checks its size and writes it into the account,
 * the online list, the partner's offer, the shop or the seats. The logged-in marker of the account
 * decides whether Logout sends its request, Reset clears the account and SaveFriends writes.
 * Friend lists and chat stores lie in a folder named by the own id, so the own record must be in
 * place before they are used. FillShop fills the same shop slots from the local tables instead of
 * from an answer.
 */
#include "net/GameServerClient.h"

#include <algorithm>
#include <cstring>

#include "data/ZR5Data.h"
#include "net/GameServerChat.h"
#include "net/NetEventData.h"
#include "net/NetObjects.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Rand.h"
#include "platform/System.h"

using namespace gsbytes;
using U = GAMESERVER_USER;

namespace {

// Answers.
enum : SHORT {
  GS_ENDED = 0x002, GS_LOGGED_IN = 0x200, GS_CONFIRM = 0x202, GS_OWN_RECORD = 0x203, GS_FRIEND_IDS = 0x20A,
  GS_FRIEND_RECORD = 0x20C, GS_ONLINE_ADD = 0x20E, GS_CHAT = 0x301, GS_NOTE = 0x310, GS_TRADE_OFFER = 0x501,
  GS_TRADE_READY = 0x502, GS_TRADE_RESET = 0x503, GS_SHOP = 0x601, GS_SHOP_SOLD = 0x604, GS_EVENT_RECORD = 0x701,
  GS_CARDS = 0x801, GS_ITEMS = 0x802, GS_LISTING = 0x901, GS_ONLINE_UPDATE = 0x902, GS_ONLINE_GONE = 0x903,
  GS_ROOM_USER = 0x904, GS_GROUP = 0x905, GS_ROOM = 0x906, GS_WAITING = 0x907, GS_STATUS = 0x908,
  GS_USER_STATE = 0x909, GS_TRADE_CLEAR = 0x90C, GS_VALUES = 0x90E, GS_ENTER_GROUP = 0x910, GS_SEAT = 0xA01,
  GS_RECORDS = 0xB01, GS_B06 = 0xB06, GS_VALUE_LISTS = 0xB0B, GS_VALUE_LIST5 = 0xB0D, GS_FURTHER = 0xB10
};

// kConfirmed and kStatusB04 are compared with the word at offset 4 of GS_CONFIRM and GS_B06, not
// with a message type. Another value there changes nothing.
constexpr WORD kConfirmed = 0x201;
constexpr WORD kStatusB04 = 0xB04;
constexpr BYTE kStatusWaiting = 2, kStatusReady = 3, kStatusB06 = 7;
// Four bytes of id and eleven of name; the sixteenth byte is not read.
constexpr std::size_t kFriendIdEntry = 16;

// The smallest size of each answer the client reads.
struct AnswerMinimum {
  SHORT type;
  int size;
};
// Sizes include the 4-byte header, so GS_ITEMS is 4 + 12 x 4 = 52. For answers with a list the
// entry covers only the front part, and the handler checks the rest against its count.
constexpr AnswerMinimum kAnswerMinimum[] = {
    {GS_CONFIRM, 6}, {GS_OWN_RECORD, 4 + U::kSize}, {GS_FRIEND_IDS, 6}, {GS_FRIEND_RECORD, 4 + U::kSize},
    {GS_ONLINE_ADD, 4 + U::kSize}, {GS_CHAT, 4 + gschat::OFF_TEXT}, {GS_NOTE, 4 + GAMESERVER_NOTE::kSize},
    {GS_TRADE_OFFER, 4 + GAMESERVER_TRADE::kSize}, {GS_TRADE_READY, 5}, {GS_SHOP, 148}, {GS_SHOP_SOLD, 6},
    {GS_EVENT_RECORD, 4 + CGameServerClient::kEventRecordSize}, {GS_CARDS, 6}, {GS_ITEMS, 52}, {GS_LISTING, 6},
    {GS_ONLINE_UPDATE, 4 + U::kSize}, {GS_ONLINE_GONE, 8}, {GS_ROOM_USER, 4 + U::kSize}, {GS_GROUP, 5},
    {GS_ROOM, 5}, {GS_WAITING, 5}, {GS_STATUS, 5}, {GS_USER_STATE, 11}, {GS_VALUES, 56}, {GS_ENTER_GROUP, 13},
    {GS_SEAT, 8 + U::kSize}, {GS_RECORDS, 4 + CGameServerClient::kRecordsSize}, {GS_B06, 6},
    {GS_VALUE_LISTS, 20}, {GS_VALUE_LIST5, 16}, {GS_FURTHER, 4 + U::kSize}};

// A type without an entry needs its header alone, which suits answers such as GS_ENDED that read
// no body. Dispatch reads at fixed offsets on the strength of this size, so a new answer with a
// body needs an entry.
int MinimumOf(SHORT type) {
  for (const AnswerMinimum& m : kAnswerMinimum)
    if (m.type == type) return m.size;
  return 4;
}

LONG GsLong(const BYTE* p) { return static_cast<LONG>(Get32(p)); }

// The logout request: its header alone.
std::vector<BYTE> LogoutMessage() { return {0x04, 0x02, 4, 0}; }

// A list of 32-bit values, when `count` of them lie inside [at, size).
bool ReadValues(const BYTE* p, int size, long long at, long long count, std::vector<LONG>& out) {
  // A negative count gives an empty list. The sum below is done in 64 bits, so a huge count cannot
  // wrap past the size check, and `out` keeps its old values on failure.
  if (count < 0) count = 0;
  if (at + 4 * count > size) return false;
  out.clear();
  for (long long i = 0; i < count; ++i) out.push_back(GsLong(p + at + 4 * i));
  return true;
}


}  // namespace

// -1 marks an empty item slot, as it does in GS_SHOP_SOLD and FillShop.
CGameServerClient::CGameServerClient() : m_aSeat(kSeats) { std::fill(std::begin(m_anShopItem), std::end(m_anShopItem), -1); }

// Logout queues its request through the socket, so it has to run before the socket is released.
CGameServerClient::~CGameServerClient() {
  if (m_account.m_nLoggedIn > 0) Logout();
  m_pSocket.reset();
}

// Can be called again: an existing socket is kept and only gets the new window, while the emote
// list is read afresh. A missing emote file leaves the list empty and is no failure.
BOOL CGameServerClient::Init(HWND hWnd) {
  m_nState = STATE_LOGGED_OUT;
  m_strProgramDir = plat::ProgramDir() + "\\";
  m_strServerFile = m_strProgramDir + "server.dat";
  if (!m_pSocket) m_pSocket = std::make_unique<CSocketClient>();
  m_pSocket->SetWindow(hWnd);
  m_astrEmote.clear();
  std::vector<std::uint8_t> bytes;
  if (plat::ReadWholeFile(m_strProgramDir + "data\\emote.txt", bytes)) {
    std::string line;
    for (std::uint8_t c : bytes) {
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are kept as empty entries, so an entry's position matches its line in the
        // file: "a\r\n\r\nb" gives "a", "" and "b". The last line is added after the loop when no
        // line feed ends it.
        m_astrEmote.push_back(line);
        line.clear();
      } else {
        line.push_back(static_cast<char>(c));
      }
    }
    if (!line.empty()) m_astrEmote.push_back(line);
  }
  return TRUE;
}

BOOL CGameServerClient::Connect(const char* hostName, const char* dotted, WORD port) {
  return m_pSocket ? m_pSocket->Connect(hostName, dotted, port) : FALSE;
}

BOOL CGameServerClient::Send(const BYTE* pMsg) { return m_pSocket && m_pSocket->Queue(pMsg, FALSE); }

BOOL CGameServerClient::SendBody(SHORT, std::vector<BYTE> msg) { return Send(msg.data()); }

// The request goes out before Reset, which sets the marker to -1. When nobody is logged in, only
// the clearing and the closing remain.
void CGameServerClient::Logout() {
  if (m_account.m_nLoggedIn > 0) SendBody(0x204, LogoutMessage());
  Reset();
  if (m_pSocket) m_pSocket->Close();
}

// Clear(-1) leaves the marker below 1, so a second Reset does not touch the account again. The
// lists and the state are reset in either case.
void CGameServerClient::Reset() {
  if (m_account.m_nLoggedIn > 0) m_account.Clear(-1);
  m_apEventRecord.clear();
  m_aListing.clear();
  m_aOnline.clear();
  m_nState = STATE_LOGGED_OUT;
}

// ---------------------------------------------------------------------------
// Answers

GAMESERVER_USER* CGameServerClient::FindOnline(DWORD id) {
  for (GAMESERVER_USER& u : m_aOnline)
    if (u.Id() == id) return &u;
  return nullptr;
}

// With `append` false a user who is not listed stays unlisted; the own record is passed this way,
// so it refreshes an entry but never creates one.
void CGameServerClient::UpdateOnline(const GAMESERVER_USER& user, bool append) {
  if (GAMESERVER_USER* u = FindOnline(user.Id()))
    *u = user;
  else if (append)
    m_aOnline.push_back(user);
}

// Overwrites the record in place, so pointers to it stay valid. Ids outside the friend list are
// ignored.
void CGameServerClient::ReplaceFriend(const GAMESERVER_USER& user) {
  if (GAMESERVER_USER* f = m_account.FindFriend(user.Id())) *f = user;
}

void CGameServerClient::ResetOwnTrade() { m_account.m_trade.Reset(); }

// Bytes 0-1 hold the type and bytes 2-3 the size including this header. The caller must supply as
// many bytes as the size says. An answer below its minimum is dropped before any state changes.
void CGameServerClient::Dispatch(const BYTE* pMsg) {
  if (pMsg == nullptr) return;
  const SHORT type = static_cast<SHORT>(Get16(pMsg));
  const int size = Get16(pMsg + 2);
  if (size < 4 || size < MinimumOf(type)) return;
  const BYTE* p = pMsg;
  GAMESERVER_USER& own = m_account.m_user;
  GAMESERVER_USER user;
  switch (type) {
    case GS_ENDED: Reset(); break;
    case GS_LOGGED_IN:
      // Clear empties the account, so the own record, friends and cards have to arrive after this
      // answer. The socket's key becomes the marker; without a socket it is 0, which does not
      // count as logged in.
      m_account.Clear(static_cast<SHORT>(m_pSocket ? m_pSocket->GetKey() : 0));
      m_nState = STATE_LOGGED_IN;
      break;
    case GS_CONFIRM:
      if (Get16(p + 4) == kConfirmed) m_nState = STATE_CONFIRMED;
      break;
    case GS_OWN_RECORD:
      own.Read(p + 4);
      if (m_nLookup != kLookupFriends) UpdateOnline(own, false);
      break;
    case GS_FRIEND_IDS: OnFriendIds(p, size); break;
    case GS_FRIEND_RECORD:
      user.Read(p + 4);
      ReplaceFriend(user);
      break;
    case GS_ONLINE_ADD:
      user.Read(p + 4);
      m_aOnline.push_back(user);
      ReplaceFriend(user);
      break;
    case GS_CHAT: OnChat(p + 4, size - 4); break;
    case GS_NOTE:
      m_account.m_aNote.emplace_back();
      std::memcpy(m_account.m_aNote.back().m_ab.data(), p + 4, GAMESERVER_NOTE::kSize);
      break;
    case GS_TRADE_OFFER:
      m_partnerTrade.Read(p + 4);
      // A new offer from the partner drops the partner's ready mark and the own trade flag, so
      // neither carries over from the offer before.
      m_bPartnerReady = 0;
      m_account.m_bTradeFlag = 0;
      break;
    case GS_TRADE_READY: m_bPartnerReady = p[4] != 0; break;
    case GS_TRADE_RESET: ResetOwnTrade(); break;
    case GS_SHOP: OnShop(p); break;
    case GS_SHOP_SOLD:
      // The slot number comes from the message and must be checked before it indexes the arrays.
      // Byte 4 chooses between the card slot (nonzero) and the item slot (0).
      if (p[5] >= kShopSlots) break;
      if (p[4] != 0)
        m_aShopCard[p[5]].Clear();
      else
        m_anShopItem[p[5]] = -1;
      break;
    case GS_EVENT_RECORD: {
      const DWORD id = Get32(p + 4);
      const bool known = std::any_of(m_apEventRecord.begin(), m_apEventRecord.end(),
                                     [&](const auto& r) { return Get32(r->data()) == id; });
      // The first record with an id is kept and a repeat is ignored.
      if (known) break;
      auto record = std::make_unique<std::array<BYTE, kEventRecordSize>>();
      std::memcpy(record->data(), p + 4, kEventRecordSize);
      m_apEventRecord.push_back(std::move(record));
      break;
    }
    case GS_CARDS: {
      const int count = std::max<int>(0, static_cast<SHORT>(Get16(p + 4)));
      // Checked before the old cards are dropped, so a message too short for its count leaves them
      // in place. Three cards need 6 + 3 x 8 = 30 bytes.
      if (6 + static_cast<long long>(count * kCardItemSize) > size) break;
      m_account.m_aCard.clear();
      for (int i = 0; i < count; ++i) m_account.m_aCard.push_back(GetCardItem(p + 6 + kCardItemSize * i));
      break;
    }
    case GS_ITEMS:
      for (int i = 0; i < CGameServerAccount::kItemSlots; ++i) m_account.m_anItem[i] = GsLong(p + 4 + 4 * i);
      break;
    case GS_LISTING: {
      const int count = std::max<int>(0, static_cast<SHORT>(Get16(p + 4)));
      if (6 + static_cast<long long>(count * kListingEntrySize) > size) break;
      m_aListing.assign(static_cast<std::size_t>(count), {});
      for (int i = 0; i < count; ++i) std::memcpy(m_aListing[i].data(), p + 6 + kListingEntrySize * i, kListingEntrySize);
      break;
    }
    case GS_ONLINE_UPDATE:
      user.Read(p + 4);
      UpdateOnline(user, true);
      ReplaceFriend(user);
      break;
    case GS_ONLINE_GONE: {
      const DWORD id = Get32(p + 4);
      // Removes each entry with the id, since GS_ONLINE_ADD appends without looking for one. A
      // friend stays in the friend list with the status byte set to 0.
      std::erase_if(m_aOnline, [&](const GAMESERVER_USER& u) { return u.Id() == id; });
      if (GAMESERVER_USER* f = m_account.FindFriend(id)) f->SetByte(U::OFF_STATUS, 0);
      break;
    }
    case GS_ROOM_USER:
      user.Read(p + 4);
      // The first entry stands for the room and group of the whole list. If the list is from room
      // 3 and a user of room 4 arrives, the list is emptied and starts again with that user.
      if (!m_aOnline.empty() && (m_aOnline.front().Byte(U::OFF_ROOM) != user.Byte(U::OFF_ROOM) ||
                                 m_aOnline.front().Byte(U::OFF_GROUP) != user.Byte(U::OFF_GROUP)))
        m_aOnline.clear();
      UpdateOnline(user, true);
      break;
    case GS_GROUP: own.SetByte(U::OFF_GROUP, p[4]); break;
    case GS_ROOM:
      own.SetByte(U::OFF_ROOM, p[4]);
      own.SetByte(U::OFF_STATUS, kStatusWaiting);
      own.SetByte(U::OFF_WAITING, 0);
      // Copies the whole own record into its list entry, so it has to follow the changes above.
      UpdateOnline(own, false);
      break;
    case GS_WAITING:
      own.SetByte(U::OFF_WAITING, p[4]);
      own.SetByte(U::OFF_READY, 1);
      own.SetByte(U::OFF_STATUS, p[4] != 0 ? kStatusReady : kStatusWaiting);
      break;
    case GS_STATUS: own.SetByte(U::OFF_STATUS, p[4]); break;
    case GS_USER_STATE: {
      const DWORD id = Get32(p + 4);
      // The own user can exist twice, in the online list and as the account's record, and both
      // copies are updated. An id found in neither place changes nothing.
      for (GAMESERVER_USER* u : {FindOnline(id), id == own.Id() ? &own : nullptr}) {
        if (u == nullptr) continue;
        u->SetByte(U::OFF_WAITING, p[8]);
        u->SetByte(U::OFF_READY, p[9]);
        u->SetByte(U::OFF_STATUS, p[10]);
      }
      break;
    }
    case GS_TRADE_CLEAR:
      ResetOwnTrade();
      m_account.m_bTradeFlag = 0;
      m_bPartnerReady = 0;
      break;
    case GS_VALUES: {
      const DWORD id = Get32(p + 4);
      GAMESERVER_USER* u = id == own.Id() ? &own : FindOnline(id);
      // The 48 bytes from offset 28 run from the experience through the attributes and money to
      // the hit points, and end where the profile begins at 76.
      if (u) std::memcpy(u->m_ab.data() + U::OFF_VALUES, p + 8, U::VALUES_SIZE);
      break;
    }
    case GS_ENTER_GROUP: OnEnterGroup(p); break;
    case GS_SEAT: {
      // Both words are signed, so the sum can be negative; the range check drops that as well as
      // seats past the table.
      const int seat = static_cast<SHORT>(Get16(p + 4)) * kSeatsPerGroup + static_cast<SHORT>(Get16(p + 6));
      if (seat >= 0 && seat < kSeats) m_aSeat[static_cast<std::size_t>(seat)].Read(p + 8);
      break;
    }
    case GS_RECORDS: std::memcpy(m_abRecords.data(), p + 4, kRecordsSize); break;
    case GS_B06:
      if (Get16(p + 4) == kStatusB04) own.SetByte(U::OFF_STATUS, kStatusB06);
      break;
    case GS_VALUE_LISTS: OnValueLists(p, size); break;
    case GS_VALUE_LIST5: OnValueList5(p, size); break;
    case GS_FURTHER: m_further.Read(p + 4); break;
    default: break;
  }
}

// Entries start at offset 8, so two friends need 8 + 2 x 16 = 40 bytes. Known friends keep their
// records; a new one gets only id and name, the rest staying zero until GS_FRIEND_RECORD or an
// online answer fills it. The list is then saved.
void CGameServerClient::OnFriendIds(const BYTE* p, int size) {
  const int count = std::max<int>(0, static_cast<SHORT>(Get16(p + 4)));
  if (8 + static_cast<long long>(count * kFriendIdEntry) > size) return;
  for (int i = 0; i < count; ++i) {
    const BYTE* e = p + 8 + kFriendIdEntry * i;
    if (m_account.FindFriend(Get32(e))) continue;
    auto f = std::make_unique<GAMESERVER_USER>();
    f->SetId(Get32(e));
    std::memcpy(f->m_ab.data() + U::OFF_NAME, e + 4, U::NAME_SIZE);
    m_account.m_apFriend.push_back(std::move(f));
  }
  SaveFriends();
}

// Takes the record without the message header and files it under the other party. With own id 5, a
// message from 5 to 9 and one from 9 to 5 both go to 9.msj.
void CGameServerClient::OnChat(const BYTE* p, int size) {
  std::vector<BYTE> record;
  if (!ChatRecordToAnsi(p, static_cast<std::size_t>(size), record)) return;
  const LONG sender = static_cast<LONG>(gschat::Sender(record.data()));
  const LONG receiver = static_cast<LONG>(gschat::Receiver(record.data()));
  // Ids are tested as signed numbers, so 0 and values from 0x80000000 up are dropped.
  if (sender <= 0 || receiver <= 0) return;
  StoreChatMessage(static_cast<DWORD>(sender) == m_account.m_user.Id() ? static_cast<DWORD>(receiver)
                                                                       : static_cast<DWORD>(sender),
                   record);
}

// Four arrays follow each other: item numbers at 4, item prices at 20, cards at 52 and card prices
// at 116. With eight slots they end at 148, the minimum Dispatch has checked. Item numbers are
// read as signed so that -1 survives.
void CGameServerClient::OnShop(const BYTE* p) {
  for (int i = 0; i < kShopSlots; ++i) {
    m_anShopItem[i] = static_cast<SHORT>(Get16(p + 4 + 2 * i));
    m_anShopItemPrice[i] = GsLong(p + 20 + 4 * i);
    m_aShopCard[i] = GetCardItem(p + 52 + kCardItemSize * i);
    m_anShopCardPrice[i] = GsLong(p + 116 + 4 * i);
  }
  for (const CCardItem& card : m_aShopCard) {
    if (card.m_nExp <= 1000) continue;
    // The setting counts only above 1000, so cards up to that experience skip the file read. At
    // 1500, a card with 1500 is not reported but one with 1501 is. Each reported card opens its
    // own message box, which holds up the handler until it is closed.
    const int notify = static_cast<int>(GetPrivateProfileInt("SHOPITEM", "NotifyCardExp", 0, m_strServerFile.c_str()));
    if (notify > 1000 && notify < card.m_nExp)
      MessageBoxA(nullptr, "Good card appeared!", "Congratulation", MB_OK | MB_ICONINFORMATION);
  }
}

void CGameServerClient::OnEnterGroup(const BYTE* p) {
  GAMESERVER_USER& own = m_account.m_user;
  // Event records are dropped when the group changes, so the comparison must come before the new
  // group is stored.
  if (own.Byte(U::OFF_GROUP) != p[4]) m_apEventRecord.clear();
  own.SetByte(U::OFF_GROUP, p[4]);
  own.SetByte(U::OFF_ROOM, p[8]);
  own.SetByte(U::OFF_STATUS, kStatusWaiting);
  own.SetByte(U::OFF_WAITING, 0);
  m_bAllow405 = p[12];
  if (!m_aOnline.empty() &&
      (m_aOnline.front().Byte(U::OFF_ROOM) != p[8] || m_aOnline.front().Byte(U::OFF_GROUP) != p[4]))
    m_aOnline.clear();
  UpdateOnline(own, false);
}

// Four counts stand at offsets 4 to 16 and the values follow from 20. Counts 2, 0, 1, 0 put the
// lists at 20, 28, 28 and 32. The lists are read into locals first, so one that does not fit
// leaves the stored four unchanged.
void CGameServerClient::OnValueLists(const BYTE* p, int size) {
  long long at = 20;
  std::vector<LONG> lists[4];
  for (int i = 0; i < 4; ++i) {
    const long long count = std::max<LONG>(0, GsLong(p + 4 + 4 * i));
    if (!ReadValues(p, size, at, count, lists[i])) return;
    at += 4 * count;
  }
  for (int i = 0; i < 4; ++i) m_anValueList[i] = std::move(lists[i]);
}

// The list is read first; if it does not fit, both values and the old list stay as they were.
void CGameServerClient::OnValueList5(const BYTE* p, int size) {
  std::vector<LONG> list;
  if (!ReadValues(p, size, 16, GsLong(p + 12), list)) return;
  m_nValueA = GsLong(p + 4);
  m_nValueB = GsLong(p + 8);
  m_anValueList[4] = std::move(list);
}

// ---------------------------------------------------------------------------
// The friend list and the chat stores

std::string CGameServerClient::UserFolder() const {
  return m_strProgramDir + "user\\" + std::to_string(m_account.m_user.Id());
}

// Does nothing and reports success when not logged in. The file is the records back to back
// without a header, so three friends take 3 x 324 = 972 bytes.
bool CGameServerClient::SaveFriends() {
  if (m_account.m_nLoggedIn <= 0) return true;
  plat::CreateFolder(m_strProgramDir + "user");
  plat::CreateFolder(UserFolder());
  std::vector<std::uint8_t> bytes(m_account.m_apFriend.size() * U::kSize);
  for (std::size_t i = 0; i < m_account.m_apFriend.size(); ++i) m_account.m_apFriend[i]->Write(bytes.data() + i * U::kSize);
  return plat::WriteFileAtomic(UserFolder() + "\\friend.lst", bytes);
}

// The first message creates the store, whose header needs the partner's name from the online list
// or else the friend list. With no store yet and a partner in neither, it returns false and
// nothing is written. Later messages need no name and are appended.
bool CGameServerClient::StoreChatMessage(DWORD partner, const std::vector<BYTE>& record) {
  plat::CreateFolder(m_strProgramDir + "user");
  plat::CreateFolder(UserFolder());
  const std::string path = UserFolder() + "\\" + std::to_string(partner) + ".msj";
  if (!plat::FileExists(path)) {
    const GAMESERVER_USER* who = FindOnline(partner);
    if (who == nullptr) who = m_account.FindFriend(partner);
    if (who == nullptr) return false;
    std::vector<std::uint8_t> bytes(gschat::STORE_HEADER);
    std::memcpy(bytes.data(), who->m_ab.data() + U::OFF_NAME, gschat::STORE_HEADER);
    bytes.insert(bytes.end(), record.begin(), record.end());
    return plat::WriteFileAtomic(path, bytes);
  }
  CFile file;
  // Without truncation the earlier records survive. The new one must start exactly at the end,
  // because ParseChatStore finds each record from the length of the one before.
  if (!file.Open(path.c_str(), CFile::modeWrite | CFile::modeNoTruncate | CFile::typeBinary)) return false;
  try {
    file.SeekToEnd();
    file.Write(record.data(), static_cast<UINT>(record.size()));  // one whole record
    file.Close();
  } catch (const CFileException&) {
    return false;
  }
  return true;
}

// False stands for an unreadable file as well as for a damaged store; in the second case the
// outputs still hold the records before the damage.
bool CGameServerClient::ReadChatStore(DWORD partner, std::string* text, std::vector<std::vector<BYTE>>* records) {
  std::vector<std::uint8_t> bytes;
  const std::string path = m_strProgramDir + "User\\" + std::to_string(m_account.m_user.Id()) + "\\" +
                           std::to_string(partner) + ".msj";
  if (!plat::ReadWholeFile(path, bytes)) return false;
  return ParseChatStore(bytes, text, records);
}

CNetEvent* CGameServerClient::GetEvent(LONG id) { return g_pNetEventData ? g_pNetEventData->GetEvent(id) : nullptr; }

// ---------------------------------------------------------------------------
// The local card shop

void CGameServerClient::FillShop() {
  plat::srand(plat::GetTickCount());
  const auto rnd = [] { return plat::rand(); };
  const auto& items = g_ZR5Data.m_apUint;
  // The loop below draws until an item qualifies, so it would never end if none did. This test
  // leaves the slots at -1 and price 0 instead; anyCard does the same for the cards.
  const bool anyItem = std::any_of(items.begin(), items.end(),
                                   [](const auto& u) { return !IsItemBarred(*u) && u->m_nPrice > 0; });
  for (int i = 0; i < kShopSlots; ++i) {
    m_anShopItem[i] = -1;
    m_anShopItemPrice[i] = 0;
    while (anyItem) {
      const int n = rnd() % static_cast<int>(items.size());
      if (IsItemBarred(*items[static_cast<std::size_t>(n)]) || items[static_cast<std::size_t>(n)]->m_nPrice <= 0) continue;
      m_anShopItem[i] = static_cast<SHORT>(n);
      m_anShopItemPrice[i] = items[static_cast<std::size_t>(n)]->m_nPrice;
      break;
    }
  }
  const auto& cards = g_ZR5Data.m_apCardInfor;
  const auto shopCard = [](const CCardInfor& c) { return c.m_nKind != 3 && !IsCardBarred(c); };
  const bool anyCard = std::any_of(cards.begin(), cards.end(), [&](const auto& c) { return shopCard(*c); });
  for (int i = 0; i < kShopSlots; ++i) {
    // Starts at 0 to 199, and the factors add up because r is tested three times: below 20 it is
    // times 5, below 10 times 20, below 5 times 40 to 100. With 150 and r = 7 the result is 150 x
    // 5 x 4 = 3000; the highest possible is 19900.
    int value = rnd() % 200;
    const int r = rnd() % 1000;
    if (r < 20) value *= 5;
    if (r < 10) value *= 4;
    if (r < 5) value *= 2 + rnd() % 4;
    m_aShopCard[i].Clear();
    m_anShopCardPrice[i] = 0;
    while (anyCard) {
      const int n = rnd() % static_cast<int>(cards.size());
      if (!shopCard(*cards[static_cast<std::size_t>(n)])) continue;
      m_aShopCard[i].Set(n, value, 0, 0);
      // The price is worked out from the card, so the slot must be set first.
      m_anShopCardPrice[i] = GetCardTradeValue(m_aShopCard[i], false);
      break;
    }
  }
}

// The game-server client's requests and the local rules they check first.
#include <algorithm>
#include <cstring>

#include "data/ZR5Data.h"
#include "net/GameServerChat.h"
#include "net/GameServerClient.h"
#include "net/NetEventData.h"
#include "net/NetObjects.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

using namespace gsbytes;

namespace {

using GsUser = GAMESERVER_USER;

// Every request here starts with this header: the type at offset 0, the whole size (header
// included) at offset 2, the fields from offset 4. The buffer is zeroed first, so bytes a request
// does not write, such as padding and the rest of text fields, go out as 0. The size must fit 16
// bits. The type is given once more to SendBody, and the two must agree.
std::vector<BYTE> RequestMessage(SHORT type, std::size_t size) {
  std::vector<BYTE> m(size, 0);
  Put16(m.data(), static_cast<WORD>(type));
  Put16(m.data() + 2, static_cast<WORD>(size));
  return m;
}

// An 8-byte message. A negative value keeps its bit pattern: -1 goes out as FF FF FF FF.
std::vector<BYTE> RequestWithLong(SHORT type, LONG value) {
  std::vector<BYTE> m = RequestMessage(type, 8);
  Put32(m.data() + 4, static_cast<DWORD>(value));
  return m;
}

std::vector<BYTE> RequestWithTwoLongs(SHORT type, DWORD a, LONG b) {
  std::vector<BYTE> m = RequestMessage(type, 12);
  Put32(m.data() + 4, a);
  Put32(m.data() + 8, static_cast<DWORD>(b));
  return m;
}

// The size is 6 although one byte is set: byte 5 stays 0, and SendWaiting uses it for its second
// value.
std::vector<BYTE> RequestWithByte(SHORT type, BYTE value) {
  std::vector<BYTE> m = RequestMessage(type, 6);
  m[4] = value;
  return m;
}

std::vector<BYTE> RequestWithCard(SHORT type, const CCardItem& card) {
  std::vector<BYTE> m = RequestMessage(type, 12);
  PutCardItem(m.data() + 4, card);
  return m;
}

LONG GsMoney(const GsUser& u) { return u.Long(GsUser::OFF_MONEY); }
void SetGsMoney(GsUser& u, long long money) { u.SetLong(GsUser::OFF_MONEY, static_cast<LONG>(money)); }

// Leaves m_bFlag out of the comparison, so MarkCards can find a held card whose mark differs from
// the one asked for. SellCard and UpgradeCard compare with the card's own operator== instead.
bool SameCardAndExp(const CCardItem& a, const CCardItem& b) { return a.m_nCardIndex == b.m_nCardIndex && a.m_nExp == b.m_nExp; }

// The first record's user id and text (the seven 32-byte records of answer 0xB01).
constexpr std::size_t kFirstRecordUser = 20, kFirstRecordText = 9;

}  // namespace

BOOL CGameServerClient::RequestLogin(const std::string& name, const std::string* second) {
  const std::string other = second ? *second : std::string();
  // The name needs 4 to 10 characters; the second text may be empty and has 10 at most. Both
  // fields are 11 bytes, which leaves one spare behind the longest text.
  if (name.size() < 4 || name.size() > 10 || other.size() >= 11) return FALSE;
  std::vector<BYTE> m = RequestMessage(0x205, 26);
  // The second text comes first in the message, at offset 4, and the name follows at 15; 4 + 11 +
  // 11 gives the 26 bytes.
  PutText(m.data() + 4, 11, other);
  PutText(m.data() + 15, 11, name);
  return SendBody(0x205, std::move(m));
}

BOOL CGameServerClient::SendProfile(const BYTE* profile200) {
  std::vector<BYTE> m = RequestMessage(0x206, 204);
  std::memcpy(m.data() + 4, profile200, GsUser::PROFILE_SIZE);
  // The own record takes the new profile only once the message is queued, so a failed send leaves
  // the old one in place.
  if (!SendBody(0x206, std::move(m))) return FALSE;
  std::memcpy(m_account.m_user.m_ab.data() + GsUser::OFF_PROFILE, profile200, GsUser::PROFILE_SIZE);
  return TRUE;
}

BOOL CGameServerClient::SendShortText(const std::string& text) {
  if (text.size() >= 20) return FALSE;
  std::vector<BYTE> m = RequestMessage(0x208, 24);
  PutText(m.data() + 4, 20, text);
  return SendBody(0x208, std::move(m));
}

BOOL CGameServerClient::RequestFriends() { return SendBody(0x20A, RequestMessage(0x20A, 4)); }

// Adding needs a user who is in m_aOnline, is not the player and is not yet a friend, because the
// new friend entry is a copy of the online record. Removing has no such check: an id that is no
// friend is still sent, and the local list stays as it is. The list changes only after the message
// is queued.
BOOL CGameServerClient::ChangeFriend(DWORD id, bool add) {
  const GsUser* online = FindOnline(id);
  if (add && (id == m_account.m_user.Id() || m_account.FindFriend(id) || online == nullptr)) return FALSE;
  std::vector<BYTE> m = RequestMessage(0x20B, 12);
  Put32(m.data() + 4, id);
  m[8] = add ? 1 : 0;
  if (!SendBody(0x20B, std::move(m))) return FALSE;
  if (add)
    m_account.m_apFriend.push_back(std::make_unique<GsUser>(*online));
  else
    std::erase_if(m_account.m_apFriend, [&](const auto& f) { return f->Id() == id; });
  return TRUE;
}

BOOL CGameServerClient::RequestFriendRecord(DWORD id) {
  std::vector<BYTE> m = RequestMessage(0x20C, 8);
  Put32(m.data() + 4, id);
  return SendBody(0x20C, std::move(m));
}

BOOL CGameServerClient::RequestOnlineUsers(const std::string& text) {
  // Cleared before sending, so the old list is gone even when the request cannot be queued.
  // Pointers from FindOnline do not survive this call.
  m_aOnline.clear();
  std::vector<BYTE> m = RequestMessage(0x20D, 16);
  PutText(m.data() + 4, 12, text);
  return SendBody(0x20D, std::move(m));
}

BOOL CGameServerClient::SendChat(DWORD receiver, const std::string* receiverName, const std::string& text) {
  const GsUser& own = m_account.m_user;
  if (receiver == own.Id()) return TRUE;  // nothing to send to oneself
  std::string name;
  if (receiverName) {
    name = *receiverName;
  } else {
    // Without a given name, m_nLookup decides which list is searched: the friends when it is
    // kLookupFriends, else the online users. A receiver missing from that list gets the fallback
    // name, even if the other list has it.
    const GsUser* who = m_nLookup == kLookupFriends ? m_account.FindFriend(receiver) : FindOnline(receiver);
    name = who ? who->Name() : plat::Utf8ToAnsi("大家");  // "everybody"
  }
  // The record is built in ANSI and converted as a whole; the message size comes from the
  // converted record, whose length can differ.
  const std::vector<BYTE> wide = ChatRecordToWide(MakeChatRecord(own.Id(), receiver, own.Name(), &name, text));
  std::vector<BYTE> m = RequestMessage(0x301, 4 + wide.size());
  std::copy(wide.begin(), wide.end(), m.begin() + 4);
  return SendBody(0x301, std::move(m));
}

// Builds a complete note in a local record and sends it as it is; m_account.m_aNote is not
// touched. The receiver's name is looked up among the friends only, so another receiver goes out
// as "Unknown".
BOOL CGameServerClient::SendNote(DWORD receiver, const std::string& text) {
  const GsUser& own = m_account.m_user;
  const GsUser* f = m_account.FindFriend(receiver);
  GAMESERVER_NOTE note;
  BYTE* n = note.m_ab.data();
  Put32(n, own.Id());
  Put32(n + GAMESERVER_NOTE::OFF_RECEIVER, receiver);
  PutText(n + GAMESERVER_NOTE::OFF_AUTHOR_NAME, GsUser::NAME_SIZE, own.Name());
  PutText(n + GAMESERVER_NOTE::OFF_RECEIVER_NAME, GsUser::NAME_SIZE, f ? f->Name() : std::string("Unknown"));
  PutText(n + GAMESERVER_NOTE::OFF_TEXT, GAMESERVER_NOTE::TEXT_SIZE, text);
  // The time is this machine's tick count, not a calendar time. Together with the author it is the
  // key by which DeleteNotes and SetNoteState find a note.
  Put32(n + GAMESERVER_NOTE::OFF_TIME, plat::GetTickCount());
  std::vector<BYTE> m = RequestMessage(0x310, 312);
  std::copy(note.m_ab.begin(), note.m_ab.end(), m.begin() + 4);
  return SendBody(0x310, std::move(m));
}

// Removes all notes, or those matching both author and time, once the request is queued. With all
// set, author and time are still sent but play no part in the local removal.
BOOL CGameServerClient::DeleteNotes(bool all, DWORD author, DWORD time) {
  std::vector<BYTE> m = RequestMessage(0x311, 16);
  // The flag takes one byte; 5 to 7 stay 0 so that the author starts at offset 8.
  m[4] = all ? 1 : 0;
  Put32(m.data() + 8, author);
  Put32(m.data() + 12, time);
  if (!SendBody(0x311, std::move(m))) return FALSE;
  std::erase_if(m_account.m_aNote,
                [&](const GAMESERVER_NOTE& n) { return all || (n.Author() == author && n.Time() == time); });
  return TRUE;
}

BOOL CGameServerClient::SetNoteState(DWORD author, DWORD time, LONG state) {
  std::vector<BYTE> m = RequestMessage(0x312, 16);
  Put32(m.data() + 4, author);
  Put32(m.data() + 8, time);
  Put32(m.data() + 12, static_cast<DWORD>(state));
  if (!SendBody(0x312, std::move(m))) return FALSE;
  // Goes on after a match, so notes sharing author and time all get the state. No match is no
  // failure: the request has been sent and the result is TRUE.
  for (GAMESERVER_NOTE& n : m_account.m_aNote)
    if (n.Author() == author && n.Time() == time) n.SetState(state);
  return TRUE;
}

BOOL CGameServerClient::SendData(const BYTE* data, int len) {
  if (len < 0 || len > 30000) return FALSE;  // the message must fit a frame
  // One byte more than header and data: a 0 always follows the data, and an empty request is 5
  // bytes long.
  std::vector<BYTE> m = RequestMessage(0x401, static_cast<std::size_t>(len) + 5);
  if (len > 0) std::memcpy(m.data() + 4, data, static_cast<std::size_t>(len));
  return SendBody(0x401, std::move(m));
}

BOOL CGameServerClient::SendValue403(LONG value) {
  return SendBody(0x403, RequestWithTwoLongs(0x403, m_account.m_user.Id(), value));
}

BOOL CGameServerClient::SendByte404(BYTE value) {
  // Set before sending, and kept even when SendBody fails.
  m_account.m_user.SetByte(GsUser::OFF_REQUEST404, value);
  return SendBody(0x404, RequestWithByte(0x404, value));
}

BOOL CGameServerClient::SendValue405(LONG value) {
  if (!m_bAllow405) return FALSE;
  return SendBody(0x405, RequestWithTwoLongs(0x405, m_account.m_user.Id(), value));
}

// Replaces the own offer and clears both flags, so a readiness the partner gave for an earlier
// offer does not carry over to this one. This local state is set before sending and stays when the
// send fails.
BOOL CGameServerClient::OfferTrade(const GAMESERVER_TRADE& offer) {
  GAMESERVER_TRADE& own = m_account.m_trade;
  own = offer;
  // With 500 in the account, an offer of 800 becomes 500 and one of -20 becomes 0. The inner max
  // keeps the upper bound from falling below 0, which std::clamp does not allow.
  own.m_nMoney = std::clamp<LONG>(own.m_nMoney, 0, std::max<LONG>(0, GsMoney(m_account.m_user)));
  m_account.m_bTradeFlag = 0;
  m_bPartnerReady = 0;
  std::vector<BYTE> m = RequestMessage(0x501, 80);
  own.Write(m.data() + 4);
  return SendBody(0x501, std::move(m));
}

BOOL CGameServerClient::SendTradeReady(BYTE ready) { return SendBody(0x502, RequestWithByte(0x502, ready)); }

BOOL CGameServerClient::CancelTrade() {
  std::vector<BYTE> m = RequestMessage(0x503, 6);
  // The body carries 0x501, the message type that OfferTrade sends.
  Put16(m.data() + 4, 0x501);
  return SendBody(0x503, std::move(m));
}

// ---------------------------------------------------------------------------
// Shop, items and cards

BOOL CGameServerClient::BuyShopItem(int slot) {
  // The item table must be loaded: it gives the price, and an empty one would make the remainder
  // below a division by zero.
  const auto& items = g_ZR5Data.m_apUint;
  if (slot < 0 || slot >= kShopSlots || m_anShopItem[slot] < 0 || items.empty()) return FALSE;
  // Shop numbers may exceed the table and wrap around: with 40 items, 83 means item 3. The server
  // is sent the unreduced number, while the account keeps the reduced one.
  const int item = m_anShopItem[slot] % static_cast<int>(items.size());
  const long long price = items[static_cast<std::size_t>(item)]->m_nPrice;
  GsUser& own = m_account.m_user;
  // An item slot holding -1 is free; the first one takes the purchase, and without one nothing is
  // bought.
  LONG* empty = std::find(std::begin(m_account.m_anItem), std::end(m_account.m_anItem), -1);
  if (GsMoney(own) < price || empty == std::end(m_account.m_anItem)) return FALSE;
  if (!SendBody(0x602, RequestWithLong(0x602, m_anShopItem[slot]))) return FALSE;
  *empty = item;
  SetGsMoney(own, GsMoney(own) - price);
  // A negative number marks the shop slot as sold, so a second purchase from it fails at the first
  // check.
  m_anShopItem[slot] = -1;
  return TRUE;
}

BOOL CGameServerClient::BuyShopCard(int slot) {
  const std::size_t cards = g_ZR5Data.m_apCardInfor.size();
  if (slot < 0 || slot >= kShopSlots || m_aShopCard[slot].m_nCardIndex < 0 || cards == 0) return FALSE;
  CCardItem card = m_aShopCard[slot];
  // Wraps the index into the card table as BuyShopItem does for items. Only this local copy is
  // changed and later added to the account; the message carries the shop's card as it stands.
  card.m_nCardIndex = static_cast<SHORT>(card.m_nCardIndex % static_cast<int>(cards));
  // The bought card starts unmarked, otherwise SellCard would refuse it.
  card.m_bFlag = 0;
  const long long value = GetCardTradeValue(card, false);
  GsUser& own = m_account.m_user;
  if (GsMoney(own) < value) return FALSE;
  if (!SendBody(0x603, RequestWithCard(0x603, m_aShopCard[slot]))) return FALSE;
  m_account.m_aCard.push_back(card);
  SetGsMoney(own, GsMoney(own) - value);
  m_aShopCard[slot].Clear();
  return TRUE;
}

BOOL CGameServerClient::UseItem(int slot) {
  if (slot < 0) return FALSE;
  LONG& held = m_account.m_anItem[slot % CGameServerAccount::kItemSlots];
  const CUnitInfor* item = GameServerItem(held);
  if (item == nullptr || IsItemBarred(*item)) return FALSE;
  if (!SendBody(0x605, RequestWithLong(0x605, slot))) return FALSE;
  GsUser& own = m_account.m_user;
  const long long maxHp = own.Long(GsUser::OFF_MAXHP);
  // A percentage is taken from the maximum, not from the current HP: with a maximum of 800, 25
  // percent restores 200. At 700 HP the sum of 900 is then cut to 800. The sums are made in long
  // long so that they cannot overflow a LONG before the cut.
  const long long restore = IsItemRestorePercent(*item) ? maxHp * ItemRestoreValue(*item) / 100 : ItemRestoreValue(*item);
  own.SetLong(GsUser::OFF_HP, static_cast<LONG>(std::min(static_cast<long long>(own.Long(GsUser::OFF_HP)) + restore, maxHp)));
  held = -1;
  return TRUE;
}

BOOL CGameServerClient::SellCard(const CCardItem& card) {
  auto& held = m_account.m_aCard;
  const auto it = std::find(held.begin(), held.end(), card);
  // A card marked through MarkCards (flag 1 or 2) cannot be sold until its mark is cleared. The
  // card must also equal a held one by operator==.
  if (card.m_bFlag != 0 || it == held.end()) return FALSE;
  if (!SendBody(0x606, RequestWithCard(0x606, card))) return FALSE;
  GsUser& own = m_account.m_user;
  // The value is taken before the erase: card may refer to an element of m_aCard, and erasing
  // first would leave the reference on another card or past the end.
  SetGsMoney(own, static_cast<long long>(GsMoney(own)) + GetCardTradeValue(card, true));
  held.erase(it);
  return TRUE;
}

BOOL CGameServerClient::SellItem(int slot) {
  if (slot < 0 || slot >= CGameServerAccount::kItemSlots) return FALSE;
  const CUnitInfor* item = GameServerItem(m_account.m_anItem[slot]);
  if (item == nullptr) return FALSE;
  if (!SendBody(0x608, RequestWithLong(0x608, slot))) return FALSE;
  GsUser& own = m_account.m_user;
  // Pays back the full m_nPrice, the amount BuyShopItem charges.
  SetGsMoney(own, static_cast<long long>(GsMoney(own)) + item->m_nPrice);
  m_account.m_anItem[slot] = -1;
  return TRUE;
}

BOOL CGameServerClient::RequestEvents() { return SendBody(0x701, RequestMessage(0x701, 4)); }

// Gives exactly the 30 listed cards their marks and clears the mark of the other held cards. Cards
// are matched by index and experience. The new marks are made on a copy, which replaces the held
// list only after the message is queued, so no failure leaves the account half marked.
BOOL CGameServerClient::MarkCards(const CCardItem (&cards)[30]) {
  std::vector<CCardItem>& held = m_account.m_aCard;
  bool unchanged = true;
  for (const CCardItem& c : cards) {
    if (std::none_of(held.begin(), held.end(), [&](const CCardItem& h) { return SameCardAndExp(h, c); })) return FALSE;
    unchanged = unchanged && std::any_of(held.begin(), held.end(),
                                         [&](const CCardItem& h) { return SameCardAndExp(h, c) && h.m_bFlag == c.m_bFlag; });
  }
  if (unchanged) return TRUE;  // the marks are as they are: nothing to send
  std::vector<CCardItem> marked = held;
  for (CCardItem& h : marked) h.m_bFlag = 0;
  for (const CCardItem& c : cards) {
    // A mark of 0 must be refused here because the search below takes 0 to mean "not yet used":
    // such an entry would leave its card free to be matched again.
    if (c.m_bFlag != 1 && c.m_bFlag != 2) return FALSE;
    const auto free = std::find_if(marked.begin(), marked.end(),
                                   [&](const CCardItem& h) { return SameCardAndExp(h, c) && h.m_bFlag == 0; });
    // Each entry uses up one held card. If the player holds one copy and the list names it twice,
    // the first entry takes it and the second ends here.
    if (free == marked.end()) return FALSE;
    free->m_bFlag = c.m_bFlag;
  }
  // 244 is the 4-byte header and 30 cards of 8 bytes. They go out in the caller's order, not in
  // that of the held list.
  std::vector<BYTE> m = RequestMessage(0x803, 244);
  for (int i = 0; i < 30; ++i) PutCardItem(m.data() + 4 + kCardItemSize * i, cards[i]);
  if (!SendBody(0x803, std::move(m))) return FALSE;
  held = std::move(marked);
  return TRUE;
}

BOOL CGameServerClient::UpgradeCard(const CCardItem& card) {
  // m_nExp is a signed 16-bit field read as unsigned: a stored -25536 counts as 40000 experience.
  // The card qualifies only when one more than its level is a stage level, so with a stage at 10
  // the level function must give 9.
  const int level = GetCardLevelForExp(static_cast<WORD>(card.m_nExp)) + 1;
  if (level != g_nCardStage1Level && level != g_nCardStage2Level) return FALSE;
  const auto it = std::find(m_account.m_aCard.begin(), m_account.m_aCard.end(), card);
  if (it == m_account.m_aCard.end()) return FALSE;
  if (!SendBody(0x805, RequestWithCard(0x805, card))) return FALSE;
  // The experience is set to the stage's value, not added to, and is stored back in the same 16
  // bits.
  it->m_nExp = static_cast<SHORT>(level == g_nCardStage1Level ? g_nCardStage1Exp : g_nCardStage2Exp);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Groups, rooms and the rest

BOOL CGameServerClient::SendGroup(BYTE group) { return SendBody(0x905, RequestWithByte(0x905, group)); }

BOOL CGameServerClient::SendRoom(BYTE room) {
  // Clearing the waiting byte also lets Request90D pass again. Both bytes change before the send
  // and stay changed if it fails.
  m_account.m_user.SetByte(GsUser::OFF_WAITING, 0);
  m_account.m_user.SetByte(GsUser::OFF_STATUS, 2);
  return SendBody(0x906, RequestWithByte(0x906, room));
}

BOOL CGameServerClient::SendWaiting(BYTE a, BYTE b) {
  std::vector<BYTE> m = RequestWithByte(0x907, a);
  m[5] = b;
  return SendBody(0x907, std::move(m));
}

BOOL CGameServerClient::SendStatus(BYTE status) { return SendBody(0x908, RequestWithByte(0x908, status)); }

BOOL CGameServerClient::SendValue90A(LONG value) {
  return SendBody(0x90A, RequestWithTwoLongs(0x90A, m_account.m_user.Id(), value));
}

BOOL CGameServerClient::SendValue90B(LONG value) {
  return SendBody(0x90B, RequestWithTwoLongs(0x90B, m_account.m_user.Id(), value));
}

BOOL CGameServerClient::Request90D() {
  if (m_account.m_user.Byte(GsUser::OFF_WAITING) != 0) return FALSE;
  return SendBody(0x90D, RequestMessage(0x90D, 4));
}

BOOL CGameServerClient::SendValueB04(LONG value) {
  // A negative value while the first record carries the player's id clears bytes 9 to 23 of it,
  // the text and the id behind it. RequestB07 compares the same id, so it then refuses a player
  // whose id is not 0.
  if (value < 0 && Get32(m_abRecords.data() + kFirstRecordUser) == m_account.m_user.Id()) {
    std::fill(m_abRecords.begin() + kFirstRecordText, m_abRecords.begin() + kFirstRecordUser + 4, BYTE{0});
  }
  return SendBody(0xB04, RequestWithLong(0xB04, value));
}

BOOL CGameServerClient::RequestB07() {
  if (Get32(m_abRecords.data() + kFirstRecordUser) != m_account.m_user.Id()) return FALSE;
  return SendBody(0xB07, RequestMessage(0xB07, 4));
}

BOOL CGameServerClient::RunEvent(LONG id, LONG choice) {
  if (!SendBody(0xB09, RequestWithTwoLongs(0xB09, static_cast<DWORD>(id), choice))) return FALSE;
  // The event is applied to the local account only once the request is queued. Without event data
  // this step is skipped and the result is still TRUE.
  if (g_pNetEventData) g_pNetEventData->RunEvent(id, &m_account, choice);
  return TRUE;
}

BOOL CGameServerClient::SendValueB0A(LONG value) { return SendBody(0xB0A, RequestWithLong(0xB0A, value)); }

BOOL CGameServerClient::SendRecords(const std::vector<std::array<BYTE, 8>>& records) {
  // 4000 records make 8 + 8 * 4000 = 32008 bytes. An empty list is sent too, as 8 bytes with a
  // count of 0.
  if (records.size() > 4000) return FALSE;  // the message must fit a frame
  std::vector<BYTE> m = RequestMessage(0xB0F, 8 * records.size() + 8);
  Put32(m.data() + 4, static_cast<DWORD>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) std::copy(records[i].begin(), records[i].end(), m.begin() + 8 + 8 * i);
  return SendBody(0xB0F, std::move(m));
}

/*
 * Keeps one player's account in memory and moves its parts to and from fixed byte layouts. The
 * user record stays a raw block whose fields are reached by offset, while cards, item slots,
 * friends and states sit beside it. Item slots use -1 for empty, and adding or removing items
 * works by swapping that value with an item number. ApplyTrade settles the account's own offer in
 * m_trade against the partner's. LoadFriends needs the user record filled first, since its path is
 * built from the user's id.
 */
#include "net/GameServerAccount.h"

#include <algorithm>
#include <cstring>

#include "data/ZR5Data.h"
#include "platform/Files.h"

namespace gsbytes {

std::string GetText(const BYTE* p, std::size_t n) {
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

// At least one zero ends the field, so an 8-byte field holds 7 characters and longer text is cut.
void PutText(BYTE* p, std::size_t n, const std::string& text) {
  std::memset(p, 0, n);
  if (n > 0) std::memcpy(p, text.data(), std::min(text.size(), n - 1));
}

CCardItem GetCardItem(const BYTE* p) {
  CCardItem item;
  item.Set(static_cast<SHORT>(Get16(p)), static_cast<SHORT>(Get16(p + 2)), static_cast<SHORT>(Get16(p + 4)), p[6]);
  return item;
}

void PutCardItem(BYTE* p, const CCardItem& item) {
  Put16(p, static_cast<WORD>(item.m_nCardIndex));
  Put16(p + 2, static_cast<WORD>(item.m_nExp));
  Put16(p + 4, static_cast<WORD>(item.m_nCount));
  p[6] = item.m_bFlag;
  p[7] = 0;
}

}  // namespace gsbytes

using namespace gsbytes;

void GAMESERVER_USER::Read(const BYTE* p) { std::memcpy(m_ab.data(), p, kSize); }
void GAMESERVER_USER::Write(BYTE* p) const { std::memcpy(p, m_ab.data(), kSize); }

void GAMESERVER_TRADE::Reset() {
  for (CCardItem& c : m_aCard) c.Clear();
  std::fill(std::begin(m_anItem), std::end(m_anItem), -1);
  m_nMoney = 0;
}

void GAMESERVER_TRADE::Read(const BYTE* p) {
  for (int i = 0; i < 6; ++i) m_aCard[i] = GetCardItem(p + kCardItemSize * i);
  // Six 8-byte cards fill bytes 0 to 47, the item numbers 48 to 71 and the money 72 to 75; Write
  // must keep the same places.
  for (int i = 0; i < 6; ++i) m_anItem[i] = static_cast<LONG>(Get32(p + 48 + 4 * i));
  m_nMoney = static_cast<LONG>(Get32(p + 72));
}

void GAMESERVER_TRADE::Write(BYTE* p) const {
  for (int i = 0; i < 6; ++i) PutCardItem(p + kCardItemSize * i, m_aCard[i]);
  for (int i = 0; i < 6; ++i) Put32(p + 48 + 4 * i, static_cast<DWORD>(m_anItem[i]));
  Put32(p + 72, static_cast<DWORD>(m_nMoney));
}

// ---------------------------------------------------------------------------

const CUnitInfor* GameServerItem(int item) {
  if (item < 0 || static_cast<std::size_t>(item) >= g_ZR5Data.m_apUint.size()) return nullptr;
  return g_ZR5Data.m_apUint[static_cast<std::size_t>(item)].get();
}

const CCardInfor* GameServerCard(int card) {
  return InCardTable(card) ? g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(card)].get() : nullptr;
}

bool IsItemBarred(const CUnitInfor& item) { return !item.m_bFlag; }
// The opposite sense to the item flag: a set flag bars a card, a clear one bars an item.
bool IsCardBarred(const CCardInfor& card) { return card.m_bFlag1; }
int ItemRestoreValue(const CUnitInfor& item) { return item.m_nValue3; }
bool IsItemRestorePercent(const CUnitInfor& item) { return item.m_nValue4 == 1; }

int GameServerCardExp(int level) { return level <= 0 ? 0 : GetCardExpForLevel(level - 1); }

// ---------------------------------------------------------------------------

CGameServerAccount::CGameServerAccount() {
  std::fill(std::begin(m_anItem), std::end(m_anItem), -1);
  Clear(0);
}

// Leaves m_anItem and m_aState alone, so the constructor has to empty the item slots itself.
void CGameServerAccount::Clear(SHORT marker) {
  m_user.Zero();
  m_apFriend.clear();
  m_aCard.clear();
  m_trade.Reset();
  m_nLoggedIn = marker;
}

void CGameServerAccount::SetState(LONG key, LONG value) {
  for (auto& s : m_aState)
    if (s.first == key) {
      s.second = value;
      return;
    }
  m_aState.emplace_back(key, value);
}

void CGameServerAccount::AddAttributes(int a1, int a2, int a3, int a4) {
  const int add[4] = {a1, a2, a3, a4};
  for (int i = 0; i < 4; ++i) m_user.SetAttribute(i, static_cast<SHORT>(m_user.Attribute(i) + add[i]));
}

void CGameServerAccount::AddMoneyAndExperience(int money, int exp) {
  using U = GAMESERVER_USER;
  m_user.SetLong(U::OFF_MONEY, static_cast<LONG>(static_cast<DWORD>(m_user.Long(U::OFF_MONEY)) + static_cast<DWORD>(money)));
  m_user.SetLong(U::OFF_EXP, static_cast<LONG>(static_cast<DWORD>(m_user.Long(U::OFF_EXP)) + static_cast<DWORD>(exp)));
}

void CGameServerAccount::AddHitPoints(int points, int maximum) {
  using U = GAMESERVER_USER;
  // maximum is a change, not the new limit. With a limit of 120, 90 points held, points 50 and
  // maximum -40, the limit becomes 100, not 80, and the 140 points are cut to 100. A loss stops at
  // 1.
  const long long maxHp = std::max<long long>(100, static_cast<long long>(m_user.Long(U::OFF_MAXHP)) + maximum);
  const long long hp = std::clamp<long long>(static_cast<long long>(m_user.Long(U::OFF_HP)) + points, 1, maxHp);
  m_user.SetLong(U::OFF_MAXHP, static_cast<LONG>(std::min<long long>(maxHp, 0x7FFFFFFF)));
  m_user.SetLong(U::OFF_HP, static_cast<LONG>(std::min<long long>(hp, 0x7FFFFFFF)));
}

bool CGameServerAccount::AddItems(int item, int n) {
  if (GameServerItem(item) == nullptr || n == 0) return false;
  // Adding turns empty slots into the item, taking away turns them back. Counting first makes it
  // all or nothing: 2 more need two slots at -1.
  const int want = n > 0 ? -1 : item;  // the slots that change
  const int count = n > 0 ? n : -n;
  if (CountItems(want) < count) return false;
  const int to = n > 0 ? item : -1;
  for (int i = 0, done = 0; i < kItemSlots && done < count; ++i)
    if (m_anItem[i] == want) {
      m_anItem[i] = to;
      ++done;
    }
  return true;
}

int CGameServerAccount::CountItems(int value) const {
  return static_cast<int>(std::count(std::begin(m_anItem), std::end(m_anItem), value));
}

bool CGameServerAccount::AddCards(int card, int level, int n) {
  if (!InCardTable(card) || n == 0) return false;
  const int exp = GameServerCardExp(level);
  if (n > 0) {
    if (static_cast<long long>(m_aCard.size()) + n > kMostCards) return false;
    CCardItem item;
    // New cards carry flag 1, so the removal below and a CountCards for this card pass over them.
    item.Set(card, exp, 0, 1);
    m_aCard.insert(m_aCard.end(), static_cast<std::size_t>(n), item);
    return true;
  }
  const long long want = -static_cast<long long>(n);
  const auto unmarked = std::count_if(m_aCard.begin(), m_aCard.end(),
                                      [&](const CCardItem& c) { return c.m_nCardIndex == card && c.m_bFlag == 0; });
  // One copy has to stay: of 3 unmarked cards 2 can go, but a request for 3 is refused.
  if (unmarked <= want) return false;
  long long removed = 0;
  // Runs from the end, so the last in the list go first and an erase does not shift the cards
  // still to be looked at.
  for (std::size_t i = m_aCard.size(); i-- > 0 && removed < want;) {
    const CCardItem& c = m_aCard[i];
    if (c.m_nCardIndex == card && c.m_bFlag == 0 && static_cast<WORD>(c.m_nExp) >= exp) {
      m_aCard.erase(m_aCard.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
    }
  }
  return true;
}

int CGameServerAccount::CountCards(int card, int level) const {
  // A negative card asks for the number of cards beyond 30: 42 cards give 12, and 20 give -10.
  if (card < 0) return static_cast<int>(m_aCard.size()) - 30;
  const int exp = GameServerCardExp(level);
  return static_cast<int>(std::count_if(m_aCard.begin(), m_aCard.end(), [&](const CCardItem& c) {
    // The experience is read as unsigned: 40000 is held as -25536 and would otherwise fail the
    // test.
    return c.m_nCardIndex == card && c.m_bFlag == 0 && static_cast<WORD>(c.m_nExp) >= exp;
  }));
}

// What is offered leaves before what is received comes in, so slots freed by the account's own
// items can take the partner's. Money of 500 with 200 offered and 50 received ends at 350.
void CGameServerAccount::ApplyTrade(const GAMESERVER_TRADE& partner) {
  using U = GAMESERVER_USER;
  m_user.SetLong(U::OFF_MONEY, static_cast<LONG>(static_cast<DWORD>(m_user.Long(U::OFF_MONEY)) -
                                                 static_cast<DWORD>(m_trade.m_nMoney) +
                                                 static_cast<DWORD>(partner.m_nMoney)));
  for (const CCardItem& offered : m_trade.m_aCard) {
    if (offered.m_nCardIndex < 0) continue;
    const auto it = std::find(m_aCard.begin(), m_aCard.end(), offered);
    if (it != m_aCard.end()) m_aCard.erase(it);
  }
  for (LONG offered : m_trade.m_anItem) {
    if (offered < 0) continue;
    LONG* slot = std::find(std::begin(m_anItem), std::end(m_anItem), offered);
    if (slot != std::end(m_anItem)) *slot = -1;
  }
  for (const CCardItem& got : partner.m_aCard)
    if (got.m_nCardIndex >= 0) m_aCard.push_back(got);
  for (LONG got : partner.m_anItem) {
    if (got < 0) continue;
    LONG* slot = std::find(std::begin(m_anItem), std::end(m_anItem), -1);
    if (slot != std::end(m_anItem)) *slot = got;  // lost without an empty slot
  }
}

// Records are held by pointer, so the result survives a growing list; it dies with Clear or
// LoadFriends.
GAMESERVER_USER* CGameServerAccount::FindFriend(DWORD id) {
  for (auto& f : m_apFriend)
    if (f->Id() == id) return f.get();
  return nullptr;
}

void CGameServerAccount::LoadFriends(const std::string& programDir) {
  m_apFriend.clear();
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(programDir + "user\\" + std::to_string(m_user.Id()) + "\\friend.lst", bytes)) {
    plat::CreateFolder(programDir + "user");
    return;
  }
  for (const GAMESERVER_USER& f : ParseFriendList(bytes)) m_apFriend.push_back(std::make_unique<GAMESERVER_USER>(f));
}

std::vector<GAMESERVER_USER> ParseFriendList(const std::vector<std::uint8_t>& bytes) {
  std::vector<GAMESERVER_USER> out;
  // A rest shorter than a record is dropped. at never passes the size, so the subtraction cannot
  // wrap below zero.
  for (std::size_t at = 0; bytes.size() - at >= GAMESERVER_USER::kSize; at += GAMESERVER_USER::kSize) {
    out.emplace_back();
    out.back().Read(bytes.data() + at);
  }
  return out;
}

bool IsCodePairAllowed(int a, int b) {
  // Row a lists its partners, and each pair stands in both rows, such as 7 in row 3 and 3 in row
  // 7. A change has to be made in both, or the answer would depend on the order of a and b.
  static const std::vector<int> kAllowedPairs[17] = {
      {1}, {0, 2, 6}, {1, 3}, {2, 5, 7}, {5, 8}, {3, 4}, {1, 9, 10}, {3, 10, 11, 12}, {4, 13},
      {6}, {6, 7, 15}, {7, 16}, {7, 16}, {8}, {15}, {10, 14}, {11, 12}};
  if (a < 0 || a >= 17) return false;
  const auto& row = kAllowedPairs[a];
  return std::find(row.begin(), row.end(), b) != row.end();
}

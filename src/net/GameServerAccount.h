// The game server's records and the player's online account: the 324-byte public
// user record GAMESERVER_USER that the server sends for every user (and that the
// friend list file holds), the trade offer, the mailbox note, and CGameServerAccount
// with the rules the online event data hands its results out through.
//
// Records are kept as their bytes with accessors at the fields' offsets, so the
// parts the client does not interpret travel back unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/CardData.h"
#include "platform/WinTypes.h"

namespace gsbytes {
inline WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
inline DWORD Get32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
inline void Put16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
// A zero-terminated text in a field of n bytes (up to its terminator or the field's end).
std::string GetText(const BYTE* p, std::size_t n);
// The text cut to n - 1 bytes and zero-filled to n.
void PutText(BYTE* p, std::size_t n, const std::string& text);
// A card item as it travels: 16-bit index, experience and count, flag byte, a spare byte.
constexpr std::size_t kCardItemSize = 8;
CCardItem GetCardItem(const BYTE* p);
void PutCardItem(BYTE* p, const CCardItem& item);
}  // namespace gsbytes

struct GAMESERVER_USER {
  static constexpr std::size_t kSize = 324;
  enum : std::size_t {
    OFF_NAME = 4, NAME_SIZE = 11, OFF_EXP = 28, OFF_ATTR = 32, OFF_MONEY = 40, OFF_MAXHP = 44, OFF_HP = 48,
    OFF_VALUES = 28, VALUES_SIZE = 48, OFF_PROFILE = 76, PROFILE_SIZE = 200, OFF_CODE3 = 140,
    OFF_STATUS = 316, OFF_ROOM = 317, OFF_WAITING = 319, OFF_READY = 320, OFF_GROUP = 322, OFF_REQUEST404 = 323
  };

  DWORD Id() const { return gsbytes::Get32(m_ab.data()); }
  void SetId(DWORD id) { gsbytes::Put32(m_ab.data(), id); }
  std::string Name() const { return gsbytes::GetText(m_ab.data() + OFF_NAME, NAME_SIZE); }
  void SetName(const std::string& name) { gsbytes::PutText(m_ab.data() + OFF_NAME, NAME_SIZE, name); }
  LONG Long(std::size_t at) const { return static_cast<LONG>(gsbytes::Get32(m_ab.data() + at)); }
  void SetLong(std::size_t at, LONG v) { gsbytes::Put32(m_ab.data() + at, static_cast<DWORD>(v)); }
  SHORT Attribute(int i) const { return static_cast<SHORT>(gsbytes::Get16(m_ab.data() + OFF_ATTR + 2 * i)); }
  void SetAttribute(int i, SHORT v) { gsbytes::Put16(m_ab.data() + OFF_ATTR + 2 * i, static_cast<WORD>(v)); }
  BYTE Byte(std::size_t at) const { return m_ab[at]; }
  void SetByte(std::size_t at, BYTE v) { m_ab[at] = v; }

  void Read(const BYTE* p);
  void Write(BYTE* p) const;
  void Zero() { m_ab.fill(0); }
  bool operator==(const GAMESERVER_USER&) const = default;

  std::array<BYTE, kSize> m_ab{};
};

// The trade offer (the layout of request 0x501): six cards, six item numbers, money.
struct GAMESERVER_TRADE {
  static constexpr std::size_t kSize = 76;
  void Reset();
  void Read(const BYTE* p);
  void Write(BYTE* p) const;
  CCardItem m_aCard[6];
  LONG m_anItem[6] = {-1, -1, -1, -1, -1, -1};
  LONG m_nMoney = 0;
};

// A mailbox note: author id, receiver id, both names, text, state, time stamp.
struct GAMESERVER_NOTE {
  static constexpr std::size_t kSize = 308;
  enum : std::size_t { OFF_RECEIVER = 4, OFF_AUTHOR_NAME = 8, OFF_RECEIVER_NAME = 19, OFF_TEXT = 50, TEXT_SIZE = 250,
                       OFF_STATE = 300, OFF_TIME = 304 };
  DWORD Author() const { return gsbytes::Get32(m_ab.data()); }
  DWORD Time() const { return gsbytes::Get32(m_ab.data() + OFF_TIME); }
  void SetState(LONG state) { gsbytes::Put32(m_ab.data() + OFF_STATE, static_cast<DWORD>(state)); }
  LONG State() const { return static_cast<LONG>(gsbytes::Get32(m_ab.data() + OFF_STATE)); }
  std::array<BYTE, kSize> m_ab{};
};

class CGameServerAccount {
 public:
  static constexpr int kItemSlots = 12;
  // The card list travels with a signed 16-bit count: an account holds no more.
  static constexpr long long kMostCards = 32767;

  CGameServerAccount();  // empty slots, marker 0

  // Zeroes the own record, drops the friends and the cards, resets the trade offer
  // and sets the logged-in marker.
  void Clear(SHORT marker);
  // Replaces the value of the state with that key, or appends it.
  void SetState(LONG key, LONG value);
  void AddAttributes(int a1, int a2, int a3, int a4);
  void AddMoneyAndExperience(int money, int exp);
  // The maximum stays at least 100, the hit points between 1 and the maximum.
  void AddHitPoints(int points, int maximum);
  // n above 0 fills the first n empty slots (all or nothing); n below 0 empties the
  // first -n slots holding the item (all or nothing); false for 0 or an unknown item.
  bool AddItems(int item, int n);
  // Slots holding the value (-1: the empty slots).
  int CountItems(int value) const;
  // n above 0 appends n copies at the level; n below 0 removes up to -n unmarked
  // copies of at least the level's experience, newest first, when more than -n
  // unmarked copies are held. False for 0, an unknown card, or more cards than an
  // account can hold.
  bool AddCards(int card, int level, int n);
  // The cards minus 30 for a card below 0; else the unmarked copies of the card of at
  // least the level's experience.
  int CountCards(int card, int level) const;
  // Gives what the own offer names and takes what the partner's names.
  void ApplyTrade(const GAMESERVER_TRADE& partner);

  GAMESERVER_USER* FindFriend(DWORD id);
  // Reads the friend list file of the own id under the program folder (its path
  // ending in a backslash); a missing list makes the folder "user" and reads nothing.
  void LoadFriends(const std::string& programDir);

  GAMESERVER_USER m_user;
  std::vector<std::unique_ptr<GAMESERVER_USER>> m_apFriend;
  std::vector<CCardItem> m_aCard;
  LONG m_anItem[kItemSlots];
  std::vector<std::pair<LONG, LONG>> m_aState;  // key, value
  std::vector<GAMESERVER_NOTE> m_aNote;
  GAMESERVER_TRADE m_trade;
  BYTE m_bTradeFlag = 0;
  SHORT m_nLoggedIn = 0;  // above 0 while logged in
};

// The experience at which a card of the game-server account stands at a level: that
// of the level below it under the card rule, 0 for level 0 or below.
int GameServerCardExp(int level);
// The friend records a friend list file holds: 324 bytes each; a partial last record
// ends the list.
std::vector<GAMESERVER_USER> ParseFriendList(const std::vector<std::uint8_t>& bytes);
// The code pairs the game server allows.
bool IsCodePairAllowed(int a, int b);

// What the game server's rules read of the item and card tables.
class CUnitInfor;
class CCardInfor;
const CUnitInfor* GameServerItem(int item);  // null outside the item table
const CCardInfor* GameServerCard(int card);  // null outside the card table
// An item kept out of the shop and from use (its flag cleared).
bool IsItemBarred(const CUnitInfor& item);
// A card kept out of the shop (its first flag set).
bool IsCardBarred(const CCardInfor& card);
// The hit points an item restores, and whether they are a percentage of the maximum.
int ItemRestoreValue(const CUnitInfor& item);
bool IsItemRestorePercent(const CUnitInfor& item);

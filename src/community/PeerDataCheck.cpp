/*
 * Turns raw bytes from another player into structures the game can use, or refuses them with a
 * reason. The readers parse into a local object, test each value against fixed limits or the
 * loaded game tables, and fill the caller's output only when all tests have passed. The tables
 * must therefore be loaded before a check runs. Refusals go through one helper that stores the
 * reason and returns false, and the caller decides whether to log it.
 */
#include "community/PeerDataCheck.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/CardData.h"
#include "data/MainNpcData.h"
#include "data/RoleCalcData.h"
#include "data/TableRecords.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"

namespace {

constexpr int kPeerMostAttribute = 9999;
constexpr int kPeerMostHP = 9999;
constexpr int kPeerMostWorkLevel = 5;
// An exclusive limit, unlike the three above: slot 29 passes and slot 30 is refused.
constexpr int kPeerSlotLimit = 30;

// Returns false so that a check can store its reason and leave in one statement; a null `why`
// simply drops the text.
bool PeerFail(std::string* why, const std::string& what) {
  if (why) *why = what;
  return false;
}

bool PeerInRange(int value, int low, int high) { return value >= low && value <= high; }

// The sign is tested first because a negative number cast to size_t would become a very large one.
bool PeerWorkKnown(int work) { return work >= 0 && static_cast<std::size_t>(work) < g_ZR5Data.m_apWork.size(); }

}  // namespace

bool CheckPeerPlayerRecord(const NET_PLAYERRECORD& bytes, NetFightData& out, std::string* why) {
  NetFightData r;
  if (!r.Read(bytes.data(), bytes.size())) return PeerFail(why, "short record");
  if (!PeerWorkKnown(r.m_nWork)) return PeerFail(why, "work " + std::to_string(r.m_nWork));
  if (!PeerInRange(r.m_nWorkLevel, 0, kPeerMostWorkLevel)) return PeerFail(why, "work level");
  if (r.m_nExp < 0) return PeerFail(why, "experience");
  // The maximum is tested before it serves as the upper bound of the current value: with a maximum
  // of 120, a current value of 121 is refused and 0 is accepted.
  if (!PeerInRange(r.m_nMaxHP, 0, kPeerMostHP) || !PeerInRange(r.m_nCurHP, 0, r.m_nMaxHP))
    return PeerFail(why, "hit points");
  for (int v : {r.m_nReputation, r.m_nIntelligence, r.m_nStamina, r.m_nCharm})
    if (!PeerInRange(v, 0, kPeerMostAttribute)) return PeerFail(why, "attribute");
  if (!PeerInRange(r.m_nMoney, 0, kPeerMostMoney)) return PeerFail(why, "money");
  const std::size_t skills = g_ZR5Data.m_apWorkSkill.size();
  // The index of a skill not marked present is ignored, so it may hold any value.
  for (const NetFightData::Skill& s : r.m_aSkill)
    if (s.m_byPresent && s.m_byIndex >= skills) return PeerFail(why, "skill " + std::to_string(s.m_byIndex));
  for (BYTE slot : r.m_abySlot)
    if (slot >= kPeerSlotLimit) return PeerFail(why, "fight slot");
  for (const NetFightData::Card& c : r.m_aCard)
    if (c.m_nIndex != 0 && !InCardTable(c.m_nIndex)) return PeerFail(why, "card " + std::to_string(c.m_nIndex));
  out = r;
  return true;
}

// Zero entries are skipped, so a record without cards passes. Cards are matched by index alone.
bool CheckPeerRecordCards(const NetFightData& record, const CRoleCalcData& player, std::string* why) {
  for (const NetFightData::Card& c : record.m_aCard) {
    if (c.m_nIndex == 0) continue;
    const bool own = std::any_of(player.m_aCard.begin(), player.m_aCard.end(),
                                 [&c](const CCardCalcData& card) { return card.GetCardIndex() == c.m_nIndex; });
    if (!own) return PeerFail(why, "card " + std::to_string(c.m_nIndex) + " is not the player's");
  }
  return true;
}

bool IsTradableCard(int index) {
  // The index must be known to lie in the table before SetCard looks it up to find the kind.
  if (!InCardTable(index)) return false;
  CCardCalcData card;
  card.SetCard(index, 0);
  const int kind = card.GetKind();
  return kind >= 1 && kind <= 3;
}

bool ReadPeerGoods(const BYTE* msg, std::size_t len, QEMGAMEMSG_TRADE_Goods& out, std::string* why) {
  QEMGAMEMSG_TRADE_Goods goods;
  if (!QEMGAMEMSG_TRADE_Goods::Read(msg, len, goods)) return PeerFail(why, "short message");
  if (!PeerInRange(goods.amount, 0, kPeerMostMoney)) return PeerFail(why, "amount " + std::to_string(goods.amount));
  for (const TRADE_GOOD& g : goods.goods)
    if (g.card != -1 && !IsTradableCard(g.card)) return PeerFail(why, "card " + std::to_string(g.card));
  out = goods;
  return true;
}

void LogRefusedPeerData(const char* what, const std::string& why) {
  WriteRunLogLimited(what, std::string(what) + ": " + why);
}

NET_PLAYERRECORD OwnPlayerRecord() {
  NetFightData own;
  g_MainNpc.InitNetDate(own);
  const auto bytes = own.Write();
  NET_PLAYERRECORD record{};
  std::memcpy(record.data(), bytes.data(), record.size());
  return record;
}

// Checks of what another player sends before the game uses it: the 316-byte
// player record of a fight request or a fight's end, the goods of a trade and the
// ready and confirm flags. A refused piece is logged by the caller's run-log line.
#pragma once

#include <string>

#include "data/NetFightData.h"
#include "net/NetMessages.h"

class CRoleCalcData;

// The highest amount of money a trade may offer (the player's money cap).
constexpr LONG kPeerMostMoney = 9999999;

// Reads the record and checks its values: the work in the work table with a level
// of 0 to 5, experience, attributes and hit points within the game's limits (the
// current hit points not above the most), present skills in the skill table,
// every card 0 (no card) or in the card table, fight slots below 30. False (with
// what was wrong in `why`) when any fails.
bool CheckPeerPlayerRecord(const NET_PLAYERRECORD& bytes, NetFightData& out, std::string* why = nullptr);
// Also: every card of the record is one the player has (the record sent back at a
// fight's end describes the player's own cards).
bool CheckPeerRecordCards(const NetFightData& record, const CRoleCalcData& player, std::string* why = nullptr);

// A card a trade may carry: a card of the table of a kind the goods list offers
// (1 monster, 2 magic, 3 special).
bool IsTradableCard(int index);
// Reads a 0x501 and checks it: each card -1 or tradable, the amount 0 to 9999999.
bool ReadPeerGoods(const BYTE* msg, std::size_t len, QEMGAMEMSG_TRADE_Goods& out, std::string* why = nullptr);
// The run-log line for a refused piece ("<what>: <why>"). The other player can send
// them as fast as it likes: `what`, one of the code's own texts, is the line's kind
// for WriteRunLogLimited.
void LogRefusedPeerData(const char* what, const std::string& why);
// The player's own record as it goes to the other side of a fight request: the
// record of the player as it stands now.
NET_PLAYERRECORD OwnPlayerRecord();
// A ready or confirm value: 1 counts as 1, anything else as 0.
inline int PeerFlag(BYTE value) { return value == 1 ? 1 : 0; }

// The check of another player's 316-byte player record (a fight request's, a
// fight end's): any bytes are read field by field and either refused or found
// within the game's limits, with every card in the table; the second check holds
// the record's cards against a player's own.
#include <cstring>
#include <functional>

#include "FuzzSeeds.h"
#include "community/PeerDataCheck.h"
#include "data/MainNpcData.h"
#include "data/NetFightData.h"
#include "data/TableRecords.h"
#include "data/ZR5Data.h"

namespace {

void PeerRecordTables() {
  static const bool filled = [] {
    for (int i = 0; i < 12; ++i) {
      auto card = std::make_unique<CCardInfor>();
      card->m_nKind = i % 4;
      g_ZR5Data.m_apCardInfor.push_back(std::move(card));
    }
    for (int i = 0; i < 4; ++i) g_ZR5Data.m_apWork.push_back(std::make_unique<CWorkInfor>());
    return true;
  }();
  (void)filled;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  NetFightData r;
  r.m_nMaxHP = 80;
  r.m_nCurHP = 60;
  r.m_nMoney = 500;
  r.m_aCard[0].m_nIndex = 3;
  r.m_aCard[1].m_nIndex = 7;
  r.m_aCard[1].m_dwExp = 0x00020011;
  r.m_aSkill[0] = {1, 1, 0, 2};
  std::vector<std::vector<std::uint8_t>> seeds;
  const auto add = [&](const NetFightData& d) {
    const auto bytes = d.Write();
    seeds.emplace_back(bytes.begin(), bytes.end());
  };
  add(r);
  // Every field at its bound (the last work and card, the last slot), then each one past
  // it (the skill table is empty: a skill present is one past it).
  NetFightData most;
  most.m_nWork = 3;
  most.m_nWorkLevel = 5;
  most.m_nMaxHP = most.m_nCurHP = 9999;
  most.m_nReputation = most.m_nIntelligence = most.m_nStamina = most.m_nCharm = 9999;
  most.m_nMoney = kPeerMostMoney;
  std::memset(most.m_szName, 'n', NetFightData::NAME_BYTES - 1);
  for (NetFightData::Skill& skill : most.m_aSkill) skill = {0, 0, 1, 5};
  for (BYTE& slot : most.m_abySlot) slot = 29;
  for (NetFightData::Card& card : most.m_aCard) card.m_nIndex = 11;
  add(most);
  const std::vector<std::function<void(NetFightData&)>> past = {
      [](NetFightData& d) { d.m_nWork = 4; },
      [](NetFightData& d) { d.m_nWorkLevel = 6; },
      [](NetFightData& d) { d.m_nMaxHP = 10000; },
      [](NetFightData& d) { d.m_nCurHP = 10000; },
      [](NetFightData& d) { d.m_nCharm = 10000; },
      [](NetFightData& d) { d.m_nMoney = kPeerMostMoney + 1; },
      [](NetFightData& d) { d.m_aSkill[NetFightData::SKILLS - 1].m_byPresent = 1; },
      [](NetFightData& d) { d.m_abySlot[NetFightData::SLOTS - 1] = 30; },
      [](NetFightData& d) { d.m_aCard[NetFightData::CARDS - 1].m_nIndex = 12; },
  };
  for (const auto& change : past) {
    NetFightData d = most;
    change(d);
    add(d);
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PeerRecordTables();
  NET_PLAYERRECORD record{};
  if (size > 0) std::memcpy(record.data(), data, std::min(size, record.size()));
  NetFightData checked;
  std::string why;
  if (CheckPeerPlayerRecord(record, checked, &why)) {
    CRoleCalcData player;
    CCardCalcData card;
    card.SetCard(3, 1);
    player.m_aCard.push_back(card);
    CheckPeerRecordCards(checked, player, &why);
  }
  return 0;
}

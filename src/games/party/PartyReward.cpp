#include "games/party/PartyReward.h"

#include <cstddef>
#include <string>

#include "data/CardData.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"
#include "screens/character/common/PlayPropertyAnimation.h"

namespace {

constexpr int kPartyPrizeMoney = 10000;
// Draws of a card that may fail before the prize goes without one.
constexpr int kPartyPrizeCardDraws = 1000;
constexpr int kPartyPrizeLevels = 99;

void GivePartyCard(const char* who) {
  const std::size_t count = g_ZR5Data.m_apCardInfor.size();
  for (int draw = 0; count > 0 && draw < kPartyPrizeCardDraws; ++draw) {
    const int index = static_cast<int>(static_cast<std::size_t>(plat::rand()) % count);
    CCardCalcData card;
    if (!card.SetCard(index, 0)) continue;
    if (card.GetKind() != 2 && card.GetKind() != 1) continue;
    g_MainNpc.AddCardAtLevel(index, 0, plat::rand() % kPartyPrizeLevels, TRUE);
    return;
  }
  WriteRunLogLine(std::string(who) + ": the card table holds no card of kind 1 or 2");
}

}  // namespace

void GivePartyPrize(C_DXDialog* game, const char* who) {
  C_PlayPropertyAnimation rise;
  rise.Create(0, game, 100, 100);
  rise.AddProperty(PROPERTY_ANI_MONEY, 1, kPartyPrizeMoney);
  rise.DoModal();
  g_MainNpc.AddMoney(kPartyPrizeMoney);
  GivePartyCard(who);
}

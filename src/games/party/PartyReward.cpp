/*
 * Plays the money animation to its end, then pays the same sum and tries for a prize card; the
 * money stays even when no card is found.
 */
#include "games/party/PartyReward.h"

#include "data/MainNpcData.h"
#include "games/party/PartyChance.h"
#include "screens/common/PlayPropertyAnimation.h"

namespace {

constexpr int kPartyPrizeMoney = 10000;

}  // namespace

void GivePartyPrize(C_DXDialog* game, const char* who) {
  C_PlayPropertyAnimation rise;
  rise.Create(0, game, 100, 100);
  rise.AddProperty(PROPERTY_ANI_MONEY, 1, kPartyPrizeMoney);
  rise.DoModal();
  g_MainNpc.AddMoney(kPartyPrizeMoney);
  GivePartyPrizeCard(who);
}

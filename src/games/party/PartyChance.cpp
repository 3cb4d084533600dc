/*
 * Turns random draws into decisions: a yes or no by probability, an index by weight, or a prize
 * card. A weighted pick lays the weights end to end as ranges and finds the one the draw falls
 * into.
 */
#include "games/party/PartyChance.h"

#include <limits>
#include <string>

#include "data/CardData.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"

bool Chance(double p) {
  if (p < 0) p = 0;
  if (p > 1) p = 1;
  const int r = plat::rand() % 101;
  // For p = 0.5 the draws 0 to 50 succeed, 51 of the 101.
  return p * 100.0 >= r;
}

int CWeightedPick::Add(int weight) {
  // A weight that would carry the total past the int range is refused like a
  // weight of 0.
  if (weight <= 0 || weight > std::numeric_limits<int>::max() - m_nTotal) return 0;
  // Weights 3 and 5 give [0, 3) and [3, 8), so a draw of 4 picks index 1. A refused weight takes
  // no index, and the weights after it move up by one.
  m_aRanges.push_back(Range{m_nTotal, m_nTotal + weight});
  m_nTotal += weight;
  return m_nTotal;
}

int CWeightedPick::FindRange(int r) const {
  for (std::size_t i = 0; i < m_aRanges.size(); ++i)
    if (m_aRanges[i].low <= r && r < m_aRanges[i].high) return static_cast<int>(i);
  return -1;
}

int CWeightedPick::Pick() const {
  if (m_nTotal == 0) return -1;
  return FindRange(plat::rand() % m_nTotal);
}

namespace {
constexpr int kPartyPrizeMaxDraws = 1000;
}  // namespace

bool GivePartyPrizeCard(const char* game) {
  const std::size_t count = g_ZR5Data.m_apCardInfor.size();
  for (int draw = 0; count > 0 && draw < kPartyPrizeMaxDraws; ++draw) {
    const int index = static_cast<int>(static_cast<std::size_t>(plat::rand()) % count);
    CCardCalcData card;
    // A row that cannot be set uses up a draw, just like one of another kind.
    if (!card.SetCard(index, 0)) continue;
    if (card.GetKind() != 2 && card.GetKind() != 1) continue;
    g_MainNpc.AddCardAtLevel(index, 0, plat::rand() % 99, TRUE);
    return true;
  }
  WriteRunLogLine(std::string(game) + ": the card table holds no card of kind 1 or 2");
  return false;
}

/*
 * Decides accepted works and pays them out. SettleWorkEvents walks g_apWorkContent, and DecideWork
 * judges a record against its table entry and the player's present state. WorkSucceeded or
 * WorkFailed then runs a panel, applies the values and erases the record. g_bMoneyGameWon is
 * shared by the whole walk: both endings clear it, so one coin game win does not carry over to the
 * next record.
 */
#include "screens/activity/WorkEventSettlement.h"

#include <algorithm>
#include <array>

#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/EventTables.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "screens/activity/ExploreSettlement.h"
#include "screens/common/GameHeadBase.h"

BOOL g_bMoneyGameWon = 0;

namespace {

constexpr COLORREF kWorkTextColour = 0x0E0E0E;
constexpr int kWorkTextCollectionCard = 1027;
constexpr int kWorkCardKindCollection = 3;
constexpr int kWorkSpecialCoinGame = 3;
constexpr BYTE kWorkFightWon = 2;
constexpr int kWorkGridFight = 1;

enum class WorkOutcome { Pending, Success, Failure };

// The lines of a panel: reputation, stamina, intelligence, charm, money.
constexpr UINT kWorkWinLines[5] = {37, 38, 39, 40, 331};
constexpr UINT kWorkLossLines[5] = {42, 43, 44, 45, 332};
constexpr int kWorkLineY[5] = {203, 237, 270, 303, 338};

// Reorders values from their EV_ positions to the panel's line order, so that index i fits the
// text ids and heights above.
std::array<int, 5> WorkLineValues(const int (&values)[5]) {
  return {values[EV_REPUTATION], values[EV_STAMINA], values[EV_INTELLIGENCE], values[EV_CHARM], values[EV_MONEY]};
}

// The sign is 1 for rewards and -1 for penalties: a penalty entry of 50 is added as -50.
void ApplyWorkValues(const int (&values)[5], int sign) {
  g_MainNpc.AddReputation(sign * values[EV_REPUTATION]);
  g_MainNpc.AddStamina(sign * values[EV_STAMINA]);
  g_MainNpc.AddIntelligence(sign * values[EV_INTELLIGENCE]);
  g_MainNpc.AddCharm(sign * values[EV_CHARM]);
  g_MainNpc.AddMoney(sign * values[EV_MONEY]);
}

// Whether the work's conditions hold now; every condition is tested.
bool WorkConditionsHold(const CWorkContent& c, const CWorkEvent& w) {
  bool ok = true;
  // A pass value of -1 accepts any square; otherwise the player must stand on that type now.
  if (w.m_nPass != -1 && g_MainNpc.m_nCurGridType != w.m_nPass) ok = false;
  // For a fight square, standing there is not enough: the last fight must also have been won.
  if (w.m_nPass == kWorkGridFight && g_byLastFightResult != kWorkFightWon) ok = false;
  const struct {
    int require, now, start;
  } growth[5] = {
      {w.m_anRequire[CWorkEvent::REQ_REPUTATION], g_MainNpc.m_nReputation, c.m_nStartReputation},
      {w.m_anRequire[CWorkEvent::REQ_CHARM], g_MainNpc.m_nCharm, c.m_nStartCharm},
      {w.m_anRequire[CWorkEvent::REQ_INTELLIGENCE], g_MainNpc.m_nIntelligence, c.m_nStartIntelligence},
      {w.m_anRequire[CWorkEvent::REQ_STAMINA], g_MainNpc.m_nStamina, c.m_nStartStamina},
      {w.m_anRequire[CWorkEvent::REQ_MONEY], g_MainNpc.m_nMoney, c.m_nStartMoney},
  };
  // Counts growth since acceptance, not the total. With 1000 money at the start, 1400 now and 500
  // required, growth is 400 and the condition fails. A requirement of 0 is skipped, so a loss
  // there does no harm. The wider type keeps the subtraction from overflowing.
  for (const auto& g : growth)
    if (g.require != 0 && static_cast<long long>(g.now) - g.start < g.require) ok = false;
  return ok;
}

WorkOutcome DecideWork(const CWorkContent& c, const CWorkEvent& w) {
  const int turn = g_MainNpc.m_nBout;
  // Time runs from the turn after acceptance. A work taken in turn 10 with 3 bouts has elapsed 2
  // in turn 13 and may wait; in turn 14 elapsed is 3, the last chance to succeed; in turn 15 it is
  // 4 and the work fails unseen.
  const long long elapsed = static_cast<long long>(turn) - c.m_nStartBout - 1;
  if (elapsed > c.m_nBouts) return WorkOutcome::Failure;
  // Stands before the special test, which would otherwise turn such a win into an immediate
  // success.
  if (turn == c.m_nStartBout && g_bMoneyGameWon) {
    // A coin game won in the turn of acceptance does not count.
    g_bMoneyGameWon = 0;
    return WorkOutcome::Pending;
  }
  if (w.m_nSpecial != 0) {
    // Another nonzero special is logged and then handled as a coin game.
    if (w.m_nSpecial != kWorkSpecialCoinGame)
      WriteRunLogLine("why not run the special event about money game! but i will make it run! hehe!");
    // A special work depends on the win flag and the time alone; its square and growth conditions
    // are not read.
    if (g_bMoneyGameWon) return WorkOutcome::Success;
    return elapsed >= c.m_nBouts ? WorkOutcome::Failure : WorkOutcome::Pending;
  }
  if (WorkConditionsHold(c, w)) return WorkOutcome::Success;
  return elapsed < c.m_nBouts ? WorkOutcome::Pending : WorkOutcome::Failure;
}

void BuildWorkPanel(CS_Game_Head_Base& panel, const CWorkEvent& w, bool success) {
  panel.Create(0, nullptr, 0, 0);
  panel.AddBitmap(EventUiPath("beijing.bmp"), 190, 180, 0, 0, 0, nullptr);
  panel.AddBitmap(EventUiPath(success ? "WAN_WIN_s.bmp" : "WAN_LOSE_s.bmp"), 203, 199, 0, 0, 0, nullptr);
  AddSettlementLine(panel, success ? 333 : 334, w.m_strName, 204, 337, kWorkTextColour, false);
  const auto values = WorkLineValues(success ? w.m_anReward : w.m_anPenalty);
  for (int i = 0; i < 5; ++i)
    AddSettlementLine(panel, (success ? kWorkWinLines : kWorkLossLines)[i], values[i], 390, kWorkLineY[i],
                      kWorkTextColour, false);
  if (!success) return;
  AddSettlementLine(panel, 335, w.m_strName, 227, 395, kWorkTextColour, false);
  panel.AddBitmap(EventUiPath(w.m_strPicture.c_str()), 416, 362, 0, 0, 0, nullptr);
  if (w.m_nRewardCard != -1) {
    const auto& cards = g_ZR5Data.m_apCardInfor;
    // The card's record is checked for range and null before its kind is read. A collection card
    // is announced by a general text instead of its own name.
    const bool collection = w.m_nRewardCard >= 0 && static_cast<std::size_t>(w.m_nRewardCard) < cards.size() &&
                            cards[static_cast<std::size_t>(w.m_nRewardCard)] &&
                            cards[static_cast<std::size_t>(w.m_nRewardCard)]->m_nKind == kWorkCardKindCollection;
    const std::string name = collection ? LoadResString(kWorkTextCollectionCard) : CardFirstName(w.m_nRewardCard);
    AddSettlementLine(panel, 336, name, 227, 420, kWorkTextColour, false);
    // The table's card level counts from 1 and is passed on one lower: level 1 goes in as 0.
    panel.AddCard(w.m_nRewardCard, w.m_nRewardCardLevel - 1, 510, 357);
  }
}

void WorkSucceeded(std::size_t at, const CWorkEvent& w, int event) {
  CS_Game_Head_Base panel;
  BuildWorkPanel(panel, w, true);
  // An index outside the player's work list, such as a negative one, unlocks nothing.
  if (w.m_nWorkUnlocked >= 0 && static_cast<std::size_t>(w.m_nWorkUnlocked) < g_MainNpc.m_apWorkData.size())
    g_MainNpc.m_apWorkData[static_cast<std::size_t>(w.m_nWorkUnlocked)]->m_bEnabled = 1;
  // The card and values are granted after the panel closes, and UpdateStatus follows them so that
  // the status shows the new numbers.
  panel.DoModal();
  if (w.m_nRewardCard != -1) g_MainNpc.AddCard(w.m_nRewardCard, RewardCardExp(w.m_nRewardCardLevel), TRUE);
  ApplyWorkValues(w.m_anReward, 1);
  auto& available = g_MainNpc.m_aWorkEventPool;
  // A finished work leaves the pool and is no longer offered. WorkFailed leaves the pool alone, so
  // a failed work stays available.
  if (auto it = std::find(available.begin(), available.end(), event); it != available.end()) available.erase(it);
  // The position is checked again because the panel has run since the caller chose it.
  if (at < g_apWorkContent.size()) g_apWorkContent.erase(g_apWorkContent.begin() + static_cast<std::ptrdiff_t>(at));
  if (g_pMainProc) g_pMainProc->UpdateStatus();
  g_bMoneyGameWon = 0;
}

void WorkFailed(std::size_t at, const CWorkEvent& w) {
  g_bMoneyGameWon = 0;
  CS_Game_Head_Base panel;
  BuildWorkPanel(panel, w, false);
  panel.DoModal();
  ApplyWorkValues(w.m_anPenalty, -1);
  if (at < g_apWorkContent.size()) g_apWorkContent.erase(g_apWorkContent.begin() + static_cast<std::ptrdiff_t>(at));
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

}  // namespace

void SettleWorkEvents() {
  for (std::size_t i = 0; i < g_apWorkContent.size();) {
    // A copy, because settling erases the record while its event number is still in use.
    const CWorkContent c = *g_apWorkContent[i];
    // A record of a save may name a work the table does not hold.
    if (c.m_nEvent < 0 || static_cast<std::size_t>(c.m_nEvent) >= g_apWorkEvent.size() ||
        !g_apWorkEvent[static_cast<std::size_t>(c.m_nEvent)]) {
      WriteRunLogLine("SettleWorkEvents: work " + std::to_string(c.m_nEvent) + " is not in the table; dropped");
      // Erasing moves the next record to position i, so i must not advance here; the same holds
      // after a settled record.
      g_apWorkContent.erase(g_apWorkContent.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const CWorkEvent& w = *g_apWorkEvent[static_cast<std::size_t>(c.m_nEvent)];
    const std::size_t before = g_apWorkContent.size();
    switch (DecideWork(c, w)) {
      case WorkOutcome::Pending: ++i; continue;
      case WorkOutcome::Success: WorkSucceeded(i, w, c.m_nEvent); break;
      case WorkOutcome::Failure: WorkFailed(i, w); break;
    }
    if (g_apWorkContent.size() >= before) ++i;  // the panels dropped nothing: never settle a record twice
  }
}

bool HasWorkOffers() {
  const auto& available = g_MainNpc.m_aWorkEventPool;
  // An accepted work stays in the pool until it succeeds. One available work with one accepted
  // gives false; two available with one accepted, or one with none accepted, give true.
  return !available.empty() && !(!g_apWorkContent.empty() && available.size() == 1);
}

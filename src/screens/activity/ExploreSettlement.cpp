/*
 * Decides every exploration task whose turns are up, shows a win or loss panel and moves the
 * result into the player's data. SettleExploreTasks walks g_apEventContent, draws the outcome
 * through ExploreDrawWin, hands record and task to ExploreWon or ExploreLost, then erases the
 * record. Those two fill a panel row by row and change experience, units, badges and work level
 * while filling it; the five attribute values, and a card that was won, follow only after the
 * panel has run. The shared state is g_MainNpc and the record list, which can change while a panel
 * is open.
 */
#include "screens/activity/ExploreSettlement.h"

#include <algorithm>
#include <array>

#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/CardData.h"
#include "data/EventTables.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"
#include "screens/common/GameHeadBase.h"
#include "services/WorkSkillEffect.h"

namespace {

// This work skill doubles a suited card's chance, 30 becoming 60. For a task without suited cards
// it keeps the chance whole where it would otherwise be halved.
constexpr int kExploreSkillDouble = 26;
constexpr int kBadgeCap = 999999;
constexpr COLORREF kExploreTextColour = 0;
// Places of the adventure counters in the player record.
constexpr int kExploreWinSlot = 2, kExploreLossSlot = 3;

// All but two of these texts take one value and go through AddSettlementLine. The two card
// experience texts take a card name and an amount, so their rows are formatted in place.
enum { kTextWin = 333, kTextLoss = 334, kTextRewardCard = 336, kTextRewardItem = 337, kTextBadge = 338,
       kTextCardExp = 339, kTextCardExpLoss = 340, kTextExp = 341, kTextExpLoss = 342, kTextWorkLevel = 343,
       kTextWorkLevelLoss = 344, kTextRewardMoney = 331, kTextPenaltyMoney = 332 };

// The attribute lines of a panel: reputation, stamina, intelligence, charm, money.
constexpr UINT kExploreWinLines[5] = {37, 38, 39, 40, kTextRewardMoney};
constexpr UINT kExploreLossLines[5] = {42, 43, 44, 45, kTextPenaltyMoney};
// One index ties the text id, the value from ExploreLineValues and this height together, so
// reordering one list means reordering the others.
constexpr int kExploreLineY[5] = {183, 217, 250, 283, 318};

// The five values of a record's rewards or penalties in the panel's line order.
std::array<int, 5> ExploreLineValues(const int (&values)[5]) {
  return {values[EV_REPUTATION], values[EV_STAMINA], values[EV_INTELLIGENCE], values[EV_CHARM], values[EV_MONEY]};
}

// Adds (sign 1) or subtracts (sign -1) the five values, each clamped as its operation does.
void ApplyExploreValues(const int (&values)[5], int sign) {
  // With sign -1 a penalty entered as 5 becomes a change of -5.
  g_MainNpc.AddReputation(sign * values[EV_REPUTATION]);
  g_MainNpc.AddStamina(sign * values[EV_STAMINA]);
  g_MainNpc.AddIntelligence(sign * values[EV_INTELLIGENCE]);
  g_MainNpc.AddCharm(sign * values[EV_CHARM]);
  g_MainNpc.AddMoney(sign * values[EV_MONEY]);
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

// The card sent gains or loses experience in hundreds, as a 16-bit amount.
void ChangeSentCardExp(int card, int hundreds) {
  // Nothing happens when the player does not have the card. An amount of 3 adds 300; the product
  // has to fit 16 bits, so -327 to 327 arrive unchanged.
  if (CCardCalcData* owned = g_MainNpc.FindCard(card)) owned->AddExp(static_cast<SHORT>(hundreds * 100));
}

void RunExplorePanel(CS_Game_Head_Base& panel) {
  panel.DoModal();
}

void ExploreWon(const CEventContent& r, const CMonsterExplore& e) {
  ++ExploreWins(g_MainNpc);
  CS_Game_Head_Base panel;
  panel.Create(0, nullptr, 0, 0);
  panel.AddBitmap(EventUiPath("beijing.bmp"), 180, 160, 0, 0, 0, nullptr);
  panel.AddBitmap(EventUiPath("GUAI_WIN_s.bmp"), 193, 179, 0, 0, 0, nullptr);
  AddSettlementLine(panel, kTextWin, e.m_strName, 210, 317, kExploreTextColour, true);
  const auto values = ExploreLineValues(e.m_anReward);
  for (int i = 0; i < 5; ++i)
    AddSettlementLine(panel, kExploreWinLines[i], values[i], 436, kExploreLineY[i], kExploreTextColour, true);

  // Both lambdas hold k by reference and follow each ++k, so absent rewards leave no gap. With two
  // rows placed, the next text is at y 393 and its picture at x 608.
  int k = 0;
  const auto rowY = [&k] { return 353 + 20 * k; };
  const auto pictureX = [&k] { return 408 + 100 * k; };
  int cardExp = 0;
  if (e.m_nRewardCard != -1) {
    AddSettlementLine(panel, kTextRewardCard, CardFirstName(e.m_nRewardCard), 192, rowY(), kExploreTextColour, true);
    // The table's level counts from 1 and the panel is given one less: level 3 is passed as 2, and
    // RewardCardExp makes it 200 experience for the card added at the end.
    panel.AddCard(e.m_nRewardCard, e.m_nRewardCardLevel - 1, pictureX(), 351);
    cardExp = RewardCardExp(e.m_nRewardCardLevel);
    ++k;
  }
  if (e.m_nRewardUnit != -1) {
    const auto& items = g_ZR5Data.m_apUint;
    // An index outside the table, or an empty place in it, gives a null item; the row then shows
    // an empty name and no picture.
    const CUnitInfor* item = e.m_nRewardUnit >= 0 && static_cast<std::size_t>(e.m_nRewardUnit) < items.size()
                                 ? items[static_cast<std::size_t>(e.m_nRewardUnit)].get()
                                 : nullptr;
    AddSettlementLine(panel, kTextRewardItem, item ? item->m_strName : std::string(), 192, rowY(), kExploreTextColour,
                      false);
    if (item) panel.AddBitmap(item->m_astrExtra[0], pictureX(), 351, 1, 0, 0, nullptr);
    g_MainNpc.AddUnit(e.m_nRewardUnit);
    ++k;
  }
  if (e.m_nBadge != 0) {
    AddSettlementLine(panel, kTextBadge, e.m_nBadge, 192, rowY(), kExploreTextColour, false);
    panel.AddBitmap(EventUiPath("XIAOHUIZHANG.bmp"), pictureX(), 351, 1, 0, 0, nullptr);
    // The sum is taken in 64 bits so that it cannot overflow before the cap applies: 999990 plus
    // 20 is stored as 999999.
    long long badges = static_cast<long long>(g_MainNpc.m_nExtraParam) + e.m_nBadge;
    g_MainNpc.m_nExtraParam = static_cast<int>(std::min<long long>(badges, kBadgeCap));
    ++k;
  }
  if (e.m_nCardExp != 0) {
    panel.AddText(FormatResText(LoadResString(kTextCardExp),
                                {CardFirstName(r.m_nCardIndex), static_cast<long long>(e.m_nCardExp)}),
                  200, 15, 192, rowY());
    panel.SetTextColor(kExploreTextColour);
    ChangeSentCardExp(r.m_nCardIndex, e.m_nCardExp);
    ++k;
  }
  if (e.m_nExp != 0) {
    AddSettlementLine(panel, kTextExp, e.m_nExp, 192, rowY(), kExploreTextColour, false);
    // The row shows the table's number, the player gets a hundred times that: 4 on the panel adds
    // 400. A negative number shows its row and adds nothing.
    if (e.m_nExp > 0) g_MainNpc.AddExp(e.m_nExp * 100);
    ++k;
  }
  if (e.m_nWorkLevel != 0) {
    AddSettlementLine(panel, kTextWorkLevel, e.m_nWorkLevel, 192, rowY(), kExploreTextColour, false);
    const int work = g_MainNpc.GetIndex();
    // The gain goes to the work the player has at this moment, on top of its present level.
    if (e.m_nWorkLevel > 0) g_MainNpc.SetWorkLevel(work, g_MainNpc.GetWorkLevel(work) + e.m_nWorkLevel);
    ++k;
  }
  RunExplorePanel(panel);
  ApplyExploreValues(e.m_anReward, 1);
  if (e.m_nRewardCard != -1) g_MainNpc.AddCard(e.m_nRewardCard, cardExp, TRUE);
}

void ExploreLost(const CEventContent& r, const CMonsterExplore& e) {
  ++ExploreLosses(g_MainNpc);
  CS_Game_Head_Base panel;
  panel.Create(0, nullptr, 0, 0);
  // The background is chosen before the rows are added: any of the three optional losses takes
  // beijing.bmp, a loss of attributes alone beijing2.bmp. A new kind of row has to join this test.
  const bool rows = e.m_nCardExpLoss != 0 || e.m_nExpLoss != 0 || e.m_nWorkLevelLoss != 0;
  panel.AddBitmap(EventUiPath(rows ? "beijing.bmp" : "beijing2.bmp"), 180, 160, 0, 0, 0, nullptr);
  panel.AddBitmap(EventUiPath("GUAI_LOSE _s.bmp"), 193, 179, 0, 0, 0, nullptr);
  AddSettlementLine(panel, kTextLoss, e.m_strName, 200, 317, kExploreTextColour, false);
  const auto values = ExploreLineValues(e.m_anPenalty);
  for (int i = 0; i < 5; ++i)
    AddSettlementLine(panel, kExploreLossLines[i], values[i], 390, kExploreLineY[i], kExploreTextColour, false);

  int k = 0;
  if (e.m_nCardExpLoss != 0) {
    panel.AddText(FormatResText(LoadResString(kTextCardExpLoss),
                                {CardFirstName(r.m_nCardIndex), static_cast<long long>(e.m_nCardExpLoss)}),
                  200, 15, 262, 353);
    panel.SetTextColor(kExploreTextColour);
    ChangeSentCardExp(r.m_nCardIndex, -e.m_nCardExpLoss);
    // From here k counts the rows used: the next one is at y 373 after a card loss, at 353 without
    // it.
    k = 1;
  }
  if (e.m_nExpLoss != 0) {
    AddSettlementLine(panel, kTextExpLoss, e.m_nExpLoss, 262, 353 + 20 * k, kExploreTextColour, false);
    g_MainNpc.AddExp(-(e.m_nExpLoss * 100));
    ++k;
  }
  if (e.m_nWorkLevelLoss != 0) {
    AddSettlementLine(panel, kTextWorkLevelLoss, e.m_nWorkLevelLoss, 262, 353 + 20 * k, kExploreTextColour, false);
    const int work = g_MainNpc.GetIndex();
    int level = g_MainNpc.GetWorkLevel(work) - e.m_nWorkLevelLoss;
    // A result outside 1 to 4 becomes 1: level 3 less 1 stays 2, while level 2 less 3 is -1 and is
    // stored as 1.
    if (level < 1 || level > 4) level = 1;
    g_MainNpc.SetWorkLevel(work, level);
  }
  RunExplorePanel(panel);
  ApplyExploreValues(e.m_anPenalty, -1);
}

// Whether the card sent wins its adventure; draws as the office's rules say.
bool ExploreDrawWin(const CEventContent& r, const CMonsterExplore& e, bool skill) {
  // -1 marks an empty place; a single filled one is enough to limit the task to the listed cards.
  const bool suited = std::any_of(std::begin(e.m_anCard), std::end(e.m_anCard), [](int c) { return c != -1; });
  if (suited) {
    const int chance = skill ? e.m_nChance * 2 : e.m_nChance;
    for (int card : e.m_anCard) {
      // The number is drawn before the card is compared, so empty and unmatched places use up
      // draws too, and a card listed twice gets two tries. With a chance of 30 and the skill,
      // draws of 0 to 59 win.
      const int draw = plat::rand() % 100;
      if (card == r.m_nCardIndex && draw < chance) return true;
    }
    return false;
  }
  // Without suited cards, card 0 loses with no draw. Other cards win at half the chance, rounded
  // down: 45 gives 22, or the whole 45 with the skill.
  if (r.m_nCardIndex == 0) return false;
  const int chance = skill ? e.m_nChance : e.m_nChance / 2;
  // A draw below the chance is the adventure's win, as with suited cards.
  return plat::rand() % 100 < chance;
}

}  // namespace

// Returned by reference so that the caller counts up in the player record itself.
int& ExploreWins(CMainNpcData& npc) { return npc.m_anExploreCount[kExploreWinSlot]; }
int& ExploreLosses(CMainNpcData& npc) { return npc.m_anExploreCount[kExploreLossSlot]; }

std::string EventUiPath(const char* name) { return MakePathInDir("uidata\\pvd\\event_ui", "%s", name); }

void AddSettlementLine(CS_Game_Head_Base& panel, UINT textId, const FormatArg& value, int x, int y,
                       COLORREF colour, bool left) {
  panel.AddText(FormatResText(LoadResString(textId), {value}), 200, 15, x, y);
  panel.SetTextColor(colour);
  if (left) panel.SetTextAlign(0);
}

std::string CardFirstName(int card) {
  const auto& cards = g_ZR5Data.m_apCardInfor;
  // An empty place in the table gives the same empty name as an index out of range.
  if (card < 0 || static_cast<std::size_t>(card) >= cards.size() || !cards[static_cast<std::size_t>(card)]) return {};
  return cards[static_cast<std::size_t>(card)]->m_astrName[0];
}

void SettleExploreTasks() {
  // The loop has no step of its own: erasing moves the next record into place i, and only a task
  // still running advances i.
  for (std::size_t i = 0; i < g_apEventContent.size();) {
    // A copy, because the list can be emptied while a panel is open and a reference into it would
    // then dangle.
    const CEventContent r = *g_apEventContent[i];
    // A task of 3 turns started in turn 10 is left alone in turn 12 and settled from turn 13 on.
    if (g_MainNpc.m_nBout - r.m_nStartBout < r.m_nBouts) {
      ++i;
      continue;
    }
    // A record of a save may name a task the table does not hold.
    if (r.m_nExplore < 0 || static_cast<std::size_t>(r.m_nExplore) >= g_apMonsterExplore.size() ||
        !g_apMonsterExplore[static_cast<std::size_t>(r.m_nExplore)]) {
      WriteRunLogLine("SettleExploreTasks: task " + std::to_string(r.m_nExplore) + " is not in the table; dropped");
      g_apEventContent.erase(g_apEventContent.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const CMonsterExplore& e = *g_apMonsterExplore[static_cast<std::size_t>(r.m_nExplore)];
    int value = 0;
    // Only whether the skill is held matters here; the value it reports is not used.
    const bool skill = g_MainNpc.GetWorkSkillValue(kExploreSkillDouble, &value) != 0;
    if (skill) {
      int amount = 0;
      ShowWorkSkillEffect(kExploreSkillDouble, &amount, g_MainNpc.GetIndex(), false, true);
    }
    if (ExploreDrawWin(r, e, skill))
      ExploreWon(r, e);
    else
      ExploreLost(r, e);
    // The panels may have changed the list (a pass change drops every record).
    if (i < g_apEventContent.size()) g_apEventContent.erase(g_apEventContent.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

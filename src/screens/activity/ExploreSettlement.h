// The settlement of the exploration tasks under way: after each move of the piece
// the board decides every adventure whose turns are up, shows its win or loss
// panel and pays its rewards or takes its penalties. The panel helpers are shared
// with the work-event settlement.
#pragma once

#include <string>

#include "data/TextFormat.h"
#include "platform/WinTypes.h"

class CS_Game_Head_Base;
class CMainNpcData;

void SettleExploreTasks();

// The adventure counters of the player record: wins and losses of exploration tasks.
int& ExploreWins(CMainNpcData& npc);
int& ExploreLosses(CMainNpcData& npc);

// A picture of the event folder "uidata\pvd\event_ui" as a path of the program folder.
std::string EventUiPath(const char* name);
// A 200 by 15 label of a resource text formatted with one value.
void AddSettlementLine(CS_Game_Head_Base& panel, UINT textId, const FormatArg& value, int x, int y,
                       COLORREF colour, bool left);
// The first-stage name of a card of the card table; empty for an index outside it.
std::string CardFirstName(int card);
// The experience a reward card is given at a level counted from 1.
inline int RewardCardExp(int level) { return level > 0 ? level * 100 - 100 : 0; }

// The settlement of the accepted work: after each move (and each flight) the board
// decides the work that is finished or whose time is up, shows its success or
// failure panel and pays its rewards or takes its penalties.
#pragma once

#include "platform/WinTypes.h"

// Set when a coin game paid more than 800 money; the work settlement reads and
// clears it. Not saved.
extern BOOL g_bMoneyGameWon;

void SettleWorkEvents();
// Whether the clerk has works to offer: some work is available and not only the
// one already accepted.
bool HasWorkOffers();

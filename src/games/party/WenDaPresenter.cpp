/*
 * Hands the closing lines to Say, each under its own text number.
 */
#include "games/party/WenDaPresenter.h"

#include "data/LanguageText.h"

void WenDaPresenter::PlayerWins() { Say(kLinePlayerWins, LoadResString(kLinePlayerWins)); }
void WenDaPresenter::ComputerWins() { Say(kLineComputerWins, LoadResString(kLineComputerWins)); }

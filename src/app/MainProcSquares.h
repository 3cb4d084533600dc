// The board's squares and fights are in MainProcSquares.cpp; its careers (the
// school stages, the work-skill bonuses, the party dates) are not built yet: their
// operations record their calls here. The careers replace the stand-in operations
// and this log.
#pragma once

#include <string>
#include <vector>

// The calls, in order: "AfterTurn", "CheckPartyDate", "ApplyWorkSkillBonus <n>".
std::vector<std::string>& BoardSquareLog();

// The opponents of the board's random fights: a row per pass number 0 to 4 and one
// for any other pass, each of five indices into the opponent list (-1 none).
extern const int g_anFightMonster[6][5];

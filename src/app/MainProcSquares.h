// The board's squares, fights and careers (its square screens, its monster and
// boss fights, the school stages and work-skill bonuses, the party dates) are not
// built yet: their operations record their calls here, and a fight ends with a
// scripted code. The squares, fights and careers replace this file pair and the
// stand-in operations of MainProcSquares.cpp.
#pragma once

#include <string>
#include <vector>

// The calls, in order: "EnterSquare <kind>", "PassSquare <kind>", "Fight <index>",
// "AfterTurn", "CheckPartyDate", "ApplyWorkSkillBonus <n>".
std::vector<std::string>& BoardSquareLog();
// The code the next board fights end with (-1, no battle, unless set).
void SetBoardFightResult(int code);

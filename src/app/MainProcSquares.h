// The board's squares, fights and careers are in MainProcSquares.cpp; this header
// holds the table of the random fights' opponents.
#pragma once

// The opponents of the board's random fights: a row per pass number 0 to 4 and one
// for any other pass, each of five indices into the opponent list (-1 none).
extern const int g_anFightMonster[6][5];

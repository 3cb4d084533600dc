// The four heroines of the love routes as the activity screens see them: the
// persons 22 (A), 24 (B), 23 (C) and 25 (D), the player's affection for each, and
// their names, which are the names of their entries in the opponent table.
#pragma once

#include <string>

enum : int { HEROINE_A = 22, HEROINE_C = 23, HEROINE_B = 24, HEROINE_D = 25 };

// The parameter code of a heroine's affection (PARAM_AFFECTION_A to _D); -1 for
// any other person.
int HeroineAffectionParam(int person);
// The player's affection for a heroine; 0 for any other person.
int HeroineAffection(int person);
// The name of entry `person` of the opponent table; empty when the table has no
// such entry.
std::string OpponentName(int person);
// Renames that entry; false when the table has no such entry.
bool SetOpponentName(int person, const std::string& name);

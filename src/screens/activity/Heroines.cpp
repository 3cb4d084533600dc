/*
 * Maps the heroines to their affection parameters, and reads or renames opponent table entries by
 * person number.
 */
#include "screens/activity/Heroines.h"

#include "data/MainNpcData.h"
#include "data/NpcData.h"

namespace {

// The person number is the table index itself. Negatives are refused before the cast, which would
// turn them into huge indices. An empty slot gives null as well, so both callers test the result.
CNpcData* Opponent(int person) {
  if (person < 0 || static_cast<std::size_t>(person) >= g_apNpcData.size()) return nullptr;
  return g_apNpcData[static_cast<std::size_t>(person)].get();
}

}  // namespace

int HeroineAffectionParam(int person) {
  switch (person) {
    case HEROINE_A: return PARAM_AFFECTION_A;
    case HEROINE_B: return PARAM_AFFECTION_B;
    case HEROINE_C: return PARAM_AFFECTION_C;
    case HEROINE_D: return PARAM_AFFECTION_D;
    default: return -1;
  }
}

int HeroineAffection(int person) {
  const int code = HeroineAffectionParam(person);
  const int* value = code < 0 ? nullptr : g_MainNpc.GetParam(code);
  return value ? *value : 0;
}

std::string OpponentName(int person) {
  const CNpcData* npc = Opponent(person);
  return npc ? npc->GetName() : std::string();
}

bool SetOpponentName(int person, const std::string& name) {
  CNpcData* npc = Opponent(person);
  if (!npc) return false;
  npc->SetName(name);
  return true;
}

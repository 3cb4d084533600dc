// The game-wide tables' state and their freeing at the end of the run; the shell
// loads them (app/GameData.cpp).
#include "data/GameData.h"

#include <cstdlib>

#include "data/EventTables.h"
#include "data/NpcData.h"
#include "data/QuestionBank.h"
#include "data/StoryServices.h"
#include "data/ZR5Data.h"

int g_bGameDataLoaded = 0;

void FreeGameTables() {
  g_ZR5Data.FreeAll();
  g_apQuesAData.clear();
  g_apQuesBData.clear();
  g_apQuesCData.clear();
  g_apMonsterExplore.clear();
  g_apWorkEvent.clear();
  g_apNpcData.clear();
  g_apWorkContent.clear();
  g_apEventContent.clear();
}

void SafeDelete(void** pp) {
  std::free(*pp);
  *pp = nullptr;
}

// The launchers of the story's commands: the event games and screens an event
// opens by name, the boss fights it starts and the square it sends the player's
// piece to; and the event data's clean-up, which takes the square screens' maps
// with it.
#include "app/EventLaunchers.h"

#include <string>

#include "app/MainProc.h"
#include "data/EventPool.h"
#include "data/MainNpcData.h"
#include "data/People.h"
#include "data/Switch.h"
#include "event/CommandRunner.h"
#include "games/event/CalculateStar.h"
#include "games/event/Cooking.h"
#include "games/event/Fishing.h"
#include "games/event/Guess.h"
#include "games/event/MathQuestion.h"
#include "games/event/NewBoxDlg.h"
#include "games/event/Piano.h"
#include "games/event/PictureMate.h"
#include "games/event/PigSmile.h"
#include "games/event/Recognize.h"
#include "games/event/SellectClothes.h"
#include "games/event/TVQuestion.h"
#include "games/event/Treasure.h"
#include "map/FSGroup.h"
#include "map/FloatSprite.h"
#include "map/Map.h"
#include "map/WalkGrid.h"
#include "map/WalkMap.h"
#include "map/ZRMap.h"
#include "screens/activity/ChooseGirl.h"
#include "screens/activity/SelectGirlUI.h"

namespace {

// A screen opened by name: created reporting to the board, run modally with the
// board hidden, then destroyed. Without the board nothing opens; -1.
template <class Screen>
int OpenScreen() {
  if (!g_pMainProc) return -1;
  Screen screen;
  screen.Create(0, g_pMainProc, 0, 0);
  g_pMainProc->Show(FALSE);
  const int result = screen.DoModal();
  g_pMainProc->Show(TRUE);
  return result;
}

void ChooseGirl() {
  static const struct {
    int pass;
    const char* name;
  } kChoices[] = {{22, "suiji01"}, {23, "suiji03"}, {24, "suiji02"}, {25, "suiji04"}};
  if (!g_pMainProc) return;
  const int pass = OpenScreen<CChooseGirlEvent>();
  for (const auto& choice : kChoices)
    if (choice.pass == pass) SetSwitchByName(choice.name, 1);
}

// Two games cost the player 500.
void PayForGame() {
  if (!g_MainNpc.IsValid() || !g_pMainProc) return;
  g_MainNpc.AddMoney(-500);
  g_pMainProc->UpdateStatus();
}

struct EventLauncherRule {
  const char* name;
  void (*open)();
};

// The event games and screens by the names events open them with.
constexpr EventLauncherRule kEventLaunchers[] = {
    {"C-girls", ChooseGirl},
    {"caiquan", [] { OpenScreen<CGuess>(); }},
    {"choubaowu",
     [] {
       OpenScreen<CTreasure>();
       PayForGame();
     }},
    {"diaoyu", [] { OpenScreen<CFishing>(); }},
    {"zuofan", [] { OpenScreen<CCooking>(); }},
    {"quanji", [] { OpenScreen<C_BoxShell>(); }},
    {"xiaozhu",
     [] {
       OpenScreen<CPigSmile>();
       PayForGame();
     }},
    {"yachi", [] { OpenScreen<CPiano>(); }},
    {"peitu", [] { OpenScreen<CPictureMate>(); }},
    {"shuxing", [] { OpenScreen<CCalculateStar>(); }},
    {"caitupian", [] { OpenScreen<CRecognize>(); }},
    {"tvshop", [] { OpenScreen<CTVQuestion>(); }},
    {"shuxue", [] { OpenScreen<CMathQuestion>(); }},
    {"yifu", [] { OpenScreen<CSellectClothes>(); }},
    {"onlyone", [] { OpenScreen<C_SelectGirl_UI>(); }},
};

}  // namespace

bool SendPieceToGridOfType(int type) {
  if (g_pCurGridDlg) g_pCurGridDlg->LeaveGrid(0);
  QUARTERTREE* node = g_pMap ? g_pMap->GetRandomGridOfType(type) : nullptr;
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  if (!node || !piece) return false;
  // The piece reports its arrival to the board later.
  piece->JumpToGrid(node, g_pMap);
  return true;
}

int FightEventBoss(int boss) { return MainProc()->Fight(boss); }

void OpenEventInterface(const std::string& name) {
  for (const EventLauncherRule& rule : kEventLaunchers) {
    if (name != rule.name) continue;
    rule.open();
    break;
  }
}

void FreeEventData() {
  delete g_pEventBackground;
  g_pEventBackground = nullptr;
  delete g_pRoomMap;
  g_pRoomMap = nullptr;
  delete g_pWalkMap;
  g_pWalkMap = nullptr;
  // The pools own the test records of their events; the commands are the global
  // list's, freed after every event that refers to them.
  g_AllEventPool.Clear();
  g_PassEventPool.Clear();
  g_aPlayerCommand.clear();
  g_aPeopleBmp.clear();
}

/*
 * Handles what happens when the player enters a square and clicks a person or a marked area in it.
 * EnterGrid picks the map and resets the counters of the visit, Update shows one-time messages,
 * and DoGridAction answers the click. Each DoGridAction looks at m_nClickedPerson first and at
 * m_nClickedAreaId only when no person was clicked, and it keeps its work between BeginAction and
 * EndAction. An early return between those two would skip the closing call. Presents, talk lines
 * and modal dialogs go through shared helpers.
 */
#include "app/GridScreens.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "app/GameBaseUI.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "ui/AniShowDlg.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "event/ChooseDialog.h"
#include "event/CommandRunner.h"
#include "data/PlayerCommand.h"
#include "data/SceneLookup.h"
#include "event/TalkDialog.h"
#include "games/timed/TimedGames.h"
#include "map/RoomMap.h"
#include "platform/Rand.h"
#include "screens/activity/GiftDlg.h"
#include "screens/activity/SquareActivities.h"
#include "services/WorkSkillEffect.h"

namespace {

constexpr const char* kGameRoomMap = "nFmgm.zrr";
constexpr const char* kGameHelp = "uidata\\help\\help_game.tgl";
constexpr int kHelpPlayMode = 16;
constexpr int kGameSkill = 6;  // five games a visit in place of three
constexpr int kGameExitArea = 6;

// Runs a dialog made with (id 0, notify, 0, 0) modally when it was made.
template <class Dialog>
int RunDialog(C_BaseWnd* notify) {
  // The dialog lives on the stack for the length of the modal run. -1 means it could not be
  // created and was never shown.
  Dialog dialog;
  if (!dialog.Create(0, notify, 0, 0)) return -1;
  return dialog.DoModal();
}

// Gives each game class a plain function with the same signature, so kGames can hold them and a
// game is built only when it is played.
template <class Game>
std::unique_ptr<C_DXDialog> MakeGame() {
  return std::make_unique<Game>();
}

struct GameArea {
  std::unique_ptr<C_DXDialog> (*make)();
  const char* music;
};
// The index is the clicked area's id, 0 to 5, so the order must follow the areas of the game room
// map. Area 6 is the exit; a seventh game would collide with it.
const GameArea kGames[] = {
    {MakeGame<CGame_Love>, "sound\\sg-music\\music04.wav"},
    {MakeGame<CGame_kiss>, "sound\\sg-music\\game01-music.wav"},
    {MakeGame<CGame_Sword>, "sound\\sg-music\\game02-music.wav"},
    {MakeGame<C_GameRisk>, "sound\\sg-music\\game04-music.wav"},
    {MakeGame<CSGame_1>, "sound\\sg-music\\002.wav"},
    {MakeGame<CSGame_2>, "sound\\sg-music\\game08-music.wav"},
};
constexpr int kGameAreas = static_cast<int>(std::size(kGames));

// One speech of the talk dialog, reporting to the screen.
void Say(C_BaseWnd* screen, int person, UINT speaker, UINT text) {
  CPeople_Talk talk;
  talk.m_nPeopleId = person;
  talk.m_strSpeaker = LoadResString(speaker);
  talk.m_strText = LoadResString(text);
  g_TalkDialog.SetNotifyWnd(screen);
  g_TalkDialog.AddTalk(&talk);
}

// Returns the skill's value, or -1 when the player does not have it, so callers must test for a
// negative result and not for zero.
int HasGameSkill() {
  int value = 0;
  return g_MainNpc.GetWorkSkillValue(kGameSkill, &value) ? value : -1;
}

// Gives the present of a box: the item, shown in a tool box with the box's sound.
void GivePresent(int item, const std::function<void()>& playSound) {
  // A negative item is DrawPresentItem's answer for nothing to give; neither the sound nor the box
  // appears then.
  if (item < 0) return;
  g_MainNpc.AddUnit(item);
  CMessageDialog box;
  box.CreateText("", 0);
  if (playSound) playSound();
  box.ShowToolEffect(item, 0, 1);
}

}  // namespace

// Draws over the whole item table and keeps the first hit within [low, high), giving up after
// kPresentDraws tries. With 60 items and the range 20 to 40, a draw of 25 is returned at once.
int DrawPresentItem(int low, int high) {
  const int count = static_cast<int>(g_ZR5Data.m_apUint.size());
  // The range is cut to the table. With 30 items, 20 to 40 becomes 20 to 29; with 15 items nothing
  // is left and the result is -1.
  if (high > count) high = count;
  if (low < 0) low = 0;
  if (count <= 0 || low >= high) return -1;
  int r = 0;
  for (int i = 0; i < kPresentDraws; ++i) {
    r = plat::rand() % count;
    if (r >= low && r < high) return r;
  }
  // Folds the last missed draw into the range, so a result is certain: 50 with the range 20 to 40
  // gives 20 + 50 % 20 = 40 - 10 = 30.
  return low + r % (high - low);
}

// ---------------------------------------------------------------------------
// The game square

int CGameGrid::EnterGrid(int) {
  // The walk index serves only as a check here, as the game room always uses its own map. A return
  // of 0 means the square was not entered.
  if (FindSquareWalk(TRUE) < 0) return 0;
  EnterMap(CMapRecord{kGameRoomMap, MAP_WALK});
  m_nGamesPlayed = 0;
  int value = 0;
  if (g_MainNpc.GetWorkSkillValue(kGameSkill, &value)) {
    ShowWorkSkillEffect(kGameSkill, &value, g_MainNpc.GetIndex(), false, true);
    m_nGamesAllowed = 5;
  } else {
    m_nGamesAllowed = 3;
  }
  return 1;
}

void CGameGrid::Update(int* pElapsedMs) {
  // The flag is set before the help and the message appear, so a further Update during either
  // cannot show them twice.
  if (!m_bFirstUpdateDone) {
    m_bFirstUpdateDone = 1;
    auto& flags = g_MainNpc.m_aStartFlag;
    if (!flags.empty() && flags[0]) {
      CAniShowDlg help;
      help.Create(0, this, 0, 0);
      help.LoadAnimation(kGameHelp, 0, 0, kHelpPlayMode);
      help.SetEndOptions(1, 30000);
      help.DoModal();
      // Clearing the start flag makes the help appear once per game, not once per visit.
      flags[0] = 0;
    }
    if (HasGameSkill() < 0) ShowMessage(LoadResString(573), 7);
  }
  CWalkGrid::Update(pElapsedMs);
}

// The area must be a valid index into kGames; DoGridAction checks that. The square is hidden
// during the game and shown again even when the game could not be created, and the board's music
// returns only if the game had replaced it.
void CGameGrid::PlayGame(int area) {
  const GameArea& entry = kGames[area];
  Show(FALSE);
  std::unique_ptr<C_DXDialog> game = entry.make();
  if (game->Create(0, this, 0, 0)) {
    g_BGWavePlayer.Play(entry.music, 1, nullptr, 1);
    game->DoModal();
    if (g_pMainProc) g_BGWavePlayer.Play(g_pMainProc->m_strMusic.c_str(), 1, nullptr, 1);
  }
  Show(TRUE);
}

void CGameGrid::DoGridAction() {
  BeginAction();
  if (m_nClickedPerson >= 0) {
    TriggerNpcEventById(m_nClickedPerson);
    C_Game_Base_UI host;
    host.Create(0, this, 0, 0);
    PlaySound("sound\\Yzgmdj.wav");
    host.DoModal();
  } else {
    const int area = m_nClickedAreaId;
    const bool game = area >= 0 && area < kGameAreas;
    // With an allowance of 3, three game clicks play, and the fourth brings only the spoken line
    // below.
    if (game && m_nGamesPlayed < m_nGamesAllowed) PlayGame(area);
    if (area == kGameExitArea) LeaveGrid(-1);
    if (g_pInput) g_pInput->Poll();
    if (m_nGamesPlayed < m_nGamesAllowed)
      ++m_nGamesPlayed;
    else if (game)
      Say(this, 42, 713, 563);
  }
  EndAction(TRUE);
}

// ---------------------------------------------------------------------------
// The shop square

int CShopGrid::EnterGrid(int arg) {
  const int walk = FindSquareWalk(TRUE);
  if (walk < 0) return 0;
  // Unlike the game square, the shop takes its map from the walk record that was found, so the
  // index must be checked first.
  EnterMap(CMapRecord{g_aWalkInfo[static_cast<std::size_t>(walk)].m_strMapName, MAP_SHOP});
  RollShopGoods();
  m_nBoardChoice = arg;
  return 1;
}

void CShopGrid::DoGridAction() {
  BeginAction();
  if (m_nClickedPerson >= 0) {
    TriggerNpcEventById(m_nClickedPerson);
    if (m_nClickedPerson == 35) {
      RunDialog<C_Trade_Dlg>(this);
    } else if (m_nClickedPerson == 45) {
      // With no work events waiting, the list would be empty, so the choice switches to exploring.
      // It is stored in the member and stays that way for the rest of the visit.
      if (m_nBoardChoice == 0 && g_MainNpc.m_aWorkEventPool.empty()) m_nBoardChoice = 1;
      if (m_nBoardChoice == 0)
        RunDialog<CListEventDlg>(this);
      else
        RunDialog<CExploreOne>(this);
    }
  } else if (m_nClickedAreaId == 0 || m_nClickedAreaId == 1) {
    LeaveGrid(-1);
  }
  EndAction(FALSE);
}

// ---------------------------------------------------------------------------
// The home square

CHomeGrid::CHomeGrid() { g_MainNpc.UpdatePeopleNames(); }

void CHomeGrid::Update(int* pElapsedMs) {
  if (m_bWelcomePending) {
    m_bWelcomePending = 0;
    ShowMessage(LoadResString(900), 7);
  }
  CWalkGrid::Update(pElapsedMs);
}

void CHomeGrid::DoGridAction() {
  static const char* const kBoxSounds[3] = {"sound\\Zcmxz.Wav", "sound\\Zcmsg.Wav", "sound\\Zcmbx.Wav"};
  BeginAction();
  const int area = m_nClickedAreaId;
  if (m_nClickedPerson >= 0) {
    TriggerNpcEventById(m_nClickedPerson);
  } else if (area == 2) {
    if (m_bBookmarkReady) {
      m_bBookmarkReady = 0;
      CBookmarkDlg bookmark;
      bookmark.Create(0, this, 0, 0);
      PlaySound("sound\\Zcmsg.Wav");
      bookmark.DoModal();
    }
  } else if (area >= 3 && area <= 5) {
    // Areas 3, 4 and 5 map to boxes 0, 1 and 2; the same index picks the opened flag and the
    // sound.
    int& opened = m_abBoxOpened[area - 3];
    if (opened) {
      ShowMessage(LoadResString(901), 7);
    } else {
      // Only items 20 to 39 are presents; a table without any gives none.
      GivePresent(DrawPresentItem(20, 40), [&] { PlaySound(kBoxSounds[area - 3]); });
      opened = 1;
    }
  } else if (area == 6) {
    PlaySound("sound\\Zcmdh.Wav");
    ExchangeTalk();
  } else if (area == 9) {
    LeaveGrid(-1);
  }
  EndAction(TRUE);
}

// An exchange in two steps, kept in m_nHomeValue. State 0 makes the request and moves to 1; state
// 1 looks for the goods and, after a successful exchange, returns to 0 so it can start over. State
// 2 only resets to 0, and nothing is said.
void CHomeGrid::ExchangeTalk() {
  constexpr int kGoods = 10, kGoodsNeeded = 5, kReward = 19;
  int& state = g_MainNpc.m_nHomeValue;
  CPeople_Talk talk;
  talk.m_strSpeaker = LoadResString(712);
  if (state == 0) {
    talk.m_strText = LoadResString(667);
    state = 1;
  } else if (state == 1) {
    UINT text = 667;
    CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
    // The stored count is limited to the array's size, so the search cannot run past the bag's
    // entries.
    const int used = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
    CUnitEntry* end = bag.m_aEntry + used;
    // One entry alone must hold at least five; entries of 3 and 2 are not added together.
    CUnitEntry* entry = std::find_if(bag.m_aEntry, end, [](const CUnitEntry& e) {
      return e.m_nId == kGoods && e.m_nCount >= kGoodsNeeded;
    });
    // The question is asked only when the goods were found. Any answer but 6 leaves the bag and
    // the state unchanged, and the first request is repeated.
    if (entry != end && ShowMessage(LoadResString(714), 4) == 6) {
      entry->m_nCount -= kGoodsNeeded;
      // An emptied entry is filled with the last one, which is then cleared, so the used entries
      // stay contiguous. With 4 entries and the second emptied, the fourth moves there and the
      // count becomes 3. The order of the bag is not kept.
      if (entry->m_nCount <= 0) {
        *entry = bag.m_aEntry[used - 1];
        bag.m_aEntry[used - 1] = CUnitEntry{};
        bag.m_nCount = used - 1;
      }
      g_MainNpc.AddUnit(kReward);
      text = 668;
      state = 0;
    }
    talk.m_strText = LoadResString(text);
  } else {
    if (state == 2) state = 0;
    return;
  }
  g_TalkDialog.ClearContents();
  g_TalkDialog.SetNotifyWnd(this);
  g_TalkDialog.AddTalk(&talk);
}

// ---------------------------------------------------------------------------
// A girl's home

void CGFGrid::SetGirl(int girl) { m_nGirl = girl; }

// The person must be 22 to 25, which DoGridAction ensures, because person - 22 indexes kParam. If
// the gift dialog returns no valid item, the affection change is skipped, but the person's event
// still follows.
void CGFGrid::OfferGift() {
  // Copied before the modal dialog, so the gift and the event below concern the same person
  // whatever is clicked meanwhile.
  const int person = m_nClickedPerson;
  CGiftDlg gift;
  gift.Create(0, this, 0, 0);
  const int item = gift.DoModal();
  const int girl = GirlIndexOfType(person);
  if (item >= 0 && static_cast<std::size_t>(item) < g_ZR5Data.m_apUint.size() && girl >= 0) {
    static const int kParam[4] = {PARAM_AFFECTION_A, PARAM_AFFECTION_C, PARAM_AFFECTION_B, PARAM_AFFECTION_D};
    const int value = g_ZR5Data.m_apUint[static_cast<std::size_t>(item)]->m_anValue[girl];
    // The change record is owned here: ShowParamChanges gets the list, and the loop after it frees
    // the entries.
    std::vector<CChange_Paramater*> changes{new CChange_Paramater("", kParam[person - 22], value)};
    g_MainNpc.ShowParamChanges(changes, 1);
    for (CChange_Paramater* c : changes) delete c;
  }
  TriggerNpcEventById(person);
}

void CGFGrid::DoGridAction() {
  BeginAction();
  const int area = m_nClickedAreaId;
  if (m_nClickedPerson >= 0) {
    Invalidate();
    g_ChooseDialog.SetNotifyWnd(this);
    // Choice 0 offers a gift and works only for persons 22 to 25; choice 1 starts the person's
    // event. Any other result does nothing.
    const int choice = g_ChooseDialog.Choose({LoadResString(376), LoadResString(377)});
    if (choice == 1)
      TriggerNpcEventById(m_nClickedPerson);
    else if (choice == 0 && m_nClickedPerson >= 22 && m_nClickedPerson <= 25)
      OfferGift();
  } else if (area >= 1 && area <= 3) {
    int& opened = m_abBoxOpened[area - 1];
    if (!opened) {
      // The range is the whole item table, so the first draw always hits. An empty table yields -1
      // and no present, yet the box still counts as opened.
      GivePresent(DrawPresentItem(0, static_cast<int>(g_ZR5Data.m_apUint.size())), nullptr);
      opened = 1;
    }
  } else if (area == 4) {
    LeaveGrid(-1);
  }
  EndAction(TRUE);
}

/*
 * Carries out the commands of story events, one call per command, and fires the events tied to a
 * person. RunPlayerCommand takes the type code as an index into a table of handlers, and each
 * handler casts the command to its own type and acts on the game's globals, the dialogs or the
 * screen. The handlers share the event background, which this code creates and deletes, and the
 * event window, which is hidden while a dialog plays over the background. In a replay, the
 * handlers marked in the table are passed over. InitEventSystem has to run before the choice
 * dialog is used, since it creates that dialog.
 */
#include "event/CommandRunner.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "data/LanguageText.h"
#include "services/Board.h"
#include "services/GameMessageBox.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "event/ChooseDialog.h"
#include "data/EventPool.h"
#include "event/EventVideo.h"
#include "data/GameEvent.h"
#include "data/Hearsay.h"
#include "data/People.h"
#include "event/PictureDialogs.h"
#include "event/SceneChange.h"
#include "event/SceneExchange.h"
#include "data/SceneLookup.h"
#include "data/StoryServices.h"
#include "data/Switch.h"
#include "event/TalkDialog.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "services/WorkSkillEffect.h"

// Owned here: created on first use, deleted by InitEventSystem or by a background command without
// a file. It can be non-null and still have no surface when a load failed, so
// LoadEventBackground's result tells whether there is a picture.
C_DXBitmap* g_pEventBackground = nullptr;
int g_bEventReplay = 0;

namespace {

// While set, it receives the commands in place of the handlers.
PlayerCommandHook g_pfnHook = nullptr;

constexpr const char* kMusicFolder = "Sound\\music";
constexpr const char* kPictureFolder = "Data\\event\\data\\2D";
constexpr int kAffectionSkill = 35;
constexpr UINT kPlayerNameText = 16;  // the player's name in a letter
constexpr int kLetterKind = 4;

void SystemMessage(const char* text) { MessageBoxA(nullptr, text, "", MB_OK); }

void SystemMessageAndLog(const std::string& text) {
  SystemMessage(text.c_str());
  WriteRunLogLine(text);
}

template <class T>
T& As(GAMEMSG_PLAYERCOMMAND& command) {
  // The cast is unchecked. It is right only while a handler's place in kCommands agrees with the
  // type code of the command class it names.
  return static_cast<T&>(command);
}

// The board or square screen does not show behind the event picture.
bool EventWindowsHide() { return g_pEventBackground && g_pEventWnd; }

void HideEventWindows() {
  if (EventWindowsHide()) ShowWindowChain(g_pEventWnd, FALSE, -1);
}

void ShowEventWindows() {
  if (EventWindowsHide()) ShowWindowChain(g_pEventWnd, TRUE, -1);
}

// Every action of a branch, in order; an empty slot runs nothing.
void RunBranch(const CGameEvent* event, int index) {
  // An index of -1, which Choose gives for an empty list, ends here and runs nothing.
  if (!event || index < 0 || index >= CGameEvent::BRANCHES || !event->m_apBranch[index]) return;
  event->m_apBranch[index]->RunActions();
}

// ---------------------------------------------------------------------------
// The commands

int PlayMusic(GAMEMSG_PLAYERCOMMAND& c) {
  const std::string path = MakeDataPath(kMusicFolder, As<CPlay_Music>(c).m_strFile);
  // An empty path leaves the current music playing.
  if (!path.empty()) g_BGWavePlayer.Play(path.c_str(), FALSE, nullptr, 0);
  return 1;
}

// The scene change from the screen as it stands to the event background.
void ChangeToBackground() {
  // The screen is captured before the window is hidden, so the change starts from what the player
  // was seeing. The copy belongs to this function and has to outlive the exchange. The background
  // must already exist, as its bitmap is used unchecked.
  C_DibBmp* copy = CaptureScreen();
  if (g_pEventWnd) g_pEventWnd->Show(FALSE);
  ShowMouseCursor(FALSE);
  if (g_bEventReplay)
    RunSceneExchange(g_pEventWnd, copy, g_pEventBackground->GetBmp(), (plat::rand() & 1) ? 1 : 2, 10);
  else
    RunSceneExchange(g_pEventWnd, copy, g_pEventBackground->GetBmp(), 8, 30);
  ShowMouseCursor(TRUE);
  if (g_pEventWnd) g_pEventWnd->Show(TRUE);
  delete copy;
}

int ChangeBackground(GAMEMSG_PLAYERCOMMAND& c) {
  const std::string& file = As<CChange_BackGround>(c).m_strFile;
  // Outside a replay, a command without a file takes the picture away with no scene change. The
  // pointer is cleared too, because the drawing and window code test it.
  if (file.empty() && !g_bEventReplay) {
    delete g_pEventBackground;
    g_pEventBackground = nullptr;
    return 1;
  }
  if (file.empty()) {
    // A replayed event without a picture changes to black.
    if (!g_pEventBackground) g_pEventBackground = new C_DXBitmap;
    g_pEventBackground->CreateEmpty(g_rcScreen.right, g_rcScreen.bottom, 0, 0, RGB(0, 0, 0));
    if (!g_pEventBackground->GetSurface()) return 0;
  } else {
    const std::string path = MakeDataPath(kEventBackgroundFolder, file);
    if (!LoadEventBackground(path)) return 0;
    // Recorded only after the load succeeded, so a picture that could not be shown does not count
    // as seen.
    g_docGame.AddSeenBackground(path);
  }
  ChangeToBackground();
  return 1;
}

int PeopleTalk(GAMEMSG_PLAYERCOMMAND& c) {
  auto& talk = As<CPeople_Talk>(c);
  // This handler also runs in a replay, so the person is recorded then as well.
  g_docGame.AddMetPeople(talk.m_nPeopleId);
  HideEventWindows();
  g_TalkDialog.SetNotifyWnd(g_pEventWnd);
  g_TalkDialog.AddTalk(&talk);
  ShowEventWindows();
  return 1;
}

int Nothing(GAMEMSG_PLAYERCOMMAND&) { return 1; }

bool IsAffection(int code) { return code >= PARAM_AFFECTION_A && code <= PARAM_AFFECTION_D; }

// The changes are scaled on copies: the event keeps its own amounts, so that a
// repeatable event gives the same each time.
int ChangeParameters(GAMEMSG_PLAYERCOMMAND& c) {
  const auto& changes = As<CChange_ParamaterWhole>(c).m_apChange;
  if (changes.empty()) return 1;
  int percent = 100, skillValue = 0;
  const bool affection =
      std::any_of(changes.begin(), changes.end(), [](const CChange_Paramater* p) { return p && IsAffection(p->m_nType); });
  // One affection change in the list is enough to show the skill's effect, once for the whole
  // command, and to raise the percentage from 100 to 102.
  if (affection && g_MainNpc.GetWorkSkillValue(kAffectionSkill, &skillValue)) {
    ShowWorkSkillEffect(kAffectionSkill, &skillValue, g_MainNpc.GetIndex(), false, true);
    percent = 102;
  }
  std::vector<CChange_Paramater*> copies;
  for (const CChange_Paramater* change : changes) {
    if (!change) continue;
    auto* copy = new CChange_Paramater(*change);
    // Other kinds keep their amount. The cast cuts towards zero: 50 at a rate of 1.5 with the
    // skill is 50 * 1.5 * 102 * 0.01 = 76.5, stored as 76, and -50 becomes -76.
    if (IsAffection(copy->m_nType))
      copy->m_nValue = static_cast<int>(copy->m_nValue * static_cast<double>(g_MainNpc.m_fAffectionRate) * percent * 0.01);
    copies.push_back(copy);
  }
  // The changes past the fourth are freed by the player; the first four stay here.
  g_MainNpc.ShowParamChanges(copies, TRUE);
  for (CChange_Paramater* copy : copies) delete copy;
  return 1;
}

int GetTool(GAMEMSG_PLAYERCOMMAND& c) {
  const auto& tool = As<CGet_Tool>(c);
  g_TalkDialog.ClearContents();
  // Units are added or removed one at a time, but the box below appears once for the whole
  // command.
  for (int i = 0; i < tool.m_byCount; ++i) {
    if (tool.m_bLose)
      g_MainNpc.RemoveUnit(tool.m_byIndex);
    else
      g_MainNpc.AddUnit(tool.m_byIndex);
  }
  CMessageDialog box;
  box.CreateText("", 0);
  box.m_bGain = tool.m_bLose ? 0 : 1;
  box.ShowToolEffect(tool.m_byIndex, 0, 1);
  return 1;
}

void TakeCard(int index) {
  const auto it = std::find_if(g_MainNpc.m_aCard.begin(), g_MainNpc.m_aCard.end(),
                               [&](const CCardCalcData& card) { return card.GetCardIndex() == index; });
  if (it == g_MainNpc.m_aCard.end()) return;
  // Read before RemoveCard, which can leave the iterator dangling. Whole hundreds count: 350 gives
  // 3.
  const int value = it->GetExp() / 100;
  if (!g_MainNpc.RemoveCard(index)) return;
  CMessageDialog box;
  box.CreateText("", 0);
  box.m_bGain = 0;
  box.ShowToolEffect(index, value, 0);
}

int GetCard(GAMEMSG_PLAYERCOMMAND& c) {
  const auto& card = As<CGet_Card>(c);
  g_TalkDialog.ClearContents();
  if (card.m_byCount == 0) {
    SystemMessage("GET_CARD is invalidate");
    return 1;
  }
  // Each lost card goes through TakeCard and gets its own box; once no card of that index is left,
  // the remaining rounds do nothing.
  for (int i = 0; i < card.m_byCount; ++i) {
    if (card.m_bLose)
      TakeCard(card.m_byIndex);
    else
      g_MainNpc.AddCardAtLevel(card.m_byIndex, card.m_byStage, card.m_byLevel, 1);
  }
  return 1;
}

int GoToGrid(GAMEMSG_PLAYERCOMMAND& c) {
  const int type = As<CGoTo_Grid>(c).m_nGridType;
  if (type < 0) {
    SystemMessage("GOTO_GRID is invalidate");
    return 1;
  }
  // A missing grid is reported, yet the command still returns 1 like the other rejected ones.
  if (!SendPieceToGridOfType(type)) SystemMessage("can't find the grid.");
  return 1;
}

int MakeChoice(GAMEMSG_PLAYERCOMMAND& c) {
  const auto& choice = As<CMake_Choice>(c);
  g_ChooseDialog.SetNotifyWnd(g_pEventWnd);
  // The window is remembered because the chosen branch can delete the background. EventWindowsHide
  // would then be false at the end, and without this pointer the window would stay hidden.
  C_BaseWnd* hidden = EventWindowsHide() ? g_pEventWnd : nullptr;
  if (hidden) ShowWindowChain(hidden, FALSE, -1);
  const int chosen = g_ChooseDialog.Choose(choice.m_astrChoice);
  // The row picked is the branch number, so the texts and the event's branches have to be in the
  // same order.
  RunBranch(choice.m_pEvent, chosen);
  if (EventWindowsHide())
    ShowWindowChain(g_pEventWnd, TRUE, -1);
  else if (hidden)
    ShowWindowChain(hidden, TRUE, -1);
  return 1;
}

int ActiveChoice(GAMEMSG_PLAYERCOMMAND& c) {
  // Takes the first branch without asking. Unlike MakeChoice, this also runs in a replay.
  RunBranch(As<CActive_CHOICE>(c).m_pEvent, 0);
  return 1;
}

// Switching these on makes the heroine known.
constexpr struct {
  const char* name;
  int person;
} kLoveStarts[] = {{"lovestart01", 21}, {"lovestart02", 23}, {"lovestart03", 22}, {"lovestart04", 24}};

int ChangeSwitch(GAMEMSG_PLAYERCOMMAND& c) {
  const auto& sw = As<CChange_Switch>(c);
  // The cell is found by index, while the heroine below is matched by the switch's name; the two
  // come separately from the command.
  int* cell = GetSwitchCell(sw.m_nIndex);
  if (!cell) {
    SystemMessageAndLog("CHANGE_SWITCH is invalidate, and overflower the max subscript of g_Switch");
    return 1;
  }
  *cell = sw.m_nValue;
  // Switching off makes nobody known.
  if (sw.m_nValue == 0) return 1;
  for (const auto& love : kLoveStarts)
    if (sw.m_strName == love.name) g_MainNpc.m_aPeople.push_back(love.person);
  return 1;
}

int ChangeVariable(GAMEMSG_PLAYERCOMMAND& c) {
  const auto& v = As<CChange_Variable>(c);
  // The negated comparison also turns away a NaN, which a plain test for <= 0 would let through.
  // Valid indices run from 0 to VARIABLE_COUNT - 1.
  if (v.m_nIndex < 0 || v.m_nIndex >= VARIABLE_COUNT || !(v.m_fValue > 0.0f)) {
    SystemMessageAndLog("Unable find variable.\n");
    return 1;
  }
  g_fVariable[v.m_nIndex] = v.m_fValue;
  return 1;
}

// A letter is numbered after the letters already heard, and its text with the
// player's name becomes the pending letter. The command keeps its own text.
std::string NumberLetter(const std::string& content) {
  // No list counts as no letters, so the first letter gets "0001. " and the one after four others
  // "0005. ".
  std::vector<std::string>* letters = g_aHearsayKind[kLetterKind].GetList("");
  const std::size_t n = letters ? letters->size() : 0;
  // The name goes into this copy, which becomes the pending letter; the returned text keeps the
  // placeholder.
  std::string letter = content;
  ReplaceEach(letter, LoadResString(kPlayerNameText), g_MainNpc.GetName());
  g_MainNpc.m_strLetter = letter;
  char number[16];
  // The cap holds the number to seven digits, which with the full stop, the space and the end mark
  // fits well inside 16 bytes.
  std::snprintf(number, sizeof number, "%04d. ", static_cast<int>(std::min<std::size_t>(n + 1, 9999999)));
  return number + content;
}

// Drops a carriage return only when a line feed follows: "a\r\nb" becomes "a\nb", while a lone
// one, or one at the very end, stays.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

int RecordEvent(GAMEMSG_PLAYERCOMMAND& c) {
  const auto& record = As<CRecord_Event>(c);
  if (record.m_strContent.empty()) return 1;
  // Kind 0 goes to the journal and kind 9 to the hearsay lists; other kinds are ignored without a
  // message.
  if (record.m_nKind == 0) {
    g_MainNpc.m_astrJournal.push_back(record.m_strContent);
    return 1;
  }
  if (record.m_nKind != 9) return 1;
  const int kind = FindHearsayKind(record.m_strKind);
  if (kind < 0 || kind >= HEARSAY_KINDS) {
    SystemMessageAndLog("Unable Record Event,it's type is " + record.m_strKind + " \n");
    return 1;
  }
  // The letter is numbered before it is added, so the count does not yet include it. NumberLetter
  // also sets the pending letter as a side effect.
  const std::string content = kind == kLetterKind ? NumberLetter(record.m_strContent) : record.m_strContent;
  // With no subject, the text itself is passed in the subject's place, with its line ends reduced
  // to line feeds.
  if (!record.m_strSubject.empty())
    g_aHearsayKind[kind].AddHearsay(record.m_strSubject, content);
  else
    g_aHearsayKind[kind].AddHearsay(WithoutCarriageReturns(content), "");
  return 1;
}

int StartTalk(GAMEMSG_PLAYERCOMMAND& c) {
  if (As<CStart_Talk>(c).m_bClear) g_TalkDialog.ClearContents();
  return 1;
}

int FightBoss(GAMEMSG_PLAYERCOMMAND& c) {
  const int boss = As<CFight_Boss>(c).m_nBoss;
  if (boss < 0) {
    SystemMessage("FIGHT_BOSS is invalidate");
    return 1;
  }
  // Without the main procedure there is no fight, and the last boss and result stay as they were.
  if (!g_pMainProc) return 1;
  // Set before the fight, so the boss is already known while it runs; the result still holds the
  // previous one until the fight returns.
  g_MainNpc.m_nLastBoss = boss;
  g_MainNpc.m_nLastBossResult = FightEventBoss(boss);
  return 1;
}

int GoToPass(GAMEMSG_PLAYERCOMMAND& c) {
  // Only leaves the name as pending; the pass is not changed here.
  g_strPendingPass = As<CGoTo_Pass>(c).m_strPass;
  return 1;
}

int PlayVideo(GAMEMSG_PLAYERCOMMAND& c) {
  g_BGWavePlayer.Stop(2);
  PlayAvi(As<CPlay_Avi>(c).m_strFile, 0, 0, 0, 0, 0);
  RestoreScreenAfterShow();
  return 1;
}

int PlayPicture(GAMEMSG_PLAYERCOMMAND& c) {
  g_BGWavePlayer.Stop(4);
  ShowEventPicture(MakeDataPath(kPictureFolder, As<CPlay_Bmp>(c).m_strFile), FALSE);
  RestoreScreenAfterShow();
  return 1;
}

// Declared early because the command table names it, while its definition needs the interface
// table further down.
int PopInterface(GAMEMSG_PLAYERCOMMAND& c);

// A rule's position in kCommands is its type code, from 0 for PlayMusic to 20 for PlayPicture.
// Codes that do nothing keep a Nothing entry, since removing one would shift the codes after it.
struct CommandRule {
  int (*run)(GAMEMSG_PLAYERCOMMAND&);
  // Set for the handlers that change parameters, tools, cards, switches and other progress, so a
  // replay shows talk, pictures and video without applying those changes again.
  bool skippedInReplay;
};

// By type code.
constexpr CommandRule kCommands[] = {
    {PlayMusic, false},        {ChangeBackground, false}, {PeopleTalk, false},   {Nothing, false},
    {ChangeParameters, true},  {GetTool, true},           {GetCard, true},       {GoToGrid, true},
    {Nothing, false},          {MakeChoice, true},        {ActiveChoice, false}, {ChangeSwitch, true},
    {ChangeVariable, true},    {RecordEvent, true},       {StartTalk, false},    {FightBoss, true},
    {GoToPass, true},          {PlayVideo, false},        {PopInterface, true},  {Nothing, false},
    {PlayPicture, false},
};

// ---------------------------------------------------------------------------
// The interfaces an event opens by name

// The girl pass whose switch is set, the first one by default.
int ChosenGirlPass() {
  static const struct {
    const char* name;
    int pass;
  } kGirlSwitches[] = {{"A103w-go", 22}, {"B103w-go", 24}, {"C104w-go", 23}, {"D104x2-go", 25}};
  // Table order decides when several switches are on.
  for (const auto& g : kGirlSwitches)
    if (GetSwitchByName(g.name)) return g.pass;
  return 22;
}

void EnterGirlPass() {
  static const struct {
    int pass;
    int work;
  } kSpecialWorks[] = {{22, 31}, {23, 33}, {24, 32}, {25, 34}};
  // With "B103w-go" as the first switch on, the pass is 24 and the special work entered below is
  // 32.
  const int pass = ChosenGirlPass();
  g_MainNpc.m_aGirl.push_back(pass);
  const auto hidden =
      std::find_if(g_aHidePass.begin(), g_aHidePass.end(), [&](const CPass& p) { return p.m_nPassType == pass; });
  if (hidden != g_aHidePass.end())
    g_CurPass = *hidden;
  else
    SystemMessage("try to get pass not existing");
  // Taken from the current pass, so it has to follow the search. When the pass was not found, the
  // current pass is unchanged and its own name becomes pending.
  g_strPendingPass = g_CurPass.m_strPass;
  for (const auto& w : kSpecialWorks)
    if (w.pass == pass) g_MainNpc.EnterSpecialWork(w.work);
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

struct InterfaceRule {
  // Compared exactly, including case.
  const char* name;
  void (*open)();
};

// The interfaces of the story itself; every other name is a game or screen the
// shell opens.
constexpr InterfaceRule kStoryInterfaces[] = {
    {"jieyao", EnterGirlPass},
    {"C-homes", [] {}},
    {"over", [] { g_nGameEnd = 1; }},
    {"lunhui", [] { g_nGameEnd = 2; }},
};

int PopInterface(GAMEMSG_PLAYERCOMMAND& c) {
  const std::string& name = As<CPop_Interface>(c).m_strName;
  for (const InterfaceRule& rule : kStoryInterfaces) {
    // A match ends the command even when its opener is empty, as for "C-homes", so that name does
    // not reach OpenEventInterface.
    if (name != rule.name) continue;
    rule.open();
    return 1;
  }
  OpenEventInterface(name);
  return 1;
}

}  // namespace

// Returns the previous hook so the caller can put it back; null returns commands to the handlers.
PlayerCommandHook SetPlayerCommandHook(PlayerCommandHook hook) {
  const PlayerCommandHook old = g_pfnHook;
  g_pfnHook = hook;
  return old;
}

int RunPlayerCommand(LPARAM param) {
  auto* command = reinterpret_cast<GAMEMSG_PLAYERCOMMAND*>(param);
  if (!command) return 1;
  // The hook comes before the range and replay checks, so it also sees unknown types and commands
  // a replay would skip. Its result is returned as it is.
  if (g_pfnHook) return g_pfnHook(*command);
  const int type = command->m_nType;
  // An unknown type counts as done. Among the handlers, only ChangeBackground returns 0, when it
  // has no picture to show.
  if (type < 0 || type >= static_cast<int>(std::size(kCommands))) return 1;
  const CommandRule& rule = kCommands[type];
  if (rule.skippedInReplay && g_bEventReplay) return 1;
  return rule.run(*command);
}

C_DXBitmap* LoadEventBackground(const std::string& path) {
  if (!g_pEventBackground) g_pEventBackground = new C_DXBitmap;
  // An empty path keeps the current picture. The result still belongs to the global pointer, so
  // callers must not delete it.
  if (!path.empty()) g_pEventBackground->Create(path.c_str(), 0, 0, FALSE);
  return g_pEventBackground->GetSurface() ? g_pEventBackground : nullptr;
}

int InitEventSystem() {
  delete g_pEventBackground;
  g_pEventBackground = nullptr;
  g_TalkDialog.Init(0);
  g_ChooseDialog.Create(0, nullptr, 0, 0);
  // Variables start at 1, in keeping with ChangeVariable, which accepts only values above zero.
  std::fill(std::begin(g_fVariable), std::end(g_fVariable), 1.0f);
  return 1;
}

namespace {

// The current pass's pool goes first, and the general pool is tried only when nothing fired there.
// The person must be set in m_nCurNpc beforehand.
int FirePersonEvents() {
  int fired = g_PassEventPool.TriggerEvent(5);
  if (!fired) fired = g_AllEventPool.TriggerEvent(5);
  return fired;
}

}  // namespace

int TriggerNpcEventById(int person) {
  g_MainNpc.m_nCurNpc = person;
  const int fired = FirePersonEvents();
  // The person is current only while the events fire; -1 means none.
  g_MainNpc.m_nCurNpc = -1;
  return fired;
}

int TriggerNpcEvent(const std::string& name) {
  // Here the person found stays current after the call, unlike in TriggerNpcEventById.
  g_MainNpc.m_nCurNpc = FindNpcByName(name);
  return FirePersonEvents();
}

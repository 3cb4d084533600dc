// Passes: entering a pass (its map, music, spirits and events), the pass change an
// event asks for, a new game, a loaded game and the system menu.
#include <cstdio>
#include <cstring>

#include "services/BackgroundLoader.h"
#include "app/FirstUI.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "app/PlayWnd.h"
#include "app/SystemDialog.h"
#include "battle/screen/FightDialog2.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DialogList.h"
#include "engine/DibBmp.h"
#include "engine/RunLog.h"
#include "event/CommandRunner.h"
#include "event/EventVideo.h"
#include "data/StoryServices.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"
#include "platform/System.h"
#include "event/SceneExchange.h"

namespace {

constexpr const char* kMusicFolder = "sound\\music";
constexpr int kStartSpirits = 5;

// A file of the music folder; none for an empty name.
std::string MusicPath(const std::string& name) { return name.empty() ? std::string() : MakeDataPath(kMusicFolder, name); }

void ForgetPieceSquare() {
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->m_qtCurGrid = nullptr;
}

// The pass-bound lists: accepted work events and exploration tasks.
void ClearPassContents() {
  g_apWorkContent.clear();
  g_apEventContent.clear();
}

void LogLine(const char* format, const std::string& text) {
  char line[400];
  std::snprintf(line, sizeof line, format, text.c_str());
  WriteRunLogLine(line);
}

// Loads the map of g_CurPass into the board map, with the run-log line of the result.
// True when the board can be played on: the map was read and holds a square for the
// piece to stand on (a damaged chip file leaves a map without squares).
bool LoadPassMap(const char* okFormat, const char* failFormat) {
  std::strcpy(g_szMapDir, "mapData");
  const std::string& file = g_CurPass.m_strMapFile;
  const std::string path = file.empty() ? std::string() : MakeMapPath(file);
  const BOOL loaded = g_pMap->Init(path.c_str(), 0);
  LogLine(loaded ? okFormat : failFormat, file);
  return loaded && g_pMap->GetNodeCount() > 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entering a pass

void CMainProc::PlacePassSpirits() {
  std::vector<CSpiritLoadInfo>& saved = g_docGame.m_aSpiritLoadInfo;
  if (saved.empty()) {
    for (int i = 0; i < kStartSpirits; ++i) g_pMap->SpawnRandomSpirit();
    return;
  }
  for (const CSpiritLoadInfo& s : saved) {
    if (s.m_nOwner <= 0) continue;
    if (CFloatSpirit* spirit = g_pMap->AddSpirit(s.m_nSpirit)) spirit->SetOwner(s.m_nOwner, g_pMap);
  }
  saved.clear();
}

void CMainProc::StartPassMusic() {
  m_strMusic = MusicPath(g_CurPass.m_strSoundFile);
  g_MainNpc.m_strMusic = MusicPath(g_CurPass.m_strFightMusic);
  PlayPassMusic();
}

void CMainProc::PlayPassMusic() { g_BGWavePlayer.Play(m_strMusic.c_str(), TRUE, nullptr, C_DXBGWavePlayer::FLAG_FADEIN); }

BOOL CMainProc::ChangeAct(const std::string& name) {
  g_MainNpc.m_nPassType = FindPassNumber(name);
  delete g_pSceneBitmap;
  g_pSceneBitmap = nullptr;
  if (!g_pMap) g_pMap = new CZRMap;
  ForgetPieceSquare();
  LoadingProgress(85);

  // The pass's files come from the pass table first; a name in neither table
  // leaves them empty, each with its message.
  const CPass* pass = FindPassByName(name, false);
  const char* missing[3] = {"'s map file is not existing", "'s sound file is not existing",
                            "'s fighting music is not existing"};
  std::string CPass::*fields[3] = {&CPass::m_strMapFile, &CPass::m_strSoundFile, &CPass::m_strFightMusic};
  for (int i = 0; i < 3; ++i) {
    if (pass) {
      g_CurPass = *pass;
    } else {
      MessageBoxA(nullptr, (name + missing[i]).c_str(), "", MB_OK);
      g_CurPass.*fields[i] = std::string();
    }
  }
  g_MainNpc.m_strCurPassName = name;
  ShowPassTurn(TRUE);
  const bool playable = LoadPassMap("g_pMap->Init(%s) success", "g_pMap->Init(%s) false");
  LoadingProgress(90);
  StartPassMusic();
  PlacePassSpirits();
  LoadingProgress(95);
  g_pMap->SortDrawList();

  const CPass* events = FindPassByName(g_MainNpc.m_strCurPassName);
  LogLine("g_PassEventPool.LoadEventFromOneDir(%s) start", name);
  // A loaded game brought the pass's events with it.
  if (!g_bPassEventsRestored) g_PassEventPool.LoadEventFromOneDir(events ? events->m_strEventFile : std::string());
  g_bPassEventsRestored = 0;
  LogLine("g_PassEventPool.LoadEventFromOneDir(%s) end", name);
  if (!playable) {
    LogLine("CMainProc::ChangeAct(%s) return FALSE", name);
    return 0;
  }
  LogLine("CMainProc::ChangeAct(%s) return TRUE", name);
  return 1;
}

void CMainProc::LeaveForBadMap() {
  // The file that is damaged: the map's chip file when that could not be read.
  const std::string chip = g_pMap ? g_pMap->m_strUnreadChipFile : std::string();
  const std::string text =
      chip.empty()
          ? "The board map \"" + g_CurPass.m_strMapFile + "\" cannot be played on: the game returns to the title."
          : "The board map's chip file \"" + chip + "\" cannot be read: the game returns to the title.";
  WriteRunLogLine(text);
  MessageBoxA(nullptr, text.c_str(), "", MB_OK);
  // The next game reads the map again: it may have been mended meanwhile.
  if (g_pMap) g_pMap->FreeMap();
  g_bPieceBusy = 0;
  LeaveToTitle();
}

void CMainProc::LeavePassState() {
  ClearPassContents();
  g_MainNpc.m_pActiveSpirit = nullptr;
  // The effects are dropped without ending them.
  g_MainNpc.m_aPriest.clear();
  if (m_bDieControl) {
    m_bDieControl = 0;
    g_MainNpc.m_nThiefCount = 0;
  }
}

void CMainProc::ShowBoardAfterLoad() {
  m_bJustEntered = 1;
  if (g_pPlayWnd) g_pPlayWnd->EndLoading();
  Show(TRUE);
  if (g_pMap) g_pMap->m_bScrollEnabled = TRUE;
  g_bPieceBusy = 0;
}

BOOL CMainProc::GoToPass(const std::string& name) {
  LeavePassState();
  LoadingProgress(80);
  if (!ChangeAct(name)) {
    LeaveForBadMap();
    return 0;
  }
  LoadingProgress(100);
  if (name == LoadResString(730)) {
    g_MainNpc.LeaveSpecialWork();
    UpdateStatus();
  }
  ShowBoardAfterLoad();
  return 1;
}

void CMainProc::OnChangePass() {
  const std::string pass = g_strPendingPass;
  g_MainNpc.m_nPieceSquare = -1;
  g_MainNpc.m_nBout = 0;
  ForgetPieceSquare();
  g_MainNpc.m_nPassType = FindPassNumber(pass);
  BeginLoadingScreen(g_MainNpc.m_nPassType);
  GoToPass(pass);
  g_MainNpc.m_strLetter.clear();
  g_strPendingPass.clear();
}

BOOL CMainProc::ChangeActByNumber(int n, BOOL bHidden) {
  if (!g_pMap) g_pMap = new CZRMap;
  const CPass* pass = nullptr;
  if (bHidden) {
    for (const CPass& p : g_aHidePass)
      if (p.m_nPassType == n) pass = &p;
  } else if (n >= 0 && static_cast<std::size_t>(n) < g_aPass.size()) {
    pass = &g_aPass[static_cast<std::size_t>(n)];
  }
  for (int i = 0; i < 3; ++i) {
    if (pass)
      g_CurPass = *pass;
    else
      MessageBoxA(nullptr, "try to get pass not existing", "", MB_OK);
  }
  g_MainNpc.m_strCurPassName = g_CurPass.m_strPass;
  ShowPassTurn(FALSE);
  LoadPassMap("g_pMap->Init(%s) seccess", "g_pMap->Init(%s) failse");
  StartPassMusic();
  return 1;
}

// ---------------------------------------------------------------------------
// New and loaded games, the system menu

void CMainProc::NewGame(int bContinue) {
  m_bDieControl = 0;
  if (!bContinue) {
    if (g_pInput) g_pInput->ShowMouse(FALSE);
    g_BGWavePlayer.Stop(2);
    PlayAvi("SO.avi", 2, 0, 0, 0, 0);
    if (g_pInput) g_pInput->ShowMouse(TRUE);
  }
  BeginLoadingScreen(0);
  g_docGame.NewGameData(bContinue);
  if (g_aPass.empty())
    MessageBoxA(nullptr, "try to get pass not existing", "", MB_OK);
  else
    g_CurPass = g_aPass.front();
  GoToPass(g_CurPass.m_strPass);
  UpdateStatus();
}

void CMainProc::LoadGame(int slot) {
  CSaveHeader header;
  if (!g_docGame.ReadSaveHeader(slot, &header)) return;
  // A damaged slot is refused by the load at once, with its box over the board.
  if (!header.m_bDamaged) BeginLoadingScreen(header.m_nPassType);
  // A slot that fails to load leaves the running game whole: its tasks, work
  // events and the piece's square are replaced only by a loaded game's (the
  // pass's entry forgets the square). The board's next update closes the loading
  // screen of a failed load.
  if (!g_docGame.LoadGame(slot)) return;
  LoadingProgress(80);
  if (!ChangeAct(g_MainNpc.m_strCurPassName)) {
    LeaveForBadMap();
    return;
  }
  LoadingProgress(100);
  ShowBoardAfterLoad();
  m_bDieControl = 0;
  UpdateStatus();
  if (g_MainNpc.HasSpirit(0)) ReapplySpirit(0);
}

void CMainProc::LeaveToTitle() {
  if (g_docGame.m_bOnline) m_chat.Logout(1);
  // The title screen replaces the board at the next frame; the board stays for the
  // next game.
  auto* title = new C_First_UI;
  if (title->Create(0, nullptr, 0, 0))
    g_DialogList.Push(title, TRUE);
  else
    delete title;
}

void CMainProc::OpenSystemMenu() {
  CSystemDialog dialog;
  dialog.Create(0, this, 0, 0);
  switch (dialog.DoModal()) {
    case 30:
      LeaveToTitle();
      break;
    case 32:
      NewGame(0);
      break;
    case 33:
      LoadGame(dialog.m_nLoadSlot);
      break;
    default:
      break;
  }
  // The dialog may have changed the volumes.
  m_sndThrow.SetVolumePtr(&g_docGame.m_nSoundVolume);
  m_sndLetter.SetVolumePtr(&g_docGame.m_nSoundVolume);
  if (m_pdlgFight) {
    // The loader's thread may still be making the battle screen.
    if (!m_pdlgFight->m_bCreated) g_BackgroundLoader.WaitForWindow(m_pdlgFight);
    m_pdlgFight->ApplySoundVolume();
  }
}

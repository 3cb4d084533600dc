#include "app/BasicApp.h"

#include <cstdio>
#include <string>

#include "services/BackgroundLoader.h"
#include "services/BeginData.h"
#include "app/EventLaunchers.h"
#include "app/FirstUI.h"
#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "app/PlayerView.h"
#include "engine/ProgramFolder.h"
#include "battle/screen/FightDialog2.h"
#include "battle/widgets/FightCardDeclare.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/NpcData.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DXSound.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "engine/TextInfor.h"
#include "engine/ZipPackage.h"
#include "event/CommandRunner.h"
#include "event/EventVideo.h"
#include "map/FSGroup.h"
#include "map/ScreenMask.h"
#include "net/NetObjects.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/CrashReport.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "ui/ReadUIS.h"

CBasicApp theApp;
int g_bFullScreen = 1;

namespace {

constexpr const char* kAppName = "zr5";
constexpr const char* kCheatMarker = "GodModeFlag.txt";
constexpr WORD kCaptionId = 1;
constexpr UINT kIconId = 128;
constexpr int kIconSize = 32;
constexpr int kTestBattleWork = 14;
// Draws of a qualifying opponent for the test battle before the first that
// qualifies is taken in table order.
constexpr int kOpponentDraws = 1000;

// A start-up failure: its run-log line and the same text in a message box.
void StartFailure(const char* text) {
  WriteRunLogLine(text);
  MessageBoxA(nullptr, text, kAppName, MB_OK);
}

plat::Presenter* Screen() { return g_lpDD ? g_lpDD->GetPresenter() : nullptr; }

// Around the opening video both cursors hide. Afterwards the system cursor stays
// off over the window (its cursor message removes it): the software cursor is drawn.
void ShowCursors(bool show) {
  if (g_pInput) g_pInput->ShowMouse(show ? TRUE : FALSE);
  if (plat::Presenter* screen = Screen()) screen->ShowSystemCursor(false);
}

// An opponent for the test battle: one whose level is fixed and who carries a card.
CNpcData* DrawTestOpponent() {
  const auto qualifies = [](const CNpcData& n) { return n.IsLevelFixed() && n.GetCardIndex() >= 0; };
  const int count = static_cast<int>(g_apNpcData.size());
  if (count == 0) return nullptr;
  for (int i = 0; i < kOpponentDraws; ++i) {
    CNpcData* n = g_apNpcData[static_cast<std::size_t>(plat::rand() % count)].get();
    if (qualifies(*n)) return n;
  }
  for (const auto& n : g_apNpcData)
    if (qualifies(*n)) return n.get();
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The system lines of the run log

void LogSystemInfo() {
  const plat::OsVersion v = plat::GetOsVersion();
  const double version = v.major + v.minor / 1000.0;
  char line[160];
  if (v.major >= 5) {
    std::snprintf(line, sizeof line, "Opeate: Windows 2000 (Version %.3f.%d)", version, v.build);
  } else if (v.build < 4) {
    std::snprintf(line, sizeof line, "Opeate: Win32s (Version %.3f.%d)", version, v.build);
    WriteRunLogLine(line);
    return;
  } else {
    std::snprintf(line, sizeof line, "Opeate: Windowns 95/98 (Version %.3f.%d)", version, v.build);
  }
  WriteRunLogLine(line);
  WriteRunLogLine("--------------------------------------------------------\n");
  const plat::ScreenSize desktop = plat::DesktopSize(plat::HeadlessSelected());
  std::snprintf(line, sizeof line, "Screen size: %d*%d", desktop.width, desktop.height);
  WriteRunLogLine(line);
}

// ---------------------------------------------------------------------------
// The display and the input

void InitDirectDraw() {
  g_lpDD = new CDirectDraw();
  if (!g_lpDD->CreatePrimary(g_hMainWnd, 800, 600, 16, g_bFullScreen, TRUE)) {
    StartFailure("g_lpDD->CreatePrimary return false!");
    return;
  }
  WriteRunLogLine(g_EnvironmentData.m_b565 ? "Video card is 565." : "Video card is 555.");
  if (!g_lpDD->m_lpddsPrimary) return;
  plat::StartDevices(g_lpDD->GetPresenter(), plat::HeadlessSelected());
  g_pInput = new C_BaseInput();
  if (!g_pInput->Create(TRUE, TRUE)) return;
  g_MouseCursor.Load("Data\\mouse\\mouse001_48.flk", FALSE);
  g_MouseCursor.SetPlayFlags(1);  // loops
  g_MouseCursor.Play();
  const POINT hotspot{6, 7};
  g_pInput->SetMouseShape(&g_MouseCursor, &hotspot);
  g_pInput->ShowMouse(TRUE);
  g_pInput->SetMouseSpeed(g_docGame.m_nMouseSpeed);
}

// ---------------------------------------------------------------------------
// Start-up

BOOL CBasicApp::IsSwitch(const std::string& arg, char letter) {
  return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] | 0x20) == letter;
}

BOOL CBasicApp::IsSwitch(const std::vector<std::string>& args, char letter) {
  return !args.empty() && IsSwitch(args.front(), letter);
}

// The game folder comes first here: one copy runs per game folder, so the
// single-instance lock is named after it. A second copy changes nothing of the
// first's: it only enters the folder, asks the first to come to the front and ends.
//
// A folder that is no game folder is left as it is (no run log, no settings): the
// start only says so in a box of the desktop and ends.
BOOL CBasicApp::EnterFolderAndInstance() {
  const std::string dir = ChooseGameDir(m_Options.gameDir);
  m_bNoGameFolder = false;
  if (!IsGameFolder(dir)) {
    m_bNoGameFolder = true;
    const std::string text = NoGameFolderText(dir);
    if (!plat::HeadlessSelected()) std::fprintf(stderr, "zr5: %s\n", text.c_str());
    MessageBoxA(nullptr, text.c_str(), kAppName, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  if (!EnterProgramFolder(dir)) {
    std::fprintf(stderr, "zr5: the game folder cannot be entered\n");
    return FALSE;
  }
  if (m_Instance.Acquire(InstanceName(plat::ProgramDir())) == plat::SingleInstance::Result::Second) {
    m_bSecondInstance = true;
    m_Instance.AskFirstToRaise();
    return FALSE;
  }
  m_bCrashHandler = plat::InstallCrashHandler(plat::ProgramDir());
  return TRUE;
}

// Full screen unless the first argument asks for a window.
void CBasicApp::ReadCommandLine() {
  g_bFullScreen = IsSwitch(m_Options.args, 'w') ? 0 : 1;
}

void CBasicApp::ProbeCheatFile() {
  // The marker is only probed, never made: a read-only one does not count.
  g_docGame.m_bCheat = plat::FileExists(kCheatMarker) && !plat::IsReadOnly(kCheatMarker) ? 1 : 0;
}

BOOL CBasicApp::LoadLanguage() {
  m_hLanguageDll = FALSE;
  SetPunctuationTables(GetACP() == 936 ? 0 : 1);
  std::string message;
  if (!LoadLanguageLibrary(message)) {
    StartFailure(message.c_str());
    return FALSE;
  }
  m_hLanguageDll = TRUE;
  SetMaskFace(LoadMaskFace(), kMaskFaceSize);
  return TRUE;
}

BOOL CBasicApp::CreateMainWindow() {
  g_pPlayWnd = new CPlayWnd();
  g_pPlayWnd->SetFrameLimit(m_Options.frames);
  m_strCaption = LoadResString(kCaptionId);
  WriteRunLog("Load caption :", FALSE);
  WriteRunLog(m_strCaption.c_str(), TRUE);
  if (m_strCaption.empty()) WriteRunLogLine("Load cation return \"\"");
  return g_pPlayWnd->Create();
}

BOOL CBasicApp::StartDisplayAndSound() {
  InitDirectDraw();
  plat::Presenter* screen = Screen();
  if (screen == nullptr || !g_lpDD->m_lpddsPrimary) {
    // Without a screen nothing could ever close the loop. The reason is the display
    // library's own, in the message and the run log.
    const std::string why = screen && !screen->OpenFailure().empty() ? ": " + screen->OpenFailure() : "";
    WriteRunLogLine("The display could not be opened" + why);
    std::fprintf(stderr, "zr5: the display could not be opened%s (ZR5_HEADLESS=1 runs without one)\n", why.c_str());
    return FALSE;
  }
  screen->SetTitle(plat::AnsiToUtf8(m_strCaption));
  plat::IconImage icon;
  if (LoadResIcon(kIconId, kIconSize, icon)) screen->SetIcon(icon.width, icon.height, icon.argb);
  g_pPlayWnd->WindowProc(WM_SETFOCUS, 0, 0);  // the window is shown with the focus

  WriteRunLogLine("Load data from file directly!");
  if (g_pInput) g_pInput->SetMouseVisible(TRUE);
  g_DXSound.Create(g_hMainWnd);  // without a sound device the game runs silent
  g_BGWavePlayer.Init(&g_DXSound, 0);
  g_BGWavePlayer.SetVolume(g_docGame.m_nMusicVolume);
  return TRUE;
}

BOOL CBasicApp::InitInstance() {
  // A start that fails before the display opens still shows its message.
  plat::StartMessageBoxes(plat::HeadlessSelected());
  // The player's changes show on the board from the first one on.
  SetPlayerView(&BoardPlayerView());
  if (!EnterFolderAndInstance()) return FALSE;
  // The code page of the texts, before the first text is read.
  if (!plat::SetACPFromEnvironment()) std::fprintf(stderr, "zr5: ZR5_CODEPAGE must be 936, 950 or 1252\n");
  ReadCommandLine();
  g_pPackage = new CZipPackageMgr();
  g_pPackage->Init("package.ini");
  g_docGame.Init();
  if (m_Options.online) g_docGame.m_bOnline = 1;
  // The time of day through the platform, which a test run can fix: a headless run
  // on a fixed time draws the same numbers every time.
  plat::srand(static_cast<unsigned>(CTime::GetCurrentTime().GetTime()));
  ProbeCheatFile();
  g_RunLogFile.Open("RunLog.txt", TRUE);
  LogSystemInfo();
  if (!LoadLanguage()) return FALSE;
  g_ReadUIS.Open("jiemian.uis", g_szExeDir);
  g_rcScreen = RECT{0, 0, 800, 600};
  if (!CreateMainWindow() || !StartDisplayAndSound()) return FALSE;

  ShowCursors(false);
  PlayAvi("opening.avi", 2, 0, 75, 0, 0);
  ShowCursors(true);
  if (!InitBeginData()) {
    StartFailure("InitBeginData return false!");
    return FALSE;
  }
  InitSpriteData();  // the pieces' shared look data, last of the start data
  return IsSwitch(m_Options.args, 'd') ? RunTestBattle() : PushFirstScreen();
}

BOOL CBasicApp::PushFirstScreen() {
  auto* title = new C_First_UI();
  if (!title->Create(0, nullptr, 0, 0)) {
    delete title;
    return FALSE;
  }
  g_DialogList.Push(title, TRUE);
  return TRUE;
}

// The developer's test battle ("/d"): a strong player against a drawn opponent.
BOOL CBasicApp::RunTestBattle() {
  InitGameData();
  auto* battle = new CDXFightDialog2(0);
  g_MainNpc.Reset(0);
  g_MainNpc.SetWorkEnabled(kTestBattleWork, 1);
  g_MainNpc.ChangeWork(kTestBattleWork);
  g_MainNpc.SetCurrentWorkLevel(3);
  g_MainNpc.AddExp(1000);
  g_MainNpc.SetHP(9000, 9000);
  g_MainNpc.AddMoney(3000);
  g_MainNpc.AddCharm(6000);
  g_MainNpc.AddReputation(6000);
  g_MainNpc.AddIntelligence(6000);
  g_MainNpc.AddStamina(6000);
  CNpcData* opponent = DrawTestOpponent();
  if (opponent == nullptr) {
    WriteRunLogLine("CBasicApp::InitInstance(test battle)::no opponent return false");
    delete battle;
    return FALSE;
  }
  opponent->SetHP(1000, 1000);
  if (!battle->Create(1, nullptr, 0, 0)) {
    delete battle;
    return FALSE;
  }
  battle->SetBackground("");
  battle->SetupFight(opponent);
  g_DialogList.Push(battle, TRUE);
  m_bTestBattleRunning = true;
  return TRUE;
}

// ---------------------------------------------------------------------------
// The loop

BOOL CBasicApp::OnIdle(LONG) {
  if (g_pPlayWnd) g_pPlayWnd->RunFrame(0);
  // The test battle is all the run shows: once it has ended (its result screen
  // closed, the battle hidden), the program ends as on a window close.
  if (m_bTestBattleRunning && (!g_pFightDialog || g_pFightDialog->m_bEndModal)) {
    m_bTestBattleRunning = false;
    plat::MainThreadQueue().Post(nullptr, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

int CBasicApp::RunMessageLoop() {
  // Every message that waits is handled before the idle frame. The headless frame
  // count includes the frames of modal runs (the window counts them).
  const auto framesLeft = [this](long n) {
    if (m_Options.frames < 0) return true;
    return g_pPlayWnd ? !g_pPlayWnd->FrameLimitReached() : n < m_Options.frames;
  };
  for (long n = 0; !g_bAppQuit && framesLeft(n); ++n) {
    if (g_pPlayWnd) {
      g_pPlayWnd->DispatchMessages();
      while (!g_bAppQuit && plat::MainThreadQueue().Size() > 0 && !g_pPlayWnd->TakePostedMessage()) {
      }
    }
    if (g_bAppQuit) break;
    OnIdle(n);
  }
  return g_pPlayWnd ? g_pPlayWnd->GetExitCode() : 0;
}

int CBasicApp::Run() {
  const BOOL started = InitInstance();
  int code = 0;
  if (started) code = RunMessageLoop();
  const int exitCode = ExitInstance();
  if (m_bSecondInstance) return 0;
  return started ? (code ? code : exitCode) : 1;
}

// ---------------------------------------------------------------------------
// Shut-down

void FreeGameData() {
  g_BackgroundLoader.Stop();
  FreeGameTables();
  FreeSharedSounds();
  CFight_Carddeclare::FreeSharedPlate();
  FreeSpriteData();
  g_FSGroup.m_apPiece.clear();
  FreeEventData();
  DeleteNetObjects();
  g_BGWavePlayer.Shutdown();
  g_DialogList.Clear();
}

int CBasicApp::ExitInstance() {
  const int exitCode = g_pPlayWnd ? g_pPlayWnd->GetExitCode() : 0;
  m_Instance.Release();
  if (m_bSecondInstance || m_bNoGameFolder) return 0;
  WriteRunLogLine("\n--------------------------------------------------------");
  WriteRunLogLine("Exiting...\n");
  if (g_pPlayWnd) {
    WriteRunLogLine("delete window!");
    delete g_pPlayWnd;  // ends every modal run; g_pPlayWnd becomes null
    g_pPlayWnd = nullptr;
  }
  FreeGameData();
  g_DXSound.Release();
  if (g_lpDD) {
    WriteRunLogLine("delete g_lpDD!");
    delete g_lpDD;
    g_lpDD = nullptr;
  }
  if (g_pInput) {
    WriteRunLogLine("delete g_pInput!");
    delete g_pInput;
    g_pInput = nullptr;
  }
  if (g_pPackage) {
    WriteRunLogLine("delete g_pPackageMgr!");
    delete g_pPackage;
    g_pPackage = nullptr;
  }
  if (m_hLanguageDll) {
    SetMaskFace(nullptr, 0);  // the mask lies in the library's data
    FreeLanguageLibrary();
    m_hLanguageDll = FALSE;
  }
  if (m_bCrashHandler) plat::RemoveCrashHandler();
  m_bCrashHandler = false;
  return exitCode;
}

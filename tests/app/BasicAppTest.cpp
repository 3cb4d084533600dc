// The application object in this process, headless on a game folder that the
// fixtures write: what start-up brings up (the screen mask, the caption and icon,
// the title screen, the shared data), the switches of the command line, the cheat
// marker, the developer's test battle, and the shut-down that takes it all down
// again and leaves no thread running.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "services/BackgroundLoader.h"
#include "app/BasicApp.h"
#include "services/BeginData.h"
#include "app/FirstUI.h"
#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "data/GameData.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/NpcData.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/EngineState.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"
#include "fixtures/GameTables.h"
#include "fixtures/SceneFiles.h"
#include "fixtures/ShellWorld.h"
#include "ui/FloatTip.h"
#include "map/ScreenMask.h"
#include "net/NetObjects.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Presenter.h"
#include "platform/System.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/TempDir.h"
#include "support/WorldRun.h"

namespace {

// The threads of this process. A sanitizer may add a thread of its own when the
// first thread starts: the test starts one before it counts.
int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A joined thread can stay listed for a moment: the join returns when the thread
// has left its code, before the system has taken it off the process's list. Waits
// (at most 5 s) for the count to come down to `atMost` and returns what is left.
int ThreadCountOnceEnded(int atMost) {
  int n = ThreadCount();
  for (int tries = 0; n > atMost && tries < 500; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = ThreadCount();
  }
  return n;
}

// The count once it holds still for a few readings (at most about 1 s).
int SettledThreadCount() {
  int n = ThreadCount();
  for (int same = 0, tries = 0; same < 3 && tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int now = ThreadCount();
    same = now == n ? same + 1 : 0;
    n = now;
  }
  return n;
}

class BasicAppTest : public ::testing::Test {
 protected:
  BasicAppTest() {
    fixtures::WriteShellWorld(m_dir.Path());
    plat::ClearMessageBoxLog();
  }
  ~BasicAppTest() override { g_docGame.m_bCheat = 0; }

  void Options(std::vector<std::string> args = {}, long frames = 3) {
    CBasicApp::Options o;
    o.gameDir = m_dir.Path();
    o.args = std::move(args);
    o.headless = true;
    o.frames = frames;
    app.SetOptions(o);
  }
  std::vector<std::string> LogLines() const {
    const std::string text = m_dir.Read("RunLog.txt");
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
  bool Logged(const std::string& line) const {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  testutil::TempDir m_dir;
  support::InProcessRun m_run;
  CBasicApp app;
};

TEST_F(BasicAppTest, StartUpBringsEverythingUpAndShutDownTakesItDownWithItsThreads) {
  std::thread([] {}).join();
  const int threadsBefore = SettledThreadCount();
  Options();
  ASSERT_TRUE(app.InitInstance());

  EXPECT_EQ(plat::CurrentDir(), plat::ProgramDir()) << "the game folder is the current folder";
  EXPECT_EQ(g_bFullScreen, 1);
  // The screen mask is the library's raw data, held while it runs.
  ASSERT_NE(g_pMaskFace, nullptr);
  EXPECT_TRUE(IsMaskFaceSet(10, 10));
  EXPECT_FALSE(IsMaskFaceSet(400, 300));
  // The window: caption and icon from the library, shown with the focus.
  auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Title(), "Zarvelle");
  EXPECT_EQ(screen->IconWidth(), 32);
  ASSERT_NE(g_pPlayWnd, nullptr);
  EXPECT_TRUE(g_pPlayWnd->m_bActive);
  EXPECT_EQ(g_DialogList.m_pfnIdle, &CPlayWnd::PumpMessages);
  // The packages of "package.ini" answer before loose files.
  ASSERT_NE(g_pPackage, nullptr);
  EXPECT_EQ(g_pPackage->GetPackageCount(), 1);
  // The shared data and the first screen.
  EXPECT_EQ(std::string(g_szFontName), "\xCB\xCE\xCC\xE5") << "code page 936: the Song face";
  EXPECT_TRUE(g_FloatTip.m_bCreated);
  EXPECT_EQ(g_FloatTip.GetText(), "0");
  EXPECT_FALSE(g_FloatTip.IsVisible()) << "no name asked for yet";
  // The opening video is missing: the request for the source disk cannot be shown
  // in this world and counts as cancelled.
  EXPECT_TRUE(Logged("No video avi\\opening.avi")) << m_dir.Read("RunLog.txt");
  ASSERT_EQ(g_DialogList.GetCount(), 1);
  auto* title = dynamic_cast<C_First_UI*>(g_DialogList.GetBottom());
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->m_bCreated);
  EXPECT_EQ(title->GetID(), 0);
  ASSERT_NE(g_pInput, nullptr);
  EXPECT_TRUE(g_pInput->IsMouseShown());

  EXPECT_EQ(app.RunMessageLoop(), 0);
  const int frames = g_nFrameTime;
  EXPECT_GT(frames, 0) << "frames ran";

  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(g_pPlayWnd, nullptr);
  EXPECT_EQ(g_lpDD, nullptr);
  EXPECT_EQ(g_pInput, nullptr);
  EXPECT_EQ(g_pPackage, nullptr);
  EXPECT_EQ(g_pMaskFace, nullptr);
  EXPECT_FALSE(IsLanguageLibraryLoaded());
  EXPECT_EQ(g_DialogList.GetCount(), 0);
  EXPECT_EQ(g_pGameServerClient, nullptr);
  EXPECT_EQ(g_pNetEventData, nullptr);
  EXPECT_EQ(g_pSoundYzdjgw, nullptr);
  EXPECT_EQ(ThreadCountOnceEnded(threadsBefore), threadsBefore) << "every thread of the run has ended";
}

// The switches count in any case; only the first argument is looked at, so a
// switch after it is ignored.
TEST_F(BasicAppTest, OnlyTheFirstSwitchCounts) {
  struct Case {
    std::vector<std::string> args;
    BOOL window, battle;
  };
  const Case cases[] = {
      {{}, FALSE, FALSE},           {{"/w"}, TRUE, FALSE},        {{"-W"}, TRUE, FALSE},
      {{"-f", "-w"}, FALSE, FALSE}, {{"/D"}, FALSE, TRUE},        {{"-w", "-d"}, TRUE, FALSE},
      {{"-d", "-w"}, FALSE, TRUE},  {{"-x"}, FALSE, FALSE},       {{"--w"}, FALSE, FALSE},
      {{"-x", "-w"}, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CBasicApp::IsSwitch(c.args, 'w'), c.window) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(CBasicApp::IsSwitch(c.args, 'd'), c.battle) << (c.args.empty() ? "" : c.args[0]);
  }
  for (const auto& [args, fullScreen] : {std::pair<std::vector<std::string>, int>{{"-f", "/W"}, 1},
                                         std::pair<std::vector<std::string>, int>{{"/W", "-f"}, 0}}) {
    Options(args);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(g_bFullScreen, fullScreen) << args[0];
    app.ExitInstance();
    ResetEngineState();
  }
}

// The cheat marker is probed, never made; a read-only one does not count.
TEST_F(BasicAppTest, TheCheatMarkerTurnsTheCheatModeOn) {
  for (int round = 0; round < 3; ++round) {
    if (round == 1) m_dir.Write("GodModeFlag.txt", "");
    if (round == 2) plat::SetReadOnly(m_dir / "GodModeFlag.txt", true);
    g_docGame.m_bCheat = round == 0;
    Options();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(g_docGame.m_bCheat, round == 1 ? 1 : 0) << round;
    if (round == 0) {
      EXPECT_FALSE(std::filesystem::exists(m_dir / "GodModeFlag.txt"));
    }
    app.ExitInstance();
    ResetEngineState();
  }
}

TEST_F(BasicAppTest, WithoutTheLibraryTheStartStopsAndTheShutDownFreesWhatExists) {
  std::filesystem::remove(m_dir / "Language.dll");
  Options();
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(LogLines().back(), "Can't load Language.dll!");
  EXPECT_EQ(plat::MessageBoxLog(), std::vector<std::string>{"Can't load Language.dll!"});
  EXPECT_EQ(g_pPlayWnd, nullptr);
  EXPECT_EQ(g_lpDD, nullptr);
  app.ExitInstance();
  const auto lines = LogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "Exiting...\n");
  EXPECT_EQ(lines.back(), "delete g_pPackageMgr!");
  EXPECT_EQ(g_pPackage, nullptr);
}

// "-d": a strong player against an opponent of fixed level who carries a card; a
// "-w" after it is ignored, the battle runs full screen.
TEST_F(BasicAppTest, TheTestBattleSwitchRunsABattleInsteadOfTheTitle) {
  fixtures::GameTableSizes sizes;
  fixtures::WriteGameTableFiles(m_dir.Path(), sizes);
  fixtures::WriteSceneFiles(m_dir.Path(), fixtures::DefaultSceneFiles());
  g_bGameDataLoaded = 0;
  Options({"-d", "-w"});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(g_bFullScreen, 1);
  auto* battle = dynamic_cast<CDXFightDialog2*>(g_DialogList.GetBottom());
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->GetID(), 1);
  EXPECT_TRUE(battle->m_bCreated.load());
  // Set up for the player against the opponent, and started by its activation.
  const CFightManager* engine = battle->FightManager();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->Role(0), &g_MainNpc);
  EXPECT_EQ(g_pFightDialog, battle);
  const auto* opponent = dynamic_cast<const CNpcData*>(engine->Role(1));
  ASSERT_NE(opponent, nullptr);
  EXPECT_TRUE(opponent->IsLevelFixed());
  EXPECT_GE(opponent->GetCardIndex(), 0);
  EXPECT_EQ(opponent->GetMaxHP(), 1000);
  EXPECT_EQ(opponent->GetCurHP(), 1000);
  EXPECT_EQ(g_MainNpc.GetIndex(), 14);
  EXPECT_EQ(g_MainNpc.GetWorkLevel(14), 3);
  EXPECT_EQ(g_MainNpc.GetMaxHP(), 9000);
  // The money is added to a fresh character's; the attributes to those of the work.
  EXPECT_GE(g_MainNpc.GetCharm(), 6000);
  EXPECT_GE(g_MainNpc.GetStamina(), 6000);
  const int money = g_MainNpc.GetMoney();
  g_MainNpc.Reset(0);
  EXPECT_EQ(money, g_MainNpc.GetMoney() + 3000);
  EXPECT_TRUE(g_BackgroundLoader.IsRunning()) << "the game tables started the loader";
  app.ExitInstance();
  EXPECT_EQ(g_pFightDialog, nullptr) << "the screen went with the screen stack";
  g_bGameDataLoaded = 0;
}

}  // namespace

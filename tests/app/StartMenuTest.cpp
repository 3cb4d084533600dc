// The older start menu: its quick exit, a new game that reaches the board, the
// recent names file, and the account buttons' programs.
#include <gtest/gtest.h>

#include "TitleTestSupport.h"
#include "app/BeginUI.h"
#include "app/ProgramFolder.h"
#include "data/MainNpcData.h"
#include "engine/DXBGWavePlayer.h"
#include "fixtures/ShellWidgetsArt.h"
#include "platform/Shell.h"

namespace {

POINT MenuCentre(C_BaseWnd& w) { return POINT{w.GetX() + w.m_nWidth / 2, w.GetY() + w.m_nHeight / 2}; }

class StartMenu : public titletest::TitleWorld {
 protected:
  StartMenu() {
    fixtures::WriteStartMenuArt(folder.Path().string());
    m_strSavedServerDat = g_strServerDat;
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
  }
  ~StartMenu() override {
    // The switch to the board deletes the menu; one still on the stack goes here.
    for (C_BaseWnd* w : g_DialogList.m_List)
      if (w == m_pMenu) {
        g_DialogList.Remove(m_pMenu);
        delete m_pMenu;
        break;
      }
    plat::SetLauncher(nullptr);
    g_strServerDat = m_strSavedServerDat;
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
    g_bAppQuit = 0;
  }
  C_Begin_UI& MakeMenu() {
    m_pMenu = new C_Begin_UI;
    EXPECT_EQ(m_pMenu->Create(0, nullptr, 0, 0), 1);
    g_DialogList.m_List.clear();
    g_DialogList.Push(m_pMenu, FALSE);
    return *m_pMenu;
  }
  C_Begin_UI* m_pMenu = nullptr;
  std::string m_strSavedServerDat, m_strSavedProgramDir;
};

// With "QuickExit" 1 the exit button quits at once, with exit code 1.
TEST_F(StartMenu, QuickExitQuitsFromTheExitButton) {
  folder.Write("server.dat", "[_Begin_UI]\r\nQuickExit=1\r\n");
  g_strServerDat = folder.Path().string() + "/server.dat";
  C_Begin_UI& menu = MakeMenu();
  Click(MenuCentre(menu.m_btnMenu[4]).x, MenuCentre(menu.m_btnMenu[4]).y);
  Frames(3);
  EXPECT_EQ(driver.Window().GetExitCode(), 1);
}

// The player-data panel slides in; its start makes the board, named as typed,
// with the gains of the choices shown (second choice 1 gives 500 money).
TEST_F(StartMenu, ItsNewGameReachesTheBoard) {
  g_MainNpc.SetName("Ann");
  WriteVideo("SO.avi", RGB(10, 20, 30));
  C_Begin_UI& menu = MakeMenu();
  EXPECT_EQ(menu.m_editName.GetText(), "Ann");
  Click(MenuCentre(menu.m_btnMenu[0]).x, MenuCentre(menu.m_btnMenu[0]).y);
  EXPECT_TRUE(menu.IsSliding());
  Frames(60);
  EXPECT_FALSE(menu.IsSliding());
  EXPECT_EQ(menu.m_nOpenPanel, C_Begin_UI::PANEL_PLAYER);
  menu.m_nSecondChoice = 0;
  Click(MenuCentre(menu.m_btnSecondOn).x, MenuCentre(menu.m_btnSecondOn).y);
  EXPECT_EQ(menu.m_nSecondChoice, 1);
  EXPECT_TRUE(menu.m_abSecondDrawn[1]);
  Click(MenuCentre(menu.m_btnStart).x, MenuCentre(menu.m_btnStart).y);
  Frames(4);
  ASSERT_NE(g_pMainProc, nullptr);
  EXPECT_EQ(g_MainNpc.GetName(), "Ann");
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000 + 500) << "a new record's money and the gain";
  EXPECT_EQ(g_CurPass.m_strPass, "Harbour");
}

// The recent names go out through a temporary file and come back in order; a
// damaged file leaves the list empty; the online entry moves a name to the head.
TEST_F(StartMenu, TheRecentNamesAreKeptMostRecentFirst) {
  C_Begin_UI& menu = MakeMenu();
  EXPECT_TRUE(menu.m_aRecentName.empty()) << "no file yet";
  menu.m_aRecentName = {"Cid", "Bob", "Ann"};
  ASSERT_TRUE(menu.SaveRecentNames());
  menu.m_editOnlineName.SetText("Bob");
  menu.EnterOnline();
  EXPECT_EQ(menu.m_aRecentName, (std::list<std::string>{"Bob", "Cid", "Ann"}));
  C_Begin_UI again;
  again.LoadRecentNames();
  EXPECT_EQ(again.m_aRecentName, (std::list<std::string>{"Bob", "Cid", "Ann"}));
  std::string bytes = folder.Read("user/recentnames.txt");
  bytes.resize(bytes.size() - 2);
  folder.Write("user/recentnames.txt", bytes);
  again.LoadRecentNames();
  EXPECT_TRUE(again.m_aRecentName.empty());
}

// The account program starts from the program folder by an argument vector; the
// password program, which the project lacks, is only logged.
TEST_F(StartMenu, TheAccountButtonsStartOnlyTheRegistrationProgram) {
  std::vector<std::vector<std::string>> started;
  plat::SetLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  C_Begin_UI& menu = MakeMenu();
  for (int id : {66, 65, 35}) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    menu.OnCommand(&w, &l);
  }
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{plat::ProgramDir() + "/joinwell"}}));
  EXPECT_NE(folder.Read("RunLog.txt").find("Frevane.exe is not available"), std::string::npos);
}

}  // namespace

// The older start menu: its quick exit, a new game that reaches the board, the
// load page, the developer keys, the bars, the player-data panel's animation, the
// recent names file with the name box and the online entry's loading screen, and
// the account buttons' programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "TitleTestSupport.h"
#include "app/BeginUI.h"
#include "engine/ProgramFolder.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "engine/DXBGWavePlayer.h"
#include "fixtures/FrameFileWriter.h"
#include "fixtures/ShellWidgetsArt.h"
#include "games/timed/GamePrev.h"
#include "games/timed/GameSword.h"
#include "platform/Shell.h"
#include "support/TextTyping.h"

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
  void Press(C_BaseWnd& w) { Click(MenuCentre(w).x, MenuCentre(w).y); }
  // The player-data panel, slid into place.
  void OpenPlayerPanel(C_Begin_UI& menu) {
    Press(menu.m_btnMenu[0]);
    Frames(60);
    ASSERT_FALSE(menu.IsSliding());
    ASSERT_EQ(menu.m_nOpenPanel, C_Begin_UI::PANEL_PLAYER);
  }
  static std::vector<std::string> RowTexts(const C_Begin_UI& menu, int row) {
    std::vector<std::string> texts;
    for (const C_DXStaticText& t : menu.m_aSlotRow[row].m_aText) texts.push_back(t.IsVisible() ? t.GetText() : "-");
    return texts;
  }
  static COLORREF RowColour(C_Begin_UI& menu, int row) {
    COLORREF colour = 0;
    menu.m_aSlotRow[row].m_aText[0].GetColors(&colour, nullptr, nullptr);
    return colour;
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

// The load page shows the used slots' six texts; a click selects a row (white, the
// one before back to normal); back and Escape return to the player data; a double
// click loads the selected slot into the board.
TEST_F(StartMenu, TheLoadPageLoadsTheChosenSlot) {
  g_MainNpc.m_apWorkData.clear();  // no work table here
  g_MainNpc.SetName("Traveller");
  g_MainNpc.m_strCurPassName = "Harbour";
  g_MainNpc.m_nPassType = 0;
  ASSERT_TRUE(g_docGame.SaveGame(2));
  WriteSlot(0, "Ann", "Baker", "Harbour", 18, 14, 5);
  WriteSlot(4, "Bob", "Smith", "Hill", 7, 9, 30);
  g_MainNpc.SetName("Someone else");
  C_Begin_UI& menu = MakeMenu();
  OpenPlayerPanel(menu);
  Press(menu.m_btnOpenLoad);
  ASSERT_TRUE(menu.IsLoadPageShown());
  EXPECT_EQ(RowTexts(menu, 0), (std::vector<std::string>{"Ann", "Baker", "Harbour", "Turn 18", "2/3", "14:05"}));
  EXPECT_EQ(RowTexts(menu, 4), (std::vector<std::string>{"Bob", "Smith", "Hill", "Turn 7", "2/3", "9:30"}));
  EXPECT_EQ(RowTexts(menu, 1), std::vector<std::string>(6, "-")) << "an empty slot's texts are hidden";
  const auto rowPoint = [&](int row) {
    const RECT& r = menu.m_aSlotRow[row].m_rcHit;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  Click(rowPoint(1).x, rowPoint(1).y);
  EXPECT_EQ(menu.m_nSelRow, -1) << "an empty row is not chosen";
  Click(rowPoint(0).x, rowPoint(0).y);
  Frames(12);
  EXPECT_EQ(menu.m_nSelRow, 0);
  EXPECT_EQ(RowColour(menu, 0), RGB(255, 255, 255));
  Click(rowPoint(4).x, rowPoint(4).y);
  Frames(12);
  EXPECT_EQ(menu.m_nSelRow, 4);
  EXPECT_EQ(RowColour(menu, 0), RGB(45, 228, 255));
  Press(menu.m_btnLoadBack);
  EXPECT_FALSE(menu.IsLoadPageShown());
  EXPECT_EQ(menu.m_nSelRow, -1);
  EXPECT_EQ(RowColour(menu, 4), RGB(45, 228, 255));
  Press(menu.m_btnOpenLoad);
  Key(1);  // Escape: back to the player data, the panel stays
  EXPECT_FALSE(menu.IsLoadPageShown());
  EXPECT_EQ(menu.m_nOpenPanel, C_Begin_UI::PANEL_PLAYER);
  Press(menu.m_btnOpenLoad);
  Frames(12);
  DoubleClick(rowPoint(2).x, rowPoint(2).y);
  ASSERT_NE(g_pMainProc, nullptr);
  EXPECT_EQ(g_MainNpc.GetName(), "Traveller") << RunLog();
  Frames(2);
  EXPECT_EQ(g_DialogList.GetBottom(), g_pMainProc);
  m_pMenu = nullptr;  // the switch deleted it
}

// F3 runs its mini-game modally with the menu hidden; F8 starts at once with the
// editor's name, without the starting gains.
TEST_F(StartMenu, TheDeveloperKeysRunAGameAndStartAtOnce) {
  C_Begin_UI& menu = MakeMenu();
  int games = 0;
  bool menuShown = true;
  m_Observe = [&](C_BaseWnd* top, int age) {
    // The game's instructions come first and wait for the player's Enter.
    if (screentest::As<CGamePrev>(top)) KeyStep(age, 28);
    if (auto* game = screentest::As<CGame_Sword>(top)) {
      ++games;
      menuShown = menu.IsVisible() != 0;
      game->EndDialog(0);
    }
  };
  Key(61);  // F3
  m_Observe = nullptr;
  EXPECT_EQ(games, 1);
  EXPECT_FALSE(menuShown);
  EXPECT_TRUE(menu.IsVisible());
  menu.m_editName.SetText("Dev");
  Key(66);  // F8
  ASSERT_NE(g_pMainProc, nullptr);
  EXPECT_EQ(g_MainNpc.GetName(), "Dev");
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000) << "a new record's money, no gain";
  EXPECT_EQ(g_CurPass.m_strPass, "Harbour");
  Frames(2);
  m_pMenu = nullptr;
}

// Each bar moves 4 up or down once more than 100 ms have summed (one outside
// 0..58 comes back to 29), and the sum becomes its hundredth part.
TEST_F(StartMenu, TheBarsMoveAfterAHundredMilliseconds) {
  C_Begin_UI& menu = MakeMenu();
  menu.m_anBar[0] = 0;
  menu.m_anBar[1] = 58;
  menu.m_nBarTime = 0;
  int before[C_Begin_UI::kBars];
  std::copy(std::begin(menu.m_anBar), std::end(menu.m_anBar), before);
  menu.UpdateBars(100);
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(menu.m_anBar)));
  menu.UpdateBars(150);
  EXPECT_EQ(menu.m_nBarTime, 2);
  for (int i = 0; i < C_Begin_UI::kBars; ++i) {
    const int now = menu.m_anBar[i];
    EXPECT_TRUE(now == before[i] + 4 || now == before[i] - 4 || now == 29) << i << ": " << before[i] << " " << now;
    EXPECT_TRUE(now >= 0 && now <= 58);
  }
  EXPECT_TRUE(menu.m_anBar[0] == 4 || menu.m_anBar[0] == 29);
  EXPECT_TRUE(menu.m_anBar[1] == 54 || menu.m_anBar[1] == 29);
}

// The online and the official-site buttons open nothing. The name box holds the
// recent names, the first as its text, on the online page.
TEST_F(StartMenu, TheOnlinePageOffersTheRecentNames) {
  {
    C_Begin_UI writer;
    writer.m_aRecentName = {"Cid", "Bob", "Ann"};
    ASSERT_TRUE(writer.SaveRecentNames());
  }
  C_Begin_UI& menu = MakeMenu();
  EXPECT_EQ(menu.m_comboName.GetCount(), 3);
  EXPECT_EQ(menu.m_comboName.GetText(), "Cid");
  EXPECT_STREQ(menu.m_comboName.GetLBText(2), "Ann");
  for (int button : {1, 3}) {
    Press(menu.m_btnMenu[button]);
    Frames(3);
    EXPECT_FALSE(menu.IsSliding()) << button;
    EXPECT_EQ(menu.m_nOpenPanel, C_Begin_UI::PANEL_NONE) << button;
  }
  menu.OpenPanel(C_Begin_UI::PANEL_ONLINE);
  Frames(60);
  EXPECT_TRUE(menu.IsOnlinePageShown());
  EXPECT_TRUE(menu.IsVisible());
}

// On the online page Tab moves the focus between the name box and the password
// (typing follows it), and Enter in the password logs in, which does nothing: the
// board stays. Elsewhere Tab moves nothing. The second page offers only its cancel,
// which closes the panel; the panel opens again on its first page.
TEST_F(StartMenu, TheOnlinePageKeysAndItsSecondPage) {
  C_Begin_UI& menu = MakeMenu();
  C_BaseWnd* const focusBefore = g_pFocusWnd;
  Key(15);
  EXPECT_EQ(g_pFocusWnd, focusBefore) << "no online page, no Tab";
  menu.OpenPanel(C_Begin_UI::PANEL_ONLINE);
  Frames(60);
  ASSERT_TRUE(menu.IsOnlinePageShown());
  Key(15);
  EXPECT_TRUE(menu.m_comboName.IsEditorFocus());
  Key(15);
  EXPECT_TRUE(menu.m_editPassword.IsFocus());
  support::TypeText("pw");
  support::DeliverTypedText();
  Frames(2);
  EXPECT_EQ(menu.m_editPassword.GetText(), "pw");
  Key(15);
  EXPECT_TRUE(menu.m_comboName.IsEditorFocus());
  Key(15);
  g_pMainProc = new CMainProc;
  for (int enter : {28, 156}) {
    Key(enter);
    EXPECT_NE(g_pMainProc, nullptr) << enter << ": the log-in is not the board-deleting button";
    EXPECT_TRUE(menu.IsOnlinePageShown()) << enter;
    EXPECT_TRUE(menu.m_editPassword.IsFocus()) << enter;
  }

  menu.OpenSecondOnlinePage();
  EXPECT_TRUE(menu.m_bOnlinePage2);
  EXPECT_FALSE(menu.IsOnlinePageShown());
  EXPECT_FALSE(menu.m_editPassword.IsFocus()) << "the page's editors went with it";
  Click(MenuCentre(menu.m_btnLogin).x, MenuCentre(menu.m_btnLogin).y);
  EXPECT_NE(g_pMainProc, nullptr) << "the first page's log-in is not on the second";
  Key(15);
  EXPECT_FALSE(menu.m_comboName.IsEditorFocus()) << "no Tab on the second page";
  Press(menu.m_btnOnlineCancel);
  EXPECT_TRUE(menu.IsSliding());
  Frames(120);  // sliding out slows down to 4 pixels a tick near the edge
  EXPECT_EQ(menu.m_nOpenPanel, C_Begin_UI::PANEL_NONE);
  EXPECT_FALSE(menu.m_bOnlinePage2);
  menu.OpenPanel(C_Begin_UI::PANEL_ONLINE);
  Frames(60);
  EXPECT_TRUE(menu.IsOnlinePageShown());
}

// The player-data panel's job animation loops at its place while the panel shows,
// its frames one after the other; with the panel closed it is not drawn.
TEST_F(StartMenu, ThePlayerPanelPlaysItsJobAnimation) {
  C_Begin_UI& menu = MakeMenu();
  ASSERT_EQ(menu.m_tgaJob.GetFrameCount(), fixtures::kStartMenuJobFrames) << "data\\rnwu\\cz\\Job3.lra";
  // The frame shown at a pixel: red, green or blue (each drawn at its opacity), or
  // -1 for anything else.
  const auto shown = [this, &menu] {
    const std::uint16_t p = Pixel(menu.m_tgaJob.GetX() + fixtures::kStartMenuJobWidth / 2,
                                  menu.m_tgaJob.GetY() + fixtures::kStartMenuJobHeight / 2);
    const int r = p >> 11, g = p >> 5 & 0x3F, b = p & 0x1F;
    if (r > 24 && g < 8 && b < 4) return 0;
    if (g > 48 && r < 4 && b < 4) return 1;
    if (b > 24 && r < 4 && g < 8) return 2;
    return -1;
  };
  Frames(2);
  EXPECT_EQ(shown(), -1) << "drawn with the panel closed";
  OpenPlayerPanel(menu);
  // Two loops, at 50 ms a frame of the menu and 100 ms a frame of the animation.
  std::vector<int> seen{shown()};
  ASSERT_NE(seen.front(), -1) << "drawn once the panel shows";
  for (int i = 0; i < 16 && seen.size() < 2 * fixtures::kStartMenuJobFrames; ++i) {
    Frame(50);
    if (shown() != seen.back()) seen.push_back(shown());
  }
  std::vector<int> loops;
  for (int i = 0; i < 2 * fixtures::kStartMenuJobFrames; ++i)
    loops.push_back((seen.front() + i) % fixtures::kStartMenuJobFrames);
  EXPECT_EQ(seen, loops);
}

// The recent names go out through a temporary file and come back in order; a
// damaged file leaves the list empty; the online entry moves a name to the head,
// behind the loading screen, which it ends.
TEST_F(StartMenu, TheRecentNamesAreKeptMostRecentFirst) {
  C_Begin_UI& menu = MakeMenu();
  EXPECT_TRUE(menu.m_aRecentName.empty()) << "no file yet";
  menu.m_aRecentName = {"Cid", "Bob", "Ann"};
  ASSERT_TRUE(menu.SaveRecentNames());
  menu.m_comboName.SetText("Bob");
  const std::size_t logged = RunLog().size();
  menu.EnterOnline();
  EXPECT_FALSE(driver.Window().m_bLoading);
  EXPECT_FALSE(driver.Window().IsLoadingThreadRunning());
  const std::string log = RunLog().substr(logged);
  const std::size_t shown = log.find("Creat Thead successfully!"), ended = log.find("Loading End!");
  EXPECT_NE(shown, std::string::npos) << "the loading screen showed";
  EXPECT_TRUE(ended != std::string::npos && ended > shown) << "and ended:\n" << log;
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

// The account buttons start their programs by an argument vector: the project's
// own registration program beside this one, told the game folder, and the
// password program of the game folder (found without regard to case). One that
// does not start is logged, and the menu goes on; the site button starts nothing.
TEST_F(StartMenu, TheAccountButtonsStartTheirPrograms) {
  folder.Write("frevane.EXE", "");
  std::vector<std::vector<std::string>> started;
  plat::SetLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return argv.front().find("joinwell") != std::string::npos;
  });
  const std::string exeDir = g_strExeDir;
  g_strExeDir = folder.Path().string() + "\\";  // the game folder as the start enters it
  C_Begin_UI& menu = MakeMenu();
  for (int id : {66, 65, 35}) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    menu.OnCommand(&w, &l);
  }
  const std::vector<std::string> registration{plat::ExecutableDir() + "/joinwell", "--game", folder.Path().string()};
  g_strExeDir = exeDir;
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{registration, {"./frevane.EXE"}}));
  const std::string log = folder.Read("RunLog.txt");
  EXPECT_NE(log.find("Frevane.exe could not be started"), std::string::npos);
  EXPECT_EQ(log.find("Joinwell.exe could not be started"), std::string::npos);
}

}  // namespace

// The two screens of the system dialog: the hot-key settings (key names, taking a
// key from another row, the wait that Escape and the right button end, defaults,
// OK and back with the registry) and the help screen (the square-kind file, its
// scrolling by arrows, drag and wheel, the spirits, the guides and the viewer).
#include <gtest/gtest.h>

#include <memory>

#include "support/ScreenWorld.h"
#include "services/HelpShow.h"
#include "app/SystemDialog.h"
#include "engine/IniFile.h"
#include "data/ZR5Data.h"
#include "fixtures/ActivityArt.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "screens/activity/HelpDialog.h"
#include "screens/activity/HotKeyDialog.h"
#include "support/PackagesInUse.h"
#include "support/ResourceTexts.h"
#include "support/ScreenResults.h"

namespace {

using screentest::Action;
using screentest::ClickAt;
using screentest::KeyPress;
using screentest::RightClick;
using screentest::Wait;

constexpr int kEscape = 1, kKeyA = 30, kKeyE = 18, kKeypad7 = 71;
const POINT kSystemHotKey{338 + 45, 336 + 15}, kSystemHelp{338 + 45, 376 + 15};

// The defaults of "HotKey4" to "HotKey17", then of "HotKey1" to "HotKey3".
constexpr BYTE kDefault4[14] = {2, 3, 4, 5, 6, 30, 31, 35, 50, 19, 46, 18, 44, 45};
constexpr BYTE kDefault1[3] = {48, 20, 28};

// The middle of a hot-key row's field, and of the hot-key screen's buttons (90 by 30).
POINT Field(int row) {
  return row < 6 ? POINT{359, 237 + 34 * row} : POINT{569, 237 + 34 * (row - 6)};
}
const POINT kDefaults{254 + 45, 446 + 15}, kOk{397 + 45, 446 + 15}, kBack{507 + 45, 446 + 15};

class SystemScreens : public screentest::ScreenWorld {
 protected:
  SystemScreens() {
    std::copy(std::begin(g_docGame.m_abyHotKey), std::end(g_docGame.m_abyHotKey), m_abySaved);
    BYTE* keys = g_docGame.m_abyHotKey;
    for (int i = 0; i < 14; ++i) keys[CGameDoc::HK_CURRENT4 + i] = keys[CGameDoc::HK_DEFAULT4 + i] = kDefault4[i];
    for (int i = 0; i < 3; ++i) keys[CGameDoc::HK_CURRENT1 + i] = keys[CGameDoc::HK_DEFAULT1 + i] = kDefault1[i];
    fixtures::WriteActivityArt(folder.Path().string());
    plat::SetRegistryFile(Registry());
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    ResetScreenResults();
    support::AddResStrings({{775, "Guide 0"}, {776, "Guide 1"}, {777, "Guide 2"}, {778, "Guide 3"}});
  }
  ~SystemScreens() override {
    std::copy(std::begin(m_abySaved), std::end(m_abySaved), g_docGame.m_abyHotKey);
    const char* shared = std::getenv("ZR5_REGISTRY");
    plat::SetRegistryFile(shared ? shared : "");
    plat::SetProgramDir(m_strProgramDir);
    GetModulePath();
    g_ZR5Data.m_apSpirit.clear();
    ResetScreenResults();
  }
  std::string Registry() const { return (folder.Path() / "registry").string(); }
  // A setting as the registry holds it (-1: none).
  int Stored(int n) {
    plat::SetRegistryFile(plat::RegistryFile());  // drops what is cached
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, g_szRegistryKey, &key) != ERROR_SUCCESS) return -1;
    int v = -1;
    ReadRegDword(key, g_szRegistryKey, ("HotKey" + std::to_string(n)).c_str(), v, -1, false);
    RegCloseKey(key);
    return v;
  }
  // The texts of the ten rows.
  static std::vector<std::string> Texts(const CHotKeyDialog& hk) {
    std::vector<std::string> texts;
    for (const C_DXStaticText& t : hk.m_atxtKey) texts.push_back(t.GetText());
    return texts;
  }
  // Runs the system dialog with these actions; after each, what `seen` records.
  int RunSystem(CSystemDialog& dlg, std::vector<Action> actions, std::function<void(std::size_t)> seen = nullptr) {
    dlg.Create(0, &screen, 0, 0);
    return RunModal(dlg, std::move(actions), {}, std::move(seen));
  }

  BYTE m_abySaved[CGameDoc::HK_SIZE] = {};
  std::string m_strProgramDir = plat::ProgramDir();
};

TEST_F(SystemScreens, KeyNames) {
  const std::pair<int, const char*> cases[] = {
      {1, "Esc"},   {2, "1"},      {10, "9"},      {11, "0"},       {12, "-"},      {13, "="},   {14, "BackSpace"},
      {15, "TAB"},  {16, "Q"},     {25, "P"},      {26, "["},       {27, "]"},      {28, "enter"}, {29, "CTL"},
      {30, "A"},    {38, "L"},     {39, ";"},      {40, "'"},       {41, ""},       {42, "Shift"}, {43, ""},
      {44, "Z"},    {50, "M"},     {51, ","},      {52, "."},       {53, "/"},      {54, "Shife"}, {55, ""},
      {56, ""},     {57, "space"}, {58, ""},       {59, "F1"},      {68, "F10"},    {74, "-"},     {78, "+"},
      {87, "F11"},  {88, "F12"},   {89, ""},       {0, ""},         {-1, ""},       {255, ""},     {184, ""},
      // The keypad is named as the main keys.
      {71, "7"},    {72, "8"},     {73, "9"},      {75, "4"},       {76, "5"},      {77, "6"},     {79, "1"},
      {80, "2"},    {81, "3"},     {82, "0"},      {156, "enter"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(GetKeyName(code), name) << code;
}

// Through the system dialog: a key taken from another row leaves that row without
// one (saved as 0); Escape while a field waits only ends the wait; a keypad key is
// named as the main key; OK stores the rows and "HotKey2" = 1.
TEST_F(SystemScreens, HotKeysTakenEscapedAndSaved) {
  g_docGame.SetHotKey(2, 0);
  CSystemDialog dlg;
  std::vector<std::vector<std::string>> texts;
  std::vector<int> waiting;
  const std::vector<Action> actions = {
      ClickAt(kSystemHotKey),                                       // 1
      ClickAt(Field(0)),          KeyPress(kKeyA),                  // 2, 3: row 1 takes row 6's key
      ClickAt(Field(1)),          KeyPress(kEscape),                // 4, 5: the wait ends, the key stays
      ClickAt(Field(2)),          KeyPress(kKeypad7),               // 6, 7
      ClickAt(Field(3)),          KeyPress(kKeyE),                  // 8, 9: row 4 takes row 7's key
      ClickAt(Field(4)),          RightClick(),                     // 10, 11: the right button ends the wait
      ClickAt(kOk),                                                 // 12
  };
  EXPECT_EQ(RunSystem(dlg, actions,
                      [&](std::size_t) {
                        texts.push_back(Texts(dlg.m_HotKey));
                        waiting.push_back(dlg.m_HotKey.m_bWaiting ? dlg.m_HotKey.m_nWaitRow : -1);
                      }),
            -7)
      << "OK went back to the system dialog";
  ASSERT_EQ(texts.size(), actions.size());
  const std::vector<std::string> initial = {"1", "2", "3", "4", "5", "A", "E", "Z", "B", "enter"};
  EXPECT_EQ(texts[0], initial);
  EXPECT_EQ(waiting[1], 0);
  EXPECT_EQ(texts[2], (std::vector<std::string>{"A", "2", "3", "4", "5", "--", "E", "Z", "B", "enter"}));
  EXPECT_EQ(waiting[2], -1);
  EXPECT_EQ(waiting[3], 1);
  EXPECT_EQ(waiting[4], -1) << "Escape only ended the wait";
  EXPECT_EQ(texts[4], texts[2]);
  EXPECT_EQ(texts[6][2], "7");
  EXPECT_EQ(texts[8][3], "E");
  EXPECT_EQ(texts[8][6], "--") << "E left row 7";
  EXPECT_EQ(waiting[9], 4);
  EXPECT_EQ(waiting[10], -1) << "the right button ended the wait";
  EXPECT_EQ(texts[10][4], "5");

  // The rows in their settings, in the document and in the registry.
  const std::pair<int, int> saved[] = {{4, kKeyA}, {5, 3}, {6, kKeypad7}, {7, kKeyE}, {8, 6}, {9, 0},
                                       {15, 0},    {16, 44}, {1, 48},     {3, 28},    {2, 1}};
  for (const auto& [n, code] : saved) {
    EXPECT_EQ(g_docGame.GetHotKey(n), code) << n;
    EXPECT_EQ(Stored(n), code) << n;
  }
}

// Defaults then back changes nothing; Escape and the right button end a wait, and
// close without saving when no field waits.
TEST_F(SystemScreens, HotKeyDefaultsThenBackAndTheWaysOut) {
  g_docGame.SetHotKey(4, 16);
  g_docGame.SetHotKey(1, 47);
  ASSERT_TRUE(g_docGame.SaveSettings());
  const std::string before = folder.Read("registry");
  std::vector<std::string> afterDefaults;
  const std::vector<std::vector<Action>> runs = {
      {ClickAt(kSystemHotKey), ClickAt(kDefaults), ClickAt(kBack)},
      {ClickAt(kSystemHotKey), ClickAt(Field(0)), KeyPress(kEscape), KeyPress(kEscape)},
      {ClickAt(kSystemHotKey), ClickAt(Field(0)), KeyPress(kKeyA), KeyPress(kEscape)},
      {ClickAt(kSystemHotKey), ClickAt(Field(0)), KeyPress(kKeyA), RightClick()},
      {ClickAt(kSystemHotKey), ClickAt(Field(0)), RightClick(), RightClick()},
  };
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    CSystemDialog dlg;
    const std::vector<Action>& actions = runs[r];
    std::vector<C_BaseWnd*> tops;
    EXPECT_EQ(RunSystem(dlg, actions,
                        [&](std::size_t done) {
                          tops.push_back(g_DialogList.GetTop());
                          if (r == 0 && done == 2) afterDefaults = Texts(dlg.m_HotKey);
                        }),
              -7)
        << r;
    EXPECT_EQ(tops.back(), &dlg) << r;
    if (r > 0) EXPECT_EQ(tops[tops.size() - 2], &dlg.m_HotKey) << "the first key only ended the wait " << r;
    EXPECT_EQ(g_docGame.GetHotKey(4), 16) << r;
    EXPECT_EQ(g_docGame.GetHotKey(1), 47) << r;
    EXPECT_EQ(folder.Read("registry"), before) << r;
  }
  EXPECT_EQ(afterDefaults, (std::vector<std::string>{"1", "2", "3", "4", "5", "A", "E", "Z", "B", "enter"}));
}

// A registry that cannot be written: OK says so in the run log.
TEST_F(SystemScreens, AFailedWriteOfTheHotKeysIsLogged) {
  folder.Write("blocked", std::string("a file, not a folder"));
  plat::SetRegistryFile((folder.Path() / "blocked" / "registry").string());
  CSystemDialog dlg;
  EXPECT_EQ(RunSystem(dlg, {ClickAt(kSystemHotKey), ClickAt(kOk)}), -7);
  EXPECT_NE(RunLog().find("CHotKeyDialog: the hot keys could not be written to the registry"), std::string::npos)
      << RunLog();
}

// ---------------------------------------------------------------------------
// Help

class HelpScreen : public SystemScreens {
 protected:
  static constexpr POINT kUp{606 + 7, 76 + 7}, kDown{606 + 7, 514 + 7};
  static constexpr POINT kSpirits{633 + 75, 411 + 20}, kGuides{633 + 75, 460 + 20};
  void WriteMapInfo(const std::vector<fixtures::MapInfoEntry>& entries) {
    fixtures::WriteMapInfo(folder.Path().string(), entries);
  }
  int Run(CHelpDialog& help, std::vector<Action> actions, std::function<void(std::size_t)> seen = nullptr) {
    help.Create(0, &screen, 0, 0);
    return RunModal(help, std::move(actions), {}, std::move(seen));
  }
  static int ShownRows(const int (&shown)[CHelpDialog::kRows]) {
    return static_cast<int>(std::count(std::begin(shown), std::end(shown), 1));
  }
};

// The square-kind file: its sections in order until a gap, values cut at 255 and
// 256 bytes, a missing file or a name that would leave its folder.
TEST_F(HelpScreen, TheSquareKindFile) {
  const std::string longName(300, 'n'), longText(300, 't');
  struct Case {
    const char* what;
    std::vector<fixtures::MapInfoEntry> entries;  // none: no file
    int count;
  };
  const Case cases[] = {
      {"eight", fixtures::MapInfoEntries(8), 8},
      {"six", fixtures::MapInfoEntries(6), 6},
      {"a gap after 1", {{0, "a.bmp", "A"}, {1, "b.bmp", "B"}, {3, "d.bmp", "D"}}, 2},
      {"no file", {}, 0},
      {"long values", {{0, longName, longText}}, 1},
      {"leaves its folder", {{0, "..\\..\\secret.bmp", "Out"}, {1, "b.bmp", "B"}}, 2},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder.Path() / "uidata" / "pvd" / "help" / "mapinfo.txt");
    if (!c.entries.empty()) WriteMapInfo(c.entries);
    CHelpDialog help;
    help.Create(0, &screen, 0, 0);
    ASSERT_EQ(static_cast<int>(help.m_aGridInfo.size()), c.count) << c.what;
    EXPECT_EQ(help.m_anRowCount[0], c.count) << c.what;
    EXPECT_EQ(help.m_anScrollRange[0], std::max(c.count - 6, 0)) << c.what;
    EXPECT_EQ(ShownRows(help.m_abGridRowShown), std::min(c.count, 6)) << c.what;
    for (int i = 0; i < c.count && i < 6; ++i)
      EXPECT_EQ(help.m_atxtGridRow[i].GetText(), c.entries[static_cast<std::size_t>(i)].gridinfo.substr(0, 256))
          << c.what << " " << i;
  }
  // The long name is cut at 255 characters; the name that leaves its folder is
  // refused and its row shows only the text.
  WriteMapInfo({{0, longName, longText}});
  {
    CHelpDialog help;
    help.Create(0, &screen, 0, 0);
    const std::string& path = help.m_aGridInfo.at(0).m_strPicture;
    EXPECT_EQ(path.substr(path.size() - 256), "\\" + longName.substr(0, 255));
    EXPECT_EQ(help.m_aGridInfo[0].m_strText.size(), 256u);
  }
  WriteMapInfo({{0, "..\\..\\secret.bmp", "Out"}, {1, "b.bmp", "B"}});
  {
    CHelpDialog help;
    help.Create(0, &screen, 0, 0);
    EXPECT_TRUE(help.m_aGridInfo.at(0).m_strPicture.empty());
    EXPECT_FALSE(help.m_abmpGridRow[0].m_bCreated);
    EXPECT_TRUE(help.m_abmpGridRow[1].m_bCreated) << "the next row has its picture";
    EXPECT_EQ(help.m_abmpGridRow[1].GetY(), 83 + fixtures::kHelpGridPictureHeight + 18);
    EXPECT_NE(RunLog().find("Refused the file name ..\\..\\secret.bmp"), std::string::npos);
  }
}

// A square's picture sits in a package beside the loose pictures: the package that
// holds it answers first, and a picture no package holds is read from the disk.
TEST_F(HelpScreen, SquarePicturesComeFromThePackagesFirst) {
  WriteMapInfo({{0, "grid0.bmp", "Packed"}, {1, "grid1.bmp", "Loose"}});
  const pkgtest::PackagesInUse packages(
      folder, {{"MapData.zip", {{"MapData\\ZR5\\GEZI1\\grid0.bmp", fixtures::MakeBmp(9, 7, 24)}}}});
  ASSERT_TRUE(packages.Opened());
  CHelpDialog help;
  help.Create(0, &screen, 0, 0);
  ASSERT_TRUE(help.m_abmpGridRow[0].m_bCreated);
  EXPECT_EQ(help.m_abmpGridRow[0].m_nWidth, 9) << "the package's picture";
  EXPECT_EQ(help.m_abmpGridRow[0].m_nHeight, 7);
  ASSERT_TRUE(help.m_abmpGridRow[1].m_bCreated);
  EXPECT_EQ(help.m_abmpGridRow[1].m_nHeight, fixtures::kHelpGridPictureHeight) << "the loose picture";
}

// Eight square kinds scroll by up to two rows: by the arrows, the thumb and the
// wheel. The page's button is the one in state 3.
TEST_F(HelpScreen, EightSquareKindsScrollByArrowsDragAndWheel) {
  WriteMapInfo(fixtures::MapInfoEntries(8));
  CHelpDialog help;
  std::vector<int> first;
  std::vector<std::string> firstText;
  const auto wheel = [&](int delta) {
    UINT msg = WM_MOUSEWHEEL;
    WPARAM w = static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16;
    LPARAM l = 0;
    help.WindowProc(&msg, &w, &l);
  };
  EXPECT_EQ(Run(help, {ClickAt(kDown), ClickAt(kDown), ClickAt(kDown), ClickAt(kUp)},
                [&](std::size_t) {
                  first.push_back(help.m_anFirstRow[0]);
                  firstText.push_back(help.m_atxtGridRow[0].GetText());
                }),
            0)
      << "the run always ends with 0";
  EXPECT_EQ(first, (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(firstText.back(), fixtures::MapInfoEntries(8)[1].gridinfo);
  EXPECT_EQ(help.m_btnGrids.GetState(), C_DXButton::STATE_DISABLED);
  EXPECT_EQ(help.m_btnGuides.GetState(), C_DXButton::STATE_NORMAL);

  // The wheel: down twice (past the end it stays), up once.
  wheel(-120);
  EXPECT_EQ(help.m_anFirstRow[0], 2);
  wheel(-120);
  EXPECT_EQ(help.m_anFirstRow[0], 2);
  wheel(120);
  EXPECT_EQ(help.m_anFirstRow[0], 1);
  EXPECT_EQ(help.m_atxtGridRow[5].GetText(), fixtures::MapInfoEntries(8)[6].gridinfo);

  // The thumb dragged to the bottom of the track.
  CHelpDialog dragged;
  dragged.Create(0, &screen, 0, 0);
  const RECT thumb = dragged.m_ScrollBar.GetThumbRect();
  const POINT grip{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  m_Script = [&](C_BaseWnd*, int age) {
    if (age == 1) devices.Move(grip.x, grip.y);
    if (age == 3) devices.Press();
    if (age == 5) devices.Move(grip.x, 480);
    if (age == 7) devices.Release();
    if (age == 9) dragged.EndDialog(5);
  };
  EXPECT_EQ(dragged.DoModal(), 0) << "the run always ends with 0";
  m_Script = nullptr;
  EXPECT_EQ(dragged.m_anFirstRow[0], 2);
  EXPECT_EQ(dragged.m_atxtGridRow[0].GetText(), fixtures::MapInfoEntries(8)[2].gridinfo);
}

// Nine spirits: the page shows the first six and does not scroll; Escape closes.
TEST_F(HelpScreen, NineSpiritsShowSixAndEscapeCloses) {
  WriteMapInfo(fixtures::MapInfoEntries(8));
  fixtures::WriteHelpSpirits(folder.Path().string(), g_ZR5Data, 9);
  CHelpDialog help;
  int page = -1, shown = -1, range = -1, stops = -1;
  EXPECT_EQ(Run(help, {ClickAt(kSpirits), KeyPress(kEscape)},
                [&](std::size_t done) {
                  if (done != 1) return;
                  page = help.m_nPage;
                  shown = ShownRows(help.m_abSpiritRowShown);
                  range = help.m_anScrollRange[2];
                  stops = help.m_ScrollBar.GetCount();
                }),
            0)
      << "Escape closed it";
  EXPECT_EQ(page, 2);
  EXPECT_EQ(shown, 6);
  EXPECT_EQ(range, 0);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(help.m_atxtSpiritRow[5].GetText(), g_ZR5Data.m_apSpirit[5]->m_strText);
  EXPECT_TRUE(help.m_aflicSpiritRow[5].m_bCreated);
  EXPECT_EQ(help.m_aflicSpiritRow[1].GetY(), 80 + fixtures::kHelpSpiritSize + 11);
  EXPECT_EQ(help.m_aflicSpiritRow[0].GetPlayState(), IMAGELIST_PAUSED);
  EXPECT_EQ(help.m_btnSpirits.GetState(), C_DXButton::STATE_DISABLED);
  EXPECT_EQ(help.m_btnGrids.GetState(), C_DXButton::STATE_NORMAL);
}

// The guides: a guide's button shows its picture; a click in the picture opens the
// viewer of the guide's kind (guides 0 to 3: kinds 0, 2, 1, 3), a click beside it
// nothing; the right button leaves the viewer, then the help.
TEST_F(HelpScreen, TheGuidesOpenTheViewerOfTheirKind) {
  WriteMapInfo(fixtures::MapInfoEntries(2));
  const POINT inPicture{100, 30}, besidePicture{300, 400};
  const auto guide = [](int i) { return POINT{60 + 56, 112 + 112 * i + 10}; };
  CHelpDialog help;
  std::vector<int> guides, viewers;
  EXPECT_EQ(Run(help,
                {ClickAt(kGuides), ClickAt(inPicture), RightClick(), ClickAt(guide(1)), ClickAt(besidePicture),
                 ClickAt(inPicture), RightClick(), ClickAt(guide(2)), ClickAt(inPicture), RightClick(), RightClick()},
                [&](std::size_t) {
                  guides.push_back(help.m_nGuide);
                  if (auto* viewer = dynamic_cast<CDXHelpShow*>(GetTopDialog())) viewers.push_back(viewer->GetID());
                }),
            0);
  EXPECT_EQ(guides, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(viewers, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(help.m_abtnGuide[1].GetCaption().GetText(), "Guide 1");
}

// Through the system dialog: it runs the help screen and is back after it.
TEST_F(HelpScreen, TheSystemDialogRunsIt) {
  WriteMapInfo(fixtures::MapInfoEntries(3));
  CSystemDialog dlg;
  std::vector<std::string> tops;
  EXPECT_EQ(RunSystem(dlg, {ClickAt(kSystemHelp), ClickAt(kDown), RightClick(), KeyPress(kEscape)},
                      [&](std::size_t) {
                        C_BaseWnd* top = g_DialogList.GetTop();
                        tops.push_back(dynamic_cast<CHelpDialog*>(top) ? "help" : top == &dlg ? "system" : "other");
                      }),
            -1);
  EXPECT_EQ(tops, (std::vector<std::string>{"help", "help", "system"}));
}

// The help screen is closed over the system dialog: what it drew, its buttons
// on the right among them, is gone again around the dialog.
TEST_F(HelpScreen, ClosedItLeavesNothingAroundTheSystemDialog) {
  WriteMapInfo(fixtures::MapInfoEntries(3));
  CSystemDialog dlg;
  std::unique_ptr<plat::Surface> before, after;
  EXPECT_EQ(RunSystem(dlg, {Wait(), ClickAt(kSystemHelp), RightClick(), Wait(), KeyPress(kEscape)},
                      [&](std::size_t done) {
                        if (done == 1) before = driver.CapturePrimary();
                        if (done == 4) after = driver.CapturePrimary();
                      }),
            -1);
  ASSERT_TRUE(before && after);
  const RECT dialog = *dlg.GetRect();
  int left = 0;
  for (int y = 0; y < before->Height(); ++y)
    for (int x = 0; x < before->Width(); ++x) {
      const POINT p{x, y};
      left += !PtInRect(&dialog, p) && before->Row(y)[x] != after->Row(y)[x];
    }
  EXPECT_EQ(left, 0);
}

}  // namespace

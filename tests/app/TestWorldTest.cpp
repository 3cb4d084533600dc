// The test world: the real start-up on it (the opening plays, the title comes, no
// question about a missing file), its files read by the game's own readers under
// the names the game gives them, the program that writes it and keeps it up to
// date, and the folding of folders whose names differ only in case. (That the
// world holds every file and text the sources name: e2e/WorldCompletenessTest.)
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/BasicApp.h"
#include "services/BeginData.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "data/ZR5Data.h"
#include "engine/DXBitmap.h"
#include "engine/DXTGA.h"
#include "engine/DialogList.h"
#include "engine/EngineState.h"
#include "engine/RunLog.h"
#include "data/SceneData.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/GameServerFiles.h"
#include "fixtures/GameTables.h"
#include "fixtures/IniText.h"
#include "fixtures/LanguageDll.h"
#include "fixtures/PictureCaption.h"
#include "fixtures/TestWorld.h"
#include "fixtures/ZipWriter.h"
#include "map/ZRMap.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Presenter.h"
#include "platform/System.h"
#include "support/LinkedWorld.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/WorldRun.h"

namespace {

namespace fs = std::filesystem;
using support::FileFailures;


class TestWorldStart : public support::WorldRun {};

TEST_F(TestWorldStart, TheStartPlaysTheOpeningAndShowsTheTitleWithoutAskingForAFile) {
  const DWORD before = GetTickCount();
  ASSERT_TRUE(m_app.InitInstance());
  EXPECT_GE(GetTickCount() - before, 900u) << "the opening's second of video played";
  EXPECT_EQ(m_app.RunMessageLoop(), 0);

  ASSERT_EQ(g_DialogList.GetCount(), 1);
  EXPECT_NE(dynamic_cast<C_First_UI*>(g_DialogList.GetBottom()), nullptr);
  const std::string log = RunLog();
  EXPECT_NE(log.find("Load caption :Zarvelle (test world)"), std::string::npos) << log;
  EXPECT_EQ(FileFailures(log), std::vector<std::string>{});
  EXPECT_TRUE(ShownMessages().empty()) << ShownMessages().front().text;
  EXPECT_TRUE(plat::MessageBoxLog().empty()) << plat::MessageBoxLog().front();
  // The shared sounds were found.
  ASSERT_NE(g_pSoundYzdjgw, nullptr);
  EXPECT_GT(g_pSoundYzdjgw->GetBufferSize(), 0);
}

// Pixels of a picture in pure black or white: the ink of its caption.
int CaptionInkPixels(const C_DXBitmap& bmp) {
  const plat::Surface* surface = bmp.GetSurface();
  if (!surface) return 0;
  const std::uint16_t black = surface->Format().FromColor(RGB(0, 0, 0));
  const std::uint16_t white = surface->Format().FromColor(RGB(255, 255, 255));
  int ink = 0;
  for (int y = 0; y < surface->Height(); ++y)
    for (int x = 0; x < surface->Width(); ++x) ink += surface->Row(y)[x] == black || surface->Row(y)[x] == white;
  return ink;
}

// The files the title, the set-up, the system dialog, the save and load dialogs,
// the message box, the board's screens, the game room and the event games load,
// under the names (and cases) the game gives them: a sample of each kind and
// folder, read by the game's readers, with the sizes the screens are laid out for
// (a button's picture holds four states); a screen's background or a button that
// names what it is carries its caption.
TEST_F(TestWorldStart, ThePicturesLoadUnderTheGamesNames) {
  ASSERT_TRUE(m_app.InitInstance());
  const struct {
    const char* path;
    int width, height;
    bool captioned = false;
  } pictures[] = {
      {"uidata\\pvd\\_begin_ui\\di.tgl", 800, 600},
      {"uidata\\pvd\\_begin_ui\\icon-dryx.tgl", 140, 160},
      {"uidata\\pvd\\_begin_ui\\wjzl.tgl", 416, 250},
      {"uidata\\pvd\\_begin_ui\\load\\ditu.tgl", 434, 260},
      {"uidata\\pvd\\_begin_ui\\movie\\CG9.tgl", 80, 152},
      {"uidata\\pvd\\_begin_ui\\exit\\yes.tgl", 90, 104},
      {"uidata\\pvd\\systerm_ui\\gamestart\\ditu.bmp", 462, 314},
      {"uidata\\pvd\\systerm_ui\\gamestart\\icon-cunchu.bmp", 120, 136},
      {"uidata\\pvd\\systerm_ui\\load\\icon-zai copy.bmp", 130, 30},
      {"uidata\\pvd\\systerm_ui\\save\\kuang2.bmp", 136, 52},
      {"UIData\\pvd\\comm_dialog\\kuang_s.tgl", 16, 16},
      {"uidata\\pvd\\modulate_card\\dialog_ui\\icon-quxiao.tgl", 80, 60},
      {"Data\\loading\\loading01-3.bmp", 400, 300},
      {"Data\\Main\\board\\frame.bmp", 800, 600},
      {"uidata\\pvd\\regulate_listskill_ui\\job_spc_bg.bmp", 800, 600, true},
      {"uidata\\pvd\\regulate_ui\\reset_card_BG.TGL", 800, 600},
      {"uidata\\pvd\\playinfo\\playinfo\\ditu-1.bmp", 790, 360, true},
      {"uidata\\pvd\\playinfo\\notebook\\ditu-1.bmp", 790, 360, true},
      {"mapData\\gameroom.bmp", 800, 600, true},
      {"MapData\\Room\\New\\game-01.tgl", 90, 40},
      {"UIData\\zoq\\mathquestion\\6.bmp", 120, 144, true},
      {"UIData\\zoq\\clothes\\btn3.bmp", 110, 120, true},
      {"UIData\\zoq\\boxing\\jishi.bmp", 80, 120, true},
      {"Data\\event\\SGame\\g1\\background.bmp", 640, 480},
      {"data\\event\\sgame\\g1\\jiejinbi.bmp", 320, 160, true},
      {"Data\\event\\SGame\\game_love\\mei li.bmp", 50, 40, true},
      {"uidata\\pvd\\shop_grid\\icon-goumaidaoju.bmp", 70, 112, true},
      {"uidata\\pvd\\money_ani\\pan.bmp", 160, 150, true},
  };
  for (const auto& p : pictures) {
    SIZE size{};
    if (std::string(p.path).ends_with(".bmp")) {
      C_DXBitmap bmp;
      ASSERT_TRUE(bmp.LoadFile(p.path, FALSE)) << p.path;
      size = bmp.GetSize();
      if (p.captioned) EXPECT_GT(CaptionInkPixels(bmp), 20) << p.path;
    } else {
      C_DXTGA tga;
      ASSERT_TRUE(tga.Load(p.path, FALSE)) << p.path;
      size = tga.GetSize();
    }
    EXPECT_EQ(size.cx, p.width) << p.path;
    EXPECT_EQ(size.cy, p.height) << p.path;
  }
  for (const char* file : {"avi\\opening.avi", "avi\\SO.avi", "sound\\music\\bjyymr01.wav", "sound\\button04.wav",
                           "sound\\icon01.wav", "sound\\icon04.wav", "sound\\icon06.Wav", "sound\\button03.Wav",
                           "sound\\jimian01.Wav", "sound\\Ssqbg.Wav", "Data\\arrow\\hand_right1.FLC"})
    EXPECT_TRUE(plat::FileExists(file)) << file;
}

// Whether a text is plain single-byte text (no double-byte characters).
bool SingleByte(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The game tables and the scene tables load; every pass has its board, whose start
// square leads on, and its music, and every square screen its music; the works'
// titles and the work skills' names read plainly.
TEST_F(TestWorldStart, TheGameDataAndEveryPassLoad) {
  ASSERT_TRUE(m_app.InitInstance());
  ASSERT_EQ(InitGameData(), 1);
  EXPECT_EQ(FileFailures(RunLog()), std::vector<std::string>{});
  EXPECT_FALSE(g_ZR5Data.m_apCardInfor.empty());
  EXPECT_FALSE(g_ZR5Data.m_apWork.empty());
  ASSERT_FALSE(g_aPass.empty());
  for (const CPass& pass : g_aPass) {
    CZRMap map;
    ASSERT_NE(map.Init(MakeDataPath("mapData", pass.m_strMapFile).c_str(), 0), 0) << pass.m_strPass;
    ASSERT_NE(map.GetStartNode(), nullptr) << pass.m_strPass;
    EXPECT_GE(map.m_apGrid.size(), 4u) << pass.m_strPass;
    EXPECT_TRUE(plat::FileExists(MakeDataPath("sound\\music", pass.m_strSoundFile))) << pass.m_strSoundFile;
    EXPECT_FALSE(plat::ListDirectory("data\\event\\script\\" + pass.m_strEventFile + "\\*.trg").empty())
        << pass.m_strEventFile;
  }
  ASSERT_FALSE(g_aWalkInfo.empty());
  for (const CGridFile& walk : g_aWalkInfo)
    EXPECT_TRUE(plat::FileExists(MakeDataPath("Sound\\music", walk.m_strSoundName))) << walk.m_strSoundName;
  for (const auto& work : g_ZR5Data.m_apWork)
    for (const std::string* title : {&work->m_strName, &work->m_strText1, &work->m_strText2})
      EXPECT_TRUE(SingleByte(*title)) << *title;
  ASSERT_FALSE(g_ZR5Data.m_apWorkSkill.empty());
  for (const auto& skill : g_ZR5Data.m_apWorkSkill) EXPECT_TRUE(SingleByte(skill->m_strName)) << skill->m_strName;
}

// The world the program writes, linked into a folder of each test's own. A world
// costs seconds to write (minutes under ThreadSanitizer on a loaded machine): the
// test command's shared world is this very program's, written once for the run, and
// the suite writes one of its own only when there is none (a test program run by hand).
class TestWorldProgram : public ::testing::Test {
 protected:
  // What a whole world's writing may take: it writes some 200 MB of pictures, sounds
  // and videos, 50 processor-seconds under ThreadSanitizer, and a loaded machine
  // gives the program a fifth of a processor.
  static constexpr int kWorldWriteSeconds = 600;

  static void SetUpTestSuite() {
    s_pWorld = new support::LinkedWorld([](const std::string& dir) {
      const char* shared = std::getenv("ZR5_TEST_WORLD");
      std::error_code ec;
      if (shared != nullptr && *shared != '\0' && fs::exists(fs::path(shared) / fixtures::kTestWorldStamp, ec)) {
        support::LinkFolder(shared, dir);
        s_written.status = 0;
      } else {
        s_written = support::RunBuiltProgram("zr5-testworld", {dir}, {}, dir, kWorldWriteSeconds);
      }
    });
  }
  static void TearDownTestSuite() {
    delete s_pWorld;
    s_pWorld = nullptr;
  }
  inline static support::LinkedWorld* s_pWorld = nullptr;
  inline static support::ProgramRun s_written;
};

// The program writes the world, and the game starts on it.
TEST_F(TestWorldProgram, WritesTheWorldTheGameStartsOn) {
  testutil::TempDir dir;
  const std::string world = dir / "world";
  ASSERT_EQ(s_written.status, 0) << s_written.errors;
  s_pWorld->LinkInto(world);
  EXPECT_EQ(dir.Read("world/" + std::string(fixtures::kTestWorldStamp)).size(), 17u) << "the version and a new line";

  support::ProgramRun run = support::RunBuiltProgram("zr5", {"--frames", "5"}, support::kHeadlessEnv, world);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string log = dir.Read("world/RunLog.txt");
  EXPECT_NE(log.find("Load data from file directly!"), std::string::npos) << log;
  EXPECT_EQ(FileFailures(log), std::vector<std::string>{});

  // Without the opening video the start asks for the source disk; a headless run
  // counts the frames of that box's modal run and ends after them.
  fs::remove(world + "/avi/opening.avi");
  run = support::RunBuiltProgram("zr5", {"--frames", "30"}, support::kHeadlessEnv, world, 30);
  EXPECT_EQ(run.status, 0) << "ended by itself: " << run.errors;
  EXPECT_NE(dir.Read("world/RunLog.txt").find("No video avi\\opening.avi"), std::string::npos);

  for (const std::vector<std::string>& bad : {std::vector<std::string>{}, {"--bogus", world}, {"-x"}}) {
    run = support::RunBuiltProgram("zr5-testworld", bad, {}, dir.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "usage: zr5-testworld [--if-changed] DIR | --version\n");
  }
}

// "--if-changed" writes the world again only when the folder holds another version
// of it; saves stay, and what the world wrote under another case is replaced.
TEST_F(TestWorldProgram, RewritesTheWorldOnlyForAnotherVersion) {
  testutil::TempDir dir;
  const std::string world = dir / "world";
  const std::string stamp = "world/" + std::string(fixtures::kTestWorldStamp);
  ASSERT_EQ(s_written.status, 0) << s_written.errors;
  s_pWorld->LinkInto(world);
  const std::string version = dir.Read(stamp);

  // The same version: nothing is written.
  dir.Write("world/save/sav0.sav", "a save");
  fs::remove(world + "/avi/SO.avi");
  // Even when nothing is to be written, the program writes the world beside the
  // folder to learn its version.
  support::ProgramRun run =
      support::RunBuiltProgram("zr5-testworld", {"--if-changed", world}, {}, dir.Path(), kWorldWriteSeconds);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(fs::exists(world + "/avi/SO.avi"));

  // Another version: the world is written again, in one folder per name.
  dir.Write(stamp, "0123\n");
  dir.Write("world/data/loading/LOADING05.BMP", "an older picture");
  run = support::RunBuiltProgram("zr5-testworld", {"--if-changed", world}, {}, dir.Path(), kWorldWriteSeconds);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::exists(world + "/avi/SO.avi"));
  EXPECT_EQ(dir.Read("world/save/sav0.sav"), "a save");
  EXPECT_EQ(dir.Read(stamp), version);
  std::vector<std::string> loading;
  for (const auto& e : fs::recursive_directory_iterator(world))
    if (strcasecmp(e.path().filename().c_str(), "loading05.bmp") == 0) loading.push_back(fs::relative(e.path(), world));
  ASSERT_EQ(loading.size(), 1u);
  EXPECT_NE(dir.Read("world/" + loading[0]), "an older picture");
}

// A test's folder holds links to the world the whole run shares: whatever writes a
// file there replaces the link with a file of its own, and the shared file keeps
// what it had (else every later suite would see the change).
TEST(TestWorldLinks, WritersReplaceALinkAndLeaveTheSharedFileAlone) {
  struct Writer {
    std::string file;  // in a game folder
    std::function<void(const std::string& dir)> write;
  };
  const std::vector<Writer> writers = {
      {"a.ini", [](const std::string& dir) { fixtures::WriteTextFile(dir + "/a.ini", "[A]\r\nB=1\r\n"); }},
      {"a.zip", [](const std::string& dir) { fixtures::WriteArchiveFile(dir + "/a.zip", std::string("PK")); }},
      {"Language.dll",
       [](const std::string& dir) { fixtures::StartUpLanguageDll().Write(dir + "/Language.dll"); }},
      {"server.dat",
       [](const std::string& dir) { fixtures::WriteServerDatFile(dir + "/server.dat", "s", "127.0.0.1", 1); }},
      {"data/emote.txt", [](const std::string& dir) { fixtures::WriteOnlineFiles(dir); }},
      {"data/a.dat", [](const std::string& dir) { fixtures::WriteHostFile(dir + "/data/a.dat", {1, 2, 3}); }},
  };
  for (const Writer& w : writers) {
    testutil::TempDir shared;
    testutil::TempDir own;
    shared.Write(w.file, "the shared world's file");
    support::LinkFolder(shared.Path(), own.Path());
    ASSERT_EQ(fs::hard_link_count(own / w.file), 2u) << w.file;
    w.write(own.Path());
    EXPECT_TRUE(shared.Read(w.file) == "the shared world's file") << w.file << " written through the link";
    EXPECT_TRUE(own.Read(w.file) != "the shared world's file") << w.file << " not written";
  }
}

// The test command names the world it wrote for the run, and the suites link it
// instead of writing it again.
TEST(TestWorldLinks, TheRunsWorldIsLinkedWhenThere) {
  testutil::TempDir dir;
  dir.Write("shared/data/a.txt", "a");
  dir.Write("shared/Language.dll", "b");
  const char* old = std::getenv("ZR5_TEST_WORLD");
  const std::string kept = old != nullptr ? old : "";
  setenv("ZR5_TEST_WORLD", (dir / "shared").c_str(), 1);
  support::LinkTestWorld(dir / "test");
  if (old != nullptr) {
    setenv("ZR5_TEST_WORLD", kept.c_str(), 1);
  } else {
    unsetenv("ZR5_TEST_WORLD");
  }
  EXPECT_EQ(fs::hard_link_count(dir / "test/data/a.txt"), 2u);
  EXPECT_EQ(dir.Read("test/Language.dll"), "b");
}

TEST(TestWorldFolders, TwinsByCaseFoldIntoOneFolder) {
  testutil::TempDir dir;
  dir.Write("Data/a.txt", "a");
  dir.Write("data/b.txt", "b");
  dir.Write("DATA/Sub/x.txt", "x");
  dir.Write("data/sub/y.txt", "y");
  dir.Write("Data/f.txt", "old");
  dir.Write("data/F.TXT", "new");
  dir.Write("Other/keep.txt", "k");
  fixtures::FoldCaseTwins(dir.Path());

  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir.Path()).generic_string());
  std::sort(files.begin(), files.end());
  const std::vector<std::string> expected = {"DATA/F.TXT", "DATA/Sub/x.txt", "DATA/Sub/y.txt",
                                             "DATA/a.txt", "DATA/b.txt",     "Other/keep.txt"};
  EXPECT_EQ(files, expected);
  EXPECT_EQ(dir.Read("DATA/F.TXT"), "new") << "the later twin's file replaces the earlier's";
}

// A picture's caption is drawn in the largest size that fits, smaller for a long
// label in a small picture, and never on the picture's edge (its key border and a
// pixel inside it), whatever the label's length and lines.
TEST(TestWorldCaptions, ALabelFitsItsPictureAwayFromTheEdge) {
  struct Case {
    int width, height;
    const char* text;
  };
  for (const Case c : {Case{186, 145, "Party quiz\nClick or Enter"}, Case{28, 28, "1P+"}, Case{30, 30, "7"},
                       Case{90, 40, "A label far too long for its box"},
                       Case{400, 300, "Line one\nLine two\nLine three\nLine four"}}) {
    const std::vector<bool> mask = fixtures::CaptionMask(c.width, c.height, c.text);
    ASSERT_EQ(mask.size(), static_cast<std::size_t>(c.width * c.height)) << c.text;
    int ink = 0, top = c.height, bottom = -1;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        if (!mask[static_cast<std::size_t>(y * c.width + x)]) continue;
        ++ink;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        EXPECT_TRUE(x >= 2 && y >= 2 && x < c.width - 2 && y < c.height - 2) << c.text << " at " << x << "," << y;
      }
    EXPECT_GT(ink, 4) << c.text;
    // Centred from top to bottom, give or take a pixel or two of the face's own leading.
    EXPECT_LE(std::abs(top - (c.height - 1 - bottom)), 4) << c.text;
  }
  const std::vector<bool> none = fixtures::CaptionMask(40, 40, "");
  EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}

}  // namespace

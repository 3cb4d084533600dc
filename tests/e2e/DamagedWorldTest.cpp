// A game folder with a damaged file never brings the game down nor leaves it
// waiting for ever. For every file of the test world that a new game and a throw
// read (a numbered series of files, such as an animation's frames, at once),
// deleted, and cut in half or emptied, in turn, the real program runs headless
// for a bounded number of frames while a player starts a new game from the title
// and throws the die: the game shows a message or goes on, and the run ends by
// itself within its frames. The board's map files are also filled with random
// bytes, in turn: then the new game goes on or ends on the title with a message. A crash or a sanitizer's report ends the test process
// and names the damage that caused it. A save slot of random bytes is listed on the
// title's load page as damaged, and its load is refused with one box.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/BasicApp.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "app/PlayWnd.h"
#include "data/GameData.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/MapFiles.h"
#include "fixtures/TestWorld.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "platform/Surface.h"
#include "platform/System.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/LinkedWorld.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/TempDir.h"
#include "support/WorldRun.h"
#include "ui/DXMessageBox.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ZR5_SANITIZER_DEATH_CALLBACK 1
#endif

namespace fs = std::filesystem;

namespace {

// A run may take this many frames; each frame takes kFrameWorkMs of the virtual
// clock, so that animations and walks need few of them; a step of the player may
// wait kStepPatience frames for what it waits for.
constexpr long kFrameLimit = 250;
constexpr DWORD kFrameWorkMs = 185;
constexpr int kStepPatience = 40;
// The count the die shows, unless a face's picture is the damaged file: then that face.
// Two steps from the start the piece stops on a plain square: the sweep is of a new
// game and a throw, not of the screens a square opens (each has tests of its own).
constexpr int kDefaultCount = 2;

// What one run came to.
struct Outcome {
  bool started = false;
  bool turnPlayed = false;  // the throw walked the piece: turn 1 on the board
  long frames = 0;          // frames the program ran, those of modal runs included
  std::string stuck;        // the step the player waited for in vain
  std::set<std::string> messages;  // texts of the game's and the system's message boxes
  bool endedOnTitle = false;  // the title screen was the one screen at the end
};

// Named when a sanitizer ends the process, so that the damage that did it is known.
std::string g_strRunning;
#ifdef ZR5_SANITIZER_DEATH_CALLBACK
void TellRunning() { std::fprintf(stderr, "damaged world: the run ended with %s\n", g_strRunning.c_str()); }
#endif

// What happens under a folder while it lives (inotify on every folder the tree has
// when the watch starts): the files opened, or the files and folders made.
class FolderWatch {
 public:
  enum Kind { kOpened, kMade };
  FolderWatch(const fs::path& root, Kind kind)
      : m_root(root), m_kind(kind), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    Watch(root);
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_directory()) Watch(e.path());
  }
  ~FolderWatch() {
    if (m_fd >= 0) close(m_fd);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // What was seen since the last call, relative to the root; false when events were lost.
  bool Take(std::set<fs::path>& seen) {
    alignas(inotify_event) char buffer[16384];
    bool whole = m_fd >= 0;
    for (ssize_t n; m_fd >= 0 && (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
      for (const char* p = buffer; p < buffer + n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(p);
        if (ev->mask & IN_Q_OVERFLOW) whole = false;
        // Opened folders are not files; a made folder goes with what is in it.
        const bool wanted = m_kind == kMade || !(ev->mask & IN_ISDIR);
        if (wanted && ev->len > 0 && m_dirs.count(ev->wd))
          seen.insert((m_dirs[ev->wd] / ev->name).lexically_relative(m_root));
        p += sizeof(inotify_event) + ev->len;
      }
    }
    return whole;
  }

 private:
  void Watch(const fs::path& dir) {
    const int wd = inotify_add_watch(m_fd, dir.c_str(), m_kind == kOpened ? IN_OPEN : IN_CREATE | IN_MOVED_TO);
    if (wd >= 0) m_dirs[wd] = dir;
  }

  fs::path m_root;
  Kind m_kind;
  int m_fd;
  std::map<int, fs::path> m_dirs;
};

class DamagedWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pWorld = new testutil::TempDir;
    // Files of its own: the sweep damages them in place.
    support::CopyTestWorld(s_pWorld->Path());
    // The ring without its monster squares: a die face's throw may walk either way,
    // and a battle's files have tests of their own.
    fixtures::WriteBoardFiles(s_pWorld->Path(), fixtures::RingBoard());
    for (const auto& e : fs::recursive_directory_iterator(Root())) s_world.insert(e.path().lexically_relative(Root()));
    // What each run makes is taken away after it.
    s_pMade = new FolderWatch(Root(), FolderWatch::kMade);
    // The undamaged world once, noting what it opens and what it says.
    FolderWatch watch(Root(), FolderWatch::kOpened);
    s_baseline = Play(kDefaultCount);
    std::set<fs::path> opened;
    s_bWatchWhole = watch.Take(opened);
    for (const fs::path& file : opened)
      if (s_world.count(file)) s_read.push_back(file);
    std::sort(s_read.begin(), s_read.end());
    RemoveMade();
#ifdef ZR5_SANITIZER_DEATH_CALLBACK
    __sanitizer_set_death_callback(&TellRunning);
#endif
  }
  static void TearDownTestSuite() {
#ifdef ZR5_SANITIZER_DEATH_CALLBACK
    __sanitizer_set_death_callback(nullptr);
#endif
    s_read.clear();
    s_world.clear();
    delete s_pMade;
    s_pMade = nullptr;
    delete s_pWorld;
    s_pWorld = nullptr;
  }

  static fs::path Root() { return fs::path(s_pWorld->Path()); }

  static std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
  static void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // What a run made that is not the world's (the run log, the autosave) goes: what
  // the watch saw made, or, when it lost events, whatever the tree holds beyond the
  // world as written (a walk of the whole tree costs more than a run's frames).
  static void RemoveMade() {
    std::set<fs::path> made;
    if (s_pMade->Take(made)) {
      for (const fs::path& p : made)
        if (!s_world.count(p)) fs::remove_all(Root() / p);
      return;
    }
    for (const fs::path& p : NotWorld()) fs::remove_all(Root() / p);
  }
  // What the tree holds beyond the world as written.
  static std::vector<fs::path> NotWorld() {
    std::vector<fs::path> extra;
    for (const auto& e : fs::recursive_directory_iterator(Root()))
      if (!s_world.count(e.path().lexically_relative(Root()))) extra.push_back(e.path().lexically_relative(Root()));
    return extra;
  }

  // The program on the world as it now is, for at most kFrameLimit frames, with a
  // player who starts a new game from the title and throws the die for `count`;
  // whatever else comes on top (a message, a picture) is answered with Escape.
  static Outcome Play(int count) {
    Outcome o;
    support::InProcessRun run;
    ShownMessages().clear();
    plat::ClearMessageBoxLog();
    g_bGameDataLoaded = 0;
    CBasicApp app;
    CBasicApp::Options options;
    options.gameDir = s_pWorld->Path();
    options.headless = true;
    options.frames = kFrameLimit;
    app.SetOptions(options);

    support::ScriptedPlayer p;
    p.SetPatience(kStepPatience, false);
    const auto elsewhere = [&p] {
      return !support::Top<C_First_UI>() && !support::Top<CMainProc>() && p.TopAge() >= 1;
    };
    p.Whenever(elsewhere, [&p] { p.Key(DIK_ESCAPE); });
    p.Then("the title", [&p] { return support::Top<C_First_UI>() && p.TopAge() >= 1; }, [&p] { p.Key(support::kScanF2); });
    p.Then("the board", support::BoardWaits, [&p, count] {
      plat::srand(support::ThrowSeed(count));
      // The throw's key: the die button may have lost its picture.
      const BYTE key = g_docGame.m_abyHotKey[CGameDoc::HK_CURRENT1 + 2];
      if (key)
        p.Key(key);
      else
        p.Click(support::DieButtonMiddle());
    });
    // The turn played, the run has shown what it can: the program ends as at its last frame.
    p.Then("turn 1", [] { return support::BoardWaits() && g_MainNpc.m_nBout == 1; }, [&o] {
      o.turnPlayed = true;
      g_bAppQuit = 1;
    });

    o.started = app.InitInstance();
    plat::HeadlessPresenter* screen =
        dynamic_cast<plat::HeadlessPresenter*>(g_lpDD ? g_lpDD->GetPresenter() : nullptr);
    if (o.started && screen) {
      screen->SetPumpHook([&p] {
        plat::AdvanceVirtualClock(kFrameWorkMs);
        p.Run();
      });
      app.RunMessageLoop();
      screen->SetPumpHook({});
    }
    o.endedOnTitle = g_DialogList.GetCount() == 1 && support::Top<C_First_UI>() != nullptr;
    o.frames = g_pPlayWnd ? g_pPlayWnd->GetFramesRun() : 0;
    o.stuck = p.WaitedInVain();
    for (const ShownMessage& m : ShownMessages()) o.messages.insert(m.text);
    for (const std::string& text : plat::MessageBoxLog()) o.messages.insert(text);
    app.ExitInstance();
    g_bGameDataLoaded = 0;
    return o;
  }

  // What one run damages: a file, or a numbered series of files (same folder, names
  // alike but for their numbers: "f1.flk" to "f9.flk"), which one reader reads
  // alike, damaged together so that the sweep does not grow with every frame of an
  // animation. The die faces stay apart: each names the count a run throws.
  struct Unit {
    std::string name;  // the file, or the series with '#' for its numbers
    std::vector<fs::path> files;
  };
  static std::vector<Unit> Units(const std::vector<fs::path>& files) {
    constexpr std::size_t kSeriesFrom = 3;
    std::map<std::string, std::vector<fs::path>> series;
    for (const fs::path& file : files) {
      std::string key;
      for (char c : file.generic_string())
        if (!std::isdigit(static_cast<unsigned char>(c)))
          key += c;
        else if (key.empty() || key.back() != '#')
          key += '#';
      series[key].push_back(file);
    }
    std::vector<Unit> units;
    for (auto& [key, members] : series) {
      const bool dieFace = members.front().parent_path() == fs::path("Data/Main/Shaizi");
      if (members.size() >= kSeriesFrom && !dieFace)
        units.push_back({key + " (" + std::to_string(members.size()) + " files)", members});
      else
        for (const fs::path& file : members) units.push_back({file.generic_string(), {file}});
    }
    return units;
  }

  enum Damage { kDeleted, kHalved, kEmptied };
  // Each file the undamaged run opened (a numbered series at once) of one parity of
  // the files' order, damaged so in turn, played and put back. Every file is
  // deleted; every file is also cut short once, the even ones in half and the odd
  // ones to nothing: both take the same readers past the end of what they have, and
  // each run of the program is the sweep's whole cost.
  static void Sweep(Damage damage, std::size_t parity) {
    const char* const names[] = {"deleted", "cut in half", "emptied"};
    ASSERT_FALSE(s_read.empty());
    const std::vector<Unit> units = Units(s_read);
    for (std::size_t i = 0; i < units.size(); ++i) {
      const Unit& unit = units[i];
      if (i % 2 != parity) continue;
      std::vector<std::pair<fs::path, std::string>> saved;
      for (const fs::path& file : unit.files) {
        const fs::path host = Root() / file;
        std::string bytes = ReadBytes(host);
        if (damage != kDeleted && bytes.empty()) continue;
        if (damage == kDeleted)
          fs::remove(host);
        else
          WriteBytes(host, damage == kHalved ? bytes.substr(0, bytes.size() / 2) : std::string());
        saved.emplace_back(host, std::move(bytes));
      }
      if (saved.empty()) continue;
      const std::string what = unit.name + " " + names[damage];
      g_strRunning = what;
      const Outcome o = Play(CountFor(unit.files.front()));
      for (const auto& [host, bytes] : saved) WriteBytes(host, bytes);
      RemoveMade();
      EXPECT_LE(o.frames, kFrameLimit) << what;
      std::vector<std::string> said;
      std::set_difference(o.messages.begin(), o.messages.end(), s_baseline.messages.begin(),
                          s_baseline.messages.end(), std::back_inserter(said));
      EXPECT_TRUE(o.stuck.empty() || !said.empty())
          << what << ": the player waited in vain for " << o.stuck << " and no message said why";
    }
    g_strRunning.clear();
    // Every run started on the world as written.
    EXPECT_EQ(NotWorld(), std::vector<fs::path>{});
  }

  // Each map, chip and room file the undamaged run opened, its bytes replaced by
  // random ones, in turn: the new game either goes on or ends with a message and
  // the title again, never on a board without a way out.
  static void SweepScrambledMaps() {
    constexpr std::size_t kScrambledBytes = 200;
    std::vector<fs::path> maps;
    const auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    // The map folder's files but its chips' pictures and its area table.
    for (const fs::path& file : s_read) {
      const std::string ext = lower(file.extension().string());
      if (lower(file.parent_path().generic_string()) == "mapdata" && ext != ".bmp" && ext != ".ini")
        maps.push_back(file);
    }
    ASSERT_FALSE(maps.empty());
    unsigned state = 12345;
    for (const fs::path& file : maps) {
      const fs::path host = Root() / file;
      const std::string bytes = ReadBytes(host);
      std::string scrambled(kScrambledBytes, '\0');
      for (char& c : scrambled) c = static_cast<char>((state = state * 214013u + 2531011u) >> 16);
      WriteBytes(host, scrambled);
      const std::string what = file.generic_string() + " scrambled";
      g_strRunning = what;
      const Outcome o = Play(kDefaultCount);
      WriteBytes(host, bytes);
      RemoveMade();
      EXPECT_LE(o.frames, kFrameLimit) << what;
      EXPECT_TRUE(o.turnPlayed || o.endedOnTitle) << what << ": waited in vain for " << o.stuck;
      if (!o.turnPlayed) {
        std::vector<std::string> said;
        std::set_difference(o.messages.begin(), o.messages.end(), s_baseline.messages.begin(),
                            s_baseline.messages.end(), std::back_inserter(said));
        EXPECT_FALSE(said.empty()) << what << ": back on the title without a message";
      }
    }
    g_strRunning.clear();
  }

  // The die face whose picture the file is, else the default count.
  static int CountFor(const fs::path& file) {
    for (int k = 1; k <= 8; ++k)
      if (file == fs::path("Data/Main/Shaizi") / ("num" + std::to_string(k) + ".tgl")) return k;
    return kDefaultCount;
  }

  inline static testutil::TempDir* s_pWorld = nullptr;
  inline static std::set<fs::path> s_world;  // files and folders as written
  inline static std::vector<fs::path> s_read;  // the world's files the undamaged run opened
  inline static bool s_bWatchWhole = false;
  inline static FolderWatch* s_pMade = nullptr;
  inline static Outcome s_baseline;
};

// The undamaged world: the player gets through a new game and a throw well within
// the frames every damaged run is given, and the run opens the files the sweep damages.
TEST_F(DamagedWorld, TheWholeWorldPlaysANewGameAndAThrowInTheFrames) {
  EXPECT_TRUE(s_baseline.started);
  EXPECT_TRUE(s_baseline.turnPlayed) << "waited in vain for " << s_baseline.stuck;
  EXPECT_LT(s_baseline.frames, kFrameLimit / 2);
  EXPECT_TRUE(s_bWatchWhole) << "every open was seen";
  for (const char* file : {"Language.dll", "Data/Main/Shaizi/num1.tgl", "avi/opening.avi", "mapData/ring.map"})
    EXPECT_NE(std::find(s_read.begin(), s_read.end(), fs::path(file)), s_read.end()) << file;
}

// The board's map, chip and room files full of random bytes: the new game goes on,
// or it ends with a message and the title comes back. (In the undamaged world's
// suite: it reuses that suite's world and its run.)
TEST_F(DamagedWorld, AMapThatCannotBeReadEndsTheNewGameOnTheTitle) { SweepScrambledMaps(); }

// Every file the undamaged run opens, deleted, and cut in half or emptied, in turn:
// the program ends within its frames, and wherever the player could not go on, a
// message said why. (A file the run never opens cannot change it when damaged.)
// One suite for each half of the runs (the deletions, which are as many as the
// other two kinds together, in two), so that the four run side by side and none
// outlasts its time on a busy machine or under the thread checker.
class DamagedWorldDeleted : public DamagedWorld {};
class DamagedWorldDeletedOthers : public DamagedWorld {};
class DamagedWorldHalved : public DamagedWorld {};
class DamagedWorldEmptied : public DamagedWorld {};

TEST_F(DamagedWorldDeleted, EveryOtherFileDeletedEndsInAMessageOrTheGameGoingOn) { Sweep(kDeleted, 0); }
TEST_F(DamagedWorldDeletedOthers, TheOtherFilesDeletedEndInAMessageOrTheGameGoingOn) { Sweep(kDeleted, 1); }
TEST_F(DamagedWorldHalved, EveryOtherFileCutInHalfEndsInAMessageOrTheGameGoingOn) { Sweep(kHalved, 0); }
TEST_F(DamagedWorldEmptied, TheOtherFilesEmptiedEndInAMessageOrTheGameGoingOn) { Sweep(kEmptied, 1); }

// A save slot of random bytes in the test world's save folder: the title's load
// page lists it as an empty slot (nothing of the bytes shows), and a player who
// clicks it and presses the load button stays on the title with nothing loaded.
class DamagedSaveSlot : public support::WorldRun {
 protected:
  DamagedSaveSlot() { RunUntilClosed(); }
  support::ScriptedPlayer m_Player;
};

TEST_F(DamagedSaveSlot, IsListedAsEmptyAndCannotBeLoaded) {
  std::string random(500, '\0');
  unsigned state = 94;
  for (char& c : random) c = static_cast<char>((state = state * 214013u + 2531011u) >> 16);
  s_pWorld->Write("save/sav4.sav", random);
  ASSERT_TRUE(m_app.InitInstance());
  support::ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  std::vector<std::string> boxes;
  p.Whenever([&p] { return support::Top<CDXMessageBox>() && p.TopAge() >= 2; },
             [&p, &boxes] {
               if (boxes.size() < ShownMessages().size()) boxes.push_back(ShownMessages().back().text);
               p.Key(DIK_RETURN);
             });
  const auto title = [] { return support::Top<C_First_UI>(); };
  p.Then("the title", [&] { return title() && p.TopAge() >= 2; },
         [&] { p.Click(support::WindowMiddle(title()->m_aMenuButton[1])); });
  int settle = 0;
  bool used = true, drawn = false;
  // Slot 4's cell: column 1, row 1 of the grid.
  const RECT cell{247 + 109, 245 + 53, 361 + 109, 279 + 53};
  p.Then("the load page",
         [&] { return title() && title()->IsLoadPanelShown() && title()->m_LoadButton.IsVisible() && ++settle > 30; },
         [&] {
           used = title()->m_aSlotRow[4].m_bUsed;
           // No letters in the slots' colour in the cell.
           const plat::Surface& screen = *g_lpDD->GetBackBuffer();
           for (int y = cell.top; y < cell.bottom; ++y)
             for (int x = cell.left; x < cell.right; ++x)
               drawn = drawn || screen.Row(y)[x] == screen.Format().FromColor(C_First_UI::kSlotColour);
           p.Click(support::RectMiddle(cell));
           p.Click(support::WindowMiddle(title()->m_LoadButton));
         });
  int after = 0;
  p.Then("the title after the clicks", [&] { return title() && title()->IsVisible() && ++after > 20; });
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_FALSE(used);
  EXPECT_FALSE(drawn) << "nothing of the damaged slot shows";
  ASSERT_NE(title(), nullptr);
  EXPECT_EQ(title()->m_nSelSlot, -1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(g_DialogList.GetCount(), 1);
  EXPECT_EQ(g_pMainProc, nullptr) << "nothing of the slot was loaded";
}

}  // namespace

// The animation player: the widget chosen by extension, forwarding to it, and
// animations played by the headless driver over virtual time, checked on the
// captured screen.
#include <gtest/gtest.h>

#include "support/GameFolder.h"
#include "engine/DXDialog.h"
#include "engine/DXPlayer.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FileName.h"
#include "engine/RunLog.h"
#include "fixtures/FlicWriter.h"
#include "fixtures/FrameFileWriter.h"
#include "support/HeadlessDriver.h"
#include "support/RectEquality.h"

using fixtures::ArgbPicture;
using pkgtest::GameFolder;


namespace {

constexpr WORD kDXPlayerBlack = 0;

// Frames of one solid colour each, w by h.
fixtures::FlkFile SolidFlk(int w, int h, const std::vector<WORD>& colours, std::uint32_t delay) {
  std::vector<std::vector<std::uint16_t>> pics;
  for (WORD c : colours) pics.emplace_back(static_cast<std::size_t>(w * h), c);
  return fixtures::FlkFromPictures(w, h, pics, 0xF81F, delay);
}

// A screen that paints black under its children.
class PlayerScreen : public C_DXDialog {
 public:
  int Draw() override {
    g_lpDD->FillBackBuf(&g_rcDirty, 0);
    return C_DXDialog::Draw();
  }
  BOOL WindowProc(UINT* msg, WPARAM* w, LPARAM* l) override {
    if (*msg == MSG_IMAGELIST_EVENT) reports.push_back(static_cast<int>((*l) & 0xFFFF));
    return C_DXDialog::WindowProc(msg, w, l);
  }
  std::vector<int> reports;
};

class DXPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE);
    folder.Write("a.flk", fixtures::Flk(SolidFlk(4, 3, {0xF800, 0x07E0, 0x001F}, 100)));
    ArgbPicture pic = ArgbPicture::Filled(5, 2, 0xFFFFFFFF);
    folder.Write("b.tgl", fixtures::Tgl(fixtures::TglFromPictures({pic, pic})));
  }
  void TearDown() override { SetRectEmpty(&g_rcDirty); }

  GameFolder folder;
  support::HeadlessDriver driver;
};

}  // namespace

TEST_F(DXPlayerTest, TheExtensionChoosesTheWidget) {
  C_DXPlayer player;
  EXPECT_EQ(player.GetType(), WNDTYPE_PLAYER);
  player.SetID(5);
  player.MoveTo(30, 40, FALSE);
  player.SetFlags(IMAGELIST_LOOP | IMAGELIST_REPORT);  // before any load: both widgets

  ASSERT_TRUE(player.Load("b.TGL", FALSE));
  EXPECT_FALSE(player.IsFlicActive());
  EXPECT_EQ(player.GetTga()->GetID(), 5);
  EXPECT_EQ(player.GetTga()->GetX(), 30);
  EXPECT_EQ(player.GetWidth(), 5);
  EXPECT_EQ(player.m_nWidth, 5);
  EXPECT_EQ(*player.GetRect(), *player.GetTga()->GetRect());
  ASSERT_NE(player.GetTgaData(), nullptr);
  ASSERT_NE(player.GetTgaFrameRuns(1), nullptr);
  EXPECT_EQ(player.GetTgaFrameRuns(2), nullptr);
  EXPECT_EQ(player.GetFlags(), IMAGELIST_LOOP | IMAGELIST_REPORT);

  ASSERT_TRUE(player.Load("a.flk", FALSE));
  EXPECT_TRUE(player.IsFlicActive());
  EXPECT_EQ(player.GetFrameCount(), 3);
  EXPECT_EQ(player.GetFlags(), IMAGELIST_LOOP | IMAGELIST_REPORT);
  EXPECT_EQ(player.GetTgaData(), nullptr);
  EXPECT_EQ(player.GetTga()->GetFrameCount(), 2);  // kept, but no longer used
  plat::Surface s(10, 10);
  DDSURFACEDESC2 desc = DescribeSurface(&s);
  EXPECT_FALSE(player.DrawTgaFrame(&desc, 0, 0));

  // Only the active widget moves and plays.
  player.MoveTo(60, 70, FALSE);
  EXPECT_EQ(player.GetFlic()->GetX(), 60);
  EXPECT_EQ(player.GetTga()->GetX(), 30);
  player.GetTga()->Play();
  EXPECT_EQ(player.Play(), -1);
  EXPECT_TRUE(player.IsPlaying());
  int ms = 250;
  player.Update(&ms);
  EXPECT_EQ(player.GetCurrentFrame(), 2);
  EXPECT_EQ(player.GetTga()->GetCurrentFrame(), 0);
  player.Pause();
  EXPECT_FALSE(player.IsPlaying());
  player.SetFrame(1);
  EXPECT_EQ(player.GetCurrentFrame(), 1);
  EXPECT_EQ(player.SetFrameDelay(40), 40u);
  EXPECT_EQ(player.GetFrameDelay(), 40u);

  // A failed load leaves nothing playing; a failed TGA load an empty size.
  EXPECT_FALSE(player.Load("none.tgl", FALSE));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.m_nWidth, 0);
  EXPECT_TRUE(IsRectEmpty(&player.m_rcWnd));
  EXPECT_FALSE(player.Load("none.flc", FALSE));
  EXPECT_TRUE(player.IsFlicActive());
  EXPECT_FALSE(player.IsPlaying());
}

// The last four characters choose: ".lra" and ".tgl" in any case the TGA widget
// (a ".lra" name reads the ".tgl" file), anything else the FLIC widget.
TEST_F(DXPlayerTest, AnLraOrTglNameInAnyCaseChoosesTheTgaWidget) {
  folder.Write("c.tgl", folder.Read("b.tgl"));
  const struct {
    const char* name;
    bool flic;
    bool loads;
  } cases[] = {
      {"b.lra", false, true},  {"B.LRA", false, true},  {"c.Lra", false, true}, {"b.tgl", false, true},
      {"b.TgL", false, true},  {"a.flk", true, true},   {"b.lra.flk", true, false}, {"b.lrax", true, false},
      {"lra", true, false},    {"a.flc", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    C_DXPlayer player;
    EXPECT_EQ(player.Load(c.name, FALSE) != 0, c.loads);
    EXPECT_EQ(player.IsFlicActive() != 0, c.flic);
  }
}

TEST_F(DXPlayerTest, AttachedStoresKeepTheActiveWidget) {
  C_DXPlayer player;
  CFlicData flk;
  ASSERT_TRUE(flk.Load("a.flk", TRUE));
  ASSERT_TRUE(player.AttachFlicData(&flk, FALSE));
  EXPECT_EQ(player.m_nWidth, 4);
  CTgaData tgl;
  ASSERT_TRUE(tgl.LoadFile("b.tgl", TRUE));
  ASSERT_TRUE(player.AttachTgaData(&tgl, FALSE));
  EXPECT_TRUE(player.IsFlicActive());
  EXPECT_EQ(player.m_nWidth, 5);
  EXPECT_EQ(player.GetFrameCount(), 3);  // still the FLIC widget's
}

TEST_F(DXPlayerTest, AnimationsPlayOverVirtualTimeOnTheScreen) {
  PlayerScreen screen;
  screen.SetSize(800, 600);
  C_DXPlayer player;
  player.Create(3, &screen, 200, 100);
  player.SetFlags(IMAGELIST_REPORT);
  ASSERT_TRUE(player.Load("a.flk", FALSE));
  C_DXTGA still;
  ASSERT_TRUE(still.Load("b.tgl", FALSE));
  still.MoveTo(10, 10, FALSE);
  screen.AddChild(&player, FALSE);
  screen.AddChild(&still, FALSE);
  g_DialogList.Push(&screen, FALSE);
  screen.Invalidate();
  driver.RunFrame();  // the frame clock starts
  player.Play();

  // Frames of 100 ms; the loop hands 50 ms to each frame it runs.
  auto shownAt = [&](int x, int y) { return driver.CapturePrimary()->Row(y)[x]; };
  driver.RunFrame(50);
  EXPECT_EQ(shownAt(200, 100), 0xF800);
  EXPECT_EQ(shownAt(11, 11), 0xF7DE);  // the TGL picture: opaque white over black
  driver.RunFrame(50);  // 100 ms: the second frame
  EXPECT_EQ(shownAt(201, 101), 0x07E0);
  driver.RunFrames(2, 50);  // 200 ms: the third
  EXPECT_EQ(shownAt(203, 102), 0x001F);
  driver.RunFrames(2, 50);  // 300 ms: the end of a single pass stays on the last frame
  EXPECT_EQ(shownAt(203, 102), 0x001F);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(screen.reports, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(shownAt(199, 100), kDXPlayerBlack);
  EXPECT_EQ(shownAt(204, 100), kDXPlayerBlack);

  // Looping, reversed: 2, 1, 0, 2 ...
  screen.reports.clear();
  player.SetFlags(IMAGELIST_LOOP | IMAGELIST_REVERSE);
  player.Stop();
  player.Play();
  driver.RunFrames(2, 50);
  EXPECT_EQ(shownAt(200, 100), 0x07E0);
  driver.RunFrames(4, 50);
  EXPECT_EQ(shownAt(200, 100), 0x001F);
  EXPECT_TRUE(player.IsPlaying());

  g_DialogList.Pop();
}

// Whoever waits for the end of an animation whose file did not load (the board
// waits for the die's face) gets the end report at the first update, with a
// run-log line: a missing or broken file never leaves the wait open.
TEST_F(DXPlayerTest, AnAnimationThatDidNotLoadEndsAtItsFirstUpdate) {
  folder.Write("broken.tgl", std::string("TGL\0junk", 8));
  struct Case {
    const char* file;
    bool player;
  };
  for (const Case& c : {Case{"missing.tgl", false}, Case{"broken.tgl", false}, Case{"missing.flk", false},
                        Case{"missing.tgl", true}, Case{"missing.flk", true}}) {
    SCOPED_TRACE(std::string(c.file) + (c.player ? " in the player" : ""));
    PlayerScreen screen;
    C_DXTGA tga;
    C_DXFlic flic;
    C_DXPlayer player;
    C_BaseWnd* wnd = c.player ? static_cast<C_BaseWnd*>(&player)
                              : HasExtension(c.file, ".tgl") ? static_cast<C_BaseWnd*>(&tga) : &flic;
    wnd->Create(7, &screen, 0, 0);
    g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE);
    if (c.player) {
      player.SetFlags(IMAGELIST_REPORT);
      EXPECT_FALSE(player.Load(c.file, FALSE));
      player.Stop();
      player.Play();
    } else {
      auto* list = static_cast<C_ImageList*>(wnd);
      EXPECT_FALSE(&tga == list ? tga.Load(c.file, FALSE) : flic.Load(c.file, FALSE));
      list->SetPlayFlags(IMAGELIST_REPORT);
      list->Stop();
      list->Play();
    }
    wnd->Show(TRUE);
    int ms = 10;
    wnd->Update(&ms);
    ASSERT_EQ(screen.reports.size(), 1u) << "the end report";
    EXPECT_EQ(screen.reports[0], 1) << "offset = count: the end";
    EXPECT_FALSE(c.player && player.IsPlaying());
    wnd->Update(&ms);
    EXPECT_EQ(screen.reports.size(), 1u) << "ended: no further report";
    // Played again, it ends again; the run log told it once.
    if (c.player) {
      player.Play();
    } else {
      static_cast<C_ImageList*>(wnd)->Play();
    }
    wnd->Update(&ms);
    EXPECT_EQ(screen.reports.size(), 2u);
    const std::string log = folder.Read("RunLog.txt");
    const std::string line = std::string("Animation (") + c.file + ") not loaded, ended at once";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
  }
}

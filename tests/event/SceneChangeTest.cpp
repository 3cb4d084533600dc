// The wind effect around a square's screen, the window chains, and the story's
// videos with the source-disk fallback, in the headless driver.
#include "StoryTestSupport.h"
#include "data/LanguageText.h"
#include "engine/DXSound.h"
#include "event/EventVideo.h"
#include "event/SceneChange.h"
#include "fixtures/AviWriter.h"
#include "platform/VideoStream.h"

namespace {

using storytest::As;
using storytest::Pixel;

class SceneChange : public storytest::StoryWorld {};

TEST_F(SceneChange, TheCaptureLastsFromTheOpeningToTheClosingWhichFreesIt) {
  int sceneFrames = 0;
  bool boardShown = true, cursorShown = true;
  m_Script = [&](C_BaseWnd* top, int) {
    if (!As<CSceneExchange>(top)) return;
    ++sceneFrames;
    boardShown = m_Board.IsVisible();
    cursorShown = m_pInput->IsMouseShown();
  };
  // Each change is a zoom of steps of 30 or 50 ms.
  auto framesOf = [&](void (*change)()) {
    const int before = sceneFrames;
    change();
    return sceneFrames - before;
  };
  m_pInput->ShowMouse(TRUE);
  m_pDriver->RunFrame();
  EXPECT_GT(framesOf(BeginSceneExchange), 20);
  ASSERT_TRUE(g_pSceneBitmap);
  m_pDriver->RunFrame();  // the board stands again between the two
  EXPECT_GT(framesOf(BeginSceneExchange), 20);  // the first capture is freed (the sanitizer would see a leak)
  ASSERT_TRUE(g_pSceneBitmap);
  EXPECT_FALSE(boardShown) << "the board is hidden while the wind blows";
  EXPECT_FALSE(cursorShown) << "and the cursor";
  EXPECT_TRUE(m_Board.IsVisible());
  EXPECT_TRUE(m_pInput->IsMouseShown());
  // The capture is the board's colour.
  EXPECT_EQ(g_pSceneBitmap->GetSurface()->Row(300)[400], Pixel(m_Board.m_crColour));

  EXPECT_GT(framesOf(EndSceneExchange), 20);
  EXPECT_EQ(g_pSceneBitmap, nullptr);
  EXPECT_EQ(framesOf(EndSceneExchange), 0) << "nothing to close";
}

TEST_F(SceneChange, TheBoardIsCapturedWithoutWhatLiesOverIt) {
  m_pDriver->RunFrame();
  g_lpDD->FillBackBuf(nullptr, Pixel(RGB(255, 255, 0)));  // a dialog over the board
  CaptureSceneBitmap();
  ASSERT_TRUE(g_pSceneBitmap);
  EXPECT_EQ(g_pSceneBitmap->GetWidth(), 800);
  EXPECT_EQ(g_pSceneBitmap->GetSurface()->Row(599)[799], Pixel(m_Board.m_crColour));
  std::unique_ptr<C_DibBmp> copy(CaptureScreen());
  EXPECT_EQ(copy->GetSurface()->Row(10)[10], Pixel(m_Board.m_crColour));
}

TEST_F(SceneChange, AWindowChainIsShownOrHiddenAsFarAsItGoesAndOnlyOnceAround) {
  C_BaseWnd a, b, c;
  a.SetNotifyWnd(&b);
  b.SetNotifyWnd(&c);
  EXPECT_EQ(ShowWindowChain(&a, FALSE, 2), 1);
  EXPECT_FALSE(a.IsVisible());
  EXPECT_FALSE(b.IsVisible());
  EXPECT_TRUE(c.IsVisible());
  EXPECT_EQ(ShowWindowChain(&a, FALSE, -1), 1);
  EXPECT_FALSE(c.IsVisible());
  // A chain that comes back to itself ends when it meets a window again.
  c.SetNotifyWnd(&a);
  EXPECT_EQ(ShowWindowChain(&b, TRUE, -1), 1);
  EXPECT_TRUE(a.IsVisible() && b.IsVisible() && c.IsVisible());
  EXPECT_EQ(ShowWindowChain(nullptr, TRUE, -1), 0);
}

class Video : public storytest::StoryWorld {
 protected:
  void SetUp() override {
    StoryWorld::SetUp();
    if (!plat::VideoStream::Supported()) GTEST_SKIP() << "this build decodes no video";
    support::AddResStrings({{1025, "Insert the disk"}, {3, "No video %s"}});
    WriteMessageBoxPictures();
  }
  void TearDown() override {
    plat::SetVirtualClockHook(nullptr);
    StoryWorld::TearDown();
  }
  // Twenty frames of 100 ms, each of its own grey.
  void WriteVideo(const std::string& rel) const {
    fixtures::AviLayout l;
    for (int i = 0; i < 20; ++i) l.frames.push_back(fixtures::SolidFrame(l.width, l.height, RGB(i * 10, i * 10, i * 10)));
    fixtures::WriteHostFile(m_Dir.Host(rel), fixtures::WriteAvi(l));
  }
};

// The space bar goes down and up when the virtual clock passes these times after
// the start.
DWORD g_dwVideoStart = 0;
std::vector<std::pair<DWORD, bool>> g_aKeyAt;
support::InputDriver* g_pVideoDevices = nullptr;

void PressKeysOnTime() {
  while (!g_aKeyAt.empty() && GetTickCount() - g_dwVideoStart >= g_aKeyAt.front().first) {
    if (g_aKeyAt.front().second)
      g_pVideoDevices->PressKey(57);
    else
      g_pVideoDevices->ReleaseKey(57);
    g_aKeyAt.erase(g_aKeyAt.begin());
  }
}

TEST_F(Video, AVideoOfTheGameFolderPlaysAtOnceAndAKeyStopsItOnlyAfter200Ms) {
  WriteVideo("avi/story.avi");
  g_pVideoDevices = m_pDevices.get();
  g_dwVideoStart = GetTickCount();
  g_aKeyAt = {{50, true}, {120, false}, {900, true}};
  plat::SetVirtualClockHook(&PressKeysOnTime);
  const std::int64_t reached = PlayAvi("story.avi", 0, 0, 0, 0, 0);
  plat::SetVirtualClockHook(nullptr);
  m_pDevices->ReleaseKey(57);
  EXPECT_EQ(g_DialogList.GetTop(), &m_Board) << "no source-disk box";
  EXPECT_TRUE(g_aKeyAt.empty());
  // The key at 50 ms went by; the one at 900 ms stopped it before its end.
  EXPECT_GE(reached, 800 * 10000);
  EXPECT_LE(reached, 1100 * 10000);
  EXPECT_NE(ScreenPixel(400, 300), 0) << "a frame of the video is on the screen";
}

TEST_F(Video, AVideoPlaysToItsEndWithoutInputAndStartsWhereAsked) {
  WriteVideo("avi/story.avi");
  const std::int64_t reached = PlayAvi("story.avi", 2, 10, 20, 1000 * 10000, 0);
  EXPECT_GE(reached, 1800 * 10000) << "to its last frame";
  EXPECT_EQ(PlayAvi("..\\outside.avi", 0, 0, 0, 0, 0), 0) << "a name that leaves the folder plays nothing";
}

TEST_F(Video, AMissingVideoAsksForTheSourceDiskUntilItIsThereOrCancelled) {
  // The box asks with the text, a retry and a cancel button; the first answer is a
  // retry while the disk is still out, the second a cancel.
  // (The same box runs again, so each answer is counted by its first frame.)
  std::vector<std::string> asked;
  m_Script = [&](C_BaseWnd* top, int) {
    auto* box = As<CDXMessageBox>(top);
    if (!box) return;
    if (m_nBoxPhase % kBoxPhases == 0) asked.push_back(box->GetText().GetText());
    AnswerBox(*box, asked.size() == 1 ? 0 : 1);
  };
  g_docGame.m_strSrcDisk = m_Dir.Path() + "/disk";
  EXPECT_EQ(PlayAvi("story.avi", 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"Insert the disk", "Insert the disk"}));
  EXPECT_NE(m_Dir.Log().find("No video " + m_Dir.Path() + "/disk\\avi\\story.avi"), std::string::npos);

  // The disk goes in while the box asks; the retry finds the video and plays it.
  asked.clear();
  m_nBoxPhase = 0;
  m_Script = [&](C_BaseWnd* top, int) {
    auto* box = As<CDXMessageBox>(top);
    if (!box) return;
    if (m_nBoxPhase % kBoxPhases == 0) {
      asked.push_back(box->GetText().GetText());
      WriteVideo("disk/avi/story.avi");
    }
    AnswerBox(*box, 0);
  };
  EXPECT_GT(PlayAvi("story.avi", 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(asked.size(), 1u);
  asked.clear();
  EXPECT_GT(PlayAvi("story.avi", 0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(asked.empty()) << "found at once on the disk";
}

TEST_F(Video, TheVideoCommandPutsTheScreenBackIntoTheBackBuffer) {
  WriteVideo("avi/story.avi");
  m_pDriver->RunFrame();
  CPlay_Avi command;
  command.m_strFile = "story.avi";
  RunPlayerCommand(reinterpret_cast<LPARAM>(static_cast<GAMEMSG_PLAYERCOMMAND*>(&command)));
  EXPECT_EQ(BackPixel(400, 300), ScreenPixel(400, 300));
  EXPECT_NE(BackPixel(400, 300), Pixel(m_Board.m_crColour));
}

}  // namespace

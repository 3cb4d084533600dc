// The picture, animation, scrolling-text and scene-change dialogs in the headless
// driver with virtual time: how long they run, what ends them and what they draw.
#include "StoryTestSupport.h"
#include "event/PlayTextDlg.h"

namespace {

using storytest::As;
using storytest::Pixel;

// The script set in m_Script runs before each frame, inside DoModal too, with the top screen and
// the number of frames it has stayed on top. That is how a test acts on a dialog while its modal
// call blocks, and why each script first checks which dialog is on top.
class StoryDialogs : public storytest::StoryWorld {
 protected:
  // Runs a picture dialog and answers the virtual time it ran.
  DWORD TimedRun(CPlayBmpDlg& dlg) {
    const DWORD start = GetTickCount();
    dlg.DoModal();
    return GetTickCount() - start;
  }
};

TEST_F(StoryDialogs, APictureEndsAfterItsDisplayTimeCentredOnTheScreen) {
  WriteBmp("pic.bmp", 200, 100, RGB(255, 0, 0));
  C_PlayBmpDlg first;
  ASSERT_EQ(first.LoadPicture("pic.bmp", FALSE, 0, 0), 1);
  // On the 800 by 600 screen, x is (800 - 200) / 2 = 300 and y is (600 - 100) / 2 = 250.
  EXPECT_EQ(first.GetX(), 300);
  EXPECT_EQ(first.GetY(), 250);
  EXPECT_EQ(first.GetSize().cx, 200);
  bool drawn = false;
  m_Script = [&](C_BaseWnd* top, int age) {
    // Column 300 is the picture's first and 299 lies just outside, so a shift of one pixel to
    // either side fails.
    if (top == &first && age == 3) drawn = ScreenPixel(300, 250) == Pixel(RGB(255, 0, 0)) && ScreenPixel(299, 250) != Pixel(RGB(255, 0, 0));
  };
  const DWORD ran = TimedRun(first);
  EXPECT_TRUE(drawn);
  EXPECT_GT(ran, 8000u);
  EXPECT_LE(ran, 8020u) << "a little more than 8000 ms";

  // A picture clicked away early; the next one still shows its whole time.
  C_PlayBmpDlg early, next;
  early.LoadPicture("pic.bmp", FALSE, 0, 0);
  // Both pictures are loaded before the first one runs, so a display time counted from loading
  // would leave this one short of its 500 ms.
  next.LoadPicture("pic.bmp", FALSE, 0, 0);
  next.SetShowTime(500);
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top == &early && age == 10) m_pDevices->Press();
    if (top == &early && age == 11) m_pDevices->Release();
  };
  EXPECT_LT(TimedRun(early), 200u);
  EXPECT_GE(TimedRun(next), 500u);
}

TEST_F(StoryDialogs, OnlyEscapeEnterAndAClickThatBeganInThePictureEndIt) {
  WriteBmp("pic.bmp", 40, 40, RGB(0, 255, 0));
  struct Case {
    const char* what;
    std::function<void(support::InputDriver&, int)> input;
    bool ends;
  };
  const Case cases[] = {
      {"Escape", [](auto& d, int age) { if (age == 2) d.PressKey(1); }, true},
      {"Enter", [](auto& d, int age) { if (age == 2) d.PressKey(28); }, true},
      {"keypad Enter", [](auto& d, int age) { if (age == 2) d.PressKey(156); }, true},
      {"Space", [](auto& d, int age) { if (age == 2) d.PressKey(57); if (age == 3) d.ReleaseKey(57); }, false},
      {"a letter", [](auto& d, int age) { if (age == 2) d.PressKey(30); if (age == 3) d.ReleaseKey(30); }, false},
      {"the release of the opening click", [](auto& d, int age) { if (age == 2) d.Release(); }, false},
      {"a right click", [](auto& d, int age) { if (age == 2) d.Press(1); if (age == 3) d.Release(1); }, true},
  };
  for (const Case& c : cases) {
    m_pDevices->Press();  // the click that opened the picture
    // This frame takes in the press before the dialog exists, so the release case delivers only
    // the second half of a click that began elsewhere.
    m_pDriver->RunFrame();
    C_PlayBmpDlg dlg;
    dlg.LoadPicture("pic.bmp", FALSE, 0, 0);
    dlg.SetShowTime(1000);
    m_Script = [&](C_BaseWnd* top, int age) {
      if (top == &dlg) c.input(*m_pDevices, age);
    };
    // Input arrives by the third frame or so, far below 500 ms, while a picture that ignores it
    // runs its full 1000 ms; 500 separates the two.
    EXPECT_EQ(TimedRun(dlg) < 500, c.ends) << c.what;
    // The script holds references to dlg and c, so it must go before the next frames run and
    // before both leave scope.
    m_Script = nullptr;
    m_pDevices->Release();
    m_pDriver->RunFrames(2);
  }
}

TEST_F(StoryDialogs, AMissingPictureIsNotShown) {
  ShowEventPicture("Data\\event\\data\\2D\\none.bmp", FALSE);
  EXPECT_EQ(plat::MessageBoxLog(), (std::vector<std::string>{"Can't play Data\\event\\data\\2D\\none.bmp"}));
  EXPECT_EQ(g_DialogList.GetTop(), &m_Board);
}

TEST_F(StoryDialogs, AnAnimationRunsUntilItStopsAndALoopingOneNeverEndsByItself) {
  WriteTgl("spell.tgl", 60, 30, 4);
  CPlayFlicDlg once;
  ASSERT_TRUE(once.LoadFlic("spell.tgl", 0));
  EXPECT_EQ(once.GetX(), 370);
  EXPECT_EQ(once.GetY(), 285);
  const DWORD start = GetTickCount();
  once.DoModal();
  // Four frames make 400 ms; the two bounds allow 100 ms either way.
  EXPECT_GE(GetTickCount() - start, 300u) << "four frames of 100 ms";
  EXPECT_LE(GetTickCount() - start, 500u);

  CPlayFlicDlg looping;
  looping.LoadFlic("spell.tgl", 1);
  int frames = 0;
  m_Script = [&](C_BaseWnd* top, int age) {
    // The assignment inside the condition records the age only while this dialog is on top. The
    // code 7 shows that the script's call ended the run.
    if (top == &looping && (frames = age) == 300) looping.EndDialog(7);
  };
  EXPECT_EQ(looping.DoModal(), 7) << "only the script ended it";
  EXPECT_EQ(frames, 300);

  // Nothing to play: the dialog ends at its first update.
  CPlayFlicDlg missing;
  EXPECT_EQ(missing.LoadFlic("none.flk", 0), 0);
  m_Script = nullptr;
  const int before = m_pDriver->FramesRun();
  missing.DoModal();
  EXPECT_LE(m_pDriver->FramesRun() - before, 2);
}

TEST_F(StoryDialogs, ASceneChangeTakesAtMostOneStepAPeriodWhateverTheFrameTime) {
  C_DibBmp from, to;
  from.CreateSurface(800, 600);
  from.Fill(RGB(255, 0, 0), nullptr, 0);
  to.CreateSurface(800, 600);
  to.Fill(RGB(0, 255, 0), nullptr, 0);
  // The cross-fade (3) takes 31 steps, then shows the target, then ends.
  CSceneExchange dlg;
  dlg.Create(0, &m_Board, 0, 0);
  dlg.Set(&from, &to, 3, 300);
  EXPECT_EQ(dlg.GetSize().cx, 800);
  std::vector<std::uint16_t> seen;
  m_Script = [&](C_BaseWnd* top, int) {
    if (top == &dlg) seen.push_back(BackPixel(400, 300));
  };
  // Frames of 200 ms: a step every other frame, however late.
  m_pDriver->SetBeforeFrame([&](int) {
    Step();
    plat::AdvanceVirtualClock(190);
  });
  const DWORD start = GetTickCount();
  dlg.DoModal();
  const DWORD ran = GetTickCount() - start;
  // With 200 ms frames a 300 ms period is first seen to have passed after 400 ms. The bounds are
  // therefore 32 * 300 = 9600 ms and 33 * 400 + 400 = 13600 ms.
  EXPECT_GE(ran, 32u * 300);
  EXPECT_LE(ran, 33u * 400 + 400);
  ASSERT_FALSE(seen.empty());
  // Samples 2 and 6 are four frames, about two steps, apart.
  EXPECT_NE(seen[2], seen[6]) << "the fade goes on";
  EXPECT_EQ(seen.back(), Pixel(RGB(0, 255, 0))) << "its last frame is the target";
}

TEST_F(StoryDialogs, TheScrollingTextRisesThroughItsBandAndEndsWhenItHasLeft) {
  WriteBmp("end.bmp", 800, 600, RGB(0, 0, 0));
  CPlayTextDlg dlg;
  ASSERT_EQ(dlg.Load("end.bmp", "The end of the story.", 0), 1);
  const RECT band = dlg.GetBand();
  const int height = band.bottom - band.top;
  EXPECT_GT(height, 0);
  EXPECT_EQ(band.left, 150);
  EXPECT_EQ(band.right, 650);
  EXPECT_EQ(band.top, (600 - height) / 2);
  EXPECT_EQ(dlg.GetStart().y, band.bottom) << "the text starts just below its band";

  // Without scrolling, only a click could end it; none was allowed.
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top == &dlg && age == 1) m_pDevices->Press();
    if (top == &dlg && age == 2) m_pDevices->Release();
    // The click at ages 1 and 2 must be ignored; the result 9 proves the run lasted until this
    // call.
    if (top == &dlg && age == 50) dlg.EndDialog(9);
  };
  EXPECT_EQ(dlg.DoModal(), 9);

  // Scrolling: a pixel each 100 ms until the text has left the band.
  dlg.SetScroll(POINT{150, band.bottom}, band, TRUE, FALSE);
  m_Script = nullptr;
  const DWORD start = GetTickCount();
  EXPECT_EQ(dlg.DoModal(), 0);
  // The text's top edge goes from the band's bottom to one band height above its top. A height of
  // 40 would give 80 steps.
  const int steps = 2 * height;
  // Each step may average 98 to 122 ms, since a step waits for the first frame after its 100 ms
  // are up.
  EXPECT_NEAR(static_cast<double>(GetTickCount() - start), steps * 110.0, steps * 12.0);
  EXPECT_EQ(dlg.GetStart().y, band.bottom - steps);

  CPlayTextDlg clickable;
  clickable.Load("end.bmp", "Words", 1);
  m_Script = [&](C_BaseWnd* top, int age) {
    // The press alone has to end this run, as the script never releases the button.
    if (top == &clickable && age == 1) m_pDevices->Press();
  };
  EXPECT_EQ(clickable.DoModal(), 0);
}

}  // namespace

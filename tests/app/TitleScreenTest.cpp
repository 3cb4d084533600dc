// The title screen: its pieces, the panels and their cross-fades as the menu, the
// keys and the right button open and close them, the load panel's slots and the
// load of a slot into the main board, the collection and the exit.
#include <gtest/gtest.h>

#include "TitleTestSupport.h"
#include "app/TransformTransparence.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "screens/character/collection/GatherRoom.h"

namespace {

using titletest::TitleWorld;

TEST_F(TitleWorld, ItsPiecesAndNoPanelAtFirst) {
  C_First_UI& t = Make();
  EXPECT_TRUE(t.m_bCreated);
  EXPECT_EQ(t.m_nPanel, -1);
  EXPECT_EQ(t.m_nSelSlot, -1);
  EXPECT_EQ(t.m_nSelMovie, 0);
  const int ids[4] = {30, 32, 31, 33};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.m_aMenuButton[i].GetID(), ids[i]);
    EXPECT_EQ(t.m_aMenuButton[i].GetX(), 637);
    EXPECT_TRUE(t.m_aMenuButton[i].IsVisible());
  }
  for (C_DXTGA* frame : {&t.m_NewGameFrame, &t.m_LoadFrame, &t.m_MovieFrame, &t.m_ExitFrame}) {
    EXPECT_TRUE(frame->m_bCreated);
    EXPECT_FALSE(frame->IsVisible());
  }
  EXPECT_EQ(t.m_NewGameFrame.GetX(), 192);
  EXPECT_EQ(t.m_LoadFrame.GetY(), 196);
  EXPECT_FALSE(t.m_UnusedButton.m_bCreated);
  EXPECT_TRUE(t.m_aMovieButton[0].GetCheck());
  EXPECT_EQ(t.m_aMovieButton[4].GetX(), 275 + 84);
  EXPECT_EQ(t.m_aMovieButton[4].GetY(), 248 + 42);
  EXPECT_EQ(t.m_Actor.GetPlayState(), IMAGELIST_PLAYING);
  // The control list: background, the menu, the actor, then the new-game panel.
  ASSERT_GT(t.GetControlCount(), 7);
  EXPECT_EQ(t.GetAddedControl(0), &t.m_Background);
  EXPECT_EQ(t.GetAddedControl(5), &t.m_Actor);
  EXPECT_EQ(t.GetAddedControl(6), &t.m_NewGameFrame);
  Frames(2);
  EXPECT_TRUE(Alike(Pixel(100, 100), PixelOfArgb(fixtures::kTitleWorldBackArgb)));
  EXPECT_TRUE(Alike(Pixel(400, 300), PixelOfArgb(fixtures::kTitleWorldBackArgb))) << "no panel shows";
}

// What each way of opening and closing does: the fades it runs (panel, in or out)
// and the panel open afterwards.
TEST_F(TitleWorld, TheMenuKeysAndRightButtonFadePanelsInAndOut) {
  using Fades = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    int before;  // the panel open first (-1 none)
    std::function<void(C_First_UI&)> act;
    Fades fades;
    int after;
  };
  const auto key = [](UINT k) {
    return [k](C_First_UI& t) {
      UINT key = k, repeat = 0, flags = 0;
      t.OnKeyDown(&key, &repeat, &flags);
    };
  };
  const auto right = [](C_First_UI& t) {
    UINT flags = 0;
    POINT pt{400, 300};
    t.OnRButtonUp(&flags, &pt);
  };
  const Case cases[] = {
      {"new game", -1, &C_First_UI::OnNewGameButton, {{0, 1}}, 0},
      {"new game again", 0, &C_First_UI::OnNewGameButton, {}, 0},
      {"collection over new game", 0, &C_First_UI::OnCollectionButton, {{0, 0}, {2, 1}}, 2},
      {"collection again", 2, &C_First_UI::OnCollectionButton, {}, 2},
      {"load", -1, &C_First_UI::OnLoadButton, {{1, 1}}, 1},
      {"load again", 1, &C_First_UI::OnLoadButton, {{1, 0}, {1, 1}}, 1},
      {"exit", 1, &C_First_UI::OnExitButton, {{1, 0}, {3, 1}}, 3},
      {"exit again closes it", 3, &C_First_UI::OnExitButton, {{3, 0}}, -1},
      {"Escape opens exit", -1, key(1), {{3, 1}}, 3},
      {"Escape closes exit", 3, key(1), {{3, 0}}, -1},
      {"right button closes", 2, right, {{2, 0}}, -1},
      {"right button with nothing open", -1, right, {{3, 1}}, 3},
      {"back of the load panel", 1, &C_First_UI::CloseLoadPanel, {{1, 0}}, -1},
      {"back with nothing open", -1, &C_First_UI::CloseExitPanel, {}, -1},
  };
  for (const Case& c : cases) {
    C_First_UI& t = Make();
    if (c.before >= 0) t.ShowPanelByType(c.before), t.m_nPanel = c.before;
    m_aFades.clear();
    c.act(t);
    EXPECT_EQ(m_aFades, c.fades) << c.what;
    EXPECT_EQ(t.m_nPanel, c.after) << c.what;
    const C_DXTGA* frames[4] = {&t.m_NewGameFrame, &t.m_LoadFrame, &t.m_MovieFrame, &t.m_ExitFrame};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(frames[p]->IsVisible() != 0, p == c.after) << c.what << " panel " << p;
  }
}

// A fade shows the panel's picture (the panel over the title behind it), rising
// over half a second; then the live panel takes its place.
TEST_F(TitleWorld, AFadeShowsThePanelsPictureRisingOverHalfASecond) {
  C_First_UI& t = Make();
  std::vector<std::uint16_t> seen;
  std::vector<int> levels;
  DWORD start = 0, end = 0;
  m_Observe = [&](C_BaseWnd* top, int age) {
    auto* fade = screentest::As<CTransform_Transparence>(top);
    if (!fade) return;
    if (age == 0) start = plat::GetTickCount();
    end = plat::GetTickCount();
    seen.push_back(Pixel(400, 300));
    levels.push_back(fade->m_nLevel);
  };
  t.OnExitButton();
  ASSERT_GT(seen.size(), 5u);
  EXPECT_GE(end - start, 400u);
  EXPECT_LE(end - start, 700u);
  EXPECT_FALSE(t.m_ExitConfirm.IsVisible() && seen.size() < 2);
  // The snapshot: frame colour in the middle, black nowhere (the title fills it).
  const C_DXBitmap& snap = t.m_aSnapshot[C_First_UI::PANEL_EXIT];
  EXPECT_EQ(snap.GetX(), 192);
  EXPECT_EQ(snap.m_nWidth, fixtures::kPanelFrameWidth);
  EXPECT_EQ(levels.back(), 30);
  // The screen moved from the title's colour toward the frame's.
  const int back = (PixelOfArgb(fixtures::kTitleWorldBackArgb) >> 11) & 31;
  const int frame = (PixelOfArgb(fixtures::kExitFrameArgb) >> 11) & 31;
  EXPECT_NEAR((seen.back() >> 11) & 31, frame, 2);
  EXPECT_NEAR((seen[1] >> 11) & 31, back, 2);
  Frames(2);
  EXPECT_TRUE(Alike(Pixel(400, 300), PixelOfArgb(fixtures::kExitFrameArgb))) << "the live panel";
  EXPECT_TRUE(t.m_ExitConfirm.IsVisible());
}

TEST_F(TitleWorld, PictureButtonsOfTheCollectionSelectOneVideo) {
  C_First_UI& t = Make();
  struct Case {
    int k;
    int selected;  // afterwards
  };
  const Case cases[] = {{3, 3}, {3, 3}, {0, 0}, {9, 0}, {-1, 0}, {8, 8}};
  for (const Case& c : cases) {
    t.SelectMovie(c.k, t.m_nSelMovie);
    EXPECT_EQ(t.m_nSelMovie, c.selected) << c.k;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(t.m_aMovieButton[k].GetCheck() != 0, k == c.selected) << c.k << " " << k;
  }
  // A click on the checked picture leaves it checked.
  t.ShowPanelByType(C_First_UI::PANEL_MOVIE);
  t.m_nPanel = C_First_UI::PANEL_MOVIE;
  Frames(2);
  Click(275 + 84 * 2 + 35, 248 + 42 * 2 + 18);
  EXPECT_EQ(t.m_nSelMovie, 8);
  EXPECT_TRUE(t.m_aMovieButton[8].GetCheck());
  Click(275 + 35, 248 + 18);
  EXPECT_EQ(t.m_nSelMovie, 0);
  EXPECT_FALSE(t.m_aMovieButton[8].GetCheck());
}

// The first video plays at (0, 75), the others at (0, 0); the title hides
// meanwhile and the music resumes after.
TEST_F(TitleWorld, TheVideosOfTheCollectionPlayWhereTheyBelong) {
  WriteVideo("Opening.avi", RGB(255, 0, 0));
  WriteVideo("CG05.avi", RGB(0, 255, 0));
  C_First_UI& t = Make();
  struct Case {
    int k;
    POINT inside, outside;
    COLORREF colour;
  };
  const Case cases[] = {{0, {5, 80}, {5, 5}, RGB(255, 0, 0)}, {2, {5, 5}, {5, 80}, RGB(0, 255, 0)}};
  for (const Case& c : cases) {
    t.m_nSelMovie = c.k;
    t.PlaySelectedMovie();
    EXPECT_TRUE(t.IsVisible());
    const auto screen = driver.CapturePrimary();
    EXPECT_EQ(screen->Row(c.inside.y)[c.inside.x], PixelOf(c.colour)) << c.k;
    EXPECT_EQ(screen->Row(c.outside.y)[c.outside.x], 0) << c.k;
  }
  EXPECT_EQ(RunLog().find("No video"), std::string::npos) << RunLog();
}

TEST_F(TitleWorld, TheCardLibraryRunsWithTheTitleHidden) {
  C_First_UI& t = Make();
  int roomFrames = 0;
  bool titleShown = true;
  driver.SetBeforeFrame([&](int) {
    if (!dynamic_cast<CGatherRoom*>(g_DialogList.GetTop())) return;
    titleShown = titleShown && t.IsVisible();
    // Escape closes the room.
    if (roomFrames++ % 2 == 0)
      devices.PressKey(1);
    else
      devices.ReleaseKey(1);
  });
  t.OpenCardLibrary();
  driver.SetBeforeFrame(nullptr);
  devices.ReleaseKey(1);
  EXPECT_GT(roomFrames, 0);
  EXPECT_LT(roomFrames, 10);
  EXPECT_FALSE(titleShown);
  EXPECT_TRUE(t.IsVisible());
}

TEST_F(TitleWorld, ExitEndsTheProgramWithCodeOneAndTheWebPageOpensInTheBrowser) {
  C_First_UI& t = Make();
  std::vector<std::vector<std::string>> started;
  plat::SetLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  t.OpenWebPage();
  plat::SetLauncher(nullptr);
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"xdg-open", C_First_UI::kWebPage}}));
  t.QuitGame();
  EXPECT_TRUE(driver.Window().TakePostedMessage());
  EXPECT_EQ(driver.Window().GetExitCode(), 1);
}

}  // namespace

// The video gallery run modally: play and pause, choosing a video, the full-screen
// view and back, Escape, and the card library's end code.
#include <gtest/gtest.h>

#include "support/ScreenWorld.h"
#include "app/MovieUI.h"
#include "fixtures/ShellWidgetsArt.h"
#include "platform/VideoStream.h"
#include "screens/character/collection/GatherRoom.h"

namespace {

using screentest::ClickAt;
using screentest::KeyPress;

// Reads the widget's current position and size, so the gallery must be created before the click
// list is built; the points are worked out then, not when the click is played.
POINT GalleryCentre(C_BaseWnd& w) { return POINT{w.GetX() + w.m_nWidth / 2, w.GetY() + w.m_nHeight / 2}; }

class MovieGallery : public screentest::ScreenWorld {
 protected:
  MovieGallery() : ScreenWorld(false) {}
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no art is written and
    // no gallery opens on a build without video.
    if (!plat::VideoStream::Supported()) GTEST_SKIP() << "this build decodes no video";
    fixtures::WriteGalleryArt(folder.Path().string(), 150);  // 15 seconds: longer than the run
  }
};

// One snapshot of the gallery after a step. The defaulted comparison lets a whole run be checked
// as one vector.
struct GalleryState {
  int selected;
  bool playing, playChecked, fullScreen;
  int showMode;
  bool operator==(const GalleryState&) const = default;
};
// Lets gtest print the fields when the vectors differ; it has to stay in the namespace of
// GalleryState to be found.
std::ostream& operator<<(std::ostream& o, const GalleryState& s) {
  return o << "{" << s.selected << ", " << s.playing << ", " << s.playChecked << ", " << s.fullScreen << ", "
           << s.showMode << "}";
}

TEST_F(MovieGallery, PlaysPausesGoesFullScreenAndBackAndEndsOnEscape) {
  C_Movie_UI gallery;
  ASSERT_EQ(gallery.Create(0, &screen, 0, 0), 1);
  ASSERT_TRUE(gallery.m_Video[0].IsOpen());
  EXPECT_TRUE(gallery.m_btnChoice[0].GetCheck());
  // Choice buttons stand 74 pixels apart from y = 80, so button 3 is at 80 + 222 = 302.
  EXPECT_EQ(gallery.m_btnChoice[3].GetY(), 80 + 3 * 74);
  EXPECT_EQ(gallery.m_txtCaption[1].GetText(), "cg1");
  std::vector<GalleryState> states;
  // Eight actions give seven snapshots: the last Escape ends the run with 0 before a state is
  // recorded. The earlier Escape only leaves the full screen.
  const int code = RunModal(gallery,
                            {ClickAt(GalleryCentre(gallery.m_btnPlay)), ClickAt(GalleryCentre(gallery.m_btnPlay)),
                             ClickAt(GalleryCentre(gallery.m_btnChoice[2])),
                             ClickAt(GalleryCentre(gallery.m_btnFullScreen)), KeyPress(1),
                             ClickAt(GalleryCentre(gallery.m_btnFullScreen)), ClickAt(POINT{10, 10}), KeyPress(1)},
                            {}, [&](std::size_t) {
                              C_AMVideo& v = gallery.m_Video[gallery.m_nSelVideo];
                              // Playing is read from the video and from the button separately, so
                              // a button that disagrees with its video shows up.
                              states.push_back({gallery.m_nSelVideo, v.IsPlaying() != 0,
                                                gallery.m_btnPlay.GetCheck() != 0, gallery.m_bFullScreen != 0,
                                                v.GetShowMode()});
                            });
  EXPECT_EQ(code, 0);
  const std::vector<GalleryState> expected = {
      {0, true, true, false, 2},  {0, false, false, false, 2},  // play, then pause
      {2, true, true, false, 2},                                // video 2 chosen plays at once
      {2, true, true, true, 0},   {2, true, true, false, 2},    // full screen, Escape back
      {2, true, true, true, 0},   {2, true, true, false, 2},    // full screen, a click back
  };
  EXPECT_EQ(states, expected);
  // Button 0 was checked after Create; choosing video 2 must have released it.
  EXPECT_FALSE(gallery.m_btnChoice[0].GetCheck());
}

// The card library's end code ends the gallery.
TEST_F(MovieGallery, TheCardLibraryEndsItWithItsCode) {
  C_Movie_UI gallery;
  ASSERT_EQ(gallery.Create(0, &screen, 0, 0), 1);
  int roomsSeen = 0;
  EXPECT_EQ(RunModal(gallery, {ClickAt(GalleryCentre(gallery.m_btnLibrary))}, {},
                     [&](std::size_t) {
                       // The cast gives null while another dialog is on top, and such steps are
                       // passed over.
                       auto* room = dynamic_cast<CGatherRoom*>(g_DialogList.GetTop());
                       if (!room) return;
                       ++roomsSeen;
                       WPARAM w = CGatherRoom::ID_MOVIES;
                       LPARAM l = 0;
                       room->OnCommand(&w, &l);
                     }),
            74);
  // Shows that 74 came through the library, which was on top for exactly one step.
  EXPECT_EQ(roomsSeen, 1);
}

}  // namespace

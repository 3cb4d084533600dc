/*
 * Runs a modal gallery in which the player picks a film clip and plays it in a frame or full
 * screen. Create opens the clips in advance, and m_nSelVideo names the one that the commands,
 * Update and Draw work on. The check on the play button has to agree with the clip's state:
 * commands set it, and Update clears it once the clip no longer plays. Background music stops when
 * a clip starts and resumes when none is playing or the gallery closes. While m_bFullScreen is
 * set, only the clip is drawn and the gallery's own buttons get no mouse input.
 */
#include "app/MovieUI.h"

#include <cstdio>
#include <string>

#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"
#include "screens/character/collection/GatherRoom.h"

namespace {

// Ends in a separator because MoviePicture simply appends the file name.
constexpr const char* kMovieFolder = "uidata\\pvd\\movie_ui\\";
constexpr const char* kMovieCaptions[C_Movie_UI::kVideos] = {"piantou", "cg1", "cg2", "cg3", "cg4", "cg5"};
// The choices stand in one column, 74 pixels apart: choice 2 is at y = 80 + 2 * 74 = 228.
constexpr int kMovieChoiceX = 550, kMovieChoiceY = 80, kMovieChoiceStep = 74;
constexpr int kMovieFadeOut = 4;

std::string MoviePicture(const char* name) { return std::string(kMovieFolder) + name; }

// "avi\opening.avi", then "avi\sc0" k ".avi".
std::string MovieFile(int k) {
  if (k == 0) return "avi\\opening.avi";
  char file[32];
  std::snprintf(file, sizeof file, "%s%d%s", "avi\\sc0", k, ".avi");
  return file;
}

}  // namespace

C_Movie_UI::C_Movie_UI() = default;
C_Movie_UI::~C_Movie_UI() = default;

BOOL C_Movie_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  // Stays 0 until the controls and clips below have been set up.
  m_bCreated = 0;
  LoadBackground(MoviePicture("ditu.bmp"));
  m_bmpCaption.Create(MoviePicture("yingpiananniu.bmp").c_str(), 0, 0, FALSE);
  m_bmpCaption.SetColorKey(0, 0, TRUE);
  const SIZE picture = m_bmpCaption.GetSize();
  // The picture holds four rows one above the other, so one caption is a quarter of its height.
  const int w = picture.cx, h = picture.cy / 4;
  for (int k = 0; k < kVideos; ++k) {
    const int cy = kMovieChoiceY + kMovieChoiceStep * k;
    m_txtCaption[k].Create("", w, h, kMovieChoiceX, cy, 0, this);
    m_txtCaption[k].SetAlign(5);
    m_txtCaption[k].SetFont("Arial", 700, 15, 0);
    m_txtCaption[k].SetTextColor(RGB(45, 228, 255));
  }
  for (int k = 0; k < kVideos; ++k) m_txtCaption[k].SetText(kMovieCaptions[k]);
  for (int k = 0; k < kVideos; ++k) {
    m_btnChoice[k].CreateButton(ID_CHOICE + k, this, kMovieChoiceX, kMovieChoiceY + kMovieChoiceStep * k, nullptr,
                                TRUE);
    // The choices name no picture file of their own and share m_bmpCaption, which therefore has to
    // be loaded before this loop.
    m_btnChoice[k].SetImageWnd(&m_bmpCaption, FALSE);
    m_btnChoice[k].SetColorKey(TRUE, 0, 0);
  }
  m_btnChoice[0].SetCheck(TRUE);
  // Created with TRUE like the choices, because its check is read and set later; the three plain
  // buttons pass FALSE.
  m_btnPlay.CreateButton(ID_PLAY, this, 80, 372, MoviePicture("icon-bofang.bmp").c_str(), TRUE);
  m_btnPlay.SetCheck(FALSE);
  m_btnFullScreen.CreateButton(ID_FULLSCREEN, this, 282, 372, MoviePicture("icon-quanping.bmp").c_str(), FALSE);
  m_btnLibrary.CreateButton(ID_LIBRARY, this, 486, 543, MoviePicture("icon-kapianbowuguan.bmp").c_str(), FALSE);
  m_btnReturn.CreateButton(ID_RETURN, this, 627, 539, MoviePicture("icon-fanhui.bmp").c_str(), FALSE);
  for (int k = 0; k < kVideos; ++k) {
    // Each clip gets its drawing surfaces before it is opened.
    if (g_lpDD) m_Video[k].SetDirectDraw(g_lpDD, g_lpDD->m_lpddsPrimary, g_lpDD->GetBackBuffer());
    m_Video[k].Open(MovieFile(k).c_str(), 2, FALSE);
    m_Video[k].SetPosition(94, 103);
  }
  // Starts 12 pixels left of and above the clips at 94, 103, so that it surrounds the picture.
  m_bmpFrame.Create(MoviePicture("yingpiankuang.bmp").c_str(), 82, 91, FALSE);
  m_bmpFrame.SetColorKey(50, 50, TRUE);
  m_bCreated = 1;
  return 1;
}

void C_Movie_UI::ResumeMusic() {
  // The test makes this harmless to repeat, as Update does on every frame without a playing clip.
  if (!g_BGWavePlayer.IsPlaying()) g_BGWavePlayer.Resume();
}

void C_Movie_UI::EndGallery(int code) {
  EndDialog(code);
  ResumeMusic();
}

void C_Movie_UI::SelectVideo(int k) {
  // Choosing the current clip again is ignored, so it does not restart.
  if (k < 0 || k >= kVideos || k == m_nSelVideo) return;
  // ProcessMouse skips the selected choice, so the hot button is dropped here rather than left
  // pointing at it.
  C_DXButton::m_pHotButton = nullptr;
  if (m_btnChoice[m_nSelVideo].GetCheck()) m_btnChoice[m_nSelVideo].SetCheck(FALSE);
  // The old clip has to stop before m_nSelVideo changes, since only the selected one is updated
  // and drawn.
  m_Video[m_nSelVideo].Stop();
  m_nSelVideo = k;
  g_BGWavePlayer.Stop(kMovieFadeOut);
  m_Video[k].Play();
  // The clip was started without the play button, so its check is set by hand.
  m_btnPlay.SetCheck(TRUE);
}

void C_Movie_UI::LeaveFullScreen() {
  // Mode 2 is the one Create opens the clips with; mode 0 is full screen.
  m_Video[m_nSelVideo].SetShowMode(2);
  m_bFullScreen = 0;
  AddDirtyRect(nullptr);
}

void C_Movie_UI::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= ID_CHOICE && id < ID_CHOICE + kVideos) {
    SelectVideo(id - ID_CHOICE);
    return;
  }
  switch (id) {
    case ID_PLAY:
      // The check tells what is wanted: set means play, clear means pause.
      if (m_btnPlay.GetCheck()) {
        g_BGWavePlayer.Stop(kMovieFadeOut);
        m_Video[m_nSelVideo].Play();
      } else {
        m_Video[m_nSelVideo].Pause();
      }
      break;
    case ID_FULLSCREEN:
      if (m_bFullScreen) break;
      C_DXButton::m_pHotButton = nullptr;
      m_bFullScreen = 1;
      m_Video[m_nSelVideo].SetShowMode(0);
      break;
    case ID_LIBRARY: {
      m_Video[m_nSelVideo].Pause();
      m_btnPlay.SetCheck(FALSE);
      Show(FALSE);
      int code = 0;
      {
        // The inner block destroys the library before the gallery is shown again and closed with
        // the library's result.
        CGatherRoom library;
        library.Create(0, this, 0, 0);
        code = library.DoModal();
      }
      Show(TRUE);
      EndGallery(code);
      break;
    }
    case ID_RETURN:
      EndGallery(0);
      break;
    default:
      break;
  }
}

void C_Movie_UI::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (C_DXButton* b : {&m_btnChoice[0], &m_btnChoice[1], &m_btnChoice[2], &m_btnChoice[3], &m_btnChoice[4],
                        &m_btnChoice[5], &m_btnPlay, &m_btnFullScreen, &m_btnLibrary, &m_btnReturn})
    b->Update(pElapsedMs);
  C_AMVideo& video = m_Video[m_nSelVideo];
  if (video.IsPlaying() && video.IsOpen()) {
    video.Update(pElapsedMs);
    return;
  }
  // Reached when the selected clip is not playing or not open, which is how the end of a clip
  // resets the button and brings the music back.
  if (m_btnPlay.GetCheck()) m_btnPlay.SetCheck(FALSE);
  ResumeMusic();
}

void C_Movie_UI::ProcessMouse() {
  const C_WndWatch watch(this);
  // The view as the frame found it: the key that leaves full screen goes no further.
  const bool fullScreen = m_bFullScreen != 0;
  CDXDialog::ProcessMouse();
  if (watch.Gone()) return;
  if (fullScreen) {
    // Asked again because the call above may already have left full screen. The return below keeps
    // the same Escape from closing the gallery too.
    if (m_bFullScreen && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) LeaveFullScreen();
    return;
  }
  // Any button may end the gallery, so the watch is asked before each one.
  for (int k = 0; k < kVideos && !watch.Gone(); ++k)
    if (k != m_nSelVideo) m_btnChoice[k].ProcessMouse();
  for (C_DXButton* b : {&m_btnPlay, &m_btnFullScreen, &m_btnLibrary, &m_btnReturn})
    if (!watch.Gone()) b->ProcessMouse();
  if (watch.Gone()) return;
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGallery(0);
}

void C_Movie_UI::OnKeyDown(UINT*, UINT*, UINT*) {
  // In full screen any key that arrives here leaves it, not only Escape.
  if (m_bFullScreen) LeaveFullScreen();
}

void C_Movie_UI::OnLButtonDown(UINT*, POINT*) {
  if (!m_bFullScreen) return;
  LeaveFullScreen();
  if (g_pInput) g_pInput->Poll();  // the click goes no further
}

int C_Movie_UI::Draw() {
  if (!m_bFullScreen && m_bVisible) {
    CDXDialog::Draw();
    for (C_DXButton& b : m_btnChoice) b.Draw();
    for (C_DXButton* b : {&m_btnPlay, &m_btnFullScreen, &m_btnLibrary, &m_btnReturn}) b->Draw();
    // The captions share the positions of the choice buttons and have to be drawn after them to
    // stay visible.
    for (C_DXStaticText& t : m_txtCaption) t.Draw();
  }
  m_Video[m_nSelVideo].Draw();
  // Drawn after the clip so that the border lies on top of its edges.
  if (!m_bFullScreen) m_bmpFrame.Draw();
  return 0;
}

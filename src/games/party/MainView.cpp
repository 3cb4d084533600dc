/*
 * Runs a timed entrance in which timers change the state and Draw only reads it. The fade timer
 * thins out the background step by step; when done it pauses itself and resumes the scene, title
 * and blink timers. The title timer reveals one title per tick and with the third sets the ready
 * flag, from which point posters and frames are drawn. Pictures and timers are not children of the
 * dialog, so Update and Draw have to serve them by hand.
 */
#include "games/party/MainView.h"

#include <cstdio>

#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"

namespace {

constexpr POINT kMainViewPosters[3] = {{502, 71}, {502, 226}, {502, 382}};
constexpr POINT kMainViewTitles[3] = {{110, 62}, {212, 62}, {317, 62}};
// The posters on the titles' row, left to right, for the selections 0, 1 and 2.
constexpr int kMainViewOrder[3][3] = {{2, 0, 1}, {0, 1, 2}, {1, 2, 0}};
constexpr int kMainViewRowX[3] = {30, 132, 237};

}  // namespace

BOOL CMainView::Create(int id, C_BaseWnd* notify, int x, int y) {
  if (!C_DXDialog::Create(id, notify, x, y)) return 0;
  m_nOriginX = 80;
  m_nOriginY = 60;
  m_Background.Create("data\\fngame\\main\\Back.bmp", 80, 60, FALSE);
  m_Background.SetAlpha(TRUE, 32);
  for (int i = 0; i < kScenePictures; ++i) {
    char name[64];
    // The number is not padded: the names run from changjing001 to changjing009, then from
    // changjing0010 to changjing0029.
    std::snprintf(name, sizeof name, "data\\fngame\\main\\changjing\\changjing00%d.bmp", i + 1);
    m_aScene[i].Create(name, 80, 60, FALSE);
  }
  // The view takes its size from the first scene picture, so the pictures have to be created
  // before this.
  SetSize(m_aScene[0].m_nWidth, m_aScene[0].m_nHeight);
  for (int i = 0; i < 3; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "data\\fngame\\main\\%d.tgl", i + 1);
    m_aPoster[i].Load(name, FALSE);
    m_aPoster[i].Play();
    m_aPoster[i].MoveTo(kMainViewPosters[i].x, kMainViewPosters[i].y, TRUE);
    std::snprintf(name, sizeof name, "data\\fngame\\main\\Font%d.tgl", i + 1);
    m_aTitle[i].Load(name, FALSE);
    m_aTitle[i].Play();
    m_aTitle[i].Show(FALSE);
    m_aTitle[i].MoveTo(kMainViewTitles[i].x, kMainViewTitles[i].y, TRUE);
  }
  for (int i = 0; i < 2; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "data\\fngame\\main\\kuang\\biankuang%d.bmp", i + 1);
    m_aFrame[i].CreateKeyed(name, 504, 227);
  }
  const unsigned intervals[4] = {1000, 200, 700, 200};
  // Only the fade timer runs from the start; the others stay paused until the fade ends. The timer
  // with id n is m_aTimer[n - 1].
  for (int i = 0; i < 4; ++i) {
    m_aTimer[i].Create(i + 1, this, intervals[i], TRUE);
    if (i > 0) m_aTimer[i].Pause();
  }
  return 1;
}

void CMainView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  for (C_DXTimer& timer : m_aTimer) timer.Update(pElapsedMs);
  for (C_DXTGA& title : m_aTitle) title.Update(pElapsedMs);
  if (m_bReady)
    for (C_DXTGA& poster : m_aPoster) poster.Update(pElapsedMs);
}

int CMainView::Draw() {
  C_DXDialog::Draw();
  // The scene goes under the background, so it comes into sight as the background fades.
  m_aScene[m_nScene].Draw();
  m_Background.Draw();
  for (C_DXTGA& title : m_aTitle) title.Draw();
  if (m_bReady) {
    for (C_DXTGA& poster : m_aPoster) poster.Draw();
    for (C_DXBitmap& frame : m_aFrame) frame.Draw();
  }
  return 0;
}

void CMainView::OnTimer(UINT* pTimerID) {
  switch (*pTimerID) {
    case TIMER_FADE:
      // The levels set run from 31 down to 0, one per tick. The 32nd tick sets 0 and lowers the
      // counter to -1, which ends the fade after about 32 seconds at 1000 ms a tick.
      m_Background.SetAlpha(TRUE, m_nFadeLevel);
      --m_nFadeLevel;
      if (m_nFadeLevel == -1) {
        m_aTimer[TIMER_FADE - 1].Pause();
        for (int id : {TIMER_SCENE, TIMER_TITLES, TIMER_BLINK}) m_aTimer[id - 1].Resume();
      }
      AddDirtyRect(nullptr);
      break;
    case TIMER_SCENE:
      m_nScene = (m_nScene + 1) % kScenePictures;
      AddDirtyRect(nullptr);
      break;
    case TIMER_TITLES:
      if (m_nTitlesShown < 3) m_aTitle[m_nTitlesShown++].Show(TRUE);
      if (m_nTitlesShown >= 3) {
        m_aTimer[TIMER_TITLES - 1].Pause();
        m_bReady = 1;
      }
      break;
    case TIMER_BLINK:
      // The two frames take turns: the first tick finds m_bBlink at 0 and shows frame 0. The turns
      // begin before the frames are drawn, since this timer starts together with the titles.
      m_aFrame[0].Show(m_bBlink ? FALSE : TRUE);
      m_aFrame[1].Show(m_bBlink ? TRUE : FALSE);
      m_bBlink = !m_bBlink;
      break;
    default:
      break;
  }
}

void CMainView::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
  if (*pKey == DIK_UP) {
    m_nSelection = m_nSelection - 1 < 0 ? 2 : m_nSelection - 1;
  } else if (*pKey == DIK_DOWN) {
    m_nSelection = m_nSelection + 1 > 2 ? 0 : m_nSelection + 1;
  } else {
    return;
  }
  PlacePosters();
}

// The selected poster lands in the middle. Selection 0 gives the order 2, 0, 1, so poster 2 goes
// to x = 80 + 30 = 110, poster 0 to 212 and poster 1 to 317, all at y = 62. Until the first Up or
// Down the posters stay in the column where Create put them.
void CMainView::PlacePosters() {
  for (int place = 0; place < 3; ++place) {
    C_DXTGA& poster = m_aPoster[kMainViewOrder[m_nSelection][place]];
    poster.MoveTo(m_nOriginX + kMainViewRowX[place], m_nOriginY + 2, TRUE);
  }
}

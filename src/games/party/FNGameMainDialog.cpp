/*
 * Sets the stage for the party games and starts one of them. Create builds the drifting tiles, the
 * scene, the pictures and the host, many of them hidden, and an intro sequence reveals them step
 * by step; Update feeds the elapsed time to the tiles, the intro and the poster motions. Once the
 * intro is over, Enter or a press on the poster leads to StartSelectedGame, which hides the hall,
 * runs the game modally and then closes the hall. m_nSelection picks both the host's text and the
 * game.
 */
#include "games/party/FNGameMainDialog.h"

#include <cstdio>
#include <memory>

#include "data/LanguageText.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/PixelFormat.h"
#include "games/party/BaoJianChuiGameDialog.h"
#include "games/party/DelicaciesGame.h"
#include "games/party/WenDaGameDialog.h"
#include "platform/KeyCodes.h"
#include "ui/TimerControl.h"

namespace {

constexpr int kHallTitleX[3] = {30, 132, 237};
// The host texts of the selections 0, 1 and 2.
constexpr UINT kHallHostText[3] = {663, 664, 662};
constexpr UINT kHallGreeting = 661;

void SetUpHallText(C_DXStaticText& text) {
  text.SetTextColor(RGB(0, 0, 0));
  text.SetLineSpace(3);
  text.SetFont("Arial", 400, 16, 0);
  text.Show(FALSE);
}

template <class Control>
Control* NewWaitShow(C_BaseWnd* wnd, unsigned ms) {
  auto* control = new Control;
  control->Init(wnd, ms);
  return control;
}

}  // namespace

// At 0.02 per millisecond, 1000 ms give a distance of 20; all tiles share this function and so
// keep together.
double HallScrollDistance(double elapsedMs) { return 0.02 * elapsedMs; }

BOOL CFNGameMainDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_ptOrigin = POINT{x, y};
  m_bBgLoaded = m_BgSource.Attach("data\\fngame\\main\\background.bmp") != 0;

  // The tiles stand where they stand whatever the hall's position: a seamless
  // surface drifting down and to the left, started over by the last tile's end.
  for (int r = 0; r < kTileRows; ++r) {
    for (int c = 0; c < kTileColumns; ++c) {
      const int k = kTileColumns * r + c;
      // Each tile ends where its lower left neighbour began, so starting over shows no jump: row
      // 0, column 1 goes from (S, -S) to (0, 0), the start of row 1, column 0, with S for
      // kTileSize. Row 0 begins above the screen to fill the top as the others sink.
      const POINT start{kTileSize * c, kTileSize * r - kTileSize};
      m_aTile[k].C_BaseWnd::Create(id, this, start.x, start.y);
      if (m_bBgLoaded) m_aTile[k].AttachBmp(&m_BgSource);
      AddChild(&m_aTile[k], FALSE);
      m_aTileMove[k].Init(&m_aTile[k], start, POINT{start.x - kTileSize, start.y + kTileSize}, HallScrollDistance);
      m_aTileMove[k].Start();
    }
  }
  // One callback is enough, because the tiles start together and have equally long ways, and
  // Update steps the last one after all the others.
  m_aTileMove[kTiles - 1].SetEndCallback(make_callback(this, &CFNGameMainDialog::RestartTiles));

  m_Scene.Create(0, this, x, y);
  m_Scene.Load("data\\fngame\\main\\changjing.flc", FALSE);
  m_Scene.Play();
  AddChild(&m_Scene, FALSE);

  const int sceneW = m_Scene.GetFrameWidth(), sceneH = m_Scene.GetFrameHeight();
  // Cover and tint take their size from the scene's frames, so the scene has to be loaded before
  // them.
  m_Cover.CreateEmpty(sceneW, sceneH, x, y, RGB(0, 0, 0));
  AddChild(&m_Cover, FALSE);
  m_Tint.CreateEmpty(sceneW, sceneH, x, y, RGB(255, 176, 64));
  m_Tint.SetAlpha(TRUE, 0);
  AddChild(&m_Tint, FALSE);

  for (int i = 0; i < 3; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "data\\fngame\\main\\font%d.tgl", i + 1);
    m_aTitle[i].Create(0, this, x + kHallTitleX[i], y + 2);
    m_aTitle[i].Load(name, FALSE);
    m_aTitle[i].Show(FALSE);
    AddChild(&m_aTitle[i], FALSE);
  }

  // Poster positions reach beyond the hall's 640 by 480 area, down to y + 478 and up to y - 145;
  // this rectangle cuts off what leaves it.
  m_rcPosterClip = RECT{x, y, x + 640, y + 480};
  const bool posterLoaded = m_aPoster[0].LoadFile("data\\fngame\\main\\1.tgl", g_EnvironmentData.m_b565) != 0;
  m_aPosterWnd[0].Create(0, this, x + 422, y + 166);
  if (posterLoaded) m_aPosterWnd[0].AttachData(&m_aPoster[0], FALSE);
  m_aPosterWnd[0].SetArea(&m_rcPosterClip);
  m_aPosterWnd[0].Show(FALSE);
  AddChild(&m_aPosterWnd[0], FALSE);

  m_Frame.Create(0, this, x + 424, y + 167);
  m_Frame.Load("data\\fngame\\main\\biankuang.flc", FALSE);
  m_Frame.SetPlayFlags(IMAGELIST_LOOP);
  m_Frame.Play();
  m_Frame.Show(FALSE);
  AddChild(&m_Frame, FALSE);

  m_Host.Create(0, this, x + 132, y + 81);
  m_Host.Load("data\\fngame\\main\\zhuchi.tgl", FALSE);
  m_Host.SetPlayFlags(IMAGELIST_LOOP);
  m_Host.Play();
  m_Host.Show(FALSE);
  AddChild(&m_Host, FALSE);

  m_aBubble[0].Create(0, this, x - 8, y + 79);
  m_aBubble[0].Load("data\\fngame\\main\\kuang2.tgl", FALSE);
  m_aBubble[1].Create(0, this, x + 5, y + 278);
  m_aBubble[1].Load("data\\fngame\\main\\kuang1.tgl", FALSE);
  for (C_DXTGA& bubble : m_aBubble) {
    bubble.Show(FALSE);
    AddChild(&bubble, FALSE);
  }

  m_aBubbleText[0].Create(LoadResString(kHallGreeting).c_str(), 170, 110, x + 39, y + 119, 0, this);
  m_aBubbleText[1].Create("", 170, 100, x + 55, y + 333, 0, this);
  for (C_DXStaticText& text : m_aBubbleText) {
    SetUpHallText(text);
    AddChild(&text, FALSE);
  }
  // Bubble 0 carries the greeting, so the next host text goes to bubble 1.
  m_bToggle = 1;

  // The intro: the black cover fades out, the titles come one by one, the scene
  // takes its tint, then the poster, its frame, the host and the greeting appear.
  auto* fade = new CAlphaControl;
  fade->Init(&m_Cover, 50, 32, 0);
  m_Intro.Add(fade, TRUE);
  // Each title waits 400 ms, so the three take 1200 ms; the waits of 0 further down let the bubble
  // and its text come up together.
  for (C_DXTGA& title : m_aTitle) m_Intro.Add(NewWaitShow<CWaitShowControl>(&title, 400), TRUE);
  auto* tint = new CIncAlphaControl;
  tint->Init(&m_Tint, 50, 0, 16);
  m_Intro.Add(tint, TRUE);
  m_Intro.Add(NewWaitShow<CWaitShowControl>(&m_aPosterWnd[0], 100), TRUE);
  m_Intro.Add(NewWaitShow<CWaitShowControl>(&m_Frame, 100), TRUE);
  m_Intro.Add(NewWaitShow<CWaitShowControl>(&m_Host, 100), TRUE);
  m_Intro.Add(NewWaitShow<CWaitShowControl>(&m_aBubble[0], 0), TRUE);
  m_Intro.Add(NewWaitShow<CWaitShowControl>(&m_aBubbleText[0], 0), TRUE);

  // The poster rotation, which nothing starts: the selection stays on the quiz.
  const int px = x + 422;
  // Each window moves to its neighbour's place. Going up, window 0 leaves over the top and window
  // 3 comes in from below; going down, window 2 leaves at the bottom and window 3 comes in from
  // above.
  const int upFrom[4] = {y + 11, y + 166, y + 322, y + 478}, upTo[4] = {y - 145, y + 11, y + 166, y + 322};
  const int downFrom[4] = {y + 11, y + 166, y + 322, y - 145}, downTo[4] = {y + 166, y + 322, y + 478, y + 11};
  for (int i = 0; i < 4; ++i) {
    m_aUp[i].Init(&m_aPosterWnd[i], POINT{px, upFrom[i]}, POINT{px, upTo[i]}, 200, EaseLinear);
    m_aDown[i].Init(&m_aPosterWnd[i], POINT{px, downFrom[i]}, POINT{px, downTo[i]}, 200, EaseLinear);
  }
  m_aUp[3].SetEndCallback(make_callback(this, &CFNGameMainDialog::ShowNextPoster));
  m_aDown[3].SetEndCallback(make_callback(this, &CFNGameMainDialog::ShowPreviousPoster));

  m_Intro.Start();
  m_nSelection = SELECT_QUIZ;
  g_BGWavePlayer.Play("data\\fngame\\wenda\\sound\\F-music.wav", FALSE, nullptr, 0);
  return 1;
}

void CFNGameMainDialog::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  const unsigned ms = static_cast<unsigned>(*pElapsedMs);
  for (CDXFixedLengthMoveWndCtl& motion : m_aTileMove) motion.Update(ms);
  m_Intro.Update(ms);
  for (CDXMoveWndCtl& motion : m_aUp) motion.Update(ms);
  for (CDXMoveWndCtl& motion : m_aDown) motion.Update(ms);
}

// Every key, even one meant for the base class, is dropped while the intro or a poster motion
// runs. Motion 0 stands for its group, since all four take the same 200 ms. The up and down arrows
// end here and do not reach the base class.
void CFNGameMainDialog::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (m_Intro.IsRunning() || m_aUp[0].IsRunning() || m_aDown[0].IsRunning()) return;
  switch (*pKey) {
    case DIK_RETURN:
    case DIK_NUMPADENTER:
      StartSelectedGame();
      return;
    case DIK_UP:
    case DIK_DOWN:
      return;
    default:
      C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
  }
}

// Left and top edges belong to the area, right and bottom do not: with the hall at (0, 0), x runs
// from 424 to 609 and y from 167 to 311.
bool CFNGameMainDialog::OnPoster(POINT pt) const {
  const int x = m_ptOrigin.x, y = m_ptOrigin.y;
  return pt.x >= x + 424 && pt.x < x + 610 && pt.y >= y + 167 && pt.y < y + 312;
}

void CFNGameMainDialog::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  if (m_Intro.IsRunning()) return;
  C_DXDialog::OnLButtonDown(pFlags, pPoint);
  if (OnPoster(*pPoint)) StartSelectedGame();
}

void CFNGameMainDialog::RestartTiles() {
  for (CDXFixedLengthMoveWndCtl& motion : m_aTileMove) motion.Start();
}

// Fills the bubble the toggle names, shows it, hides the other and flips the toggle, so calls
// alternate between the two. The selection indexes a table of three and must be 0 to 2.
void CFNGameMainDialog::UpdateHostText() {
  const std::string text = LoadResString(kHallHostText[m_nSelection]);
  const int to = m_bToggle ? 1 : 0;
  m_aBubbleText[to].SetText(text.c_str());
  m_aBubble[to].Show(TRUE);
  m_aBubbleText[to].Show(TRUE);
  m_aBubble[1 - to].Show(FALSE);
  m_aBubbleText[1 - to].Show(FALSE);
  m_bToggle = !m_bToggle;
}

// Works at the end of the upward slide: windows 0 to 2 take the picture of the one below and all
// jump back to their starts, so each picture stays where it slid to. Selection 2 wraps to 0.
void CFNGameMainDialog::ShowNextPoster() {
  m_nSelection = m_nSelection + 1 > 2 ? 0 : m_nSelection + 1;
  for (int i = 0; i < 3; ++i) m_aPosterWnd[i].AttachData(m_aPosterWnd[i + 1].GetData(), FALSE);
  const int upFrom[4] = {m_ptOrigin.y + 11, m_ptOrigin.y + 166, m_ptOrigin.y + 322, m_ptOrigin.y + 478};
  for (int i = 0; i < 4; ++i) m_aPosterWnd[i].MoveTo(m_ptOrigin.x + 422, upFrom[i], TRUE);
  UpdateHostText();
  for (C_DXTGA& poster : m_aPosterWnd) poster.SetArea(&m_rcPosterClip);
}

// The copies run from window 2 down to 0, so each picture is read before its window is
// overwritten; window 0 gets the one that came in with window 3.
void CFNGameMainDialog::ShowPreviousPoster() {
  m_nSelection = m_nSelection - 1 < 0 ? 2 : m_nSelection - 1;
  m_aPosterWnd[2].AttachData(m_aPosterWnd[1].GetData(), FALSE);
  m_aPosterWnd[1].AttachData(m_aPosterWnd[0].GetData(), FALSE);
  m_aPosterWnd[0].AttachData(m_aPosterWnd[3].GetData(), FALSE);
  const int downFrom[4] = {m_ptOrigin.y + 11, m_ptOrigin.y + 166, m_ptOrigin.y + 322, m_ptOrigin.y - 145};
  for (int i = 0; i < 4; ++i) m_aPosterWnd[i].MoveTo(m_ptOrigin.x + 422, downFrom[i], TRUE);
  UpdateHostText();
  for (C_DXTGA& poster : m_aPosterWnd) poster.SetArea(&m_rcPosterClip);
}

// One visit plays one game: the hall closes itself afterwards, and also when the selection matches
// none. The game object is destroyed before the hall ends its own dialog, and the cursor is turned
// on whatever happened, if there is an input object.
void CFNGameMainDialog::StartSelectedGame() {
  std::unique_ptr<C_DXDialog> game;
  switch (m_nSelection) {
    case SELECT_TOURNAMENT:
      game = std::make_unique<CBaoJianChuiGameDialog>();
      break;
    case SELECT_EATING:
      game = std::make_unique<CDelicaciesGame>();
      break;
    case SELECT_QUIZ:
      game = std::make_unique<CWenDaGameDialog>();
      break;
    default:
      break;
  }
  if (game) {
    Show(FALSE);
    game->Create(0, this, 0, 0);
    game->DoModal();
    game.reset();
  }
  if (g_pInput) g_pInput->ShowMouse(TRUE);
  EndDialog(0);
}

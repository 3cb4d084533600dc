/*
 * Runs the duel in stages kept as flags: title, countdown, play and game over, which Update and
 * Draw test to choose their work. A click leaves the title, Countdown hands over to Play, and Fire
 * ends play when a ball reaches its last frame. During play, timer events reach OnTimer, which
 * raises a side's power through TickMeter, while keys go from ProcessMouse to Fire. Arrays are
 * indexed by side; balls and bursts belong to the side that fills them, not the side they hang
 * over. End waits for the closing animation, then opens the result screen once.
 */
#include "games/timed/BallGame.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "games/timed/EndGame.h"
#include "platform/Rand.h"

namespace {

const std::string kBallFolder = "data\\Event\\SGame\\game_ball\\";
const std::string kBallPrevFolder = "data\\Event\\SGame\\game_prev\\";
constexpr const char* kBallBackground = "uidata\\pvd\\dig_resource_grid\\XX1.bmp";
// The countdown phases in m_abPhase.
enum { BALL_PHASE_3 = 0, BALL_PHASE_2 = 1, BALL_PHASE_1 = 2, BALL_PHASE_GO = 3 };
constexpr int kBallStepMs = 20;     // a meter ticks every 20 x (11 - power) ms
constexpr int kComputerPowers = 5;  // the computer fires only at powers 0 to 4
constexpr int kWonStamina = 40, kWonBadges = 4;

constexpr POINT kStandingAt[2] = {{154, 327}, {471, 327}};
constexpr POINT kPowerAt[2] = {{107, 394}, {663, 394}};
// By the side that fills the ball: the pig fills the right one.
constexpr POINT kBallAt[2] = {{469, 125}, {129, 125}};

std::string BallFile(const char* name) { return kBallFolder + name; }

void LoadKeyed(C_DXBitmap& picture, const std::string& file, int x, int y) {
  picture.SetColorKey(0, 0, TRUE);
  picture.Create(file.c_str(), x, y, FALSE);
}

bool BallAnimationPlays(C_ImageList& animation) { return animation.GetPlayState() == IMAGELIST_PLAYING; }

// Rewinding first lets an animation that has already run to its end play again, as the firing ones
// do for each shot.
void StartFromFirstFrame(C_ImageList& animation) {
  animation.SetFrame(0);
  animation.Play();
}

}  // namespace

CBallGame::CBallGame() = default;
CBallGame::~CBallGame() = default;

// The flic is left paused, so it stands still until StartFromFirstFrame or Play runs it. The ball
// flics are not played here at all: Fire sets their frame by hand, which makes them gauges of how
// full each ball is.
void CBallGame::LoadFlic(C_DXFlic& flic, const std::string& file, int x, int y) {
  flic.Create(0, this, x, y);
  flic.Load(file.c_str(), FALSE);
  flic.MoveTo(x, y, FALSE);
  flic.SetPlayFlags(0);
  flic.Pause();
}

BOOL CBallGame::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  LoadBackground(kBallBackground);
  SetPosition(0, 0);
  m_bmpTitle.Create(BallFile("ditu2.bmp").c_str(), 80, 60, FALSE);
  LoadKeyed(m_bmpTitleOverlay, BallFile("ditu.bmp"), 80, 60);
  // DA1 to DA3 go to indexes 0 to 2, so Draw takes the picture of number n from m_abmpCount[n -
  // 1].
  for (int i = 0; i < 3; ++i)
    LoadKeyed(m_abmpCount[i], kBallPrevFolder + "DA" + std::to_string(i + 1) + ".bmp", 349, 217);
  LoadFlic(m_flicGo, kBallPrevFolder + "go.flc", 308, 178);
  m_flicGo.SetNotifyWnd(this);
  m_bmpArena.Create(BallFile("ditu3.bmp").c_str(), 80, 60, FALSE);
  LoadKeyed(m_abmpStanding[PIG], BallFile("zhu.bmp"), kStandingAt[PIG].x, kStandingAt[PIG].y);
  LoadKeyed(m_abmpStanding[BEAR], BallFile("xong.bmp"), kStandingAt[BEAR].x, kStandingAt[BEAR].y);
  // The bound is inclusive, since powers run from 0 to 10 and each has its own picture.
  for (int p = 0; p <= kMaxPower; ++p) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%d%s", "li-", p, ".bmp");
    for (int side : {PIG, BEAR}) LoadKeyed(m_abmpPower[side][p], BallFile(name), kPowerAt[side].x, kPowerAt[side].y);
  }
  LoadFlic(m_aflicFiring[PIG], BallFile("ZHU.FLC"), kStandingAt[PIG].x, kStandingAt[PIG].y);
  LoadFlic(m_aflicFiring[BEAR], BallFile("XONG.FLC"), kStandingAt[BEAR].x, kStandingAt[BEAR].y);
  LoadFlic(m_aflicBall[BEAR], BallFile("BALL1.FLC"), kBallAt[BEAR].x, kBallAt[BEAR].y);
  LoadFlic(m_aflicBall[PIG], BallFile("BALL1.FLC"), kBallAt[PIG].x, kBallAt[PIG].y);
  LoadKeyed(m_abmpLost[PIG], BallFile("ZHU02.bmp"), kStandingAt[PIG].x, kStandingAt[PIG].y);
  LoadKeyed(m_abmpLost[BEAR], BallFile("XONG02.bmp"), kStandingAt[BEAR].x, kStandingAt[BEAR].y);
  LoadFlic(m_aflicBurst[BEAR], BallFile("BALLBAO.FLC"), kBallAt[BEAR].x, kBallAt[BEAR].y);
  LoadFlic(m_aflicBurst[PIG], BallFile("BALLBAO.FLC"), kBallAt[PIG].x, kBallAt[PIG].y);
  LoadFlic(m_aflicWon[PIG], BallFile("ZHUSHENG.FLC"), kStandingAt[PIG].x, kStandingAt[PIG].y);
  LoadFlic(m_aflicWon[BEAR], BallFile("XONGSHEN.FLC"), kStandingAt[BEAR].x, kStandingAt[BEAR].y);
  LoadKeyed(m_bmpMark, BallFile("mark.bmp"), 234, 278);
  for (auto& digits : m_abmpDigits)
    for (int d = 0; d < 10; ++d) LoadKeyed(digits[d], kBallFolder + std::to_string(d) + ".bmp", 0, 0);
  LoadKeyed(m_bmpWin, BallFile("win.bmp"), 0, 0);
  LoadKeyed(m_bmpLose, BallFile("lose.bmp"), 0, 0);
  const int timers[2] = {TIMER_PIG, TIMER_BEAR};
  for (int side : {PIG, BEAR}) {
    // Both meters begin with 220 ms, the interval of power 0 (20 x 11), and stay paused until the
    // countdown ends, so no power builds up before play.
    m_aMeter[side].Create(timers[side], this, m_anInterval[side], TRUE);
    m_aMeter[side].Pause();
  }
  m_abPhase[BALL_PHASE_3] = 1;
  m_bCreated = 1;
  m_bOnePlayer = id == 0 ? 1 : 0;
  return 1;
}

int CBallGame::CountdownShown() const {
  if (!m_bCountdown) return -1;
  if (m_abPhase[BALL_PHASE_GO]) return 0;
  if (m_abPhase[BALL_PHASE_1]) return 1;
  if (m_abPhase[BALL_PHASE_2]) return 2;
  return m_abPhase[BALL_PHASE_3] ? 3 : -1;
}

// ---------------------------------------------------------------------------
// Input

void CBallGame::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (m_bEndShown && !m_bClosed) {
    // Set before EndDialog so that further clicks do not end the dialog again from here. Draw also
    // reads it for the mark.
    m_bClosed = 1;
    EndDialog(0);
  }
  // Works once: the click clears m_bTitle, so a later one cannot restart the countdown.
  if (m_bTitle && !m_bCountdown) {
    m_bTitle = 0;
    m_bCountdown = 1;
    if (g_pInput) g_pInput->ShowMouse(FALSE);
    AddDirtyRect(nullptr);
  }
}

void CBallGame::OnTimer(UINT* pTimerID) {
  CDXDialog::OnTimer(pTimerID);
  // Ticks are dropped while a side's firing flag is set, which holds its power at the fired value
  // until Play clears the flag.
  if (*pTimerID == TIMER_PIG && !m_abFiring[PIG])
    TickMeter(PIG);
  else if (*pTimerID == TIMER_BEAR && !m_abFiring[BEAR])
    TickMeter(BEAR);
}

void CBallGame::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (!m_bPlaying || !g_pInput) return;
  if (!BallAnimationPlays(m_aflicFiring[PIG]) && g_pInput->IsKeyPressed(kPigKey)) Fire(PIG);
  // m_bPlaying is tested again because the pig's Fire just above may have ended the duel. Without
  // the test the bear could fire into a finished game and overwrite the result.
  if (!m_bOnePlayer && m_bPlaying && !BallAnimationPlays(m_aflicFiring[BEAR]) && g_pInput->IsKeyPressed(kBearKey))
    Fire(BEAR);
}

// ---------------------------------------------------------------------------
// The duel

void CBallGame::TickMeter(int side) {
  int& power = m_anPower[side];
  // From 3 the power goes to 4 and the next interval is 20 x (11 - 4) = 140 ms. At 10 it is only
  // 20 ms, so the full meter is the hardest to catch; then the power wraps to 0 and the interval
  // is 220 ms again.
  power = power >= kMaxPower || power < 0 ? 0 : power + 1;
  m_anInterval[side] = static_cast<unsigned>(kBallStepMs * (kMaxPower + 1 - power));
  m_aMeter[side].Start(m_anInterval[side], FALSE);
  m_aMeter[side].Resume();
  m_abmpPower[side][power].Invalidate();
  if (side != BEAR || !m_bOnePlayer) return;
  // The computer fires with chance 1/5 at powers 0 to 4, never above.
  const int r = plat::rand() % 100;
  // Each power has its own band of 20 values: at power 2 the bear fires when r is 40 to 59, at
  // power 4 when it is 80 to 99.
  if (power < kComputerPowers && r >= 20 * power && r < 20 * power + 20) Fire(BEAR);
}

void CBallGame::Fire(int side) {
  StartFromFirstFrame(m_aflicFiring[side]);
  m_abFiring[side] = 1;
  const int p = m_anPower[side];
  const bool computer = side == BEAR && m_bOnePlayer;
  // The halving drops the remainder, so power 7 adds 3 frames and power 1 adds none. The computer
  // at power 4 adds 4 or 8, depending on the draw.
  m_anBall[side] += computer ? (2 - plat::rand() % 2) * p : p / 2;
  C_DXFlic& ball = m_aflicBall[side];
  // With a ball of 30 frames, totals up to 28 go on and 29 or more ends the duel, so SetFrame gets
  // no index past the last frame.
  if (m_anBall[side] < ball.GetFrameCount() - 1) {
    ball.SetFrame(m_anBall[side]);
    ball.Invalidate();
    return;
  }
  m_bPlaying = 0;
  m_bGameOver = 1;
  m_anPower[PIG] = m_anPower[BEAR] = 0;
  StartFromFirstFrame(m_aflicBurst[side]);
  StartFromFirstFrame(m_aflicWon[side]);
  m_nResult = side == PIG ? RESULT_PIG : RESULT_BEAR;
  m_aMeter[side].Pause();
  if (side == BEAR) m_aMeter[PIG].Pause();
}

// ---------------------------------------------------------------------------
// The frame

void CBallGame::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_bCountdown) Countdown(pElapsedMs);
  if (m_bPlaying) Play(pElapsedMs);
  if (m_bGameOver) End(pElapsedMs);
}

// Counts updates, not time: each number shows for 11 updates.
void CBallGame::Countdown(int* pElapsedMs) {
  if (m_abPhase[BALL_PHASE_GO]) {
    // Play was called when this phase began, so an animation found stopped here has run out. Until
    // then the meters stay paused and ProcessMouse ignores the firing keys.
    if (!BallAnimationPlays(m_flicGo)) {
      m_abPhase[BALL_PHASE_GO] = 0;
      m_bCountdown = 0;
      m_bPlaying = 1;
      for (C_DXTimer& meter : m_aMeter) meter.Resume();
      AddDirtyRect(nullptr);
    }
    m_flicGo.Update(pElapsedMs);
  }
  if (m_nCountFrames < kCountFrames) {
    ++m_nCountFrames;
    return;
  }
  m_nCountFrames = 0;
  AddDirtyRect(nullptr);
  // One phase flag is set at a time. The tests run from the later phase back and are joined by
  // else, so a call moves on by a single phase; during "go" none of them matches.
  if (m_abPhase[BALL_PHASE_1]) {
    m_abPhase[BALL_PHASE_1] = 0;
    m_abPhase[BALL_PHASE_GO] = 1;
    m_flicGo.Play();
  } else if (m_abPhase[BALL_PHASE_2]) {
    m_abPhase[BALL_PHASE_2] = 0;
    m_abPhase[BALL_PHASE_1] = 1;
  } else if (m_abPhase[BALL_PHASE_3]) {
    m_abPhase[BALL_PHASE_3] = 0;
    m_abPhase[BALL_PHASE_2] = 1;
  }
}

void CBallGame::Play(int* pElapsedMs) {
  // The flics are advanced further down, so the end of a shot is noticed one update after its
  // animation stops. Clearing the flag lets OnTimer tick the meter again.
  if (!BallAnimationPlays(m_aflicFiring[PIG]) && m_abFiring[PIG]) {
    m_abFiring[PIG] = 0;
    m_anPower[PIG] = 0;
  }
  if (!BallAnimationPlays(m_aflicFiring[BEAR]) && m_abFiring[BEAR]) m_abFiring[BEAR] = 0;
  for (C_DXFlic& firing : m_aflicFiring) firing.Update(pElapsedMs);
  for (C_DXFlic& ball : m_aflicBall) ball.Update(pElapsedMs);
  for (C_DXTimer& meter : m_aMeter) meter.Update(pElapsedMs);
}

void CBallGame::End(int* pElapsedMs) {
  // This pair covers both outcomes: a pig's win plays m_aflicWon[PIG] and a bear's win plays
  // m_aflicBurst[BEAR], while the other of the two is left paused.
  if (!BallAnimationPlays(m_aflicWon[PIG]) && !BallAnimationPlays(m_aflicBurst[BEAR])) {
    if (g_pInput) g_pInput->ShowMouse(TRUE);
    if (!m_bEndShown) ShowEnd();
  }
  for (C_DXFlic* animation : {&m_aflicWon[PIG], &m_aflicWon[BEAR], &m_aflicBurst[PIG], &m_aflicBurst[BEAR]})
    animation->Update(pElapsedMs);
}

void CBallGame::ShowEnd() {
  // Set before the modal run, so that an End called during or after it opens no second screen.
  m_bEndShown = 1;
  CEndGame end;
  end.Create(0, this, 0, 0);
  switch (m_nResult) {
    case RESULT_PIG:
      end.SetResult(CEndGame::RESULT_WON);
      if (m_bOnePlayer) {
        end.AddChange(PARAM_STAMINA, kWonStamina);
        end.AddChange(CEndGame::CHANGE_BADGES, kWonBadges);
      }
      break;
    case RESULT_BEAR:
      end.SetResult(CEndGame::RESULT_LOST);
      // Zero amounts still make rows, so a loss shows a 0 for both. A two-player game adds no
      // change and gets no rows.
      if (m_bOnePlayer) {
        end.AddChange(PARAM_STAMINA, 0);
        end.AddChange(CEndGame::CHANGE_BADGES, 0);
      }
      break;
    default:
      end.SetResult(CEndGame::RESULT_GAMEOVER);
      break;
  }
  end.DoModal();
  EndDialog(0);
  AddDirtyRect(nullptr);
}

int CBallGame::Draw() {
  CDXDialog::Draw();
  if (m_bTitle) {
    m_bmpTitle.Draw();
    m_bmpTitleOverlay.Draw();
  }
  const auto drawPowers = [this] {
    // The clamp keeps the index within the 11 power pictures.
    for (int side : {PIG, BEAR}) m_abmpPower[side][std::clamp(m_anPower[side], 0, kMaxPower)].Draw();
  };
  if (m_bCountdown) {
    m_bmpArena.Draw();
    for (C_DXBitmap& standing : m_abmpStanding) standing.Draw();
    for (C_DXFlic& ball : m_aflicBall) ball.Draw();
    drawPowers();
    // The countdown: "3", "2", "1", then "go".
    if (const int shown = CountdownShown(); shown >= 1 && shown <= 3)
      m_abmpCount[shown - 1].Draw();
    else if (shown == 0)
      m_flicGo.Draw();
  }
  if (m_bPlaying) {
    m_bmpArena.Draw();
    for (int side : {PIG, BEAR}) {
      if (m_abFiring[side])
        m_aflicFiring[side].Draw();
      else
        m_abmpStanding[side].Draw();
    }
    drawPowers();
    for (C_DXFlic& ball : m_aflicBall) ball.Draw();
  }
  if (m_bGameOver) {
    m_bmpArena.Draw();
    drawPowers();
    // The winner's ball gives way to its burst, while the ball the loser was filling is still
    // whole and is drawn at the frame it had reached.
    if (m_nResult == RESULT_BEAR) {
      m_aflicBurst[BEAR].Draw();
      m_aflicWon[BEAR].Draw();
      m_abmpLost[PIG].Draw();
      m_aflicBall[PIG].Draw();
    } else if (m_nResult == RESULT_PIG) {
      m_aflicBurst[PIG].Draw();
      m_aflicWon[PIG].Draw();
      m_abmpLost[BEAR].Draw();
      m_aflicBall[BEAR].Draw();
    } else {
      for (C_DXBitmap& lost : m_abmpLost) lost.Draw();
    }
    if (m_bEndShown && m_bClosed) m_bmpMark.Draw();
  }
  return 0;
}

/*
 * Counts a contestant's score and answer time and turns both into pictures. The timer's ticks add
 * up the time, send it to the progress observers and, at the limit, stop the timer, which tells
 * the stopped observers. Bind hooks a view to these lists, so the figures climb and the bar
 * shrinks by themselves, while the quiz picks the animations. The timer moves only when Update is
 * called.
 */
#include "games/party/WenDaJoiner.h"

namespace {

struct JoinerFigure {
  const char* file;
  int x, y;
};

// Rows k to k + 3 are character k's wait, right, wrong and win animations.
constexpr JoinerFigure kJoinerFigures[8] = {
    {"data\\fngame\\wenda\\character1\\wait.tgl", -48, 275},
    {"data\\fngame\\wenda\\character1\\right.tgl", -46, 278},
    {"data\\fngame\\wenda\\character1\\wrong.tgl", -46, 278},
    {"data\\fngame\\wenda\\character1\\win.tgl", -46, 278},
    {"data\\fngame\\wenda\\character2\\wait.tgl", 551, 265},
    {"data\\fngame\\wenda\\character2\\right.tgl", 551, 265},
    {"data\\fngame\\wenda\\character2\\wrong.tgl", 551, 265},
    {"data\\fngame\\wenda\\character2\\win.tgl", 551, 265},
};

// About 1/5999, in single precision as the bar always took it.
constexpr float kJoinerBarFactor = 0.00016669444f;

}  // namespace

// ---------------------------------------------------------------------------
// WenDaJoiner

WenDaJoiner::WenDaJoiner() { m_Timer.Set(kTickMs, true, this, &WenDaJoiner::Tick, false); }

void WenDaJoiner::AddPoint() {
  ++m_nScore;
  Notify(this, m_Observers, m_nScore);
}

void WenDaJoiner::SetScore(int n) {
  m_nScore = n;
  Notify(this, m_Observers, n);
}

void WenDaJoiner::StartTimer() {
  m_Timer.Reset(true);
  m_nElapsed = 0;
  Notify(this, m_Progress, 0);
}

// The time is cleared before the observers are told, and nothing follows the call: an observer may
// start the timer for the next question before Notify returns.
void WenDaJoiner::StopTimer() {
  m_Timer.Reset(false);
  m_nElapsed = 0;
  Notify(this, m_Stopped, 0);
}

int WenDaJoiner::Tick(unsigned intervals, unsigned total) {
  m_nElapsed += static_cast<int>(intervals * kTickMs + total);
  // Twelve ticks that add 500 each reach 6000, and 6000 > 5999 ends the time; a late tick that
  // would give 6500 is cut to 6000.
  const bool out = m_nElapsed > kAnswerMs - 1;
  if (out) m_nElapsed = kAnswerMs;
  Notify(this, m_Progress, m_nElapsed);
  if (out) StopTimer();
  return 1;
}

// Sets the score to 0 without telling the observers, so a bound view stays at the height it has
// climbed to.
void WenDaJoiner::Init(int a, int b, int c) {
  m_anInit[0] = a;
  m_anInit[1] = b;
  m_anInit[2] = c;
  m_nScore = 0;
  m_bActive = false;
}

// ---------------------------------------------------------------------------
// WenDaJoinerView

BOOL WenDaJoinerView::Create(int id, C_BaseWnd* notify, int x, int y, int character) {
  C_DXDialog::Create(id, notify, x, y);
  m_Stage.Create(0, this, character < 1 ? 27 : 621, 548);
  m_Stage.Load("data\\fngame\\wenda\\other\\tai.tgl", FALSE);
  m_Stage.Play();
  AddChild(&m_Stage, FALSE);
  m_BarFrame.CreateKeyed("data\\fngame\\wenda\\other\\cao.bmp", 630, 365);
  m_BarFrame.Show(FALSE);
  AddChild(&m_BarFrame, FALSE);
  m_TimeBar.CreateEmpty(98, 22, 654, 374, RGB(255, 255, 255));
  m_TimeBar.SetDirection(CProcessCtrl::FROM_RIGHT);
  m_TimeBar.Show(FALSE);
  AddChild(&m_TimeBar, FALSE);
  const int first = character == 4 ? 4 : 0;
  for (int i = 0; i < ANIM_COUNT; ++i) {
    const JoinerFigure& row = kJoinerFigures[first + i];
    m_aAnim[i].Create(0, this, row.x, row.y + 65);
    m_aAnim[i].Load(row.file, FALSE);
    m_aAnim[i].Show(FALSE);
    AddChild(&m_aAnim[i], FALSE);
  }
  m_aAnim[ANIM_WAIT].SetFrameDelay(200);
  m_aAnim[ANIM_WAIT].SetPlayFlags(IMAGELIST_LOOP);
  m_aAnim[ANIM_WAIT].Play();
  // With no current animation, ShowWait cannot take the early return in PlayAnimation and really
  // shows the wait figure hidden in the loop above.
  m_pCurrent = nullptr;
  ShowWait();
  return 1;
}

void WenDaJoinerView::Bind(WenDaJoiner* joiner) {
  m_pJoiner = joiner;
  if (!joiner) return;
  joiner->Attach(joiner->ScoreObservers(), MakeObserver(this, &WenDaJoinerView::Climb));
  joiner->Attach(joiner->ProgressObservers(), MakeObserver(this, &WenDaJoinerView::ShowTime));
  joiner->Attach(joiner->StoppedObservers(), MakeObserver(this, &WenDaJoinerView::OnTimerStopped));
}

void WenDaJoinerView::PlayAnimation(C_DXTGA* anim, int mode) {
  if (anim == m_pCurrent) return;
  if (m_pCurrent) m_pCurrent->Show(FALSE);
  anim->Show(TRUE);
  if (mode < 0) {
    anim->SetPlayFlags(IMAGELIST_LOOP);
  } else if (mode == 1) {
    anim->SetPlayFlags(0);
  } else {
    anim->SetPlayFlags(IMAGELIST_LOOP);
    anim->SetLoopCount(mode);
  }
  anim->Stop();
  anim->Play();
  m_pCurrent = anim;
}

void WenDaJoinerView::Climb(Subject*, int) {
  // All four figures move, hidden ones too, so whichever is shown next stands on the stage. The
  // step is 35 per notice, whatever score it carries.
  C_BaseWnd* windows[] = {&m_aAnim[0], &m_aAnim[1], &m_aAnim[2], &m_aAnim[3], &m_Stage, &m_BarFrame, &m_TimeBar};
  for (C_BaseWnd* w : windows) w->MoveTo(w->GetX(), w->GetY() - kClimb, TRUE);
}

void WenDaJoinerView::ShowTime(Subject*, int elapsed) {
  m_BarFrame.Show(TRUE);
  m_TimeBar.Show(TRUE);
  // 0 gives 1.0 and 3000 about 0.5; 6000 gives about -0.0002, which the next line raises to 0.
  const float fraction = 1.0f - static_cast<float>(elapsed) * kJoinerBarFactor;
  m_TimeBar.SetPos(fraction < 0 ? 0.0f : fraction);
}

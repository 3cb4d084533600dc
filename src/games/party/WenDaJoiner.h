// The quiz's contestants: WenDaJoiner holds a score, the flag that it may still
// answer the current question and an answer timer that runs out after 6000 ms; it
// tells its observers of score changes, of the timer's progress and of the timer's
// stop. WenDaJoinerView shows one as animations on a stage that climbs 35 pixels
// for every point, with a time bar for the running timer.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "ui/KXTimer.h"
#include "ui/ProcessCtrl.h"
#include "ui/Subject.h"

class WenDaJoiner : public RegisterSubject {
 public:
  static constexpr unsigned kTickMs = 500;
  static constexpr int kAnswerMs = 6000;

  WenDaJoiner();
  ~WenDaJoiner() override = default;

  void Update(unsigned elapsedMs) { m_Timer.Update(elapsedMs); }
  int GetScore() const { return m_nScore; }
  void AddPoint();
  void SetScore(int n);
  void SetActive(bool active) { m_bActive = active; }
  bool IsActive() const { return m_bActive; }
  void StartTimer();
  // Notifies the timer-stopped observers even when the timer was not running.
  void StopTimer();
  int Tick(unsigned intervals, unsigned total);
  void Init(int a, int b, int c);
  int GetInitValue() const { return m_anInit[1]; }
  int GetElapsed() const { return m_nElapsed; }
  bool IsTimerRunning() const { return m_Timer.IsEnabled(); }

  ObserverList& ScoreObservers() { return m_Observers; }
  ObserverList& ProgressObservers() { return m_Progress; }
  ObserverList& StoppedObservers() { return m_Stopped; }

 private:
  ObserverList m_Progress;
  ObserverList m_Stopped;
  KX::Timer m_Timer;
  int m_nElapsed = 0;
  bool m_bActive = false;
  int m_nScore = 0;
  int m_anInit[3] = {};
};

class WenDaJoinerView : public C_DXDialog {
 public:
  static constexpr int kClimb = 35;

  WenDaJoinerView() = default;
  ~WenDaJoinerView() override = default;
  using C_DXDialog::Create;

  // character: 0 the player's figures, 4 the computer's. Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, int character);
  void Bind(WenDaJoiner* joiner);

  void ShowWait() { PlayAnimation(&m_aAnim[ANIM_WAIT], -1); }
  void ShowRight() { PlayAnimation(&m_aAnim[ANIM_RIGHT], 1); }
  void ShowWrong() { PlayAnimation(&m_aAnim[ANIM_WRONG], 1); }
  void ShowWin() { PlayAnimation(&m_aAnim[ANIM_WIN], 1); }
  void ShowLose() { ShowWrong(); }
  // mode: below 0 looping, 1 once, else looping that many times. The animation
  // playing already goes on undisturbed.
  void PlayAnimation(C_DXTGA* anim, int mode);

  void Climb(Subject* subject, int score);
  void ShowTime(Subject* subject, int elapsed);
  void OnTimerStopped(Subject*, int) {}

  enum { ANIM_WAIT, ANIM_RIGHT, ANIM_WRONG, ANIM_WIN, ANIM_COUNT };
  C_DXTGA& GetAnimation(int i) { return m_aAnim[i]; }
  C_DXTGA* GetCurrent() const { return m_pCurrent; }
  C_DXTGA& GetStage() { return m_Stage; }
  C_DXBitmap& GetBarFrame() { return m_BarFrame; }
  CProcessCtrl& GetTimeBar() { return m_TimeBar; }

 private:
  C_DXTGA m_aAnim[ANIM_COUNT];
  C_DXTGA* m_pCurrent = nullptr;
  WenDaJoiner* m_pJoiner = nullptr;
  C_DXTGA m_Stage;
  C_DXBitmap m_BarFrame;
  CProcessCtrl m_TimeBar;
};

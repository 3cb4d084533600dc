// CHitMouseGame: whack-a-mole with water balls. Characters of four types pop up
// from six holes, at most three at a time; a thrower at the bottom takes one of
// three poses by the mouse's x and throws a ball at the clicked point, which flies
// there in steps and strikes the character standing in the hole it lands in (the
// third type costs points). A title waits for a click, a countdown of 3, 2, 1 and
// go follows, then a clock counts down from 30; at its end the plain end screen
// adds the score to charm and a tenth of it to the badges. Escape ends the run at
// once and changes nothing. No screen opens it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXTimer.h"
#include "ui/UIDialog.h"

class CHitMouseGame : public CDXDialog {
 public:
  static constexpr int kCharacters = 8;
  static constexpr int kHoles = 6;
  static constexpr int kSlots = 10;  // shots and balls
  static constexpr int kMaxActive = 3;
  static constexpr int kPoses = 3;  // left, middle, right
  enum { TIMER_SPAWN = 30, TIMER_CLOCK = 31 };
  static constexpr int kSpawnStartMs = 500, kSpawnMinMs = 200, kSpawnStepMs = 25;
  static constexpr int kShotMs = 200;
  static constexpr int kBallStepMs = 50;
  static constexpr int kRemarkMs = 4000;
  static constexpr int kThrowLimitY = 440;  // clicks from here down throw nothing
  static constexpr POINT kBallStart{396, 396};
  static constexpr POINT kAim{47, 53};  // a ball aims this far up and left of the click

  struct Character {
    C_DXFlic anim;
    C_DXFlic hit;
    int hole = 0;  // 1 to 6, 0 none
    int active = 0;
    int struck = 0;
  };
  struct Shot {
    int pending = 0;
    POINT target{0, 0};
    int hole = 0;
    C_DXTimer timer;
  };
  struct Ball {
    int hole = 0;
    int active = 0;
    int landed = 0;
    POINT target{0, 0};
    C_DXFlic flight;
    C_DXFlic splash;
    C_DXFlic emptySplash;
    int accum = 0;  // ms toward the next step
    int hitCheck = 0;
    int justLanded = 0;
    int splashFlag = 0;  // 1 the splash, 0 the empty-hole splash
  };
  // A score pop-up fading out over its time.
  struct remark {
    std::unique_ptr<C_DXBitmap> picture;
    int left = 0;  // ms
  };

  CHitMouseGame();
  ~CHitMouseGame() override;
  // 0 when a sign picture of the score pop-ups does not load.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  void OnTimer(UINT* pTimerID) override;
  int DoModal() override { return CDXDialog::DoModal(); }
  virtual BOOL SetPosition(int x, int y) {
    CDXDialog::MoveTo(x, y, TRUE);
    return 1;
  }

  // The hole (1 to 6) whose click rectangle holds the point, 0 for none.
  static int HoleAt(POINT p);
  static POINT HolePlace(int hole);
  // The next point of a ball's flight from `from` toward `to`.
  static POINT NextPoint(POINT from, POINT to);
  // The score change of a struck character of type 0 to 3.
  static int TypeScore(int character);

  void Spawn();
  void TickClock();
  void LaunchShot(int shot);
  // Adds to the two-digit score (never below 0, never above 99) with a pop-up.
  void ChangeScore(int delta, POINT at);
  int Score() const { return 10 * m_nScoreTens + m_nScoreOnes; }
  int Clock() const { return 10 * m_nClockTens + m_nClockOnes; }
  // The countdown number that shows (3, 2, 1), 0 for go, -1 outside the countdown.
  int CountdownShown() const;

  C_DXBitmap m_bmpField;
  C_DXBitmap m_bmpFront;
  C_DXBitmap m_bmpTitle;
  C_DXBitmap m_abmpCount[3];  // "1", "2", "3"
  C_DXFlic m_flicGo;
  C_DXBitmap m_abmpSide[2];
  C_DXBitmap m_abmpClockDigit[2][10];  // tens, ones
  C_DXBitmap m_abmpScoreDigit[2][10];
  C_DXFlic m_aflicPose[kPoses];
  Character m_aCharacter[kCharacters];
  Shot m_aShot[kSlots];
  Ball m_aBall[kSlots];
  int m_bTitle = 1;
  int m_bCountdown = 0;
  int m_nPhase = 0;  // 0 to 3: "3", "2", "1", go
  int m_nCountFrames = 0;
  int m_bPlaying = 0;
  int m_bGameOver = 0;
  int m_nClockTens = 0, m_nClockOnes = 0;
  int m_nScoreTens = 0, m_nScoreOnes = 0;
  int m_nActive = 0;
  int m_nSpawnMs = kSpawnStartMs;
  int m_nPose = -1;  // the selected pose, none before the mouse first moves
  C_DXTimer m_ClockTimer;
  C_DXTimer m_SpawnTimer;
  std::vector<remark> m_aRemarks;

 private:
  void Countdown(int* pElapsedMs);
  void Play(int* pElapsedMs);
  void FlightStep(Ball& ball, int* pElapsedMs);
  void Landing(Ball& ball, int* pElapsedMs);
  bool HitTest(Ball& ball);
  void HandleCharacter(Character& c, int* pElapsedMs);
  void EndOfGame();
  bool AnyPosePlaying();
  void LoadFlic(C_DXFlic& flic, const std::string& file, int x, int y);
};

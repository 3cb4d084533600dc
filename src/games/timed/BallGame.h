// CBallGame: a duel of a pig (left, the player: Space) and a bear (right: keypad
// Enter for a second player, or the computer). Each side's power meter climbs 0 to
// 10 and wraps, ticking faster the higher it is; firing blows half the power
// (the computer bear: once or twice the power) into the ball above the other side,
// and the first to blow the opponent's ball to its last frame bursts it and wins.
// A title waits for a click, a countdown of 3, 2, 1 and go follows, and the plain
// end screen shows the result; only the one-player game (Create with id 0) gives a
// won game's stamina and badges. No screen opens it.
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXTimer.h"
#include "platform/KeyCodes.h"
#include "ui/UIDialog.h"

class CBallGame : public CDXDialog {
 public:
  enum { PIG = 0, BEAR = 1 };
  enum { RESULT_NONE = 0, RESULT_PIG = 1, RESULT_BEAR = 2 };
  enum { TIMER_PIG = 33, TIMER_BEAR = 34 };
  static constexpr int kMaxPower = 10;
  static constexpr int kCountFrames = 10;  // the counter's last value: each number shows 11 updates
  static constexpr UINT kPigKey = DIK_SPACE, kBearKey = DIK_NUMPADENTER;

  CBallGame();
  ~CBallGame() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  void OnTimer(UINT* pTimerID) override;
  virtual BOOL SetPosition(int x, int y) { return MoveTo(x, y, TRUE); }

  // A meter tick of a side: its power one up (after 10 back to 0) and its timer
  // set to 20 x (11 - power) ms; the computer bear may fire.
  void TickMeter(int side);
  // A side fires with its power into the ball above the other side.
  void Fire(int side);

  // The countdown number that shows (3, 2, 1), 0 for go, -1 outside the countdown.
  int CountdownShown() const;

  C_DXBitmap m_bmpTitle;
  C_DXBitmap m_bmpTitleOverlay;
  C_DXBitmap m_abmpCount[3];  // "1", "2", "3"
  C_DXFlic m_flicGo;
  C_DXBitmap m_bmpArena;
  C_DXBitmap m_abmpStanding[2];
  C_DXBitmap m_abmpPower[2][kMaxPower + 1];
  C_DXFlic m_aflicFiring[2];
  C_DXFlic m_aflicBall[2];  // by the side that fills it: the right ball (pig), the left ball (bear)
  C_DXBitmap m_abmpLost[2];
  C_DXFlic m_aflicBurst[2];  // on the ball's side: by the side that fills it, as the balls
  C_DXFlic m_aflicWon[2];
  C_DXBitmap m_bmpMark;
  C_DXBitmap m_abmpDigits[2][10];  // loaded and never shown
  C_DXBitmap m_bmpWin;
  C_DXBitmap m_bmpLose;

  int m_bTitle = 1;
  int m_bCountdown = 0;
  int m_abPhase[4] = {};  // 3, 2, 1, go
  int m_nCountFrames = 0;
  int m_bPlaying = 0;
  int m_anPower[2] = {};
  int m_anBall[2] = {};  // the frame of each ball, by the side that fills it
  int m_abFiring[2] = {};
  int m_bGameOver = 0;
  int m_nResult = RESULT_NONE;
  int m_bEndShown = 0;
  int m_bClosed = 0;
  int m_bOnePlayer = 0;
  C_DXTimer m_aMeter[2];
  unsigned m_anInterval[2] = {220, 220};

 private:
  void Countdown(int* pElapsedMs);
  void Play(int* pElapsedMs);
  void End(int* pElapsedMs);
  void ShowEnd();
  void LoadFlic(C_DXFlic& flic, const std::string& file, int x, int y);
};

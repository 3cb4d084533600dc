// CGame_kiss: the three-round kiss game (game 1 of the game square). In each round
// of 15 seconds the player raises a level from 6 to above 13 by pressing the left
// and right arrows by turns, while the level falls by itself, the faster the higher
// it is. A round is won above 13 and lost below 0 or at the end of its time; two
// won rounds of three win the game. The end screen gives badges and stamina by the
// rounds won, or a small consolation.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "games/timed/SGameBase.h"

class CGame_kiss : public CSGameBase {
 public:
  // Sprite ids.
  enum : int {
    ID_FACE = 1,
    ID_ROUND_LOST = 2,
    ID_ROUND_WON = 3,
    ID_ROUND_START = 4,
    ID_HEART = 5,
    ID_POWER = 6,
    ID_ROUND_END = 11,
    ID_SMALL_WIN = 12,
    ID_WON_ROUNDS = 13
  };
  static constexpr int kRounds = 3;
  static constexpr int kRoundMs = 15000;
  static constexpr int kStartLevel = 6, kTopLevel = 13;
  static constexpr int kFaces = 14;
  static constexpr int kCountdownPictures = 5;
  static constexpr int kPlayMs = 120000;

  CGame_kiss();
  ~CGame_kiss() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // Without the software cursor.
  int DoModal() override;
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  // The second after a round's end: the next round, or the end after the third.
  void OnCountdownEnd() override;

  // A round's start: counters reset, the round's background, the meter, the face,
  // the heart and the power sign, the won-rounds markers.
  void StartRound();
  // One step of the level: its fall by the time, then the round lost, won or going on.
  void LevelStep(int elapsedMs);
  // The arrow presses of a frame (in the order left, right): a left and a right
  // raise the level by one.
  void TakeArrowPresses(bool left, bool right);
  // The fall of the level is due after this many ms of the decay accumulator.
  int GetDecayThreshold() const { return m_nDecayInterval - m_nLevel * m_nDecayFactor; }
  // The face of a level (13 shows face 0, 0 face 13) as sprite 1.
  void AddFace(int level);
  void DrawMeter();
  void DrawCountdown();
  void DrawWonRounds();

  C_DXFlic m_flicRoundLost;
  C_DXFlic m_flicRoundWon;
  C_DXFlic m_flicRoundStart;
  C_DXFlic m_flicHeart;
  C_DXFlic m_flicPower;
  BOOL m_bLeftPressed = 0, m_bRightPressed = 0;
  BOOL m_bActive = 1;  // the arrows count
  int m_nLevel = 7, m_nShownLevel = 7;
  int m_nDecayAccum = 0;
  int m_nDecayInterval = 180;
  int m_nDecayFactor = 1;
  int m_nChangeMarker = 0;  // +3 after a rise, -3 after a fall, worked down by the meter
  int m_nInputAccum = 0;
  C_DXBitmap m_bmpMeter;
  C_DXBitmap m_bmpMeterClean;
  C_DXBitmap m_bmpUnit;
  C_DXBitmap m_abmpFace[kFaces];
  C_DXBitmap m_bmpRoundLost;
  C_DXBitmap m_bmpRoundWon;
  C_DXBitmap m_bmpPower;
  C_DXBitmap m_abmpCountdown[kCountdownPictures];  // "11.bmp" for 0 up to "55.bmp" for 4
  int m_nRound = 0;
  int m_nRoundLeft = 0;  // ms
  int m_nZoom = 0;
  int m_nLastSecondUpdate = 0, m_nLastSecondDraw = 0;
  C_DXBitmap m_bmpSmallWin;
  C_DXBitmap m_bmpWonStrip;  // four equal pictures for 0 to 3 won rounds, side by side
  int m_nWon = 0;
  BOOL m_bInput = 1;  // the keys are read in this frame
};

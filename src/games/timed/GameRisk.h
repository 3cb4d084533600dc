// C_GameRisk: the 30-second diving game (game 3 of the game square). The player
// steers a diver with the arrow keys (a speed set by a key stays until a step or
// another key changes it; with no key the diver rises 2 pixels a step until the
// field's edge blocks him), catches a bouncing target for 10 points and dodges the
// fish that cross the field: a fish that touches the diver kills him, he sinks, and
// a new diver comes down from the top when he reaches the bottom. The end screen
// turns the score into reputation (one a point) and badges (one per 25 points).
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXTGA.h"
#include "games/timed/SGameBase.h"

class C_GameRisk : public CSGameBase {
 public:
  // Sprite ids besides the fish (0 to 4 by kind).
  enum : int {
    ID_BUBBLE = 100,
    ID_SMALL_BUBBLE = 101,
    ID_TARGET = 200,
    ID_DIVER = 201,
    ID_DYING = 202,
    ID_FLASH = 203
  };
  // Directions of a move test.
  enum : int { MOVE_UP = 1, MOVE_DOWN = 2, MOVE_LEFT = 4, MOVE_RIGHT = 8 };
  static constexpr int kFishKinds = 5;
  static constexpr int kPlayMs = 30000;
  static constexpr int kFishEveryMs = 2000;

  C_GameRisk();
  ~C_GameRisk() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // The cursor shows again.
  void OnEndModal() override;
  // The modal run; the cursor shows again however it ends.
  int DoModal() override;
  // Hides the cursor.
  void OnActivate() override;
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  // Spawns what is missing, rises or stops the diver, catches and kills, removes
  // what left the field and bounces the target off the edges.
  void RunStep() override;
  void DrawTime() override;
  void DrawScore() override;
  BOOL LoadCommonBitmaps() override;
  // As the frame's, with the digits side by side (the game itself never scores so).
  void AddScore(int delta, POINT* at) override;

  // A new play: counters reset, four bubbles, a target and a diver.
  void Start();
  // Whether a move of the diver that way (a direction above, or any other value for
  // where he stands) would take his inner box past the field's edges; without a
  // diver every move is blocked.
  BOOL IsMoveBlocked(int direction);
  // The target bounces off every other sprite but the diver.
  void BounceTarget();
  void SpawnFish();
  void SpawnBubble();
  void SpawnTarget();
  void SpawnFlash();
  void SpawnDiver();
  void SpawnSmallBubble();
  void SpawnDyingDiver();

  C_DXFlic m_flicBubble;
  C_DXTGA m_tgaSmallBubble;
  C_DXTGA m_atgaFish[2 * kFishKinds];  // per kind k: [2k] as stored, [2k+1] mirrored
  C_DXTGA m_atgaDiver[2];              // by facing: 0 right (as stored), 1 left
  C_DXTGA m_tgaTarget;
  C_DXTGA m_tgaFlash;
  C_DXTGA m_atgaDying[2];
  C_DibBmp m_adibBack[4];
  int m_nFishTimer = 0;  // ms
  int m_nBackFrame = 0, m_nBackTimer = 0;
  C_DXBitmap m_bmpGauge;       // the trough shown at (80, 60)
  C_DXBitmap m_bmpGaugeClean;  // the clean trough
  C_DXBitmap m_bmpGaugeBar;
  C_DXBitmap m_bmpScoreLabel;
  BYTE m_bIntroDone = 0;
  C_DXBitmap m_bmpRect;
  C_DXBitmap m_bmpOval;
};

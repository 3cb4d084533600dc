// CSGame_2: the 60-second sea shooting game (game 5 of the game square). Six kinds
// of fish swim across the field from either side; the player aims a crosshair with
// the mouse (it shakes a little every step) and shoots with a left click: every
// living fish under it dies and scores its points (kind 0 costs 4), hits in
// consecutive clicks build a combo shown as a "hit" pop-up, and a click that hits
// nothing costs two seconds. The time left is a shrinking bar. The end screen turns
// the score into badges (one per 50 points) and money (5 a point).
//
// The diving game shares the sea game's read-outs: the digit strips and signs of
// the sea folder, the score label and digits at the top right, and a time gauge
// painted as a clean trough with a fill cut to the time left.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "games/timed/SGameBase.h"

// The frame's digit strips and sign pictures from the sea folder, and the score
// label; 0 when a strip or sign does not load (the label is not needed).
BOOL LoadSeaCommonBitmaps(CSGameBase& game, C_DXBitmap& scoreLabel);
// The score label at (584, 83) and the score from a strip of ten cells side by
// side from (654, 83) on, onto the back buffer.
void DrawSeaScore(CSGameBase& game, C_DXBitmap& scoreLabel);
// The gauge width base + span * time left / length, in floating point, truncated;
// the base alone when the length is not above 0.
int TimeGaugeWidth(int elapsed, int length, int base, int span);
// Paints a gauge onto the shown picture: the clean trough at (0, 0), then the
// fill's left `width` pixels over it.
void PaintTimeGauge(C_DXBitmap& shown, C_DXBitmap& clean, C_DXBitmap& fill, int width);

class CSGame_2 : public CSGameBase {
 public:
  // Sprite ids besides the fish (0 to 5 by kind).
  enum : int { ID_CROSSHAIR = 10, ID_BUBBLES_A = 11, ID_BUBBLES_B = 12 };
  // The crosshair's states.
  enum : int { CROSSHAIR_AIMING = 10, CROSSHAIR_SHOOTING = 11 };
  static constexpr int kFishKinds = 6;
  static constexpr int kMissPenaltyMs = 2000;

  CSGame_2();
  ~CSGame_2() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  // The shot.
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  // The crosshair follows the mouse, and comes back when the mouse is over the field.
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // The cursor shows again and the mouse speed comes back (the sprites stay for
  // the destructor).
  void OnEndModal() override;
  // The modal run; 1. The mouse is given back however the run ends.
  int DoModal() override;
  // The crosshair takes the cursor's place.
  void OnActivate() override;
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  // Sprites that left the field go: fish that crossed it, a crosshair past x 720.
  void RunStep() override;
  void DrawTime() override;
  void DrawScore() override;
  BOOL LoadCommonBitmaps() override;
  // As the frame's, with the pop-up at x 80 at least and digits side by side.
  void AddScore(int delta, POINT* at) override;
  // The combo pop-up: "hit" and the number of hits; the score does not change.
  virtual void AddScoreAt(int hits, POINT* at);

  // A new play: counters reset, the bubbles and the crosshair.
  void StartPlay();
  // One fish from a side, by the random draws.
  void SpawnFish();
  void AddCrosshair();
  // Points of a fish kind (kind 0 costs them).
  static int FishPoints(int kind) { return kind == 0 ? -4 : kind + 2; }

  C_DXFlic m_flicBubblesA;
  C_DXFlic m_flicBubblesB;
  // Per kind k: [4k] swimming as stored, [4k+1] mirrored, [4k+2] dying as stored,
  // [4k+3] mirrored.
  C_DXFlic m_aflicFish[4 * kFishKinds];
  C_DXFlic m_flicCrosshair;
  C_DXFlic m_flicShot;
  int m_nFishTimer = 0;  // steps to the next fish
  C_DibBmp m_adibSea[4];
  int m_nSeaFrame = 0, m_nSeaTimer = 0;
  C_DXBitmap m_bmpTimeBar;       // the bar shown at (80, 60)
  C_DXBitmap m_bmpTimeBarEmpty;  // the clean bar
  C_DXBitmap m_bmpTimeFill;
  int m_nSavedMouseSpeed = 0;
  BYTE m_bIntroDone = 0;
  int m_nComboHits = 0, m_nLastComboHits = 0;
  C_DXBitmap m_bmpHitLabel;
  C_DXBitmap m_bmpHitDigits;
  C_DXBitmap m_bmpScoreLabel;

 private:
  // Makes the cursor visible and restores the mouse speed, once after Create.
  void RestoreMouse();
  bool m_bMouseTaken = false;
};

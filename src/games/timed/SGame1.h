// CSGame_1: the 60-second coin-catching game (game 4 of the game square). A runner
// moves left and right along the bottom of the field by the arrow keys; gold and
// silver coins, strawberries, bombs and hammers appear at the top, wait there and
// fall, and hammers are also thrown in arcs from the sides. Coins and strawberries
// score; a bomb or hammer stuns the runner and leaves a mark, and the third mark
// ends the play. The end screen turns the score into money (10 a point) and badges
// (one per 20 points); money above 800 sets g_bMoneyGameWon for the work
// settlement.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "games/timed/SGameBase.h"

class CSGame_1 : public CSGameBase {
 public:
  // Sprite ids.
  enum : int { ID_GOLD = 1, ID_SILVER = 2, ID_RUNNER = 3, ID_BOMB = 4, ID_STRAWBERRY = 5, ID_HAMMER = 6, ID_BLAST = 7 };
  // The runner's states.
  enum : int { RUNNER_STUNNED = 8, RUNNER_NORMAL = 9, RUNNER_RECOVERING = 10 };
  static constexpr int kMarks = 3;

  CSGame_1();
  ~CSGame_1() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override { CSGameBase::OnLButtonDown(pFlags, pPoint); }
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // Without the software cursor.
  int DoModal() override;
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  void RunStep() override;
  void DrawTime() override;
  void DrawScore() override;

  // A new play: counters, marks and read-outs reset, the runner and one item.
  void StartPlay();
  // One item at the top of the field, by the stage and the random draws.
  void SpawnItem();
  // The first free mark takes the picture index, and the mark panel is repainted.
  void AddMark(int mark);

  // The background stage last shown, kept for the whole program run.
  static int GetShownStage();
  static void SetShownStage(int stage);

  C_DXFlic m_flicGoldCoin;
  C_DXFlic m_flicSilverCoin;
  C_DXFlic m_aflicRun[4];  // by DirectionIndex: left (2) and right (3) only
  C_DXFlic m_aflicSuperRun[4];
  C_DXFlic m_flicBomb;
  C_DXFlic m_flicBlast;
  C_DXFlic m_aflicBlackened[4];
  C_DXFlic m_aflicDizzy[4];
  C_DXFlic m_flicStrawberry;
  C_DXFlic m_flicHammer;
  int m_nRunnerStartX = 660, m_nRunnerY = 360, m_nRunnerMinX = 80, m_nRunnerMaxY = 360;
  int m_nSpawnTimer = 0;
  C_DXBitmap m_abmpMark[2];
  int m_anMarks[kMarks] = {-1, -1, -1};
  C_DXBitmap m_bmpMarkPanel;
  C_DXBitmap m_bmpTimePanel;
  C_DXBitmap m_bmpScorePanel;
  int m_nShownTime = -1;
  int m_nShownScore = -1;

 private:
  void CreateRunner();
  bool IsStunPicture(const C_BaseWnd* picture) const;
  bool IsRunPicture(const C_BaseWnd* picture) const;
  // A bomb or hammer reaching the runner: its sound, the stun animation and the mark.
  void Stun(struct_HSPRITE* runner, C_DXFlic (&stun)[4], const char* sound, int mark);
  // Repaints a read-out panel with the digits of a value.
  void PaintPanel(C_DXBitmap& panel, C_DibBmp& strip, long long value, int x, int dx, int y);
};

// CSGame_3: the 60-second glove and heart game. The player steers a glove with the
// arrow keys through the corridors between square pillars, collecting hearts; up to
// four monsters chase the glove, and touching one ends the play. Eight special
// places hold a big heart that may carry a power: a faster or slower glove, a freeze
// or a stop of the clock for five seconds, a stone that grows and blocks the way,
// or bonus points. The score becomes reputation and badges through the base end
// screen. Its start panel is CS_Game_PrevInter. No screen of the program opens it.
#pragma once

#include <vector>

#include "engine/DXFlic.h"
#include "games/timed/SGameBase.h"

class CSGame_3 : public CSGameBase {
 public:
  // Sprite ids.
  enum : int {
    ID_GLOVE = 1,
    ID_MONSTER = 2,  // to 5
    ID_BIG_HEART = 6,
    ID_SMALL_HEART = 7,
    ID_FAST = 11,
    ID_SLOW = 12,
    ID_FREEZE = 13,
    ID_STONE = 16,
    ID_CLOCK_STOP = 17,
    ID_WORD = 18,
    ID_BONUS = 20,  // 20 to 23: 5, 10, 20 and 30 points
  };
  // The glove's states.
  enum : int { GLOVE_START = 0, GLOVE_SLOW = 1, GLOVE_FROZEN = 3, GLOVE_FAST = 5, GLOVE_QUICK_START = 100 };
  static constexpr int kPowerMs = 5000;
  static constexpr int kQuickStartMs = 500;
  static constexpr int kPillarSize = 34, kPillarStep = 62, kPillarX = 110, kPillarY = 143;
  static constexpr int kAreaLeft = 80, kAreaRight = 606, kAreaTop = 115, kAreaBottom = 453;

  CSGame_3();
  ~CSGame_3() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // Hides the notify window (when there is one) for the run.
  int DoModal() override;
  // The end screen with reputation and badges, then the end of the run. Only the
  // first end of a play does anything.
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  void OnCountdownEnd() override { m_bPaused = 0; }
  void RunStep() override;
  void DrawTime() override;
  void DrawScore() override;

  // The animations of the table; 0 at the first that does not load.
  BOOL LoadAnimations();
  // A new play: places, counters, the glove, the monsters and the hearts.
  void StartPlay();
  // Whether the sprite meets a pillar of its cell (it goes back then) or a grown
  // stone; `monster` widens its box by 10 towards where it moves.
  BOOL IsBlocked(struct_HSPRITE* sprite, bool monster);
  // The monsters' directions and velocities for this step.
  void MoveMonsters();

  C_DXFlic m_aflicHand[4];  // up, down, left, right
  C_DXFlic m_flicFast, m_flicFastWord;
  C_DXFlic m_flicSlow, m_flicSlowWord;
  C_DXFlic m_flicClockStop, m_flicClockStopWord;
  C_DXFlic m_flicFreeze, m_flicFreezeWord;
  C_DXFlic m_flicLoveGrow, m_flicLoveDegrow;
  C_DXFlic m_flicStoneGrow, m_flicStone;
  C_DXFlic m_aflicMonster[4][4];  // monsters 2 to 5; up, down, left, right
  C_DXFlic m_flicBigHeart, m_flicSmallHeart;
  C_DXFlic m_aflicLucky[4];  // 5, 10, 20 and 30 points
  int m_nMonsterSpeed = 3;
  int m_nGloveSpeed = 3;
  BOOL m_bFrozen = 0;
  int m_nBigHearts = 0, m_nSmallHearts = 0;
  // The hearts placed in a play; catching them all wins.
  int m_nHeartsTarget = 0, m_nHeartsCaught = 0;
  std::vector<POINT> m_aptHeart, m_aptSpecial, m_aptCorner;
  POINT m_ptStart{331, 302};

 private:
  // Pushes a sprite out of the pillars of its cell and keeps it in the play area.
  void KeepOutOfPillars(struct_HSPRITE* sprite);
  // The item starts growing into a stone.
  void GrowStone(struct_HSPRITE* stone);
  // A power item touched: its animation, its word and its effect.
  void TakePower(struct_HSPRITE* item, struct_HSPRITE* glove);
  // Whether the item still shows the big heart.
  bool ShowsHeart(const struct_HSPRITE* item) const;
  // The glove's animation for a direction bit.
  C_DXFlic* HandFor(int direction) { return &m_aflicHand[DirectionIndex(direction)]; }

  // Set by the first end of a play: the rest of that update does nothing.
  bool m_bEnded = false;
};

// CGame_Love: the maze chase game (game 0 of the game square), 224 seconds on the
// timed-game frame. The player walks with the arrow keys through one of three
// built-in mazes of 16-pixel cells; four boxes hold four girls, and walking into a
// box makes its girl follow the player in a chain. Two or three monsters hunt the
// player along the corridors; a star makes the player powered for 8 seconds, and a
// powered player knocks monsters away instead of being caught. Small stars are
// collected for the reward. With all four girls following, the exit in the right
// wall opens and walking into it wins; a monster touching the unpowered player
// ends the play as lost, one touching a following girl puts her back into a box.
//
// The girls and monsters find their way with CPathFinder (GameLoveChase.cpp); the
// rules of each step are in GameLoveRules.cpp. CLoveGameEnd shows the result.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXTGA.h"
#include "games/timed/EndGame.h"
#include "games/timed/SGameBase.h"

class C_DXSoundBuffer;

class CGame_Love : public CSGameBase {
 public:
  // A maze cell: its top-left corner on the screen, its column and row.
  struct Posi {
    int x = 0, y = 0;
    int nColumn = 0, nRow = 0;
  };

  // Sprite ids.
  enum : int {
    ID_STAR = 4,
    ID_BOX = 5,
    ID_PLAYER = 6,
    ID_GIRL = 40,     // to 43
    ID_MONSTER = 44,  // to 46
    ID_OPEN_BOX = 48,
    ID_CAUGHT = 49,
    ID_POWER_UP = 50,
    ID_EXIT_BAR1 = 51,
    ID_EXIT_BAR2 = 52,
    ID_EXIT = 53,
    ID_TIME_BAR = 60,
    ID_TIME_BAR_LIVE = 61,
    ID_SMALL_STAR = 1000,
    ID_BUBBLE = 1100,  // to 1103
    ID_PLAYER_SHADOW = 1206,
    ID_GIRL_SHADOW = 1240,     // to 1243
    ID_MONSTER_SHADOW = 1244,  // to 1246
    ID_KNOCKED = 1344,         // to 1346
    ID_RETURN_LIGHT = 1444,    // to 1446
  };
  // The player's states.
  enum : int { PLAYER_WALKING = 4, PLAYER_POWERED = 1001, PLAYER_POWER_ENDED = 1002 };
  // Result codes of the modal run.
  enum : int { CODE_TIME_OUT = 2, CODE_WON = 3, CODE_LOST = 4 };

  static constexpr int kColumns = 40, kRows = 31, kCell = 16;
  static constexpr int kMovers = 7;  // ids 40 to 46
  static constexpr int kLength = 224000;
  static constexpr int kPowerMs = 8000;
  static constexpr POINT kExitCell{704, 316};

  CGame_Love();
  ~CGame_Love() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  // The game ignores the mouse buttons and commands.
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  // Without the software cursor; 2 time out, 3 won, 4 lost or given up.
  int DoModal() override;
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  void OnCountdownEnd() override;
  void RunStep() override;
  // No time or score read-out.
  void DrawTime() override {}
  void DrawScore() override {}
  // The game's digit strip and the frame's sign pictures; 0 when one fails.
  BOOL LoadCommonBitmaps() override;

  // The layout of a map (2 and 3; any other value 1), its places and the cell lists.
  void BuildMaze(int map);
  // The pictures, animations and sounds of the play, unchecked (a missing one does
  // not show).
  void LoadPictures();
  // Places everything for a play.
  void StartPlay();
  // A mover's animation for a direction (1 up, 2 down, 4 left, 8 right; any other
  // value counts as up): the player, girls 40 to 43, monsters 44 to 46; else none.
  C_ImageList* GetAnimation(int id, int direction);

  static bool IsGirl(int id) { return id >= ID_GIRL && id < ID_GIRL + 4; }
  static bool IsMonster(int id) { return id >= ID_MONSTER && id < ID_MONSTER + 3; }
  // The velocity of `pixels` a step in a direction, the horizontal bits first;
  // false (and 0) without a direction bit.
  static bool DirectionVelocity(int direction, int pixels, LONG* vx, LONG* vy);
  // Feet boxes: the player's and girls', the monsters', and the one of the
  // sprite's kind.
  static RECT PlayerFeet(const struct_HSPRITE* sprite);
  static RECT MonsterFeet(const struct_HSPRITE* sprite);
  static RECT FeetOf(const struct_HSPRITE* sprite);

  // Probes of a mover.
  // Whether its feet box (the monster's for 44 to 46) meets a blocked cell; a
  // missing sprite counts as a hit.
  BOOL OverlapsBlocked(struct_HSPRITE* sprite);
  // Whether it meets a wall 5 pixels ahead in the direction.
  BOOL HitsWall(struct_HSPRITE* sprite, int direction);
  // Whether its feet 16 pixels ahead meet another following girl's.
  BOOL TouchesGirl(struct_HSPRITE* sprite, int direction);
  // A test 16 pixels ahead (with no direction: a step of its own velocity).
  using Probe = BOOL (CGame_Love::*)(struct_HSPRITE*);
  BOOL ProbeMove(struct_HSPRITE* sprite, int direction, Probe test);
  // Whether its feet meet a closed exit bar (grown by 5); 0 when no bar stands.
  BOOL TouchesExitBars(struct_HSPRITE* sprite);

  void UpdateTimeBar();
  void DrawCounters();

  // Steering (GameLoveChase.cpp).
  // The column and row of the cell under a mover's feet; outside the maze the
  // feet point itself; (0, 0) for other sprites.
  POINT CellOf(struct_HSPRITE* sprite);
  // Makes the path from the mover's cell towards the target's its current path; the
  // path's length, 0 for none. Only for movers 40 to 46.
  int RequestPath(struct_HSPRITE* target, struct_HSPRITE* mover);
  // Gives the mover its velocity for the first step of its path.
  void FollowPath(struct_HSPRITE* mover, int speed);
  void FollowChain();
  void ChaseMonsters();
  void SeparateMonsters();
  const std::vector<POINT>& GetPath(int id) const { return m_apPaths[id - ID_GIRL]; }

  // Rules (GameLoveRules.cpp).
  // A girl joins the chain next to the last member; 1 when she was placed.
  BOOL AddFollower(struct_HSPRITE* box, int direction, int girl);
  void SortMovers();
  void UpdateExit();
  void PlaceShadows();

  // Pictures.
  C_DXFlic m_aflicGirl[4][4];  // girl 0 to 3; up, down, left, right
  C_DXFlic m_flicBox;
  C_DXFlic m_flicSmallStar;
  C_DXFlic m_flicStar;
  C_DXFlic m_aflicMonster[3][4];  // monster 0 to 2; up, down, left, right
  C_DXFlic m_aflicWalk[4];
  C_DXFlic m_aflicPowered[4];
  C_DXFlic m_flicBubble;
  C_DXBitmap m_bmpShadow;
  C_DXTGA m_tgaOpenBox;
  C_DXFlic m_flicCaught;
  C_DXFlic m_flicPowerUp;
  C_DXTGA m_tgaReturn;

  // The maze and its places (cell points: top-left corners of cells).
  std::vector<POINT> m_aptBlocked;
  std::vector<POINT> m_aptItems;
  std::vector<POINT> m_aptPlayerStarts;
  std::vector<POINT> m_aptMonsterStarts;
  std::vector<POINT> m_aptCorridor;
  std::vector<POINT> m_aptExit;
  std::vector<POINT> m_aptOccupied;
  int m_nPlayerSpeed = 4;
  int m_nGirlSpeed = 5;
  int m_nMonsterSpeed = 3;
  int m_nFollowers = 0;
  std::vector<Posi> m_aCells;             // column by column
  std::vector<POINT> m_apPaths[kMovers];  // (column, row) cells, entry 0 the mover's own
  int m_anPathLength[kMovers] = {};
  int m_anGrid[kRows * kColumns] = {};  // column + 40 × row: 1 blocked, 0 corridor
  C_DXBitmap m_bmpTimeBar;
  C_DXFlic m_flicTimeBar;
  int m_nStars = 0;
  int m_nSmallStars = 0;
  std::vector<int> m_anChain;           // following girls' ids, first follower first
  std::vector<POINT> m_aptOpenedBoxes;  // oldest first
  BOOL m_bCaught = 0;
  int m_nGirls = 0;
  C_DXFlic m_flicExit;
  C_DXBitmap m_bmpExitBar2;
  C_DXBitmap m_bmpExitBar1;
  int m_nMap = 0;
  BYTE m_bShowCounters = 0;
  BYTE m_bTimeBarLive = 0;
  POINT m_aptFlee[3] = {};  // (column, row) each monster runs to while the player is powered
  std::unique_ptr<C_DXSoundBuffer> m_pHelpVoice;

 private:
  // A trial step of a mover with a velocity between saving and restoring its state.
  BOOL TryStep(struct_HSPRITE* sprite, LONG vx, LONG vy, Probe test);
  // Whether a mover's feet meet another following girl's.
  BOOL FeetMeetGirl(struct_HSPRITE* sprite);
  // Whether the feet box of a mover lies in the maze, and then its cell.
  bool CellInMaze(struct_HSPRITE* sprite, POINT* cell);
  // The rules' parts.
  void Catch();
  void TakeStar(struct_HSPRITE* star);
  void OpenBox(struct_HSPRITE* box);
  void ReturnLight(struct_HSPRITE* knocked);
  void MonstersMeetGirls(bool powered);
  void TakeGirlBack(struct_HSPRITE* girl);
  void KnockAway(struct_HSPRITE* monster, int direction);
  // Removes a sprite while the step's scan runs, keeping the scan's place.
  void RemoveInScan(struct_HSPRITE* sprite);
  // Replaces a sprite by a copy at the end of the list.
  struct_HSPRITE* MoveToEnd(struct_HSPRITE* sprite, bool keepDelay);

  std::vector<int> m_anRemoveAfterScan;  // ids removed at the end of the step
  int m_nScanIndex = -1;                 // the record the step's scan looks at
  bool m_bScanRemovedCurrent = false;
};

// The maze game's result screen: its own pictures from "Data\event\SGame\game_love".
class CLoveGameEnd : public CEndGame {
 public:
  void NextStep() override;
};

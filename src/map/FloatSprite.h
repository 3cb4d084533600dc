// CFloatSprite: a piece that moves over a map: the player's piece on the board and
// in the square maps, and the pieces of persons in the square maps. On the board it
// walks the path graph square by square after a throw of the die, asks the player
// for the way at forks, reports the squares it passes and stops on, follows the
// squares' jump links and plays a change effect when it appears or is teleported; in
// the square maps it walks to a clicked point along a searched path. Its looks,
// drawing, placing and depth order are in FloatSpriteLook.cpp.
#pragma once

#include <memory>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXPlayer.h"
#include "engine/DXSound.h"
#include "map/Locus.h"
#include "map/MapItem.h"
#include "map/PathGraph.h"
#include "map/PathSearch.h"
#include "map/Sprite.h"

class C_Map;
class CFloatSpirit;
class CMainNpcData;
class CNpcData;
class CGrid;

// The piece's reports, direct calls of a window procedure.
enum : UINT {
  MSG_BOARD_PASSED = 1534,   // to the top screen: wParam the kind's chip id, lParam the CGrid
  MSG_BOARD_ARRIVED = 1535,  // to the top screen: wParam the square id (+0x10000 after a teleport)
  MSG_BOARD_JUMPED = 1536,   // to the top screen: a teleport ended where it started
  MSG_BOARD_STEPS = 2534,    // to the main board: wParam the steps left
};

// Square-map directions (CalcDirection8): 4 up-left, 5 up-right, 6 left, 7 right,
// 8 down-left, 9 down-right, 10 up, 11 down.
enum : int { DIR8_UPLEFT = 4, DIR8_UPRIGHT, DIR8_LEFT, DIR8_RIGHT, DIR8_DOWNLEFT, DIR8_DOWNRIGHT, DIR8_UP, DIR8_DOWN };

// Move modes.
enum : int {
  MOVE_STAND = 0,
  MOVE_BOARD = 1,      // walking the path graph
  MOVE_TO_ITEM = 2,    // jumping to an item
  MOVE_TO_NODE = 3,    // jumping to a node
  MOVE_AT_ITEM = 4,    // waiting to jump on from an item
  MOVE_PATH = 5,       // walking a searched path in a square map
};

// Jump phases.
enum : int { JUMP_TAKEOFF = 0, JUMP_AIR = 1, JUMP_LANDING = 2, JUMP_NONE = 3 };

// Called when a square-map walk ends, with the argument given to WalkTo.
using PFN_ARRIVED = void (*)(void* arg);

class CFloatSprite : public CSprite {
 public:
  static constexpr int LOOK_GROUPS = 4;  // normal standing, normal walking, mirrored standing, mirrored walking
  static constexpr int LOOKS = 7;        // board up, board down, up-left, down-left, left, up, down
  static constexpr int HOP_STEPS = 60;

  CFloatSprite();
  ~CFloatSprite() override;

  // ---- Movement (FloatSprite.cpp)
  // Starts a board walk of n squares from the current node.
  void Run(int steps, C_Map* map);
  // One move step; the board map makes one every 25 ms of frame time.
  void MoveStep(int* pMs, C_Map* map);
  // Starts a teleport to a node; the change effect calls it again with null.
  void JumpToGrid(QUARTERTREE* target, C_Map* map);
  // Puts the piece on a random square of the type; a message box when there is none.
  void JumpToGridType(int type, C_Map* map);
  void SetCurrentGrid(QUARTERTREE* node, C_Map* map);
  // Walks a square map to the cell of a screen point along a searched path.
  void WalkTo(POINT* p, C_Map* map, PFN_ARRIVED callback, void* arg);
  void Stop(C_Map* map);
  void SetDirection(int dir, C_Map* map);
  void FaceTo(C_Map* map, int x, int y);
  void TurnBack(C_Map* map);
  void Reset(int dir);
  // The square screens borrow the piece and give it back.
  void SaveBoardState();
  void RestoreBoardState();
  void JumpToItem(ZRSprite* item);
  void JumpToNode(QUARTERTREE* node);

  // ---- Looks, placing and drawing (FloatSpriteLook.cpp)
  // Shows the piece on a map with the change effect; 0 for no character.
  int Appear(CMainNpcData* character, C_Map* map);
  void LoadLook(CMainNpcData* character);
  void LoadWorkLook(int index);
  int ChangeWorkLook(int index, C_Map* map);
  // A person's piece in a square map: its two standing pictures.
  int LoadNpcLook(CNpcData* character, int dir);
  void AttachSpirit(CFloatSpirit* spirit);
  // The look change: 0 → 6 (start), 6 → 7 (the middle: the new look), 7 → 0.
  int ChangeLookStep(CMainNpcData* character, C_Map* map);
  // The animation and shadow of the direction and movement.
  void UpdateLook(C_Map* map);

  void BindItem(ZRSprite* item) override;
  void PlaceItem(ZRSprite& item, C_Map* map) override;
  void DrawItem(ZRSprite& item) override;
  void DrawItemTo(ZRSprite& item, LPDIRECTDRAWSURFACE7 surface) override;
  int UpdateItem(int ms) override;
  BOOL IsBehind(const ZRSprite& a, CSprite& s, const ZRSprite& b) override;
  BOOL HitTestItem(POINT point, C_Map* map, const ZRSprite& item) override;
  BOOL IsMovingPiece() const override { return TRUE; }
  SIZE GetAnimSize() override;

  // The item's map position (its foot point), (0, 0) without an item.
  POINT ItemPos() const;
  C_DXPlayer* GetCurrentAnim() const { return m_pCurAnim; }
  C_DXPlayer& LookAnim(int group, int look) { return m_aLookAnim[group * LOOKS + look]; }
  C_DXPlayer& JumpAnim(int phase, int slot) { return m_aJumpAnim[phase * 4 + slot]; }
  C_DXBitmap& Shadow() { return m_Shadow; }
  C_DXSoundBuffer* GetStepSound() const { return m_pStepSound.get(); }

  SHORT m_nIdleCount = 0;
  int m_nNpcIndex = -1;
  CFloatSpirit* m_pSpirit = nullptr;
  CFloatSpirit* m_pSavedSpirit = nullptr;
  ZRSprite* m_pItem = nullptr;
  ZRSprite* m_pSavedItem = nullptr;
  SHORT m_nPrevDir = 0;
  int m_nMoveMode = MOVE_STAND;
  PFN_ARRIVED m_pfnArrived = nullptr;
  void* m_nArrivedArg = nullptr;
  POINT m_ptTarget{0, 0};
  int m_nStepsLeft = 0;
  QUARTERTREE* m_qtCurGrid = nullptr;
  ZRSprite* m_pJumpItem = nullptr;
  PS_AStar m_PathSearch;
  std::vector<POINT> m_aPath;  // cells, the goal first
  int m_nPathIndex = 0;
  int m_nHopStep = 0;
  C_LineLocus m_LineLocus;
  C_ParabolaLocus m_JumpLocus;
  int m_nJumpPhase = JUMP_NONE;
  C_DXPlayer m_aJumpAnim[12];  // 3 phases × up-left, down-left, up-right, down-right
  C_DXPlayer m_aLookAnim[LOOK_GROUPS * LOOKS];
  C_DXPlayer* m_pCurAnim = nullptr;
  C_DXBitmap m_Shadow;
  int m_bMirrored = 0;
  int m_nDir = 0;
  int m_nSavedDir = 0;
  int m_nEffectState = 0;  // 0 none; 1 to 5 teleport and appearing; 6, 7 look change
  int m_bHideInEffect = 0;
  std::unique_ptr<C_DXSoundBuffer> m_pStepSound;
  std::unique_ptr<C_DXSoundBuffer> m_pJumpSound;
  int m_bArrivePending = 0;

 private:
  // Walk steps.
  void BoardStep(C_Map* map);
  void HopEnd(C_Map* map);
  void ReachSquare(C_Map* map);
  void LeaveSquare(C_Map* map);
  void StopOnSquare(C_Map* map);
  void EndWalk(C_Map* map);
  void ReportPassing(CGrid* kind);
  // The report of a square passed with steps left (and the crossing skill's pop-up).
  void ReportSquarePassed();
  void ReportArrival(C_Map* map);
  void JumpStep(C_Map* map);
  void LandOnNode(C_Map* map);
  void PathStep(C_Map* map);
  void FinishPath(C_Map* map);
  // Moves the item (and the spirit following it) to a map point; with bScroll the
  // view follows by the same offset.
  void MoveItemTo(POINT p, C_Map* map, BOOL bScroll);
  void ScrollWith(POINT offset, C_Map* map);
  BOOL EffectStep(C_Map* map);
  BOOL JumpPhaseStep();
  void StartEffect();
  // An effect of the piece begins in a state: the piece is busy, the change
  // effect and its sound start again.
  void BeginEffect(int state);
  void PlayStepSound(const char* file, BOOL bLoop);
  void StartJumpTarget(POINT to);
  // The square link of the current node, null when none.
  const ZRLink* CurrentLink() const;
  CGrid* CurrentKind() const;
  C_DXPlayer* SelectLook(int* shadowClip);
};

// Globals of the walk.
extern int g_bPieceBusy;        // the player's piece walks, jumps or plays its change effect
extern int g_bPieceReporting;   // a square report is being delivered
extern QUARTERTREE* g_pJumpTargetNode;
extern CMainNpcData* g_pPendingLookNpc;
extern BYTE g_bBonusWalkTurn;
// The room-map item that the last click hit; it shows its second pictures when the
// piece arrives.
extern ZRSprite* g_pClickedItem;

// The way to go on from a node: the links that do not lead back (all of them for
// dir -1); the player chooses among two or more on the board, else one is drawn.
int ChooseForkDirection(QUARTERTREE* node, int dir);
int CalcDirection8(POINT from, POINT to);
POINT PointOffset(POINT p, int dx, int dy);
int BoardDirToDir8(int facing);
// An 8-direction code folded to a board direction (4, 6, 10: 0; 5, 7: 1; 8, 11: 2; 9: 3).
int FoldDir8(int dir8);

// A map item or a map's path graph is going away: no piece keeps pointing at it.
void ForgetMapItem(const ZRSprite* item);
void ForgetMapNodes(const std::vector<std::unique_ptr<QUARTERTREE>>& nodes);

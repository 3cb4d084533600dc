// CSonicGame: the side-scrolling run game that the main board opens on its run
// square. The player steers a runner with the arrow keys and Space through one long
// level of 64-pixel cells (the level files of CMinGameMap and CMapRes), jumps over
// gaps, rides moving platforms, climbs slopes and collects five kinds of pickups
// within a countdown of 200 seconds. Up at one of the three door cells at the end
// enters a random door (luck, funk, angel); running out of time or falling out of
// the level ends the game normally. The pickups become the player's attributes and
// money.
//
// States: 0 start (start picture, then help), 1 play, 2 end, 3 luck door, 4 funk
// door, 5 angel door. Its update first paces the frame at 50 frames a second
// (CFPS), so every speed and counter of the runner is per frame of 20 ms.
//
// Use: construct, Create(0, board, 0, 0), DoModal, destroy. A game whose Create
// failed ends at once (run-log line) when it is run.
#pragma once

#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "games/run/FPS.h"
#include "games/run/MapRes.h"
#include "games/run/MinGameMap.h"
#include "ui/UIDialog.h"

// The game's folder; pictures and level files lie in it.
constexpr const char* kSonicFolder = "Data\\event\\SGame\\sonic\\";
// The tile id of the moving platforms: cells holding it are not drawn as tiles.
constexpr int kSonicPlatformTile = 39387312;
constexpr int kSonicPickupKinds = 5;
constexpr int kSonicRunnerAnimations = 10;
constexpr int kSonicPlatforms = 6;

// The moving platforms: one table for every run game of a program run (positions
// carry over from one game to the next). A range in cells, a position in pixels.
struct SONICPLATFORM {
  int nFirstCol, nFirstRow, nLastCol, nLastRow;
  int x, y;
  int nSpeed;
  int nPause;       // frames rested
  int bHorizontal;
  int bMoving;
  int bToFirst;     // 1: moving towards the first cell
};
extern SONICPLATFORM g_aSonicPlatform[kSonicPlatforms];
// Puts the platforms back where a program run starts them.
void ResetSonicPlatforms();

class CSonicGame : public CDXDialog {
 public:
  enum State { STATE_START = 0, STATE_PLAY, STATE_END, STATE_LUCK_DOOR, STATE_FUNK_DOOR, STATE_ANGEL_DOOR };

  // The runner: its centre in level pixels, the run counter, its speed in pixels
  // per frame, whether it stands, and the tick of its last landing.
  struct RUNNER {
    float x = 0, y = 0;
    int nRun = 0;
    float vx = 0, vy = 0;
    int bOnGround = 0;
    DWORD dwLandTick = 0;
  };
  struct PICKSLOT {
    int nID;
    int nIcon;  // frame of "text.TGL"
    int nCount;
  };
  // A pickup in the level: its picture's corner, the frame of its vanishing and its
  // element id (0 once collected, while it vanishes).
  struct PICKUP {
    int x, y;
    int nVanish;
    int nID;
  };

  CSonicGame();
  ~CSonicGame() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}  // no command ends the game
  void OnTimer(UINT* pTimerID) override;
  void OnEndModal() override;
  void OnActivate() override {}
  // Runs the game; one whose Create failed ends at once. Every way out shows the
  // cursor and stops the running sound.
  int DoModal() override;

  void SetPosition(int x, int y) { MoveTo(x, y, TRUE); }
  void Quit();
  void SetState(int state);

  // The play step and its parts (the runner's movement and the platforms).
  void UpdatePlay(int* pElapsedMs);
  void StepPlatforms();
  void StepRunner();
  void SetAnimation(int n);
  void TestPickups();
  void FollowPlayer(int x);
  void ComposeBackground();
  void BuildPickups();

  int GetState() const { return m_nState; }
  BOOL IsLoaded() const { return m_bLoaded; }
  RUNNER& Runner() { return m_Player; }
  int GetAnimation() const { return m_nCurAni; }
  C_DXTGA& RunnerAnimation(int n) { return m_aniRunner[n]; }
  const PICKSLOT& Slot(int i) const { return m_aSlot[i]; }
  void SetSlotCount(int i, int count) { m_aSlot[i].nCount = count; }
  std::vector<PICKUP>& Pickups() { return m_aPickup; }
  int GetCountdown() const { return m_nCountdown; }
  void SetCountdown(int seconds) { m_nCountdown = seconds; }
  int GetScrollX() const { return m_nScrollX; }
  BOOL IsCameraLocked() const { return m_bCameraLocked; }
  BOOL IsWaiting() const { return m_bWait; }
  int GetWaitCount() const { return m_nWaitCount; }
  C_DXTGA& DoorAnimation() { return m_aniDoor; }
  C_DXSoundBuffer& RunSound() { return m_sndRun; }
  C_DXSoundBuffer& EffectSound() { return m_sndEffect; }
  CMinGameMap& Map() { return m_Map; }
  CMapRes& Res() { return m_Res; }
  C_DXBitmap* BackgroundBitmap() const { return m_pBgBmp; }

 private:
  void DrawStart();
  void DrawPlay();
  void DrawEnd();
  void DrawLuckDoor();
  void DrawFunkDoor();
  void DrawAngelDoor();
  void ShowHelp();
  void OnPlayKey(UINT key);
  void UpdateStart(int* pElapsedMs);
  void UpdateEnd(int* pElapsedMs);
  void UpdateDoor(int* pElapsedMs);
  void EnterStart();
  void EnterPlay();
  void EnterEnd();
  void EnterLuckDoor();
  void EnterFunkDoor();
  void EnterAngelDoor();

  BOOL LoadResources();
  void InitSounds();
  void PlayEffect(const char* file);
  void SetUpDoor(const char* file);
  void Reward(int factor, bool bMoney);
  void ClearBackground();
  void CloseIfWaited();
  void ChooseStandAnimation();
  void Land();
  // The runner's surface on a slope tile from (x, y); with bFactors the speed
  // changes as the runner goes up or down.
  float SlopeSurface(const CMapTile& tile, float x, float y, bool bFactors);
  bool IsSolid(float x, float y);
  const CMapTile* SlopeAt(float x, float y, bool bNotSolid);
  int PlatformUnder(float x, float y) const;
  RECT View() const;
  bool AtEndOfLevel() const;
  int DoorCell() const;
  void MoveRunnerAnimation();
  void DrawObjects(LPDIRECTDRAWSURFACE7 surface, int layer);
  void DrawNumber(int x, int y, int value, C_DXTGA& digits);
  void DrawRows(int iconX, int countX, int top, int factor);
  void DrawFrameAt(C_DXTGA& ani, int frame, int x, int y);
  void DrawAt(C_DXTGA& ani, int x, int y);
  int PickupSlot(int id) const;

  int m_nState = STATE_START;
  int m_nCurAni = 9;
  int m_nPrevAni = 0;
  RUNNER m_Player;
  C_DXBitmap* m_pBgBmp = nullptr;  // the dialog's background, owned by the dialog
  int m_bMoveLeft = 0;
  int m_bMoveRight = 0;
  int m_bMoveFlag = 0;  // cleared when a jump starts and at play start
  int m_bWait = 1;
  C_DXTGA m_aniRunner[kSonicRunnerAnimations];
  C_DXTGA m_aniText;
  C_DXTGA m_aniRed;
  C_DXTGA m_aniGreen;
  C_DXTGA m_aniDoor;
  C_DXTGA m_aniStart;
  C_DXTGA m_aniFlag;
  CMinGameMap m_Map;
  CMapRes m_Res;
  C_DXBitmap m_bmpBg;
  C_DXBitmap m_bmpShan;
  C_DXBitmap m_bmpX;
  C_DXTimer m_Timer;
  C_DXTGA m_aniDisappear;
  C_DXTGA m_aniGold;
  C_DXTGA m_aniEat;
  C_DXTGA m_aniExitDoor;
  C_DXTGA m_aniDoorTip;
  PICKSLOT m_aSlot[kSonicPickupKinds] = {};
  int m_bCameraLocked = 0;
  int m_nWaitCount = 0;  // frames in the end states; the vanishing's milliseconds in play
  int m_nScrollX = 0;
  int m_nScrollY = 0;
  int m_nCountdown = 60;
  std::vector<PICKUP> m_aPickup;
  CFPS m_FPS;
  C_DXBitmap m_bmpGameOver;
  C_DXSoundBuffer m_sndEffect;
  C_DXSoundBuffer m_sndRun;
  C_DXSoundBuffer m_sndJump;
  C_DXSoundBuffer m_sndUnused;
  C_DXSoundBuffer m_sndPick[kSonicPickupKinds];
  BOOL m_bLoaded = 0;
};

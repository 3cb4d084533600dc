// The boxing match of the event "quanji". C_BoxShell runs up to three bouts, each a
// fresh C_NewBoxDlg, until one side has won two, and sets "quanji01" (the player
// won the match) or "quanji02".
//
// C_NewBoxDlg: one bout, a game of the timed-game frame on the event stage. Key
// releases lead through the rules, a toss of two hands (the winner gets attack or
// defence times two) and the choosing; then the two move reels roll and Space
// stops them. The two moves clash by the cycle 0 beats 1 beats 2 beats 3 beats 0;
// the loser of a clash loses 20 hit points (40 or 10 with a bonus), equal and
// opposite moves cost nothing. Two seconds after an exchange the next one begins,
// or the bout ends when a fighter is at 0. Escape gives the bout up.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "games/event/Accident.h"
#include "games/event/TigerMechine.h"
#include "games/timed/SGameBase.h"

// A sound of the boxing screens: made for the screen at the shared effect volume
// and loaded whole.
void MakeBoxingSound(C_DXSoundBuffer& sound, C_BaseWnd* screen, const char* file);

class C_NewBoxDlg : public CSGameBase {
 public:
  enum { PHASE_RULES = 0, PHASE_TOSS = 1, PHASE_CHOOSING = 2, PHASE_FIGHTING = 3 };
  enum { TOSS_PLAYER = 0, TOSS_OPPONENT = 1, TOSS_TIE = 2 };
  enum { FIGHTER_PLAYER = 0, FIGHTER_OPPONENT = 1 };
  enum { POSE_NORMAL = 0, POSE_HITTING = 1, POSE_DAZED = 2, POSE_DOWN = 3, POSE_SWEATING = 4 };
  enum { BOUT_DRAW = 0, BOUT_WON = 1, BOUT_LOST = 2 };
  // Sprite ids.
  enum : int {
    ID_PLAYER = 10,
    ID_PLAYER_SWEAT = 11,
    ID_OPPONENT = 12,
    ID_OPPONENT_SWEAT = 13,
    ID_FRAME = 14,
    ID_LAMP = 15,
    ID_WON_1 = 19,
    ID_WON_2 = 20,
    ID_LOST_1 = 21,
    ID_LOST_2 = 22,
    ID_PLAYER_BAR = 23,
    ID_OPPONENT_BAR = 24,
    ID_RULES_FIRST = 25,
    ID_RULES_LAST = 30,
    ID_TOSS_TEXT = 31,
    ID_TOSS_VERDICT = 32,
    ID_PLAYER_HAND = 33,
    ID_OPPONENT_HAND = 34,
    ID_TOSS_MARK = 35,
    ID_BONUS = 36,
    ID_WINNER_BONUS = 37,
    ID_SELECT = 38,
    ID_SPACE = 39,
    ID_SPACE_HINT = 40,
    ID_HP_FRAME = 41,
    ID_ARROW = 42,
    ID_PLAYER_MOVE = 43,
    ID_OPPONENT_MOVE = 44,
    ID_BOUT_END = 49,
    ID_BOUT_RESULT = 50,
    ID_PLAYER_BAR_BACK = 52,
    ID_OPPONENT_BAR_BACK = 53,
  };
  static constexpr int kReelPlayer = 1001, kReelOpponent = 1002;
  static constexpr int kHitPoints = 100;
  static constexpr int kRawLoss = 20;
  static constexpr int kExchangeWaitMs = 2000;
  static constexpr int kBoutLength = 1800000;

  C_NewBoxDlg();
  ~C_NewBoxDlg() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override {}
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  // Without the software cursor; 1 the bout was won, 0 lost or given up, 2 the
  // frame's time ran out.
  int DoModal() override;
  int EndGame(int code) override;
  void OnSpriteFinished(int id, struct_HSPRITE* sprite) override;
  void OnCountdownEnd() override;

  // The match so far; before Create.
  void SetRecord(int won, int lost) {
    m_nWon = won;
    m_nLost = lost;
  }
  void BeginToss();
  void BeginChoosing();
  void StoreMoves(int playerMove, int opponentMove);
  void ResolveExchange();
  void SetPose(int fighter, int pose);
  void ShowMoves();
  void UpdateBars();
  void ShowBoutResult(int result);
  void LightLamp(int fighter, int count);
  // Removes every sprite with an id from 10 to 50.
  void RemoveBoutSprites();

  int m_nPhase = PHASE_RULES;
  int m_nToss = -1;
  int m_nPlayerAttack = 1, m_nPlayerDefence = 1;
  int m_nOpponentAttack = 1, m_nOpponentDefence = 1;
  int m_nWon = 0, m_nLost = 0;
  int m_nPlayerMove = -1, m_nOpponentMove = -1;
  int m_nPlayerHP = kHitPoints, m_nOpponentHP = kHitPoints;
  int m_nPlayerChange = 0, m_nOpponentChange = 0;
  CAccident m_Stage;
  C_DXTGA m_aFighter[2][4];  // by fighter, then pose 0 to 3
  C_DXTGA m_aSweat[2];
  C_DXBitmap m_aBar[2];
  C_DXBitmap m_aBarBack[2];
  C_DXTGA m_aMove[C_TigerMechine::kMoves];
  C_DXTGA m_Lamp;
  C_DXTGA m_LitLamp;
  C_DXTGA m_Frame;
  // The rules.
  C_DXTGA m_RulesText;
  C_DXBitmap m_RulesHand;
  C_DXBitmap m_RulesFist;
  C_DXTGA m_RulesAttack;
  C_DXTGA m_RulesDefence;
  C_DXTGA m_Versus;
  // The toss.
  C_DXTGA m_aTossText[3];  // by toss result
  C_DXTGA m_aBonus[2];     // attack, defence
  C_DXTGA m_aTossVerdict[3];
  C_DXTGA m_Ring;
  C_DXTGA m_Equals;
  C_DXBitmap m_aHand[2];  // open hand, fist
  // The choosing and the fight.
  C_DXTGA m_Select;
  C_DXTGA m_SpaceKey;
  C_DXTGA m_HpFrame;
  C_DXTGA m_aArrow[3];  // as stored, mirrored, mirrored
  C_DXStaticText m_aChangeLabel[2];
  C_DXTGA m_BoutEnd;
  C_DXTGA m_aBoutResult[3];  // won, lost, draw
  C_TigerMechine m_aReel[2];
  C_DXSoundBuffer m_NoClashSound;
  C_DXSoundBuffer m_ClashSound;
  int m_nBonus = -1;  // the toss winner's bonus: 0 attack, 1 defence

 private:
  // The sprite with the id taken out (when there is one) and added anew.
  struct_HSPRITE* PutSprite(int id, C_BaseWnd* picture, int x, int y, bool onTop = false);
  void RemoveSpriteById(int id);
};

// The "quanji" match: its modal run plays the bouts.
class C_BoxShell : public CDXDialog {
 public:
  static constexpr int kBouts = 3;
  ~C_BoxShell() override;
  // Up to three bouts until one side has won two; sets the result switch. 0.
  int DoModal() override;
};

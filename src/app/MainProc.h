// CMainProc: the main board, the screen on which the game is played. The board map
// of the current pass fills the screen with the player's piece on it, and a status
// bar lies over it: the die and its button, the player's numbers, the hit-point bar
// with its warning, the portrait and level marks, the letter and task icons, and
// the count buttons of the die control. One board lives for the whole run
// (g_pMainProc); the title screen creates it for the first game and it stays the
// bottom screen of the stack.
//
// Creation, the frame and drawing are in MainProc.cpp; the turn (the throw, the
// die, the piece's reports, the end of a move) in MainProcTurn.cpp; passes, new
// and loaded games in MainProcPass.cpp; the status display and input in
// MainProcStatus.cpp; the spirit effects in SpiritEffects.cpp; the squares, fights
// and careers in MainProcSquares.cpp.
#pragma once

#include <string>

#include "services/BitmapNumber.h"
#include "community/ChatInterface.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "services/Board.h"
#include "ui/FloatTip.h"
#include "ui/UIDialog.h"

class CFloatSpirit;
class CGrid;
class CWalkGrid;

class CMainProc : public CBoard {
 public:
  // The controls of layout dialog 0 that the board uses, by id.
  enum : int {
    IDC_DIE = 1,
    IDC_NAME = 2,
    IDC_WEEK = 3,
    IDC_LEVEL = 4,
    IDC_TITLE = 5,
    IDC_HPBAR = 6,
    IDC_ITEM = 7,
    IDC_PASSTURN = 8,
    IDC_SKILLS = 9,
    IDC_WORLDMAP = 10,
    IDC_SYSTEM = 11,
    IDC_DECK = 12,
    IDC_JOBTREE = 13,
    IDC_INFO = 14,
    IDC_COUNT_FIRST = 111,  // the count buttons 111 to 118
  };
  static constexpr int DIE_SPIN_ID = 11;   // the spinning die
  static constexpr int DIE_COUNT_ID = 12;  // the dice showing a count

  CMainProc();
  ~CMainProc() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  SIZE GetSize() override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT*, POINT*) override {}
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;
  // The id of a timer notification; nothing is done with it.
  virtual void OnTimerEvent(int id) {}
  // The community panel's frame, when the game is online: it takes the network's
  // messages. True while the panel holds the board (the board's own update stops).
  virtual bool UpdateCommunity(int* pElapsedMs);

  // ---- Status display and input (MainProcStatus.cpp)
  // Refreshes the status bar from the player; everything that changes the player
  // calls it.
  void UpdateStatus() override;
  // A developer shortcut that nothing calls: Alt or Control and a digit make the
  // board handle a stop on a made-up square of a kind.
  void DebugJumpKeys();

  // ---- The turn (MainProcTurn.cpp)
  // n from 1 to 8 forces the count; any other value draws one.
  void ThrowDice(int n);
  void UpdateDice(int dt);
  void EndMove(int id, CGrid* square);
  void UpdateLetterIcon();
  void ShowTaskIcon(int left);
  void SettleEventContents();

  // ---- Passes, new and loaded games (MainProcPass.cpp)
  // Enter a pass: FALSE when its board map cannot be played on (not read, or
  // without squares). GoToPass then ends the game with LeaveForBadMap.
  BOOL ChangeAct(const std::string& name);
  BOOL GoToPass(const std::string& name);
  // The game cannot go on without its board: says so, forgets the map and puts the
  // title over the board (a screen without a way out is never left).
  void LeaveForBadMap();
  // Starts a game on the board: bContinue 1 keeps what an ending carries over.
  virtual void NewGame(int bContinue);
  // 1 while the die control's count buttons show (the player chooses the count).
  int m_bDieControl = 0;
  // Slot 0 to 8, or -1 for the autosave.
  void LoadGame(int slot);
  void OpenSystemMenu();
  // The system menu's leave: the title screen goes over the board, which stays for
  // the next game (logged out of the community first when online).
  void LeaveToTitle();
  // An older way into a pass by its index (or a hidden pass's number); nothing
  // calls it.
  BOOL ChangeActByNumber(int n, BOOL bHidden);

  // ---- Spirit effects (SpiritEffects.cpp)
  // One turn of every spirit effect of the player.
  void TickSpirits();
  // Starts again the effect of the first listed spirit of the type (after a load).
  void ReapplySpirit(int type);

  // ---- Squares, fights, careers and the stage information (MainProcSquares.cpp)
  void EnterSquare(int kind);
  void PassSquare(int id, CGrid* square);
  // 2 won, 1 or 3 lost, 4 another end, -1 no battle.
  virtual int Fight(int index);
  // The end of every turn: the school stage advances by the turn counter.
  void AfterTurn();
  // The end of school stage 1 (the exam) or 2 (the job list).
  void ChooseCareer();
  // At every stop: the party-game hall on its dates of the first pass.
  void CheckPartyDate();
  // Grants work skill n's bonus (1 and 3 money, 0, 2 and 4 attributes); 1 when the
  // player owns the skill and a work lists it.
  int ApplyWorkSkillBonus(int n);
  void ShowActInfo();
  // Called by the command runner after its heroine checks.
  void DoNothing() {}

  // ---- What the status bar shows
  C_DXBitmap m_bmpHead;
  C_DXBitmap m_abmpLevelMark[3];
  int m_nDiceState = 0;  // 0 idle, 1 rolling, 2 stopped: the walk starts next frame
  CBitmapNumber m_numReputation;
  CBitmapNumber m_numStamina;
  CBitmapNumber m_numIntelligence;
  CBitmapNumber m_numCharm;
  CBitmapNumber m_numMoney;
  C_BaseWnd* m_pTxtName = nullptr;
  C_BaseWnd* m_pTxtWeek = nullptr;
  C_BaseWnd* m_pTxtLevel = nullptr;
  C_BaseWnd* m_pTxtTitle = nullptr;
  C_BaseWnd* m_pHpBar = nullptr;
  CBitmapNumber m_numHp;
  CBitmapNumber m_numMaxHp;
  C_DXButton m_btnCount[8];
  C_DXBitmap m_bmpCountFrame;
  C_DXBitmap m_bmpCountBack;
  C_BaseWnd* m_pTxtPassTurn = nullptr;
  CFloatTip m_tipJob;
  int m_bThrowing = 0;     // from a throw until the walk starts: no input meanwhile
  int m_bJustEntered = 0;  // a pass was entered or a game loaded
  int m_bLetterShown = 0;
  C_DXFlic m_flicLetter;
  RECT m_rcLetter{};
  int m_bHpBlink = 0;
  int m_bHpLow = 0;
  C_DXBitmap m_abmpHpMark[2];
  C_DXBitmap m_bmpHpLowBar;
  int m_nHpMarkIndex = 0;
  int m_nHpMarkTime = 0;
  C_DXBitmap m_abmpDieButton[2];
  int m_nDieButtonIndex = 0;
  int m_nDieButtonTime = 0;
  int m_nPartyDateChecks = 0;  // stops on pass 0 that the party hook looked at
  C_DXTGA m_tgaGo;
  C_DXTGA m_tgaDice[9];  // [0] spinning, [k] showing k
  C_DXTGA m_tgaStepNumber[8];
  C_DXSoundBuffer m_sndThrow;
  C_DXSoundBuffer m_sndLetter;
  C_DXTGA m_tgaTask[3];
  CChatInterface m_chat;

 private:
  // Creation steps (MainProc.cpp).
  void PrepareSound(C_DXSoundBuffer& sound, const char* file);
  void LoadNumbers();
  void CreateDice();
  void CreateHpWarning();
  void CreateCountButtons();
  void CreateIcons();
  void StepBlink(int dt, int period, int& time, int& index, C_DXBitmap* pictures);
  void DrawStatus();
  // The loading screen of the main window, when there is one: opened for a kind
  // of load (a pass number), and its progress raised.
  static void BeginLoadingScreen(int kind);
  static void LoadingProgress(int percent);

  // The turn (MainProcTurn.cpp).
  void OnDieStopped();
  void StartWalk();
  void OnPassSquare(WPARAM w, CGrid* square);
  void OnStopSquare(WPARAM w, CGrid* square);
  void OnForcedEnd();
  void ShowStepPicture(int k);
  // The pass name and the turn in layout control 8.
  void ShowPassTurn(BOOL bWithTurn);
  // Takes a floating spirit for the player and places a new one on the map.
  void CatchSpirit(CFloatSpirit* spirit);
  // Fires the pass's random events, else the common ones; whether one fired.
  int FireRandomEvents();

  // Passes (MainProcPass.cpp).
  void LeavePassState();
  void ShowBoardAfterLoad();
  void OnChangePass();
  void PlacePassSpirits();
  // The music of g_CurPass and the player's fight music; the music starts.
  void StartPassMusic();
  // The pass's music (m_strMusic) plays again, fading in.
  void PlayPassMusic();

  // Squares and fights (MainProcSquares.cpp).
  // The screens of the job square and the work square.
  void EnterJobSquare();
  void EnterWorkSquare();
  // Raises the player's work when it can be raised: the pop-up and the
  // certificate, with the work-skill bonuses when asked.
  void RaiseWork(BOOL bWithBonuses);
  // The stage level-up pop-up and the certificate after the work was raised.
  void ShowWorkRaised();
  // The level-up pop-up and box after a battle the player gained levels in.
  void ShowLevelUp();
  // The job-change pop-up, the piece's look and the work taken up.
  void TakeWork(int work);
  // The school-stage notice.
  void ShowStageNotice();
  // The board shown, the notice and the stage level-up pop-up; the level rises.
  void RaiseStageLevel();

  // Status and input (MainProcStatus.cpp).
  void ShowHitPoints();
  void RunItem(int code);
  void RunScreen(C_DXDialog& screen, BOOL bHideBoard);
  void HandleEntered();
  void OpenLetter();
  void ScrollMap(int dx, int dy);
  BOOL HandleDeveloperKey(UINT key);
  // Takes a floating spirit in place of the one that follows the player, as at a stop.
  void ExchangeSpirit(CFloatSpirit* spirit);
  void FlyWithTool();
};

// The square screen running for the current square, none when none runs.
extern CWalkGrid* g_pCurGridDlg;
// Re-throws granted this turn by the re-throw skill (0 or 1).
extern int g_nRethrowCount;
// 1 when no flight of the fly square is under way.
extern int g_bJumpCancelled;
// The opponent of the last board fight, -1 at start.
extern int g_nLastFightMonster;

// The board, once the first game made it, as the shell's board.
inline CMainProc* MainProc() { return static_cast<CMainProc*>(g_pMainProc); }

// The effects of the eight spirit types: 1 starts (or repeats) the effect, 0 ends it.
void PriestShenTou(int start);
void PriestMoFaMao1(int start);
void PriestMoFaMao2(int start);
void PriestBaiShouTao(int start);
void PriestHeiShouTao(int start);
void PriestJingShen(int start);
void PriestMeiLiZuan(int start);
void PriestDuJiZuan(int start);

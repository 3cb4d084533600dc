// CDXFightDialog2: the screen on which every card battle is fought. A full-screen
// modal dialog that shows the scene, the two fighters with their hands of cards,
// the floating hit-point numbers, a battle log, the countdown and a command bar with
// a play-card and an escape button; it drives the rules engine (steps it with the
// frame time, presents its records, sends the player's choices back), opens and
// closes the battle with sliding bars and ends on a result screen with an end code
// (1 time up, 2 won, 3 lost, 4 escaped, 11 to 13 ended by a battle mode, 0 ended
// from outside) and seven outcome bytes for its opener.
//
// Three modes: local (default: the screen owns the engine, set up by SetupFight
// with a 60-second limit and stepped only while the battle runs), online host
// (m_bOnlineHost: the online code sets the engine up; it is stepped every frame)
// and online guest (m_bRemote: no engine; commands go to the command callback and
// the host's records come in as MSG_FIGHT_COMMAND).
//
// The main board keeps one screen for the whole run; the background loader's thread
// creates it (Create builds only the screen's own members), and the board waits for
// the window before it uses it.
//
// Its work is split by topic: the frame, drawing and log (FightDialog2.cpp), the
// record handlers and commands (FightRecords.cpp), input and the pre-battle items
// (FightInput.cpp), the bars, end and result screen (FightClosing.cpp) and the
// attack playback (FightPlayback.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/engine/FightCommand.h"
#include "battle/screen/FightDlgBG.h"
#include "battle/screen/FightHpNumber.h"
#include "battle/widgets/FightCardDeclare.h"
#include "battle/widgets/FightNpc.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXPlayer.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"
#include "engine/TgaData.h"
#include "ui/UIDialog.h"

class CFightManager;
class CNPCBaseData;

// One fight record for the screen of an online guest: lParam the address of its
// first byte, wParam the number of bytes there (the record must lie inside them).
constexpr UINT MSG_FIGHT_COMMAND = 1724;

class CDXFightDialog2 : public CDXDialog {
 public:
  // The guest's command callback: (record, record size, context).
  using CommandFn = void (*)(const BYTE* record, int size, void* context);

  enum : int { NPC_INDEX_SELF = 0, NPC_INDEX_OTHER = 1 };
  enum : int {
    STATE_BATTLE = 0,        // engine stepped, countdown, buttons
    STATE_CARDS_PLAYED = 1,  // the played cards slide
    STATE_ACTION = 16,       // an attack action is shown
    STATE_OPENING = 100,     // opening talk box
    STATE_BARS_IN = 101,
    STATE_BARS_OUT = 102,
    STATE_CLOSING_TALK = 103,
    STATE_RESULT = 104,
    STATE_CLOSING = 105,
    STATE_WAITING = 106,  // input blocked until the engine answers
    STATE_FROZEN = 107,   // no update at all
    STATE_ESCAPE = 112,
    STATE_RESULT_PLAYER = 120,
  };
  // Control and picture ids.
  enum : int {
    ID_PLAY = 1,
    ID_ESCAPE = 2,
    ID_TIMER = 1,
    ID_EFFECT = 17,
    ID_RESULT_PLAYER = 20,
    ID_BEAT = 140,
    ID_MAGIC = 150,
    ID_SKILL = 160,
    ID_CARD_EFFECT = 170
  };
  static constexpr int kLogLines = 15;
  static constexpr int kLogIdleSeconds = 25;
  static constexpr int kTimeLimitMs = 60000;
  static constexpr int kPictures = 5;
  static constexpr int kHpDigitSets = 4;
  // The bars travel this far; a step of kBarStepPixels every kBarStepMs.
  static constexpr int kBarTravel = 116;
  static constexpr int kBarStepMs = 20;
  static constexpr int kBarStepPixels = 3;
  static constexpr int kTopBarHeight = 87;
  static constexpr int kBottomBarHeight = 114;
  // Batches inside batches are followed this deep (the engine never nests them).
  static constexpr int kMaxBatchDepth = 4;

  explicit CDXFightDialog2(int remote);
  ~CDXFightDialog2() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  // The modal run, then the run-log line "Fight End!"; the end code.
  int DoModal() override;
  // Resets the battle and, in local and host mode, starts the engine.
  void OnActivate() override;

  // Set-up by the opener.
  // Loads the command bar, the two buttons and the two lamps; the argument is not used.
  void InitCommandBar(int unused);
  // Local mode: sets the engine up for the player against the opponent (60 s).
  void SetupFight(CNPCBaseData* opponent);
  // Loads a scene by name (empty: a random one). 1.
  int SetBackground(const std::string& name);
  void SetCommandCallback(CommandFn fn, void* context);
  // Ends the run with code 0 from outside (an online fight whose peer is gone), also
  // while the screen is being activated, when a plain EndDialog would be forgotten.
  void EndFromOutside();
  // Binds every sound of the screen and of both fighters to the sound volume again.
  void ApplySoundVolume();
  // The engine, made when missing.
  CFightManager* GetFightManager();
  CFightManager* FightManager() const { return m_pFightMgr.get(); }

  void ResetBattle();
  // Stores the state (and what entering states 0 and 16 does); redraws.
  void SetState(int state, int a, int b);
  int GetState() const { return m_nState; }
  void AddLogLine(const std::string& text);
  void AddLogString(UINT id);
  // The log lines (15), oldest first.
  const std::vector<std::string>& LogLines() const { return m_astrLog; }
  int GetEndCode() const { return m_nEndCode; }

  // The record handlers and the commands.
  // One record of the engine (or the host) of `length` bytes; a null record, one
  // that does not read as its type or does not fit the bytes is dropped (a run-log
  // line for a damaged one).
  void OnFightCommand(const BYTE* record, std::size_t length);
  // Stamps the screen's side into the record and sends it by mode.
  void SendCommand(FightBytes record);
  CFightNpc& FighterById(int id);
  void EnterActionState();
  void OnPlayCard();
  void OnEscape();
  void OnCharge();

  // Input and the pre-battle items.
  void ShowButtonTip(int id, BOOL bShow);
  void SelectCard(int slot);
  // Whether a hand's choice (2024, wParam naming its fighter) is the player's own.
  BOOL IsOwnHandsChoice(WPARAM w) const;
  // The index 0 to 12 of the battle's hot key (HotKey4 to HotKey16) that a key
  // (numeric keypad counted as the main row) is, -1 for none.
  static int KeyToHotKey(UINT key);

  // The bars, the end and the result screen.
  void PrepareBars();
  void StepBars(int elapsedMs);
  void BeginBattleEnd();
  void ShowResultScreen();
  void ShowCardUpgrades();

  // The attack playback: the queued actions of an attack are shown one after the
  // other, driven by the frame and end reports of their pictures.
  void QueueAttackAction(std::unique_ptr<CFightCommand_AttackAction> action);
  void PopAttackAction();
  void StartActionPlayback();
  void PlayNextAction();
  void PlayCardAttack();
  void PlayCardSpecial();
  void PreloadActionPictures(const CFightCommand_AttackAction& action);
  void PreloadCardPictures(const CFightCommand_AttackAction& action);
  // Closes the current action and, after the last, the whole attack.
  void ActionDone();
  // The attack is over: effect changes, values of its end, the turn or the end.
  void FinishAttack();
  void OnAnimFrame(int id, int frame, int count);
  void OnAnimEnd(int id);
  void OnSkillFrame(int frame, int count);
  void OnHpListDone();
  void LogAttachAttrib(const CFightCommand_AttachAttrib& change);
  // The sound file of a card by its card index (empty for none).
  static std::string CardEffectSound(int cardIndex);

  // The steps of the attack animations.
  void ShowActionEffects();
  void OnAttackFrame(int a, int b);
  void OnHitFrame(int a, int b);
  void OnMagicCastFrame(int a, int b);
  void OnSkillCastFrame(int a, int b);
  void OnMagicEnd();
  void OnBeatFlightEnd();
  void OnCardEffectEnd();
  void OnPoseFrame(int a, int b);
  void OnEscapePoseFrame(int a, int b);
  void OnBeatPictureEnd();
  void EndSpecialPose();

  // An action whose closing report has not come in this long is closed.
  static constexpr int kActionWatchdogMs = 10000;

  // Members, in the game's order.
  int m_bRemote = 0;
  int m_bOnlineHost = 0;
  std::unique_ptr<CFightManager> m_pFightMgr;
  CommandFn m_pfnCommand = nullptr;
  void* m_pCommandContext = nullptr;
  BYTE m_abyOutcome[7] = {};
  int m_nBeatElapsed = 0;
  CTgaData m_aHpDigits[kHpDigitSets * 10];
  CDXFight_HpNumberList m_HpNumbers[2];
  C_DXBitmap m_bmpNoLimit;
  C_DXTGA m_tgaTalkBox;
  C_DXBitmap m_bmpTalkHead;
  C_DXStaticText m_txtTalk;
  C_DXStaticText m_txtSpeaker;
  int m_nState = STATE_BATTLE;
  int m_nBeatIndex = 0;
  std::vector<C_ImageList*> m_apEffects;  // not owned
  C_DXFlic m_flcEffect;
  C_DXTGA m_tgaEffect;
  C_DXTGA m_atgaFireBall[kPictures];
  C_DXTGA m_tgaCardEffect;
  C_DXTGA m_atgaMagic[kPictures];
  C_DXTGA m_atgaBeat[kPictures];
  C_DXTGA m_atgaSkill[kPictures];
  int m_abShown[kPictures] = {};
  CFight_Carddeclare m_CardDeclare;
  C_DXFlic m_aflcLamp[2];
  C_DXBitmap m_bmpCommandBar;
  C_DXTimer m_Timer;
  int m_nCountdown = 90;
  C_DXBitmap m_abmpCountdown[2];
  int m_nEndCode = 0;
  C_DXBitmap m_bmpExp;
  C_DXBitmap m_bmpMoney;
  C_DXBitmap m_abmpExpDigit[3];    // hundreds, tens, ones
  C_DXBitmap m_abmpMoneyDigit[4];  // thousands, hundreds, tens, ones
  C_DXPlayer m_ResultPlayer;
  C_DXButton m_btnPlay;
  C_DXButton m_btnEscape;
  C_DXBitmap m_bmpTip;
  C_DXStaticText m_txtTip;
  C_DXBitmap m_abmpBar[2];  // top, bottom
  C_DXStaticText m_txtLog;
  std::vector<std::string> m_astrLog;
  int m_nLogLines = kLogLines;
  int m_nLogIdle = 0;
  C_DXSoundBuffer m_sndEffect;
  C_DXSoundBuffer m_sndFire;
  std::vector<CFightCommand_AttachAttrib> m_aAttachAttrib;
  std::vector<std::unique_ptr<CFightCommand_AttackAction>> m_apCurAttackActionList;
  CFightCommand_AttackAction* m_pCurAttackAction = nullptr;
  FightBeginAttack m_BeginAttack;
  FightAttackEnd m_AttackEnd;
  std::unique_ptr<FightUpgrade> m_pUpgrade;
  BYTE m_byActingSide = 1;
  CFightNpc m_anpcTwo[2];
  int m_nSelfId = 0;
  CDXFightDlgBG m_Background;
  std::unique_ptr<FightSetData> m_pSetData;
  int m_nBarOffset = 0;

 private:
  // The record handlers by type.
  void DispatchRecord(const BYTE* record, std::size_t length, int depth);
  void OnSetData(const FightSetData& data);
  void SetUpFighter(const FightSetData& data, int index, int side);
  void ShowOpeningLine(const FightSetData& data, int other);
  void OnBeginAttack(const FightBeginAttack& record);
  void OnAttackAction(const CFightCommand_AttackAction& record);
  void OnCanAttack(int side, int extraTurn);
  void OnUpgrade(const FightUpgrade& record);
  void OnCardSelect(const FightCardSelect& record);
  void OnAttackEnd(const FightAttackEnd& record);
  void OnSetBothMV(const FightBothMV& record);
  void OnSetCurMV(int side, int value);
  void OnSetMaxMV(int side, int value);
  void OnAttachAttrib(const CFightCommand_AttachAttrib& record);
  void OnFireBall(int side, int count);
  void EnableButtons();
  void PlayFireSound();
  // The item phase of the opening talk box.
  void RunItemPhase();
  // The item entries of one side; false once a battle mode was chosen.
  bool RunSideItems(int index, int side, std::size_t first, std::size_t count);
  void ShowTalkWidgets(BOOL bShow);
  void ShowCountdown();
  // The closing line and the result animation of the end code.
  void LoadEnding();
  void DrawBarWidgets(LPDIRECTDRAWSURFACE7 top, LPDIRECTDRAWSURFACE7 bottom);
  // The rewards' seven outcome bytes into m_abyOutcome.
  void TakeOutcome();
  // The playback's part of the frame: the skill picture in flight, the hand's
  // magic that never loaded, and the watchdog of the current action.
  void UpdateEffects(int elapsedMs);
  // The other fighter of the current action.
  CFightNpc& ActingFighter() { return m_anpcTwo[m_byActingSide & 1]; }
  CFightNpc& OtherFighter() { return m_anpcTwo[1 - (m_byActingSide & 1)]; }
  // The card kind of the attack (4 counts as 0).
  int AttackKind() const { return m_BeginAttack.m_byKind == 4 ? 0 : m_BeginAttack.m_byKind; }
  // The picture of a slot, null outside the five.
  static C_DXTGA* PictureAt(C_DXTGA (&pictures)[kPictures], int index);
  void PlayEffectSound(const std::string& file);
  // The heal of the actor after the last card (the close of magic and skill cards).
  void CloseCardCast();
  void HideSelectionNumbers(CFightNpc& npc);

  int m_bPlayback = 0;          // an attack is played back
  int m_nWatchdogMs = 0;        // time the current action has run
  int m_nCardsPlayedMs = 0;     // time the played cards have waited for the hand's magic
  int m_bNoBattle = 0;  // the activation found no engine ready: the run ends
};

// The local engine's output callback: the record goes to g_pFightDialog.
void FightOutputCallback(const BYTE* record, int size, void* context, CNPCBaseData* target);

// The battle screen that receives the local engine's records (set by activation).
extern CDXFightDialog2* g_pFightDialog;
// Milliseconds of frame time not yet turned into a bar step; one for every screen.
extern int g_nBarStepRemainder;

// The attack playback's record (the newest entries): "StartActionPlayback <actions>
// <changes>" at each attack's end, "Action <code>" as each action starts, "Sound
// <file>" for each effect sound, "Watchdog <code>" when an action was closed by its
// watchdog, and "ActionDone" or "BattleEnd <result>" when the attack is finished.
std::vector<std::string> FightPlaybackLog();
void ClearFightPlaybackLog();

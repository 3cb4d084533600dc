// CFightNpc: one fighter on the battle field. Its animated figure with a shadow,
// the name, the hit-point, spirit and MV gauges with their numbers, the portrait,
// the money number, the own side's attack and defence numbers, up to five fire
// balls, three effect animations over the figure, the attack and hurt cries, and
// its cards: the pool of its battle deck, the hand mapping and selection, the five
// attach slots above it that show the cards whose effects stay on it, the flags of
// the effects it carries, and the hand widget.
//
// A fighter is a card fighter (a player character: its figure comes from the work
// type of its current work) or a monster (its figure comes from its character
// record). Its type index, the window id, is the work for a card fighter and the
// character record for a monster. The battle screen owns two, creates both from
// the opening record of every battle, updates them each frame and draws them in
// three passes (figure, status, hand); its record handlers and the attack playback
// set their actions and values, mostly through the members below.
#pragma once

#include <string>
#include <vector>

#include "services/BitmapNumber.h"
#include "services/CardBitmap.h"
#include "battle/widgets/FightCardList.h"
#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXPlayer.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"

// Notifications the fighter sends to the battle screen: a hand slot chosen
// (wParam the fighter's type index, lParam the slot).
constexpr UINT MSG_FIGHT_CARD_CHOSEN = 2024;

// Ids of the figure's frame reports.
enum : int { FIGHTNPC_ID_STAND = 0, FIGHTNPC_ID_HURT1 = 4, FIGHTNPC_ID_HURT2 = 6, FIGHTNPC_ID_ATTACK = 2,
             FIGHTNPC_ID_LAST = 11, FIGHTNPC_ID_FIREBALL = 1111 };

// A monster's two cries, "sound\fight\" and the name of each; a type without cries
// gives the folder alone.
void GetFighterSounds(int type, std::string* attack, std::string* hurt);
// The pixel that keys out the background of a monster's portrait.
POINT MonsterPortraitKey(int type);
// The table's file name of a fighter's portrait as a program path: a card fighter's
// work type portrait (player), or a monster's portrait of a level bracket (0 to 2,
// others 0). Empty when the table has no such record or name.
std::string FighterPortraitPath(BOOL bPlayer, int type, int bracket);

class CFightNpc : public C_BaseWnd {
 public:
  static constexpr int kAnims = 10;
  static constexpr int kFireBalls = 5;
  static constexpr int kEffectPlayers = 3;
  static constexpr int kAttachSlots = 5;
  static constexpr int kPoolCards = 30;
  static constexpr int kHandSlots = 5;
  // Cards of the pool at or above this index mean "no card" in the hand mapping.
  static constexpr int kNoCard = kPoolCards;
  // An MV maximum of 0 reads as this; a change of values lasts kDefaultChangeMs
  // unless given a time.
  static constexpr int kDefaultMVMax = 6000;
  static constexpr int kDefaultChangeMs = 3000;
  // Effect flags with a visible consequence on the fighter.
  enum : int { EFFECT_STOP = 6, EFFECT_TINT = 8, EFFECT_REFILL_ALL = 21, EFFECT_NO_MV = 23, EFFECT_RAGE = 26 };
  // Drawing flags of the figure (grey, tinted).
  static constexpr int kDrawGrey = 0x200;
  static constexpr int kDrawTint = 0x100;

  struct AttachSlot {
    SHORT m_nEffect = -1;
    SHORT m_nValue = 0;  // turns left for effect 26
    int m_bActive = 0;
    int m_nUnused = 1;
    SHORT m_nLevel = 0;
  };
  struct EffectFlag {
    int m_nFlag = 0;
    int m_nValue = 0;
  };

  CFightNpc();
  ~CFightNpc() override;

  void ProcessMouse() override;
  // The screen draws a fighter by its passes; this draws nothing.
  int Draw() override;

  using C_BaseWnd::Create;
  BOOL Create(int type, BOOL bRight, BOOL bHasCards, C_BaseWnd* notify, BOOL bFinalBattle);
  void Reset();
  void SetAction(int action, int arg);
  void KnockbackStep();
  using C_BaseWnd::Update;
  void Update(int* pElapsedMs, BOOL bFillMV);
  // Pass 1: effect animation, shadow, figure.
  void DrawFighter();
  // Pass 2: name, gauges and numbers, fire balls, attach slots, then the hand.
  void DrawStatus();
  // Pass 3: a card fighter's hand on the right side and its magic animation.
  void DrawHand();

  void SetHP(int value, int max);
  void SetSP(int value, int max);
  void SetMV(int value);
  void SetMVMax(int max);
  void UpdateMVBar();
  void StartValueChange(int amount, int ms, BOOL bSP, BOOL bHP);
  void AddMoney(int amount);
  // The fire balls shown, 0 to 5.
  void SetFireBalls(int count);
  BOOL IsReady() const;
  BOOL CanAct() const { return m_bCanAct && IsReady(); }
  // Frame callback of each appearing fire ball.
  void OnFireBallFrame(C_ImageList* list, int offset, int count);

  // The card side.
  CCardData* GetHandCard(int slot);
  void SetHandCard(int slot, CCardCalcData* card);
  void LayoutHand();
  // The next hand becomes the hand.
  void TakeNextHand();
  void SetSelection(BYTE mask);
  // Only the player's own hand, the one drawn on the right, takes the mouse and
  // chooses cards: the opponent's hand only shows what its player chose, and its
  // slots lie in the same row, so a click or its refill must never choose for the
  // player.
  BOOL ChoosesCards() const { return m_bHasCards && m_bRight; }
  // Tells the screen (2024) that the player chose a slot; nothing from a hand that
  // does not choose.
  void OnCardChosen(int slot);
  void ReportAnimationEnd(int id);
  // The automatic choice after the own hand's refill, when the settings ask for it.
  void AutoSelectCard();
  void AddAttachCard(int effect, int experience, int value);
  void RemoveAttach(int effect);
  void TickAttachSlots();
  void SetAttachFlag(int index, int flag, int value);
  // The flag of an effect, 0 outside the array.
  int GetAttachFlag(int index) const;
  BOOL HasInListA(int key) const;
  BOOL HasInListB(int key) const;

  C_DXTGA* GetCurrentAnim() const { return m_pCurAnim; }
  // The attack animation of a style (played count 1 to 5; others the first).
  int AttackAnimIndex() const;

  int m_bFinalBattle = 0;
  int m_nLevel = 0;
  int m_bHasCards = 0;
  int m_bRight = 1;
  POINT m_ptSaved{0, 0};
  int m_nStep = 0;
  int m_nAction = -1;
  int m_nHP = 0, m_nHPMax = 0;
  int m_nMVMax = 0, m_nMV = 0;
  int m_nSP = 0, m_nSPMax = 0;
  int m_nPending = 0, m_nSPStart = 0, m_nHPStart = 0;
  int m_nChangeTime = 0;  // 0 reads as 3000
  int m_nChangeElapsed = 0;
  int m_bChangeSP = 1, m_bChangeHP = 1;
  int m_nMoney = 0;

  AttachSlot m_aAttach[kAttachSlots];
  std::vector<EffectFlag> m_aEffectFlag;
  int m_nBlinkTime = 0;
  CCardBitmap m_aAttachCard[kAttachSlots];
  CCardData m_aPool[kPoolCards];
  BYTE m_abHand[kHandSlots] = {};
  BYTE m_abNextHand[kHandSlots] = {};
  int m_anSelected[kHandSlots] = {};
  CFightCardList m_Hand;
  int m_nSelectedCount = 0;
  int m_nPlayedCount = 0;  // also the attack style: animation [2 + count]
  int m_nCardValue = 0;
  int m_bCanAct = 1;
  int m_anPlayedCard[kHandSlots] = {-1, -1, -1, -1, -1};
  int m_anPlayedValue[kHandSlots] = {};
  int m_nCryType = -1;
  std::vector<int> m_aiListA, m_aiListB;

  C_DXStaticText m_txtName;
  CBitmapNumber m_numMoney, m_numAttack, m_numDefence, m_numHP, m_numHPMax, m_numSP, m_numSPMax;
  C_DXBitmap m_bmpHPBar, m_bmpMVBar, m_bmpSPBar, m_bmpHPSlash, m_bmpSPSlash;
  C_DXTGA* m_pCurAnim = nullptr;
  C_DXTGA m_aAnim[kAnims];
  C_DXTGA m_tgaShadow;
  C_DXFlic m_flcAlternate;
  int m_bShowFlic = 0;
  C_DXTGA m_aFireBall[kFireBalls][2];  // appearing, idling
  int m_nFireBalls = 0;
  C_DXBitmap m_bmpPortrait;
  C_DXSoundBuffer m_sndAttack, m_sndHurt, m_sndClick;
  C_DXPlayer m_aEffectPlayer[kEffectPlayers];
  int m_nEffectPlayer = -1;

 private:
  struct BarSize {
    int cx = 0, cy = 0;
  };
  void CreateSounds(int type, C_BaseWnd* notify);
  void CreateNumbers();
  void LayoutSide();
  void LoadFigures(int type);
  void LoadCardFigures(int work);
  void LoadMonsterFigures(int type);
  void CreateEffectPlayers();
  void CreatePortrait(int type);
  void CutHPBar();
  void CutSPBar();
  void PlaceShadow();
  void ApplyLoss();
  void ApplyGain();
  BOOL FlagSet(int index) const { return GetAttachFlag(index) != 0; }
  // The full size of a gauge's picture, taken when it is loaded.
  static BarSize FullSize(C_DXBitmap& bar);

  BarSize m_szHPBar, m_szSPBar, m_szMVBar;
  int m_nMVEdge = -1;  // the MV gauge's cut edge, -1 before the first cut
};

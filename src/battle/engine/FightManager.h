// The card battle's rules engine: one battle between two sides, numbered 0 and 1,
// each backed by a role of the game data. A side whose role follows experience is
// a player side, steered by command records from a battle screen; any other side
// is a computer side and acts by itself. The engine has no thread: its owner calls
// Update every frame with the elapsed time and passes the screen's commands to
// OnCommand; everything the screen must show leaves through the output callback.
//
// Calling order: construct, Setup, SetOutputCallback (and SetEndCallback), Start,
// then Update and OnCommand until the end callback reports the results. A command
// that arrives while the engine is inside one of its calls (a callback passing one
// straight back) waits until that call returns. The callbacks must not delete the
// engine or call Setup or Update on it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "battle/engine/FightCommand.h"
#include "battle/engine/FightSide.h"
#include "platform/WinTypes.h"

class CNPCBaseData;
class CRoleCalcData;
class CMonsterCalcData;

class CFightManager {
 public:
  using OutputFn = void (*)(const BYTE* record, int size, void* context, CNPCBaseData* target);
  using EndFn = void (*)(void* context, int result0, int result1);
  static constexpr DWORD NO_LIMIT = 0xFFFFFFFFu;

  CFightManager();
  ~CFightManager();
  CFightManager(const CFightManager&) = delete;
  CFightManager& operator=(const CFightManager&) = delete;

  // Whether the battle is valid: both roles present and valid (a player side's role
  // must carry cards). 0 or a negative limit means none; a special opponent has none.
  BOOL Setup(CNPCBaseData* role0, CNPCBaseData* role1, int timeLimitMs);
  void SetOutputCallback(OutputFn fn, void* context);
  void SetEndCallback(EndFn fn) { m_pfnEnd = fn; }
  // Builds and emits the opening record.
  void Start();
  BOOL IsRunning() const { return m_bRunning; }
  void Update(int elapsedMs);
  // A record from the screen of the caller's side. The record is checked against
  // the bytes given and its type's least size, must name the caller's side and a
  // player side, and is ignored otherwise. Returns 1.
  int OnCommand(int side, const BYTE* bytes, std::size_t length);
  // Marks a side as steered from another program (an online guest); Setup clears
  // it. Such a side's ActionDone counts only while the engine waits for that side,
  // and its charges only as fast as the battle's own time runs, so commands sent
  // in bulk gain nothing.
  void SetRemoteSide(int side);
  bool IsRemoteSide(int side) const { return m_abRemote[side & 1]; }
  // A 28-byte AttackEnd with every value 0.
  void EmitEmptyAttackEnd();

  // The hand selection.
  void SelectCard(int slot, int side);
  void RecountSelection(int side, int slot);
  void ComputeSelection(int side);
  void EmitSelection(int side);
  // The side has the standing effect and the other side has not.
  bool HasOwnStandingEffect(int side, int effect) const;
  // Plays the selected cards: effects, use counts, experience, the new hand.
  void PlayCards(int side, FightBeginAttack& begin);

  // Actions.
  void DoAttack(int side);
  void PlayerAttack(int side);
  void ComputerAttack(int side);
  void SpecialAttack(int side);
  int ComputeAttackPower(int side);
  int ComputeDefencePower(int side);
  // The hit-point change (negative) of an attack; 0 for a base of 0 or less.
  static int Damage(int attack, int defence, int base);
  void DealDamage(int side, int amount, bool pierce, bool halfThrough);
  // Whether the side's maximum MV changed.
  bool RecomputeMaxMV(int side);

  // Closes an action of a side: its records go out as one batch, the screens of
  // player sides wait for it, and an AttackEnd in it is checked for the end.
  void Flush(int side);

  // The end of the battle.
  void EndSide(int side, const FightAttackEnd& end);
  void OnBattleEnd(const FightAttackEnd& end);

  CFightSide& Side(int s) { return m_aSide[s & 1]; }
  const CFightSide& Side(int s) const { return m_aSide[s & 1]; }
  CNPCBaseData* Role(int s) const { return m_apRole[s & 1]; }
  bool IsPlayerSide(int s) const;
  DWORD GetTimeUsed() const { return m_dwTimeUsed; }
  DWORD GetTimeLimit() const { return m_dwTimeLimit; }
  int GetLastActor() const { return m_nLastActor; }
  bool IsPaused() const { return m_bPause; }
  bool CanEscape() const { return m_bEscape; }
  bool CanPurchase() const { return m_bPurchase; }
  int GetDuelSide() const { return m_nDuelSide; }
  int GetDuelOutcome() const { return m_nDuelOutcome; }
  const std::vector<std::unique_ptr<CFightEffect>>& Effects() const { return m_apEffect; }

 private:
  friend class CFightSide;
  class CallScope;

  // Player sides' roles carry cards and work skills.
  CRoleCalcData* Player(int s) const;
  CMonsterCalcData* Monster(int s) const;
  bool IsSpecial(int s) const;
  bool Skill(int s, int skill, int* value = nullptr) const;
  bool AnyWaiting() const;
  bool Roll(int percent);  // rand() % 100 < percent

  void Emit(const FightBytes& record);
  void EmitValue(int type, int side, int value);
  void EmitAttach(int cause, int carrier, int effect, bool inForce, DWORD cardExp, int turns);
  void Queue(FightBytes record);
  void RunCommand(int side, const BYTE* bytes, std::size_t length);
  void DrainCommands();

  // Set-up and start.
  void SetupSide(int s);
  void BuildStartEntries(int s, FightSetData& data);
  void AddPlayerEntries(int s, FightSetData& data);
  void AddAllyEntry(int s, int value, FightSetData& data);
  void FillSetDataSide(int s, FightSetData& data);
  int OpponentCardPrice(int s) const;

  // The frame step of a side.
  void SideStep(int s, int elapsedMs);
  void TimeUp();

  // Commands.
  void OnActionDone(int s);
  void OnPlayCard(int s, int action);
  void OnEndWait(int s);
  void OnBattleMode(int s, int mode);
  void Escape(int s);
  void ApplyDuel(int s);
  void EndByMode(int s, int result);
  FightAttackEnd MakeAttackEnd(int s, int result) const;
  void QueueEnd(const FightAttackEnd& end);

  // Parts of the actions.
  void MatchLead(int side, int slot, int lead);
  void DrawHand(int side);
  int DrawPosition(int side, const int (&before)[CFightSide::HAND], const std::vector<int>& drawn);
  bool PositionFits(int side, int pos, const int (&before)[CFightSide::HAND], const std::vector<int>& drawn);
  void ApplyPlayedEffect(int side, CFightEffect* entry, const CCardCalcData& card, bool& blocked);
  void Purify(int side);
  CFightEffect* AddEntry(int carrier, int effect, int level, int turns, bool started);
  void PlayOneShot(int s, int pos, CFightCommand_AttackAction& action);
  int PlayerDamage(int s, int attack, int defence, CFightCommand_AttackAction& action);
  void AssistHit(int s, int attack, int defence);
  void RescueHeal(int defender);
  int ComputerAttackPower(int s);
  CFightCommand_AttackAction BeginComputerAction(int s, int& attack, int& defence);
  void EndComputerAction(int s, int poison);
  int ComputerPoison(int s);
  int ComputerRule(int s, int attack, int defence, CFightCommand_AttackAction& action, int& shieldGain, bool& twice);
  int ComputerHit(int s, int attack, int defence, CFightCommand_AttackAction& action, int& shieldGain, bool& twice);
  void ApplyOwnPoison(int s, int poison);
  int OwnPoison(int s, bool immune);
  int CriticalChance(int s);
  int ReduceBySkill13(int defender, int damage, CFightCommand_AttackAction* action);
  void EmitMaxMV(int s);
  void EndOfEffect8(int s);

  // The rewards.
  void GainCardExp(int s, int result, FightUpgrade& up);
  void GainCollectionExp(int s);
  void ApplyExp(int s, int exp, FightUpgrade& up);

  std::vector<std::unique_ptr<CFightEffect>> m_apEffect;
  OutputFn m_pfnOutput = nullptr;
  void* m_pContext = nullptr;
  EndFn m_pfnEnd = nullptr;
  bool m_bPause = false;
  bool m_bRunning = false;
  DWORD m_dwTimer = 0;
  DWORD m_dwTimeUsed = 0;
  DWORD m_dwTimeLimit = NO_LIMIT;
  int m_nLastActor = -1;
  CNPCBaseData* m_apRole[2] = {};
  CFightSide m_aSide[2];
  bool m_bEscape = true;
  bool m_bPurchase = false;
  std::vector<FightBytes> m_aPending;
  int m_nDuelSide = -1;
  int m_nDuelOutcome = -1;

  bool m_abRemote[2] = {};
  int m_anChargeCredit[2] = {};  // ms of charge a remote side may still use

  int m_nCallDepth = 0;
  std::deque<std::pair<int, FightBytes>> m_aDeferred;  // commands that came in during a call
};

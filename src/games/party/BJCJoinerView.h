// BJCJoinerView: one contestant of a rock-paper-scissors bout on the left or the
// right half of the bout screen: its hit-point bar, its name plate, the answer
// prompt for the player and one character animation at a time. It observes the
// contestant and follows its choice, answer, hit points and state by itself; the
// bout screen calls it directly only for being hit, the wrong answers and the
// bout's result.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "ui/ProcessCtrl.h"
#include "ui/SequenceControls.h"
#include "ui/Subject.h"

class BJCJoiner;

class BJCJoinerView : public C_DXDialog {
 public:
  enum {
    ANIM_WAIT, ANIM_WIN, ANIM_LOSE, ANIM_BAO, ANIM_JIAN, ANIM_CHUI, ANIM_ATTACK, ANIM_DEFENCE,
    ANIM_ATTACK_WRONG, ANIM_DEFENCE_WRONG, ANIM_BEEN_ATTACKED, ANIM_COUNT
  };

  BJCJoinerView() = default;
  ~BJCJoinerView() override = default;
  using C_DXDialog::Create;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;

  // Binds the view to a contestant and a side; every animation is loaded again.
  void SetJoiner(BJCJoiner* joiner, bool leftSide);
  BJCJoiner* GetJoiner() const { return m_pJoiner; }
  bool IsAttacking() const { return m_AttackSeq.IsRunning(); }

  // mode: below 0 looping, 1 once, else looping that many times. The current
  // animation asked again changes nothing.
  void PlayAnim(C_DXTGA* anim, int mode);
  void ShowWait() { PlayAnim(&m_aAnim[ANIM_WAIT], -1); }
  void ShowWin() { PlayAnim(&m_aAnim[ANIM_WIN], 1); }
  void ShowLose() { PlayAnim(&m_aAnim[ANIM_LOSE], 1); }
  void ShowBao() { PlayAnim(&m_aAnim[ANIM_BAO], 1); }
  void ShowJian() { PlayAnim(&m_aAnim[ANIM_JIAN], 1); }
  void ShowChui() { PlayAnim(&m_aAnim[ANIM_CHUI], 1); }
  void ShowDefence() { PlayAnim(&m_aAnim[ANIM_DEFENCE], 1); }
  void ShowWrongDefence() { PlayAnim(&m_aAnim[ANIM_DEFENCE_WRONG], 1); }
  void ShowAttack();
  void ShowWrongAttack();
  void ShowBeenAttacked();
  void HideAll();
  void SetHP(float fraction) { m_Bar.SetPos(fraction); }

  void OnChoice(Subject*, int choice);
  void OnAnswer(Subject*, int answer);
  void OnHP(Subject*, int hp);
  void OnState(Subject*, int state);
  void OnAttackEnd(Subject*, int);

  // The character number of a contestant id: 1 to 4 for ids 0 to 3, else 0.
  static int CharacterOf(int id);

  C_DXTGA& GetAnim(int i) { return m_aAnim[i]; }
  C_DXTGA* GetCurrent() const { return m_pCurrent; }
  CProcessCtrl& GetBar() { return m_Bar; }
  C_DXBitmap& GetPlate() { return m_Plate; }
  C_DXTGA& GetPrompt() { return m_Prompt; }
  C_DXTGA& GetHammerDrop() { return m_HammerDrop; }
  C_DXTGA& GetHammerThrow() { return m_HammerThrow; }
  SequenceControls& GetAttackSequence() { return m_AttackSeq; }
  bool IsWrongAttack() const { return m_bWrongAttack != 0; }

 private:
  void BuildAttack(int character, bool leftSide);

  CProcessCtrl m_Bar;
  C_DXBitmap m_Plate;
  C_DXTGA m_aAnim[ANIM_COUNT];
  C_DXTGA m_Prompt;
  C_DXTGA m_HammerDrop;
  C_DXTGA m_HammerThrow;
  SequenceControls m_AttackSeq;
  BYTE m_bWrongAttack = 0;
  C_DXTGA* m_pCurrent = nullptr;
  BJCJoiner* m_pJoiner = nullptr;
  SubjectObserver* m_apHandle[4] = {};
  LifeToken m_Life;
};

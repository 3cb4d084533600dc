// BJCFightManager: a referee for one rock-paper-scissors bout without any window.
// It observes two contestants, compares their choices 1000 ms after both have
// chosen, sets the roles, resolves each exchange as soon as the attacker answers
// (by the defender's answer) and records the winner, telling nobody. Its owner
// drives it with Update and reads the roles and the winner.
#pragma once

#include "engine/Callback.h"
#include "ui/KXTimer.h"
#include "ui/Subject.h"

class BJCJoiner;

class BJCFightManager {
 public:
  static constexpr unsigned kCompareMs = 1000;

  BJCFightManager();
  virtual ~BJCFightManager() = default;
  BJCFightManager(const BJCFightManager&) = delete;
  BJCFightManager& operator=(const BJCFightManager&) = delete;

  virtual void Update(unsigned elapsedMs);
  void Start(BJCJoiner* first, BJCJoiner* second);
  void GetRoles(BJCJoiner** attacker, BJCJoiner** defender) const {
    *attacker = m_pAttacker;
    *defender = m_pDefender;
  }
  BJCJoiner* GetWinner() const { return m_pWinner; }
  KX::TimerSubject& GetCompareTimer() { return m_CompareTimer; }

  void NewRound();
  void OnChoice(Subject*, int);
  void OnAnswer(Subject*, int);
  int Compare(unsigned, unsigned);
  void CheckBout();

 private:
  void DetachAll();

  owning_ptr<callback_base> m_pAnswerPhase;  // no setter: stays empty
  SubjectObserver* m_apHandle[4] = {};
  BJCJoiner* m_pFirst = nullptr;
  BJCJoiner* m_pSecond = nullptr;
  BJCJoiner* m_pWinner = nullptr;
  KX::TimerSubject m_CompareTimer;
  BJCJoiner* m_pAttacker = nullptr;
  BJCJoiner* m_pDefender = nullptr;
  LifeToken m_Life;
};

// The rock-paper-scissors tournament's model: BJCJoiner is one contestant with
// its name, hit points, choice, answer and a small state machine (a computer
// contestant answers by itself after a delay); CBaoJianChuiGame holds the four
// contestants, the queue from which bouts are paired and the fixed seeding list
// that the score table draws. Neither draws anything: the bout screen, the views,
// the host and the score table observe and drive them.
#pragma once

#include <deque>
#include <string>

#include "ui/KXTimer.h"
#include "ui/Subject.h"

class BJCJoiner : public RegisterSubject {
 public:
  enum { CHOICE_NONE = 0, CHOICE_BAO = 1, CHOICE_JIAN = 2, CHOICE_CHUI = 3 };
  enum { ANSWER_NONE = 0, ANSWER_ATTACK = 1, ANSWER_DEFEND = 2 };
  enum { STATE_IDLE = 0, STATE_CHOOSING = 1, STATE_CHOSEN = 2, STATE_ANSWERING = 3, STATE_ANSWERED = 4 };
  static constexpr int kFullHP = 100;

  BJCJoiner() = default;
  ~BJCJoiner() override = default;

  virtual void Update(unsigned elapsedMs) { m_AnswerTimer.Update(elapsedMs); }
  virtual void NotifyState() { Notify(this, m_StateObservers, m_nState); }

  void Init(int id, std::string name);
  int GetID() const { return m_nID; }
  int GetChoice() const { return m_nChoice; }
  int GetAnswer() const { return m_nAnswer; }
  int GetState() const { return m_nState; }
  int GetHP() const { return m_nHP; }
  std::string GetName() const { return m_strName; }
  bool IsAttacker() const { return m_bAttacker != 0; }

  void ResetHP();
  // Never below 0; the observers are told the new value even when it did not change.
  int Hurt20() { return Hurt(20); }
  int Hurt40() { return Hurt(40); }
  void SetAttacker(int flag) { m_bAttacker = static_cast<unsigned char>(flag != 0); }

  // Each acts only in the state that takes it (see the table in the .cpp).
  void BeginChoose();
  void Choose(int choice);
  void BeginAnswer();
  void Answer(int answer);
  void Idle();
  void ComputerChoose();
  void ComputerAnswer();
  int OnAnswerTimer(unsigned, unsigned);

  ObserverList& ChoiceObservers() { return m_ChoiceObservers; }
  ObserverList& AnswerObservers() { return m_AnswerObservers; }
  ObserverList& HPObservers() { return m_HPObservers; }
  ObserverList& StateObservers() { return m_StateObservers; }
  KX::Timer& GetAnswerTimer() { return m_AnswerTimer; }

 private:
  int Hurt(int amount);

  ObserverList m_ChoiceObservers;
  ObserverList m_AnswerObservers;
  ObserverList m_HPObservers;
  ObserverList m_StateObservers;
  KX::Timer m_AnswerTimer;
  unsigned char m_bAttacker = 0;
  int m_nID = 0;
  int m_nChoice = CHOICE_NONE;
  int m_nAnswer = ANSWER_NONE;
  int m_nState = STATE_IDLE;
  int m_nHP = 0;
  std::string m_strName;
};

// Whether choice a beats choice b in the cycle 1, 2, 3, 1 (each beats the one before).
bool BJCBeats(int a, int b);

class CBaoJianChuiGame {
 public:
  using JoinerQueue = std::deque<BJCJoiner*>;
  // The two lists the score table receives together; it reads the seeding list.
  struct Lists {
    JoinerQueue* pQueue;
    const JoinerQueue* pSeeding;
  };

  CBaoJianChuiGame() = default;
  virtual ~CBaoJianChuiGame() = default;
  CBaoJianChuiGame(const CBaoJianChuiGame&) = delete;
  CBaoJianChuiGame& operator=(const CBaoJianChuiGame&) = delete;

  // The player and the contestants of texts 660, 659 and 658, queued and seeded in that order.
  void Init();
  // False, the pair unchanged, when fewer than two wait.
  bool PopPair();
  void GetPair(BJCJoiner** first, BJCJoiner** second) const {
    *first = m_pFirst;
    *second = m_pSecond;
  }
  // Callers pass 0 to 3.
  BJCJoiner* GetJoiner(int index) { return &m_aJoiner[index]; }
  void Append(BJCJoiner* joiner) { m_Queue.push_back(joiner); }
  Lists GetLists() { return Lists{&m_Queue, &m_Seeding}; }
  const JoinerQueue& GetQueue() const { return m_Queue; }
  const JoinerQueue& GetSeeding() const { return m_Seeding; }

 private:
  BJCJoiner m_aJoiner[4];
  BJCJoiner* m_pFirst = nullptr;
  BJCJoiner* m_pSecond = nullptr;
  JoinerQueue m_Queue;
  JoinerQueue m_Seeding;
};

/*
 * Implements a contestant's life as state objects: the machine hands each event to its current
 * state, which answers by changing the machine. A dish taken while waiting starts the eating
 * timer, and its end picks Lose or Waiting by the fullness. The states hold no contestant data, so
 * all contestants can share them.
 */
#include "games/party/FoodGameJoiner.h"

#include <algorithm>

namespace {

class FoodStateWaiting : public FoodGameJoinerState {
 public:
  FoodStateWaiting() : FoodGameJoinerState(WAITING) {}
  void Win(FoodGameJoinerFSM& fsm) override { fsm.ChangeState(Won()); }
  void Eat(FoodGameJoinerFSM& fsm, TakeResult* result) override {
    // The food is added before the state changes, so the observer told by ChangeState already
    // reads the new dish and fullness.
    fsm.AddFood(result);
    fsm.ChangeState(Eating());
    fsm.GetStateTimer().Set(FoodGameJoinerFSM::kEatingMs, false, &fsm, &FoodGameJoinerFSM::OnTimer, true);
  }
};

class FoodStateEating : public FoodGameJoinerState {
 public:
  FoodStateEating() : FoodGameJoinerState(EATING) {}
  // A winner never bursts afterwards: his eating period stops here.
  void Win(FoodGameJoinerFSM& fsm) override {
    fsm.GetStateTimer().Enable(false);
    fsm.ChangeState(Won());
  }
  void OnTimer(FoodGameJoinerFSM& fsm) override {
    fsm.ChangeState(fsm.GetFullness() >= FoodGameJoiner::kFull ? Lose() : Waiting());
  }
};

// Lose and Win are final: they ignore every event.
class FoodStateFinal : public FoodGameJoinerState {
 public:
  explicit FoodStateFinal(int id) : FoodGameJoinerState(id) {}
};

}  // namespace

FoodGameJoinerState* FoodGameJoinerState::Waiting() {
  // Built on first use, so a contestant's initial state exists however early the contestant is
  // constructed.
  static FoodStateWaiting s_Waiting;
  return &s_Waiting;
}
FoodGameJoinerState* FoodGameJoinerState::Eating() {
  static FoodStateEating s_Eating;
  return &s_Eating;
}
FoodGameJoinerState* FoodGameJoinerState::Lose() {
  static FoodStateFinal s_Lose(LOSE);
  return &s_Lose;
}
FoodGameJoinerState* FoodGameJoinerState::Won() {
  static FoodStateFinal s_Win(WIN);
  return &s_Win;
}

int FoodGameJoinerFSM::OnTimer(unsigned, unsigned) {
  m_pState->OnTimer(*this);
  return 0;
}

void FoodGameJoinerFSM::ChangeState(FoodGameJoinerState* state) {
  m_pState = state;
  if (m_pObserver) (*m_pObserver)();
}

void FoodGameJoinerFSM::Win() { m_pState->Win(*this); }

void FoodGameJoinerFSM::Eat(TakeResult* result) {
  // The state works on the machine's own copy; a null result offers the previous take again.
  if (result) m_LastTake = *result;
  m_pState->Eat(*this, &m_LastTake);
}

void FoodGameJoiner::AddFood(TakeResult* result) {
  m_aDishes.push_back(result->outcome);
  // A fullness of 90 with a change of 25 stops at 100, which then makes the end of eating choose
  // Lose.
  m_nFullness = std::clamp(m_nFullness + result->change, 0, kFull);
}

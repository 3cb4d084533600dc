// The eating contest's contestants: each is a small state machine that waits for a
// dish, eats it for five seconds and then waits again or, with a full stomach,
// bursts; the rules may declare it the winner at any time. The four states are
// shared objects; a contestant counts its dishes and its fullness (0 to 100) and
// tells one observer of every state change.
#pragma once

#include <string>
#include <vector>

#include "engine/Callback.h"
#include "ui/KXTimer.h"

// One bite: what was eaten (0 noodles, 1 hamburger, 2 ice cream) and the fullness
// it adds.
struct TakeResult {
  int outcome = 0;
  int change = 0;
};

class FoodGameJoinerFSM;

class FoodGameJoinerState {
 public:
  enum : int { WAITING = 0, EATING = 1, LOSE = 2, WIN = 3 };

  explicit FoodGameJoinerState(int id) : m_nId(id) {}
  virtual ~FoodGameJoinerState() = default;

  virtual void OnTimer(FoodGameJoinerFSM&) {}
  virtual void Win(FoodGameJoinerFSM&) {}
  virtual void Eat(FoodGameJoinerFSM&, TakeResult*) {}
  int GetId() const { return m_nId; }

  // The shared states.
  static FoodGameJoinerState* Waiting();
  static FoodGameJoinerState* Eating();
  static FoodGameJoinerState* Lose();
  static FoodGameJoinerState* Won();

 private:
  int m_nId;
};

class FoodGameJoinerFSM {
 public:
  static constexpr unsigned kEatingMs = 5000;

  FoodGameJoinerFSM() = default;
  virtual ~FoodGameJoinerFSM() = default;
  FoodGameJoinerFSM(const FoodGameJoinerFSM&) = delete;
  FoodGameJoinerFSM& operator=(const FoodGameJoinerFSM&) = delete;

  // The state timer ran out: the current state decides.
  virtual int OnTimer(unsigned extra, unsigned total);
  // Sets the state, then tells the observer.
  virtual void ChangeState(FoodGameJoinerState* state);
  virtual void Win();
  virtual TakeResult* GetLastTake() { return &m_LastTake; }
  // Keeps the take as the last one whatever the state does with it.
  virtual void Eat(TakeResult* result);
  virtual void AddFood(TakeResult* result) = 0;
  virtual int GetFullness() = 0;

  // Owned; replaces the previous observer.
  void SetObserver(callback_base* observer) { m_pObserver.reset(observer); }
  KX::Timer& GetStateTimer() { return m_StateTimer; }
  FoodGameJoinerState* GetState() const { return m_pState; }

 private:
  owning_ptr<callback_base> m_pObserver;
  KX::Timer m_StateTimer;
  FoodGameJoinerState* m_pState = FoodGameJoinerState::Waiting();
  TakeResult m_LastTake;
};

class FoodGameJoiner : public FoodGameJoinerFSM {
 public:
  static constexpr int kFull = 100;

  // Appends the outcome to the dishes; the fullness stays within 0 to 100.
  void AddFood(TakeResult* result) override;
  int GetFullness() override { return m_nFullness; }
  virtual void Update(unsigned elapsed) { GetStateTimer().Update(elapsed); }

  void Init(std::string name, int id) {
    m_strName = std::move(name);
    m_nId = id;
  }
  int GetId() const { return m_nId; }
  int GetDishes() const { return static_cast<int>(m_aDishes.size()); }
  const std::vector<int>& GetDishList() const { return m_aDishes; }
  int GetStateId() const { return GetState()->GetId(); }
  std::string GetName() const { return m_strName; }
  void SetName(std::string name) { m_strName = std::move(name); }
  int GetValue() const { return m_nValue; }

 protected:
  int m_nId = 0;
  std::string m_strName;
  int m_nValue = 0;
  int m_nFullness = 0;
  std::vector<int> m_aDishes;
};

// The player (id 0), whose value is his charm.
class FoodGamePlayer : public FoodGameJoiner {
 public:
  void Init(std::string name, int charm) {
    m_strName = std::move(name);
    m_nValue = charm;
  }
};

class FoodGameComputer : public FoodGameJoiner {};

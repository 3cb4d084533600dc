// The eating contest's referee. CDelicaciesGameRule owns the three contestants,
// the dish line and the host script, and a one-second clock: it lets a contestant
// take only in the line's pause with a dish in front of him, lets the computers
// take by chance, turns each bite into an outcome (CTakeFoodCalc), has the host
// comment on it, and declares the winner: the last one who has not burst, or after
// 60 seconds the one who ate the most dishes.
#pragma once

#include <map>
#include <memory>

#include "games/party/FoodCarrier.h"
#include "games/party/FoodGameJoiner.h"
#include "games/party/FoodPresenter.h"
#include "engine/Callback.h"
#include "ui/KXTimer.h"

// The bite outcomes and what each adds to the fullness.
class CTakeFoodCalc {
 public:
  enum : int { NOODLES = 0, HAMBURGER = 1, ICE_CREAM = 2 };

  CTakeFoodCalc();
  virtual ~CTakeFoodCalc() = default;

  // The outcomes weighted by the player's charm.
  TakeResult ForPlayer(int charm) const;
  // Type 1 or 2 (3 as 2); another type gives outcome -1 without change.
  TakeResult ForComputer(int type) const;

 private:
  TakeResult Draw(int noodles, int hamburger, int iceCream) const;
  std::map<int, int> m_Change;
};

class CDelicaciesGameRule {
 public:
  enum : int { STATE_CREATED = 0, STATE_RUNNING = 1, STATE_OVER = 2 };
  static constexpr int kSeats = 3;
  static constexpr int kContestSeconds = 60;
  static constexpr unsigned kBiteDelayMs = 500;
  // The computers' chances per frame, single precision as the game has them.
  static constexpr float kComputer1Chance = 0.2f;
  static constexpr float kComputer2Chance = 0.4f;

  CDelicaciesGameRule() = default;
  virtual ~CDelicaciesGameRule() = default;
  CDelicaciesGameRule(const CDelicaciesGameRule&) = delete;
  CDelicaciesGameRule& operator=(const CDelicaciesGameRule&) = delete;

  // Seats the player (name and charm of the player character) and the two
  // computers (texts 658 and 659); binds the host script.
  void Init();
  // Owned; called once, when the contest ends.
  void SetEndCallback(callback_base* callback) { m_pEnd.reset(callback); }
  void Start();
  virtual void Update(unsigned elapsed);
  virtual void OnClockTick();
  virtual void OnCarrierMoved() { UpdateTriggers(); }
  virtual void OnCarrierStopped() { UpdateTriggers(); }

  int GetState() const { return m_nState; }
  bool CanTake(int id) const;
  void Take(int id);

  FoodCarrier& GetCarrier() { return m_Carrier; }
  Presenter& GetPresenter() { return m_Presenter; }
  KX::CClock& GetClock() { return m_Clock; }
  // Null when no contestant has the id.
  FoodGameJoiner* GetJoiner(int id) const;
  // The seat (0 to 2) of the contestant with the id, -1 when none.
  int IndexOfJoiner(int id) const;
  FoodGameJoiner* GetSeat(int seat) const;
  FoodGameJoiner* GetWinner() const { return m_pWinner; }
  // Among those who have not burst, in seat order, the first with more dishes
  // than every earlier one and more than none; null when nobody has eaten.
  FoodGameJoiner* FindTopEater() const;

  int BitePlayer(unsigned, unsigned) { return Bite(0); }
  int BiteComputer1(unsigned, unsigned) { return Bite(1); }
  int BiteComputer2(unsigned, unsigned) { return Bite(2); }

 private:
  void UpdateTriggers();
  void CheckEnd();
  bool CheckOneLeft();
  bool CheckTimeUp();
  void End();
  int Bite(int id);

  KX::CClock m_Clock;
  FoodCarrier m_Carrier;
  Presenter m_Presenter;
  std::unique_ptr<FoodGameJoiner> m_apSeat[kSeats];
  FoodGameJoiner* m_pWinner = nullptr;
  KX::SimpleTrigger m_aTake[kSeats];
  int m_nState = STATE_CREATED;
  owning_ptr<callback_base> m_pEnd;
};

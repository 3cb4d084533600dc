// The eating contest's dish line. FoodCarrier is the model: seven places that move
// on one place every two seconds, pausing for one second between moves, each
// holding a dish until a contestant takes it; it also holds the three one-shot
// bite timers the rules arm after a take. FoodCarrierView draws seven bowls that
// slide right along the bottom of the screen on a clock of its own and lifts the
// bowl of a dish just taken.
#pragma once

#include <deque>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DibBmp.h"
#include "engine/Callback.h"
#include "ui/KXTimer.h"
#include "ui/MoveWndCtl.h"

// A contestant's place along the line: 1 the player's, 2 computer 1's, 3 computer 2's.
enum FOOD_POSITION : int { FOOD_POSITION_PLAYER = 1, FOOD_POSITION_COMPUTER1 = 2, FOOD_POSITION_COMPUTER2 = 3 };

class FoodCarrier {
 public:
  using TakenObserver = function_1param_interface<FOOD_POSITION, bool>;
  enum : int { MOVING = 0, STOPPED = 1 };
  static constexpr int kPlaces = 7;
  static constexpr unsigned kStepMs = 1000;

  FoodCarrier() = default;
  virtual ~FoodCarrier() = default;
  FoodCarrier(const FoodCarrier&) = delete;
  FoodCarrier& operator=(const FoodCarrier&) = delete;

  // Fills the line to seven dishes and starts moving: the first pause comes after 1000 ms.
  void Start();
  virtual void Update(unsigned elapsed);
  int GetState() const { return m_nState; }
  bool HasDish(int position) const;
  // Empties the place; true (and the taken observer told) when a dish stood there.
  virtual bool TakeFood(int position);
  virtual int OnTimer(unsigned extra, unsigned total);

  // Each owned, replacing the previous one.
  void SetMovedCallback(callback_base* callback) { m_pMoved.reset(callback); }
  void SetStoppedCallback(callback_base* callback) { m_pStopped.reset(callback); }
  void SetTakenCallback(TakenObserver* callback) { m_pTaken.reset(callback); }

  // Seat 0 to 2.
  KX::Timer& GetBiteTimer(int seat) { return m_aBite[seat]; }
  const std::deque<bool>& GetLine() const { return m_Line; }

 private:
  // The line index of a position, -1 when it has none.
  int IndexOf(int position) const;

  owning_ptr<callback_base> m_pMoved;
  owning_ptr<callback_base> m_pStopped;
  owning_ptr<TakenObserver> m_pTaken;
  KX::Timer m_StepTimer;
  int m_nState = STOPPED;
  std::deque<bool> m_Line;
  KX::Timer m_aBite[3];
};

class FoodCarrierView : public C_DXDialog {
 public:
  static constexpr int kBowls = 7;
  static constexpr int kPlaceWidth = 133;
  static constexpr int kLineY = 499;
  static constexpr int kLiftHeight = 36;

  FoodCarrierView() = default;
  ~FoodCarrierView() override = default;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;

  // Hides the bowl at the position's place and lifts a bowl there; returns true.
  bool OnFoodTaken(FOOD_POSITION position);
  int OnStepTimer(unsigned extra, unsigned total);
  // Hides the bowl whose motion stands at queue index size - k - 1.
  void HideBowl(int k);

  C_DXBitmap& GetBowl(int i) { return m_aBowl[i]; }
  // The bowl at queue index i (0 the rightmost).
  C_DXBitmap* GetQueuedBowl(int i);
  C_DXBitmap& GetLifted(int seat) { return m_aLifted[seat]; }
  CDXMoveWndCtl& GetLift(int seat) { return m_aLift[seat]; }

 private:
  C_DibBmp m_BowlPicture;
  bool m_bBowlLoaded = false;
  C_DXBitmap m_aBowl[kBowls];
  CDXMoveWndCtl m_aMove[kBowls];
  std::deque<CDXMoveWndCtl*> m_Queue;
  C_DXBitmap m_aLifted[3];
  CDXMoveWndCtl m_aLift[3];
  KX::Timer m_StepTimer;
};

// CDelicaciesGame: the eating contest. The player and two computer contestants
// take bowls from a line that passes them and eat them while a host opens the
// contest, comments on every bite and closes it; a 60-second countdown limits it.
// The last contestant who has not burst wins, or at time-up the one who ate the
// most. A winning player gets 10000 money and a random card. The dialog owns the
// rules and every view; the party-game hall runs it modally.
//
// Use: construct, Create(0, caller, 0, 0), DoModal (returns 0), destroy.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXFlic.h"
#include "games/party/ClockView.h"
#include "games/party/DelicaciesGameRule.h"
#include "games/party/FoodCarrier.h"
#include "games/party/FoodPlayerView.h"
#include "games/party/FoodPresenterViews.h"
#include "ui/KXTimer.h"
#include "ui/MoveWndCtl.h"

class CDelicaciesGame : public C_DXDialog {
 public:
  static constexpr int kPrizeMoney = 10000;
  enum { MOVE_BIG_IN, MOVE_BIG_OUT, MOVE_SMALL_IN, MOVE_SMALL_OUT, MOVE_COUNT };

  CDelicaciesGame() = default;
  ~CDelicaciesGame() override = default;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // Shows the intro picture modally before anything of the contest moves.
  void OnActivate() override;

  void OnHostArrived();
  void OnHostLeft();
  void OnIntroDone();
  void StartContest();
  int OnAnnounceStep(unsigned extra, unsigned total);
  void TakeForPlayer();
  void OnContestOver();
  // The reward when the player won, then the end of the dialog with 0.
  void Finish();

  CDelicaciesGameRule& GetRules() { return m_Rules; }
  CClockView& GetClock() { return m_Clock; }
  FoodCarrierView& GetCarrierView() { return m_CarrierView; }
  CPresenterView& GetSmallHost() { return m_SmallHost; }
  FoodPresenterView& GetBigHost() { return m_BigHost; }
  FoodPlayerView& GetPlayerView(int seat) { return m_aPlayerView[seat]; }
  C_DXFlic& GetBackground() { return m_Background; }
  C_DXBitmap& GetChair() { return m_Chair; }
  CDXMoveWndCtl& GetMotion(int i) { return m_aMove[i]; }
  bool IsStarted() const { return m_bStarted; }

 private:
  void GiveRandomCard();

  CClockView m_Clock;
  FoodCarrierView m_CarrierView;
  CPresenterView m_SmallHost;
  FoodPlayerView m_aPlayerView[3];
  CDelicaciesGameRule m_Rules;
  C_DXFlic m_Background;
  C_DXBitmap m_Chair;
  KX::Timer m_StepTimer;
  int m_nStep = 0;
  FoodPresenterView m_BigHost;
  CDXMoveWndCtl m_aMove[MOVE_COUNT];
  bool m_bStarted = false;
};

// CBaoJianChuiGameUI: the bout screen of the rock-paper-scissors tournament. It
// plays one bout between two contestants by the game's rules (both choose; the
// winner of the comparison attacks, the loser defends; the attacker's answer
// settles the exchange) until one has no hit points left, reads the player's
// keys, shows the two contestant views and the ready, draw and result pictures,
// and calls back its owner with the winner (GetWinner) and the loser. A bout
// between two computers is decided at once by a coin toss.
#pragma once

#include "engine/DXDialog.h"
#include "games/party/BJCJoinerView.h"
#include "engine/Callback.h"
#include "ui/KXTimer.h"
#include "ui/Subject.h"

class BJCJoiner;

class CBaoJianChuiGameUI : public C_DXDialog {
 public:
  static constexpr unsigned kCompareMs = 500;
  static constexpr unsigned kExchangeMs = 2000;

  CBaoJianChuiGameUI();
  ~CBaoJianChuiGameUI() override = default;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;

  // Owned; called when a bout has a winner.
  void SetEndCallback(callback_base* callback) { m_pEndCallback.reset(callback); }
  void StartBout(BJCJoiner* left, BJCJoiner* right);
  // A modal box with the picture, ended after 2000 ms or by a key or a click.
  virtual void ShowPicture(const char* file);

  void NewRound();
  void OnChoice(Subject*, int choice);
  void OnAnswer(Subject* subject, int answer);
  int Compare(unsigned, unsigned);
  int CheckBout(unsigned, unsigned);
  void EndBout();

  // After the end callback: the winner and the loser of the bout.
  BJCJoiner* GetWinner() const { return m_pAttacker; }
  BJCJoiner* GetLoser() const { return m_pDefender; }
  BJCJoiner* GetLeft() const { return m_pLeft; }
  BJCJoiner* GetRight() const { return m_pRight; }
  BJCJoinerView& GetView(int i) { return i == 0 ? m_LeftView : m_RightView; }
  KX::Timer& GetCompareTimer() { return m_CompareTimer; }
  KX::Timer& GetExchangeTimer() { return m_ExchangeTimer; }

 private:
  BJCJoinerView& ViewOf(BJCJoiner* joiner) { return joiner == m_pLeft ? m_LeftView : m_RightView; }
  void DetachAll();

  owning_ptr<callback_base> m_pEndCallback;
  BJCJoinerView m_LeftView;
  BJCJoinerView m_RightView;
  BJCJoiner* m_pLeft = nullptr;
  BJCJoiner* m_pRight = nullptr;
  BJCJoiner* m_pAttacker = nullptr;
  BJCJoiner* m_pDefender = nullptr;
  SubjectObserver* m_apHandle[4] = {};
  KX::Timer m_CompareTimer;
  KX::Timer m_ExchangeTimer;
  LifeToken m_Life;
};

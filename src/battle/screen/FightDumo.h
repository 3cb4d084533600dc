// CFight_Dumo: the gamble duel, a modal popup of the battle screen. The player
// plays rock-paper-scissors against the computer, best of three decided throws
// (a draw does not count); the wins needed come with it, and the popup ends on a
// click once decided, with the number of throws the player won.
#pragma once

#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"

class CFight_Dumo : public C_DXDialog {
 public:
  static constexpr int kThrows = 3;
  // The buttons' ids are the choices.
  enum : int { CHOICE_PAPER = 0, CHOICE_ROCK = 1, CHOICE_SCISSORS = 2 };
  // The rules for 3, 2, 1 or 0 wins needed are texts 1046 to 1049 (1049 - wins);
  // 1049 also says the duel is lost, 1050 that it is won.
  static constexpr UINT kRulesText = 1049;
  static constexpr UINT kLostText = 1049;
  static constexpr UINT kWonText = 1050;

  CFight_Dumo();
  ~CFight_Dumo() override;

  // The wins needed; x and y are not used. 1.
  BOOL Create(int winsNeeded, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;

  int GetWins() const;
  int GetThrows() const { return m_nThrows; }
  BOOL IsFinished() const { return m_bFinished; }
  int GetPlayerChoice() const { return m_nPlayerChoice; }
  int GetComputerChoice() const { return m_nComputerChoice; }
  C_DXButton& Button(int i) { return m_aButton[i]; }

 private:
  void Throw(int choice);

  C_DXTGA m_tgaWinMark;
  C_DXTGA m_tgaLostMark;
  C_DXButton m_aButton[kThrows];
  C_DXTGA m_aHand[kThrows];
  int m_abWon[kThrows] = {};
  int m_nPlayerChoice = -1;
  int m_nComputerChoice = -1;
  int m_nThrows = 0;
  int m_bFinished = 0;
};

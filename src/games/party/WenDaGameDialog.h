// CWenDaGameDialog: the quiz. The player answers multiple-choice questions of
// question bank A against one computer contestant while a host introduces the game
// and announces the winner; the first to ten points wins, and a winning player
// gets 10000 money and a random card. Run modally by the party-game hall.
#pragma once

#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXSound.h"
#include "games/party/QuestionBoard.h"
#include "games/party/WenDaJoiner.h"
#include "games/party/WenDaPresenter.h"
#include "ui/MoveWndCtl.h"

class CWenDaGameDialog : public C_DXDialog {
 public:
  static constexpr int kWinningScore = 10;
  static constexpr int kPrizeMoney = 10000;
  enum { PLAYER = 0, COMPUTER = 1 };

  CWenDaGameDialog() = default;
  ~CWenDaGameDialog() override = default;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Shows the intro picture modally before anything of the quiz moves.
  void OnActivate() override;
  void Update(int* pElapsedMs) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;

  // The board level of an intelligence: 0 below 500, 1 below 1500, 2 below 3000, else 3.
  static int BoardLevelFor(int intelligence);

  void OnHostArrived();
  void OnIntroSpoken();
  void NewGame();
  void NextRound();
  void NewQuestion();
  // The first contestant, player then computer, with ten points or more; -1 none.
  int FindWinner();
  void PlayerAnswer(int answer);
  void ComputerAnswer();
  void OnClosingSpoken();

  CQuestionBoard& GetBoard() { return m_Board; }
  WenDaJoiner& GetJoiner(int i) { return m_aJoiner[i]; }
  WenDaJoinerView& GetJoinerView(int i) { return m_aView[i]; }
  WenDaPresenterView& GetHostView() { return m_HostView; }
  int GetRound() const { return m_nRound; }
  bool IsQuestionOpen() const { return m_bQuestionOpen != 0; }
  bool IsStarted() const { return m_bStarted != 0; }
  bool PlayerWon() const { return m_bPlayerWon != 0; }
  const std::vector<int>& GetUsedQuestions() const { return m_aUsed; }

 private:
  void OnJoinerTimerStopped(Subject*, int) { ComputerAnswer(); }

  C_DXBitmap m_Background;
  CQuestionBoard m_Board;
  WenDaJoiner m_aJoiner[2];
  WenDaJoinerView m_aView[2];
  WenDaPresenter m_Host;
  WenDaPresenterView m_HostView;
  int m_nRound = 0;
  BYTE m_bQuestionOpen = 0;
  CDXMoveWndCtl m_MoveIn;
  CDXMoveWndCtl m_MoveOut;
  BYTE m_bPlayerWon = 0;
  std::vector<int> m_aUsed;
  BYTE m_bStarted = 0;
  C_DXSoundBuffer m_SoundRight;
  C_DXSoundBuffer m_SoundWrong;
};

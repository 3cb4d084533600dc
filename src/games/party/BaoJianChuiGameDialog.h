// CBaoJianChuiGameDialog: the rock-paper-scissors tournament. The player and three
// computer contestants play a knockout of three bouts; a host opens and closes it,
// the score table shows before every bout and after the final, and a player who
// wins the final gets 10000 money and a card. No key or button leaves it: it ends
// with 0 once the closing line has been shown.
//
// Use: construct, Create(0, notify window, 0, 0), DoModal, destroy.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXFlic.h"
#include "games/party/BJCJoinerView.h"
#include "games/party/BJCPresenter.h"
#include "games/party/BJCResultDialog.h"
#include "games/party/BaoJianChuiGame.h"
#include "games/party/BaoJianChuiGameUI.h"
#include "ui/MoveWndCtl.h"

class CBaoJianChuiGameDialog : public C_DXDialog {
 public:
  static constexpr int kPrizeMoney = 10000;

  CBaoJianChuiGameDialog() = default;
  ~CBaoJianChuiGameDialog() override = default;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Shows the intro picture modally; nothing of the tournament moves before it ends.
  void OnActivate() override;
  void Update(int* pElapsedMs) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;

  void OnBoutEnd();
  void OnHostArrived();
  void OnOpeningDone();
  void OnClosingDone();
  void NextBout();
  void EndTournament();

  CBaoJianChuiGame& GetGame() { return m_Game; }
  CBaoJianChuiGameUI& GetBout() { return m_Bout; }
  BJCPresenterView& GetHostView() { return m_HostView; }
  CBJCResultDialog& GetScoreTable() { return m_ScoreTable; }
  bool IsFinished() const { return m_bFinished != 0; }
  bool IsIntroShown() const { return m_bIntroShown != 0; }

 private:
  C_DXFlic m_Background;
  C_DXBitmap m_Versus;
  C_DXBitmap m_LeftBarFrame;
  C_DXBitmap m_RightBarFrame;
  CBaoJianChuiGame m_Game;
  CBaoJianChuiGameUI m_Bout;
  BJCJoinerView m_aSpareView[2];  // never created or shown: the bout screen has its own
  BJCJoiner* m_pFirst = nullptr;
  BJCJoiner* m_pSecond = nullptr;
  BJCPresenter m_Host;
  BJCPresenterView m_HostView;
  CDXMoveWndCtl m_HostIn;
  CDXMoveWndCtl m_HostOut;
  BYTE m_bFinished = 0;
  CBJCResultDialog m_ScoreTable;
  BYTE m_bIntroShown = 0;
};

// CBJCResultDialog: the tournament's score table, run modally before each bout
// and once after the final: a dim layer fades in over the game, then the table,
// the four portraits in seeding order, a cross on every contestant who has lost
// and a bracket line per finished bout on its winner's side; before a bout the
// coming pair's portraits blink (CShineControl). It ends itself after a fixed wait.
#pragma once

#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "games/party/BaoJianChuiGame.h"
#include "ui/KXTimer.h"
#include "ui/TimerControl.h"

// Blinks a window: shown and hidden in turn on every tick, shown for good at the end.
class CShineControl : public CTimerControl {
 public:
  void Init(C_BaseWnd* wnd) { m_pWnd = wnd; }
  // Shows the window; tells nobody.
  void Finish() override;
  C_BaseWnd* GetWindow() const { return m_pWnd; }

 protected:
  void Action() override;

 private:
  C_BaseWnd* m_pWnd = nullptr;
};

class CBJCResultDialog : public C_DXDialog {
 public:
  static constexpr unsigned kFadeStepMs = 50;
  static constexpr unsigned kWaitMs = 5000;
  static constexpr unsigned kFinalWaitMs = 2000;
  enum { LINE_FINAL_LEFT, LINE_FINAL_RIGHT, LINE_BOUT1_LEFT, LINE_BOUT1_RIGHT, LINE_BOUT2_LEFT, LINE_BOUT2_RIGHT,
         LINE_COUNT };

  CBJCResultDialog() = default;
  ~CBJCResultDialog() override = default;
  using C_DXDialog::Create;

  // Returns 1.
  virtual BOOL Create(int id, C_BaseWnd* notify, int x, int y, CBaoJianChuiGame::Lists lists,
                      CBaoJianChuiGame* game);
  void Update(int* pElapsedMs) override;
  void OnActivate() override;

  // A cross, owned by the table, over the contestant's portrait.
  void AddLoser(BJCJoiner* joiner);
  void AddResult(bool leftWon);

  void OnFadeEnd(Subject*, int);
  void StartWait();
  void BlinkPair();
  int OnWaitEnd(unsigned, unsigned);

  C_DXBitmap& GetDim() { return m_Dim; }
  C_DXBitmap& GetTable() { return m_Table; }
  C_DXBitmap& GetLine(int i) { return m_aLine[i]; }
  C_DXTGA& GetPortrait(int i) { return m_aPortrait[i]; }
  CShineControl& GetBlink(int i) { return m_aBlink[i]; }
  CIncAlphaControl& GetFade() { return m_Fade; }
  KX::Timer& GetWaitTimer() { return m_WaitTimer; }
  const std::vector<BYTE>& GetResults() const { return m_aResult; }
  int GetCrossCount() const { return m_nCrosses; }

 private:
  C_DXBitmap m_Dim;
  C_DXBitmap m_Table;
  C_DXBitmap m_aLine[LINE_COUNT];
  CIncAlphaControl m_Fade;
  CShineControl m_aBlink[2];
  C_DXTGA m_aPortrait[4];
  CBaoJianChuiGame::Lists m_Lists{};
  CBaoJianChuiGame* m_pGame = nullptr;
  std::vector<BYTE> m_aResult;
  KX::Timer m_WaitTimer;
  int m_nCrosses = 0;
  LifeToken m_Life;
};

// Training, C_Train_UI, of the board's training square: the player picks one of the
// four attributes, pays money in CSpendMoneyToTrain to better the odds, and four
// bars reveal an outcome the draws fixed at payment: time and gold (amount / 250)
// against difficulty and luck. At least as high wins 100 of the attribute, else 5
// to 9; an owned work skill multiplies the gain (the digits show the plain gain).
// The run always ends with 0; the attribute animations queued on the background
// loader are withdrawn on every way out.
#pragma once

#include <string>
#include <vector>

#include "services/BitmapNumber.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "ui/UIDialog.h"

// The payment: a slider and a digits-only editor; answers the amount (0 or more)
// or -1 when the player backs out.
class CSpendMoneyToTrain : public CDXDialog {
 public:
  enum { ID_START = 30, ID_BACK = 31, ID_EDIT = 32 };
  static constexpr int kBarX = 292;
  static constexpr int kBarRight = 422;
  static constexpr int kKnobY = 250;

  CSpendMoneyToTrain() = default;
  ~CSpendMoneyToTrain() override = default;

  // Money / 130, or 76 from 10000 money on.
  static int SliderFactor(int money);

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void ProcessMouse() override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;

  // The amount the mouse's x asks while dragging.
  void DragTo(int x);
  // Reads the editor's number after a change.
  void OnEditChange();

  int GetAmount() const { return m_nAmount; }
  int GetFactor() const { return m_nFactor; }
  int GetBarWidth() const { return m_nBarWidth; }
  int GetKnobX() const { return m_bmpKnob.GetX(); }
  bool IsDragging() const { return m_bDragging; }
  std::string GetRateText() const { return m_txtRate.GetText(); }
  C_DXTextEditer& GetEditor() { return m_Editor; }

 private:
  int MaxAmount() const;
  void SetBar(int width, int knobX);
  void ShowAmount();

  int m_nAmount = 0;
  int m_nFactor = 0;
  int m_nBarWidth = 0;
  bool m_bDragging = false;

 public:
  // The dialog's widgets, where its layout puts them.
  C_DXBitmap m_bmpOverlay, m_bmpFrame, m_bmpBar, m_bmpKnob;
  C_DXButton m_btnStart, m_btnBack;
  C_DXTextEditer m_Editor;
  C_DXStaticText m_txtRate;
};

class C_Train_UI : public CDXDialog {
 public:
  enum { ID_RETURN = 1000 };
  // Running stages, in the order they run: time, difficulty, gold, luck.
  enum { STAGE_TIME = 0, STAGE_LUCK = 1, STAGE_DIFFICULTY = 2, STAGE_GOLD = 3, STAGE_DONE = 4 };
  static constexpr int kMaxSegments = 44;

  C_Train_UI();
  ~C_Train_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  int DoModal() override;

  struct Draws {
    int time, gold, difficulty, luck;
  };
  // The draws of a payment of `amount`, in their rand() order: time, difficulty,
  // the luck's sign; 10000 moves the time so that the player wins.
  static Draws DrawValues(int amount);

  // What follows a payment of `amount` for attribute button `id`: the draws, the
  // money, the attribute's animation and the first stage.
  void StartTraining(int id, int amount);

  int GetAttribute() const { return m_nAttr; }
  int GetTime() const { return m_nTime; }
  int GetGold() const { return m_nGold; }
  int GetDifficulty() const { return m_nDifficulty; }
  int GetLuck() const { return m_nLuck; }
  bool IsWin() const { return m_nTime + m_nGold >= m_nDifficulty + m_nLuck; }
  int GetStage() const { return m_nStage; }
  int GetBar(int stage) const { return m_anBar[stage]; }
  bool IsResultShown() const { return m_bResult; }
  bool IsGainApplied() const { return m_bGainApplied; }
  int GetGain() const { return m_nGain; }
  // The digits the gain pictures show (the plain gain, before a skill multiplies).
  const std::vector<int>& GetGainDigits() const { return m_anGainDigits; }
  std::string GetStatusText() const { return m_txtStatus.GetText(); }
  C_DXButton& GetReturnButton() { return m_btnReturn; }

 private:
  void Step();
  void StepTime();
  void EndStage(int next);
  void RunResult(int elapsed);
  void ApplyGain();
  void End();
  void CancelLoads();
  void DrawColumn(C_DXBitmap& groove, int x, C_DXBitmap& lower, int lowerCount, C_DXBitmap* upper, int upperCount);
  void RefreshNumbers();

  int m_nAttr = -1;
  int m_nTime = 0, m_nGold = 0, m_nDifficulty = 0, m_nLuck = 0;
  int m_anBar[4] = {};
  int m_nStage = STAGE_TIME;
  int m_nShownStage = -1;
  int m_nStepMs = 0;
  int m_nPauseMs = 0;
  bool m_bDown = false;
  int m_nTurns = 0;
  bool m_bResult = false;
  bool m_bGainApplied = false;
  bool m_bIntro = true;
  int m_nResultPhase = 0;
  int m_nResultMs = 0;
  int m_nGain = 0;
  std::vector<int> m_anGainDigits;

 public:
  // The screen's widgets, where its layout puts them.
  CAniBitmapNumber m_numHp, m_numAttr[4], m_numMoney;
  C_DXButton m_btnAttr[4];
  C_DXButton m_btnReturn;
  C_DXFlic m_flicAttr[4];
  C_DXFlic m_flicReel[4];
  C_DXTGA m_tgaLabel[4];
  C_DXBitmap m_bmpEmpty, m_bmpFrame, m_bmpGroove, m_bmpCleanGroove;
  C_DXBitmap m_bmpSegment[4];
  C_DXTGA m_tgaPlate, m_tgaTalk, m_tgaResult, m_tgaRise;
  C_DXBitmap m_bmpPortrait, m_bmpOverlay, m_bmpDigits[3];
  C_DXStaticText m_txtStatus, m_txtSmall;
  C_DXSoundBuffer m_sndRise, m_sndResult;
};

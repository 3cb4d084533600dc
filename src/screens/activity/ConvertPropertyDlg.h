// CConvertPropertyDlg, the attribute conversion of the converting spirit: for each
// of the four attributes (0 reputation, 1 stamina, 2 intelligence, 3 charm) the
// player picks another attribute as target and a cost in steps of three; convert
// takes every row's cost and adds two thirds of it to the row's target, all four
// rows at once. Each row keeps a cost and a gain per target. A click on a row's
// cost or gain opens the number-entry counter, bounded by the row's source value.
// Exit or Escape ends it with 0; only convert changes the player.
#pragma once

#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CConvertPropertyDlg : public CDXDialog {
 public:
  enum { ID_PREV_TARGET = 30, ID_NEXT_TARGET = 34, ID_COST_DOWN = 38, ID_COST_UP = 42, ID_CONVERT = 46, ID_EXIT = 47 };
  static constexpr int kRows = 4;
  static constexpr int kRepeatFrames = 10;  // a held step button repeats after this many updates and one more

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // The cost of the row's target by +3 or -3, kept within 0 and the source value.
  void StepCost(int row, bool up);
  // The row's next or previous target, never the row's own attribute.
  void StepTarget(int row, bool next);
  // Shows the row's cost and gain for its target; recompute first makes the gain
  // two thirds of the cost.
  void ShowRow(int row, bool recompute);
  // Takes the costs, adds the gains and clears the screen.
  void Convert();

  static RECT CostArea(int row);
  static RECT GainArea(int row);

  struct Row {
    C_DXStaticText source, cost, name, gain;
    C_DXButton costUp, costDown, nextTarget, prevTarget;
  };
  int m_anSource[kRows] = {};
  int m_anCost[kRows][kRows] = {};
  int m_anGain[kRows][kRows] = {};
  int m_anTarget[kRows] = {1, 0, 0, 0};
  int m_anRepeat[kRows] = {};
  Row m_aRow[kRows];
  C_DXButton m_btnConvert, m_btnExit;
  POINT m_ptOrigin{80, 60};

 private:
  void ReadSources();
  void ShowTargetName(int row);
  // Runs the number-entry counter over the row's cost (false) or gain (true).
  void TypeNumber(int row, bool gain);
};

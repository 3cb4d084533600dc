// CCounter, the wage counter of the work square: a rating animation chosen by the
// size of the amount, then five digit wheels that start at the amount's digits and
// roll down to zero while the money flows into the player's purse one place value
// at a time (units first). A click skips the show; however it ends, the player
// has exactly the money of the start plus the amount (within the money's limit).
#pragma once

#include <memory>

#include "engine/DXBitmap.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class CCounter : public CDXDialog {
 public:
  static constexpr int kWheels = 5;  // units, tens, hundreds, thousands, ten-thousands
  static constexpr int kWheelTop = 284;
  static constexpr int kWheelX[kWheels] = {409, 392, 375, 359, 342};
  static constexpr int kDigitHeight = 15;
  static constexpr const char* kPanel = "uidata\\pvd\\changemoney_ui\\pan.bmp";
  static constexpr const char* kDigits = "uidata\\pvd\\changemoney_ui\\0-9.bmp";

  CCounter();
  ~CCounter() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override { CDXDialog::ProcessMouse(); }
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM*, LPARAM*) override {}
  // Prepares the wheels and the rating and runs the counter modally (0).
  virtual int ShowAmount(int amount);
  // Sets the money to the start's plus the amount and ends the run.
  virtual void Finish(int code);

  // The rating animation of an amount (a path of the game folder).
  static const char* RatingFile(int amount);

  int m_nAmount = 0;
  int m_nStartMoney = 0;
  int m_nDelay = 500;
  int m_nStep = 5;
  int m_anOffset[kWheels] = {};  // digit × 15 of each wheel
  int m_nRemain = 0;             // what the rolling wheel has still to go
  int m_abWheelDone[kWheels] = {};
  int m_bStarted = 0, m_bAllDone = 0, m_bFinished = 0, m_bRatingShown = 0;
  C_DXBitmap m_bmpPanel;
  C_DXBitmap m_abmpWheel[kWheels];
  C_DXTGA m_Rating;
  C_DXSoundBuffer m_sndCoin;
  std::unique_ptr<C_DXSoundBuffer> m_pSlotSound;

  // The payment steps of the wheel rolling, shared by every counter; 0 whenever a
  // wheel finishes.
  static int s_nPayStep;

 private:
  void ShowWheel(int wheel, int offset);
};

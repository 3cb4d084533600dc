// The rolling money counter of the money dialog (CToyDlg).
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXSound.h"
#include "ui/UIDialog.h"

// The rolling money counter: five digit wheels under a frame, turned one after the
// other from the ones, each adding (or taking) a unit of its place to the money
// every third step, so that with the step of 5 the money changes by exactly the
// amount. Its owner (the money dialog) watches m_bDone.
class CNewCounterDlg : public CDXDialog {
 public:
  static constexpr int kWheels = 5;
  static constexpr int kDigitHeight = 15;
  static constexpr int kWheelWidth = 14;
  static constexpr const char* kFrame = "uidata\\pvd\\money_ani\\pan.bmp";
  static constexpr const char* kDigits = "uidata\\pvd\\money_ani\\0-9.bmp";
  static constexpr const char* kSound = "sound\\laohuji.wav";

  CNewCounterDlg();
  ~CNewCounterDlg() override;

  void SetLayout(int x, int y, BOOL bRollUp, int step);
  void SetPositive(BOOL bPositive) { m_bPositive = bPositive; }
  // Loads the frame and the wheels at the layout's place and sets the wheels'
  // targets from the amount's digits; the sign gives the direction of the money.
  void SetAmount(int amount);
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  // One step of the roll; nothing once it is done.
  void Step();

  int m_nX = 200, m_nY = 200;
  BOOL m_bRollUp = TRUE;
  int m_nStep = 5;
  BOOL m_bPositive = TRUE;
  int m_nAmount = 0;  // as given, with its sign
  C_DXBitmap m_bmpFrame;
  // Ones, tens, hundreds, thousands, ten-thousands.
  C_DXBitmap m_abmpWheel[kWheels];
  int m_anTarget[kWheels] = {};  // pixels: 15 times the wheel's digit
  int m_nWheel = 0;              // the wheel turning
  int m_nPos = 0;                // its position in pixels
  int m_anSteps[kWheels] = {};
  int m_abWheelDone[kWheels] = {};
  int m_bDone = 0;
  C_DXSoundBuffer m_Sound;

 private:
  void ShowWheel(int wheel, int pos);
  void FinishWheel();
};

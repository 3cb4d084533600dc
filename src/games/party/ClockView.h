// CClockView: the two-digit countdown of the party games, 60 seconds counted down
// once from Start to "00" in digit pictures.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DibBmp.h"
#include "ui/KXTimer.h"

class CClockView : public C_DXDialog {
 public:
  CClockView() = default;
  ~CClockView() override = default;

  // Takes the whole screen as its size and shows "60" with its tens digit at (x, y);
  // returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override { return C_DXDialog::Draw(); }

  // Counts on from where the clock stands (a clock counts down only once).
  void Start() { m_Clock.Start(); }
  void Stop() { m_Clock.Pause(true); }
  // Both digits, with a leading zero.
  void ShowNumber(unsigned n);
  void OnClockTick();

  C_DXBitmap& GetTens() { return m_Tens; }
  C_DXBitmap& GetUnits() { return m_Units; }
  // The digit a window shows, -1 for none.
  int DigitShown(const C_DXBitmap& digit) const;

 private:
  void ShowDigit(C_DXBitmap& window, unsigned digit);

  C_DibBmp m_aDigits[10];
  bool m_abLoaded[10] = {};
  C_DXBitmap m_Units;
  C_DXBitmap m_Tens;
  KX::CClock m_Clock;
};

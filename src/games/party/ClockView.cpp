/*
 * Turns the ticks of a clock into two digit pictures. Update feeds the clock, its tick callback
 * takes the count from 60, and ShowNumber hangs one of ten bitmaps in each digit window. The
 * windows only point at those bitmaps, which the view owns.
 */
#include "games/party/ClockView.h"

#include <cstdio>

namespace {
constexpr int kClockSeconds = 60;
constexpr int kClockUnitsOffset = 32;
}  // namespace

BOOL CClockView::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  SetSize(800, 600);
  for (int i = 0; i < 10; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "data\\fngame\\delicacy\\shu\\%d.bmp", i);
    m_abLoaded[i] = m_aDigits[i].Attach(name) != 0;
    const POINT corner{0, 0};
    if (m_abLoaded[i]) m_aDigits[i].SetColorKeyAt(&corner);
  }
  m_Units.Create(0, this, x + kClockUnitsOffset, y);
  ShowDigit(m_Units, 0);
  AddChild(&m_Units, FALSE);
  m_Tens.Create(0, this, x, y);
  ShowDigit(m_Tens, 6);
  AddChild(&m_Tens, FALSE);
  m_Clock.SetTickCallback(make_callback(this, &CClockView::OnClockTick));
  return 1;
}

// A digit picture that did not load leaves the window empty.
void CClockView::ShowDigit(C_DXBitmap& window, unsigned digit) {
  if (digit > 9) return;
  window.AttachBmp(m_abLoaded[digit] ? &m_aDigits[digit] : nullptr);
  if (m_abLoaded[digit]) window.SetColorKey(0, 0, TRUE);
}

int CClockView::DigitShown(const C_DXBitmap& digit) const {
  for (int i = 0; i < 10; ++i)
    if (m_abLoaded[i] && digit.GetBmp() == &m_aDigits[i]) return i;
  return -1;
}

// Past 60 ticks the rest is negative and is dropped here, since as unsigned it would become a huge
// number; "00" stays up.
void CClockView::OnClockTick() {
  const int remaining = kClockSeconds - m_Clock.GetCount();
  if (remaining >= 0) ShowNumber(static_cast<unsigned>(remaining));
}

// 42 splits into 2 and 4. From 100 on, n / 10 exceeds 9 and ShowDigit leaves the old tens picture
// in place.
void CClockView::ShowNumber(unsigned n) {
  ShowDigit(m_Units, n % 10);
  ShowDigit(m_Tens, n / 10);
  Invalidate();
}

void CClockView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_Clock.Update(static_cast<unsigned>(*pElapsedMs));
}

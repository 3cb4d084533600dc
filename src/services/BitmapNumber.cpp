/*
 * Draws a number from a strip of digit cells, giving each digit one cell plus a pixel of space.
 * The drawn width is worked out whenever the strip or the value changes, and alignment and digit
 * positions rest on it. The counting variant passes its values through the same setter at each
 * update, so width and redrawing follow from there.
 */
#include "services/BitmapNumber.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"

namespace {

// Zero counts as one digit, since it is drawn as a single 0; 999 gives 2 + 1 = 3.
int DigitCount(int value) {
  if (value <= 0) return 1;
  return static_cast<int>(std::log10(static_cast<double>(value))) + 1;
}

}  // namespace

int CBitmapNumber::CellWidth() const { return (m_bmpDigits.m_nWidth + 1) / 10; }

// With a strip 79 pixels wide and three digits this is 3 + 3 * 80 / 10 = 27: three cells of 8 and
// three gaps of 1.
void CBitmapNumber::RecalcWidth() {
  const int n = DigitCount(m_nNumber);
  m_nDrawWidth = n + n * (m_bmpDigits.m_nWidth + 1) / 10;
}

BOOL CBitmapNumber::LoadDigits(const std::string& file) {
  m_bmpDigits.SetColorKey(0, 0, TRUE);
  m_bCreated = m_bmpDigits.Create(file.c_str(), 0, 0, FALSE) ? 1 : 0;
  RecalcWidth();
  RecalcRect();
  return m_bCreated;
}

void CBitmapNumber::SetNumber(int value) {
  if (value < 0 || value == m_nNumber) return;
  Invalidate();
  m_nNumber = value;
  RecalcWidth();
  RecalcRect();
  Invalidate();
}

BOOL CBitmapNumber::MoveTo(int x, int y, BOOL bRedraw) {
  if (bRedraw) Invalidate();
  C_BaseWnd::MoveTo(x, y, bRedraw);
  RecalcRect();
  if (bRedraw) Invalidate();
  return 1;
}

void CBitmapNumber::DrawDigits(plat::Surface& surface, int x, int y, const RECT& clip) {
  const LPDIRECTDRAWSURFACE7 strip = m_bmpDigits.GetSurface();
  if (!strip) return;
  const int c = CellWidth(), h = m_bmpDigits.m_nHeight;
  int px = x, py = y;
  if (m_nWidth > 0) {
    if (m_nAlign & ALIGN_HCENTER) px += (m_nWidth - m_nDrawWidth) / 2;
    if (m_nAlign & ALIGN_RIGHT) px += m_nWidth - m_nDrawWidth;
  }
  if (m_nHeight > 0) {
    if (m_nAlign & ALIGN_VCENTER) py += (m_nHeight - h) / 2;
    if (m_nAlign & ALIGN_BOTTOM) py += m_nHeight - h;
  }
  // From the last digit to the first; the value 0 draws one "0".
  int value = m_nNumber;
  for (int k = 0; k == 0 || value > 0; ++k, value /= 10) {
    const int d = value % 10;
    const RECT src{c * d, 0, c * (d + 1), h};
    // With cells of 8 and a drawn width of 27, the last digit lands at px + 18 and the third from
    // the end at px.
    plat::Blit(surface, px + m_nDrawWidth - k * (c + 1) - c - 1, py, *strip, src, plat::kBlitKeyed, &clip);
  }
}

int CBitmapNumber::Draw() {
  if (!m_bCreated || m_nNumber < 0 || !m_bVisible || !g_lpDD || !g_lpDD->GetBackBuffer()) return 0;
  // Only this frame's dirty part of the back buffer is drawn.
  DrawDigits(*g_lpDD->GetBackBuffer(), m_nX, m_nY, g_rcDirty);
  return 0;
}

int CBitmapNumber::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  if (!surface || !m_bCreated) return 0;
  DrawDigits(*surface, x, y, surface->Bounds());
  return 0;
}

int CBitmapNumber::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) { return DrawTo(surface, m_nX, m_nY); }

// ---------------------------------------------------------------------------

CAniBitmapNumber::CAniBitmapNumber() { CBitmapNumber::SetNumber(0); }

void CAniBitmapNumber::StartCount(int* pAmount, unsigned* pDurationMs, BYTE bUp) {
  // A call during a count starts again from the value shown at that moment.
  m_nStart = m_nNumber;
  m_nElapsed = 0;
  m_nAmount = std::max(*pAmount, 0);
  m_nDuration = *pDurationMs;
  m_bCounting = m_nDuration > 0;
  if (m_bCounting) {
    m_bUp = bUp;
    m_fRate = static_cast<float>(m_nAmount) / static_cast<float>(m_nDuration);
  }
}

void CAniBitmapNumber::Update(int* pElapsedMs) {
  CBitmapNumber::Update(pElapsedMs);
  if (!m_bCounting) return;
  m_nElapsed += static_cast<unsigned>(std::max(*pElapsedMs, 0));
  long long step = m_nAmount;
  // Once the time is up the whole amount is used, so float rounding cannot leave the count short.
  if (m_nElapsed < m_nDuration)
    step = static_cast<long long>(static_cast<float>(m_nElapsed) * m_fRate);
  else
    m_bCounting = 0;
  const long long value = m_bUp ? m_nStart + step : m_nStart - step;
  // A count that falls below zero becomes -1, which SetNumber ignores, so the last value shown
  // stays.
  SetNumber(static_cast<int>(std::clamp<long long>(value, -1, INT_MAX)));
  Invalidate();
}

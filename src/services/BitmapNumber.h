// CBitmapNumber: a non-negative number drawn from a strip of ten digit cells
// (0 to 9 side by side, equal widths), aligned inside its window. The card
// picture, the battle's numbers, the board's status bar, the trade screens and
// many lists use it. CAniBitmapNumber counts from its value up or down by an
// amount over a given time.
#pragma once

#include <string>

#include "engine/DXBitmap.h"

class CBitmapNumber : public C_BaseWnd {
 public:
  // Alignment flags; each acts only when the window has a size in that direction.
  enum : int { ALIGN_HCENTER = 1, ALIGN_RIGHT = 2, ALIGN_VCENTER = 4, ALIGN_BOTTOM = 8 };

  CBitmapNumber() = default;
  ~CBitmapNumber() override = default;

  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  virtual int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);

  // Loads the strip (kept when it is already loaded) with its colour key at pixel
  // (0, 0); the window's created flag says whether it loaded.
  BOOL LoadDigits(const std::string& file);
  // Ignored for a negative value and for the value shown.
  void SetNumber(int value);
  void SetAlign(int flags) { m_nAlign = flags; }

  int GetNumber() const { return m_nNumber; }
  int GetDrawWidth() const { return m_nDrawWidth; }
  int GetAlign() const { return m_nAlign; }
  C_DXBitmap& Digits() { return m_bmpDigits; }

 protected:
  C_DXBitmap m_bmpDigits;
  int m_nNumber = 0;
  int m_nDrawWidth = 0;
  int m_nAlign = ALIGN_HCENTER | ALIGN_VCENTER;

 private:
  int CellWidth() const;
  void RecalcWidth();
  void RecalcRect() { m_rcWnd = RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight}; }
  // Draws the digits with the window's corner at (x, y), clipped to clip.
  void DrawDigits(plat::Surface& surface, int x, int y, const RECT& clip);
};

class CAniBitmapNumber : public CBitmapNumber {
 public:
  CAniBitmapNumber();

  void Update(int* pElapsedMs) override;

  // Counts from the value shown by the amount (at least 0) over the duration,
  // up or down; a duration of 0 counts nothing.
  void StartCount(int* pAmount, unsigned* pDurationMs, BYTE bUp);
  BOOL IsCounting() const { return m_bCounting; }

 private:
  int m_nAmount = 0;
  unsigned m_nDuration = 0;
  float m_fRate = 0.0f;  // amount per millisecond
  unsigned m_nElapsed = 0;
  int m_nStart = 0;
  BYTE m_bCounting = 0;
  BYTE m_bUp = 1;
};

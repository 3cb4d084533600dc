#include "ui/FloatTip.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

CFloatTip g_FloatTip;
int g_nTipSquareId = -1;

CFloatTip::CFloatTip() {
  SetAlign(TEXT_HCENTER | TEXT_VCENTER);
  SetFont("Arial", 300, 18, 0);
}

// The measure lays lines out at the height the font asks for, but a face of one
// size draws its letters taller than that: the last line's letters reach down by
// the face's own height, and the tip keeps room for them so that none is cut.
SIZE CFloatTip::DrawnTextSize(HDC dc, SIZE measured, int step) {
  TEXTMETRICA tm{};
  if (!dc || step <= 0 || measured.cy <= 0 || !GetTextMetricsA(dc, &tm)) return measured;
  const int lines = (measured.cy + m_TextInfo.GetLineSpace()) / step;
  measured.cy = std::max<LONG>(measured.cy, std::max(lines - 1, 0) * step + tm.tmHeight);
  return measured;
}

void CFloatTip::RenderText() {
  if (m_pBmp) m_pBmp->Fill(m_crBack, nullptr, 0);
  m_bRenderPending = 0;
  const std::string& text = m_TextInfo.GetText();
  if (!m_pBmp || !m_pBmp->GetSurface() || text.empty()) return;

  HFONT old = nullptr;
  HDC dc = BeginTextDC(&old);
  const int step = m_TextInfo.GetFontHeight() + m_TextInfo.GetLineSpace();
  const SIZE measured = DrawnTextSize(dc, m_TextInfo.CalcTextSize(text.c_str(), m_nWidth, m_nHeight), step);
  RECT rc{0, 0, std::min<LONG>(measured.cx, m_pBmp->GetWidth()), std::min<LONG>(measured.cy, m_pBmp->GetHeight())};
  OffsetRect(&rc, 2, 2);

  const char* T = text.c_str();
  const int lastChar = m_nLastChar < 0 ? static_cast<int>(text.size()) : m_nLastChar;
  int index = 0;
  for (const TextSpan& line : m_TextInfo.GetLines()) {
    const int y = 2 + index++ * step;
    const int c = std::max(line.nStart, m_nFirstChar), d = std::min(line.nEnd, lastChar);
    if (c >= d) continue;
    TextOutA(dc, 2, y, T + c, d - c);
  }
  if (m_bMarkupColor) {
    // Coloured runs are drawn again over their line, at their place within it.
    for (const TextSpan& run : m_TextInfo.GetRuns()) {
      POINT at{0, 0}, lineStart{0, 0};
      const int line = m_TextInfo.GetLineFromChar(run.nStart);
      if (line < 0 || run.nEnd <= run.nStart) continue;
      m_TextInfo.GetCharPos(run.nStart, &at, dc);
      m_TextInfo.GetLinePos(line, &lineStart, dc);
      ::SetTextColor(dc, run.crColor);
      TextOutA(dc, 2 + at.x - lineStart.x, 2 + line * step, T + run.nStart, run.nEnd - run.nStart);
    }
  }
  EndTextDC(dc, old);

  InflateRect(&rc, 2, 2);
  m_szText = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  SetSrcRect(&rc, FALSE, FALSE);
  if (m_bTransparent) m_pBmp->SetColorKey(m_crBack);
}

void CFloatTip::SetTipText(const char* text) {
  if (!text || !*text) {
    SetText("");
    SetVisible(FALSE);
    return;
  }
  if (!IsSameText(text)) {
    SetText(text);
    m_bRenderPending = 1;
    RenderText();
    SetPosition(m_ptWanted.x, m_ptWanted.y);
    if (m_bVisible) Invalidate();
  }
  SetVisible(TRUE);
}

void CFloatTip::SetPosition(int x, int y) {
  m_ptWanted = POINT{x, y};
  const RECT& b = m_rcBounds;
  int dx = x < b.left ? b.left : x;
  if (x + m_szText.cx > b.right) dx = b.right - m_szText.cx;
  int dy = y < b.top ? b.top : y;
  if (y + m_szText.cy > b.bottom) dy = b.bottom - m_szText.cy;
  m_ptDrawn = POINT{dx, dy};
  Invalidate();
  if (!MoveTo(dx, dy, TRUE)) {
    m_ptDrawn = POINT{0, 0};
    return;
  }
  Invalidate();
}

void CFloatTip::SetVisible(BOOL bVisible) {
  // A tip hidden again changes no pixel: the board hides its job tip on every move of
  // the mouse outside the job area, and marking the hidden tip's place each time made
  // every idle frame redraw and present most of the screen.
  const bool wasHidden = !m_bVisible;
  m_bVisible = bVisible ? 1 : 0;
  Show(bVisible);
  if (bVisible || !wasHidden) Invalidate();
}

BOOL CFloatTip::IsSameText(const char* text) const { return GetText() == (text ? text : ""); }

void PlaceTipAtMouse(int x, int y, int cursorHeight) {
  const int height = g_FloatTip.GetSize().cy;
  if (y - height <= 10)
    g_FloatTip.SetPosition(x, y + cursorHeight + 2);
  else
    g_FloatTip.SetPosition(x, y - height - 5);
}

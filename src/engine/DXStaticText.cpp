/*
 * Draws a text label by way of a bitmap of its own. Setters change the text layout, colours or
 * shown range and mostly just raise m_bRenderPending; the next Draw or DrawTo then calls
 * RenderText, lets a running flash blend the result, and blits it. RecalcRects keeps the visible
 * part and the window rectangle in step with position, source part and clip area, and the dirty
 * rectangles are taken from that window rectangle. Create must succeed before SetText or MoveTo
 * has an effect.
 */
#include "engine/DXStaticText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/System.h"

namespace {

constexpr COLORREF kShadowColor = 0x2D2D2D;

// One channel-spread 5-6-5 value: green moved up so each channel has room.
inline std::int64_t Spread(std::uint16_t v) { return ((std::int64_t)(v & 0x07E0) << 16) | (v & 0xF81F); }

// Face names compare byte by byte with ASCII letters folded, as the system's own
// case-insensitive comparison does.
bool SameFace(const char* a, const char* b) {
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (; *a && *b; ++a, ++b)
    if (fold((unsigned char)*a) != fold((unsigned char)*b)) return false;
  return *a == *b;
}

}  // namespace

C_DXStaticText::C_DXStaticText() { m_nType = WNDTYPE_STATICTEXT; }

C_DXStaticText::~C_DXStaticText() {
  delete m_pBmp;
  delete m_psFlash;
}

BOOL C_DXStaticText::Create(const char* text, int width, int height, int x, int y, int id, C_BaseWnd* notify) {
  m_rcArea = g_rcScreen;
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  m_nWidth = width;
  m_nHeight = height;
  delete m_pBmp;
  m_pBmp = new C_DibBmp;
  if (!m_pBmp->CreateSurface(width, height)) {
    char line[96];
    std::snprintf(line, sizeof line, "C_DXStaticText::Create()::m_pBmp->Create(%d,%d)", width, height);
    WriteRunLogLine(line);
    delete m_pBmp;
    m_pBmp = nullptr;
    return 0;
  }
  m_rcSrc = m_rcVisible = RECT{0, 0, width, height};
  m_bRenderPending = 1;
  // MoveTo and SetText return early until this is set, so it has to be raised before they are
  // called.
  m_bCreated = 1;
  MoveTo(x, y, TRUE);
  m_TextInfo.SetBoxSize(width, height);
  SetText(text);
  m_nFirstChar = 0;
  m_nFirstLine = 0;
  m_nLastLine = -1;
  m_nLastChar = (int)m_TextInfo.GetText().size();
  if (m_psFlash) SaveFlashCopy();
  return 1;
}

void C_DXStaticText::SetText(const char* text) {
  if (!m_bCreated) return;
  if (!text) text = "";
  m_nFirstLine = m_nLastLine = -1;
  if (m_TextInfo.GetSourceText() != text) {
    m_bRenderPending = 1;
    m_TextInfo.SetText(text);
  }
  InvalidateIfVisible();
  m_nLastChar = (int)std::strlen(text);
  // This gives all runs m_crSegment, so a colour set for one run with SetRunColor does not outlast
  // a new text, font or alignment.
  RecolourRuns();
}

void C_DXStaticText::SetFont(const char* face, int weight, int height, int width) {
  const LOGFONT& lf = m_TextInfo.GetFont().GetLogFont();
  if (face && SameFace(face, lf.lfFaceName) && weight == lf.lfWeight && height == lf.lfHeight &&
      width == lf.lfWidth)
    return;
  m_bRenderPending = 1;
  m_TextInfo.SetFont(face, weight, height, width);
  RecolourRuns();
}

void C_DXStaticText::SetUnderline(BOOL bOn) {
  if ((bOn != 0) == (m_TextInfo.GetFont().IsUnderline() != 0)) return;
  m_bRenderPending = 1;
  m_TextInfo.SetUnderline(bOn);
  RecolourRuns();
}

void C_DXStaticText::SetItalic(BOOL bOn) {
  if ((bOn != 0) == (m_TextInfo.GetFont().IsItalic() != 0)) return;
  m_bRenderPending = 1;
  m_TextInfo.SetItalic(bOn);
  RecolourRuns();
}

void C_DXStaticText::SetAlign(int flags) {
  if (flags == m_TextInfo.GetAlign()) return;
  m_bRenderPending = 1;
  m_TextInfo.SetAlign(flags);
  RecolourRuns();
}

void C_DXStaticText::SetCharSpace(int n) {
  if (n == m_TextInfo.GetCharSpace()) return;
  m_bRenderPending = 1;
  m_TextInfo.SetCharSpace(n);
  RecolourRuns();
}

void C_DXStaticText::SetSingleLine(BOOL bOn) {
  m_bRenderPending = 1;
  m_bSingleLine = bOn;
  m_TextInfo.SetSingleLine(bOn);
  RecolourRuns();
}

void C_DXStaticText::SetMarkup(BOOL bOn) {
  m_bMarkupColor = bOn;
  m_TextInfo.SetMarkup(bOn);
}

void C_DXStaticText::SetTextColor(COLORREF colour) {
  if (colour == m_crText) return;
  m_crText = colour;
  m_bRenderPending = 1;
  InvalidateIfVisible();
}

void C_DXStaticText::SetBkColor(COLORREF colour) {
  if (colour == m_crBack) return;
  m_crBack = colour;
  // A transparent label keeps its bitmap (and key) until something else renders it.
  if (!m_bTransparent) m_bRenderPending = 1;
}

void C_DXStaticText::SetTransparent(BOOL bOn) {
  if (bOn == m_bTransparent) return;
  m_bTransparent = bOn;
  m_bRenderPending = 1;
}

// The colour is kept in m_crSegment even when no run matches, and RecolourRuns later gives it to
// all of them. Position -1 takes every run; otherwise the run must contain the position, and the
// flags say whether its ends count: in a run of 4 to 10, position 10 matches only with
// bToInclusive.
BOOL C_DXStaticText::SetSegmentColor(COLORREF colour, int position, BOOL bFromInclusive, BOOL bToInclusive) {
  bool changed = false;
  if (colour != m_crSegment) {
    m_crSegment = colour == 0 ? 0x0A0A0A : colour;
    changed = true;
  }
  for (TextSpan& run : m_TextInfo.GetRuns()) {
    bool from = bFromInclusive ? run.nStart <= position : run.nStart < position;
    bool to = bToInclusive ? position <= run.nEnd : position < run.nEnd;
    if ((position == -1 || (from && to)) && run.crColor != colour) {
      run.crColor = colour;
      changed = true;
    }
  }
  if (!changed) return 0;
  m_bRenderPending = 1;
  InvalidateIfVisible();
  return 1;
}

BOOL C_DXStaticText::SetRunColor(int index, COLORREF colour) {
  auto& runs = m_TextInfo.GetRuns();
  if (index < 0 || index >= (int)runs.size() || runs[(size_t)index].crColor == colour) return 0;
  runs[(size_t)index].crColor = colour;
  m_bRenderPending = 1;
  InvalidateIfVisible();
  return 1;
}

void C_DXStaticText::GetColors(COLORREF* text, COLORREF* back, COLORREF* segment) const {
  if (text) *text = m_crText;
  if (back) *back = m_crBack;
  if (segment) *segment = m_crSegment;
}

BOOL C_DXStaticText::SetShowChars(int first, int last) {
  const std::string& t = m_TextInfo.GetText();
  const int L = (int)t.size();
  if (L == 0) {
    first = last = 0;
  } else {
    if (first < 0) first = 0;
    if (last < 0) last = L;
    // A value inside a double-byte character moves to that character's end.
    auto toBoundary = [&](int v) {
      if (v <= 0 || v >= L) return v;
      // Take a one-byte letter followed by a two-byte character. At v = 2 CharPrevA steps back to
      // 1 and CharNextA goes on to 3, so 3 is returned; at v = 1, a boundary already, v stays.
      // Otherwise TextOutA would be given half a character.
      const char* p = CharPrevA(t.c_str(), t.c_str() + v);
      const char* next = CharNextA(p);
      return next > t.c_str() + v ? (int)(next - t.c_str()) : v;
    };
    first = toBoundary(first);
    last = toBoundary(last);
  }
  m_nFirstChar = first;
  m_nLastChar = last;
  m_bRenderPending = 1;
  Invalidate();
  return 1;
}

BOOL C_DXStaticText::GetShowChars(int* first, int* last) const {
  if (first) *first = m_nFirstChar;
  if (last) *last = m_nLastChar;
  return 1;
}

BOOL C_DXStaticText::SetShowLines(int first, int last) {
  const int count = m_TextInfo.GetLineCount();
  if (m_TextInfo.GetText().empty()) {
    m_nFirstLine = m_nLastLine = 0;
  } else {
    if (first < 0) first = 0;
    if (last < 0 || last > count) last = count;
    // A first line past the text shows nothing rather than the whole text.
    m_nFirstChar = first < count ? m_TextInfo.GetLineStart(first) : (int)m_TextInfo.GetText().size();
    m_nLastChar = m_TextInfo.GetLineEnd(last - 1);
    m_nFirstLine = first;
    m_nLastLine = last - 1;
  }
  m_bRenderPending = 1;
  Invalidate();
  return 1;
}

int C_DXStaticText::VerticalShift(HDC dc) {
  const bool bottom = (m_TextInfo.GetAlign() & TEXT_BOTTOM) != 0;
  POINT a{0, 0}, b{0, 0};
  if (m_nFirstLine > 0 && !bottom) {
    m_TextInfo.GetLinePos(m_nFirstLine, &a, dc);
    m_TextInfo.GetLinePos(0, &b, dc);
    return a.y - b.y;
  }
  if (m_nLastLine > 0 && bottom) {
    m_TextInfo.GetLinePos(m_nLastLine, &a, dc);
    m_TextInfo.GetLinePos(m_TextInfo.GetLineCount() - 1, &b, dc);
    return a.y - b.y;
  }
  return 0;
}

void C_DXStaticText::RenderText() {
  if (m_pBmp) m_pBmp->Fill(m_crBack, nullptr, 0);
  // Cleared before the early return, so an empty range leaves a plain background and is not
  // rendered again at each draw.
  m_bRenderPending = 0;
  if (!m_pBmp || !m_pBmp->GetSurface() || m_nFirstChar >= m_nLastChar) return;

  HFONT old = nullptr;
  HDC dc = BeginTextDC(&old);
  const std::string& text = m_TextInfo.GetText();
  const char* T = text.c_str();
  if (m_nLastChar < 0) m_nLastChar = (int)text.size();
  const int s = VerticalShift(dc);

  for (const TextSpan& line : m_TextInfo.GetLines()) {
    int c = line.nStart, d = line.nEnd;
    // For a line of 10 to 20 and a shown range of 14 to 17, c becomes 14 and d becomes 17: three
    // bytes are drawn and the loop ends.
    if (m_nLastChar < c || m_nFirstChar >= d) continue;
    POINT pos{0, 0};
    if (c < m_nFirstChar) {
      m_TextInfo.GetCharPos(m_nFirstChar, &pos, dc);
      c = m_nFirstChar;
    } else {
      m_TextInfo.GetLinePos(line.nLine, &pos, dc);
    }
    const int y = pos.y - s;
    if (y < 0) continue;
    const bool lastLine = m_nLastChar < d;
    if (lastLine) {
      if (c == m_nLastChar) break;
      d = m_nLastChar;
    }
    if (T[c] == 0) break;
    if (m_bShadow) {
      ::SetTextColor(dc, kShadowColor);
      TextOutA(dc, pos.x + 1, y + 1, T + c, d - c);
      ::SetTextColor(dc, m_crText);
    }
    TextOutA(dc, pos.x, y, T + c, d - c);
    if (lastLine) break;
  }

  if (m_bMarkupColor) {
    for (const TextSpan& run : m_TextInfo.GetRuns()) {
      ::SetTextColor(dc, run.crColor);
      POINT pos{0, 0};
      m_TextInfo.GetCharPos(run.nStart, &pos, dc);
      if (T[run.nStart] == 0) break;
      TextOutA(dc, pos.x, pos.y - s, T + run.nStart, run.nEnd - run.nStart);
    }
  }
  EndTextDC(dc, old);
  if (m_bTransparent) m_pBmp->SetColorKey(m_crBack);
  // A running flash blends from this copy; without a new one it would bring back the old text.
  if (m_psFlash && m_psFlash->byState == 0) SaveFlashCopy();
}

HDC C_DXStaticText::BeginTextDC(HFONT* pOldFont) {
  HDC dc = plat::CreateSurfaceDC(*m_pBmp->GetSurface());
  *pOldFont = SelectObject(dc, m_TextInfo.GetFont().GetFont());
  SetTextCharacterExtra(dc, m_TextInfo.GetCharSpace());
  ::SetBkColor(dc, m_crBack);
  ::SetTextColor(dc, m_crText);
  SetBkMode(dc, TRANSPARENT);
  return dc;
}

void C_DXStaticText::EndTextDC(HDC dc, HFONT oldFont) {
  SelectObject(dc, oldFont);
  DeleteDC(dc);
}

void C_DXStaticText::SaveFlashCopy() {
  if (!m_pBmp || !m_pBmp->GetSurface() || !m_psFlash->cOffSurface.GetSurface()) return;
  plat::Surface& from = *m_pBmp->GetSurface();
  plat::Blit(*m_psFlash->cOffSurface.GetSurface(), 0, 0, from, from.Bounds());
}

// Cuts the source part to what lies inside m_rcArea and derives the window rectangle from it. At x
// = -30, with an area from 0 and a source of 0 to 100, the visible part is 30 to 100 and the
// window covers 0 to 70. A label wholly outside gets an empty or reversed rectangle, which Draw
// and Invalidate take as nothing to do.
void C_DXStaticText::RecalcRects() {
  m_nDrawX = std::max<int>(m_nX, m_rcArea.left);
  m_nDrawY = std::max<int>(m_nY, m_rcArea.top);
  if (!m_pBmp) return;
  const RECT& src = m_rcSrc;
  const RECT& area = m_rcArea;
  RECT v = src;
  if (m_nX + src.left < area.left) v.left = std::min<LONG>(area.left - m_nX, src.right);
  if (area.right < src.right + m_nX - src.left) v.right = area.right + src.left - m_nX;
  if (m_nY + src.top < area.top) v.top = std::min<LONG>(area.top - m_nY, src.bottom);
  if (area.bottom < src.bottom + m_nY - src.top) v.bottom = area.bottom + src.top - m_nY;
  m_pBmp->SetSrcRect(&v);
  m_rcVisible = v;
  m_rcWnd = RECT{m_nDrawX, m_nDrawY, m_nDrawX + v.right - v.left, m_nDrawY + v.bottom - v.top};
}

BOOL C_DXStaticText::SetSrcRect(const RECT* source, BOOL bInvalidate, BOOL) {
  if (!m_pBmp || !source || source->right > m_nWidth || source->bottom > m_nHeight || source->left < 0 ||
      source->top < 0)
    return 0;
  if (bInvalidate) Invalidate();
  m_rcSrc = *source;
  RecalcRects();
  if (bInvalidate) Invalidate();
  return 1;
}

RECT C_DXStaticText::GetSrcRect() { return m_rcSrc; }

void C_DXStaticText::SetClipRect(int left, int top, int right, int bottom) {
  m_rcArea = RECT{left, top, right, bottom};
  // The old rectangle is marked before RecalcRects replaces it and the new one after, so the area
  // the label gives up is repainted too.
  AddDirtyRect(&m_rcWnd);
  RecalcRects();
  AddDirtyRect(&m_rcWnd);
}

BOOL C_DXStaticText::MoveTo(int x, int y, BOOL bInvalidate) {
  if (!C_BaseWnd::MoveTo(x, y, FALSE) || !m_bCreated) return 0;
  if (bInvalidate) InvalidateIfVisible();
  RecalcRects();
  if (bInvalidate) InvalidateIfVisible();
  return 1;
}

void C_DXStaticText::SetSize(int width, int height) {
  if (width == m_nWidth && height == m_nHeight) return;
  C_BaseWnd::SetSize(width, height);
  if (!m_pBmp || !m_pBmp->CreateSurface(width, height)) return;
  m_rcSrc = m_rcVisible = RECT{0, 0, width, height};
  m_bRenderPending = 1;
  RecalcRects();
  m_TextInfo.SetBoxSize(width, height);
  RecolourRuns();
}

SIZE C_DXStaticText::GetSize() { return SIZE{m_nWidth, m_nHeight}; }

void C_DXStaticText::Invalidate() {
  if (!IsRectEmpty(&m_rcWnd)) AddDirtyRect(&m_rcWnd);
}

// While a flash runs, each call marks the label, because DoFlash works only from a draw. After its
// end one last mark brings the restored text to the screen, and state 2 then keeps the label
// quiet.
void C_DXStaticText::Update(int*) {
  if (!m_psFlash) return;
  if (m_psFlash->byState == 0) {
    Invalidate();
  } else if (m_psFlash->byState == 1) {
    m_psFlash->byState = 2;
    Invalidate();
  }
}

int C_DXStaticText::Draw() {
  if (!m_bCreated || !m_bVisible || m_TextInfo.GetSourceText().empty() || !m_pBmp || IsRectEmpty(&m_rcVisible))
    return 0;
  // Rendering comes before the flash step, since RenderText wipes the last blend and renews the
  // copy that DoFlash starts from.
  if (m_bRenderPending) RenderText();
  if (m_psFlash) DoFlash();
  int x = m_nDrawX, y = m_nDrawY;
  RECT src = m_rcVisible;
  if (!g_lpDD || !ClipBltRect(&x, &y, &src, &g_rcDirty)) return 0;
  m_pBmp->SetSrcRect(&src);
  LPDIRECTDRAWSURFACE7 back = g_lpDD->GetBackBuffer();
  if (m_bTransparent)
    m_pBmp->DrawKeyed(x, y, back);
  else
    m_pBmp->Draw(x, y, back);
  // The bitmap holds the source rectangle between calls, so the part cut to the dirty area must
  // not stay in it.
  m_pBmp->SetSrcRect(&m_rcVisible);
  return 0;
}

// Neither visibility nor m_rcArea counts here: the whole source part goes to the given surface.
int C_DXStaticText::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  if (!surface || m_TextInfo.GetSourceText().empty() || !m_pBmp) return 0;
  if (m_bRenderPending) RenderText();
  if (m_psFlash) DoFlash();
  m_pBmp->SetSrcRect(&m_rcSrc);
  HRESULT hr = m_bTransparent ? m_pBmp->DrawKeyed(x, y, surface) : m_pBmp->Draw(x, y, surface);
  m_pBmp->SetSrcRect(&m_rcVisible);
  return hr == DD_OK;
}

int C_DXStaticText::DrawToSurface(LPDIRECTDRAWSURFACE7 surface) { return DrawTo(surface, m_nX, m_nY); }

void C_DXStaticText::FillBack(COLORREF colour) {
  if (m_pBmp) m_pBmp->Fill(colour, nullptr, 0);
}

void C_DXStaticText::OnLButtonDown(UINT*, POINT* pPoint) {
  // m_rcWnd is already clipped, so parts of the label outside m_rcArea take no click.
  if (!m_bCreated || !m_bClickEnabled || !pPoint || !PtInRect(&m_rcWnd, *pPoint)) return;
  UINT msg = MSG_STATICTEXT_CLICK;
  WPARAM w = (WPARAM)LOWORD(m_nID);
  LPARAM l = 0;
  SendNotify(&msg, &w, &l);
}

HRESULT C_DXStaticText::StartFlash(WORD colour, int period, int duration) {
  if (!m_pBmp) return DDERR_INVALIDPARAMS;
  if (!m_psFlash) m_psFlash = new FlashRecord;
  m_psFlash->wColor = colour;
  m_psFlash->nPeriod = period;
  m_psFlash->nDuration = duration;
  m_psFlash->byState = 0;
  if (!m_psFlash->cOffSurface.CreateSurface(m_pBmp->GetWidth(), m_pBmp->GetHeight())) return DDERR_OUTOFMEMORY;
  m_psFlash->dwStart = GetTickCount();
  // State 0 is already set, so this render saves a copy itself, but not when it returns early for
  // an empty range. The blit below covers that case and reports a failure.
  RenderText();
  m_psFlash->cOffSurface.SetSrcRect(nullptr);
  plat::Surface* from = m_pBmp->GetSurface();
  if (!from) return DDERR_INVALIDPARAMS;
  return plat::Blit(*m_psFlash->cOffSurface.GetSurface(), 0, 0, *from, from->Bounds()) ? DD_OK : DDERR_GENERIC;
}

// The bitmap may hold a half-blended frame, so the text is rendered afresh before the record goes.
void C_DXStaticText::StopFlash() {
  if (!m_psFlash) return;
  RenderText();
  delete m_psFlash;
  m_psFlash = nullptr;
}

void C_DXStaticText::DoFlash() {
  FlashRecord& f = *m_psFlash;
  plat::Surface* bmp = m_pBmp ? m_pBmp->GetSurface() : nullptr;
  plat::Surface* saved = f.cOffSurface.GetSurface();
  if (!bmp || !saved) return;
  int elapsed = (int)(GetTickCount() - f.dwStart);
  if (f.nDuration >= 1 && elapsed >= f.nDuration && f.byState == 0) {
    plat::Blit(*bmp, 0, 0, *saved, saved->Bounds());
    f.byState = 1;
    return;
  }
  if (f.byState != 0) return;
  const int period = f.nPeriod;
  if (period <= 1) return;  // no wave without a period
  if (elapsed > period) elapsed %= period;
  // The level climbs from 0 to 32 in the first half and falls back in the second: with a period of
  // 1000 it is 16 at 250 ms, 32 at 500 and 16 at 750. A period of at least 2 keeps both divisors
  // above 0.
  const int half = period / 2;
  const int level = elapsed < half ? elapsed * 32 / half : (period - elapsed) * 32 / (period - half);
  if (level == 0) {
    plat::Blit(*bmp, 0, 0, *saved, saved->Bounds());
    return;
  }
  if (!g_EnvironmentData.m_b565) return;
  // The top left pixel is taken as the background. Pixels equal to it are left alone, so a keyed
  // label stays transparent around its letters.
  const std::uint16_t background = bmp->Row(0)[0];
  const std::int64_t flash = Spread(f.wColor);
  const int w = std::min(bmp->Width(), saved->Width()), h = std::min(bmp->Height(), saved->Height());
  for (int y = 0; y < h; ++y) {
    const std::uint16_t* s = saved->Row(y);
    std::uint16_t* d = bmp->Row(y);
    for (int x = 0; x < w; ++x) {
      if (s[x] == background) continue;
      const std::int64_t p = Spread(s[x]);
      // All three channels are blended at once, from the saved pixel and not from the last frame,
      // so rounding does not build up. Black toward white at level 16 gives 0x03F07C0F; the mask
      // drops the bits that ran into the gaps, leaving 0x03E0780F, which folds to 0x7BEF. The
      // spread green times 32 does not fit in a signed 32-bit value, hence the 64-bit type.
      const std::uint32_t r = (std::uint32_t)(((flash - p) * level / 32 + p) & 0x07E0F81F);
      d[x] = (std::uint16_t)((r & 0xFFFF) | (r >> 16));
    }
  }
}

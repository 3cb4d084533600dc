/*
 * Breaks a text into lines for a box and answers where its lines and characters lie. The setters
 * here call Layout, which copies the source text, removes the tag delimiters if markup is on,
 * breaks the rest into lines and splits the marked runs at the line ends. The queries then read
 * the lines, runs and text it left. Positions are byte offsets into the stripped text, not into
 * the source. Two global punctuation tables, shared by all objects, steer line breaks away from
 * marks that should not start a line.
 */
#include "engine/TextInfor.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "engine/DirtyRect.h"
#include "platform/CodePage.h"

std::string g_strNoStartSingle;
std::string g_strNoStartDouble;

namespace {

constexpr char kNoStartSingle[] = " ;,.!?\t";
// Big5: the full stop, comma, semicolon, colon, question and exclamation marks,
// ellipses, dashes, closing quotes and brackets, full-width stop and braces.
constexpr unsigned char kNoStartBig5[] = {
    0xA1, 0x43, 0xA1, 0x41, 0xA1, 0x46, 0xA1, 0x47, 0xA1, 0x48, 0xA1, 0x49, 0xA1, 0x4B,
    0xA1, 0x58, 0xA1, 0x4C, 0xA1, 0xA6, 0xA1, 0xA8, 0xA1, 0xE3, 0xA1, 0x66, 0xA1, 0x5E,
    0xA1, 0x72, 0xA1, 0x6E, 0xA1, 0x76, 0xA1, 0x7A, 0xA1, 0x44, 0xA1, 0x6A, 0xA1, 0x62};
// GBK: the same marks with the middle dot and the GBK closing brackets.
constexpr unsigned char kNoStartGbk[] = {
    0xA1, 0xA3, 0xA3, 0xAC, 0xA3, 0xBB, 0xA3, 0xBA, 0xA3, 0xBF, 0xA3, 0xA1, 0xA1, 0xAD, 0xA1, 0xAA,
    0xA1, 0xA7, 0xA1, 0xAF, 0xA1, 0xB1, 0xA1, 0xAB, 0xA1, 0xB3, 0xA1, 0xB5, 0xA3, 0xA9, 0xA1, 0xB7,
    0xA1, 0xA4, 0xA3, 0xDD, 0xA3, 0xFD, 0xA1, 0xBF, 0xA1, 0xBB, 0xA1, 0xB9, 0xA1, 0xBD};
static_assert(sizeof kNoStartBig5 == 21 * 2 && sizeof kNoStartGbk == 23 * 2);

bool IsDoubleByteAt(const char* p) { return CharNextA(p) - p == 2; }

}  // namespace

// Affects later layouts only; texts already laid out keep their lines until something lays them
// out again.
void SetPunctuationTables(BOOL bBig5) {
  g_strNoStartSingle = kNoStartSingle;
  if (bBig5)
    g_strNoStartDouble.assign((const char*)kNoStartBig5, sizeof kNoStartBig5);
  else
    g_strNoStartDouble.assign((const char*)kNoStartGbk, sizeof kNoStartGbk);
}

BOOL IsNoLineStartChar(const char* p) {
  if (!p || *p == 0) return 0;
  if (IsDBCSLeadByte((BYTE)*p)) {
    // A lead byte at the end of the text is looked up alone, so the terminator is not taken for
    // its second byte.
    std::string_view two(p, p[1] ? 2 : 1);
    return g_strNoStartDouble.find(two) != std::string::npos;
  }
  return g_strNoStartSingle.find(*p) != std::string::npos;
}

namespace {

// The word-break search with a given step to the previous character.
template <class Prev>
const char* FindWordBreakWith(const char* text, const char* q, Prev prev) {
  // Steps back from q to a double-byte character, a mark, a newline or the start of the text. In
  // "hello world" with q at 8 it passes 7 and 6, finds the space at 5 and returns 6, the place
  // after it.
  const char* r = q;
  do {
    r = prev(r);
  } while (r > text && !IsDoubleByteAt(r) && !IsNoLineStartChar(r) && *r != '\n');
  if (IsDoubleByteAt(r) && r + 2 < q) return r + 2;
  if (IsNoLineStartChar(r)) return CharNextA(r);
  return r;
}

// CharPrevA over one text for every position, found in one pass: the start of the
// character before a character boundary, or of the character holding a position.
std::vector<int> PrevTable(const char* text, int len) {
  // For an A, a double-byte character and a B the table is 0, 0, 1, 1, 3: offset 2 lies inside the
  // character that starts at 1, and offset 4 is the end of the text.
  std::vector<int> prev((size_t)len + 1, 0);
  int start = 0, before = 0;
  while (start < len) {
    const int next = (int)(CharNextA(text + start) - text);
    prev[(size_t)start] = before;
    for (int p = start + 1; p < next && p <= len; ++p) prev[(size_t)p] = start;
    before = start;
    start = std::max(next, start + 1);
  }
  prev[(size_t)len] = len > 0 ? before : 0;
  return prev;
}

}  // namespace

const char* FindWordBreak(const char* text, const char* q) {
  return FindWordBreakWith(text, q, [text](const char* p) -> const char* { return CharPrevA(text, p); });
}

// The device context that measurements use: the caller's, or a measuring context of
// its own with this object's font and letter spacing.
class C_TextInfor::Measure {
 public:
  // A given context is used as it is, so its font and letter spacing must already match this
  // object's, or the widths will not fit the layout. If no context can be created, dc() stays
  // null, which callers must check.
  Measure(C_TextInfor& info, HDC given) : m_dc(given) {
    if (m_dc) return;
    m_dc = m_own = CreateCompatibleDC(nullptr);
    if (!m_dc) return;
    SelectObject(m_dc, info.m_Font.GetFont());
    SetTextCharacterExtra(m_dc, info.m_nCharSpace);
  }
  ~Measure() {
    if (m_own) DeleteDC(m_own);
  }
  HDC dc() const { return m_dc; }

 private:
  HDC m_dc = nullptr;
  HDC m_own = nullptr;
};

C_TextInfor::C_TextInfor() : m_nBoxWidth(RectWidth(g_rcScreen)), m_nBoxHeight(RectHeight(g_rcScreen)) {}

C_TextInfor::~C_TextInfor() = default;

void C_TextInfor::SetText(const char* text) {
  // The Big5 marks are the default, so SetPunctuationTables(0) has to come before the first text
  // that needs the GBK ones.
  if (g_strNoStartSingle.empty()) SetPunctuationTables(1);
  m_strSource = text ? text : "";
  Layout();
}

void C_TextInfor::SetFont(const char* face, int weight, int height, int width) {
  m_Font.SetFont(face, weight, height, width);
  Layout();
}

void C_TextInfor::SetUnderline(BOOL bOn) {
  m_Font.SetUnderline(bOn);
  Layout();
}

void C_TextInfor::SetItalic(BOOL bOn) {
  m_Font.SetItalic(bOn);
  Layout();
}

void C_TextInfor::SetCharSpace(int n) {
  m_nCharSpace = n;
  Layout();
}

void C_TextInfor::SetAlign(int flags) {
  m_nAlign = flags;
  Layout();
}

void C_TextInfor::SetBoxSize(int width, int height) {
  m_nBoxWidth = width;
  m_nBoxHeight = height;
  Layout();
}

void C_TextInfor::SetSingleLine(BOOL bOn) {
  m_bSingleLine = bOn;
  m_strText = m_strSource;
  Layout();
}

BOOL C_TextInfor::SetTagDelimiters(const char* open, const char* close) {
  if (!open || !*open || !close || !*close) return 0;
  m_strOpenTag = open;
  m_strCloseTag = close;
  Layout();
  return 1;
}

int C_TextInfor::GetFontHeight() const { return m_Font.GetLogFont().lfHeight; }

// Turns each delimited part into a run. With [ and ] as delimiters, ab[cd]e has open at 2 and
// close at 5; the run becomes 2 to 4 and the text abcde.
void C_TextInfor::StripMarkup() {
  std::string& t = m_strText;
  const size_t openLen = m_strOpenTag.size(), closeLen = m_strCloseTag.size();
  size_t p = 0;
  for (;;) {
    size_t open = t.find(m_strOpenTag, p);
    if (open == std::string::npos || open + openLen >= t.size()) break;
    size_t close = t.find(m_strCloseTag, open + openLen);
    if (close == std::string::npos) break;  // an unclosed tag stays as text
    TextSpan run;
    run.nStart = (int)open;
    run.nEnd = (int)(close - openLen);
    // The closing delimiter goes first, because erasing the opening one would shift its position.
    t.erase(close, closeLen);
    t.erase(open, openLen);
    m_aRuns.push_back(run);
    // The search goes on behind the run, so an opening delimiter inside a run stays as text.
    p = (size_t)run.nEnd;
  }
}

template <class F>
bool C_TextInfor::BreakLines(HDC dc, const char* T, int L, int width, F&& onLine) {
  std::vector<int> dx((size_t)std::max(L, 1));
  const std::vector<int> prevOf = PrevTable(T, L);
  auto prev = [&](const char* p) -> const char* { return T + prevOf[(size_t)(p - T)]; };
  int j = 0;
  while (j < L) {
    const char* nl = (const char*)std::memchr(T + j, '\n', (size_t)(L - j));
    int paragraphEnd = nl ? (int)(nl - T) + 1 : L;
    while (j < paragraphEnd) {
      int fit = 0;
      SIZE size{};
      // Measure a window of whole characters first: when not all of it fits, the
      // fit and its extent are those of the whole rest; otherwise measure the rest.
      const int rest = paragraphEnd - j;
      int window = rest;
      // The upper limit keeps the INT_MAX from CalcTextSize out of the sums below, which would
      // overflow. With a width of 100 and a rest of 5000 bytes, the window is 108 or 109 bytes.
      if (width > 0 && width < INT_MAX / 4 && rest > width + 8) {
        const char* p = T + j;
        while (p < T + j + width + 8 && *p) p = CharNextA(p);
        window = std::min(rest, (int)(p - (T + j)));
      }
      if (!GetTextExtentExPointA(dc, T + j, window, width, &fit, dx.data(), &size)) return false;
      if (fit == window && window < rest &&
          !GetTextExtentExPointA(dc, T + j, rest, width, &fit, dx.data(), &size))
        return false;
      int b = j + fit;
      int extent = fit > 0 ? dx[(size_t)fit - 1] : -1;
      if (fit == 0) b = L;  // nothing fits: the rest of the text is one line
      // Never inside a double-byte character; a lone one that does not fit stays whole.
      const char* start = prev(T + b);
      // The break is inside a character when the one found before it does not end there. It moves
      // back to that character's start, or past it if the character opens the line, so that every
      // line takes something. With j at 10 and half of a double-byte character fitting, b goes
      // from 11 to 12.
      if (CharNextA(start) != T + b) b = (start == T + j) ? (int)(CharNextA(start) - T) : (int)(start - T);
      // At its paragraph's end the line ends at its break, whatever starts the next.
      if (b >= paragraphEnd) {
      } else if (T[b] == '\r') {
        ++b;  // the carriage return stays on this line
      } else if (IsNoLineStartChar(T + b)) {
        // The word before the mark moves down together with it. In "ab cd, ef" with five bytes
        // fitting, the break goes from 5 to 3 and the next line starts with "cd,". If this line
        // has no earlier break, b stays.
        int w = (int)(FindWordBreakWith(T, T + b - 1, prev) - T);
        if (w - 1 >= j) b = w;
      } else if (T[b] != 0 && T[b] != '\n' && !IsDBCSLeadByte((BYTE)T[b])) {
        // Between two ordinary single-byte characters the break would cut a word: "hello world"
        // with b at 8 is broken at 6 instead. If that left only one byte or none on the line, the
        // word is cut at b.
        const char* before = prev(T + b);
        if (!IsDoubleByteAt(before) && !IsNoLineStartChar(before) && *before != '\n') {
          int w = (int)(FindWordBreakWith(T, T + b - 1, prev) - T);
          if (j < w - 1) b = w;
        }
      }
      onLine(j, T[b - 1] == '\n' ? b - 1 : b, extent);
      j = b;
    }
  }
  return true;
}

// In single-line mode the whole text is one line, however wide: the label clips it to
// its box (broken into pieces, every piece would be drawn at the line's start).
template <class F>
bool C_TextInfor::LayOutLines(HDC dc, const char* T, int L, int width, F&& onLine) {
  if (!m_bSingleLine) return BreakLines(dc, T, L, width, onLine);
  SIZE size{};
  if (!GetTextExtentPoint32A(dc, T, L, &size)) return false;
  onLine(0, L, size.cx);
  return true;
}

BOOL C_TextInfor::Layout() {
  m_aRuns.clear();
  if (m_strSource.empty()) {
    m_aLines.clear();
    m_strText = m_strSource;
    return 0;
  }
  m_strText = m_strSource;
  if (m_bMarkup) StripMarkup();
  m_aLines.clear();
  Measure measure(*this, nullptr);
  if (!measure.dc()) return 0;

  const char* T = m_strText.c_str();
  const int L = (int)m_strText.size();
  int n = 0;
  LayOutLines(measure.dc(), T, L, m_nBoxWidth, [&](int start, int end, int) {
    m_aLines.push_back(TextSpan{start, end, 0, n++, 0});
  });
  if (!m_bSingleLine && L > 0 && T[L - 1] == '\n') m_aLines.push_back(TextSpan{L, L, 0, n, 0});
  m_nTextHeight = (int)m_aLines.size() * GetLineHeight() - m_nLineSpace;
  if (m_bMarkup) CutRunsAtLines();
  return 1;
}

void C_TextInfor::CutRunsAtLines() {
  std::vector<TextSpan> cut;
  size_t r = 0, l = 0;
  while (r < m_aRuns.size() && l < m_aLines.size()) {
    const TextSpan& run = m_aRuns[r];
    const TextSpan& line = m_aLines[l];
    if (run.nEnd < line.nStart) {
      ++r;
    } else if (line.nEnd < run.nStart) {
      ++l;
    } else {
      cut.push_back(TextSpan{std::max(run.nStart, line.nStart), std::min(run.nEnd, line.nEnd), 0, line.nLine, 0});
      if (line.nEnd < run.nEnd)
        ++l;
      else
        ++r;
    }
  }
  m_aRuns = std::move(cut);
}

// Leaves the stored layout alone and measures tag delimiters as ordinary text. With a width of 0
// or less, lines end only at newlines.
SIZE C_TextInfor::CalcTextSize(const char* text, int width, int height) {
  if (!text || !*text) return SIZE{0, 0};
  Measure measure(*this, nullptr);
  if (!measure.dc()) return SIZE{0, 0};
  const int L = (int)std::strlen(text);
  int lines = 0, widest = 0;
  LayOutLines(measure.dc(), text, L, width <= 0 ? INT_MAX : width, [&](int, int, int extent) {
    ++lines;
    widest = std::max(widest, extent);
  });
  if (!m_bSingleLine && text[L - 1] == '\n') ++lines;
  return SIZE{widest, lines * GetLineHeight() - m_nLineSpace};
}

int C_TextInfor::GetLineCount() const { return m_bSingleLine ? 1 : (int)m_aLines.size(); }

int C_TextInfor::GetLineStart(int n) const {
  if (m_bSingleLine) return 0;
  if (n < 0 || n >= (int)m_aLines.size()) return -1;
  return m_aLines[(size_t)n].nStart;
}

int C_TextInfor::GetLineEnd(int n) const {
  if (m_strText.empty()) return 0;
  if (m_bSingleLine) return m_aLines.empty() ? 0 : m_aLines[0].nEnd;
  if (n < 0 || n >= (int)m_aLines.size()) return 0;
  return m_aLines[(size_t)n].nEnd;
}

int C_TextInfor::GetLineLength(int n) const {
  if (m_bSingleLine) return (int)m_strText.size();
  if (n < 0 || n >= (int)m_aLines.size()) return 0;
  return m_aLines[(size_t)n].nEnd - m_aLines[(size_t)n].nStart;
}

int C_TextInfor::GetLineFromChar(int pos) const {
  if (m_bSingleLine || m_aLines.size() <= 1) return 0;
  if (pos >= (int)m_strText.size()) return (int)m_aLines.size() - 1;
  for (const TextSpan& line : m_aLines)
    if (line.nStart <= pos && pos < line.nEnd) return line.nLine;
  // A newline belongs to no line's span, so its position gives -1 here, while GetCharPos places it
  // on the line it ends.
  return -1;
}

int C_TextInfor::Width(HDC dc, int start, int end) const {
  const int L = (int)m_strText.size();
  start = std::clamp(start, 0, L);
  end = std::clamp(end, start, L);  // positions past the text measure to its end
  SIZE size{};
  if (end <= start || !GetTextExtentPoint32A(dc, m_strText.data() + start, end - start, &size)) return 0;
  return size.cx;
}

// Shifts pt by the free space: a line of 120 in a box of 200 moves by 40 when centred and by 80
// when set right. A line wider than the box gets a negative shift.
void C_TextInfor::Align(POINT& pt, int lineWidth) const {
  if (m_nAlign & TEXT_HCENTER) pt.x += (m_nBoxWidth - lineWidth) / 2;
  if (m_nAlign & TEXT_RIGHT) pt.x += m_nBoxWidth - lineWidth;
  if (m_nAlign & TEXT_VCENTER) pt.y += (m_nBoxHeight - m_nTextHeight) / 2;
  if (m_nAlign & TEXT_BOTTOM) pt.y += m_nBoxHeight - m_nTextHeight;
}

BOOL C_TextInfor::GetCharPos(int pos, POINT* out, HDC hdc) {
  if (pos < 0 || !out) return 0;
  if (m_strText.empty()) {
    *out = POINT{0, 0};
    return 1;
  }
  const int L = (int)m_strText.size();
  const int count = (int)m_aLines.size();
  int i = -1;
  if (pos < L) {
    for (int k = 0; k < count && i < 0; ++k) {
      const TextSpan& line = m_aLines[(size_t)k];
      // The last test catches a newline, which lies between two spans; the first one finds an
      // empty line by its start.
      if (pos == line.nStart || (line.nStart <= pos && pos < line.nEnd) ||
          (k + 1 < count && pos < m_aLines[(size_t)k + 1].nStart))
        i = k;
    }
  } else {
    i = count - 1;
  }
  if (i < 0) return 0;
  Measure measure(*this, hdc);
  if (!measure.dc()) return 0;
  const TextSpan& line = m_aLines[(size_t)i];
  int lineWidth = Width(measure.dc(), line.nStart, line.nEnd);
  POINT pt{0, 0};
  if (m_bSingleLine) {
    for (int k = 0; k < i; ++k)
      if (m_aLines[(size_t)k].nEnd > m_aLines[(size_t)k].nStart)
        pt.x += Width(measure.dc(), m_aLines[(size_t)k].nStart, m_aLines[(size_t)k].nEnd);
    if (line.nEnd > line.nStart) pt.x += Width(measure.dc(), line.nStart, pos);
  } else {
    pt.y = i * GetLineHeight();
    if (pos > line.nStart) pt.x = Width(measure.dc(), line.nStart, pos);
  }
  Align(pt, lineWidth);
  *out = pt;
  return 1;
}

BOOL C_TextInfor::GetLinePos(int n, POINT* out, HDC hdc) {
  if (n < 0 || n >= (int)m_aLines.size()) return 0;
  GetCharPos(GetLineStart(n), out, hdc);
  return 1;
}

BOOL C_TextInfor::GetLineEndPos(int n, POINT* out, HDC hdc) {
  if (!out) return 0;
  *out = POINT{0, 0};
  if (n < 0 || n >= (int)m_aLines.size()) return n == 0;
  POINT pt{0, n * GetLineHeight()};
  Align(pt, 0);  // the vertical part; the horizontal one follows
  pt.x = 0;
  if (m_nAlign & TEXT_RIGHT) {
    pt.x = m_nBoxWidth;
  } else {
    Measure measure(*this, hdc);
    if (measure.dc()) pt.x = Width(measure.dc(), m_aLines[(size_t)n].nStart, m_aLines[(size_t)n].nEnd);
    // The line's width plus half the free space: 120 in a box of 200 gives 120 + 40 = 160.
    if (m_nAlign & TEXT_HCENTER) pt.x += (m_nBoxWidth - pt.x) / 2;
  }
  *out = pt;
  return 1;
}

std::string C_TextInfor::GetMarkedText(int first, int count) const {
  std::string result;
  if (first < 0) return result;
  const int lines = (int)m_aLines.size();
  for (int i = first; i < first + count && i < lines; ++i) {
    const TextSpan& line = m_aLines[(size_t)i];
    // The line and, for a line ended by a newline, that newline.
    int end = line.nEnd;
    if (end < (int)m_strText.size() && m_strText[(size_t)end] == '\n') ++end;
    std::string piece = m_strText.substr((size_t)line.nStart, (size_t)(end - line.nStart));
    // Going from the last run to the first, and closing before opening, keeps the offsets still to
    // be used valid. For a run from 2 to 4, abcde becomes abcd]e and then ab[cd]e.
    for (auto r = m_aRuns.rbegin(); r != m_aRuns.rend(); ++r) {
      if (r->nLine < i) break;
      if (r->nLine != i) continue;
      piece.insert((size_t)(r->nEnd - line.nStart), m_strCloseTag);
      piece.insert((size_t)(r->nStart - line.nStart), m_strOpenTag);
    }
    result += piece;
  }
  return result;
}

// C_TextInfor: the layout of one text for display. It strips the colour markup,
// breaks the rest into lines that fit a box (Chinese punctuation never starts a
// line, single-byte words are not split unless wider than the box) and answers
// where lines and characters lie in the box under the chosen alignment. It draws
// nothing: the static text draws from it and the editor places its caret with it.
// Texts are bytes of the ANSI code page; offsets are byte offsets into the display
// text (the text without its tags).
#pragma once

#include <string>
#include <vector>

#include "engine/DXFont.h"
#include "platform/Text.h"
#include "platform/WinTypes.h"

// One line, or one coloured run cut at line ends.
struct TextSpan {
  int nStart = 0;  // inclusive
  int nEnd = 0;    // exclusive
  COLORREF crColor = 0;
  int nLine = 0;
  int nReserved = 0;
};

// Punctuation that may not begin a line: single bytes, and double-byte characters
// of the code page. Empty until SetPunctuationTables fills them.
extern std::string g_strNoStartSingle;
extern std::string g_strNoStartDouble;

void SetPunctuationTables(BOOL bBig5);
BOOL IsNoLineStartChar(const char* p);
// Where a line whose last byte is q should end instead, at a word boundary.
const char* FindWordBreak(const char* text, const char* q);

// Alignment flags.
enum : int { TEXT_HCENTER = 1, TEXT_RIGHT = 2, TEXT_VCENTER = 4, TEXT_BOTTOM = 8 };

class C_TextInfor {
 public:
  C_TextInfor();
  virtual ~C_TextInfor();
  virtual void SetText(const char* text);

  void SetFont(const char* face, int weight, int height, int width);
  void SetUnderline(BOOL bOn);
  void SetItalic(BOOL bOn);
  void SetCharSpace(int n);
  void SetLineSpace(int n) { m_nLineSpace = n; }
  void SetAlign(int flags);
  void SetBoxSize(int width, int height);
  void SetSingleLine(BOOL bOn);
  BOOL SetTagDelimiters(const char* open, const char* close);
  BOOL Layout();

  SIZE CalcTextSize(const char* text, int width, int height);
  int GetLineCount() const;
  int GetLineStart(int n) const;
  int GetLineEnd(int n) const;
  int GetLineLength(int n) const;
  int GetLineFromChar(int pos) const;
  int GetLineHeight() const { return GetFontHeight() + m_nLineSpace; }
  BOOL GetCharPos(int pos, POINT* out, HDC hdc = nullptr);
  BOOL GetLinePos(int n, POINT* out, HDC hdc = nullptr);
  BOOL GetLineEndPos(int n, POINT* out, HDC hdc = nullptr);
  std::string GetMarkedText(int first, int count) const;

  // For the static text, which draws from the layout and colours the runs.
  const std::string& GetSourceText() const { return m_strSource; }
  const std::string& GetText() const { return m_strText; }
  const std::vector<TextSpan>& GetLines() const { return m_aLines; }
  std::vector<TextSpan>& GetRuns() { return m_aRuns; }
  C_DXFont& GetFont() { return m_Font; }
  int GetFontHeight() const;
  int GetCharSpace() const { return m_nCharSpace; }
  int GetLineSpace() const { return m_nLineSpace; }
  int GetAlign() const { return m_nAlign; }
  int GetTextHeight() const { return m_nTextHeight; }
  int GetBoxWidth() const { return m_nBoxWidth; }
  int GetBoxHeight() const { return m_nBoxHeight; }
  BOOL IsSingleLine() const { return m_bSingleLine; }
  void SetMarkup(BOOL bOn) { m_bMarkup = bOn; }
  BOOL IsMarkup() const { return m_bMarkup; }

  int m_bSingleLine = 0;
  int m_bMarkup = 1;
  C_DXFont m_Font;
  int m_nCharSpace = 0;
  int m_nLineSpace = 0;
  std::string m_strSource;
  std::string m_strText;
  std::vector<TextSpan> m_aLines;
  std::vector<TextSpan> m_aRuns;
  int m_nTextHeight = 0;
  int m_nAlign = TEXT_HCENTER | TEXT_VCENTER;
  int m_nBoxWidth;
  int m_nBoxHeight;
  std::string m_strOpenTag = "<";
  std::string m_strCloseTag = ">";

 private:
  // A measuring context with this object's font and letter spacing, or the caller's.
  class Measure;
  void StripMarkup();
  void CutRunsAtLines();
  // Breaks text[0, len) into lines; calls onLine(start, end, fittedExtent or -1).
  template <class F>
  bool BreakLines(HDC dc, const char* text, int len, int width, F&& onLine);
  // BreakLines, or in single-line mode the whole text as one line.
  template <class F>
  bool LayOutLines(HDC dc, const char* text, int len, int width, F&& onLine);
  int Width(HDC dc, int start, int end) const;
  void Align(POINT& pt, int lineWidth) const;
};

/*
 * Edits text in a box by keeping its bytes in m_strText and letting a label lay them out and draw
 * them, with a small bitmap as the caret. OnKeyDown moves the caret or deletes, and OnChar passes
 * typed bytes one at a time to InsertChar, so a two-byte character arrives in halves. After a text
 * change Redraw must bring the label up to date before PlaceCaret asks it for positions. The caret
 * is a byte offset plus a line number, since at a wrapped line's end one offset can belong to two
 * lines. When the caret would leave the box, PlaceCaret scrolls by shifting the label.
 */
#include "engine/DXTextEditer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/BaseInput.h"
#include "platform/CodePage.h"
#include "platform/KeyCodes.h"

namespace {

constexpr int kCaretWidth = 2;
constexpr int kBlinkMs = 300;

// The scan code of the input method's processing key.
constexpr UINT kImeProcessKey = 229;

bool IsMovementKey(UINT key) {
  switch (key) {
    case DIK_HOME: case DIK_END: case DIK_UP: case DIK_DOWN: case DIK_LEFT: case DIK_RIGHT:
      return true;
    default:
      return false;
  }
}

}  // namespace

C_DXTextEditer::C_DXTextEditer() { m_nType = WNDTYPE_TEXTEDITER; }

C_DXTextEditer::~C_DXTextEditer() {
  // The global focus pointer must not outlive the widget it points to.
  if (g_pFocusWnd == this) g_pFocusWnd = nullptr;
}

BOOL C_DXTextEditer::Create(int width, int height, int x, int y, int id, C_BaseWnd* notify, BOOL bSingleLine) {
  m_nWidth = width;
  m_nHeight = height;
  m_bSingleLine = bSingleLine;
  const int labelHeight = bSingleLine ? std::min(height, m_nFontHeight) : height;
  m_Label.Create(Shown().c_str(), width - 2, labelHeight, x, y, id, nullptr);
  m_Label.SetAlign(bSingleLine ? TEXT_VCENTER : 0);
  m_Label.SetTextColor(0xFF);
  m_Label.SetMarkup(0);
  m_Label.SetSingleLine(bSingleLine);
  MakeCaret();
  m_Caret.MoveTo(x, y, FALSE);
  m_nCaretPos = m_nCaretLine = m_nScrollX = m_nScrollY = 0;
  Create(id, notify, x, y);
  return 1;
}

BOOL C_DXTextEditer::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  // Until SetArea narrows it, the clip is the whole screen.
  m_rcClip = g_rcScreen;
  return C_BaseWnd::Create(id, notify, x, y);
}

std::string C_DXTextEditer::Shown() const {
  // The mask has one character per byte of text, so a two-byte character shows as two. This keeps
  // byte offsets in m_strText valid as positions in the label, on which all the caret code relies.
  return m_cPassword ? std::string(m_strText.size(), m_cPassword) : m_strText;
}

void C_DXTextEditer::SetText(const char* text) {
  if (!text) return;
  m_strText = text;
  // The known length counts the bytes the label has been given. It leaves out a lead byte that
  // still waits for its trail byte, and MoveRight does not go past it.
  m_nKnownLength = (int)m_strText.size();
  m_bLeadPending = 0;
  m_bDropTrail = false;
  Redraw();
  m_nCaretLine = m_nCaretPos = 0;
  PlaceCaret(true);
}

void C_DXTextEditer::SetFont(const char* face, int weight, int height, int width) {
  m_Label.SetFont(face, weight, height, width);
  // The label has its new face and weight by now; the caret and the single line's label height
  // depend on the font height alone.
  if (height == m_nFontHeight) return;
  if (m_bSingleLine) m_Label.SetSize(m_nWidth, height);
  m_nFontHeight = height;
  MakeCaret();
  ClipParts();
  InvalidateCaret();
}

void C_DXTextEditer::MakeCaret() {
  m_Caret.CreateEmpty(kCaretWidth, std::max(1, CaretHeight()), m_Caret.GetX(), m_Caret.GetY(), m_crCaret);
}

// Both the old and the new place are marked for repainting, or the old caret would stay on the
// screen.
void C_DXTextEditer::MoveCaret(int x, int y) {
  InvalidateCaret();
  m_Caret.MoveTo(x, y, FALSE);
  InvalidateCaret();
}

void C_DXTextEditer::SetCaretColor(COLORREF colour) {
  m_crCaret = colour;
  if (m_Caret.GetBmp()) m_Caret.GetBmp()->Fill(colour, nullptr, 0);
  InvalidateCaret();
}

void C_DXTextEditer::SetPasswordChar(char c) {
  if (c == m_cPassword) return;
  m_cPassword = c;
  Redraw();
}

// A two-byte character counts as one, and a null text gives 0.
int C_DXTextEditer::CountChars(const char* text) {
  int n = 0;
  for (const char* p = text; p && *p; p = CharNextA(p)) ++n;
  return n;
}

void C_DXTextEditer::ClipParts() {
  RECT clip{};
  // Without an overlap the result is an empty rectangle, which then goes to both parts.
  IntersectRect(&clip, &m_rcClip, &m_rcWnd);
  m_Label.SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
  m_Caret.SetArea(&clip);
}

void C_DXTextEditer::SetArea(const RECT* area) {
  if (!area) return;
  m_rcClip = *area;
  ClipParts();
}

BOOL C_DXTextEditer::MoveTo(int x, int y, BOOL bInvalidate) {
  C_BaseWnd::MoveTo(x, y, bInvalidate);
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  ClipParts();
  const int labelHeight = m_Label.GetSize().cy;
  // A single line is centred in a higher box: a height of 20 and a label of 12 give an offset of
  // 4.
  if (m_bSingleLine && m_nHeight > labelHeight) m_nScrollY = (m_nHeight - labelHeight) / 2;
  m_Label.MoveTo(x + m_nScrollX, y + m_nScrollY, bInvalidate);
  PlaceCaret(true);
  return 1;
}

void C_DXTextEditer::SetFocus(BOOL bFocus) {
  if ((bFocus != 0) == (IsFocus() != 0) || m_bReadOnly) return;
  C_BaseWnd::SetFocus(bFocus);
  m_bCaretShown = IsFocus();
  m_nBlinkTime = 0;
  InvalidateCaret();
}

void C_DXTextEditer::OnLButtonDown(UINT*, POINT* pPoint) {
  if (pPoint && PtInRect(&m_rcWnd, *pPoint)) SetFocus(TRUE);
}

void C_DXTextEditer::Update(int* pElapsedMs) {
  if (!m_bVisible || !IsFocus() || !pElapsedMs) return;
  m_nBlinkTime += *pElapsedMs;
  if (m_nBlinkTime <= kBlinkMs) return;
  // The state flips when an odd number of intervals has passed. 310 ms is one interval, so it
  // flips and 10 ms carry over; 650 ms is two, so it stays and 50 ms carry over.
  if ((m_nBlinkTime / kBlinkMs) & 1) m_bCaretShown = !m_bCaretShown;
  m_nBlinkTime %= kBlinkMs;
  InvalidateCaret();
}

void C_DXTextEditer::ProcessMouse() {
  if (m_bVisible) C_BaseWnd::ProcessMouse();
}

void C_DXTextEditer::InvalidateCaret() {
  if (!IsRectEmpty(m_Caret.GetRect())) AddDirtyRect(m_Caret.GetRect());
}

int C_DXTextEditer::Draw() {
  if (!m_bVisible) return 0;
  m_Label.Draw();
  if (IsFocus() && m_bCaretShown) m_Caret.Draw();
  return 0;
}

int C_DXTextEditer::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  if (!surface) return 0;
  m_Label.DrawTo(surface, x + m_nScrollX, y + m_nScrollY);
  if (IsFocus()) m_Caret.DrawTo(surface, m_Caret.GetX(), m_Caret.GetY());
  return 0;
}

bool C_DXTextEditer::ModifierHeld(int left, int right) const {
  return g_KeyboardMessage.IsKeyDown(left) || g_KeyboardMessage.IsKeyDown(right);
}

void C_DXTextEditer::Notify(UINT message) {
  WPARAM w = (WPARAM)LOWORD(m_nID);
  LPARAM l = 0;
  SendNotify(&message, &w, &l);
}

void C_DXTextEditer::PassKey(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (m_pNotifyWnd) m_pNotifyWnd->OnKeyDown(pKey, pRepeat, pFlags);
}

void C_DXTextEditer::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (!m_bVisible || !IsFocus() || !pKey) return;
  // The moves work on whole characters, so a half-typed one is taken back first. That shortens the
  // text, hence the message.
  if (IsMovementKey(*pKey) && CancelPendingLead()) Notify(MSG_EDIT_CHANGE);
  bool moved = true;
  switch (*pKey) {
    case DIK_RETURN:
      // In a multi-line box plain Enter is left to OnChar, which inserts it as a newline; with
      // Ctrl held it sends the message and OnChar ignores the character.
      if (m_bSingleLine || ModifierHeld(DIK_LCONTROL, DIK_RCONTROL)) Notify(MSG_EDIT_ENTER);
      if (m_bSingleLine) PassKey(pKey, pRepeat, pFlags);
      return;
    case DIK_HOME: moved = MoveHome(); break;
    case DIK_END: moved = MoveEnd(); break;
    case DIK_UP: moved = MoveVertical(-1); break;
    case DIK_DOWN: moved = MoveVertical(+1); break;
    case DIK_LEFT: moved = MoveLeft(); break;
    case DIK_RIGHT: moved = MoveRight(); break;
    case DIK_DELETE: {
      const size_t before = m_strText.size();
      // DeleteChar reports nothing, so a change is recognised by the length. At the end of the
      // text nothing is erased and no message goes out.
      DeleteChar(false);
      if (m_strText.size() != before) Notify(MSG_EDIT_CHANGE);
      PassKey(pKey, pRepeat, pFlags);
      return;
    }
    case kImeProcessKey:
      AddDirtyRect(nullptr);
      return;
    default:
      PassKey(pKey, pRepeat, pFlags);
      return;
  }
  // A move that had nowhere to go, such as up from the first line, hands the key to the notify
  // window.
  if (!moved) PassKey(pKey, pRepeat, pFlags);
}

void C_DXTextEditer::OnChar(UINT* pChar, UINT*, UINT*) {
  if (!pChar || m_bReadOnly || ModifierHeld(DIK_LCONTROL, DIK_RCONTROL) || ModifierHeld(DIK_LMENU, DIK_RMENU)) return;
  const BYTE c = (BYTE)*pChar;
  const size_t before = m_strText.size();
  if (c == 8)
    DeleteChar(true);
  else if (c != 9 && c != 27)
    InsertChar(c);
  // A lone lead byte lengthens the text as well, so an accepted two-byte character sends this
  // message twice.
  if (m_strText.size() != before) Notify(MSG_EDIT_CHANGE);
}

bool C_DXTextEditer::LineLimitExceeded() {
  if (!m_nMaxLines) return false;
  // Lines can be counted only after the label has laid the text out. The label is left holding the
  // trial text, so a caller that refuses the input must give it the old text again.
  m_Label.SetText(Shown().c_str());
  return m_Label.GetTextInfo().GetLineCount() > m_nMaxLines;
}

void C_DXTextEditer::InsertChar(BYTE c) {
  if (m_bDropTrail) {
    // The lead byte before this one was refused: its trail byte goes with it.
    m_bDropTrail = false;
    return;
  }
  if (m_bNumberOnly && (c < '0' || c > '9')) return;
  if (c == 13) {
    if (m_bSingleLine) return;
    c = '\n';
  }
  // When a trail byte comes in, this copy already holds its lead byte.
  const std::string undo = m_strText;
  const int len = (int)m_strText.size();
  if (m_bLeadPending) {
    m_bLeadPending = 0;
    // The caret has not moved since the lead byte went in. With the caret at 3 the lead is at 3,
    // the trail goes to 4 and the caret ends at 5.
    m_strText.insert((size_t)m_nCaretPos + 1, 1, (char)c);
    if (LineLimitExceeded()) {
      // The whole character is taken back, lead byte included.
      m_strText = undo;
      m_strText.erase((size_t)m_nCaretPos, 1);
      m_Label.SetText(Shown().c_str());
      return;
    }
    m_nKnownLength = (int)m_strText.size();
    m_nCaretPos += 2;
  } else if (IsDBCSLeadByte(c)) {
    // Room is needed for both bytes: with a limit of 10 and 9 bytes present the lead is refused,
    // and the flag makes the next call discard its trail.
    if (m_nLimitText && len + 2 > m_nLimitText) {
      m_bDropTrail = true;
      return;
    }
    m_strText.insert((size_t)m_nCaretPos, 1, (char)c);
    // The label, the known length and the caret keep their old state until the trail byte arrives,
    // so no half character is drawn from here.
    m_bLeadPending = 1;
    return;
  } else {
    if (m_nLimitText && len >= m_nLimitText) return;
    m_strText.insert((size_t)m_nCaretPos, 1, (char)c);
    if (LineLimitExceeded()) {
      m_strText = undo;
      m_Label.SetText(Shown().c_str());
      return;
    }
    m_nKnownLength = (int)m_strText.size();
    m_nCaretPos += 1;
  }
  Redraw();
  // LineOf reads the label's layout, so it has to follow Redraw.
  m_nCaretLine = LineOf(m_nCaretPos);
  PlaceCaret(true);
}

bool C_DXTextEditer::CancelPendingLead() {
  if (!m_bLeadPending) return false;
  // The caret stays on a waiting lead byte until its trail byte comes.
  m_strText.erase((size_t)m_nCaretPos, 1);
  m_bLeadPending = 0;
  // The trail byte may still be on its way, so the next byte that reaches InsertChar is discarded.
  m_bDropTrail = true;
  return true;
}

void C_DXTextEditer::DeleteChar(bool bBefore) {
  // Deleting while a character is half typed takes back only that half.
  if (CancelPendingLead()) return;
  const char* T = m_strText.c_str();
  if (bBefore) {
    if (m_nCaretPos == 0) return;
    // Backspace steps back over one whole character and then shares the forward erase below.
    m_nCaretPos = (int)(CharPrevA(T, T + m_nCaretPos) - T);
    m_nCaretLine = LineOf(m_nCaretPos);
  }
  const int len = (int)m_strText.size();
  if (m_nCaretPos < len) {
    // The minimum keeps the erase inside the text when a lead byte is the last byte. T is not read
    // after the erase, which may change the buffer.
    const int n = IsDBCSLeadByte((BYTE)T[m_nCaretPos]) ? std::min(2, len - m_nCaretPos) : 1;
    m_strText.erase((size_t)m_nCaretPos, (size_t)n);
  }
  m_nKnownLength = (int)m_strText.size();
  Redraw();
  PlaceCaret(false);
}

void C_DXTextEditer::SetCaret(int pos) {
  if (CancelPendingLead()) Notify(MSG_EDIT_CHANGE);
  const int len = (int)m_strText.size();
  pos = std::clamp(pos, 0, len);
  const char* T = m_strText.c_str();
  if (pos > 0 && pos < len) {
    const char* p = CharPrevA(T, T + pos);
    // An offset inside a two-byte character goes back to its start: with the lead at 4, offset 5
    // becomes 4.
    if (CharNextA(p) > T + pos) pos = (int)(p - T);
  }
  m_nCaretPos = pos;
  m_nCaretLine = LineOf(pos);
  PlaceCaret(true);
}

int C_DXTextEditer::CaretAt(POINT pt) {
  C_TextInfor& ti = m_Label.GetTextInfo();
  const int lines = ti.GetLineCount();
  if (lines <= 0) return 0;
  // The point is brought into the label's coordinates, scrolling included.
  const int x = pt.x - (m_nX + m_nScrollX), y = pt.y - (m_nY + m_nScrollY);
  int line = 0;
  for (int n = 1; n < lines; ++n) {
    POINT p{};
    if (ti.GetLinePos(n, &p) && y >= p.y) line = n;
  }
  const char* T = m_strText.c_str();
  const int end = std::min(ti.GetLineEnd(line), (int)m_strText.size());
  int best = std::max(ti.GetLineStart(line), 0), bestDistance = -1;
  for (int pos = best;;) {
    POINT p{};
    // The line's end has no character of its own to ask for, so its place comes from the line.
    const bool known = pos == end ? ti.GetLineEndPos(line, &p) : ti.GetCharPos(pos, &p);
    const int distance = std::abs(p.x - x);
    // On a tie the earlier position stays. With positions at 0, 10 and 20, x 14 gives distances
    // 14, 4 and 6, so the second is taken.
    if (known && (bestDistance < 0 || distance < bestDistance)) {
      bestDistance = distance;
      best = pos;
    }
    if (pos >= end) break;
    pos = T[pos] == '\n' ? pos + 1 : (int)(CharNextA(T + pos) - T);
  }
  return best;
}

int C_DXTextEditer::LineOf(int pos) {
  C_TextInfor& ti = m_Label.GetTextInfo();
  int line = ti.GetLineFromChar(pos);
  if (line >= 0) return line;
  // A position between a line's end and the next line's start (a newline) belongs
  // to the line before it.
  const int count = ti.GetLineCount();
  for (line = count - 1; line > 0 && ti.GetLineStart(line) > pos; --line) {
  }
  return std::max(line, 0);
}

bool C_DXTextEditer::MoveLeft() {
  if (m_nCaretPos <= 0) return false;
  C_TextInfor& ti = m_Label.GetTextInfo();
  const char* T = m_strText.c_str();
  if (m_nCaretLine > 0 && m_nCaretPos == ti.GetLineStart(m_nCaretLine)) {
    --m_nCaretLine;
    const int end = ti.GetLineEnd(m_nCaretLine);
    // In "ab", newline, "cd" the second line starts at 3 and the first ends at 2, so the caret
    // goes from 3 to 2. At a wrapped line both offsets are equal, and the step over one character
    // below still has to be made.
    if (end < m_nCaretPos) {
      // Across a newline: to the end of the line above, one step.
      m_nCaretPos = end;
      PlaceCaret(false);
      return true;
    }
  }
  if (T[m_nCaretPos - 1] == '\n')
    --m_nCaretPos;
  else
    m_nCaretPos = (int)(CharPrevA(T, T + m_nCaretPos) - T);
  PlaceCaret(false);
  return true;
}

bool C_DXTextEditer::MoveRight() {
  const int len = (int)m_strText.size();
  // Taking the smaller length keeps the caret within both the laid-out text and the stored bytes.
  if (m_nCaretPos >= std::min(m_nKnownLength, len)) return false;
  C_TextInfor& ti = m_Label.GetTextInfo();
  const char* T = m_strText.c_str();
  if (m_nCaretLine < ti.GetLineCount() - 1 && m_nCaretPos == ti.GetLineEnd(m_nCaretLine)) {
    ++m_nCaretLine;
    const int start = ti.GetLineStart(m_nCaretLine);
    // At a wrapped line the next start equals the caret, so only the line number has changed and
    // the character step below follows.
    if (start > m_nCaretPos) {
      // Across a newline: to the start of the line below, one step.
      m_nCaretPos = start;
      PlaceCaret(true);
      return true;
    }
  }
  if (T[m_nCaretPos] == '\n')
    ++m_nCaretPos;
  else
    m_nCaretPos = (int)(CharNextA(T + m_nCaretPos) - T);
  PlaceCaret(true);
  return true;
}

bool C_DXTextEditer::MoveVertical(int delta) {
  C_TextInfor& ti = m_Label.GetTextInfo();
  const int target = m_nCaretLine + delta;
  if (target < 0 || target >= ti.GetLineCount()) return false;
  // The column is kept in bytes, not in pixels: from offset 7 in a line that starts at 5, a move
  // to a line that starts at 0 gives 7 + 0 - 5 = 2.
  int pos = m_nCaretPos + ti.GetLineStart(target) - ti.GetLineStart(m_nCaretLine);
  const int end = ti.GetLineEnd(target);
  if (end > 0) pos = std::min(pos, end);
  pos = std::max(pos, ti.GetLineStart(target));
  if (pos > 0) {
    // Forward to a character boundary.
    const char* T = m_strText.c_str();
    pos = std::min(pos, (int)m_strText.size());
    const char* p = CharPrevA(T, T + pos);
    if (CharNextA(p) > T + pos) pos = (int)(CharNextA(p) - T);
  }
  // The line is set directly, because LineOf could name the neighbouring line for an offset at a
  // wrapped end.
  m_nCaretLine = target;
  m_nCaretPos = pos;
  PlaceCaret(true);
  return true;
}

bool C_DXTextEditer::MoveHome() {
  // At the start of a later line the key still counts as handled; only offset 0 lets it pass on.
  if (m_nCaretPos == 0) return false;
  m_nCaretPos = std::max(0, m_Label.GetTextInfo().GetLineStart(m_nCaretLine));
  PlaceCaret(false);
  return true;
}

bool C_DXTextEditer::MoveEnd() {
  C_TextInfor& ti = m_Label.GetTextInfo();
  const int last = ti.GetLineCount() - 1;
  if (m_nCaretLine >= last && m_nCaretPos == ti.GetLineEnd(last)) return false;
  m_nCaretPos = ti.GetLineEnd(m_nCaretLine);
  // True keeps the caret behind the last character of a wrapped line and not at the start of the
  // next.
  PlaceCaret(true);
  return true;
}

// Turns the caret's offset into a place on the screen and scrolls if that place is outside the
// box. bAfterEnd decides where an offset at the end of the caret's line is drawn: true puts it
// behind the line's last character, false at the character that has this offset. If the label
// knows no such place, the caret stays where it was.
void C_DXTextEditer::PlaceCaret(bool bAfterEnd) {
  C_TextInfor& ti = m_Label.GetTextInfo();
  POINT p{0, 0};
  const bool atLineEnd = bAfterEnd && m_nCaretPos == ti.GetLineEnd(m_nCaretLine);
  if (!(atLineEnd ? ti.GetLineEndPos(m_nCaretLine, &p) : ti.GetCharPos(m_nCaretPos, &p))) return;
  // Each placing restarts the blink with the caret visible, so it can be seen while it moves.
  m_bCaretShown = 1;
  m_nBlinkTime = 0;
  const int cw = kCaretWidth, ch = CaretHeight();
  // A single line scrolled left leaves no room at its right: once it is shortened its
  // end comes back to the right edge, or its start to the left edge when it fits
  // again. Else a line typed past the box and then shortened would keep its first
  // characters out of view, though there is room for them.
  if (m_bSingleLine && m_nScrollX < 0) {
    POINT end{0, 0};
    // With a box 100 wide, a caret of 2 and a scroll of -60, a text ending at 120 gives 100 - 2 -
    // 120 = -22, which brings its end to the right edge. One ending at 50 gives 48, which is
    // capped at 0.
    const int scrollX =
        ti.GetLineEndPos(0, &end) ? std::min(0, std::max(m_nScrollX, m_nWidth - cw - (int)end.x)) : m_nScrollX;
    if (scrollX != m_nScrollX) {
      m_nScrollX = scrollX;
      m_Label.MoveTo(m_nX + m_nScrollX, m_nY + m_nScrollY, TRUE);
    }
  }
  if (0 <= m_nScrollX + p.x && m_nScrollX + cw + p.x <= m_nWidth && 0 <= m_nScrollY + p.y &&
      m_nScrollY + ch + p.y <= m_nHeight) {
    MoveCaret(m_nX + m_nScrollX + p.x, m_nY + m_nScrollY + p.y + 2);
    return;
  }
  const int h = std::max(ch, ti.GetLineHeight() - ti.GetLineSpace());
  if (m_nScrollX + p.x < 0) m_nScrollX = -p.x;
  // A caret at 150 in a box 100 wide gives a scroll of 100 - 150 - 2 = -52, which puts it at the
  // right edge. This test ignores the present scroll and comes second, so it overrides the
  // left-edge result above.
  if (m_nWidth < cw + p.x) m_nScrollX = m_nWidth - p.x - cw;
  if (p.y + m_nScrollY < 0) m_nScrollY = -p.y;
  if (m_nHeight < h + p.y) m_nScrollY = m_nHeight - h - p.y;
  MoveCaret(m_nX + m_nScrollX + p.x, m_nY + (h - ch) / 2 + p.y + m_nScrollY);
  m_Label.MoveTo(m_nX + m_nScrollX, m_nY + m_nScrollY, TRUE);
}

// Gives the label the present text and replaces it with a larger one when the text no longer fits.
// It does not shrink the label.
void C_DXTextEditer::Redraw() {
  const std::string shown = Shown();
  const SIZE label = m_Label.GetSize();
  const int lw = label.cx, lh = label.cy;
  int w = 0, a = 0;
  if (m_bSingleLine) {
    w = m_Label.CalcTextSize(shown.c_str(), 0, 0).cx;
    a = lh;
  } else {
    SIZE s = m_Label.CalcTextSize(shown.c_str(), lw, 0);
    w = s.cx;
    a = s.cy;
  }
  const int c = std::max(1, m_Label.GetTextInfo().GetLineHeight());
  // These are the lines the text needs and the lines the label can hold, at least 1 each.
  const int d = std::max(1, a / c), f = std::max(1, lh / c);
  if (f < d || f * lw < d * w) {
    // The text's full size is added as spare room, so the label is not created anew for every
    // character. A text 120 wide in a label of 98 makes it 218 wide; in a multi-line box a text 60
    // high in a label of 40 makes it 100 high.
    const int newW = m_bSingleLine ? lw + w : lw;
    const int newH = m_bSingleLine ? lh : lh + a;
    m_Label.Create(shown.c_str(), newW, newH, m_nX + m_nScrollX, m_nY + m_nScrollY, m_nID, nullptr);
    ClipParts();
    m_Label.MoveTo(m_nX + m_nScrollX, m_nY + m_nScrollY, TRUE);
  } else {
    m_Label.SetText(shown.c_str());
  }
}

// C_DXTextEditer: the engine's text entry box (window type 7), single- or
// multi-line, over multi-byte text of the ANSI code page. It shows its text (or
// the password mask) through an embedded label clipped to the box and shifted to
// keep the caret in view, draws a blinking 2-pixel caret, and limits the text by
// bytes, by laid-out lines and to digits when asked. Enter is notification 1054,
// every change of the text 1055. Characters come from OnChar (the window's
// character messages), movement and delete keys from OnKeyDown (scan codes).
#pragma once

#include <memory>
#include <string>

#include "engine/BaseWnd.h"
#include "engine/DXStaticText.h"
#include "engine/DXBitmap.h"

class C_DXTextEditer : public C_BaseWnd {
 public:
  C_DXTextEditer();
  ~C_DXTextEditer() override;

  void SetArea(const RECT* area) override;
  void OnChar(UINT* pChar, UINT* pRepeat, UINT* pFlags) override;
  // The window part of the creation (window rectangle, clip area, base creation).
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void SetFocus(BOOL bFocus) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  virtual void Redraw();

  BOOL Create(int width, int height, int x, int y, int id, C_BaseWnd* notify, BOOL bSingleLine);
  BOOL CreateWnd(int id, C_BaseWnd* notify, int x, int y) { return Create(id, notify, x, y); }
  void SetText(const char* text);
  std::string GetText() const { return m_strText; }
  void SetFont(const char* face, int weight, int height, int width);
  void SetTextFormat(int flags) { m_Label.SetAlign(flags); }
  void SetTextColor(COLORREF colour) { m_Label.SetTextColor(colour); }
  void SetFontColor(COLORREF colour) { m_Label.SetTextColor(colour); }
  void SetLineSpace(int n) { m_Label.SetLineSpace(n); }
  void SetCharSpace(int n) { m_Label.SetCharSpace(n); }
  void SetCaretColor(COLORREF colour);
  void SetPasswordChar(char c);
  int SetLimitText(int bytes) { return m_nLimitText = bytes; }
  void SetMaxLines(int lines) { m_nMaxLines = lines; }
  void SetReadOnly(BOOL bOn) { m_bReadOnly = bOn; }
  void SetNumberOnly(BOOL bOn) { m_bNumberOnly = bOn; }
  BOOL IsSingleLine() const { return m_bSingleLine; }
  static int CountChars(const char* text);

  int GetCaretPos() const { return m_nCaretPos; }
  // Puts the caret at a byte position (moved back to the start of a character it
  // falls inside, kept within the text), with the view following it.
  void SetCaret(int pos);
  // The character boundary nearest to a point of the screen: on the line under the
  // point (the first or last when above or below the text), the nearest across it.
  int CaretAt(POINT pt);
  int GetCaretLine() const { return m_nCaretLine; }
  POINT GetCaretScreenPos() const { return POINT{m_Caret.GetX(), m_Caret.GetY()}; }
  POINT GetScroll() const { return POINT{m_nScrollX, m_nScrollY}; }
  BOOL IsCaretShown() const { return m_bCaretShown; }
  C_DXStaticText& GetLabel() { return m_Label; }

  std::string m_strText;
  C_DXBitmap m_Caret;  // 2 x (font height - 2) pixels of the caret colour
  C_DXStaticText m_Label;
  int m_nCaretPos = 0;
  int m_nKnownLength = 0;
  int m_bReadOnly = 0;
  int m_bNumberOnly = 0;
  int m_bSingleLine = 1;
  RECT m_rcClip{};
  int m_nBlinkTime = 0;
  int m_bCaretShown = 0;
  int m_nFontHeight = 15;
  int m_bLeadPending = 0;
  int m_nCaretLine = 0;
  int m_nScrollX = 0, m_nScrollY = 0;
  int m_nLimitText = 0;
  char m_cPassword = 0;
  COLORREF m_crCaret = 0xFFFFFF;
  int m_nMaxLines = 0;

 private:
  void InsertChar(BYTE c);
  void DeleteChar(bool bBefore);
  // A movement or delete key between the two bytes of a character cancels the
  // character: the waiting lead byte is taken out and its trail byte is dropped.
  bool CancelPendingLead();
  bool LineLimitExceeded();
  bool MoveLeft();
  bool MoveRight();
  bool MoveVertical(int delta);
  bool MoveHome();
  bool MoveEnd();
  void PlaceCaret(bool bAfterEnd);
  void MakeCaret();
  void ClipParts();
  void InvalidateCaret();
  void MoveCaret(int x, int y);
  int LineOf(int pos);
  int CaretHeight() const { return m_nFontHeight - 2; }
  bool ModifierHeld(int left, int right) const;
  void Notify(UINT message);
  void PassKey(UINT* pKey, UINT* pRepeat, UINT* pFlags);
  std::string Shown() const;

  bool m_bDropTrail = false;  // a refused lead byte's trail byte is still to come
};

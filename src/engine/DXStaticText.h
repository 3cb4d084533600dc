// C_DXStaticText: the engine's text label (window type 5). It keeps its text in a
// C_TextInfor, renders it into a bitmap of its own size only when something
// changed (lazily, at the next draw) and blits that bitmap to the back buffer,
// keyed on the background colour when transparent. It adds a one-pixel shadow,
// coloured runs from markup, a visible byte range (typewriter effect), a visible
// line range (paging), a flash effect and a click notification.
#pragma once

#include <memory>

#include "engine/BaseWnd.h"
#include "engine/DibBmp.h"
#include "engine/TextInfor.h"

class C_DXStaticText : public C_BaseWnd {
 public:
  // The flash in progress: the rendered text saved, blended toward a colour in a
  // triangle wave.
  struct FlashRecord {
    WORD wColor = 0;    // 16-bit pixel value
    int nDuration = 0;  // ms; 0 or less: endless
    int nPeriod = 0;    // ms
    DWORD dwStart = 0;  // GetTickCount at the start
    BYTE byState = 0;   // 0 running, 1 ended, 2 ended and repainted
    C_OffScSurface cOffSurface;
  };

  C_DXStaticText();
  ~C_DXStaticText() override;

  using C_BaseWnd::Create;
  BOOL SetSrcRect(const RECT* source, BOOL bInvalidate, BOOL bAtWindowPos = 0) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  void SetSize(int width, int height) override;
  SIZE GetSize() override;
  void Invalidate() override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;

  virtual void RenderText();
  virtual void SetAlign(int flags);
  virtual void SetFont(const char* face, int weight, int height, int width);
  virtual void SetText(const char* text);
  virtual BOOL Create(const char* text, int width, int height, int x, int y, int id, C_BaseWnd* notify);
  virtual void SetClipRect(int left, int top, int right, int bottom);
  virtual RECT GetSrcRect();
  virtual int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);
  virtual void FillBack(COLORREF colour);

  const std::string& GetText() const { return m_TextInfo.GetSourceText(); }
  void SetUnderline(BOOL bOn);
  void SetItalic(BOOL bOn);
  void SetCharSpace(int n);
  void SetLineSpace(int n) { m_TextInfo.SetLineSpace(n); }
  void SetSingleLine(BOOL bOn);
  BOOL IsSingleLine() const { return m_bSingleLine; }
  void SetMarkup(BOOL bOn);
  void SetTextColor(COLORREF colour);
  void SetBkColor(COLORREF colour);
  void SetTransparent(BOOL bOn);
  BOOL IsTransparent() const { return m_bTransparent; }
  BOOL SetSegmentColor(COLORREF colour, int position, BOOL bFromInclusive, BOOL bToInclusive);
  BOOL SetRunColor(int index, COLORREF colour);
  void GetColors(COLORREF* text, COLORREF* back, COLORREF* segment) const;
  void SetShadow(BOOL bOn) { m_bShadow = bOn; }
  void EnableClick(BOOL bOn) { m_bClickEnabled = bOn; }
  BOOL SetShowChars(int first, int last);
  BOOL GetShowChars(int* first, int* last) const;
  BOOL SetShowLines(int first, int last);
  SIZE CalcTextSize(const char* text, int width, int height) { return m_TextInfo.CalcTextSize(text, width, height); }
  C_TextInfor& GetTextInfo() { return m_TextInfo; }
  HRESULT StartFlash(WORD colour, int period, int duration);
  void StopFlash();
  C_DibBmp* GetBmp() const { return m_pBmp; }
  const RECT& GetVisibleRect() const { return m_rcVisible; }

  C_TextInfor m_TextInfo;
  int m_nDrawX = 0, m_nDrawY = 0;
  RECT m_rcArea{};
  C_DibBmp* m_pBmp = nullptr;
  RECT m_rcSrc{};
  RECT m_rcVisible{};
  int m_bMarkupColor = 1;
  int m_bTransparent = 1;
  COLORREF m_crBack = 0x373737;
  COLORREF m_crText = 0xFFFFFF;
  COLORREF m_crSegment = 0xFF;
  int m_bRenderPending = 1;
  int m_bClickEnabled = 0;
  int m_bSingleLine = 0;
  int m_nFirstChar = 0, m_nLastChar = -1;
  int m_nFirstLine = 0, m_nLastLine = 0;
  int m_bShadow = 0;
  FlashRecord* m_psFlash = nullptr;

 protected:
  // A device context on the label's bitmap with the label's font, character
  // spacing and colours and a transparent background; EndTextDC gives it back.
  HDC BeginTextDC(HFONT* pOldFont);
  void EndTextDC(HDC dc, HFONT oldFont);

 private:
  void RecalcRects();
  void DoFlash();
  void RecolourRuns() { SetSegmentColor(m_crSegment, -1, 1, 1); }
  void InvalidateIfVisible() {
    if (m_bVisible) Invalidate();
  }
  int VerticalShift(HDC dc);
  void SaveFlashCopy();
};

// The rows of the widget layer's list box (CDXListBoxEx). A row reports a press
// (1524) or a double click (1525) inside itself to its list through the
// notification queue, with itself as lParam, so the list hears of it in the next
// frame; the list finds the row by asking its rows for equality. Two rows come
// with the list: a line of text (CTextItem) and a picture (CImageItem).
#pragma once

#include <string>

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"

class CLBITEMEX : public C_BaseWnd {
 public:
  CLBITEMEX() = default;
  // A row that goes takes its queued reports with it.
  ~CLBITEMEX() override;

  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;

  // A row class answers IsEqual true for itself: the list identifies a clicked row
  // only through it. IsLess serves owners that sort.
  virtual bool IsLess(CLBITEMEX* other) { return false; }
  virtual bool IsEqual(CLBITEMEX* other) { return false; }
  virtual void SetSelected(int bSelected) { m_bSelected = bSelected; }
  virtual int IsSelected() { return m_bSelected; }

  // The row's position and size.
  RECT GetRowRect();

  int m_bSelected = 0;

 private:
  void Report(UINT message, const POINT& p);
};

// A row showing one line of text; it takes the list's hover colour while the
// mouse is over it (its list must be a CDXTextListBox for that).
class CTextItem : public CLBITEMEX {
 public:
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  bool IsLess(CLBITEMEX* other) override;
  bool IsEqual(CLBITEMEX* other) override;

  using C_BaseWnd::Create;
  BOOL Create(const char* text, int width, int height, int x, int y, C_BaseWnd* notify);
  C_DXStaticText& GetLabel() { return m_Label; }
  const std::string& GetText() const { return m_Label.GetText(); }
  int IsHover() const { return m_bHover; }

 private:
  C_DXStaticText m_Label;
  int m_bHover = 0;
};

// A row showing a picture, keyed on its top-left pixel; rows of the same file
// count as equal.
class CImageItem : public CLBITEMEX {
 public:
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void ProcessMouse() override;
  int Draw() override;
  bool IsEqual(CLBITEMEX* other) override;

  using C_BaseWnd::Create;
  BOOL Create(const char* file, int x, int y, BOOL bReload);
  C_DXBitmap& GetPicture() { return m_Picture; }
  const std::string& GetFileName() const { return m_strFile; }

 private:
  C_DXBitmap m_Picture;
  std::string m_strFile;
};

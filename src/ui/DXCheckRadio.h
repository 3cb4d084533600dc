// CDXCheckRadio: the widget layer's check box or radio button: a picture of the
// unchecked (upper half) and checked (lower half) looks and a caption 5 pixels to
// its right. A click inside flips a check box, or sets a radio button that is not
// set, and reports notification 1324 with the new state.
#pragma once

#include <string>

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"

class CDXCheckRadio : public C_BaseWnd {
 public:
  CDXCheckRadio();
  ~CDXCheckRadio() override;

  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;

  using C_BaseWnd::Create;
  // A caption height of 0 makes the caption half as high as the picture.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, const char* picture, int captionWidth, int captionHeight,
              BOOL bCheckMode);
  void Move(int x, int y);
  void SetCaption(const char* text);
  void SetFont(const char* face, int weight, int height, int width);
  void SetPicture(const char* picture);
  void SetCaptionSize(int width, int height);
  void SetCheck(int state);
  int GetCheck() const { return m_nState; }
  void SetMode(BOOL bCheckMode) { m_bCheckMode = bCheckMode; }
  void SetTextColor(COLORREF colour) { m_Caption.SetTextColor(colour); }
  void RecalcRect();
  C_DXStaticText& GetCaption() { return m_Caption; }
  C_DXBitmap& GetPicture() { return m_Picture; }

 private:
  int CaptionHeight();
  void ShowState();
  void PlaceParts();
  // Makes the caption label anew with the caption text and size.
  void RemakeCaption();

  int m_bCheckMode = 0;
  std::string m_strCaption;
  int m_nCaptionWidth = 0, m_nCaptionHeight = 0;
  int m_nState = 0;
  C_DXBitmap m_Picture;
  C_DXStaticText m_Caption;
  RECT m_rcUnchecked{};
  RECT m_rcChecked{};
};

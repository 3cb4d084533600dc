// A background picture with a text that scrolls up through a band of the screen,
// a pixel every 100 ms, until it has left the band (or, when asked, at a click).
// The girl ending shows its closing words with it.
#pragma once

#include <string>

#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CPlayTextDlg : public CDXDialog {
 public:
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  int DoModal() override;
  // The background over the whole screen and the text centred in a band below the
  // middle of the screen, ready to scroll. 1.
  virtual int Load(const std::string& background, const std::string& text, BYTE bClickEnds);

  // Before Load.
  void SetTextColor(COLORREF colour) { m_crText = colour; }
  void SetSegmentColor(COLORREF colour) { m_crSegment = colour; }
  // After Load: where the text starts, the band it shows in, whether it scrolls,
  // and whether the background is letterboxed into what the screen shows.
  void SetScroll(POINT start, const RECT& band, BOOL bScroll, BOOL bCopyScreen);
  // Stretches the background between bars as high as the band that keep what the
  // screen shows, and takes the result as the background.
  void CopyScreenBand();

  const RECT& GetBand() const { return m_rcBand; }
  POINT GetStart() const { return m_ptStart; }
  C_DXStaticText& GetLabel() { return m_Label; }

 private:
  std::string m_strText;
  C_DXStaticText m_Label;
  RECT m_rcBand{150, 100, 600, 300};
  POINT m_ptStart{150, 300};
  SIZE m_szText{0, 0};
  BOOL m_bScroll = FALSE;
  C_DXBitmap m_Backdrop;
  COLORREF m_crText = RGB(255, 255, 255);
  COLORREF m_crSegment = RGB(255, 255, 255);
  BYTE m_bClickEnds = 0;
  int m_nStep = 0;
};

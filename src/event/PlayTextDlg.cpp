/*
 * Scrolls a text upwards over a background picture in a modal dialog. Load measures the text and
 * sets the band and the start point from its height; SetScroll, called after it, replaces both and
 * is what turns scrolling on. Update then counts time, moves the label up a pixel per interval and
 * ends the dialog once the text is above the band.
 */
#include "event/PlayTextDlg.h"

#include <algorithm>

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"

namespace {
constexpr int kScrollMs = 100;
constexpr int kLeft = 150;
constexpr int kLabelWidth = 500;
}  // namespace

int CPlayTextDlg::Load(const std::string& background, const std::string& text, BYTE bClickEnds) {
  auto* picture = new C_DXBitmap;
  picture->Create(background.c_str(), 0, 0, FALSE);
  SetBackground(picture);
  MoveTo(0, 0, TRUE);
  m_strText = text;
  m_rcBand = RECT{kLeft, 100, 600, 300};
  m_ptStart = POINT{kLeft, 300};
  m_szText = SIZE{0, 0};
  if (!text.empty()) {
    m_Label.SetAlign(0);
    m_Label.SetTextColor(m_crText);
    m_Label.SetFont("Arial", FW_BOLD, 15, 0);
    m_Label.SetSegmentColor(m_crSegment, -1, TRUE, TRUE);
    m_Label.SetLineSpace(2);
    m_szText = m_Label.CalcTextSize(text.c_str(), 400, 600);
    // On a 600-high screen a text 200 high gets a band from 200 to 400 and starts at y = 400, just
    // below it; one 700 high gets top = -50 and end = 650, so the band stops at 599.
    const int top = (g_rcScreen.bottom - m_szText.cy) / 2;
    const int end = top + m_szText.cy;
    m_rcBand = RECT{kLeft, top, 650, end > g_rcScreen.bottom ? g_rcScreen.bottom - 1 : end};
    m_ptStart = POINT{kLeft, end};
    m_Label.Create(text.c_str(), kLabelWidth, m_rcBand.bottom - m_rcBand.top, m_ptStart.x, m_ptStart.y, 0, this);
    m_Label.MoveTo(m_ptStart.x, m_ptStart.y, TRUE);
    m_Label.SetClipRect(m_rcBand.left, m_rcBand.top, m_rcBand.right, m_rcBand.bottom);
    m_Label.SetAlign(1);
  }
  m_bClickEnds = bClickEnds;
  return 1;
}

void CPlayTextDlg::SetScroll(POINT start, const RECT& band, BOOL bScroll, BOOL bCopyScreen) {
  m_ptStart = start;
  m_rcBand = band;
  m_bScroll = bScroll;
  m_Label.MoveTo(start.x, start.y, TRUE);
  m_Label.SetClipRect(band.left, band.top, band.right, band.bottom);
  m_Backdrop.CreateEmpty(band.right - band.left, band.bottom - band.top, band.left, band.top, RGB(0, 0, 0));
  if (bCopyScreen) CopyScreenBand();
}

void CPlayTextDlg::CopyScreenBand() {
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  C_DibBmp* picture = m_pBackground ? m_pBackground->GetBmp() : nullptr;
  if (!back || !picture || !picture->GetSurface()) return;
  // With a band 100 high on an 800 x 600 screen the picture fills rows 100 to 499 of the back
  // buffer; the top and bottom 100 rows keep what was there, and the whole buffer is then copied
  // into the picture.
  const int bar = std::max<int>(0, m_rcBand.bottom - m_rcBand.top);
  picture->SetSrcRect(nullptr);
  picture->StretchTo(0, bar, g_rcScreen.right, g_rcScreen.bottom - 2 * bar, back, FALSE);
  plat::Blit(*picture->GetSurface(), 0, 0, *back, g_rcScreen);
}

int CPlayTextDlg::DoModal() {
  m_nStep = 0;
  return C_DXDialog::DoModal();
}

void CPlayTextDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_nStep += *pElapsedMs;
  if (m_nStep <= kScrollMs || !m_bScroll) return;
  if (m_strText.empty()) {
    EndDialog(0);
    return;
  }
  // Dropping the surplus means a slow frame still moves one pixel. With a band from 200 to 400 and
  // a text 200 high, the run ends when y, from 400, reaches 0.
  m_nStep = 0;
  --m_ptStart.y;
  m_Label.MoveTo(m_ptStart.x, m_ptStart.y, TRUE);
  // The text has left the band.
  if (m_rcBand.bottom - m_ptStart.y >= m_szText.cy + m_rcBand.bottom - m_rcBand.top) EndDialog(0);
}

int CPlayTextDlg::Draw() {
  CDXDialog::Draw();
  if (m_bVisible && !m_strText.empty()) m_Label.Draw();
  return 0;
}

void CPlayTextDlg::OnLButtonDown(UINT*, POINT*) {
  if (m_bClickEnds) EndDialog(0);
}

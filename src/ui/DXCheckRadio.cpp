/*
 * Cuts one picture into two halves and shows one of them according to m_nState, beside a
 * static-text caption. A change of text, font, picture or caption size ends in RemakeCaption,
 * which recreates the label, places it and recomputes m_rcWnd. OnLButtonDown tests clicks against
 * that rectangle, so it has to be recomputed after each change of position or size.
 */
#include "ui/DXCheckRadio.h"

namespace {

constexpr int kCaptionGap = 5;
constexpr int kCheckCaptionAlign = 4;
constexpr COLORREF kCheckCaptionColour = 0x93D1ED;

}  // namespace

CDXCheckRadio::CDXCheckRadio() { m_nType = WNDTYPE_CHECKRADIO; }

CDXCheckRadio::~CDXCheckRadio() = default;

BOOL CDXCheckRadio::Create(int id, C_BaseWnd* notify, int x, int y, const char* picture, int captionWidth,
                           int captionHeight, BOOL bCheckMode) {
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  m_bCheckMode = bCheckMode;
  m_nCaptionWidth = captionWidth;
  m_nCaptionHeight = captionHeight;
  m_Picture.LoadFile(picture, FALSE);
  const SIZE pic = m_Picture.GetSize();
  // A picture 40 high gives rows 0 to 20 for unchecked and 20 to 40 for checked.
  m_rcUnchecked = RECT{0, 0, pic.cx, pic.cy / 2};
  m_rcChecked = RECT{0, pic.cy / 2, pic.cx, pic.cy};
  m_Caption.SetAlign(kCheckCaptionAlign);
  m_Caption.SetTextColor(kCheckCaptionColour);
  Move(x, y);
  return 1;
}

int CDXCheckRadio::CaptionHeight() {
  return m_nCaptionHeight != 0 ? m_nCaptionHeight : m_Picture.GetSize().cy / 2;
}

void CDXCheckRadio::ShowState() { m_Picture.SetSrcRect(m_nState ? &m_rcChecked : &m_rcUnchecked, TRUE, TRUE); }

void CDXCheckRadio::PlaceParts() {
  m_Picture.MoveTo(m_nX, m_nY, TRUE);
  m_Caption.MoveTo(m_nX + m_Picture.GetSize().cx + kCaptionGap, m_nY, TRUE);
}

void CDXCheckRadio::Move(int x, int y) {
  // The position is stored first because PlaceParts and RecalcRect both read m_nX and m_nY.
  C_BaseWnd::MoveTo(x, y, FALSE);
  ShowState();
  PlaceParts();
  RecalcRect();
}

void CDXCheckRadio::RemakeCaption() {
  // The caption width covers the picture too: 120 with a picture 20 wide leaves 120 - 20 - 5 = 95
  // for the text. The label is created at 0, 0, so PlaceParts must follow.
  m_Caption.Create(m_strCaption.c_str(), m_nCaptionWidth - m_Picture.GetSize().cx - kCaptionGap, CaptionHeight(),
                   0, 0, 0, nullptr);
  PlaceParts();
  RecalcRect();
}

void CDXCheckRadio::SetCaption(const char* text) {
  m_strCaption = text ? text : "";
  RemakeCaption();
}

void CDXCheckRadio::SetFont(const char* face, int weight, int height, int width) {
  m_Caption.SetFont(face, weight, height, width);
  RemakeCaption();
}

void CDXCheckRadio::SetPicture(const char* picture) {
  m_Picture.LoadFile(picture, FALSE);
  const SIZE pic = m_Picture.GetSize();
  m_rcUnchecked = RECT{0, 0, pic.cx, pic.cy / 2};
  m_rcChecked = RECT{0, pic.cy / 2, pic.cx, pic.cy};
  ShowState();
  // The room left for the caption depends on the picture's width, so a new picture needs a new
  // label.
  RemakeCaption();
}

void CDXCheckRadio::SetCaptionSize(int width, int height) {
  m_nCaptionWidth = width;
  m_nCaptionHeight = height;
  RemakeCaption();
}

void CDXCheckRadio::SetCheck(int state) {
  m_nState = state;
  // Setting the state from code sends no notification; only a click does.
  ShowState();
}

// The picture and the caption's text, as high as the caption.
void CDXCheckRadio::RecalcRect() {
  const int textWidth = m_strCaption.empty() ? 0 : m_Caption.CalcTextSize(m_strCaption.c_str(), 640, 600).cx;
  m_rcWnd = RECT{m_nX, m_nY, m_nX + m_Picture.GetSize().cx + textWidth + kCaptionGap, m_nY + CaptionHeight()};
}

void CDXCheckRadio::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!PtInRect(&m_rcWnd, *pPoint)) return;
  if (m_bCheckMode) {
    m_nState = !m_nState;
  } else {
    if (m_nState) return;  // a set radio button stays set, unreported
    m_nState = 1;
  }
  ShowState();
  UINT msg = MSG_CHECKRADIO_CLICK;
  WPARAM w = LOWORD(static_cast<DWORD>(m_nID));
  LPARAM l = m_nState;
  SendNotify(&msg, &w, &l);
}

int CDXCheckRadio::Draw() {
  if (!m_bVisible) return 0;
  m_Picture.Draw();
  m_Caption.Draw();
  return 0;
}

/*
 * Shows a FLIC animation by keeping one decoded frame in m_Surface and copying it to the back
 * buffer. Init has to succeed first, since Decode and Draw do nothing until m_bCreated is set.
 * After that SetFrame and NotifyFrame let the base class change m_nCurFrame and then decode that
 * frame over the picture already there. The colour key's mode, point and colour stay in members,
 * so Init and NotifyFrame can set the key again on a new picture.
 */
#include "ui/FlicWindow.h"

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FileName.h"

namespace {
constexpr COLORREF kInvalidColour = static_cast<COLORREF>(-1);
}

CDXFlic::CDXFlic() = default;

CDXFlic::~CDXFlic() {
  m_Flic.Free();
  m_Surface.Release();
}

BOOL CDXFlic::Init(const char* file) {
  m_rcArea = g_rcScreen;
  // Stop runs before the name is checked, so a null name or a failed load gets it too.
  Stop();
  if (file == nullptr) return 0;
  // Asking for the loaded file again reads and decodes nothing; it only clears the mirroring.
  if (m_bCreated && SameNameNoCase(file, m_strFile)) {
    m_bMirrored = 0;
    return 1;
  }
  m_Flic.Free();
  if (!m_Flic.ReadFlic(file)) return 0;
  const int count = m_Flic.GetFrameCount();
  if (count <= 0) return 0;
  m_nCurFrame = m_nFirstFrame = 0;
  // Frames count from 0 here: a file of 10 frames has last frame 9 and middle frame 5.
  m_nLastFrame = count - 1;
  m_nFrameDelay = m_Flic.GetSpeed() ? m_Flic.GetSpeed() : 100;
  m_nMiddleFrame = count / 2;
  if (!m_Flic.DrawToDib(&m_Surface, 1)) return 0;
  m_nLastDecoded = 0;
  m_nWidth = m_Surface.GetWidth();
  m_nHeight = m_Surface.GetHeight();
  m_rcVisible = m_rcSrc = RECT{0, 0, m_nWidth, m_nHeight};
  m_strFile = file;
  m_bCreated = 1;
  RecalcRect();
  ApplyColorKey();
  m_Surface.SetSrcRect(&m_rcVisible);
  return 1;
}

int CDXFlic::GetFrameCount() { return m_bCreated ? m_Flic.GetFrameCount() : 0; }

BOOL CDXFlic::GetFrameRect(RECT* rc) {
  if (rc) *rc = m_bCreated ? RECT{0, 0, m_nWidth, m_nHeight} : RECT{};
  return m_bCreated;
}

void CDXFlic::Decode() {
  // The reader counts frames from 1, so m_nCurFrame 0 asks it for frame 1.
  if (m_bCreated) m_Flic.DrawToDib(&m_Surface, m_nCurFrame + 1);
}

void CDXFlic::SetFrame(int frame) {
  C_ImageList::SetFrame(frame);
  Decode();
  Invalidate();
}

void CDXFlic::NotifyFrame(BOOL bAtEnd) {
  C_ImageList::NotifyFrame(bAtEnd);
  Decode();
  m_nLastDecoded = m_nCurFrame;
  // A point key takes its colour from the picture, which Decode has just changed, so it must be
  // read after decoding.
  ApplyColorKey();
  m_Surface.SetSrcRect(&m_rcVisible);
}

// ---------------------------------------------------------------------------
// Colour keys

COLORREF CDXFlic::PixelColour(int x, int y) {
  const POINT pt{x, y};
  const DWORD p = m_Surface.GetPixelAt(&pt);
  if (p == static_cast<DWORD>(-1)) return kInvalidColour;
  // As the window system reads a 16-bit pixel: each channel's bits at the top of its byte.
  const bool b565 = m_Surface.GetSurface()->Format().b565;
  // White shows the difference: 0xFFFF in 565 gives (248, 252, 248), while 0x7FFF in 555 gives
  // (248, 248, 248).
  const unsigned r = b565 ? (p >> 11) & 31 : (p >> 10) & 31, g = b565 ? (p >> 5) & 63 : (p >> 5) & 31;
  return RGB(static_cast<BYTE>(r << 3), static_cast<BYTE>(g << (b565 ? 2 : 3)), static_cast<BYTE>((p & 31) << 3));
}

void CDXFlic::ApplyColorKey() {
  if (m_wKeyMode == KEY_POINT) {
    if (m_nKeyX >= 0 && m_nKeyX <= m_nWidth && m_nKeyY >= 0 && m_nKeyY <= m_nHeight)
      m_Surface.SetColorKey(PixelColour(m_nKeyX, m_nKeyY));  // outside: the top-left pixel
  } else if (m_wKeyMode == KEY_COLOUR) {
    m_Surface.SetColorKey(m_crKey);
  }
}

BOOL CDXFlic::ClearColorKey() {
  m_wKeyMode = KEY_NONE;
  return 1;
}

BOOL CDXFlic::SetColorKeyPoint(int x, int y) {
  m_wKeyMode = KEY_POINT;
  m_nKeyX = x;
  m_nKeyY = y;
  ApplyColorKey();
  m_Surface.SetSrcRect(&m_rcVisible);
  return 1;
}

BOOL CDXFlic::SetColorKey(COLORREF colour) {
  m_wKeyMode = KEY_COLOUR;
  m_crKey = colour;
  ApplyColorKey();
  m_Surface.SetSrcRect(&m_rcVisible);
  return 0;
}

BOOL CDXFlic::GetPixelColor(COLORREF* colour, int x, int y) {
  if (colour == nullptr) return 0;
  if (m_Surface.GetSurface() == nullptr) {
    *colour = kInvalidColour;
    return 0;
  }
  *colour = PixelColour(x, y);
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing

int CDXFlic::Draw() {
  if (!m_bCreated || !m_bVisible || !g_lpDD || !g_lpDD->GetBackBuffer()) return 0;
  // The mode alone picks the path, so ClearColorKey takes effect at the next Draw.
  if (m_wKeyMode != KEY_NONE)
    m_Surface.CopyKeyedTo(g_lpDD->GetBackDesc(), m_nDrawX, m_nDrawY);
  else
    m_Surface.Draw(m_nDrawX, m_nDrawY, g_lpDD->GetBackBuffer());
  return 0;
}

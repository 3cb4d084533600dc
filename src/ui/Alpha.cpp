/*
 * Turns frame time into blend levels and blends 16-bit pixels row by row between a colour and a
 * picture. SetFade starts or restarts a fade, Update moves the level by whole steps, and Fade or
 * FadeTo draws at that level until Finish sets the flag and notifies. Init must see a surface
 * before the first blend, since the channel masks shared by all fades come from it.
 */
#include "ui/Alpha.h"

#include <algorithm>

#include "engine/Blend.h"
#include "engine/PixelFormat.h"

DWORD CAlpha::s_dwMaskA = 0;
DWORD CAlpha::s_dwMaskB = 0;

namespace {

constexpr int kPictureLevel = 32;
constexpr int kPastPicture = 33;  // where colour to screen ends; never blended

bool Usable(const DDSURFACEDESC2* d) { return d && d->lpSurface && d->dwWidth > 0 && d->dwHeight > 0; }

// A size of 0 is the surface's own; no size reaches past the surfaces.
int Extent(int asked, DWORD own, DWORD other) {
  // With a source 640 wide and a target 1024 wide the limit is 640: asking for 0 or 800 gives 640,
  // asking for 300 gives 300.
  const int limit = static_cast<int>(std::min(own, other));
  return asked <= 0 ? limit : std::min(asked, limit);
}

void BlendRows(const DDSURFACEDESC2& source, DDSURFACEDESC2& target, int level, int width, int height, WORD colour) {
  const int w = Extent(width, source.dwWidth, target.dwWidth);
  const int h = Extent(height, source.dwHeight, target.dwHeight);
  for (int y = 0; y < h; ++y) FadeRow(DescRow(target, y), DescRow(source, y), w, colour, level, CAlpha::s_dwMaskA);
}

}  // namespace

void GetSurfaceMasks(LPDIRECTDRAWSURFACE7 surface) {
  if (surface == nullptr) return;
  const plat::PixelFormat& f = surface->Format();
  const DWORD redBlue = static_cast<DWORD>(f.red | f.blue), green = f.green;
  // For a 5-6-5 layout A is 0x07E0F81F and B is 0xF81F07E0. Moving green to the other half leaves
  // free bits between the channels, so they can be scaled together without running into each
  // other.
  CAlpha::s_dwMaskA = redBlue | (green << 16);
  CAlpha::s_dwMaskB = green | (redBlue << 16);
}

// The surface's own layout decides, as a colour drawn into it would show.
DWORD SurfaceColorMatch(LPDIRECTDRAWSURFACE7 surface, COLORREF colour) {
  return surface ? surface->Format().FromColor(colour) : 0;
}

// ---------------------------------------------------------------------------
// CAlpha

void CAlpha::Init(LPDIRECTDRAWSURFACE7 surface, unsigned stepTime, int step) {
  // Probed only while a mask is still 0; later surfaces are taken to have the same pixel layout.
  if (s_dwMaskA == 0 || s_dwMaskB == 0) GetSurfaceMasks(surface);
  m_nStepTime = stepTime;
  m_nStep = step;
}

void CAlpha::SetFade(COLORREF, unsigned stepTime, int step) {
  if (stepTime) m_nStepTime = stepTime;
  if (step) m_nStep = step;
}

void CAlpha::Finish(int level) {
  m_nLevel = level;
  // Set before the message goes out, and nothing is written after it, so a handler may call
  // SetFade to restart the fade.
  m_bFinished = 1;
  UINT msg = MSG_FADE_END;
  WPARAM w = MAKEWPARAM(static_cast<WORD>(m_nID), 0);
  LPARAM l = 0;
  SendNotify(&msg, &w, &l);
}

// ---------------------------------------------------------------------------
// CAlphaFadeColor

void CAlphaFadeColor::SetFade(COLORREF colour, unsigned stepTime, int step) {
  CAlpha::SetFade(colour, stepTime, step);
  const std::uint64_t pixel = ColorTo16(colour);
  m_qwColor = pixel | (pixel << 16) | (pixel << 32) | (pixel << 48);
}

void CAlphaFadeColor::BlendTo(DDSURFACEDESC2* source, DDSURFACEDESC2* target, int level, int width, int height) {
  if (!Usable(source) || !Usable(target)) return;
  BlendRows(*source, *target, level, width, height, GetColor());
}

void CAlphaFadeColor::Blend(DDSURFACEDESC2* surface, int level, int width, int height) {
  if (!Usable(surface)) return;
  BlendRows(*surface, *surface, level, width, height, GetColor());
}

// ---------------------------------------------------------------------------
// CAlphaFadeC2S and CAlphaFadeS2C

void CAlphaFadeC2S::SetFade(COLORREF colour, unsigned stepTime, int step) {
  CAlphaFadeColor::SetFade(colour, stepTime, step);
  // The level and flag are reset even when the colour and times stay the same, so each call starts
  // the fade over.
  m_nLevel = 0;
  m_bFinished = 0;
}

void CAlphaFadeS2C::SetFade(COLORREF colour, unsigned stepTime, int step) {
  CAlphaFadeC2S::SetFade(colour, stepTime, step);
  // Must follow the base call, which sets the level to 0.
  m_nLevel = kPictureLevel;
}

// A fade without a step time takes no steps (it is not set up yet).
long long CAlphaFadeC2S::TakeSteps(int elapsedMs, bool bAtStepTime) {
  m_nAccum += static_cast<unsigned>(std::max(elapsedMs, 0));
  if (m_nStepTime == 0) return 0;
  if (bAtStepTime ? m_nAccum < m_nStepTime : m_nAccum <= m_nStepTime) return 0;
  // With a step time of 30, 70 ms give 2 steps and keep 10 ms. Exactly 30 ms give no step when
  // fading up but one when fading down.
  const long long steps = m_nAccum / m_nStepTime;
  m_nAccum %= m_nStepTime;
  return steps;
}

void CAlphaFadeC2S::Update(int* pElapsedMs) {
  if (m_bFinished) return;
  OnBeforeFade();
  const long long steps = TakeSteps(*pElapsedMs, false);
  if (steps == 0) return;
  // Level 32 is still below the limit, so the full picture is held for another step before the
  // fade ends. The sum is 64 bits wide so that a long frame cannot overflow it.
  const long long level = m_nLevel + steps * m_nStep;
  if (level < kPastPicture)
    m_nLevel = static_cast<int>(level);
  else
    Finish(kPastPicture);
}

void CAlphaFadeS2C::Update(int* pElapsedMs) {
  if (m_bFinished) return;
  OnBeforeFade();
  const long long steps = TakeSteps(*pElapsedMs, true);
  if (steps == 0) return;
  const long long fall = steps * m_nStep;
  // Reaching 0 exactly already finishes, and a finished fade no longer blends, so Fade and FadeTo
  // never draw level 0 here.
  if (fall < m_nLevel)
    m_nLevel -= static_cast<int>(fall);
  else
    Finish(0);
}

void CAlphaFadeC2S::FadeTo(DDSURFACEDESC2* source, DDSURFACEDESC2* target, int width, int height) {
  if (m_bFinished) return;
  OnBeforeFade();
  BlendTo(source, target, m_nLevel, width, height);
}

void CAlphaFadeC2S::Fade(DDSURFACEDESC2* surface, int width, int height) {
  if (m_bFinished) return;
  OnBeforeFade();
  Blend(surface, m_nLevel, width, height);
}

// Fades of a picture between a plain colour and the picture in 33 levels: colour
// to screen (CAlphaFadeC2S, level 0 up to 32) and screen to colour (CAlphaFadeS2C,
// 32 down to 0), a step of levels each time the step time has passed. The fades
// are windows so that the frame updates them and they have an id and a notify
// window, which hears MSG_FADE_END when a fade is over; they draw nothing of their
// own: the owning screen asks them each frame to blend a locked surface at the
// current level, in place (Fade) or into a second surface (FadeTo).
//
//   fade.Create(id, screen, 0, 0);
//   fade.Init(backBuffer, 30, 1);
//   fade.SetFade(RGB(0, 0, 0), 0, 0);   // then each frame: fade.Fade(&desc, 0, 0)
#pragma once

#include <cstdint>

#include "engine/BaseWnd.h"
#include "platform/Surface.h"

// A fade has ended; wParam carries the fade's id in its low word, lParam 0.
constexpr UINT MSG_FADE_END = 1425;

class CAlpha : public C_BaseWnd {
 public:
  // Probes the shared channel masks from the surface's pixel layout the first
  // time, then keeps the step time (ms) and the levels per step.
  virtual void Init(LPDIRECTDRAWSURFACE7 surface, unsigned stepTime, int step);
  // Keeps each time that is not 0; the fades also take the colour and restart.
  virtual void SetFade(COLORREF colour, unsigned stepTime, int step);
  virtual int* GetFinishFlag() { return &m_bFinished; }
  // The blend at a level (0 the colour, 32 the picture) into the target, from
  // the source or in place; a width or height of 0 means the surface's own.
  virtual void BlendTo(DDSURFACEDESC2* source, DDSURFACEDESC2* target, int level, int width, int height) {}
  // The blend at the current level; nothing once the fade is over.
  virtual void FadeTo(DDSURFACEDESC2* source, DDSURFACEDESC2* target, int width, int height) {}
  virtual void Blend(DDSURFACEDESC2* surface, int level, int width, int height) {}
  virtual void Fade(DDSURFACEDESC2* surface, int width, int height) {}
  virtual void OnBeforeFade() {}

  int IsFinished() const { return m_bFinished; }
  int GetLevel() const { return m_nLevel; }
  unsigned GetStepTime() const { return m_nStepTime; }
  int GetStep() const { return m_nStep; }

  // The channel masks shared by every fade: A holds red and blue in the low half
  // and green in the high half, B the other way round.
  static DWORD s_dwMaskA;
  static DWORD s_dwMaskB;

 protected:
  // Ends the fade at a level and tells the notify window.
  void Finish(int level);

  int m_bFinished = 0;
  unsigned m_nStepTime = 0;
  int m_nStep = 0;
  std::uint64_t m_qwColor = 0;  // the fade colour as a display pixel in each of four lanes
  int m_nLevel = 0;
  unsigned m_nAccum = 0;  // frame time not yet turned into steps
};

class CAlphaFadeColor : public CAlpha {
 public:
  void SetFade(COLORREF colour, unsigned stepTime, int step) override;
  void BlendTo(DDSURFACEDESC2* source, DDSURFACEDESC2* target, int level, int width, int height) override;
  void Blend(DDSURFACEDESC2* surface, int level, int width, int height) override;

  WORD GetColor() const { return static_cast<WORD>(m_qwColor); }
};

// From the colour up to the picture: level 0 to 32; the step past 32 ends it.
class CAlphaFadeC2S : public CAlphaFadeColor {
 public:
  void Update(int* pElapsedMs) override;
  void SetFade(COLORREF colour, unsigned stepTime, int step) override;
  void FadeTo(DDSURFACEDESC2* source, DDSURFACEDESC2* target, int width, int height) override;
  void Fade(DDSURFACEDESC2* surface, int width, int height) override;

 protected:
  // Whole steps in the accumulated time (none while it is not above the step
  // time, or, with bAtStepTime, below it); the rest stays accumulated.
  long long TakeSteps(int elapsedMs, bool bAtStepTime);
};

// From the picture down to the colour: level 32 to 0; reaching 0 ends it.
class CAlphaFadeS2C : public CAlphaFadeC2S {
 public:
  void Update(int* pElapsedMs) override;
  void SetFade(COLORREF colour, unsigned stepTime, int step) override;
};

// Forms the shared masks from a surface's pixel layout.
void GetSurfaceMasks(LPDIRECTDRAWSURFACE7 surface);
// The pixel value a colour takes on a surface.
DWORD SurfaceColorMatch(LPDIRECTDRAWSURFACE7 surface, COLORREF colour);

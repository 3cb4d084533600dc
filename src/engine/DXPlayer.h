// C_DXPlayer: the window object for an animation file that may be a TGL frame
// file or a FLIC animation (story pictures, the animation pop-up, moving pieces
// and spirits of the board, skill and status animations). It owns one FLIC widget
// and one TGA widget, chooses between them by the name's extension at each load
// and forwards drawing, updates and sequencing to the chosen one.
#pragma once

#include <vector>

#include "engine/DXFlic.h"
#include "engine/DXTGA.h"

class C_DXPlayer : public C_BaseWnd {
 public:
  C_DXPlayer();
  ~C_DXPlayer() override;

  void SetID(int id) override;
  void SetArea(const RECT* area) override;
  BOOL SetSrcRect(const RECT* source, BOOL bInvalidate, BOOL bAbsolute) override;
  void Show(BOOL bShow) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  void Invalidate() override;
  void Update(int* pElapsedMs) override;
  int Draw() override;

  virtual int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);
  // The active widget's window rectangle.
  virtual RECT* GetRect();

  // ".lra" and ".tgl" names go to the TGA widget, every other to the FLIC widget.
  BOOL Load(const char* name, BOOL bMirror);
  BOOL AttachFlicData(CFlicData* store, BOOL bOwned);
  BOOL AttachTgaData(CTgaData* store, BOOL bOwned);

  BOOL IsPlaying();
  int Play() { return Active()->Play(); }
  void Pause() { Active()->Pause(); }
  void Stop() { Active()->Stop(); }
  int GetFlags() { return Active()->GetPlayFlags(); }
  int GetFrameCount() { return Active()->GetFrameCount(); }
  unsigned SetFrameDelay(unsigned ms) { return Active()->SetFrameDelay(ms); }
  void SetFrameRange(int first, int last) { Active()->SetFrameRange(first, last); }
  void SetFrame(int frame) { Active()->SetFrame(frame); }
  int GetWidth() { return Active()->GetFrameWidth(); }
  int GetHeight() { return Active()->GetFrameHeight(); }
  // Both widgets, so that they hold for whichever file is loaded next.
  void SetFlags(int flags);
  unsigned GetFrameDelay() { return Active()->GetFrameDelay(); }
  int GetCurrentFrame() { return Active()->GetCurrentFrame(); }
  void MirrorFrames();
  void FlipFrames();
  // With the TGA widget active: its store and a frame's run offsets (null for a
  // frame outside the store); null with the FLIC widget active.
  CTgaData* GetTgaData();
  const std::vector<DWORD>* GetTgaFrameRuns(int frame);
  BOOL DrawTgaFrame(DDSURFACEDESC2* desc, int x, int y);

  C_ImageList* Active() const { return m_bFlicActive ? static_cast<C_ImageList*>(m_pFlic) : m_pTga; }
  C_DXFlic* GetFlic() const { return m_pFlic; }
  C_DXTGA* GetTga() const { return m_pTga; }
  BOOL IsFlicActive() const { return m_bFlicActive; }

 private:
  void TakeSize(bool failedTga);
  template <class Widget, class Store>
  BOOL Attach(Widget* widget, Store* store, BOOL bOwned);

  C_DXFlic* m_pFlic;
  C_DXTGA* m_pTga;
  BYTE m_bFlicActive = 1;
};

// C_DXTGA: the window object that shows a TGL frame store, a still picture or an
// animation with per-pixel opacity drawn over whatever lies behind it. Buttons,
// check boxes and the layout's picture controls use it for every image that is
// not a ".bmp". It loads by name (packages first, then the loose file), draws the
// current frame into 16-bit pixel memory plainly, at a level, tinted or grey,
// and answers a pixel-exact hit test.
#pragma once

#include <memory>

#include "engine/FrameStoreList.h"
#include "engine/TgaData.h"

// Drawing options among the play flags; grey wins over level, level over tint.
constexpr int TGA_DRAW_LEVEL = 0x80;
constexpr int TGA_DRAW_TINT = 0x100;
constexpr int TGA_DRAW_GREY = 0x200;

class C_DXTGA : public C_FrameStoreList<CTgaData> {
 public:
  C_DXTGA();
  ~C_DXTGA() override;

  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  int HitTest(int x, int y, int frame) override;

  // ".lra" names are read as ".tgl"; other names than ".tgl" are refused.
  BOOL Load(const char* name, BOOL bMirror);
  // Load in two steps, for the background loader: ReadFrames reads the frames on
  // any thread (it touches no widget; null when no file loads or the name is
  // refused), and TakeFrames does the rest of Load with them on the thread that
  // shows the widget.
  static std::unique_ptr<CTgaData> ReadFrames(const char* name, BOOL bMirror);
  BOOL TakeFrames(const char* name, BOOL bMirror, std::unique_ptr<CTgaData> frames);
  int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);

  // One frame into locked 16-bit memory at (x, y); the clipped form draws the part
  // clip (frame coordinates) of it with clip's corner at (x, y). Runs are always
  // cut to the memory described. 0 without frames or for a frame outside the store.
  BOOL DrawFrame(int frame, DDSURFACEDESC2* desc, int x, int y);
  BOOL DrawFrameClipped(int frame, DDSURFACEDESC2* desc, int x, int y, const RECT* clip);
  // The frame's shape in one 16-bit colour, weighted by each pixel's opacity.
  BOOL DrawSilhouette(int frame, DDSURFACEDESC2* desc, int x, int y, WORD colour);
  BOOL DrawSilhouetteClipped(int frame, DDSURFACEDESC2* desc, int x, int y, const RECT* clip, WORD colour);
  // The source rectangle's size scaled to width by height (nearest pixel).
  BOOL DrawScaled(int frame, DDSURFACEDESC2* desc, int x, int y, int width, int height);

  // Level (0..255) of TGA_DRAW_LEVEL and TGA_DRAW_TINT; tint colour of TGA_DRAW_TINT.
  void SetLevel(int level) { m_bBlend = static_cast<BYTE>(level); }
  void SetTint(COLORREF colour) { m_nBlendValue = static_cast<int>(colour); }

 private:
  bool Drawable(int frame) const;
  // Blends n pixels of a run, from its pixel `from` on, in the widget's mode.
  void BlendRun(WORD* dst, DWORD run, int from, int n) const;
  template <class Op>
  BOOL ForEachClippedRun(int frame, DDSURFACEDESC2* desc, int x, int y, const RECT* clip, Op op);
};

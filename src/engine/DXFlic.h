// C_DXFlic: the window object that plays an FLK frame store (loaded from ".flk",
// or converted from a ".flc" when no ".flk" exists). Besides copying the pixels it
// draws mirrored or upside down, fills the shape with one colour, and draws a glow
// in which dark pixels vanish and bright ones shine through by their brightness
// (the board's floating spirits play with loop and glow). The software mouse
// cursor is one of these.
#pragma once

#include <memory>

#include "engine/FlicData.h"
#include "engine/FrameStoreList.h"

// Drawing options among the play flags.
constexpr int FLIC_DRAW_MIRROR = 0x4;
constexpr int FLIC_DRAW_FLIP = 0x8;
constexpr int FLIC_DRAW_FILL = 0x20;
constexpr int FLIC_DRAW_GLOW = 0x40;

class C_DXFlic : public C_FrameStoreList<CFlicData> {
 public:
  C_DXFlic();
  // A copy of a widget that holds no frames takes every setting; the frame
  // callback passes to the copy. (Screens fill vectors with copies of an empty one.)
  C_DXFlic(const C_DXFlic& other);
  ~C_DXFlic() override;

  int Draw() override;
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;

  virtual int DrawFrameEx(LPDIRECTDRAWSURFACE7 surface, const RECT* src, int x, int y, int flags) { return 0; }
  // The part src (frame coordinates) of the current frame with its corner at (x, y),
  // cut to the surface; 0 without frames or a surface.
  virtual int DrawFrame(LPDIRECTDRAWSURFACE7 surface, const RECT* src, int x, int y);
  virtual int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);

  // ".flc" names read the ".flk" of the same name first; other names fall back to ".flc".
  BOOL Load(const char* name, BOOL bMirror);
  // Load in two steps, for the background loader: ReadFrames reads the frames on
  // any thread (it touches no widget; null when no file loads), and TakeFrames
  // does the rest of Load with them on the thread that shows the widget.
  static std::unique_ptr<CFlicData> ReadFrames(const char* name, BOOL bMirror);
  BOOL TakeFrames(const char* name, BOOL bMirror, std::unique_ptr<CFlicData> frames);
  // As the base's, and the frames count as not mirrored.
  BOOL AttachData(CFlicData* store, BOOL bOwned);
  // Sets or clears the one-colour mode; 1 when the colour was set.
  BOOL SetFillColour(BOOL bOn, BYTE red, BYTE green, BYTE blue);
  // The glow blend of the current frame into locked memory, whole or the part clip.
  void DrawGlow(DDSURFACEDESC2* desc, int x, int y);
  void DrawGlowClipped(DDSURFACEDESC2* desc, const RECT* clip, int x, int y);

  WORD GetFillColour() const { return m_wFillColour; }

 private:
  WORD m_wFillColour = 0;
};

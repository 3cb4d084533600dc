// CDXFlic: a window that shows a FLIC file (".flc" or ".fli") directly, each frame
// decoded by the FLIC reader into an off-screen picture that is copied to the back
// buffer, optionally with a colour key. It suits pages shown one at a time and read
// back pixel by pixel (the help viewer). Frames advance only forward from frame 1:
// every step decodes the new frame over the picture the last one left.
#pragma once

#include "engine/DibBmp.h"
#include "engine/ImageList.h"
#include "engine/Flic.h"

class CDXFlic : public C_ImageList {
 public:
  enum : WORD { KEY_NONE = 0, KEY_POINT = 1, KEY_COLOUR = 2 };

  CDXFlic();
  ~CDXFlic() override;

  int Draw() override;
  int GetFrameCount() override;
  void SetFrame(int frame) override;
  BOOL GetFrameRect(RECT* rc) override;
  void NotifyFrame(BOOL bAtEnd) override;

  // Loads the file and shows its first frame; 0 when it cannot be read or has no frames.
  BOOL Init(const char* file);
  BOOL ClearColorKey();
  // The key is the colour of a point of each frame; a point on the right or bottom
  // edge lies outside and gives the top-left pixel's colour.
  BOOL SetColorKeyPoint(int x, int y);
  BOOL SetColorKey(COLORREF colour);
  // The colour at (x, y) of the shown frame, -1 outside it; 0 without a picture.
  BOOL GetPixelColor(COLORREF* colour, int x, int y);

  C_DibBmp& GetSurface() { return m_Surface; }
  int GetLastDecoded() const { return m_nLastDecoded; }
  WORD GetColorKeyMode() const { return m_wKeyMode; }

 private:
  void Decode();
  void ApplyColorKey();
  COLORREF PixelColour(int x, int y);

  WORD m_wKeyMode = KEY_NONE;
  int m_nKeyX = 0, m_nKeyY = 0;
  COLORREF m_crKey = 0;
  C_DibBmp m_Surface;
  FLIC m_Flic;
  int m_nLastDecoded = -1;
};

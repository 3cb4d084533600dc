// The font description the text widgets draw with: a LOGFONT and the font made from
// it. Every change makes the font anew. Glyphs are drawn by the text layer.
#pragma once

#include "platform/Text.h"
#include "platform/WinTypes.h"

class C_DXFont {
 public:
  // Arial, 15 high, normal weight, proof quality.
  C_DXFont();
  virtual ~C_DXFont();
  C_DXFont(const C_DXFont&) = delete;
  C_DXFont& operator=(const C_DXFont&) = delete;

  // Face (cut to 31 characters), weight, height and width; TRUE when the font is made.
  BOOL SetFont(const char* face, int weight, int height, int width);
  HFONT SetUnderline(BOOL bOn);
  HFONT SetItalic(BOOL bOn);
  BOOL IsUnderline() const { return m_LogFont.lfUnderline != 0; }
  BOOL IsItalic() const { return m_LogFont.lfItalic != 0; }
  HFONT GetFont() const { return m_hFont; }
  const LOGFONT& GetLogFont() const { return m_LogFont; }

 private:
  BOOL Recreate();

  HFONT m_hFont = nullptr;
  LOGFONT m_LogFont;
};

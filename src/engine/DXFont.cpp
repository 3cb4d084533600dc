/*
 * Keeps a LOGFONT and the GDI font made from it in step: each setter changes the description and
 * then calls Recreate.
 */
#include "engine/DXFont.h"

#include <cstring>

C_DXFont::C_DXFont() : m_LogFont{} {
  m_LogFont.lfHeight = 15;
  m_LogFont.lfWidth = 0;
  m_LogFont.lfWeight = FW_NORMAL;
  m_LogFont.lfCharSet = DEFAULT_CHARSET;
  m_LogFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  m_LogFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  m_LogFont.lfQuality = PROOF_QUALITY;
  m_LogFont.lfPitchAndFamily = DEFAULT_PITCH;
  std::strcpy(m_LogFont.lfFaceName, "Arial");
  Recreate();
}

C_DXFont::~C_DXFont() {
  if (m_hFont) DeleteObject(m_hFont);
}

BOOL C_DXFont::Recreate() {
  // The old font is freed first, so a handle taken before a change must not be used after it. When
  // creation fails, m_hFont is null.
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = CreateFontIndirectA(&m_LogFont);
  return m_hFont != nullptr;
}

BOOL C_DXFont::SetFont(const char* face, int weight, int height, int width) {
  if (face) {
    // strncpy writes no terminator when the name fills the space, so the last byte is set
    // separately.
    std::strncpy(m_LogFont.lfFaceName, face, sizeof m_LogFont.lfFaceName - 1);
    m_LogFont.lfFaceName[sizeof m_LogFont.lfFaceName - 1] = '\0';
  }
  m_LogFont.lfWeight = weight;
  m_LogFont.lfHeight = height;
  m_LogFont.lfWidth = width;
  return Recreate();
}

HFONT C_DXFont::SetUnderline(BOOL bOn) {
  m_LogFont.lfUnderline = bOn ? 1 : 0;
  Recreate();
  return m_hFont;
}

HFONT C_DXFont::SetItalic(BOOL bOn) {
  m_LogFont.lfItalic = bOn ? 1 : 0;
  Recreate();
  return m_hFont;
}

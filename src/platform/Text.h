// Text in the style of the window system's graphics interface: fonts described as the
// game describes them (face, height, width, weight, italic, underline), drawn from
// FreeType glyphs without antialiasing into 16-bit 5-6-5 pixels, and measured the
// way the game measures them. Text is ANSI-code-page bytes (936 or 950).
//
// The drawing functions take a plain view of the pixels and the text state, so any
// pixel buffer can be drawn into. A device context (HDC) pairs the two and carries
// the game's spelling of the calls: SelectObject, SetTextColor, SetBkColor,
// SetBkMode, SetTextCharacterExtra, TextOutA, GetTextExtentExPointA.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

struct LOGFONTA {
  LONG lfHeight;  // > 0: cell height (ascent + descent); < 0: character height; 0: default
  LONG lfWidth;   // average character width; 0: the face's own proportions
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;  // 400 normal, 700 bold; 0 means normal
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[32];  // in the ANSI code page, NUL-terminated
};
using LOGFONT = LOGFONTA;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
};
using TEXTMETRIC = TEXTMETRICA;

namespace plat {
struct FontObject;
class Surface;
}
using HFONT = plat::FontObject*;
namespace plat {
struct DeviceContext;
}
using HDC = plat::DeviceContext*;

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum : BYTE {
  ANSI_CHARSET = 0,
  DEFAULT_CHARSET = 1,
  GB2312_CHARSET = 134,
  CHINESEBIG5_CHARSET = 136,
  OUT_DEFAULT_PRECIS = 0,
  CLIP_DEFAULT_PRECIS = 0,
  DEFAULT_QUALITY = 0,
  PROOF_QUALITY = 2,
  DEFAULT_PITCH = 0,
  FIXED_PITCH = 1,
};

// Fonts. Every call makes a new handle (fonts with the same description share their
// faces and glyphs); DeleteObject frees it. A null handle draws in the system font.
HFONT CreateFontIndirectA(const LOGFONTA* lf);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
BOOL DeleteObject(HFONT font);

// Device contexts. A compatible context has no pixels: it measures, and draws nothing.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HFONT SelectObject(HDC dc, HFONT font);  // returns the font selected before
COLORREF SetTextColor(HDC dc, COLORREF colour);  // these return the previous value
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// fit: bytes of whole characters within maxExtent; dx (count entries): the extent
// up to the end of the character holding each byte.
BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm);

namespace plat {

// A 16-bit pixel buffer (5-6-5, or 5-5-5 when asked) with the rectangle drawing must
// stay inside (cut again to the buffer).
struct PixelView {
  std::uint16_t* bits = nullptr;
  int pitch = 0;  // bytes per row
  int width = 0;
  int height = 0;
  RECT clip{0, 0, 0, 0};
  bool rgb555 = false;
};

// The text part of a device context, with the window system's defaults.
struct TextState {
  HFONT font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int charExtra = 0;  // pixels added after every character
};

constexpr std::uint16_t ColorTo565(COLORREF c) {
  return (std::uint16_t)(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}
constexpr std::uint16_t ColorTo555(COLORREF c) {
  return (std::uint16_t)(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3));
}

// Draws count bytes of text with the top of its cell at (x, y). In opaque mode the
// cell background is filled first. Glyph pixels get exactly the text colour.
bool DrawText(const PixelView& view, const TextState& state, int x, int y, const char* text,
                 int count);

// Measures count bytes. size gets the whole extent and the cell height. With fit,
// it gets the number of bytes of whole characters whose extent stays within
// maxExtent. With dx (count entries), dx[i] gets the extent up to the end of the
// character holding byte i.
bool MeasureText(const TextState& state, const char* text, int count, int maxExtent, int* fit,
                 int* dx, SIZE* size);

bool GetFontMetrics(HFONT font, TEXTMETRICA* tm);

// A device context: the pixels it draws into (none for a measuring context) and the
// text state selected into it.
struct DeviceContext {
  PixelView view;
  TextState text;
};

// A device context over a pixel buffer, or over a whole surface (clipped to it);
// DeleteDC frees it. The surface must outlive the context.
HDC CreatePixelDC(const PixelView& view);
HDC CreateSurfaceDC(Surface& surface);

// The face file a font was matched to (for diagnostics and tests).
const char* FontFilePath(HFONT font);

// Glyph cache control, for measurements of the cache itself: with caching off every
// glyph is loaded and rendered by FreeType each time it is drawn or measured.
void SetGlyphCaching(HFONT font, bool on);
void ClearGlyphCache(HFONT font);

}  // namespace plat

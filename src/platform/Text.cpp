/*
 * Draws and measures ANSI text, and gives the work a device-context interface. The calls on an HDC
 * check the handle and hand its view and text state to DrawText or MeasureText. Both take the text
 * lock, resolve the font with InstanceOf, and walk the bytes with ForEachChar, which turns them
 * into code points for the glyph lookup. Because both add the same advances and extra spacing,
 * measured and drawn widths agree. The code-point tables and the shared font instances are only
 * touched under that lock.
 */
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FontCache.h"
#include "platform/Surface.h"

namespace plat {
namespace {

// The character code of one or two ANSI bytes, looked up once per code and code page.
class CodePageMap {
 public:
  // A table is indexed by the bytes in reading order, so 0xA4 0x40 uses slot 0xA440. Slot value 0
  // means not looked up yet. Runs under the text lock, since it fills the tables as it goes.
  char32_t Map(UINT cp, const unsigned char* p, int len) {
    if (len == 1 && p[0] < 0x80) return p[0];
    std::vector<char16_t>& table = cp == 950 ? m_big5 : (cp == 936 ? m_gbk : m_other);
    if (table.empty()) table.assign(0x10000, 0);
    unsigned code = len == 2 ? (p[0] << 8 | p[1]) : p[0];
    if (len == 1 && IsDBCSLeadByteEx(cp, p[0])) return U'?';  // a lead byte without its trail byte
    // Pages other than 936 and 950 share one table, so it is emptied when the page changes;
    // otherwise codes cached for the previous page would be returned.
    if (cp != 936 && cp != 950 && m_otherPage != cp) {
      std::fill(table.begin(), table.end(), 0);
      m_otherPage = cp;
    }
    char16_t& slot = table[code];
    if (slot == 0) {
      std::u16string u = AnsiToUtf16(std::string_view((const char*)p, (size_t)len), cp);
      // A slot holds one UTF-16 unit, so a result of several units, or of none, is stored as a
      // question mark.
      slot = u.size() == 1 ? u[0] : u'?';
    }
    return slot;
  }

 private:
  std::vector<char16_t> m_gbk, m_big5, m_other;
  UINT m_otherPage = 0;
};

CodePageMap& Codes() {
  static CodePageMap map;
  return map;
}

// The caller holds the text lock. A font's faces are looked up when it is first
// measured or drawn, not when it is made: many fonts are made and replaced before
// any text is drawn with them, and a program that draws no text never starts the
// font lookup at all.
FontInstance& InstanceOf(HFONT font) {
  if (font) {
    if (!font->inst) font->inst = AcquireFontInstance(font->lf);
    // If no instance could be acquired, the font falls through to the system font, and the next
    // use tries again.
    if (font->inst) return *font->inst;
  }
  static std::shared_ptr<FontInstance> systemFont = [] {
    LOGFONTA lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "System");
    return AcquireFontInstance(lf);
  }();
  return *systemFont;
}

// Walks count bytes character by character: a lead byte followed by a non-NUL byte
// inside the count is one character, any other byte is one character of its own.
template <class F>
void ForEachChar(const char* text, int count, F&& f) {
  UINT cp = GetACP();
  const auto* p = (const unsigned char*)text;
  for (int i = 0; i < count;) {
    // The count is tested before the next byte is read, so nothing past the count is touched. A
    // lead byte at the very end has length 1 and Map turns it into a question mark.
    int len = (IsDBCSLeadByteEx(cp, p[i]) && i + 1 < count && p[i + 1] != 0) ? 2 : 1;
    f(i, len, Codes().Map(cp, p + i, len));
    i += len;
  }
}

// Cuts the clip to the buffer. FillPixels and DrawGlyph rely on this and make no other bounds
// check before writing.
RECT ClipOf(const PixelView& v) {
  RECT bounds{0, 0, v.width, v.height}, r{};
  IntersectRect(&r, &bounds, &v.clip);
  return r;
}

void FillPixels(const PixelView& v, const RECT& clip, RECT r, std::uint16_t px) {
  if (!IntersectRect(&r, &r, &clip)) return;
  for (LONG y = r.top; y < r.bottom; ++y) {
    auto* row = (std::uint16_t*)((std::uint8_t*)v.bits + (ptrdiff_t)y * v.pitch);
    std::fill(row + r.left, row + r.right, px);
  }
}

// The mask has one byte per pixel. Its row pointer is moved back by x so that one index serves
// both mask and target: with x = 10 and clip.left = 12, the loop starts at 12 and reads mask
// column 2.
void DrawGlyph(const PixelView& v, const RECT& clip, const Glyph& g, int x, int y, std::uint16_t px) {
  int x0 = std::max<int>(x, clip.left), x1 = std::min<int>(x + g.width, clip.right);
  int y0 = std::max<int>(y, clip.top), y1 = std::min<int>(y + g.height, clip.bottom);
  for (int yy = y0; yy < y1; ++yy) {
    const std::uint8_t* m = g.mask.get() + (size_t)(yy - y) * g.width - x;
    auto* row = (std::uint16_t*)((std::uint8_t*)v.bits + (ptrdiff_t)yy * v.pitch);
    for (int xx = x0; xx < x1; ++xx)
      if (m[xx]) row[xx] = px;
  }
}

}  // namespace

bool MeasureText(const TextState& state, const char* text, int count, int maxExtent, int* fit, int* dx,
                 SIZE* size) {
  if (count < 0 || (count > 0 && !text)) return false;
  std::lock_guard lock(TextLock());
  FontInstance& f = InstanceOf(state.font);
  int extent = 0, fitted = 0;
  bool fitting = true;
  ForEachChar(text, count, [&](int i, int len, char32_t cp) {
    extent += f.GetGlyph(cp, len == 2).advance + state.charExtra;
    if (dx)
      for (int k = 0; k < len; ++k) dx[i + k] = extent;
    // The first character that goes past maxExtent ends the fit for good. With advances 8, 8 and
    // 16 and a limit of 20, the extents are 8, 16 and 32, so fit covers the first two characters.
    if (fitting && extent <= maxExtent)
      fitted = i + len;
    else
      fitting = false;
  });
  if (fit) *fit = fitted;
  if (size) *size = SIZE{extent, f.height};
  return true;
}

bool DrawText(const PixelView& view, const TextState& state, int x, int y, const char* text, int count) {
  if (count < 0 || (count > 0 && !text)) return false;
  if (!view.bits || count == 0) return view.bits != nullptr;
  std::lock_guard lock(TextLock());
  FontInstance& f = InstanceOf(state.font);
  RECT clip = ClipOf(view);
  auto pixelOf = [&](COLORREF c) { return view.rgb555 ? ColorTo555(c) : ColorTo565(c); };
  std::uint16_t fg = pixelOf(state.textColor);
  // The whole background is laid down before any glyph. Filling it character by character could
  // erase parts of a glyph that reach into the next cell.
  if (state.bkMode == OPAQUE) {
    int extent = 0;
    ForEachChar(text, count, [&](int, int len, char32_t cp) { extent += f.GetGlyph(cp, len == 2).advance + state.charExtra; });
    FillPixels(view, clip, RECT{x, y, x + extent, y + f.height}, pixelOf(state.bkColor));
  }
  int pen = x;
  ForEachChar(text, count, [&](int, int len, char32_t cp) {
    const Glyph& g = f.GetGlyph(cp, len == 2);
    // A glyph without a mask draws nothing but still moves the pen.
    if (g.mask) DrawGlyph(view, clip, g, pen + g.left, y + g.top, fg);
    pen += g.advance + state.charExtra;
  });
  // The line runs to the final pen position, so it includes the extra spacing after the last
  // character. With y = 10, ascent 12 and underlinePos 1 it starts at row 23.
  if (f.underline) {
    int top = y + f.ascent + f.underlinePos;
    FillPixels(view, clip, RECT{x, top, pen, top + f.underlineThickness}, fg);
  }
  return true;
}

bool GetFontMetrics(HFONT font, TEXTMETRICA* tm) {
  if (!tm) return false;
  std::lock_guard lock(TextLock());
  FontInstance& f = InstanceOf(font);
  *tm = TEXTMETRICA{};
  tm->tmHeight = f.height;
  tm->tmAscent = f.ascent;
  tm->tmDescent = f.descent;
  tm->tmAveCharWidth = f.aveWidth;
  tm->tmMaxCharWidth = f.maxWidth;
  tm->tmWeight = f.weight;
  tm->tmItalic = f.italic;
  tm->tmUnderlined = f.underline;
  return true;
}

// The pointer refers to the font instance's own string, so it must not be used after that instance
// is gone.
const char* FontFilePath(HFONT font) {
  std::lock_guard lock(TextLock());
  return InstanceOf(font).filePath.c_str();
}

// The setting belongs to the instance, so it also affects other fonts that share it.
void SetGlyphCaching(HFONT font, bool on) {
  std::lock_guard lock(TextLock());
  InstanceOf(font).SetCaching(on);
}

void ClearGlyphCache(HFONT font) {
  std::lock_guard lock(TextLock());
  InstanceOf(font).ClearCache();
}

HDC CreatePixelDC(const PixelView& view) {
  auto* dc = new DeviceContext;
  dc->view = view;
  return dc;
}

HDC CreateSurfaceDC(Surface& surface) {
  SurfaceDC sd = surface.GetDC();
  return CreatePixelDC(PixelView{sd.pixels, sd.pitch, sd.width, sd.height, sd.clip, !sd.format.b565});
}

}  // namespace plat

HDC CreateCompatibleDC(HDC) { return new plat::DeviceContext; }

// Only the context is freed; the selected font stays with whoever created it.
BOOL DeleteDC(HDC dc) {
  delete dc;
  return dc != nullptr;
}

// A null font is a valid selection and means the system font. A null result can therefore mean
// either that or a null context.
HFONT SelectObject(HDC dc, HFONT font) {
  if (!dc) return nullptr;
  return std::exchange(dc->text.font, font);
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return dc ? std::exchange(dc->text.textColor, colour) : 0xFFFFFFFF;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return dc ? std::exchange(dc->text.bkColor, colour) : 0xFFFFFFFF;
}

// An unknown mode leaves the current one in place; the 0 returned is neither TRANSPARENT nor
// OPAQUE.
int SetBkMode(HDC dc, int mode) {
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->text.bkMode, mode);
}

// The failure value lies far outside useful spacings, because small negative numbers are
// legitimate previous values.
int SetTextCharacterExtra(HDC dc, int extra) {
  return dc ? std::exchange(dc->text.charExtra, extra) : (int)0x80000000;
}

int GetTextCharacterExtra(HDC dc) { return dc ? dc->text.charExtra : (int)0x80000000; }

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  if (!dc->view.bits) return TRUE;  // a measuring context draws nothing
  return plat::DrawText(dc->view, dc->text, x, y, text, count);
}

BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  return dc && plat::MeasureText(dc->text, text, count, maxExtent, fit, dx, size);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  // With no fit pointer, the limit of -1 has no effect on the result.
  return dc && plat::MeasureText(dc->text, text, count, -1, nullptr, nullptr, size);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) { return dc && plat::GetFontMetrics(dc->text.font, tm); }

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* obj = new plat::FontObject;
  obj->lf = *lf;
  // A face name that fills all 32 bytes is cut to 31, so later readers find a terminator.
  obj->lf.lfFaceName[sizeof obj->lf.lfFaceName - 1] = 0;
  return obj;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = (BYTE)italic;
  lf.lfUnderline = (BYTE)underline;
  lf.lfStrikeOut = (BYTE)strikeOut;
  lf.lfCharSet = (BYTE)charSet;
  lf.lfOutPrecision = (BYTE)outPrecision;
  lf.lfClipPrecision = (BYTE)clipPrecision;
  lf.lfQuality = (BYTE)quality;
  lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
  if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return CreateFontIndirectA(&lf);
}

BOOL DeleteObject(HFONT font) {
  if (!font) return FALSE;
  // Deleting drops a reference to an instance that other fonts may share, so it happens under the
  // same lock as drawing. The font must no longer be selected in a context that will still be
  // used.
  std::lock_guard lock(plat::TextLock());
  delete font;  // the shared instance goes with its last font
  return TRUE;
}

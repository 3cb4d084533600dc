// Fonts behind the text functions of platform/Text.h: a face name of the game mapped
// to installed faces through fontconfig (each asked for by its family name among the
// install step's faces, a generic family only where that face is missing, so that text
// measures the same whatever else a machine has), FreeType faces sized the way the window
// system sizes a font description, and a cache of rendered one-bit glyphs.
//
// The Chinese faces the game names measure on cells, as the original's Song faces do:
// at height h a double-byte character advances h and a single-byte one h / 2 (a
// width in the description sets the single-byte cell, the double-byte one is twice
// it); each glyph is drawn in its cell. Other faces measure by their own glyphs, and
// the Chinese characters they lack come from the Song stand-in at the same cell size
// (font linking). Internal to the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Text.h"

namespace plat {

// One rendered glyph: a one-byte-per-pixel mask (0 or 1) placed relative to the pen
// position and the top of the text cell.
struct Glyph {
  int left = 0;     // x of the mask's first column from the pen
  int top = 0;      // y of the mask's first row from the top of the cell
  int width = 0;
  int height = 0;
  int advance = 0;  // pen step in pixels (the cell's width for cell glyphs), without the letter spacing
  std::unique_ptr<std::uint8_t[]> mask;
};

class FontInstance;

// Every call into the text system holds this lock: FreeType faces and the glyph
// caches are shared by all fonts and threads.
std::mutex& TextLock();

// The instance for a font description; instances are shared by equal descriptions.
std::shared_ptr<FontInstance> AcquireFontInstance(const LOGFONTA& lf);

class FontInstance {
 public:
  ~FontInstance();
  // The glyph of a code point, written with two bytes (wide) or one in the code page:
  // from the cache, or rendered now. With caching off the result lives until the
  // next call.
  const Glyph& GetGlyph(char32_t cp, bool wide);
  void SetCaching(bool on) { m_caching = on; }
  void ClearCache();

  int height = 16, ascent = 13, descent = 3;
  int aveWidth = 8, maxWidth = 16;
  int underlinePos = 1, underlineThickness = 1;  // rows below the baseline
  int weight = 400;
  bool italic = false, underline = false;
  bool cells = false;                 // every glyph is drawn in a cell
  int cellSingle = 8, cellDouble = 16;  // cell widths of single- and double-byte characters
  std::string filePath;

  // A face file is opened once for every slot that draws from it (FreeType keeps a
  // face's tables, glyph metrics and file mapping per face object, and the same few
  // Chinese faces serve every font); each slot sizes the face through a size object
  // of its own, made the face's active size before each use.
  struct FaceSlot {
    std::shared_ptr<void> owner;  // keeps the shared face open
    void* face = nullptr;  // FT_Face
    void* size = nullptr;  // FT_Size of this slot
    bool emboldenByOne = false;  // the face is lighter than asked: smear one pixel
    bool shear = false;          // the face is upright where italic was asked
  };

 private:
  friend std::shared_ptr<FontInstance> AcquireFontInstance(const LOGFONTA& lf);
  bool Render(char32_t cp, bool wide, Glyph& out);
  bool RenderInSlot(FaceSlot& slot, unsigned index, int cellWidth, Glyph& out);
  static bool LoadGlyph(FaceSlot& slot, unsigned index, double scaleX);
  static void SetUpFace(FaceSlot& slot, double emX, double em, bool bold, bool italic);

  // m_primary: the face itself (faces measured by their own glyphs only); m_wide and
  // m_narrow: the stand-ins for double- and single-byte characters drawn in cells;
  // m_fallback: characters none of them has.
  FaceSlot m_primary, m_wide, m_narrow, m_fallback;
  bool m_caching = true;
  using Page = std::array<std::unique_ptr<Glyph>, 256>;
  std::array<std::unique_ptr<Page>, 512> m_pages;  // single-byte pages, then double-byte ones
  Glyph m_scratch;
};

// The font object behind an HFONT.
}  // namespace plat

struct plat::FontObject {
  LOGFONTA lf{};
  std::shared_ptr<FontInstance> inst;  // made at first use, under the text lock
};

#include "platform/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>

#include "platform/CodePage.h"

namespace plat {
namespace {

// What kind of installed face a face name of the game stands for.
enum class FaceKind { Chinese, Sans, Fixed, Other };

struct FaceAlias {
  std::u16string_view name;
  FaceKind kind;
};

// The face names the game's data and code use, with a few of their usual spellings.
constexpr FaceAlias kFaceAliases[] = {
    {u"宋体", FaceKind::Chinese},      {u"宋體", FaceKind::Chinese},
    {u"新宋体", FaceKind::Chinese},    {u"細明體", FaceKind::Chinese},
    {u"细明体", FaceKind::Chinese},    {u"新細明體", FaceKind::Chinese},
    {u"新细明体", FaceKind::Chinese},  {u"SimSun", FaceKind::Chinese},
    {u"NSimSun", FaceKind::Chinese},   {u"MingLiU", FaceKind::Chinese},
    {u"PMingLiU", FaceKind::Chinese},  {u"Arial", FaceKind::Sans},
    {u"Fixedsys", FaceKind::Fixed},    {u"System", FaceKind::Fixed},
    {u"Terminal", FaceKind::Fixed},    {u"Courier New", FaceKind::Fixed},
};

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

// The face name is ANSI bytes of either Chinese code page; it is tried in both.
FaceKind KindOfFace(const char* face) {
  std::string_view bytes(face, strnlen(face, 32));
  if (bytes.empty()) return FaceKind::Fixed;  // the default font is the system font
  for (UINT cp : {936u, 950u}) {
    std::u16string name = AnsiToUtf16(bytes, cp);
    for (const FaceAlias& a : kFaceAliases)
      if (EqualsNoCase(name, a.name)) return a.kind;
  }
  return FaceKind::Other;
}

struct FaceRequest {
  std::string family;
  const char* lang;
  bool bold;
  bool italic;
};

struct MatchedFace {
  std::string path;
  int index = 0;
};

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

bool MatchFace(const FaceRequest& req, MatchedFace& out) {
  static std::map<std::tuple<std::string, bool, bool>, MatchedFace> cache;
  auto key = std::make_tuple(req.family, req.bold, req.italic);
  if (auto it = cache.find(key); it != cache.end()) {
    out = it->second;
    return !out.path.empty();
  }
  MatchedFace found;
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (ready) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)req.family.c_str());
    if (req.lang) FcPatternAddString(pat, FC_LANG, (const FcChar8*)req.lang);
    FcPatternAddInteger(pat, FC_WEIGHT, req.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, req.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        found.path = (const char*)file;
        FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  cache[key] = found;
  out = found;
  return !found.path.empty();
}

struct WinMetrics {
  double ascent, descent, avgWidth;  // font units
};

WinMetrics MetricsOf(FT_Face face) {
  WinMetrics m{(double)face->ascender, (double)-face->descender, face->units_per_EM / 2.0};
  if (auto* os2 = (TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2); os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      m.ascent = os2->usWinAscent;
      m.descent = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) m.avgWidth = os2->xAvgCharWidth;
  }
  if (m.ascent + m.descent <= 0) {
    m.ascent = face->units_per_EM * 0.8;
    m.descent = face->units_per_EM * 0.2;
  }
  return m;
}

FT_Face OpenFace(const MatchedFace& mf) {
  FT_Library lib = Library();
  if (!lib || mf.path.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, mf.path.c_str(), mf.index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

// The face requests for a kind: the primary face and the face that supplies the
// characters the primary lacks (Chinese for Latin faces, Latin for Chinese ones).
void RequestsFor(FaceKind kind, const char* face, bool bold, bool italic, FaceRequest& primary,
                 FaceRequest& fallback) {
  switch (kind) {
    case FaceKind::Chinese:
      primary = {"WenQuanYi Micro Hei", "zh-cn", bold, italic};
      fallback = {"sans-serif", nullptr, bold, italic};
      break;
    case FaceKind::Fixed:
      primary = {"monospace", nullptr, bold, italic};
      fallback = {"WenQuanYi Micro Hei Mono", "zh-cn", bold, italic};
      break;
    case FaceKind::Sans:
      primary = {"sans-serif", nullptr, bold, italic};
      fallback = {"WenQuanYi Micro Hei", "zh-cn", bold, italic};
      break;
    case FaceKind::Other:
      primary = {AnsiToUtf8(std::string_view(face, strnlen(face, 32))), nullptr, bold, italic};
      fallback = {"WenQuanYi Micro Hei", "zh-cn", bold, italic};
      break;
  }
}

}  // namespace

std::mutex& TextLock() {
  static std::mutex m;
  return m;
}

FontInstance::~FontInstance() {
  if (m_primary.face) FT_Done_Face((FT_Face)m_primary.face);
  if (m_fallback.face) FT_Done_Face((FT_Face)m_fallback.face);
}

void FontInstance::ClearCache() {
  for (auto& p : m_pages) p.reset();
}

std::shared_ptr<FontInstance> AcquireFontInstance(const LOGFONTA& lf) {
  // Instances live as long as a font object uses them; equal descriptions share one.
  static std::map<std::string, std::weak_ptr<FontInstance>> live;
  std::string key((const char*)&lf, offsetof(LOGFONTA, lfFaceName));
  key.append(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  if (auto it = live.find(key); it != live.end())
    if (auto inst = it->second.lock()) return inst;

  auto inst = std::shared_ptr<FontInstance>(new FontInstance);
  bool bold = lf.lfWeight >= 600;
  bool italic = lf.lfItalic != 0;
  inst->weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  inst->italic = italic;
  inst->underline = lf.lfUnderline != 0;

  FaceKind kind = KindOfFace(lf.lfFaceName);
  FaceRequest preq, freq;
  RequestsFor(kind, lf.lfFaceName, bold, italic, preq, freq);
  MatchedFace pm, fm;
  if (MatchFace(preq, pm)) inst->m_primary.face = OpenFace(pm);
  if (MatchFace(freq, fm) && fm.path != pm.path) inst->m_fallback.face = OpenFace(fm);
  inst->filePath = pm.path;

  FT_Face primary = (FT_Face)inst->m_primary.face;
  WinMetrics wm = primary ? MetricsOf(primary) : WinMetrics{800, 200, 500};
  double upem = primary ? primary->units_per_EM : 1000;
  double cellUnits = wm.ascent + wm.descent;

  // Sizes as the window system gives them: a positive height is the whole cell, a
  // negative one the character (em) height. The Chinese faces the game names have
  // cells as tall as their em square; the face standing in for them is sized so.
  int h = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  double em, cell;
  if (kind == FaceKind::Chinese) {
    em = cell = std::abs(h);
  } else if (h > 0) {
    cell = h;
    em = h * upem / cellUnits;
  } else {
    em = -h;
    cell = std::round(em * cellUnits / upem);
  }
  inst->height = std::max(1, (int)cell);
  inst->ascent = (int)std::lround(inst->height * wm.ascent / cellUnits);
  inst->descent = inst->height - inst->ascent;
  double emX = em;
  if (lf.lfWidth > 0) emX = lf.lfWidth * upem / wm.avgWidth;
  inst->aveWidth = lf.lfWidth > 0 ? lf.lfWidth : std::max(1, (int)std::lround(wm.avgWidth * em / upem));
  inst->maxWidth = primary ? std::max(1, (int)std::lround(primary->max_advance_width * emX / upem)) : inst->aveWidth;
  if (primary && primary->underline_thickness > 0) {
    inst->underlineThickness = std::max(1, (int)std::lround(primary->underline_thickness * em / upem));
    inst->underlinePos = std::max(1, (int)std::lround(-primary->underline_position * em / upem));
  }
  if (inst->underlinePos + inst->underlineThickness > inst->descent)
    inst->underlinePos = std::max(0, inst->descent - inst->underlineThickness);

  FontInstance::SetUpFace(inst->m_primary, emX, em, bold, italic);
  FontInstance::SetUpFace(inst->m_fallback, emX, em, bold, italic);
  live[key] = inst;
  return inst;
}

void FontInstance::SetUpFace(FaceSlot& slot, double emX, double em, bool bold, bool italic) {
  FT_Face f = (FT_Face)slot.face;
  if (!f) return;
  FT_Set_Char_Size(f, (FT_F26Dot6)std::lround(emX * 64), (FT_F26Dot6)std::lround(em * 64), 72, 72);
  // The face file's own style decides; fontconfig reports a synthesised style as
  // the one asked for.
  slot.emboldenByOne = bold && !(f->style_flags & FT_STYLE_FLAG_BOLD);
  slot.shear = italic && !(f->style_flags & FT_STYLE_FLAG_ITALIC);
  if (slot.shear) {
    FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // about 11 degrees, as a synthesised italic leans
    FT_Set_Transform(f, &shear, nullptr);
  }
}

bool FontInstance::Render(char32_t cp, Glyph& out) {
  out = Glyph{};
  // Control characters (the line ends and tabs inside texts) neither show nor take room.
  if (cp < 0x20) return true;
  char32_t look = cp;
  FaceSlot* slot = nullptr;
  FT_UInt index = 0;
  for (FaceSlot* s : {&m_primary, &m_fallback}) {
    if (!s->face) continue;
    index = FT_Get_Char_Index((FT_Face)s->face, look);
    if (index != 0) {
      slot = s;
      break;
    }
  }
  if (!slot) {
    slot = m_primary.face ? &m_primary : (m_fallback.face ? &m_fallback : nullptr);
    index = 0;  // the face's missing-character glyph
  }
  if (!slot) return false;
  FT_Face f = (FT_Face)slot->face;
  if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO) != 0) return false;
  out.advance = (int)((f->glyph->advance.x + 32) >> 6);
  if (slot->emboldenByOne) out.advance += 1;
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) != 0) return true;
  const FT_Bitmap& bm = f->glyph->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_MONO) return true;
  int extra = slot->emboldenByOne ? 1 : 0;
  out.width = (int)bm.width + extra;
  out.height = (int)bm.rows;
  out.left = f->glyph->bitmap_left;
  out.top = ascent - f->glyph->bitmap_top;
  out.mask = std::make_unique<std::uint8_t[]>((size_t)out.width * out.height);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* src = bm.buffer + (ptrdiff_t)y * bm.pitch;
    std::uint8_t* dst = out.mask.get() + (size_t)y * out.width;
    for (int x = 0; x < (int)bm.width; ++x) {
      if (src[x >> 3] & (0x80 >> (x & 7))) {
        dst[x] = 1;
        if (extra) dst[x + 1] = 1;  // the one-pixel smear of a synthesised bold
      }
    }
  }
  return true;
}

const Glyph& FontInstance::GetGlyph(char32_t cp) {
  if (!m_caching || cp > 0xFFFF) {
    Render(cp, m_scratch);
    return m_scratch;
  }
  auto& page = m_pages[cp >> 8];
  if (!page) page = std::make_unique<Page>();
  auto& slot = (*page)[cp & 0xFF];
  if (!slot) {
    slot = std::make_unique<Glyph>();
    Render(cp, *slot);
  }
  return *slot;
}

}  // namespace plat

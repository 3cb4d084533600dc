#include "platform/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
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

// What kind of installed face a face name of the game stands for. The Chinese kinds
// (Song, Ming, Hei) measure on cells. OneSize is a fixed-width face the window system
// keeps at one size whatever height is asked (a raster face of one strike).
enum class FaceKind { Song, Ming, Hei, Sans, Fixed, OneSize, Other };

bool IsCellKind(FaceKind k) { return k == FaceKind::Song || k == FaceKind::Ming || k == FaceKind::Hei; }

struct FaceAlias {
  std::u16string_view name;
  FaceKind kind;
};

// The face names the game's data and code use, with their usual spellings. Other
// names written in Chinese are Chinese faces too.
constexpr FaceAlias kFaceAliases[] = {
    {u"宋体", FaceKind::Song},          {u"宋體", FaceKind::Song},
    {u"新宋体", FaceKind::Song},        {u"新宋體", FaceKind::Song},
    {u"SimSun", FaceKind::Song},        {u"NSimSun", FaceKind::Song},
    {u"仿宋", FaceKind::Song},          {u"仿宋_GB2312", FaceKind::Song},
    {u"FangSong", FaceKind::Song},      {u"楷体", FaceKind::Song},
    {u"楷体_GB2312", FaceKind::Song},   {u"KaiTi", FaceKind::Song},
    {u"隶书", FaceKind::Song},          {u"LiSu", FaceKind::Song},
    {u"幼圆", FaceKind::Song},          {u"YouYuan", FaceKind::Song},
    {u"細明體", FaceKind::Ming},        {u"细明体", FaceKind::Ming},
    {u"新細明體", FaceKind::Ming},      {u"新细明体", FaceKind::Ming},
    {u"MingLiU", FaceKind::Ming},       {u"PMingLiU", FaceKind::Ming},
    {u"標楷體", FaceKind::Ming},        {u"DFKai-SB", FaceKind::Ming},
    {u"隸書", FaceKind::Ming},          {u"黑体", FaceKind::Hei},
    {u"黑體", FaceKind::Hei},           {u"SimHei", FaceKind::Hei},
    {u"微软雅黑", FaceKind::Hei},       {u"微軟雅黑", FaceKind::Hei},
    {u"Microsoft YaHei", FaceKind::Hei}, {u"微軟正黑體", FaceKind::Hei},
    {u"Microsoft JhengHei", FaceKind::Hei}, {u"Arial", FaceKind::Sans},
    {u"Fixedsys", FaceKind::OneSize},   {u"System", FaceKind::Fixed},
    {u"Terminal", FaceKind::Fixed},     {u"Courier New", FaceKind::Fixed},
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

// The Song stand-in of the code page: the face that Chinese text falls back to.
FaceKind LinkKind() { return GetACP() == 950 ? FaceKind::Ming : FaceKind::Song; }

// The one cell height of a face of one size: 16 pixels where the code page is Chinese
// (its double-byte characters are 16 by 16), 15 elsewhere; 0 for scalable kinds.
int OneSizeCell(FaceKind k) {
  if (k != FaceKind::OneSize) return 0;
  const UINT cp = GetACP();
  return cp == 936 || cp == 950 ? 16 : 15;
}

// The face name is ANSI bytes of either Chinese code page; it is tried in both.
FaceKind KindOfFace(const char* face) {
  std::string_view bytes(face, strnlen(face, 32));
  if (bytes.empty()) return FaceKind::Fixed;  // the default font is the system font
  bool chinese = false, hei = false;
  for (UINT cp : {936u, 950u}) {
    std::u16string name = AnsiToUtf16(bytes, cp);
    for (const FaceAlias& a : kFaceAliases)
      if (EqualsNoCase(name, a.name)) return a.kind;
    for (char16_t c : name) {
      chinese = chinese || (c >= 0x4E00 && c <= 0x9FFF);
      hei = hei || c == u'黑';
    }
  }
  if (!chinese) return FaceKind::Other;
  return hei ? FaceKind::Hei : LinkKind();
}

// The Latin faces the game's names stand for, from the packages the install step
// installs. They are asked for by family name, never through a generic family: which
// face a machine calls "monospace" or "sans-serif" depends on what else it has, and
// every measure and picture of text must be the same on every machine.
constexpr char kFixedFace[] = "DejaVu Sans Mono";
constexpr char kSansFace[] = "DejaVu Sans";

struct FaceRequest {
  std::string family;               // asked for by name; empty: no face
  const char* second = nullptr;     // the face asked for by name where the first is missing
  const char* generic = nullptr;    // the generic family where neither is installed
  const char* lang = nullptr;
  bool bold = false;
  bool italic = false;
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

bool FontconfigReady() {
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  return ready;
}

// Whether one of the pattern's family names is the family asked for.
bool HasFamily(FcPattern* match, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (name && FcStrCmpIgnoreCase(name, (const FcChar8*)family) == 0) return true;
  return false;
}

// fontconfig's best face for a family and the request's style. With exact, only a face
// of that family counts, and the machine's rules do not rewrite the request: they put
// other faces before a name (a face preferred for "monospace" comes before every
// monospaced face), and fontconfig answers a name it does not have with some other
// face, both of which differ from machine to machine.
bool MatchFamily(const char* family, const FaceRequest& req, bool exact, MatchedFace& out) {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)family);
  if (req.lang) FcPatternAddString(pat, FC_LANG, (const FcChar8*)req.lang);
  FcPatternAddInteger(pat, FC_WEIGHT, req.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, req.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  if (!exact) FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  bool found = false;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &res)) {
    FcChar8* file = nullptr;
    if ((!exact || HasFamily(match, family)) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        file) {
      out.path = (const char*)file;
      FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
      found = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return found;
}

// The face of the family asked for, else of the second name, else whatever the
// generic family is on this machine.
bool MatchFace(const FaceRequest& req, MatchedFace& out) {
  static std::map<std::tuple<std::string, bool, bool>, MatchedFace> cache;
  auto key = std::make_tuple(req.family, req.bold, req.italic);
  if (auto it = cache.find(key); it != cache.end()) {
    out = it->second;
    return !out.path.empty();
  }
  MatchedFace found;
  if (FontconfigReady()) {
    const bool any = MatchFamily(req.family.c_str(), req, true, found) ||
                     (req.second && MatchFamily(req.second, req, true, found)) ||
                     (req.generic && MatchFamily(req.generic, req, false, found));
    if (!any) found = MatchedFace{};
  }
  cache[key] = found;
  out = found;
  return !found.path.empty();
}

constexpr char kBitmapSong[] = "WenQuanYi Bitmap Song";

// The hand-made bitmap strikes of the Song stand-in, one file per pixel size. Many
// systems' font configuration rejects bitmap faces; a configuration of our own,
// the system's plus acceptance of this family, finds them.
const std::map<int, MatchedFace>& BitmapSongStrikes() {
  static const std::map<int, MatchedFace> strikes = [] {
    std::map<int, MatchedFace> out;
    if (!FontconfigReady()) return out;
    FcConfig* config = FcInitLoadConfig();
    if (!config) return out;
    const std::string accept = std::string(
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
        "<selectfont><acceptfont><pattern><patelt name=\"family\"><string>") + kBitmapSong +
        "</string></patelt></pattern></acceptfont></selectfont></fontconfig>";
    if (FcConfigParseAndLoadFromMemory(config, (const FcChar8*)accept.c_str(), FcFalse) &&
        FcConfigBuildFonts(config)) {
      FcPattern* pat = FcPatternCreate();
      FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)kBitmapSong);
      FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_PIXEL_SIZE, FC_SCALABLE, nullptr);
      if (FcFontSet* set = FcFontList(config, pat, os)) {
        for (int i = 0; i < set->nfont; ++i) {
          FcChar8* file = nullptr;
          double px = 0;
          FcBool scalable = FcFalse;
          FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
          if (scalable || FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
              FcPatternGetDouble(set->fonts[i], FC_PIXEL_SIZE, 0, &px) != FcResultMatch)
            continue;
          MatchedFace& m = out[(int)std::lround(px)];
          m.path = (const char*)file;
          FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &m.index);
        }
        FcFontSetDestroy(set);
      }
      FcObjectSetDestroy(os);
      FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return out;
  }();
  return strikes;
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

// The open face of a file and index, shared by every slot that uses it; it closes
// with its last slot.
std::shared_ptr<void> SharedFace(const MatchedFace& mf) {
  static std::map<std::pair<std::string, int>, std::weak_ptr<void>> open;
  std::weak_ptr<void>& entry = open[{mf.path, mf.index}];
  if (std::shared_ptr<void> face = entry.lock()) return face;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), mf.path.c_str(), mf.index, &face) != 0) return nullptr;
  std::shared_ptr<void> shared(face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
  entry = shared;
  return shared;
}

// Opens a scalable face into the slot, or with strikePx a bitmap face set to that
// strike; false (the slot left empty) when it is neither.
bool OpenFace(const MatchedFace& mf, FontInstance::FaceSlot& slot, int strikePx = 0) {
  if (!Library() || mf.path.empty()) return false;
  std::shared_ptr<void> owner = SharedFace(mf);
  if (!owner) return false;
  FT_Face face = static_cast<FT_Face>(owner.get());
  FT_Size size = nullptr;
  if (FT_New_Size(face, &size) != 0) return false;
  FT_Activate_Size(size);
  bool usable = FT_IS_SCALABLE(face);
  if (strikePx > 0 && !usable) {
    for (int i = 0; i < face->num_fixed_sizes && !usable; ++i)
      if (((face->available_sizes[i].y_ppem + 32) >> 6) == strikePx) usable = FT_Select_Size(face, i) == 0;
  }
  if (!usable) {
    FT_Done_Size(size);
    return false;
  }
  slot.owner = std::move(owner);
  slot.face = face;
  slot.size = size;
  return true;
}

// The slot's face, set to the slot's size.
FT_Face Sized(const FontInstance::FaceSlot& slot) {
  FT_Activate_Size(static_cast<FT_Size>(slot.size));
  return static_cast<FT_Face>(slot.face);
}

// The face requests for a kind: the face itself (for the faces measured by their own
// glyphs) and the faces that Chinese cells are drawn from.
struct FaceRequests {
  FaceRequest primary;    // empty family: none
  FaceRequest wide;       // double-byte characters in cells
  FaceRequest narrow;     // single-byte characters in cells
  FaceRequest fallback;   // characters the others lack
  bool bitmapSong = false;  // the bitmap Song strikes draw the double-byte characters when one fits
};

// Song: the hand-made bitmap strikes where one fits, else a Ming face with
// half-width Latin (crisp strikes of its own at 11 to 16 pixels). Ming: that face.
// Hei: a Hei face (with strikes at 12 to 16 pixels), Latin from a fixed-width face
// narrowed to the half cell.
void CellFaces(FaceKind kind, bool bold, bool italic, FaceRequests& r) {
  switch (kind) {
    case FaceKind::Hei:
      r.wide = {"WenQuanYi Zen Hei Sharp", nullptr, "sans-serif", "zh-cn", bold, italic};
      r.narrow = {kFixedFace, nullptr, "monospace", nullptr, bold, italic};
      break;
    case FaceKind::Ming:
      r.wide = {"AR PL UMing TW", nullptr, "serif", "zh-tw", bold, italic};
      r.narrow = r.wide;
      break;
    default:
      r.wide = {"AR PL UMing CN", nullptr, "serif", "zh-cn", bold, italic};
      r.narrow = r.wide;
      r.bitmapSong = true;
      break;
  }
  r.fallback = {"WenQuanYi Micro Hei", nullptr, "sans-serif", "zh-cn", bold, italic};
}

FaceRequests RequestsFor(FaceKind kind, const char* face, bool bold, bool italic) {
  FaceRequests r;
  CellFaces(IsCellKind(kind) ? kind : LinkKind(), bold, italic, r);
  switch (kind) {
    case FaceKind::Fixed:
    case FaceKind::OneSize:
      r.primary = {kFixedFace, nullptr, "monospace", nullptr, bold, italic};
      break;
    case FaceKind::Sans:
      r.primary = {kSansFace, nullptr, "sans-serif", nullptr, bold, italic};
      break;
    case FaceKind::Other:
      // A face the machine lacks is drawn as the window system draws one: in its sans face.
      r.primary = {AnsiToUtf8(std::string_view(face, strnlen(face, 32))), kSansFace, "sans-serif", nullptr, bold,
                   italic};
      break;
    default:
      break;
  }
  return r;
}

void OpenRequested(const FaceRequest& req, FontInstance::FaceSlot& slot, MatchedFace* matched = nullptr) {
  MatchedFace mf;
  if (req.family.empty() || !MatchFace(req, mf)) return;
  if (matched) *matched = mf;
  OpenFace(mf, slot);
}

// Metrics of a face measured on cells, in the Song faces' proportions: a descent of
// 36/256 of the height.
void CellMetrics(FontInstance& f, int h) {
  f.height = h;
  f.descent = (h * 36 + 128) / 256;
  f.ascent = h - f.descent;
  f.aveWidth = f.cellSingle;
  f.maxWidth = f.cellDouble;
  f.underlineThickness = std::max(1, h / 16);
}

// Metrics of a face measured by its own glyphs, sized as the window system sizes a
// description: a positive height is the whole cell, a negative one the character
// (em) height. em and emX get the sizes to set the face to.
void OwnMetrics(FontInstance& f, const LOGFONTA& lf, FT_Face primary, double& em, double& emX) {
  WinMetrics wm = primary ? MetricsOf(primary) : WinMetrics{800, 200, 500};
  double upem = primary ? primary->units_per_EM : 1000;
  double cellUnits = wm.ascent + wm.descent;
  const int lh = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  double cell;
  if (lh > 0) {
    cell = lh;
    em = lh * upem / cellUnits;
  } else {
    em = -lh;
    cell = std::round(em * cellUnits / upem);
  }
  f.height = std::max(1, (int)cell);
  f.ascent = (int)std::lround(f.height * wm.ascent / cellUnits);
  f.descent = f.height - f.ascent;
  emX = em;
  if (lf.lfWidth > 0) emX = lf.lfWidth * upem / wm.avgWidth;
  f.aveWidth = lf.lfWidth > 0 ? lf.lfWidth : std::max(1, (int)std::lround(wm.avgWidth * em / upem));
  f.maxWidth = primary ? std::max(1, (int)std::lround(primary->max_advance_width * emX / upem)) : f.aveWidth;
  if (primary && primary->underline_thickness > 0) {
    f.underlineThickness = std::max(1, (int)std::lround(primary->underline_thickness * em / upem));
    f.underlinePos = std::max(1, (int)std::lround(-primary->underline_position * em / upem));
  }
}

}  // namespace

std::mutex& TextLock() {
  static std::mutex m;
  return m;
}

FontInstance::~FontInstance() {
  // The sizes go before the faces they belong to (which close with their last slot).
  for (FaceSlot* s : {&m_primary, &m_wide, &m_narrow, &m_fallback})
    if (s->size) FT_Done_Size(static_cast<FT_Size>(s->size));
}

void FontInstance::ClearCache() {
  for (auto& p : m_pages) p.reset();
}

std::shared_ptr<FontInstance> AcquireFontInstance(const LOGFONTA& lf) {
  // Instances live as long as a font object uses them; equal descriptions share one.
  // The code page chooses the Song stand-in, so it is part of the description.
  static std::map<std::string, std::weak_ptr<FontInstance>> live;
  // The instances made last stay open a while after their last font object goes:
  // screens make and drop the same few fonts again and again, and opening the faces
  // and rendering the glyphs anew each time costs far more than keeping them.
  static std::array<std::shared_ptr<FontInstance>, 16> recent;
  static std::size_t next = 0;
  std::string key((const char*)&lf, offsetof(LOGFONTA, lfFaceName));
  key.append(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  key += "|" + std::to_string(GetACP());
  if (auto it = live.find(key); it != live.end()) {
    if (auto inst = it->second.lock()) return inst;
    live.erase(it);
  }

  auto inst = std::shared_ptr<FontInstance>(new FontInstance);
  const FaceKind kind = KindOfFace(lf.lfFaceName);
  // A face of one size draws at its size whatever the description asks: a smaller or
  // larger height, or a width, cannot scale it.
  LOGFONTA sized = lf;
  if (const int cell = OneSizeCell(kind)) {
    sized.lfHeight = cell;
    sized.lfWidth = 0;
  }
  bool bold = lf.lfWeight >= 600;
  bool italic = lf.lfItalic != 0;
  inst->weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  inst->italic = italic;
  inst->underline = lf.lfUnderline != 0;

  const FaceRequests req = RequestsFor(kind, lf.lfFaceName, bold, italic);
  inst->cells = IsCellKind(kind);

  // Cells: height h gives double-byte characters h and single-byte ones h / 2; a
  // width sets the single-byte cell and the double-byte one is twice it. Faces
  // measured by their own glyphs keep these cells for the Chinese characters they
  // lack, as the window system's font linking sizes the linked face alike.
  const int h = std::max(1, sized.lfHeight == 0 ? 16 : std::abs(sized.lfHeight));
  inst->cellSingle = std::max(1, sized.lfWidth > 0 ? sized.lfWidth : h / 2);
  inst->cellDouble = sized.lfWidth > 0 ? 2 * sized.lfWidth : h;

  MatchedFace pm;
  if (!inst->cells) OpenRequested(req.primary, inst->m_primary, &pm);
  MatchedFace wm;
  if (req.bitmapSong && !italic && inst->cellDouble == h) {  // a strike cannot lean or narrow
    const auto& strikes = BitmapSongStrikes();
    if (auto it = strikes.find(h); it != strikes.end() && OpenFace(it->second, inst->m_wide, h)) wm = it->second;
  }
  if (!inst->m_wide.face) OpenRequested(req.wide, inst->m_wide, &wm);
  OpenRequested(req.narrow, inst->m_narrow);
  OpenRequested(req.fallback, inst->m_fallback);
  inst->filePath = inst->cells ? wm.path : pm.path;

  if (inst->cells) {
    CellMetrics(*inst, h);
  } else {
    double em = 0, emX = 0;
    OwnMetrics(*inst, sized, (FT_Face)inst->m_primary.face, em, emX);
    FontInstance::SetUpFace(inst->m_primary, emX, em, bold, italic);
  }
  if (inst->underlinePos + inst->underlineThickness > inst->descent)
    inst->underlinePos = std::max(0, inst->descent - inst->underlineThickness);

  // The cell faces: full-width glyphs as wide as the double-byte cell, half-width
  // ones as the single-byte cell.
  FontInstance::SetUpFace(inst->m_wide, inst->cellDouble, h, bold, italic);
  FontInstance::SetUpFace(inst->m_narrow, 2.0 * inst->cellSingle, h, bold, italic);
  FontInstance::SetUpFace(inst->m_fallback, inst->cellDouble, h, bold, italic);
  live[key] = inst;
  recent[next] = inst;
  next = (next + 1) % recent.size();
  return inst;
}

void FontInstance::SetUpFace(FaceSlot& slot, double emX, double em, bool bold, bool italic) {
  if (!slot.face) return;
  FT_Face f = Sized(slot);
  if (FT_IS_SCALABLE(f))
    FT_Set_Char_Size(f, (FT_F26Dot6)std::lround(emX * 64), (FT_F26Dot6)std::lround(em * 64), 72, 72);
  // The face file's own style decides; fontconfig reports a synthesised style as
  // the one asked for.
  slot.emboldenByOne = bold && !(f->style_flags & FT_STYLE_FLAG_BOLD);
  slot.shear = italic && !(f->style_flags & FT_STYLE_FLAG_ITALIC) && FT_IS_SCALABLE(f);
}

// Loads a glyph for mono rendering, leaning it when the face is sheared and
// narrowing it by scaleX. A transformed glyph comes from the outlines: a face's
// embedded bitmaps cannot lean or narrow.
bool FontInstance::LoadGlyph(FaceSlot& slot, unsigned index, double scaleX) {
  FT_Face f = Sized(slot);
  const bool transform = slot.shear || scaleX < 1.0;
  FT_Matrix m{(FT_Fixed)std::lround(scaleX * 0x10000), slot.shear ? 0x3333 : 0, 0, 0x10000};  // about 11 degrees
  FT_Set_Transform(f, transform ? &m : nullptr, nullptr);
  return FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO | (transform ? FT_LOAD_NO_BITMAP : 0)) == 0;
}

// Renders glyph index of the slot's face into out. With cellWidth > 0 the glyph is
// drawn in a cell of that width: narrowed when wider, centred, kept inside the
// cell's rows, and the pen steps the cell's width.
bool FontInstance::RenderInSlot(FaceSlot& slot, unsigned index, int cellWidth, Glyph& out) {
  FT_Face f = (FT_Face)slot.face;
  if (!LoadGlyph(slot, index, 1.0)) return false;
  int own = (int)((f->glyph->advance.x + 32) >> 6);
  if (cellWidth > 0 && own > cellWidth && FT_IS_SCALABLE(f) && LoadGlyph(slot, index, (double)cellWidth / own))
    own = (int)((f->glyph->advance.x + 32) >> 6);
  const int extra = slot.emboldenByOne ? 1 : 0;
  out.advance = (cellWidth > 0 ? cellWidth : own) + extra;
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) != 0) return true;
  const FT_Bitmap& bm = f->glyph->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_MONO) return true;
  out.width = (int)bm.width + extra;
  out.height = (int)bm.rows;
  out.left = f->glyph->bitmap_left + (cellWidth > 0 ? (cellWidth - own) / 2 : 0);
  out.top = ascent - f->glyph->bitmap_top;
  if (cellWidth > 0 && out.height <= height) out.top = std::clamp(out.top, 0, height - out.height);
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

bool FontInstance::Render(char32_t cp, bool wide, Glyph& out) {
  out = Glyph{};
  // Control characters (the line ends and tabs inside texts) neither show nor take room.
  if (cp < 0x20) return true;
  const int cellWidth = wide ? cellDouble : cellSingle;
  if (m_primary.face) {
    if (FT_UInt index = FT_Get_Char_Index((FT_Face)m_primary.face, cp))
      return RenderInSlot(m_primary, index, 0, out);
  }
  FaceSlot* order[] = {wide ? &m_wide : &m_narrow, wide ? &m_narrow : &m_wide, &m_fallback};
  for (FaceSlot* s : order) {
    if (!s->face) continue;
    if (FT_UInt index = FT_Get_Char_Index((FT_Face)s->face, cp)) return RenderInSlot(*s, index, cellWidth, out);
  }
  // No face has it: the missing-character glyph, of the face itself or in a cell.
  if (m_primary.face) return RenderInSlot(m_primary, 0, 0, out);
  for (FaceSlot* s : order)
    if (s->face) return RenderInSlot(*s, 0, cellWidth, out);
  return false;
}

const Glyph& FontInstance::GetGlyph(char32_t cp, bool wide) {
  if (!m_caching || cp > 0xFFFF) {
    Render(cp, wide, m_scratch);
    return m_scratch;
  }
  auto& page = m_pages[(wide ? 256 : 0) + (cp >> 8)];
  if (!page) page = std::make_unique<Page>();
  auto& slot = (*page)[cp & 0xFF];
  if (!slot) {
    slot = std::make_unique<Glyph>();
    Render(cp, wide, *slot);
  }
  return *slot;
}

}  // namespace plat

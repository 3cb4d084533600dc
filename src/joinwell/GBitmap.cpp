/*
 * Holds one bitmap as a packed block (information header, colour table, bottom-up pixels) and
 * loads, saves, converts, composites and draws it in software. A new image enters through Attach,
 * which checks the header against the bytes, and the pixel code relies on that check. Operations
 * take a GbmPixels view of the block only after any depth conversion, because a conversion
 * replaces the block and leaves older views dangling. Compositing writes into another bitmap,
 * drawing into a 16-bit device surface. Results are recorded in one error code shared by all
 * bitmaps.
 */
#include "joinwell/GBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Surface.h"

ZR5_IMPLEMENT_SERIAL(CGBitmap, 1)

namespace {

// One code for the whole class, not one per bitmap: a call on another bitmap may overwrite it, so
// it has to be read right after the call it belongs to.
int g_nGBitmapLastError = 0;

constexpr std::size_t kGbmFileHeaderBytes = 14;
constexpr DWORD kGbmCompressionNone = 0;
// The largest colour table a header may claim (entries).
constexpr DWORD kGbmMaxColours = 256;

// Hands the code back so that a caller can store and test it in one expression, as Attach does
// with its check.
int SetGbmError(int code) {
  g_nGBitmapLastError = code;
  return code;
}

// Builds the value byte by byte, lowest first, so it needs no alignment and does not depend on the
// host's byte order.
DWORD GbmU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD GbmU16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void PutGbmU32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
void PutGbmU16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// The fields of the 40-byte information header that the class works with.
struct GbmHeader {
  DWORD size = 0;
  LONG width = 0, height = 0;
  WORD bits = 0;
  DWORD compression = 0, sizeImage = 0, clrUsed = 0;

  static GbmHeader Read(const BYTE* p) {
    GbmHeader h;
    h.size = GbmU32(p);
    h.width = static_cast<LONG>(GbmU32(p + 4));
    h.height = static_cast<LONG>(GbmU32(p + 8));
    h.bits = GbmU16(p + 14);
    h.compression = GbmU32(p + 16);
    h.sizeImage = GbmU32(p + 20);
    h.clrUsed = GbmU32(p + 32);
    return h;
  }
  // Rounds a row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes with 3 of padding. The 64-bit type keeps a large width times bits from
  // overflowing.
  std::uint64_t RowBytes() const { return (std::uint64_t(std::max<LONG>(width, 0)) * bits + 31) / 32 * 4; }
  std::uint64_t Rows() const { return std::uint64_t(std::max<LONG>(height, 0)) * RowBytes(); }
  // A stored count of 0 means the full table of the depth, 256 entries at 8 bits and 2 at 1 bit,
  // and no table above 8 bits. Deeper images still have one when the count is set.
  std::uint64_t TableEntries() const { return clrUsed ? clrUsed : (bits <= 8 ? (std::uint64_t{1} << bits) : 0); }
  std::uint64_t PixelBytes() const { return sizeImage ? sizeImage : Rows(); }
  std::uint64_t PackedSize() const { return size + TableEntries() * 4 + PixelBytes(); }
};

// Returns the header alone. The fields left at 0 mean no compression, and sizes and colour counts
// that GbmHeader then derives from the depth.
std::vector<BYTE> GbmNewHeader(int width, int height, int bits) {
  std::vector<BYTE> b(CGBitmap::kInfoHeaderBytes, 0);
  PutGbmU32(&b[0], CGBitmap::kInfoHeaderBytes);
  PutGbmU32(&b[4], static_cast<DWORD>(width));
  PutGbmU32(&b[8], static_cast<DWORD>(height));
  PutGbmU16(&b[12], 1);
  PutGbmU16(&b[14], static_cast<WORD>(bits));
  return b;
}

// Checks that a packed image describes what its bytes hold; an error code or 0.
int CheckGbmBlock(const std::vector<BYTE>& b) {
  if (b.size() < CGBitmap::kInfoHeaderBytes) return CGBitmap::kShortHeader;
  const GbmHeader h = GbmHeader::Read(b.data());
  if (h.size != CGBitmap::kInfoHeaderBytes) return CGBitmap::kUnsupported;
  static constexpr WORD kDepths[] = {1, 4, 8, 16, 24, 32};
  if (std::find(std::begin(kDepths), std::end(kDepths), h.bits) == std::end(kDepths)) return CGBitmap::kUnsupported;
  // The product is taken in 64 bits, as two 32-bit sides can overflow. A negative height, the mark
  // of a top-down image, is refused here, so the pixel code can assume bottom-up rows.
  if (h.width <= 0 || h.height <= 0 || std::int64_t(h.width) * h.height > CGBitmap::kMaxPixels)
    return CGBitmap::kUnsupported;
  if (h.clrUsed > kGbmMaxColours) return CGBitmap::kUnsupported;
  if (h.PackedSize() > b.size()) return CGBitmap::kUnsupported;
  // A stored image size smaller than the real rows would pass the test above, so an uncompressed
  // image is measured again by its rows.
  if (h.compression == kGbmCompressionNone && h.size + h.TableEntries() * 4 + h.Rows() > b.size())
    return CGBitmap::kUnsupported;
  return CGBitmap::kOk;
}

// The blend table: entry (level, a, b) mixes two 5-bit channel values at a level of 0 to 31.
const std::array<BYTE, 32 * 32 * 32>& GbmBlendTable() {
  // Built once, on the first call. Level 0 yields a and level 31 yields b; level 16 with a = 10
  // and b = 20 gives (10 * 15 + 20 * 16) / 31 = 15. With the level as the outermost index, Mix16
  // can step straight to the 1024 entries of one level.
  static const std::array<BYTE, 32 * 32 * 32> table = [] {
    std::array<BYTE, 32 * 32 * 32> t{};
    for (int level = 0; level < 32; ++level)
      for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) t[(level * 32 + a) * 32 + b] = static_cast<BYTE>((a * (31 - level) + b * level) / 31);
    return t;
  }();
  return table;
}

// Keeps the top 5 bits of each channel, blue lowest and bit 15 clear: RGB(255, 128, 0) becomes 31
// << 10 | 16 << 5 = 0x7E00.
WORD GbmTo555(COLORREF c) {
  return static_cast<WORD>((GetBValue(c) >> 3) | (GetGValue(c) >> 3) << 5 | (GetRValue(c) >> 3) << 10);
}
COLORREF GbmFrom555(WORD v) {
  // Repeats the top bits in the low ones so that the full range is reached: 31 becomes 255 rather
  // than 248, and 16 becomes 132.
  const auto up = [](int c) { return static_cast<BYTE>(c << 3 | c >> 2); };
  return RGB(up(v >> 10 & 31), up(v >> 5 & 31), up(v & 31));
}

bool GbmInside(const RECT& rc, int width, int height) {
  return rc.left >= 0 && rc.top >= 0 && rc.right <= width && rc.bottom <= height && rc.left <= rc.right &&
         rc.top <= rc.bottom;
}
bool GbmHolds(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }

// A read and write view of an uncompressed image's pixels.
struct GbmPixels {
  // The pointers lead into the bitmap's block and own nothing; attaching, freeing or converting
  // the bitmap ends the view.
  BYTE* base = nullptr;
  const BYTE* table = nullptr;
  std::size_t tableEntries = 0;
  int width = 0, height = 0, bits = 0;
  std::size_t rowBytes = 0;

  BYTE* At(int x, int y) const {
    // Row 0 of the picture is stored last: with a height of 10, y = 0 lies 9 rows in. The step
    // bits / 8 is 0 for 1 and 4 bits, so this address has a meaning only from 8 bits up.
    return base + std::size_t(height - y - 1) * rowBytes + std::size_t(x) * std::size_t(bits / 8);
  }
  DWORD Raw(int x, int y) const {
    const BYTE* row = base + std::size_t(height - y - 1) * rowBytes;
    switch (bits) {
      // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right by 5.
      case 1: return row[x >> 3] >> (7 - (x & 7)) & 1;
      case 4: return row[x >> 1] >> ((x & 1) ? 0 : 4) & 15;
      case 8: return row[x];
      case 16: return GbmU16(row + 2 * x);
      case 24: return DWORD(row[3 * x]) | DWORD(row[3 * x + 1]) << 8 | DWORD(row[3 * x + 2]) << 16;
      // The fourth byte of a 32-bit pixel is masked off, so it takes no part in colours or
      // comparisons.
      default: return GbmU32(row + 4 * std::size_t(x)) & 0xFFFFFFu;
    }
  }
  COLORREF Colour(int x, int y) const {
    const DWORD v = Raw(x, y);
    if (bits <= 8) {
      // A table may have fewer entries than the depth can index; an index past its end reads as
      // black instead of as the bytes behind the table.
      if (v >= tableEntries) return 0;
      const BYTE* e = table + 4 * v;
      return RGB(e[2], e[1], e[0]);
    }
    if (bits == 16) return GbmFrom555(static_cast<WORD>(v));
    return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
  }
};

}  // namespace

// Reaches the private image of the bitmaps an operation works on.
struct GBitmapAccess {
  // The pixels of an uncompressed image; false without one.
  static bool Pixels(CGBitmap& bm, GbmPixels& px) {
    if (!bm.m_bValid) return false;
    const GbmHeader h = GbmHeader::Read(bm.m_Block.data());
    // Compressed rows have no fixed position, so they get no view; the operations turn the false
    // into an error code or a default value.
    if (h.compression != kGbmCompressionNone) return false;
    px.table = bm.m_Block.data() + h.size;
    px.tableEntries = static_cast<std::size_t>(h.TableEntries());
    px.base = bm.m_Block.data() + h.size + px.tableEntries * 4;
    px.width = bm.m_nWidth;
    px.height = bm.m_nHeight;
    px.bits = bm.m_nBits;
    px.rowBytes = static_cast<std::size_t>(h.RowBytes());
    return true;
  }
  static bool Pixels(const CGBitmap& bm, GbmPixels& px) { return Pixels(const_cast<CGBitmap&>(bm), px); }

  // Replaces the image with one of 16 or 24 bits per pixel, made pixel by pixel.
  static void Convert(CGBitmap& bm, int bits) {
    // The caller must have ruled out a missing or compressed image, as the result of Pixels is not
    // looked at. The new image is built beside the old one because from reads the old block until
    // Attach replaces it.
    GbmPixels from;
    Pixels(bm, from);
    std::vector<BYTE> out = GbmNewHeader(from.width, from.height, bits);
    const GbmHeader h = GbmHeader::Read(out.data());
    out.resize(out.size() + static_cast<std::size_t>(h.Rows()), 0);
    const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes());
    for (int y = 0; y < from.height; ++y) {
      BYTE* row = out.data() + CGBitmap::kInfoHeaderBytes + std::size_t(from.height - y - 1) * rowBytes;
      for (int x = 0; x < from.width; ++x) {
        const COLORREF c = from.Colour(x, y);
        if (bits == 16) {
          PutGbmU16(row + 2 * x, GbmTo555(c));
        } else {
          row[3 * x] = GetBValue(c);
          row[3 * x + 1] = GetGValue(c);
          row[3 * x + 2] = GetRValue(c);
        }
      }
    }
    bm.Attach(std::move(out));
  }

  // Drops the colour table of an image above 8 bits, keeping its pixels.
  static void DropTable(CGBitmap& bm) {
    const GbmHeader h = GbmHeader::Read(bm.m_Block.data());
    std::vector<BYTE> out(bm.m_Block.begin(), bm.m_Block.begin() + h.size);
    // Above 8 bits a count of 0 means no table, so the pixels must now follow the header directly.
    // Their start is worked out from h, which still holds the old count.
    PutGbmU32(&out[32], 0);
    const auto pixels = bm.m_Block.begin() + static_cast<std::ptrdiff_t>(h.size + h.TableEntries() * 4);
    out.insert(out.end(), pixels, bm.m_Block.end());
    bm.Attach(std::move(out));
  }

  static std::uint64_t Tabled(const CGBitmap& bm) { return GbmHeader::Read(bm.m_Block.data()).clrUsed; }
  static DWORD Compression(const CGBitmap& bm) { return GbmHeader::Read(bm.m_Block.data()).compression; }
};

namespace {

// A placement of a source rectangle at (x, y) of a destination image, the way
// the compositing operations share it: the area cut to the destination's size.
struct GbmPlacement {
  RECT dst{}, src{};
  bool key = false;
  DWORD keyValue = 0;
};

int PlaceGbm(const GbmPixels& dst, const GbmPixels& src, const RECT& srcRect, int x, int y, POINT keyPt,
             GbmPlacement& out) {
  // Cuts only at the right and bottom: a 30-wide source at x = 80 in a 100-wide destination leaves
  // 20 columns. A negative x or y is not cut but fails the GbmInside test below, while a place
  // wholly past the right or bottom edge gives kOutside.
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + srcRect.right - srcRect.left, dst.width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + srcRect.bottom - srcRect.top, dst.height);
  if (right <= x || bottom <= y) return CGBitmap::kOutside;
  const RECT area{x, y, static_cast<LONG>(right), static_cast<LONG>(bottom)};
  out.dst = area;
  out.src = RECT{srcRect.left, srcRect.top, srcRect.left + (area.right - area.left),
                 srcRect.top + (area.bottom - area.top)};
  if (!GbmInside(out.dst, dst.width, dst.height) || !GbmInside(out.src, src.width, src.height))
    return CGBitmap::kRectNotInside;
  // A key point outside the source rectangle, such as (-1, -1), switches keying off and is no
  // error.
  out.key = GbmHolds(srcRect, keyPt) && GbmInside(RECT{keyPt.x, keyPt.y, keyPt.x + 1, keyPt.y + 1}, src.width, src.height);
  if (out.key) out.keyValue = src.Raw(keyPt.x, keyPt.y);
  return CGBitmap::kOk;
}

// Level 255 gives s and level 0 gives d; s = 200 and d = 100 at level 128 give 38300 / 255 = 150,
// the fraction being dropped.
BYTE GbmMix(int s, int d, int level) { return static_cast<BYTE>((s * level + d * (255 - level)) / 255); }

// Pixels of a device context: the view and where drawing may go.
bool GbmDcView(HDC dc, plat::PixelView& view, RECT& clip) {
  if (!dc || !dc->view.bits) return false;
  view = dc->view;
  const RECT whole{0, 0, view.width, view.height};
  // Without an overlap the clip is made empty and the view still counts as usable, so a drawing
  // call then writes nothing yet succeeds.
  if (!IntersectRect(&clip, &whole, &view.clip)) clip = RECT{0, 0, 0, 0};
  return true;
}

// Draws the image part src (top-down) into dst, stretched by nearest pixels;
// pixels of the key colour are left out when one is given.
void GbmBlit(const GbmPixels& px, HDC dc, const RECT& dst, const RECT& src, const COLORREF* key) {
  plat::PixelView view;
  RECT clip;
  if (!GbmDcView(dc, view, clip)) return;
  const std::int64_t dw = std::int64_t{dst.right} - dst.left, dh = std::int64_t{dst.bottom} - dst.top;
  const std::int64_t sw = src.right - src.left, sh = src.bottom - src.top;
  // Only the part inside the clip is walked.
  const std::int64_t j0 = std::max<std::int64_t>(0, std::int64_t{clip.top} - dst.top);
  const std::int64_t j1 = std::min<std::int64_t>(dh, std::int64_t{clip.bottom} - dst.top);
  const std::int64_t i0 = std::max<std::int64_t>(0, std::int64_t{clip.left} - dst.left);
  const std::int64_t i1 = std::min<std::int64_t>(dw, std::int64_t{clip.right} - dst.left);
  for (std::int64_t j = j0; j < j1; ++j) {
    const std::int64_t ty = dst.top + j;
    // The pitch counts bytes, so the row address is formed on a byte pointer and only then read as
    // 16-bit pixels.
    auto* row = reinterpret_cast<std::uint16_t*>(reinterpret_cast<BYTE*>(view.bits) + std::ptrdiff_t(ty) * view.pitch);
    // Scales from the unclipped destination, so a clip does not shift the picture: with 4 source
    // rows over 10, j = 5 reads row 5 * 4 / 10 = 2.
    const int sy = src.top + static_cast<int>(j * sh / dh);
    for (std::int64_t i = i0; i < i1; ++i) {
      const std::int64_t tx = dst.left + i;
      const COLORREF c = px.Colour(src.left + static_cast<int>(i * sw / dw), sy);
      // Compares colours, not raw values: in an image with a table, each entry of the key's colour
      // is left out, whichever index the key point has.
      if (key && c == *key) continue;
      row[tx] = view.rgb555 ? plat::ColorTo555(c) : plat::ColorTo565(c);
    }
  }
}

// The lines of a text broken at its line ends and, within width, after spaces
// (a word longer than the width is broken between characters).
struct GbmLine {
  std::size_t start = 0, count = 0;
};
std::vector<GbmLine> WrapGbmText(const plat::TextState& state, const std::string& text, int width, SIZE& size) {
  std::vector<GbmLine> lines;
  size = SIZE{0, 0};
  SIZE cell{};
  plat::MeasureText(state, "X", 1, 0, nullptr, nullptr, &cell);
  std::size_t pos = 0;
  // The <= lets an empty text, or the empty piece after a final line end, still give a line of no
  // characters, which counts for the height.
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::size_t end = eol;
    if (end > pos && text[end - 1] == '\r') --end;
    do {
      int fit = 0;
      SIZE ext{};
      plat::MeasureText(state, text.data() + pos, static_cast<int>(end - pos), width, &fit, nullptr, &ext);
      std::size_t take = end - pos, skip = 0;
      if (static_cast<std::size_t>(fit) < take) {
        // The search starts at the first character that did not fit, so a space right there also
        // ends the line: in "ab cd" with pos = 0 and fit = 2 it finds index 2, takes "ab" and
        // skips the space. A space at pos itself is refused, as it would make an empty line.
        const std::size_t space = text.rfind(' ', pos + static_cast<std::size_t>(fit));
        if (space != std::string::npos && space > pos && space < end) {
          take = space - pos;
          skip = 1;
        } else {
          // Without a usable space the line breaks after what fits. If nothing fits, one character
          // is taken through CharNextA, which keeps a two-byte character whole, so that pos moves
          // on and the loop can end.
          take = fit > 0 ? static_cast<std::size_t>(fit)
                         : static_cast<std::size_t>(CharNextA(text.data() + pos) - (text.data() + pos));
          take = std::min(take, end - pos);
        }
      }
      SIZE lineExt{};
      plat::MeasureText(state, text.data() + pos, static_cast<int>(take), 0, nullptr, nullptr, &lineExt);
      lines.push_back(GbmLine{pos, take});
      size.cx = std::max(size.cx, lineExt.cx);
      pos += take + skip;
    } while (pos < end);
    pos = eol + 1;
  }
  size.cy = static_cast<LONG>(lines.size()) * cell.cy;
  return lines;
}

// The palette entry nearest to a colour (sum of squared differences, the first
// of equal distances).
int NearestGbmEntry(const GbmPixels& px, COLORREF c) {
  // 195075 is 3 * 255 * 255, the largest distance there is. If every entry is that far away, none
  // is smaller and index 0 stands, which is then also the first of the equals. An empty table
  // gives 0 too.
  long best = 195075;
  int found = 0;
  for (std::size_t i = 0; i < px.tableEntries; ++i) {
    const BYTE* e = px.table + 4 * i;
    const long dr = e[2] - GetRValue(c), dg = e[1] - GetGValue(c), db = e[0] - GetBValue(c);
    const long d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      found = static_cast<int>(i);
    }
  }
  return found;
}

// The index counts only at 8 bits, where 0 or more is written as it is and a negative one asks for
// the nearest table entry. The depth must be 8 or more, because At does not address smaller
// pixels.
void PutGbmPixel(const GbmPixels& px, int x, int y, COLORREF c, int index) {
  BYTE* p = px.At(x, y);
  switch (px.bits) {
    case 8: *p = static_cast<BYTE>(index >= 0 ? index : NearestGbmEntry(px, c)); break;
    case 16: PutGbmU16(p, GbmTo555(c)); break;
    default:
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
  }
}

}  // namespace

CGBitmap::CGBitmap() { GbmBlendTable(); }
CGBitmap::~CGBitmap() { Free(); }

int CGBitmap::GetLastError() { return g_nGBitmapLastError; }

void CGBitmap::Free() {
  m_Block.clear();
  // Clearing alone would keep the capacity; this asks for the memory to be given back. The last
  // error is not touched here, so callers set it themselves.
  m_Block.shrink_to_fit();
  m_bValid = false;
  m_nWidth = m_nHeight = m_nBits = 0;
}

// The old image is gone before the new block is checked, so after a failure the bitmap is empty.
// Taking the block by value lets a caller pass another bitmap's block and keep the original.
BOOL CGBitmap::Attach(std::vector<BYTE> block) {
  Free();
  if (SetGbmError(CheckGbmBlock(block)) != kOk) return FALSE;
  const GbmHeader h = GbmHeader::Read(block.data());
  m_Block = std::move(block);
  m_nWidth = h.width;
  m_nHeight = h.height;
  m_nBits = h.bits;
  m_bValid = true;
  return TRUE;
}

std::vector<BYTE> CGBitmap::Detach() {
  std::vector<BYTE> out = std::move(m_Block);
  // Resets the size fields and m_bValid, which would otherwise describe a block that has left.
  // Without an image the caller gets an empty vector.
  Free();
  SetGbmError(kOk);
  return out;
}

void CGBitmap::CopyTo(CGBitmap& other) const {
  SetGbmError(kOk);
  // Replaces only an image that is already there: with an empty target, an empty source or the
  // bitmap itself nothing changes and the code stays kOk.
  if (m_bValid && other.m_bValid && &other != this) other.Attach(m_Block);
}

// The caller owns the copy and has to delete it. Null means that there is no image, which is not
// recorded as an error.
CGBitmap* CGBitmap::Clone() const {
  SetGbmError(kOk);
  if (!m_bValid) return nullptr;
  auto* copy = new CGBitmap;
  copy->Attach(m_Block);
  return copy;
}

DWORD CGBitmap::ImageSize() const {
  // Counts what the header describes; the block may hold more, since the check accepts surplus
  // bytes at the end.
  return m_bValid ? static_cast<DWORD>(GbmHeader::Read(m_Block.data()).PackedSize()) : 0;
}

COLORREF CGBitmap::PixelColour(int x, int y) const {
  GbmPixels px;
  // 0 is also black, so the result alone does not tell a bad position or a compressed image from a
  // black pixel.
  if (!GBitmapAccess::Pixels(*this, px) || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
  return px.Colour(x, y);
}

void CGBitmap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The length goes first, with 0 for no image, so that loading knows how many bytes to take.
    ar << static_cast<DWORD>(m_bValid ? m_Block.size() : 0);
    if (m_bValid) ar.Write(m_Block.data(), static_cast<UINT>(m_Block.size()));
    return;
  }
  DWORD count = 0;
  ar >> count;
  Free();
  if (count == 0) return;
  // Compared with what is left before the buffer is made, so a damaged count cannot cause a huge
  // allocation.
  if (count > ar.BytesLeft()) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  std::vector<BYTE> block(count);
  ar.EnsureRead(block.data(), count);
  // The bytes are consumed by now, so a block that Attach refuses leaves an empty bitmap while the
  // archive already stands behind it.
  Attach(std::move(block));
}

// A failure before the final Attach keeps the earlier image; a block that Attach refuses empties
// the bitmap.
BOOL CGBitmap::LoadFile(const char* path) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return SetGbmError(kOpenFailed), FALSE;
  const std::uint64_t length = file.GetLength();
  BYTE fileHeader[kGbmFileHeaderBytes];
  if (file.Read(fileHeader, sizeof fileHeader) != sizeof fileHeader) return SetGbmError(kOpenFailed), FALSE;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return SetGbmError(kUnsupported), FALSE;
  std::vector<BYTE> block(kInfoHeaderBytes);
  if (file.Read(block.data(), 4) != 4) return SetGbmError(kShortHeader), FALSE;
  if (GbmU32(block.data()) != kInfoHeaderBytes) return SetGbmError(kUnsupported), FALSE;
  if (file.Read(block.data() + 4, kInfoHeaderBytes - 4) != kInfoHeaderBytes - 4) return SetGbmError(kShortHeader), FALSE;
  GbmHeader h = GbmHeader::Read(block.data());
  // Writes the implied count into the header, so that the table size below and later readers
  // agree: an 8-bit file with 0 gets 256 entries, 1024 bytes.
  if (h.clrUsed == 0 && h.bits <= 8) PutGbmU32(&block[32], h.clrUsed = DWORD{1} << h.bits);
  // Filled in only when the rows could fit in the file. Otherwise the size stays 0, and Attach
  // refuses an uncompressed image because its rows exceed the block.
  if (h.sizeImage == 0 && h.Rows() <= length) PutGbmU32(&block[20], h.sizeImage = static_cast<DWORD>(h.Rows()));
  // What the header claims must be in the file before any of it is allocated.
  const std::uint64_t table = std::uint64_t(h.clrUsed) * 4;
  if (h.clrUsed > kGbmMaxColours || table + h.sizeImage > length) return SetGbmError(kShortHeader), FALSE;
  block.resize(kInfoHeaderBytes + table + h.sizeImage);
  if (file.Read(block.data() + kInfoHeaderBytes, static_cast<UINT>(table)) != table) return SetGbmError(kShortHeader), FALSE;
  const DWORD offBits = GbmU32(fileHeader + 10);
  // An offset of 0 is taken to mean that the pixels follow the table, where the file already
  // stands; any other offset is sought, which skips a gap between the two.
  if (offBits != 0) {
    if (offBits > length) return SetGbmError(kShortHeader), FALSE;
    file.Seek(offBits, CFile::begin);
  }
  if (file.Read(block.data() + kInfoHeaderBytes + table, h.sizeImage) != h.sizeImage) return SetGbmError(kShortHeader), FALSE;
  return Attach(std::move(block));
}

BOOL CGBitmap::SaveFile(const char* path) {
  if (!m_bValid) return SetGbmError(kNothingToSave), FALSE;
  GbmHeader h = GbmHeader::Read(m_Block.data());
  if (h.size != kInfoHeaderBytes) return SetGbmError(kUnsupported), FALSE;
  constexpr DWORD kRle8 = 1, kRle4 = 2;
  // Brings the stored size in line with the rows before it sets the file size and the write
  // length. For the two run-length forms it cannot be derived from the width, so the stored size
  // is used.
  if (h.compression != kRle8 && h.compression != kRle4) PutGbmU32(&m_Block[20], h.sizeImage = static_cast<DWORD>(h.Rows()));
  const DWORD table = static_cast<DWORD>(h.TableEntries() * 4);
  // For an 8-bit image with a full table this is 14 + 40 + 1024 = 1078.
  const DWORD offBits = static_cast<DWORD>(kGbmFileHeaderBytes) + kInfoHeaderBytes + table;
  BYTE fileHeader[kGbmFileHeaderBytes] = {'B', 'M'};
  PutGbmU32(fileHeader + 2, offBits + h.sizeImage);
  PutGbmU32(fileHeader + 10, offBits);
  CFile file;
  // Opened only after the image has passed the tests above, because modeCreate empties an existing
  // file.
  if (!path || !file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary))
    return SetGbmError(kOpenFailed), FALSE;
  try {
    file.Write(fileHeader, sizeof fileHeader);
    file.Write(m_Block.data(), kInfoHeaderBytes + table + h.sizeImage);
    // Closing inside the try turns a failure that shows only at the close into kWriteFailed as
    // well.
    file.Close();
  } catch (const CException&) {
    return SetGbmError(kWriteFailed), FALSE;
  }
  SetGbmError(kOk);
  return TRUE;
}

BOOL CGBitmap::LoadFromSet(CFile& file, int set, int image) {
  const std::uint64_t length = file.GetLength();
  const auto readAt = [&](std::uint64_t at, void* buf, UINT count) {
    // The position is tested before the subtraction, since length - at would wrap around for one
    // past the end.
    if (at > length || count > length - at) return false;
    file.Seek(static_cast<std::int64_t>(at), CFile::begin);
    return file.Read(buf, count) == count;
  };
  BYTE word[4];
  // The file begins with the number of sets, followed by a 32-bit start position for each: that of
  // set 2 is at 4 + 4 * 2 = 12.
  if (!readAt(0, word, 4) || set < 0 || std::uint64_t(set) >= GbmU32(word)) return SetGbmError(kUnsupported), FALSE;
  if (!readAt(4 + 4 * std::uint64_t(set), word, 4)) return SetGbmError(kUnsupported), FALSE;
  const std::uint64_t start = GbmU32(word);
  BYTE head[9];
  // A set opens with 9 bytes, the number of images in the first four and a last one that must be
  // 0; its images follow back to back.
  if (!readAt(start, head, sizeof head) || head[8] != 0) return SetGbmError(kUnsupported), FALSE;
  if (image < 0 || std::uint64_t(image) >= GbmU32(head)) return SetGbmError(kUnsupported), FALSE;
  std::uint64_t pos = start + sizeof head;
  BYTE header[kInfoHeaderBytes];
  // The images have no index, so those before the wanted one are stepped over by the size their
  // headers give. Each step is at least a header long and a position past the end fails in readAt,
  // so the walk ends.
  for (int i = 0;; ++i) {
    if (!readAt(pos, header, kInfoHeaderBytes)) return SetGbmError(kShortHeader), FALSE;
    const GbmHeader h = GbmHeader::Read(header);
    if (h.size != kInfoHeaderBytes) return SetGbmError(kUnsupported), FALSE;
    const std::uint64_t size = h.PackedSize();
    if (i == image) {
      // Tested before the buffer is made. The subtraction cannot wrap, because a whole header has
      // just been read at pos.
      if (size > length - pos) return SetGbmError(kShortHeader), FALSE;
      std::vector<BYTE> block(static_cast<std::size_t>(size));
      if (!readAt(pos, block.data(), static_cast<UINT>(size))) return SetGbmError(kShortHeader), FALSE;
      return Attach(std::move(block));
    }
    pos += size;
  }
}

BOOL CGBitmap::Capture(HDC dc, const RECT& rc) {
  plat::PixelView view;
  RECT clip, part;
  if (!GbmDcView(dc, view, clip)) return SetGbmError(kNoDeviceBitmap), FALSE;
  const RECT whole{0, 0, view.width, view.height};
  // Cut to the surface, not to its clip: a rectangle from x = -10 to 50 on a wide enough surface
  // gives an image 50 wide, whose column 0 is surface column 0.
  if (!IntersectRect(&part, &rc, &whole)) return SetGbmError(kNoDeviceBitmap), FALSE;
  const int w = part.right - part.left, h = part.bottom - part.top;
  if (!Create(w, h, 24)) return FALSE;
  GbmPixels px;
  // The view has to be taken after Create, which replaces the block.
  GBitmapAccess::Pixels(*this, px);
  const plat::PixelFormat format = view.rgb555 ? plat::PixelFormat::Rgb555() : plat::PixelFormat::Rgb565();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const BYTE*>(view.bits) +
                                                             std::ptrdiff_t(part.top + y) * view.pitch);
    for (int x = 0; x < w; ++x) {
      BYTE r, g, b;
      format.ToRgb(row[part.left + x], r, g, b);
      PutGbmPixel(px, x, y, RGB(r, g, b), -1);
    }
  }
  SetGbmError(kOk);
  return TRUE;
}

BOOL CGBitmap::LoadBitmapResource(UINT id) { return LoadBitmapResource(nullptr, id); }

BOOL CGBitmap::LoadBitmapResource(void*, UINT) {
  // No module of this system carries bitmap resources.
  SetGbmError(kNoResource);
  return FALSE;
}

BOOL CGBitmap::Create(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxPixels) return SetGbmError(kNoMemory), FALSE;
  int bits = 16;
  if (bitsPerPixel != 16) {
    // Depths in between are raised to the next one in use: 2 becomes 4, 5 becomes 8 and 15 becomes
    // 24.
    bits = bitsPerPixel <= 1 ? 1 : bitsPerPixel <= 4 ? 4 : bitsPerPixel <= 8 ? 8 : bitsPerPixel <= 24 ? 24 : 4;
  }
  std::vector<BYTE> block = GbmNewHeader(width, height, bits);
  const GbmHeader h = GbmHeader::Read(block.data());
  // The zeros cover the colour table too, so a new image of 8 bits or less reads black whatever
  // index a pixel holds.
  block.resize(static_cast<std::size_t>(h.PackedSize()), 0);
  return Attach(std::move(block));
}

BOOL CGBitmap::To24Bit() {
  if (!m_bValid) return SetGbmError(kNoImage), FALSE;
  SetGbmError(kOk);
  // TRUE does not promise 24 bits: a compressed image, or one of 16 or 32 bits, keeps its form,
  // which is why GbmReady checks afterwards.
  if (GBitmapAccess::Compression(*this) != kGbmCompressionNone) return TRUE;
  if (m_nBits <= 8)
    GBitmapAccess::Convert(*this, 24);
  else if (GBitmapAccess::Tabled(*this))
    GBitmapAccess::DropTable(*this);
  return TRUE;
}

BOOL CGBitmap::To16Bit() {
  if (!m_bValid) return SetGbmError(kNoImage), FALSE;
  SetGbmError(kOk);
  if (GBitmapAccess::Compression(*this) != kGbmCompressionNone) return TRUE;
  // Coming down from 24 bits drops the low 3 bits of each channel for good. A 32-bit image is left
  // as it is.
  if (m_nBits <= 8 || m_nBits == 24)
    GBitmapAccess::Convert(*this, 16);
  else if (m_nBits == 16 && GBitmapAccess::Tabled(*this))
    GBitmapAccess::DropTable(*this);
  return TRUE;
}

namespace {

// The inputs of a compositing operation in the depth it works in; an operation
// whose inputs alias its output reads from copies.
bool GbmReady(CGBitmap& bm, int bits) {
  if (!bm.IsValid()) return false;
  // Converts the bitmap itself, not a copy, so a source handed to a compositing call stays in the
  // new depth afterwards.
  if (bits == 24) bm.To24Bit(); else bm.To16Bit();
  return bm.BitsPerPixel() == bits && GbmU32(&bm.Block()[16]) == kGbmCompressionNone;
}

struct GbmSnapshot {
  CGBitmap copy;
  // An input that is also the output needs a copy, because writing would change pixels still to be
  // read. A snapshot holds one copy, so each input has its own, and it must live as long as the
  // pointer it returned.
  CGBitmap* Of(CGBitmap& input, const CGBitmap* output) {
    if (&input != output) return &input;
    copy.Attach(input.Block());
    return &copy;
  }
};

}  // namespace

// Leaves the enclosing BOOL function when the condition fails. The condition may do work itself,
// as GbmReady does, so the order of its parts matters.
#define ZR5_GBM_NEED(cond, code) \
  if (!(cond)) return SetGbmError(code), FALSE

BOOL CGBitmap::BlendRect(CGBitmap& srcIn, int x, int y, const RECT* srcRect, POINT keyPt, int alpha) {
  GbmSnapshot snap;
  CGBitmap& src = *snap.Of(srcIn, this);
  if (!m_bValid || !src.IsValid()) return SetGbmError(kNoImage), FALSE;
  // The conversions have to come before the views below, since each may replace a block.
  ZR5_GBM_NEED(GbmReady(src, 24) && GbmReady(*this, 24), kUnsupported);
  GbmPixels s, d;
  GBitmapAccess::Pixels(src, s);
  GBitmapAccess::Pixels(*this, d);
  GbmPlacement at;
  const RECT whole{0, 0, s.width, s.height};
  if (SetGbmError(PlaceGbm(d, s, srcRect ? *srcRect : whole, x, y, keyPt, at)) != kOk) return FALSE;
  for (int j = 0; j < at.dst.bottom - at.dst.top; ++j)
    for (int i = 0; i < at.dst.right - at.dst.left; ++i) {
      const int sx = at.src.left + i, sy = at.src.top + j;
      if (at.key && s.Raw(sx, sy) == at.keyValue) continue;
      const BYTE* sp = s.At(sx, sy);
      BYTE* dp = d.At(at.dst.left + i, at.dst.top + j);
      // Blends in place, byte by byte: alpha 255 copies the source and 0 leaves the destination.
      for (int c = 0; c < 3; ++c) dp[c] = GbmMix(sp[c], dp[c], alpha);
    }
  return TRUE;
}

BOOL CGBitmap::BlendMasked(CGBitmap& srcIn, CGBitmap& maskIn, int x, int y, POINT keyPt, const RECT* srcRect) {
  GbmSnapshot snapSrc, snapMask;
  CGBitmap& src = *snapSrc.Of(srcIn, this);
  CGBitmap& mask = *snapMask.Of(maskIn, this);
  if (!m_bValid || !src.IsValid() || !mask.IsValid()) return SetGbmError(kNoImage), FALSE;
  ZR5_GBM_NEED(GbmReady(src, 24) && GbmReady(mask, 24) && GbmReady(*this, 24), kUnsupported);
  GbmPixels s, m, d;
  GBitmapAccess::Pixels(src, s);
  GBitmapAccess::Pixels(mask, m);
  GBitmapAccess::Pixels(*this, d);
  GbmPlacement at;
  const RECT whole{0, 0, s.width, s.height};
  if (SetGbmError(PlaceGbm(d, s, srcRect ? *srcRect : whole, x, y, keyPt, at)) != kOk) return FALSE;
  // The mask is addressed with the source's coordinates, so it must cover the source area,
  // wherever that lands in the destination.
  ZR5_GBM_NEED(GbmInside(at.src, m.width, m.height), kRectNotInside);
  for (int j = 0; j < at.dst.bottom - at.dst.top; ++j)
    for (int i = 0; i < at.dst.right - at.dst.left; ++i) {
      const int sx = at.src.left + i, sy = at.src.top + j;
      const bool isKey = at.key && s.Raw(sx, sy) == at.keyValue;
      if (isKey) continue;
      // The level is the first stored byte, blue; in a grey mask all three are equal. A level of
      // 255 leaves the destination when there is a key and shows the source when there is none.
      const int level = *m.At(sx, sy);
      const BYTE* sp = s.At(sx, sy);
      BYTE* dp = d.At(at.dst.left + i, at.dst.top + j);
      // With a key the mask says how much of the destination stays.
      for (int c = 0; c < 3; ++c) dp[c] = at.key ? GbmMix(dp[c], sp[c], level) : GbmMix(sp[c], dp[c], level);
    }
  return TRUE;
}

namespace {

// The shared walk of the operations that write from the output's origin: rule
// gets the source and background pixels (and the mask level) and writes the output.
// Output-from-origin compositing: back and fore (with an optional mask aligned
// with fore) into out, created with the area's size when empty.
template <class Rule>
BOOL MixGbmInto(CGBitmap& out, CGBitmap& backIn, CGBitmap& foreIn, CGBitmap* maskIn, int x, int y, POINT keyPt,
                int bits, Rule rule) {
  // The snapshots come before out is converted or written, so out may also be one of the inputs.
  GbmSnapshot snapBack, snapFore, snapMask;
  CGBitmap& back = *snapBack.Of(backIn, &out);
  CGBitmap& fore = *snapFore.Of(foreIn, &out);
  CGBitmap* mask = maskIn ? snapMask.Of(*maskIn, &out) : nullptr;
  if (!back.IsValid() || !fore.IsValid() || (mask && !mask->IsValid())) return SetGbmError(CGBitmap::kNoImage), FALSE;
  ZR5_GBM_NEED(GbmReady(back, bits) && GbmReady(fore, bits) && (!mask || GbmReady(*mask, 24)), CGBitmap::kUnsupported);
  GbmPixels b, f, m;
  GBitmapAccess::Pixels(back, b);
  GBitmapAccess::Pixels(fore, f);
  if (mask) GBitmapAccess::Pixels(*mask, m);
  GbmPlacement at;
  if (SetGbmError(PlaceGbm(b, f, RECT{0, 0, f.width, f.height}, x, y, keyPt, at)) != CGBitmap::kOk) return FALSE;
  const int w = at.dst.right - at.dst.left, h = at.dst.bottom - at.dst.top;
  ZR5_GBM_NEED(!mask || GbmInside(at.src, m.width, m.height), CGBitmap::kRectNotInside);
  // An empty output gets exactly the area's size. An existing one keeps its size and must hold at
  // least the area; pixels beyond it are not touched.
  if (!out.IsValid() && !out.Create(w, h, bits)) return FALSE;
  ZR5_GBM_NEED(GbmReady(out, bits), CGBitmap::kUnsupported);
  GbmPixels o;
  GBitmapAccess::Pixels(out, o);
  ZR5_GBM_NEED(GbmInside(RECT{0, 0, w, h}, o.width, o.height), CGBitmap::kRectNotInside);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int sx = at.src.left + i, sy = at.src.top + j;
      const bool isKey = at.key && f.Raw(sx, sy) == at.keyValue;
      // The background is read at the placement and the output written from (0, 0): with x = 30,
      // output column 5 mixes background column 35 with foreground column 5.
      rule(f.At(sx, sy), b.At(at.dst.left + i, at.dst.top + j), o.At(i, j), isKey, at.key, mask ? *m.At(sx, sy) : 0);
    }
  SetGbmError(CGBitmap::kOk);
  return TRUE;
}

}  // namespace

BOOL CGBitmap::MixConstant(CGBitmap& back, CGBitmap& fore, int x, int y, POINT keyPt, int alpha) {
  // A key pixel is written as the plain background rather than skipped, since a newly created
  // output holds nothing but black there.
  return MixGbmInto(*this, back, fore, nullptr, x, y, keyPt, 24,
                    [alpha](const BYTE* s, const BYTE* d, BYTE* o, bool isKey, bool, int) {
                      for (int c = 0; c < 3; ++c) o[c] = isKey ? d[c] : GbmMix(s[c], d[c], alpha);
                    });
}

BOOL CGBitmap::MixMasked(CGBitmap& back, CGBitmap& fore, int x, int y, POINT keyPt, CGBitmap& mask) {
  // As in BlendMasked, a key turns the mask round: level 255 gives the background with a key and
  // the foreground without.
  return MixGbmInto(*this, back, fore, &mask, x, y, keyPt, 24,
                    [](const BYTE* s, const BYTE* d, BYTE* o, bool isKey, bool keyed, int m) {
                      for (int c = 0; c < 3; ++c)
                        o[c] = isKey ? d[c] : keyed ? GbmMix(d[c], s[c], m) : GbmMix(s[c], d[c], m);
                    });
}

BOOL CGBitmap::Mix16(CGBitmap& back, CGBitmap& fore, int x, int y, POINT keyPt, int level) {
  // The level picks a slice of the blend table, so a value outside 0 to 31 would point beyond it.
  ZR5_GBM_NEED(level >= 0 && level <= 31, kUnsupported);
  const BYTE* table = GbmBlendTable().data() + level * 32 * 32;
  return MixGbmInto(*this, back, fore, nullptr, x, y, keyPt, 16,
                    [table, level](const BYTE* s, const BYTE* d, BYTE* o, bool isKey, bool, int) {
                      const WORD sv = GbmU16(s), dv = GbmU16(d);
                      // At level 31 the table would give the source's three channels as well;
                      // copying saves the lookups.
                      if (isKey || level == 31) {
                        PutGbmU16(o, isKey ? dv : sv);
                        return;
                      }
                      WORD v = 0;
                      // Shifts 0, 5 and 10 pick blue, green and red. The destination is the
                      // table's a and the source its b, so a higher level shows more of the
                      // source.
                      for (int shift = 0; shift <= 10; shift += 5)
                        v = static_cast<WORD>(v | table[(dv >> shift & 31) * 32 + (sv >> shift & 31)] << shift);
                      PutGbmU16(o, v);
                    });
}

std::unique_ptr<BYTE[]> CGBitmap::MakeKeyMask(POINT pt) {
  GbmPixels px;
  if (!GBitmapAccess::Pixels(*this, px)) return SetGbmError(kNoImage), nullptr;
  if (pt.x < 0 || pt.y < 0 || pt.x >= m_nWidth || pt.y >= m_nHeight) return SetGbmError(kOutside), nullptr;
  if (m_nBits != 8 && m_nBits != 16 && m_nBits != 24) return SetGbmError(kUnsupported), nullptr;
  const DWORD key = px.Raw(pt.x, pt.y);
  auto mask = std::make_unique<BYTE[]>(std::size_t(m_nWidth) * m_nHeight);
  std::size_t at = 0;
  // Rows run from the bottom up as in the stored image, but without padding: the first byte is the
  // lower left pixel, and row y starts at (height - 1 - y) * width.
  for (int y = m_nHeight - 1; y >= 0; --y)
    for (int x = 0; x < m_nWidth; ++x) mask[at++] = px.Raw(x, y) != key ? 1 : 0;
  SetGbmError(kOk);
  return mask;
}

BOOL CGBitmap::Draw(HDC dc, const RECT* dst, const POINT* src) {
  GbmPixels px;
  plat::PixelView view;
  RECT clip;
  if (!GBitmapAccess::Pixels(*this, px) || !GbmDcView(dc, view, clip)) return SetGbmError(kDrawFailed), FALSE;
  const POINT from = src ? *src : POINT{0, 0};
  ZR5_GBM_NEED(from.x >= 0 && from.y >= 0, kOutside);
  RECT to = dst ? *dst : RECT{0, 0, m_nWidth, m_nHeight};
  // Nothing is scaled: the smaller of the destination and what is left of the image is drawn. With
  // a height of 100, a source y of 0 and 30 rows to draw, top becomes 70, so the lowest 30 rows
  // are shown.
  const int w = std::min<int>(to.right - to.left, m_nWidth - from.x);
  const int h = std::min<int>(to.bottom - to.top, m_nHeight - from.y);
  ZR5_GBM_NEED(w > 0 && h > 0, kDrawFailed);
  // The source point counts rows from the bottom of the image.
  const int top = m_nHeight - from.y - h;
  GbmBlit(px, dc, RECT{to.left, to.top, to.left + w, to.top + h}, RECT{from.x, top, from.x + w, top + h}, nullptr);
  SetGbmError(kOk);
  return TRUE;
}

BOOL CGBitmap::DrawTopDown(HDC dc, const RECT& dst, POINT src) {
  // Turns a row counted from the top into the one Draw expects: height 100, 30 rows and src.y = 10
  // give 60, and Draw gets back to 100 - 60 - 30 = 10. More rows than remain below src.y give a
  // negative value, which Draw refuses.
  const POINT bottomUp{src.x, dst.top + m_nHeight - dst.bottom - src.y};
  return Draw(dc, &dst, &bottomUp);
}

BOOL CGBitmap::DrawTransparent(HDC dc, POINT keyPt, const RECT* dst, const POINT* src) {
  GbmPixels px;
  plat::PixelView view;
  RECT clip;
  if (!GBitmapAccess::Pixels(*this, px) || !GbmDcView(dc, view, clip)) return SetGbmError(kDrawFailed), FALSE;
  // The key point counts rows from the top, unlike src, which counts from the bottom as in Draw.
  // It may lie outside the part that is drawn.
  ZR5_GBM_NEED(keyPt.x >= 0 && keyPt.y >= 0 && keyPt.x < m_nWidth && keyPt.y < m_nHeight, kOutside);
  const POINT from = src ? *src : POINT{0, 0};
  ZR5_GBM_NEED(from.x >= 0 && from.y >= 0, kOutside);
  const RECT to = dst ? *dst : RECT{0, 0, m_nWidth, m_nHeight};
  const int w = std::min<int>(to.right - to.left, m_nWidth - from.x);
  const int h = std::min<int>(to.bottom - to.top, m_nHeight - from.y);
  ZR5_GBM_NEED(w > 0 && h > 0, kDrawFailed);
  const int top = m_nHeight - from.y - h;
  const COLORREF key = px.Colour(keyPt.x, keyPt.y);
  GbmBlit(px, dc, RECT{to.left, to.top, to.left + w, to.top + h}, RECT{from.x, top, from.x + w, top + h}, &key);
  SetGbmError(kOk);
  return TRUE;
}

BOOL CGBitmap::StretchDraw(HDC dc, const RECT* dst, const RECT* src) {
  return StretchDrawTransparent(dc, POINT{-1, -1}, dst, src);
}

BOOL CGBitmap::StretchDrawTransparent(HDC dc, POINT keyPt, const RECT* dst, const RECT* src) {
  GbmPixels px;
  plat::PixelView view;
  RECT clip, part;
  ZR5_GBM_NEED(dst && dst->right > dst->left && dst->bottom > dst->top, kOutside);
  if (!GBitmapAccess::Pixels(*this, px) || !GbmDcView(dc, view, clip)) return SetGbmError(kDrawFailed), FALSE;
  const RECT whole{0, 0, m_nWidth, m_nHeight};
  // Here src counts rows from the top. What lies outside the image is cut off, but dst is not
  // reduced with it, so the remaining part is stretched over all of dst.
  ZR5_GBM_NEED(IntersectRect(&part, src ? src : &whole, &whole), kOutside);
  // StretchDraw passes a key point of (-1, -1): no key.
  const bool keyed = !(keyPt.x == -1 && keyPt.y == -1);
  // The key point must lie in the part that remains after the cut, not merely in the image.
  ZR5_GBM_NEED(!keyed || GbmHolds(part, keyPt), kOutside);
  const COLORREF key = keyed ? px.Colour(keyPt.x, keyPt.y) : 0;
  GbmBlit(px, dc, *dst, part, keyed ? &key : nullptr);
  SetGbmError(kOk);
  return TRUE;
}

BOOL CGBitmap::PutText(const char* text, const RECT& rc, const LOGFONTA& font, COLORREF textColour,
                       const RECT* clipIn, BOOL transparent, COLORREF backColour, int textIndex, int backIndex) {
  GbmPixels px;
  if (!GBitmapAccess::Pixels(*this, px) || !text) return SetGbmError(kNoImage), FALSE;
  ZR5_GBM_NEED(m_nBits == 8 || m_nBits == 16 || m_nBits == 24, kUnsupported);
  plat::TextState state;
  state.font = CreateFontIndirectA(&font);
  // The text is first drawn black on white into a buffer and then carried over pixel by pixel, so
  // the same steps serve 8, 16 and 24 bits and the colour can be a table index.
  state.textColor = RGB(0, 0, 0);
  state.bkMode = TRANSPARENT;
  SIZE size{};
  const std::string s = text;
  const std::vector<GbmLine> lines = WrapGbmText(state, s, rc.right - rc.left, size);
  // Only the left, top and width of rc count. The height comes from the wrapped lines, so text may
  // run below rc.bottom unless clipIn stops it.
  const RECT textRect{rc.left, rc.top, rc.left + size.cx, rc.top + size.cy};
  const RECT image{0, 0, m_nWidth, m_nHeight};
  RECT clip = clipIn ? *clipIn : image, inter, cut;
  // Whatever clip is given, nothing is written outside the image.
  if (!IntersectRect(&inter, &clip, &textRect) || !IntersectRect(&cut, &inter, &image)) {
    // This early way out has to delete the font too. Text that is clipped away entirely counts as
    // success.
    DeleteObject(state.font);
    SetGbmError(kOk);
    return TRUE;
  }
  const int w = cut.right - cut.left, h = cut.bottom - cut.top;
  std::vector<std::uint16_t> ink(std::size_t(w) * h, 0xFFFF);
  plat::PixelView view{ink.data(), w * 2, w, h, RECT{0, 0, w, h}, false};
  SIZE cell{};
  plat::MeasureText(state, "X", 1, 0, nullptr, nullptr, &cell);
  // The buffer covers just the cut area, so the text is shifted by what was cut off: with rc.left
  // = -5 and cut.left = 0 it starts at -5 and loses its first five columns.
  for (std::size_t i = 0; i < lines.size(); ++i)
    plat::DrawText(view, state, rc.left - cut.left, rc.top - cut.top + static_cast<int>(i) * cell.cy,
                   s.data() + lines[i].start, static_cast<int>(lines[i].count));
  DeleteObject(state.font);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Only an exact 0 is ink. Any other value is background, which without transparent is
      // painted across the whole cut rectangle, also beside short lines.
      const bool isInk = ink[std::size_t(y) * w + x] == 0;
      if (isInk)
        PutGbmPixel(px, cut.left + x, cut.top + y, textColour, textIndex);
      else if (!transparent)
        PutGbmPixel(px, cut.left + x, cut.top + y, backColour, backIndex);
    }
  SetGbmError(kOk);
  return TRUE;
}

#undef ZR5_GBM_NEED

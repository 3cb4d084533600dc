/*
 * Turns TGL data and 32-bit TGA pictures into frames of horizontal runs, and paints those frames
 * onto device-independent bitmaps. m_Frames holds the runs and does the file reading and writing;
 * the code here supplies the pixel side: run sizes, colour packing, reversal and blending. A
 * loader clears m_bLoaded, lets m_Frames read, then passes through Loaded, which sets the flag and
 * converts the colours if asked. A build goes in a fixed order: BeginBuild, then StartFrame and
 * the AddRun calls for each picture, then FinishBuild.
 */
#include "engine/TgaData.h"

#include <algorithm>
#include <cstring>

#include "engine/AlphaRun.h"
#include "engine/DibHeader.h"
#include "platform/Archive.h"
#include "platform/Files.h"

namespace {

// Stored size of a run of n pixels: a 16-byte head, then 4 bytes a pixel for kind 200 and 3
// otherwise. Ten pixels take 56 or 46 bytes.
std::uint64_t TglRunBytes(DWORD kind, std::uint64_t n) { return 16 + (kind == TGL_KIND_BGRA ? 4 : 3) * n; }

std::uint64_t TglPackedRunBytes(DWORD kind, std::uint64_t n) {
  if (kind == TGL_KIND_565) return 16 + 3 * n;
  if (kind == TGL_KIND_BGRA) return 16 + 4 * n;
  return 0;
}

constexpr DWORD kTglMagic = 'T' | ('G' << 8) | ('L' << 16);
const RunFileFormat kTglFormat{kTglMagic, TGL_KIND_565, 0, 2, 16, TglRunBytes, TglPackedRunBytes};

WORD Load16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void Store16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// ---- TGA pictures

constexpr std::size_t kTgaHeader = 18;
constexpr int kMaxTgaSide = 0x7FFF;  // runs hold 16-bit signed columns and rows

// data points into the file's bytes, so the vector given to ParseTga must outlive the picture and
// stay unchanged.
struct TgaPicture {
  int width = 0, height = 0;
  bool rle = false;
  const BYTE* data = nullptr;
  std::size_t size = 0;  // bytes from data to the end of the file
};

bool ParseTga(const std::vector<std::uint8_t>& file, TgaPicture& pic) {
  if (file.size() < kTgaHeader) return false;
  const BYTE* h = file.data();
  const BYTE bits = h[16], descriptor = h[17];
  // 32 bits, origin at the bottom left, rows left to right.
  if (bits != 32 || (descriptor & 0x30) != 0) return false;
  // The pixels follow the header, an id field of h[0] bytes and a colour map. A map of 256 entries
  // of 24 bits adds 256 * 24 / 8 = 768 bytes.
  const std::size_t mapBytes = static_cast<std::size_t>(Load16(h + 5)) * h[7] / 8;
  const std::size_t at = kTgaHeader + h[0] + mapBytes;
  pic.width = Load16(h + 12);
  pic.height = Load16(h + 14);
  // With at no larger than the file, the subtraction for pic.size below cannot wrap.
  if (at > file.size() || pic.width > kMaxTgaSide || pic.height > kMaxTgaSide) return false;
  pic.rle = h[2] == 10;
  pic.data = file.data() + at;
  pic.size = file.size() - at;
  return true;
}

// Hands out the pixels of a picture one by one in file order, expanding the
// run-length packets (which may run on from one row into the next).
class TgaPixels {
 public:
  explicit TgaPixels(const TgaPicture& pic) : m_pic(pic) {}
  // Four bytes (blue, green, red, opacity) or null when the data ends early.
  const BYTE* Next() {
    if (!m_pic.rle) return Take(4);
    if (m_left == 0) {
      const BYTE* packet = Take(1);
      if (packet == nullptr) return nullptr;
      // The low seven bits hold the count less one and the high bit marks a repeat: 0x83 means one
      // stored pixel used four times, 0x03 four stored pixels.
      m_left = (*packet & 0x7F) + 1;
      m_repeat = (*packet & 0x80) != 0;
      // A repeated pixel is read once here; Next then hands out the same pointer until m_left
      // reaches 0.
      if (m_repeat && (m_pixel = Take(4)) == nullptr) return nullptr;
    }
    --m_left;
    return m_repeat ? m_pixel : Take(4);
  }

 private:
  const BYTE* Take(std::size_t n) {
    // m_at never passes m_pic.size, so the difference cannot wrap.
    if (m_pic.size - m_at < n) return nullptr;
    const BYTE* p = m_pic.data + m_at;
    m_at += n;
    return p;
  }
  const TgaPicture& m_pic;
  std::size_t m_at = 0;
  int m_left = 0;
  bool m_repeat = false;
  const BYTE* m_pixel = nullptr;
};

}  // namespace

CTgaData::CTgaData() : m_Frames(kTglFormat) {}
CTgaData::~CTgaData() = default;

int CTgaData::GetFrameCount() { return m_Frames.FrameCount(); }
int CTgaData::GetWidth() { return m_Frames.Width(); }
int CTgaData::GetHeight() { return m_Frames.Height(); }
BOOL CTgaData::Is565() { return m_Frames.Is565() ? 1 : 0; }
int CTgaData::GetFrameDelay() { return static_cast<int>(m_Frames.Delay()); }

// ---------------------------------------------------------------------------
// Loading and saving

BOOL CTgaData::Loaded(bool ok, bool convert, BOOL b565) {
  m_bLoaded = ok ? 1 : 0;
  if (ok && convert) ConvertFormat(b565);
  return m_bLoaded;
}

BOOL CTgaData::LoadFile(const char* name, BOOL b565) {
  // Cleared first, so the store does not count as loaded while the read is under way.
  m_bLoaded = 0;
  return Loaded(m_Frames.ReadFile(name), true, b565);
}

BOOL CTgaData::LoadFromPackage(CFile* file, BOOL b565) {
  m_bLoaded = 0;
  return Loaded(m_Frames.ReadFrom(file), true, b565);
}

BOOL CTgaData::LoadFromStream(std::istream& in, BOOL b565) {
  m_bLoaded = 0;
  return Loaded(m_Frames.ReadFrom(in), true, b565);
}

BOOL CTgaData::LoadFromHandle(CFile* file) {
  m_bLoaded = 0;
  return Loaded(m_Frames.ReadFrom(file), false, 1);
}

BOOL CTgaData::SaveFile(const char* name) { return m_Frames.WriteFile(name) ? 1 : 0; }
BOOL CTgaData::SaveToHandle(CFile* file) { return m_Frames.WriteTo(file) ? 1 : 0; }
BOOL CTgaData::SaveToStream(std::ostream& out) { return m_Frames.WriteTo(out) ? 1 : 0; }
BOOL CTgaData::SaveToFileObject(CFile& file) { return SaveToHandle(&file); }

// ---------------------------------------------------------------------------
// Building from TGA pictures

BOOL CTgaData::CreateFromTgaFiles(const std::vector<std::string>& names, DWORD kind) {
  m_bLoaded = 0;
  m_Frames.BeginBuild(kind, static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // One unreadable picture drops the whole build, frames already made included, so a half-built
    // store is never kept.
    if (!ConvertTga(names[i], static_cast<int>(i))) {
      m_Frames.Free();
      return 0;
    }
  }
  m_bLoaded = m_Frames.FinishBuild() ? 1 : 0;
  return m_bLoaded;
}

BOOL CTgaData::CreateFromTgaList(const char* list, DWORD kind) {
  std::vector<std::string> names;
  if (list != nullptr) {
    // For the strings "x", "a.tga", "b.tga" and an empty one, p starts at "a.tga" and the loop
    // stops at the empty string. A null list gives no names.
    const char* p = list + std::strlen(list) + 1;  // the first string is not a name
    for (; *p; p += std::strlen(p) + 1) names.emplace_back(p);
  }
  return CreateFromTgaFiles(names, kind);
}

bool CTgaData::ConvertTga(const std::string& name, int frame) {
  std::vector<std::uint8_t> file;
  TgaPicture pic;
  if (!plat::ReadWholeFile(name, file) || !ParseTga(file, pic)) return false;
  const DWORD kind = m_Frames.Kind();
  m_Frames.StartFrame(frame);
  TgaPixels pixels(pic);
  // Holds pointers into file rather than copies; within a repeat packet several columns share one
  // pointer.
  std::vector<const BYTE*> row(static_cast<std::size_t>(pic.width));
  for (int r = 0; r < pic.height; ++r) {
    // The whole row is fetched before runs are cut, because AddRun needs the length of a run up
    // front. Data that ends early fails the picture.
    for (auto& p : row)
      if ((p = pixels.Next()) == nullptr) return false;
    // The picture's first row is its bottom one, while runs count from the top: with height 10, r
    // = 0 gives y = 9.
    const int y = pic.height - 1 - r;
    for (int x = 0; x < pic.width;) {
      // Fully transparent pixels are not stored. Opacities 0, 5, 9, 0, 7 give two runs: x = 1 with
      // n = 2, and x = 4 with n = 1.
      if (row[static_cast<std::size_t>(x)][3] == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < pic.width && row[static_cast<std::size_t>(end)][3] != 0) ++end;
      const DWORD n = static_cast<DWORD>(end - x);
      BYTE* out = m_Frames.AddRun(frame, x, y, n);
      for (DWORD i = 0; i < n; ++i) {
        const BYTE* px = row[x + i];
        if (kind == TGL_KIND_BGRA) {
          std::memcpy(out + 4 * i, px, 4);
        } else {
          // Keeps the top 5, 6 and 5 bits of red, green and blue: red 0, green 128, blue 255
          // becomes 0x041F. The opacities start after all n colours, at byte 2 * n.
          Store16(out + 2 * i, static_cast<WORD>(((px[2] & 0xF8) << 8) | ((px[1] & 0xFC) << 3) | (px[0] >> 3)));
          out[2 * n + i] = px[3];
        }
      }
      x = end;
    }
  }
  // The store takes the largest width and height of its pictures; smaller ones lie at the top
  // left, since x and y count from their own corner.
  m_Frames.SetField(RUNFILE_WIDTH, std::max<DWORD>(m_Frames.Field(RUNFILE_WIDTH), pic.width));
  m_Frames.SetField(RUNFILE_HEIGHT, std::max<DWORD>(m_Frames.Field(RUNFILE_HEIGHT), pic.height));
  m_Frames.SetField(RUNFILE_DELAY, 100);
  return true;
}

// ---------------------------------------------------------------------------
// Changing the frames in place

namespace {

// Kind 100: n colours, then n opacities; kind 200: n four-byte pixels.
void ReverseTglPixels(BYTE* data, int n, DWORD kind) {
  if (kind == TGL_KIND_BGRA) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap_ranges(data + 4 * i, data + 4 * i + 4, data + 4 * j);
    return;
  }
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap_ranges(data + 2 * i, data + 2 * i + 2, data + 2 * j);
  // Colours and opacities lie in separate blocks, so each is reversed on its own; for n = 3 the
  // opacities are bytes 6 to 8.
  std::reverse(data + 2 * n, data + 3 * n);
}

}  // namespace

void CTgaData::MirrorX() { m_Frames.MirrorX(ReverseTglPixels); }

void CTgaData::FlipY() { m_Frames.FlipY(); }

void CTgaData::ConvertFormat(BOOL b565) {
  // Kind 200 holds no 16-bit colours: its pixels stay as they are.
  if (m_Frames.Kind() != TGL_KIND_BGRA) m_Frames.ConvertLayout(b565);
}

// ---------------------------------------------------------------------------
// Bitmaps

BOOL CTgaData::GetFrameDIB(int frame, std::vector<BYTE>& header, std::vector<BYTE>& bits, BOOL b565,
                           COLORREF background) {
  if (!m_Frames.IsLoaded() || !m_Frames.HasFrame(frame)) return 0;
  const int width = m_Frames.Width(), height = m_Frames.Height();
  const bool store565 = m_Frames.Is565();
  if (m_Frames.Kind() == TGL_KIND_BGRA) {
    const std::size_t stride = DibStride(width, 32);
    header = DibHeader::Plain(width, height, 32).Bytes();
    bits.assign(stride * height, 0);
    // A bitmap pixel holds blue first, a COLORREF red.
    const BYTE bg[4] = {GetBValue(background), GetGValue(background), GetRValue(background), 0};
    for (std::size_t at = 0; at + 4 <= bits.size(); at += 4) std::memcpy(&bits[at], bg, 4);
    for (DWORD run : m_Frames.Runs(frame)) {
      BYTE* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - m_Frames.RunY(run));
      BlendAlphaRun32(row + 4 * m_Frames.RunX(run), m_Frames.RunData(run), m_Frames.RunLength(run));
    }
    return 1;
  }
  m_Frames.NewDib16(header, bits, background);
  const std::size_t stride = DibStride(width, 16);
  for (DWORD run : m_Frames.Runs(frame)) {
    WORD* row = Dib16Row(bits.data(), stride, height, m_Frames.RunY(run));
    BlendAlphaRun(row + m_Frames.RunX(run), RunColours(run), RunAlpha(run), m_Frames.RunLength(run), store565);
  }
  // Blending works in the store's own colour layout; only the finished bitmap is converted, once,
  // when the caller wants the other one.
  if ((b565 != 0) != store565) ConvertDib16(bits.data(), stride, width, height, b565 != 0);
  return 1;
}

BOOL CTgaData::DrawFrameOnDIB(int frame, std::vector<BYTE>& header, std::vector<BYTE>& bits, int x, int y) {
  DibHeader h;
  if (!m_Frames.IsLoaded() || !m_Frames.HasFrame(frame) || x < 0 || y < 0 ||
      !DibHeader::Read(header.data(), header.size(), h))
    return 0;
  const bool bgra = m_Frames.Kind() == TGL_KIND_BGRA;
  const int own = bgra ? 32 : 16;
  // There is no clipping: the frame must fit wholly inside the bitmap, and a top-down bitmap,
  // whose height is negative, is refused.
  if (h.width < 0 || h.height < 0 || h.width < x + m_Frames.Width() || h.height < y + m_Frames.Height()) return 0;
  if (h.bitCount != 8 && h.bitCount != own) return 0;
  if (DibStride(h.width, h.bitCount) * static_cast<std::size_t>(h.height) > bits.size()) return 0;
  if (h.bitCount == 8) {
    // Replaced by a bitmap of the store's pixel size, each index by its colour.
    const std::size_t colours = h.clrUsed ? h.clrUsed : 256;
    if (colours > 256 || header.size() < kDibHeaderSize + 4 * colours) return 0;
    const BYTE* palette = header.data() + kDibHeaderSize;
    const std::size_t inStride = DibStride(h.width, 8), outStride = DibStride(h.width, own);
    std::vector<BYTE> out(outStride * h.height, 0);
    for (int r = 0; r < h.height; ++r) {
      const BYTE* in = bits.data() + inStride * r;
      BYTE* o = out.data() + outStride * r;
      for (int c = 0; c < h.width; ++c) {
        // An index past the end of a short palette takes entry 0 instead of reading beyond the
        // header.
        const BYTE* e = in[c] < colours ? palette + 4 * in[c] : palette;  // blue, green, red
        if (bgra) {
          std::memcpy(o + 4 * c, e, 3);
          o[4 * c + 3] = 0;
        } else {
          Store16(o + 2 * c, static_cast<WORD>(((e[2] >> 3) << 11) | ((e[1] >> 2) << 5) | (e[0] >> 3)));
        }
      }
    }
    // The palette goes with the 8-bit pixels, so the header is rewritten to match. Up to here
    // header and bits were untouched, so a refused call leaves them as they were.
    DibHeader nh = h;
    nh.bitCount = own;
    nh.clrUsed = 0;
    nh.sizeImage = static_cast<DWORD>(out.size());
    header = nh.Bytes();
    bits = std::move(out);
  }
  const std::size_t stride = DibStride(h.width, own);
  const bool store565 = m_Frames.Is565();
  for (DWORD run : m_Frames.Runs(frame)) {
    const int row = y + m_Frames.RunY(run), col = x + m_Frames.RunX(run), n = m_Frames.RunLength(run);
    if (bgra)
      BlendAlphaRun32(bits.data() + stride * static_cast<std::size_t>(h.height - 1 - row) + 4 * col,
                      m_Frames.RunData(run), n);
    else
      BlendAlphaRun(Dib16Row(bits.data(), stride, h.height, row) + col, RunColours(run), RunAlpha(run), n, store565);
  }
  // The whole bitmap is converted, not just the frame's area, so a 5-6-5 store hands it back in
  // the other layout.
  if (!bgra && store565) ConvertDib16(bits.data(), stride, h.width, h.height, false);
  return 1;
}

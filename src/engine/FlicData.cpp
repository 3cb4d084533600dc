/*
 * Cuts pictures into frames of horizontal 16-bit pixel runs, and reads, writes and redraws such
 * frames. The runs, the frame size and the build state live in m_Frames; the code here supplies
 * the FLK run layout, the key test and the colour conversion. A build goes from BeginBuild through
 * AddDibFrame to Finish, which decides whether the store counts as loaded, while the reading paths
 * end in Loaded instead. GetFrameDIB lays the runs back over a background.
 */
#include "engine/FlicData.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/DibHeader.h"
#include "engine/FileName.h"
#include "engine/PackageRead.h"
#include "engine/PixelFormat.h"
#include "platform/Bmp.h"
#include "platform/Files.h"
#include "engine/Flic.h"

namespace {

// Eight bytes of y, x and n, two per pixel and two trailing ones: a run of 3 pixels takes 10 + 6 =
// 16 bytes.
std::uint64_t FlkRunBytes(DWORD, std::uint64_t n) { return 10 + 2 * n; }

constexpr DWORD kFlkMagic = 'F' | ('L' << 8) | ('K' << 16);
constexpr DWORD kFlkKind = 200;
const RunFileFormat kFlkFormat{kFlkMagic, kFlkKind, 2, 0, 8, FlkRunBytes, FlkRunBytes};

constexpr int kMaxBitmapNames = 100;
constexpr std::size_t kMaxNameLength = 259;
constexpr int kMaxSide = 0x7FFF;  // runs hold 16-bit signed columns and rows

// Swaps whole two-byte pixels from both ends, so the bytes inside a pixel keep their order; n
// counts pixels, and a run of 0 or 1 is left as it is.
void ReverseFlkPixels(BYTE* data, int n, DWORD) {
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap_ranges(data + 2 * i, data + 2 * i + 2, data + 2 * j);
}

// Keeps the top 5, 6 and 5 bits of the channels: (255, 128, 0) gives 31, 32 and 0, packed as
// 0xFC00.
WORD To565(BYTE r, BYTE g, BYTE b) { return static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// One stored row of a bitmap and how its pixels are told apart and coloured.
struct DibPixels {
  const plat::DibInfo& info;
  const BYTE* bits;
  std::size_t stride;
  int bytes;  // per pixel: 1, 3 or 4

  const BYTE* Stored(int r) const { return bits + stride * static_cast<std::size_t>(r); }
  // Frame row y (0 at the top).
  const BYTE* Row(int y) const { return Stored(info.topDown ? y : info.height - 1 - y); }
  // Palette pixels match by colour, not index, so two entries holding the same red, green and blue
  // both count as the key.
  bool Same(const BYTE* a, const BYTE* b) const {
    if (bytes != 1) return std::memcmp(a, b, static_cast<std::size_t>(bytes)) == 0;
    return *a == *b || std::memcmp(info.palette[*a], info.palette[*b], 3) == 0;
  }
  // DIB pixels of 24 and 32 bits lie as blue, green, red, hence the reversed indices.
  WORD Colour(const BYTE* p) const {
    if (bytes == 1) return To565(info.palette[*p][0], info.palette[*p][1], info.palette[*p][2]);
    return To565(p[2], p[1], p[0]);
  }
};

}  // namespace

CFlicData::CFlicData() : m_Frames(kFlkFormat) {}
CFlicData::~CFlicData() = default;

// ---------------------------------------------------------------------------
// Loading and saving

BOOL CFlicData::Loaded(bool ok, BOOL b565) {
  m_bLoaded = ok ? 1 : 0;
  if (ok) ConvertFormat(b565);
  return m_bLoaded;
}

BOOL CFlicData::Load(const char* name, BOOL b565) {
  m_bLoaded = 0;
  if (name == nullptr || std::strlen(name) <= 4) return 0;
  // The key is switched on and taken from the top-left pixel, since the FLIC picture is bottom-up;
  // b565 plays no part here.
  if (HasExtension(name, ".flc")) return CreateFromFlic(name, 1, 1);
  return Loaded(m_Frames.ReadFile(name), b565);
}

BOOL CFlicData::LoadFromPackage(CFile* file, BOOL b565) { return Loaded(m_Frames.ReadFrom(file), b565); }
BOOL CFlicData::LoadFromStream(std::istream& in, BOOL b565) { return Loaded(m_Frames.ReadFrom(in), b565); }
BOOL CFlicData::LoadFromHandle(CFile* file, BOOL b565) { return Loaded(m_Frames.ReadFrom(file), b565); }

BOOL CFlicData::SaveFile(const char* name) { return m_Frames.WriteFile(name) ? 1 : 0; }
BOOL CFlicData::SaveToHandle(CFile* file) { return m_Frames.WriteTo(file) ? 1 : 0; }
BOOL CFlicData::SaveToStream(std::ostream& out) { return m_Frames.WriteTo(out) ? 1 : 0; }
BOOL CFlicData::SaveToFileObject(CFile& file) { return SaveToHandle(&file); }

BOOL CZipPackageMgr::LoadFlic(CFlicData* data, const char* path) {
  if (data == nullptr) return FALSE;
  return ReadFromPackageOrDisk(
      this, path, [&](CFile* entry) { return data->LoadFromPackage(entry, g_EnvironmentData.m_b565); },
      [] { return BOOL{FALSE}; });
}

// ---------------------------------------------------------------------------
// Building

BOOL CFlicData::Finish() {
  m_bLoaded = m_Frames.FinishBuild() ? 1 : 0;
  return m_bLoaded;
}

BOOL CFlicData::CreateFromFlic(const char* name, BOOL bKey, BOOL bKeyTop) {
  m_bLoaded = 0;
  m_Frames.Free();
  FLIC flic;
  if (!flic.ReadFlic(name)) return 0;
  const int count = flic.GetFrameCount();
  m_Frames.BeginBuild(kFlkKind, count);
  m_Frames.SetField(RUNFILE_DELAY, flic.GetSpeed());
  const std::size_t size = flic.Picture().size();
  // FLIC frames count from 1 and are drawn over the picture left before, so they are decoded in
  // order; frame i goes to store index i - 1.
  for (int i = 1; i <= count; ++i) {
    const BYTE* picture = flic.GetFrame(i);
    if (picture == nullptr) break;
    AddDibFrame(picture, FLIC::kPixelOffset, picture + FLIC::kPixelOffset, size - FLIC::kPixelOffset, i - 1, bKey,
                bKeyTop);
  }
  return Finish();
}

BOOL CFlicData::CreateFromBitmapFiles(const char* list, BOOL bKey, BOOL bKeyTop) {
  m_bLoaded = 0;
  std::vector<std::string> names;
  // Each step passes one name and its zero: after "a.bmp" p moves 6 bytes, and an empty string
  // there ends the list. A null list gives no names.
  for (const char* p = list; p && *p && names.size() < kMaxBitmapNames; p += std::strlen(p) + 1) names.emplace_back(p);
  m_Frames.BeginBuild(kFlkKind, static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A file that cannot be read leaves its frame without a run table, which
    // fails the whole store.
    std::vector<std::uint8_t> file;
    plat::DibInfo info;
    const BYTE *header = nullptr, *bits = nullptr;
    std::size_t headerSize = 0, bitsSize = 0;
    if (names[i].size() > kMaxNameLength || !plat::ReadWholeFile(names[i], file) ||
        plat::ParseBmpFile(file.data(), file.size(), info, header, headerSize, bits, bitsSize) != plat::BmpStatus::Ok)
      continue;
    AddDibFrame(header, headerSize, bits, bitsSize, static_cast<int>(i), bKey, bKeyTop);
  }
  return Finish();
}

BOOL CFlicData::CreateFromBitmap(const BYTE* bits, int width, int height, BOOL bKey, BOOL bKeyTop) {
  m_bLoaded = 0;
  if (bits == nullptr || width <= 0 || height <= 0) return 0;
  m_Frames.BeginBuild(kFlkKind, 1);
  const std::vector<BYTE> header = DibHeader::Plain(width, height, 24).Bytes();
  // Rows are padded to four bytes, so a 5-pixel row takes 16 bytes, not 15; the caller's block
  // must hold that for every row, since no size is passed in.
  AddDibFrame(header.data(), header.size(), bits, DibStride(width, 24) * static_cast<std::size_t>(height), 0, bKey,
              bKeyTop);
  return Finish();
}

BOOL CFlicData::AddDibFrame(const BYTE* info, std::size_t infoSize, const BYTE* bits, std::size_t bitsSize, int frame,
                            BOOL bKey, BOOL bKeyTop) {
  plat::DibInfo dib;
  // Null bits count as zero bytes. These checks come before the store is changed, so a refused
  // picture adds no runs and does not widen the store.
  if (!m_Frames.IsBuilding() || plat::ParseDibHeader(info, infoSize, dib) != plat::BmpStatus::Ok ||
      plat::CheckDibRows(dib, bits ? bitsSize : 0) != plat::BmpStatus::Ok)
    return 0;
  if ((dib.bitCount != 8 && dib.bitCount != 24 && dib.bitCount != 32) || dib.compression != 0 ||
      dib.width > kMaxSide || dib.height > kMaxSide)
    return 0;
  const DibPixels px{dib, bits, DibStride(dib.width, dib.bitCount), dib.bitCount / 8};
  // The store takes the largest width and height of its frames: 40x30 and 20x50 give 40x50.
  m_Frames.SetField(RUNFILE_WIDTH, std::max<DWORD>(m_Frames.Field(RUNFILE_WIDTH), dib.width));
  m_Frames.SetField(RUNFILE_HEIGHT, std::max<DWORD>(m_Frames.Field(RUNFILE_HEIGHT), dib.height));
  // The key is the first pixel of the rows, or with bKeyTop the first of the last stored row.
  const BYTE* key = px.Stored(bKeyTop ? dib.height - 1 : 0);
  m_Frames.StartFrame(frame);
  for (int y = dib.height - 1; y >= 0; --y) {  // bottom row first
    const BYTE* row = px.Row(y);
    auto visible = [&](int x) { return !bKey || !px.Same(row + x * px.bytes, key); };
    // With key K, the row K K A B K C gives a run of 2 pixels at x 2 and a run of 1 at x 5; a row
    // of keys alone gives none.
    for (int x = 0; x < dib.width;) {
      if (!visible(x)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < dib.width && visible(end)) ++end;
      // AddRun hands back the room for the pixels, filled below low byte first: 0xFC00 is stored
      // as 00 FC.
      BYTE* out = m_Frames.AddRun(frame, x, y, static_cast<DWORD>(end - x));
      for (int i = x; i < end; ++i, out += 2) {
        const WORD c = px.Colour(row + i * px.bytes);
        out[0] = static_cast<BYTE>(c);
        out[1] = static_cast<BYTE>(c >> 8);
      }
      x = end;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Frames

void CFlicData::MirrorX() { m_Frames.MirrorX(ReverseFlkPixels); }

BOOL CFlicData::GetFrameDIB(int frame, std::vector<BYTE>& header, std::vector<BYTE>& bits, BOOL b565,
                            COLORREF background) {
  if (!m_Frames.IsLoaded() || !m_Frames.HasFrame(frame)) return 0;
  m_Frames.NewDib16(header, bits, background);
  const int width = m_Frames.Width(), height = m_Frames.Height();
  const std::size_t stride = DibStride(width, 16);
  for (DWORD run : m_Frames.Runs(frame)) {
    WORD* row = Dib16Row(bits.data(), stride, height, m_Frames.RunY(run));
    std::memcpy(row + m_Frames.RunX(run), m_Frames.RunData(run), 2 * static_cast<std::size_t>(m_Frames.RunLength(run)));
  }
  // Done last and over the whole bitmap, so the background and the runs change layout together.
  if ((b565 != 0) != m_Frames.Is565()) ConvertDib16(bits.data(), stride, width, height, b565 != 0);
  return 1;
}

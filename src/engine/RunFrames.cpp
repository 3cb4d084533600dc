/*
 * Holds a frame file as one block of bytes with a list of checked run offsets per frame. The
 * readers all end in TakeImage, which keeps an image only after CheckFrames and RunsApart, so the
 * changes in place can use the offsets without testing them again. Building goes another way:
 * BeginBuild, then StartFrame or AddRun for each frame, then FinishBuild, which joins the pieces
 * and hands them to the same checks. Until then the block is a header alone and IsLoaded is false,
 * so writing and changes in place do nothing.
 */
#include "engine/RunFrames.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "engine/AlphaRun.h"
#include "engine/DibHeader.h"
#include "platform/Archive.h"
#include "platform/Files.h"

namespace {

// Above any signed 16-bit column or row, so the first run added replaces it when AddRun takes the
// minimum.
constexpr DWORD kEmptyLow = 0x7FFFFF;
// Rows and columns are 16-bit signed in a run: no frame can be larger.
constexpr DWORD kRunFramesMaxSide = 0x7FFF;
// Stream reads grow the image in steps, so a size that lies costs no more memory
// than the stream really holds.
constexpr std::size_t kReadStep = 1 << 20;

// Joined byte by byte, so the word may lie at any offset and is little-endian on every host.
DWORD Read32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
void Write32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
// Signed overflow is undefined in C++, so the subtraction is done on unsigned words, where it
// wraps.
LONG Minus(LONG a, LONG b) { return static_cast<LONG>(static_cast<DWORD>(a) - static_cast<DWORD>(b)); }
void Write16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

}  // namespace

// Width, height, frame count and the right and bottom bounds stay 0, and the size is that of the
// header alone. A builder has to set width and height itself, since CheckFrames refuses any run in
// an image of width 0.
std::vector<BYTE> DefaultRunFileHeader(DWORD magic, DWORD kind) {
  std::vector<BYTE> h(RUNFILE_HEADER_SIZE, 0);
  Write32(&h[RUNFILE_MAGIC], magic);
  Write32(&h[RUNFILE_KIND], kind);
  Write32(&h[RUNFILE_SIZE], RUNFILE_HEADER_SIZE);
  Write32(&h[RUNFILE_DELAY], 100);
  Write32(&h[RUNFILE_LAYOUT], 1);
  Write32(&h[RUNFILE_RESERVED], 1);
  Write32(&h[RUNFILE_BOUNDS], kEmptyLow);
  Write32(&h[RUNFILE_BOUNDS + 4], kEmptyLow);
  return h;
}

// ---------------------------------------------------------------------------
// Fields

DWORD CRunFrames::Get32(std::size_t at) const { return Read32(m_Block.data() + at); }

int CRunFrames::Signed16(std::size_t at) const {
  // The two bytes form an unsigned word first and are then taken as signed: FF FF reads as -1.
  return static_cast<SHORT>(static_cast<WORD>(m_Block[at] | (m_Block[at + 1] << 8)));
}

void CRunFrames::Put16(std::size_t at, WORD v) { Write16(m_Block.data() + at, v); }

DWORD CRunFrames::Field(int at) const { return HasHeader() ? Get32(static_cast<std::size_t>(at)) : 0; }

void CRunFrames::SetField(int at, DWORD value) {
  // Without a header the value is dropped silently, so a build must have its default header in
  // m_Block before fields are set.
  if (HasHeader()) Write32(m_Block.data() + at, value);
}

RECT CRunFrames::Bounds() const {
  return RECT{static_cast<LONG>(Field(RUNFILE_BOUNDS)), static_cast<LONG>(Field(RUNFILE_BOUNDS + 4)),
              static_cast<LONG>(Field(RUNFILE_BOUNDS + 8)), static_cast<LONG>(Field(RUNFILE_BOUNDS + 12))};
}

void CRunFrames::SetBounds(const RECT& rc) {
  SetField(RUNFILE_BOUNDS, static_cast<DWORD>(rc.left));
  SetField(RUNFILE_BOUNDS + 4, static_cast<DWORD>(rc.top));
  SetField(RUNFILE_BOUNDS + 8, static_cast<DWORD>(rc.right));
  SetField(RUNFILE_BOUNDS + 12, static_cast<DWORD>(rc.bottom));
}

// ---------------------------------------------------------------------------
// Taking an image

void CRunFrames::Free() {
  m_Block.clear();
  // clear() alone keeps the allocation; this asks for the memory of a large image to be given
  // back.
  m_Block.shrink_to_fit();
  m_aFrameRuns.clear();
  m_aBuilt.clear();
  m_bBuilding = false;
}

bool CRunFrames::TakeImage(std::vector<BYTE>&& image) {
  // The old image goes first, so a refused image leaves the object empty, not as it was.
  Free();
  if (image.size() < RUNFILE_HEADER_SIZE || Read32(image.data()) != m_Format.magic) return false;
  const DWORD size = Read32(image.data() + RUNFILE_SIZE);
  if (size < RUNFILE_HEADER_SIZE || size > image.size()) return false;
  // Bytes beyond the stated size are cut off, because CheckFrames finds the frame table by
  // counting back from the end of the block.
  image.resize(size);
  // Moved in before the checks, which read through Field and Get32 and so need the bytes in
  // m_Block.
  m_Block = std::move(image);
  if (!CheckFrames()) {
    Free();
    return false;
  }
  return true;
}

// Turns the frame table and run tables into checked offsets.
bool CRunFrames::CheckFrames() {
  const std::uint64_t size = m_Block.size();
  const DWORD width = Field(RUNFILE_WIDTH), height = Field(RUNFILE_HEIGHT), kind = Kind();
  const std::uint64_t frames = Field(RUNFILE_FRAMES);
  // TakeImage has made sure of at least 56 bytes, so the subtraction cannot wrap, and the 64-bit
  // frame count keeps the product from overflowing. With 100 bytes and 2 frames the table starts
  // at 92.
  if (width > kRunFramesMaxSide || height > kRunFramesMaxSide || frames * 4 > size - RUNFILE_HEADER_SIZE) return false;
  const std::uint64_t tableAt = size - frames * 4;  // where the frame table starts
  m_aFrameRuns.assign(static_cast<std::size_t>(frames), {});
  for (std::uint64_t f = 0; f < frames; ++f) {
    const std::uint64_t t = Get32(static_cast<std::size_t>(tableAt + 4 * f));
    // Room for the count word is proved here, before it is read, and this also keeps the
    // subtraction in the next test from wrapping.
    if (t < RUNFILE_HEADER_SIZE || t + 4 > tableAt) return false;
    const std::uint64_t count = Get32(static_cast<std::size_t>(t));
    // Dividing the room avoids trusting the count: with t = 56 and the frame table at 68, at most
    // (68 - 56 - 4) / 4 = 2 runs fit. It also bounds the reserve below.
    if (count > (tableAt - t - 4) / 4) return false;
    auto& runs = m_aFrameRuns[static_cast<std::size_t>(f)];
    runs.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      const DWORD r = Get32(static_cast<std::size_t>(t + 4 + 4 * i));
      // The part of the run before its pixels has to fit first, then its length is read, then the
      // whole run is measured.
      if (r < RUNFILE_HEADER_SIZE || std::uint64_t{r} + m_Format.dataAt > tableAt) return false;
      const std::uint64_t n = Get32(r + 4);
      // The width test stands before RunBytes, so that function sees lengths from 1 to 32767 only.
      if (n == 0 || n > width || r + m_Format.RunBytes(kind, n) > tableAt) return false;
      const int x = RunX(r), y = RunY(r);
      // The sign is tested first because x + n is unsigned 64-bit arithmetic. In a width of 10, a
      // run at column 7 may hold 3 pixels at most.
      if (x < 0 || y < 0 || x + n > width || static_cast<DWORD>(y) >= height) return false;
      runs.push_back(r);
    }
  }
  return RunsApart();
}

// Runs that share bytes would change each other when one is mirrored or converted
// (a pixel written over another run's length): refused. A run listed twice is one run.
bool CRunFrames::RunsApart() const {
  std::vector<std::pair<DWORD, std::uint64_t>> spans;
  for (const auto& runs : m_aFrameRuns)
    for (DWORD r : runs) spans.emplace_back(r, r + m_Format.RunBytes(Kind(), Get32(r + 4)));
  // Once sorted by start, comparing neighbours is enough: a run that reaches over several others
  // also reaches over the next one. Spans 56-70 and 70-80 pass, 56-70 and 66-80 do not.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first != spans[i - 1].first && spans[i].first < spans[i - 1].second) return false;
  return true;
}

bool CRunFrames::ReadFile(const char* name) {
  // A refused name or an unreadable file returns before TakeImage, so the image held so far stays.
  // ReadFrom differs: it frees the old image at once.
  if (name == nullptr || std::strlen(name) <= 4) return false;
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes)) return false;
  return TakeImage(std::move(bytes));
}

bool CRunFrames::ReadFrom(CFile* file) {
  Free();
  if (file == nullptr) return false;
  try {
    BYTE header[RUNFILE_HEADER_SIZE];
    if (file->Read(header, RUNFILE_HEADER_SIZE) != RUNFILE_HEADER_SIZE || Read32(header) != m_Format.magic)
      return false;
    const DWORD size = Read32(header + RUNFILE_SIZE);
    // The position now lies after the header, so this is what the rest of the image may take. The
    // minimum keeps the unsigned difference at 0 when the position is past the end.
    const std::uint64_t left = file->GetLength() - std::min(file->GetLength(), file->GetPosition());
    // Tested before the resize, so a false size is refused without allocating for it.
    if (size < RUNFILE_HEADER_SIZE || size - RUNFILE_HEADER_SIZE > left) return false;
    std::vector<BYTE> image(header, header + RUNFILE_HEADER_SIZE);
    image.resize(size);
    const UINT rest = size - RUNFILE_HEADER_SIZE;
    if (rest && file->Read(image.data() + RUNFILE_HEADER_SIZE, rest) != rest) return false;
    return TakeImage(std::move(image));
  } catch (const CException&) {
    Free();
    return false;
  }
}

bool CRunFrames::ReadFrom(std::istream& in) {
  Free();
  BYTE header[RUNFILE_HEADER_SIZE];
  if (!in.read(reinterpret_cast<char*>(header), RUNFILE_HEADER_SIZE) || Read32(header) != m_Format.magic)
    return false;
  const DWORD size = Read32(header + RUNFILE_SIZE);
  if (size < RUNFILE_HEADER_SIZE) return false;
  std::vector<BYTE> image(header, header + RUNFILE_HEADER_SIZE);
  // A stream does not tell its length beforehand, so the size is tested by reading. A stated size
  // of 2,500,000 is read after the header in steps of 1,048,576, 1,048,576 and 402,792 bytes.
  while (image.size() < size) {
    const std::size_t at = image.size();
    const std::size_t step = std::min<std::size_t>(size - at, kReadStep);
    image.resize(at + step);
    if (!in.read(reinterpret_cast<char*>(image.data() + at), static_cast<std::streamsize>(step))) return false;
  }
  return TakeImage(std::move(image));
}

// ---------------------------------------------------------------------------
// Writing

bool CRunFrames::WriteFile(const char* name) const {
  if (!IsLoaded() || name == nullptr) return false;
  return plat::WriteFileAtomic(name, m_Block);
}

bool CRunFrames::WriteTo(CFile* file) const {
  if (!IsLoaded() || file == nullptr) return false;
  try {
    // The cast loses nothing: TakeImage cut the block to a size held in a 32-bit word.
    file->Write(m_Block.data(), static_cast<UINT>(m_Block.size()));
  } catch (const CException&) {
    return false;
  }
  return true;
}

bool CRunFrames::WriteTo(std::ostream& out) const {
  if (!IsLoaded()) return false;
  out.write(reinterpret_cast<const char*>(m_Block.data()), static_cast<std::streamsize>(m_Block.size()));
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------
// Changes in place

void CRunFrames::MirrorX(void (*reverse)(BYTE* data, int n, DWORD kind)) {
  if (!IsLoaded()) return;
  const int width = Width();
  const DWORD kind = Kind();
  ForEachRun([&](DWORD run) {
    const int n = RunLength(run);
    reverse(RunData(run), n, kind);
    // In a width of 100, a run of 20 at column 10 covers 10 to 29 and moves to 100 - 20 - 10 = 70,
    // covering 70 to 89.
    SetRunX(run, width - n - RunX(run));
  });
  // The bounds come from the file: 32-bit arithmetic that wraps, as the stored words do.
  const RECT b = Bounds();
  // Left and right change places. The right bound is one past the last column, so no 1 is
  // subtracted: 10 to 30 in a width of 100 becomes 70 to 90.
  SetBounds(RECT{Minus(width, b.right), b.top, Minus(width, b.left), b.bottom});
}

void CRunFrames::FlipY() {
  if (!IsLoaded()) return;
  const int height = Height();
  // Rows count from 0, hence the - 1: in a height of 50, row 0 becomes 49. The bounds below need
  // none, as their bottom is exclusive.
  ForEachRun([&](DWORD run) { SetRunY(run, height - 1 - RunY(run)); });
  const RECT b = Bounds();
  SetBounds(RECT{b.left, Minus(height, b.bottom), b.right, Minus(height, b.top)});
}

void CRunFrames::ConvertLayout(BOOL b565) {
  // Colours already in the wanted layout must not be converted again, as that would spoil their
  // channels. Any nonzero b565 means 5-6-5.
  if (!IsLoaded() || Is565() == (b565 != 0)) return;
  SetField(RUNFILE_LAYOUT, b565 ? 1 : 0);
  ForEachRun([&](DWORD run) {
    BYTE* c = RunData(run);
    for (int i = 0, n = RunLength(run); i < n; ++i, c += 2) {
      // Read as two bytes because CheckFrames does not require runs to start at even offsets.
      const WORD v = static_cast<WORD>(c[0] | (c[1] << 8));
      Write16(c, b565 ? Layout555To565(v) : Layout565To555(v));
    }
  });
}

// ---------------------------------------------------------------------------
// Bitmaps

void ConvertDib16(BYTE* bits, std::size_t stride, int width, int height, bool to565) {
  for (int r = 0; r < height; ++r) {
    WORD* p = Dib16Row(bits, stride, height, r);
    // Only the width's pixels change; padding between them and the stride is left alone.
    for (int x = 0; x < width; ++x) p[x] = to565 ? Layout555To565(p[x]) : Layout565To555(p[x]);
  }
}

void CRunFrames::NewDib16(std::vector<BYTE>& header, std::vector<BYTE>& bits, COLORREF background) const {
  const int width = Width(), height = Height();
  const std::size_t stride = DibStride(width, 16);
  header = DibHeader::Plain(width, height, 16).Bytes();
  bits.assign(stride * height, 0);
  // The block is already zeroed, so a background of 0 needs neither a colour conversion nor a
  // fill.
  if (background == 0) return;
  const WORD bg = FrameFileColour(background, Is565());
  for (int r = 0; r < height; ++r) std::fill_n(Dib16Row(bits.data(), stride, height, r), width, bg);
}

// ---------------------------------------------------------------------------
// Building

void CRunFrames::BeginBuild(DWORD kind, int frameCount) {
  // Free also ends a build in progress and drops its runs, so a build can be started over at any
  // time.
  Free();
  m_Block = DefaultRunFileHeader(m_Format.magic, kind);
  SetField(RUNFILE_FRAMES, static_cast<DWORD>(std::max(frameCount, 0)));
  m_aBuilt.assign(static_cast<std::size_t>(std::max(frameCount, 0)), {});
  m_bBuilding = true;
}

void CRunFrames::StartFrame(int frame) {
  // A frame with no visible pixels still needs this call: one frame without a table makes
  // GetPackedSize return 0 and FinishBuild fail.
  if (m_bBuilding && frame >= 0 && frame < static_cast<int>(m_aBuilt.size()))
    m_aBuilt[static_cast<std::size_t>(frame)].hasTable = true;
}

// Each run gets its own buffer, so the returned pointer stays good while more runs are added;
// FinishBuild, Free and BeginBuild end it. A run of 0 pixels is accepted here but makes
// FinishBuild refuse the image.
BYTE* CRunFrames::AddRun(int frame, int x, int y, DWORD n) {
  if (!m_bBuilding || frame < 0 || frame >= static_cast<int>(m_aBuilt.size())) return nullptr;
  BuiltFrame& f = m_aBuilt[static_cast<std::size_t>(frame)];
  f.hasTable = true;
  std::vector<BYTE> run(static_cast<std::size_t>(m_Format.RunBytes(Kind(), n)), 0);
  Write16(&run[static_cast<std::size_t>(m_Format.xAt)], static_cast<WORD>(x));
  Write16(&run[static_cast<std::size_t>(m_Format.yAt)], static_cast<WORD>(y));
  Write32(&run[4], n);
  f.runs.push_back(std::move(run));
  RECT b = Bounds();
  b.left = std::min<LONG>(b.left, x);
  // Right and bottom are exclusive. From empty bounds, a run of 20 pixels at (10, 5) gives 10, 5,
  // 30, 6.
  b.right = std::max<LONG>(b.right, x + static_cast<LONG>(n));
  b.top = std::min<LONG>(b.top, y);
  b.bottom = std::max<LONG>(b.bottom, y + 1);
  SetBounds(b);
  return f.runs.back().data() + m_Format.dataAt;
}

std::uint64_t CRunFrames::GetPackedSize() const {
  if (!HasHeader()) return 0;
  const DWORD kind = Kind();
  // For 2 frames with one run of 20 bytes each: 56 + 2 * 4 + 2 * (4 + 4 + 20) = 120.
  std::uint64_t total = RUNFILE_HEADER_SIZE + 4 * std::uint64_t{static_cast<DWORD>(FrameCount())};
  auto addFrame = [&](std::uint64_t runs, std::uint64_t runBytes) {
    // A kind the format does not pack counts nothing, its run tables included.
    if (m_Format.PackedRunBytes(kind, 1) == 0) return;
    total += 4 + 4 * runs + runBytes;
  };
  if (m_bBuilding) {
    for (const BuiltFrame& f : m_aBuilt) {
      // 0 can serve as the failure value because any real total is at least the 56 bytes of the
      // header.
      if (!f.hasTable) return 0;
      std::uint64_t bytes = 0;
      for (const auto& run : f.runs) bytes += m_Format.PackedRunBytes(kind, Read32(run.data() + 4));
      addFrame(f.runs.size(), bytes);
    }
    return total;
  }
  for (const auto& runs : m_aFrameRuns) {
    std::uint64_t bytes = 0;
    for (DWORD r : runs) bytes += m_Format.PackedRunBytes(kind, Get32(r + 4));
    addFrame(runs.size(), bytes);
  }
  return total;
}

bool CRunFrames::FinishBuild() {
  if (!m_bBuilding) return false;
  // Computed while m_Block still holds the header, since GetPackedSize reads the kind from it.
  // Offsets in the image are 32-bit words, hence the upper limit.
  const std::uint64_t size = GetPackedSize();
  if (size == 0 || size > 0xFFFFFFFFu) {
    Free();
    return false;
  }
  std::vector<BYTE> image = std::move(m_Block);
  Write32(&image[RUNFILE_SIZE], static_cast<DWORD>(size));
  image.reserve(static_cast<std::size_t>(size));
  std::vector<std::vector<DWORD>> runAt(m_aBuilt.size());
  for (std::size_t f = 0; f < m_aBuilt.size(); ++f) {
    for (const auto& run : m_aBuilt[f].runs) {
      // Runs are laid out first and their offsets noted, because the run tables written next
      // contain them, and the frame table in turn needs the offsets of those. Two runs of 20 bytes
      // in two frames lie at 56 and 76, their tables at 96 and 104, and the frame table at 112.
      runAt[f].push_back(static_cast<DWORD>(image.size()));
      image.insert(image.end(), run.begin(), run.end());
    }
  }
  std::vector<DWORD> tableAt;
  for (const auto& runs : runAt) {
    tableAt.push_back(static_cast<DWORD>(image.size()));
    BYTE word[4];
    Write32(word, static_cast<DWORD>(runs.size()));
    image.insert(image.end(), word, word + 4);
    for (DWORD r : runs) {
      Write32(word, r);
      image.insert(image.end(), word, word + 4);
    }
  }
  for (DWORD t : tableAt) {
    BYTE word[4];
    Write32(word, t);
    image.insert(image.end(), word, word + 4);
  }
  // The build ends here whatever follows: its separate runs are released before the joined image
  // is checked, and a failure leaves the object empty.
  Free();
  if (image.size() != size) return false;  // a kind the format does not pack
  return TakeImage(std::move(image));
}

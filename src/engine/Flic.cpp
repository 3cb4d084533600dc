#include "engine/Flic.h"

#include <algorithm>
#include <cstring>

#include "engine/DibBmp.h"
#include "engine/DibHeader.h"
#include "engine/LittleEndian.h"
#include "engine/RunLog.h"
#include "platform/Archive.h"
#include "platform/System.h"

namespace {

constexpr std::size_t kFileHeader = 128;
constexpr std::size_t kFrameHeader = 16;
// A picture larger than this is taken as memory the program cannot have.
constexpr std::size_t kMaxPictureBytes = std::size_t{1} << 24;

// Reads exactly n bytes; false at the end of the file or on a read error.
bool ReadExactly(CFile& file, void* to, std::size_t n) {
  try {
    return file.Read(to, static_cast<UINT>(n)) == n;
  } catch (const CException&) {
    return false;
  }
}

// The bytes of a chunk, read from the front.
struct Reader {
  const BYTE* p;
  std::size_t n;
  std::size_t at = 0;
  bool Has(std::size_t k) const { return n - at >= k; }
  BYTE U8() { return p[at++]; }
  WORD U16() {
    const WORD v = Get16(p + at);
    at += 2;
    return v;
  }
};

}  // namespace

FLIC::FLIC() = default;
FLIC::~FLIC() { Free(); }

void FLIC::Free() {
  m_aFrames.clear();
  m_Picture.clear();
  m_Picture.shrink_to_fit();
  m_nNextFrame = 1;
  m_bLoaded = 0;
}

// ---------------------------------------------------------------------------
// Reading

BOOL FLIC::ReadFlic(const char* path) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
    WriteRunLogLine("Can't Open the Flic\n");
    return 0;
  }
  const BOOL ok = ReadFlicFile(&file);
  file.Close();
  return ok;
}

BOOL FLIC::ReadFlicFile(CFile* file) {
  Free();
  if (file == nullptr) return 0;
  try {
    file->Seek(0, CFile::begin);
  } catch (const CException&) {
    return 0;
  }
  return Parse(*file) ? 1 : 0;
}

bool FLIC::ReadHeader(CFile& file) {
  BYTE h[kFileHeader] = {};
  if (!ReadExactly(file, h, kFileHeader)) return false;
  m_dwSize = Get32(h);
  m_wMagic = Get16(h + 4);
  m_wFrames = Get16(h + 6);
  m_wWidth = Get16(h + 8);
  m_wHeight = Get16(h + 10);
  m_wDepth = Get16(h + 12);
  m_wFlags = Get16(h + 14);
  m_dwSpeed = Get32(h + 16);
  m_dwCreated = Get32(h + 22);
  m_dwCreator = Get32(h + 26);
  m_dwUpdated = Get32(h + 30);
  m_dwUpdater = Get32(h + 34);
  m_wAspectX = Get16(h + 38);
  m_wAspectY = Get16(h + 40);
  m_dwFrame1 = Get32(h + 80);
  m_dwFrame2 = Get32(h + 84);
  return true;
}

bool FLIC::Parse(CFile& file) {
  if (!ReadHeader(file) || m_wWidth == 0 || m_wHeight == 0) {
    OutputDebugStringA("Read Flic error\n");
    return false;
  }
  if (m_wMagic == kMagicFli) {
    m_dwFrame1 = kFileHeader;
    m_dwSpeed = m_dwSpeed * 1000 / 70;
  } else if (m_wMagic != kMagicFlc) {
    OutputDebugStringA("the file isn't .FLI or .FLC format\n");
    return false;
  }
  m_nRowSize = DibStride(m_wWidth, 8);
  if (m_nRowSize * m_wHeight > kMaxPictureBytes) {
    OutputDebugStringA("Can't read Imagedata\n");
    return false;
  }
  m_Picture.assign(kPixelOffset + m_nRowSize * m_wHeight, 0);
  m_nTopRow = m_nRowSize * (m_wHeight - 1);

  try {
    if (file.Seek(m_dwFrame1, CFile::begin) != static_cast<std::int64_t>(m_dwFrame1) || !ReadFrame(file, 1))
      return false;
    if (m_dwFrame2 == 0) m_dwFrame2 = m_dwFrame1 + m_aFrames[0].size;
    if (m_wFrames >= 2 && file.Seek(m_dwFrame2, CFile::begin) != static_cast<std::int64_t>(m_dwFrame2))
      return false;
  } catch (const CException&) {
    return false;
  }
  for (int i = 2; i <= m_wFrames; ++i)
    if (!ReadFrame(file, i)) return false;

  DibHeader dib;
  dib.width = m_wWidth;
  dib.height = m_wHeight;
  dib.bitCount = 8;
  dib.xPelsPerMeter = 3790;
  dib.yPelsPerMeter = 3800;
  const std::vector<BYTE> header = dib.Bytes();
  std::copy(header.begin(), header.end(), m_Picture.begin());
  m_bLoaded = 1;
  return true;
}

// A 16-byte frame header of type 0xF1FA and the rest of the frame's size, which
// must lie inside the file.
bool FLIC::ReadFrame(CFile& file, int index) {
  BYTE h[kFrameHeader];
  if (!ReadExactly(file, h, kFrameHeader)) return false;
  Frame f;
  f.size = Get32(h);
  f.type = Get16(h + 4);
  f.chunks = Get16(h + 6);
  f.index = index;
  if (f.type != kFrameType) return false;
  if (f.size > kFrameHeader) {
    const std::uint64_t left = file.GetLength() - std::min(file.GetLength(), file.GetPosition());
    if (f.size - kFrameHeader > left) return false;
    f.data.resize(f.size - kFrameHeader);
    if (!ReadExactly(file, f.data.data(), f.data.size())) return false;
  }
  m_aFrames.push_back(std::move(f));
  return true;
}

// ---------------------------------------------------------------------------
// Decoding

const BYTE* FLIC::GetFrame(int n) {
  if (n < 1) return nullptr;
  if (n > static_cast<int>(m_aFrames.size())) {
    MessageBoxA(nullptr, "The flic frames is error", "ERROR", MB_OK);
    OutputDebugStringA("The flic frames is error\n");
    m_nNextFrame = 1;
    return nullptr;
  }
  const Frame& f = m_aFrames[static_cast<std::size_t>(n - 1)];
  std::size_t at = 0;
  for (int c = 0; c < f.chunks && f.data.size() - at >= 6; ++c) {
    const DWORD size = Get32(f.data.data() + at);
    const WORD type = Get16(f.data.data() + at + 4);
    if (size < 6) break;  // a chunk that cannot hold its own header ends the frame
    const std::size_t end = std::min<std::uint64_t>(std::uint64_t{at} + size, f.data.size());
    ApplyChunk(type, f.data.data() + at + 6, end - at - 6);
    at = end;
  }
  m_nNextFrame = n + 1;
  return m_Picture.data();
}

BOOL FLIC::DrawToDib(C_DibBmp* surface, int n) {
  if (surface == nullptr || GetFrame(n) == nullptr) return 0;
  return surface->AttachDIB(m_Picture.data(), kPixelOffset, m_Picture.data() + kPixelOffset,
                            m_Picture.size() - kPixelOffset);
}

void FLIC::ApplyChunk(WORD type, const BYTE* p, std::size_t n) {
  switch (type) {
    case FLIC_COLOR_256: Palette(p, n, 0); break;
    case FLIC_COLOR_64: Palette(p, n, 2); break;
    case FLIC_DELTA_FLI: DeltaFli(p, n); break;
    case FLIC_DELTA_FLC: DeltaFlc(p, n); break;
    case FLIC_BLACK: std::fill(m_Picture.begin() + kPixelOffset, m_Picture.end(), BYTE{0}); break;
    case FLIC_BYTE_RUN: ByteRun(p, n); break;
    case FLIC_LITERAL: Literal(p, n); break;
    default: break;  // stamps and the rest are not shown
  }
}

// Packets of a skip count, a colour count (0 meaning 256) and that many
// red, green, blue triples; shift 2 turns 64 levels into 256.
void FLIC::Palette(const BYTE* p, std::size_t n, int shift) {
  Reader r{p, n};
  if (!r.Has(2)) return;
  int index = 0;
  for (int packets = r.U16(); packets > 0 && r.Has(2); --packets) {
    index += r.U8();
    int count = r.U8();
    if (count == 0) count = 256;
    for (; count > 0 && r.Has(3); --count, ++index) {
      const BYTE red = r.U8(), green = r.U8(), blue = r.U8();
      if (index > 255) continue;
      BYTE* e = &m_Picture[kHeaderSize + 4 * static_cast<std::size_t>(index)];
      e[0] = static_cast<BYTE>(blue << shift);
      e[1] = static_cast<BYTE>(green << shift);
      e[2] = static_cast<BYTE>(red << shift);
    }
  }
}

// First line, line count; per line a packet count; per packet a skip and a
// signed count: copy that many bytes, or repeat the next byte -count times.
void FLIC::DeltaFli(const BYTE* p, std::size_t n) {
  Reader r{p, n};
  if (!r.Has(4)) return;
  int y = r.U16();
  for (int lines = r.U16(); lines > 0 && r.Has(1); --lines, ++y) {
    int x = 0;
    for (int packets = r.U8(); packets > 0 && r.Has(2); --packets) {
      x += r.U8();
      const int count = static_cast<signed char>(r.U8());
      if (count >= 0) {
        for (int i = 0; i < count && r.Has(1); ++i) Put(x++, y, r.U8());
      } else if (r.Has(1)) {
        const BYTE v = r.U8();
        for (int i = 0; i < -count; ++i) Put(x++, y, v);
      }
    }
  }
}

// Line count; per line, words before its packets: both top bits set skips lines,
// only the top bit puts the low byte into the line's last pixel, otherwise the
// packet count. Per packet a skip and a signed count of 2-pixel words: copy, or
// repeat the next word.
void FLIC::DeltaFlc(const BYTE* p, std::size_t n) {
  Reader r{p, n};
  if (!r.Has(2)) return;
  long long y = 0;  // skips add up without bound
  for (int lines = r.U16(); lines > 0 && r.Has(2); --lines, ++y) {
    WORD word = r.U16();
    for (;;) {
      if ((word & 0xC000) == 0xC000) {
        y += -static_cast<SHORT>(word);
      } else if ((word & 0xC000) == 0x8000) {
        Put(m_wWidth - 1, y, static_cast<BYTE>(word));
      } else {
        break;
      }
      if (!r.Has(2)) return;
      word = r.U16();
    }
    long long x = 0;
    for (int packets = word; packets > 0 && r.Has(2); --packets) {
      x += r.U8();
      const int count = static_cast<signed char>(r.U8());
      if (count >= 0) {
        for (int i = 0; i < count && r.Has(2); ++i) {
          Put(x++, y, r.U8());
          Put(x++, y, r.U8());
        }
      } else if (r.Has(2)) {
        const BYTE a = r.U8(), b = r.U8();
        for (int i = 0; i < -count; ++i) {
          Put(x++, y, a);
          Put(x++, y, b);
        }
      }
    }
  }
}

// Per line the first byte is skipped, then packets until the line is full: a
// negative count copies that many bytes, a positive one repeats the next byte.
void FLIC::ByteRun(const BYTE* p, std::size_t n) {
  Reader r{p, n};
  for (int y = 0; y < m_wHeight && r.Has(1); ++y) {
    r.U8();
    for (int x = 0; x < m_wWidth && r.Has(1);) {
      const int count = static_cast<signed char>(r.U8());
      if (count < 0) {
        for (int i = 0; i < -count && r.Has(1); ++i) Put(x++, y, r.U8());
      } else if (r.Has(1)) {
        const BYTE v = r.U8();
        for (int i = 0; i < count; ++i) Put(x++, y, v);
      }
    }
  }
}

void FLIC::Literal(const BYTE* p, std::size_t n) {
  Reader r{p, n};
  for (int y = 0; y < m_wHeight; ++y)
    for (int x = 0; x < m_wWidth; ++x) {
      if (!r.Has(1)) return;
      Put(x, y, r.U8());
    }
}

int ReadDecimal(const char* text, int digits) {
  if (text == nullptr) return 0;
  while (*text == '\t' || *text == '\n' || *text == '\r' || *text == ' ' || *text == ',' || *text == 'x') ++text;
  int value = 0;
  for (int i = 0; i < digits && *text >= '0' && *text <= '9'; ++i, ++text) value = value * 10 + (*text - '0');
  return value;
}

// FLIC: a reader of FLI and FLC animations. It reads the whole file at once
// (the frames' chunks, not decoded) and decodes a frame when asked, by applying
// that frame's chunks to the picture the previous frames left, so frames are
// asked for in order from frame 1 (or from any complete frame). The picture is
// an 8-bit device-independent bitmap: a 40-byte header, 256 palette entries and
// bottom-up rows, in one block.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

class CFile;
class C_DibBmp;

// Chunk kinds of a frame.
enum : WORD {
  FLIC_COLOR_256 = 4,
  FLIC_DELTA_FLC = 7,
  FLIC_COLOR_64 = 11,
  FLIC_DELTA_FLI = 12,
  FLIC_BLACK = 13,
  FLIC_BYTE_RUN = 15,
  FLIC_LITERAL = 16,
};

class FLIC {
 public:
  static constexpr WORD kMagicFli = 0xAF11;
  static constexpr WORD kMagicFlc = 0xAF12;
  static constexpr WORD kFrameType = 0xF1FA;
  static constexpr std::size_t kHeaderSize = 40;
  static constexpr std::size_t kPixelOffset = 1064;

  FLIC();
  ~FLIC();
  FLIC(const FLIC&) = delete;
  FLIC& operator=(const FLIC&) = delete;

  // 1 when the file was read; "Can't Open the Flic" goes to the run log when it
  // cannot be opened.
  BOOL ReadFlic(const char* path);
  // The same from an open file, read from its start.
  BOOL ReadFlicFile(CFile* file);
  void Free();

  int GetFrameCount() const { return m_wFrames; }
  int GetWidth() const { return m_wWidth; }
  int GetHeight() const { return m_wHeight; }
  // Milliseconds per frame (FLI files count seventieths of a second).
  DWORD GetSpeed() const { return m_dwSpeed; }
  BOOL IsLoaded() const { return m_bLoaded; }
  int GetFramesRead() const { return static_cast<int>(m_aFrames.size()); }

  // Decodes frame n (from 1) onto the picture and returns the picture block; null
  // for a frame below 1, and with an error box for one beyond the frames read.
  const BYTE* GetFrame(int n);
  const BYTE* GetNextFrame() { return GetFrame(m_nNextFrame); }
  // Decodes frame n into a picture; 0 when the frame does not exist.
  BOOL DrawToDib(C_DibBmp* surface, int n);

  const std::vector<BYTE>& Picture() const { return m_Picture; }
  std::size_t GetRowSize() const { return m_nRowSize; }

 private:
  struct Frame {
    DWORD size = 0;
    WORD type = 0;
    WORD chunks = 0;
    std::vector<BYTE> data;
    int index = 0;
  };

  bool Parse(CFile& file);
  bool ReadHeader(CFile& file);
  bool ReadFrame(CFile& file, int index);
  void ApplyChunk(WORD type, const BYTE* p, std::size_t n);
  void Palette(const BYTE* p, std::size_t n, int shift);
  void DeltaFli(const BYTE* p, std::size_t n);
  void DeltaFlc(const BYTE* p, std::size_t n);
  void ByteRun(const BYTE* p, std::size_t n);
  void Literal(const BYTE* p, std::size_t n);
  // Every write is clipped to the picture.
  void Put(long long x, long long y, BYTE v) {
    if (x >= 0 && y >= 0 && x < m_wWidth && y < m_wHeight)
      m_Picture[kPixelOffset + m_nTopRow - static_cast<std::size_t>(y) * m_nRowSize + static_cast<std::size_t>(x)] = v;
  }

  // Header values.
  DWORD m_dwSize = 0;
  WORD m_wMagic = 0, m_wFrames = 0, m_wWidth = 0, m_wHeight = 0, m_wDepth = 0, m_wFlags = 0;
  DWORD m_dwSpeed = 0;
  DWORD m_dwCreated = 0, m_dwCreator = 0, m_dwUpdated = 0, m_dwUpdater = 0;
  WORD m_wAspectX = 0, m_wAspectY = 0;
  DWORD m_dwFrame1 = 0, m_dwFrame2 = 0;

  std::vector<BYTE> m_Picture;
  std::size_t m_nRowSize = 0;
  std::size_t m_nTopRow = 0;  // where frame row 0 lies among the rows
  int m_nNextFrame = 1;
  std::vector<Frame> m_aFrames;
  BOOL m_bLoaded = 0;
};

// Skips leading tabs, line feeds, carriage returns, spaces, commas and "x", then
// reads at most `digits` decimal digits; 0 when there are none.
int ReadDecimal(const char* text, int digits);

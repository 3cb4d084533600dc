// CTgaData: the frame store of one TGL file, an animated picture with per-pixel
// opacity. Each frame is a list of horizontal runs of visible pixels; in the
// usual kind (100) every pixel is a 16-bit colour with an 8-bit opacity, in kind
// 200 a 32-bit blue, green, red, opacity pixel. The store reads a file whole,
// converts its colours to the display's layout, mirrors and flips frames, exports
// frames as device-independent bitmaps, builds new frames from 32-bit TGA
// pictures and writes them back out. One store may be shown by several widgets.
//
// A TGL run: x (16 bits), y (16 bits), n (32 bits), two position words, then kind
// 100: n colours and n opacities; kind 200: n four-byte pixels.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/RunFrames.h"
#include "platform/WinTypes.h"

class CFile;

enum : DWORD { TGL_KIND_565 = 100, TGL_KIND_BGRA = 200 };

class CTgaData {
 public:
  CTgaData();
  virtual ~CTgaData();
  CTgaData(const CTgaData&) = delete;
  CTgaData& operator=(const CTgaData&) = delete;

  // Header values; 0 while there is no header.
  virtual int GetFrameCount();
  virtual int GetWidth();
  virtual int GetHeight();
  virtual BOOL Is565();
  virtual int GetFrameDelay();

  // Loaders: 1 on success, the colours then in the layout asked for (1 = 5-6-5).
  BOOL LoadFile(const char* name, BOOL b565);
  // From a package file positioned at the entry's data; the file stays the package's.
  BOOL LoadFromPackage(CFile* file, BOOL b565);
  BOOL LoadFromStream(std::istream& in, BOOL b565);
  // From an open file, keeping the colour layout as stored.
  BOOL LoadFromHandle(CFile* file);

  // Writers of the file image; 0 without frames or when the write fails.
  BOOL SaveFile(const char* name);
  BOOL SaveToHandle(CFile* file);
  BOOL SaveToStream(std::ostream& out);
  BOOL SaveToFileObject(CFile& file);

  // One frame per TGA picture (32 bits, origin at the bottom left), of kind 100 or 200.
  BOOL CreateFromTgaFiles(const std::vector<std::string>& names, DWORD kind);
  // The names as zero-terminated strings ending with an empty one; the first is skipped.
  BOOL CreateFromTgaList(const char* list, DWORD kind);

  // A new bottom-up bitmap (40-byte header; 16 bits for kind 100, 32 for kind 200)
  // of the header's size with the frame drawn on the background.
  BOOL GetFrameDIB(int frame, std::vector<BYTE>& header, std::vector<BYTE>& bits, BOOL b565, COLORREF background);
  // Composites a frame onto a caller's bottom-up bitmap at (x, y); an 8-bit
  // bitmap is first replaced by one of the store's pixel size.
  BOOL DrawFrameOnDIB(int frame, std::vector<BYTE>& header, std::vector<BYTE>& bits, int x, int y);

  void MirrorX();
  void FlipY();
  void ConvertFormat(BOOL b565);
  DWORD GetPackedSize() const { return static_cast<DWORD>(m_Frames.GetPackedSize()); }

  BOOL IsLoaded() const { return m_bLoaded; }
  DWORD GetKind() const { return m_Frames.Kind(); }
  RECT GetBounds() const { return m_Frames.Bounds(); }
  const CRunFrames& Frames() const { return m_Frames; }
  // Kind 100 runs: the colours and the opacities.
  const BYTE* RunColours(DWORD run) const { return m_Frames.RunData(run); }
  const BYTE* RunAlpha(DWORD run) const { return m_Frames.RunData(run) + 2 * m_Frames.RunLength(run); }

  BYTE m_bLoaded = 0;

 private:
  BOOL Loaded(bool ok, bool convert, BOOL b565);
  bool ConvertTga(const std::string& name, int frame);

  CRunFrames m_Frames;
};

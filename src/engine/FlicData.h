// CFlicData: the FLK frame store. The frames of an animation without soft edges
// cut into horizontal runs of visible 16-bit pixels, the transparent colour left
// out. FLK files are read whole like TGL files; a FLIC file (".flc") is converted
// on the fly through the FLIC reader, and bitmaps can be converted too.
//
// An FLK run: y (16 bits), x (16 bits), n (32 bits), n 16-bit pixels and two bytes
// without meaning.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "engine/RunFrames.h"
#include "platform/WinTypes.h"

class CFile;

class CFlicData {
 public:
  CFlicData();
  virtual ~CFlicData();
  CFlicData(const CFlicData&) = delete;
  CFlicData& operator=(const CFlicData&) = delete;

  // A ".flc" name is converted from the FLIC file and stays 5-6-5; any other is read
  // whole as FLK data and converted to the layout asked for (1 = 5-6-5).
  BOOL Load(const char* name, BOOL b565);
  // From a package file positioned at the entry's data; the file stays the package's.
  BOOL LoadFromPackage(CFile* file, BOOL b565);
  BOOL LoadFromStream(std::istream& in, BOOL b565);
  BOOL LoadFromHandle(CFile* file, BOOL b565);

  BOOL SaveFile(const char* name);
  BOOL SaveToHandle(CFile* file);
  BOOL SaveToStream(std::ostream& out);
  BOOL SaveToFileObject(CFile& file);

  // One frame per FLIC frame; with bKey the pixels of the key colour (the first
  // pixel, or with bKeyTop the top-left one) are transparent.
  BOOL CreateFromFlic(const char* name, BOOL bKey, BOOL bKeyTop);
  // BMP files named as zero-terminated strings ending with an empty one (at most
  // 100 names); a file that cannot be read fails the whole.
  BOOL CreateFromBitmapFiles(const char* list, BOOL bKey, BOOL bKeyTop);
  // One frame from 24-bit bottom-up rows in memory.
  BOOL CreateFromBitmap(const BYTE* bits, int width, int height, BOOL bKey, BOOL bKeyTop);
  // Cuts an 8, 24 or 32-bit bitmap (header and palette, then rows) into frame `frame`
  // of a store being built.
  BOOL AddDibFrame(const BYTE* info, std::size_t infoSize, const BYTE* bits, std::size_t bitsSize, int frame,
                   BOOL bKey, BOOL bKeyTop);

  // A new bottom-up 16-bit bitmap of the header's size with the frame's runs copied
  // onto the background.
  BOOL GetFrameDIB(int frame, std::vector<BYTE>& header, std::vector<BYTE>& bits, BOOL b565, COLORREF background);

  void ConvertFormat(BOOL b565) { m_Frames.ConvertLayout(b565); }
  void MirrorX();
  void FlipY() { m_Frames.FlipY(); }
  DWORD GetPackedSize() const { return static_cast<DWORD>(m_Frames.GetPackedSize()); }

  int GetFrameCount() const { return m_Frames.FrameCount(); }
  int GetWidth() const { return m_Frames.Width(); }
  int GetHeight() const { return m_Frames.Height(); }
  int GetFrameDelay() const { return static_cast<int>(m_Frames.Delay()); }
  BOOL Is565() const { return m_Frames.Is565() ? 1 : 0; }
  RECT GetBounds() const { return m_Frames.Bounds(); }
  BOOL IsLoaded() const { return m_bLoaded; }
  const CRunFrames& Frames() const { return m_Frames; }
  const BYTE* RunPixels(DWORD run) const { return m_Frames.RunData(run); }

  BYTE m_bLoaded = 0;

 private:
  BOOL Loaded(bool ok, BOOL b565);
  BOOL Finish();

  CRunFrames m_Frames;
};

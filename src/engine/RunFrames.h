// The frame files made of horizontal runs of visible pixels (TGL and FLK): a
// 56-byte header, every run of every frame, a run table per frame and, at the end,
// the frame table. CRunFrames keeps one file image in a block and the checked
// offsets of each frame's runs; it builds new images from runs added frame by
// frame, and reads and writes them. The two formats differ only in their magic and
// the shape of a run, which RunFileFormat describes.
//
// Every offset, count and size in an image is checked once when it is taken:
// tables and runs lie between the header and the frame table, runs share no
// bytes, every run holds at least one pixel and lies inside the header's width
// and height. An image that fails any check is refused whole.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "platform/WinTypes.h"

class CFile;

struct RunFileFormat {
  DWORD magic;        // the first four bytes as one little-endian word
  DWORD defaultKind;  // the kind a new header carries
  int xAt, yAt;       // offsets of the signed 16-bit column and row in a run
  int dataAt;         // offset of the pixels in a run
  // Bytes a run of n pixels takes in an image of this kind.
  std::uint64_t (*RunBytes)(DWORD kind, std::uint64_t n);
  // Bytes a run counts for GetPackedSize (0 for a kind the format does not pack).
  std::uint64_t (*PackedRunBytes)(DWORD kind, std::uint64_t n);
};

// Header fields (byte offsets).
enum : int {
  RUNFILE_MAGIC = 0,
  RUNFILE_KIND = 4,
  RUNFILE_SIZE = 8,
  RUNFILE_WIDTH = 12,
  RUNFILE_HEIGHT = 16,
  RUNFILE_FRAMES = 20,
  RUNFILE_DELAY = 24,
  RUNFILE_LAYOUT = 28,
  RUNFILE_RESERVED = 32,
  RUNFILE_BOUNDS = 36,
  RUNFILE_HEADER_SIZE = 56,
};

class CRunFrames {
 public:
  explicit CRunFrames(const RunFileFormat& format) : m_Format(format) {}

  // ---- the header (every field 0 without one)
  bool HasHeader() const { return m_Block.size() >= RUNFILE_HEADER_SIZE; }
  DWORD Field(int at) const;
  void SetField(int at, DWORD value);
  DWORD Kind() const { return Field(RUNFILE_KIND); }
  int Width() const { return static_cast<int>(Field(RUNFILE_WIDTH)); }
  int Height() const { return static_cast<int>(Field(RUNFILE_HEIGHT)); }
  int FrameCount() const { return static_cast<int>(Field(RUNFILE_FRAMES)); }
  DWORD Delay() const { return Field(RUNFILE_DELAY); }
  bool Is565() const { return Field(RUNFILE_LAYOUT) != 0; }
  RECT Bounds() const;
  void SetBounds(const RECT& rc);

  // ---- the packed image
  bool IsLoaded() const { return HasHeader() && !m_bBuilding; }
  void Free();
  // Takes a whole file image; false (and nothing kept) when any check fails.
  bool TakeImage(std::vector<BYTE>&& image);
  // A disk file read whole; a name of four characters or fewer is refused.
  bool ReadFile(const char* name);
  // The 56-byte header, then the rest of the size it states, from the current
  // position of a file (a package positioned at an entry) or a stream.
  bool ReadFrom(CFile* file);
  bool ReadFrom(std::istream& in);
  // The image of the header's size; false without one. A file is replaced whole.
  bool WriteFile(const char* name) const;
  bool WriteTo(CFile* file) const;
  bool WriteTo(std::ostream& out) const;
  const std::vector<BYTE>& Image() const { return m_Block; }

  // ---- runs of a loaded image (offsets into the image)
  bool HasFrame(int frame) const { return frame >= 0 && frame < static_cast<int>(m_aFrameRuns.size()); }
  const std::vector<DWORD>& Runs(int frame) const { return m_aFrameRuns[static_cast<std::size_t>(frame)]; }
  int RunX(DWORD run) const { return Signed16(run + m_Format.xAt); }
  int RunY(DWORD run) const { return Signed16(run + m_Format.yAt); }
  int RunLength(DWORD run) const { return static_cast<int>(Get32(run + 4)); }
  void SetRunX(DWORD run, int x) { Put16(run + m_Format.xAt, static_cast<WORD>(x)); }
  void SetRunY(DWORD run, int y) { Put16(run + m_Format.yAt, static_cast<WORD>(y)); }
  BYTE* RunData(DWORD run) { return m_Block.data() + run + m_Format.dataAt; }
  const BYTE* RunData(DWORD run) const { return m_Block.data() + run + m_Format.dataAt; }
  // Calls f(run) for every run of every frame, in table order.
  template <class F>
  void ForEachRun(F f) {
    for (const auto& runs : m_aFrameRuns)
      for (DWORD run : runs) f(run);
  }

  // ---- changes in place (nothing without a loaded image)
  // Every run's column becomes width - n - x and reverse(pixels, n, kind) turns its
  // pixels around; the bounds follow.
  void MirrorX(void (*reverse)(BYTE* data, int n, DWORD kind));
  // Every run's row becomes height - 1 - y; the order of the runs stays.
  void FlipY();
  // The n 16-bit colours at the start of each run's data change to the layout
  // asked for; nothing when the header already names it.
  void ConvertLayout(BOOL b565);

  // ---- bitmaps
  // A new bottom-up 16-bit bitmap of the header's size, cleared for a background
  // of 0, else filled with the background in the image's layout.
  void NewDib16(std::vector<BYTE>& header, std::vector<BYTE>& bits, COLORREF background) const;

  // ---- building: a default header with count frames, runs added frame by frame
  void BeginBuild(DWORD kind, int frameCount);
  bool IsBuilding() const { return m_bBuilding; }
  // Gives the frame a run table (empty until runs are added).
  void StartFrame(int frame);
  // A new run of n pixels (zeroed) at (x, y) of the frame; widens the bounds.
  // Returns its pixel bytes; null for a frame outside the build.
  BYTE* AddRun(int frame, int x, int y, DWORD n);
  // Packs what was built into one image and takes it; false when a frame has no
  // run table or the image cannot be taken.
  bool FinishBuild();

  // 56 + 4 per frame + per frame 4 + 4 per run + its runs' bytes; 0 when a frame
  // being built has no run table.
  std::uint64_t GetPackedSize() const;

 private:
  struct BuiltFrame {
    bool hasTable = false;
    std::vector<std::vector<BYTE>> runs;
  };

  DWORD Get32(std::size_t at) const;
  int Signed16(std::size_t at) const;
  void Put16(std::size_t at, WORD v);
  bool CheckFrames();
  bool RunsApart() const;

  const RunFileFormat& m_Format;
  std::vector<BYTE> m_Block;  // the header alone while building
  std::vector<std::vector<DWORD>> m_aFrameRuns;
  bool m_bBuilding = false;
  std::vector<BuiltFrame> m_aBuilt;
};

// Row r (0 at the top) of a bottom-up 16-bit bitmap.
inline WORD* Dib16Row(BYTE* bits, std::size_t stride, int height, int r) {
  return reinterpret_cast<WORD*>(bits + stride * static_cast<std::size_t>(height - 1 - r));
}
// Turns every pixel of a 16-bit bitmap into the other layout.
void ConvertDib16(BYTE* bits, std::size_t stride, int width, int height, bool to565);

// The default header of a new store: magic, kind, delay 100, 5-6-5, reserved 1
// and empty bounds (0x7FFFFF, 0x7FFFFF, 0, 0).
std::vector<BYTE> DefaultRunFileHeader(DWORD magic, DWORD kind);

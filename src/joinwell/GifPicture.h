// CGifPicture: the face picture of the personal-data page. It loads a picture file
// into memory, splits an animated GIF (GIF87a or GIF89a) into its frames, decodes
// each with our own GIF decoder (any other data is taken as a BMP picture and shown
// still, as is a GIF of one frame), draws into a surface of the picture's size and
// animates the frames by their delays and disposal methods as the frame time
// passes. When drawn, every pixel of its key colour shows the background colour,
// so that the faces' pure-green areas take the dialog's colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"

class CGifPicture : public C_DXBitmap {
 public:
  // One frame as its own picture: its pixels (0xAARRGGBB, alpha 0 where the
  // frame is transparent) and where it goes.
  struct Frame {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    int left = 0, top = 0;
    DWORD delay = 0xFFFFFFFFu;  // hundredths of a second; all bits set when none was given
    int disposal = 0;           // 0 to 7
  };

  // The most a picture may take once decoded, in 32-bit pixels (16 Mi, 64 MiB): its
  // surface and, for an animated GIF, every frame's pixels and its copy as a GIF of
  // its own. Faces are small; a file that claims more is refused with a run-log line.
  static constexpr std::int64_t kMaxPixels = std::int64_t{16} << 20;

  CGifPicture();
  ~CGifPicture() override;

  // Reads the whole file and loads it; false (the previous picture kept, still
  // animating) when the file cannot be read.
  BOOL LoadFile(const std::string& path);
  // Clears the control, then decodes; true when a picture or at least one frame
  // is ready and the surface was made.
  BOOL LoadData(const BYTE* data, std::size_t size);
  // Starts showing what was loaded: an animated GIF starts animating (unless it
  // already does); a still picture is drawn. True only after drawing a still one.
  BOOL Show();
  using C_DXBitmap::Show;
  void StopAnimation();
  void Clear();
  void SetKeyColour(COLORREF colour);

  void Update(int* pElapsedMs) override;

  // State, for the page and the tests.
  bool IsGif() const { return m_bGif; }
  bool IsAnimating() const { return m_bAnimating; }
  bool SurfaceReady() const { return m_bSurfaceReady; }
  int PictureWidth() const { return m_nPicWidth; }
  int PictureHeight() const { return m_nPicHeight; }
  const std::vector<Frame>& Frames() const { return m_aFrames; }
  int CurrentFrame() const { return m_nFrame; }
  COLORREF BackgroundColour() const { return m_crBack; }
  // The part of the picture kept under the frame of disposal 3 that shows, to be
  // put back when it goes; empty when none is kept.
  const RECT& SavedArea() const { return m_rcSaved; }
  // The colour the control shows at (x, y) of the picture: the surface's pixel,
  // the background colour where it is the key colour.
  COLORREF ShownPixel(int x, int y) const;

  // The scan of a GIF's blocks: the frames of the data from `start` on, each as a
  // GIF of its own (header, screen descriptor, global colour table, the frame's
  // blocks and a trailer) with its record (pixels not yet decoded).
  struct ExtractedFrame {
    std::vector<BYTE> gif;
    Frame record;
  };
  static std::vector<ExtractedFrame> SplitGif(const BYTE* data, std::size_t size);
  // Decodes the first image of a GIF into a frame of its part on the GIF's logical
  // screen (left and top are the image's; width and height those of the part, 0
  // when none of it is on the screen); false when there is no image or its size is
  // refused.
  static bool DecodeGifImage(const BYTE* data, std::size_t size, Frame& out);

 private:
  bool LoadStill(const BYTE* data, std::size_t size);
  bool MakeSurface(int width, int height);
  void RenderFrame(const Frame& f);
  void DisposeFrame(const Frame& f);
  void StartFrame();
  void SaveUnder(const Frame& f);
  void FillCanvas(const RECT& rc, std::uint32_t colour);
  void Publish(const RECT& rc);
  static std::uint64_t WaitOf(const Frame& f);

  bool m_bGif = false;
  bool m_bSurfaceReady = false;
  bool m_bAnimating = false;
  int m_nPicWidth = 0, m_nPicHeight = 0;
  Frame m_Still;  // a still picture: the whole picture
  bool m_bHasStill = false;
  std::vector<Frame> m_aFrames;
  std::vector<std::uint32_t> m_aCanvas;  // the surface, 0x00RRGGBB
  std::vector<std::uint32_t> m_aSaved;   // under a frame of disposal 3 while it shows
  RECT m_rcSaved{};                       // where m_aSaved belongs on the picture
  int m_nFrame = 0;
  std::uint64_t m_nWaitLeft = 0;
  COLORREF m_crBack = RGB(255, 255, 255);
  COLORREF m_crKey = 0;
  bool m_bKey = false;
};

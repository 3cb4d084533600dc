// C_ImageList: the common base of every animation window (TGL frames, FLK and
// FLIC frames, the directly decoded FLIC window). It owns what they share: the
// frame range, the current frame, the play state and flags, the loop count, the
// frame delay, the clipping of the shown part against an area, and the frame
// report to the owner. It draws nothing; the subclasses supply the frame count
// and size, the opaque bounding rectangle, the hit test and the drawing.
#pragma once

#include <string>

#include "engine/BaseWnd.h"
#include "engine/Callback.h"

// Play states.
enum : int { IMAGELIST_NEW = 0, IMAGELIST_STOPPED = 1, IMAGELIST_PAUSED = 2, IMAGELIST_PLAYING = 4 };

// Play flags; 0x100 and up are drawing options of the subclasses.
constexpr int IMAGELIST_LOOP = 0x1;
constexpr int IMAGELIST_REVERSE = 0x2;
constexpr int IMAGELIST_REPORT = 0x10;

class C_ImageList : public C_BaseWnd {
 public:
  // Called with (this window, frame offset, frame count) in place of the 1168 report.
  using FrameCallback = function_3param_interface<C_ImageList*, int, int, void>;

  C_ImageList();
  ~C_ImageList() override;

  void SetArea(const RECT* area) override;
  BOOL SetSrcRect(const RECT* source, BOOL bInvalidate, BOOL bAbsolute) override;
  BOOL MoveTo(int x, int y, BOOL bInvalidate) override;
  void Update(int* pElapsedMs) override;

  virtual int Play();
  virtual void Pause();
  virtual void Stop();
  virtual int GetFrameCount();
  virtual unsigned SetFrameDelay(unsigned ms);
  virtual void SetPlayFlags(int flags);
  virtual int AndFlags(int mask);
  virtual int OrFlags(int bits);
  virtual int GetPlayFlags();
  virtual void SetFrameRange(int first, int last);
  virtual BOOL GetFrameRange(int* pFirst, int* pLast);
  virtual void SetFrame(int frame);
  virtual int HitTest(int x, int y, int frame);
  virtual int GetFrameWidth();
  virtual int GetFrameHeight();
  virtual BOOL GetFrameRect(RECT* rc);
  virtual void RecalcRect();
  virtual void NotifyFrame(BOOL bAtEnd);

  // The frame callback; owned unless told otherwise.
  void SetFrameCallback(FrameCallback* callback, bool bOwned = true) { m_pFrameCallback.reset(callback, bOwned); }
  void SetLoopCount(int count) { m_nLoopCount = count; }
  int GetLoopCount() const { return m_nLoopCount; }
  int GetLoopsLeft() const { return m_nLoopsLeft; }
  int GetPlayState() const { return m_nPlayState; }
  int GetCurrentFrame() const { return m_nCurFrame; }
  int GetMiddleFrame() const { return m_nMiddleFrame; }
  unsigned GetFrameDelay() const { return m_nFrameDelay; }
  const std::string& GetFileName() const { return m_strFile; }
  const RECT& GetArea() const { return m_rcArea; }
  const RECT& GetSourceRect() const { return m_rcSrc; }
  const RECT& GetVisibleRect() const { return m_rcVisible; }
  POINT GetDrawPos() const { return POINT{m_nDrawX, m_nDrawY}; }
  void SetBlend(BYTE level, int value) {
    m_bBlend = level;
    m_nBlendValue = value;
  }

  owning_ptr<FrameCallback> m_pFrameCallback;
  int m_nFirstFrame = 0;
  int m_nLastFrame = 0;
  int m_nMiddleFrame = 0;
  int m_nCurFrame = 0;
  int m_nPlayState = IMAGELIST_NEW;
  int m_nPlayFlags = IMAGELIST_LOOP;
  int m_nLoopCount = -1;
  int m_nLoopsLeft = 0;
  BYTE m_bAbsoluteSrc = 0;
  std::string m_strFile;
  unsigned m_nElapsed = 0;
  unsigned m_nFrameDelay = 0;
  int m_nDrawX = 0, m_nDrawY = 0;
  RECT m_rcArea{};
  RECT m_rcSrc{};
  RECT m_rcVisible{};
  BYTE m_bBlend = 0;
  int m_nBlendValue = 0;
  // The frames were mirrored left to right when they were loaded.
  int m_bMirrored = 0;

 protected:
  // After frames are loaded or attached: the delay, the source and visible
  // rectangles and the window size become the frames', the range all frames,
  // the current frame the first; then the rectangles are placed, before the
  // caller publishes the loaded flag.
  void SetUpFrames(unsigned delay, int count, int width, int height);
  // The draw position, the visible rectangle and the window rectangle from the
  // position, the source rectangle and the area; RecalcRect does it for a loaded list.
  void PlaceRects();
  // Copies the sequencing settings of another list (its frame callback passes here).
  void TakeSettings(C_ImageList& other);

 private:
  // A play without loaded frames stops and reports its end.
  void EndUnloaded();
  // Marks the picture for redrawing when any of it lies in its area.
  void InvalidateShownPart();
  bool m_bToldUnloaded = false;  // the run log has told such an end since the last frames came
};

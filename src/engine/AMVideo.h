// C_AMVideo: plays a video file into a sample surface of the video's size; the
// caller draws the sample to the screen each pass of its own loop, stretched to the
// whole screen (show mode 0), into a centred 640 by 480 rectangle (1) or at its
// natural size at a position (2). The video's sound plays through the sound device.
// Stream times are in 100-ns units.
#pragma once

#include <memory>

#include "platform/Presenter.h"
#include "platform/Surface.h"
#include "platform/VideoStream.h"
#include "platform/WinTypes.h"

class CDirectDraw;

class C_AMVideo {
 public:
  C_AMVideo();
  virtual ~C_AMVideo();
  C_AMVideo(const C_AMVideo&) = delete;
  C_AMVideo& operator=(const C_AMVideo&) = delete;

  // The display's device, its screen (the primary) and its back buffer.
  void SetDirectDraw(CDirectDraw* dd, plat::Presenter* primary, LPDIRECTDRAWSURFACE7 back);
  void Open(const char* file, int showMode, BOOL bPlay);
  void Play();
  void Pause();
  void Stop();
  void Seek(plat::StreamTime t);
  plat::StreamTime GetPosition();
  plat::StreamTime GetDuration() const { return m_llDuration; }
  plat::StreamTime GetFrameTime() const { return m_llFrameTime; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  void SetShowMode(int mode);
  void SetPosition(int x, int y);

  virtual void Update(int* pElapsedMs);
  virtual HRESULT Draw();
  // The sample onto a surface, or onto the screen itself; TRUE once drawn.
  virtual BOOL DrawTo(LPDIRECTDRAWSURFACE7 dst);
  BOOL DrawTo(plat::Presenter* screen);

  // Polls the input and updates the sample: TRUE while that works and the left
  // button is not held (or while not playing).
  BOOL UpdateFrame();
  // Updates the sample and copies it into dst at the destination's top left.
  BOOL CopyFrameTo(DDSURFACEDESC2* dst);
  // The first frame (the position is kept), with the sample rectangle in out.
  LPDIRECTDRAWSURFACE7 GetSurface7(RECT* out);
  void Close();

  BOOL IsOpen() const { return m_bOpen; }
  BOOL IsPlaying() const { return m_bPlaying; }
  const RECT& GetDestRect() const { return m_rcDest; }
  int GetShowMode() const { return m_nShowMode; }

 private:
  BOOL UpdateSample();

  int m_nShowMode = 0;
  int m_nX = 0, m_nY = 0;
  std::unique_ptr<plat::VideoStream> m_pStream;
  std::unique_ptr<plat::Surface> m_pSampleSurface;
  RECT m_rcSample{};
  RECT m_rcDest{};
  plat::StreamTime m_llPos = 0;
  plat::StreamTime m_llDuration = 0;
  plat::StreamTime m_llFrameTime = 0;
  plat::Presenter* m_pDDSPrimary = nullptr;
  LPDIRECTDRAWSURFACE7 m_pDDSBack = nullptr;
  CDirectDraw* m_pDD = nullptr;
  BOOL m_bPlaying = FALSE;
  BOOL m_bOpen = FALSE;
  int m_nWidth = 0, m_nHeight = 0;
};

/*
 * Drives a video stream that decodes into one sample surface, which the draw methods then stretch
 * into the destination rectangle. SetDirectDraw comes before Open, since the sample takes its
 * pixel format from the back buffer. In a running loop Update fetches the current frame and marks
 * the rectangle dirty, and Draw puts it on the back buffer. The saved position m_llPos links
 * Pause, Stop and Seek to the next Play. A sample update that fails while playing counts as the
 * end of the video.
 */
#include "engine/AMVideo.h"

#include <algorithm>
#include <cstring>

#include "engine/BaseInput.h"
#include "engine/DXSound.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "platform/System.h"

C_AMVideo::C_AMVideo() = default;

C_AMVideo::~C_AMVideo() {
  Close();
  // The display objects belong to the caller and are only forgotten here, not released.
  m_pDD = nullptr;
  m_pDDSPrimary = nullptr;
  m_pDDSBack = nullptr;
}

void C_AMVideo::SetDirectDraw(CDirectDraw* dd, plat::Presenter* primary, LPDIRECTDRAWSURFACE7 back) {
  m_pDD = dd;
  m_pDDSPrimary = primary;
  m_pDDSBack = back;
}

void C_AMVideo::Open(const char* file, int showMode, BOOL bPlay) {
  m_llPos = 0;
  m_bOpen = TRUE;
  Close();
  m_pStream = plat::VideoStream::Open(file, g_DXSound.GetInterface());
  if (!m_pStream) {
    OutputDebugStringA("pAMStream->OpenFile( wszFileName, 0 ) error!\n");
    m_bOpen = FALSE;
    return;
  }
  m_llDuration = m_pStream->Duration();
  m_llFrameTime = m_pStream->FrameTime();
  m_nWidth = m_pStream->Width();
  m_nHeight = m_pStream->Height();
  // Without a back buffer the sample falls back to 5-6-5.
  const plat::PixelFormat format = m_pDDSBack ? m_pDDSBack->Format() : plat::PixelFormat::Rgb565();
  m_pSampleSurface = std::make_unique<plat::Surface>(m_nWidth, m_nHeight, format);
  // A stream without a positive frame time, or a size no surface can be made for, counts as a
  // failed open.
  if (m_llFrameTime <= 0 || !m_pSampleSurface->Valid()) {
    Close();
    m_bOpen = FALSE;
    return;
  }
  m_bOpen = TRUE;
  // Set before SetShowMode, because mode 1 replaces it with a 640 by 480 rectangle.
  m_rcSample = RECT{0, 0, m_nWidth, m_nHeight};
  SetShowMode(showMode);
  if (bPlay) Play();
  // The first frame is ready in the sample from the start.
  m_pStream->Seek(0);
  UpdateSample();
  m_pStream->Seek(m_llPos);
}

BOOL C_AMVideo::UpdateSample() { return m_pStream && m_pSampleSurface && m_pStream->Update(*m_pSampleSurface); }

// Starts from the saved position: where Pause left it, where Seek put it, or 0 after Stop. A call
// while already playing changes nothing.
void C_AMVideo::Play() {
  if (!m_bOpen || m_bPlaying) return;
  m_bPlaying = TRUE;
  m_pStream->Seek(m_llPos);
  m_pStream->Run();
}

void C_AMVideo::Pause() {
  if (!m_bOpen) return;
  m_pStream->Stop();
  // Read after the stream has stopped, so it cannot run on past the saved value.
  m_llPos = m_pStream->Position();
  m_bPlaying = FALSE;
}

// Only the saved position is rewound; the stream itself moves at the next Play. The sample keeps
// its last frame, so Draw goes on showing it.
void C_AMVideo::Stop() {
  if (!m_bOpen) return;
  m_pStream->Stop();
  m_bPlaying = FALSE;
  m_llPos = 0;
}

void C_AMVideo::Seek(plat::StreamTime t) {
  if (!m_bOpen) return;
  m_llPos = t;
  m_pStream->Seek(t);
  // If no frame can be had at t, Stop also sets the saved position back to 0.
  if (!UpdateSample()) Stop();
  AddDirtyRect(&m_rcDest);
}

plat::StreamTime C_AMVideo::GetPosition() {
  if (!m_bOpen) return 0;
  m_llPos = m_pStream->Position();
  return m_llPos;
}

void C_AMVideo::SetShowMode(int mode) {
  m_nShowMode = mode;
  SetPosition(m_nX, m_nY);
}

// The position is stored in every mode but used only outside modes 0 and 1, so a later
// SetShowMode(2) finds it. In mode 1 an 800 by 600 screen gives left 80 and top 60, so the
// rectangle runs to 720, 540.
void C_AMVideo::SetPosition(int x, int y) {
  m_nX = x;
  m_nY = y;
  if (m_nShowMode == 0) {
    m_rcDest = g_rcScreen;
  } else if (m_nShowMode == 1) {
    const int left = (g_rcScreen.right - g_rcScreen.left - 640) / 2 + g_rcScreen.left;
    const int top = (g_rcScreen.bottom - g_rcScreen.top - 480) / 2 + g_rcScreen.top;
    m_rcDest = RECT{left, top, left + 640, top + 480};
    m_rcSample = RECT{0, 0, 640, 480};
  } else {
    m_rcDest = RECT{x, y, x + m_nWidth, y + m_nHeight};
  }
}

void C_AMVideo::Update(int*) {
  if (!m_bOpen || !m_bPlaying) return;
  if (!UpdateSample()) Stop();
  AddDirtyRect(&m_rcDest);
}

// Having nothing to draw returns 0, the same value as DD_OK, so callers do not see it as an error.
HRESULT C_AMVideo::Draw() {
  if (!m_bOpen || !m_pDDSBack) return 0;
  plat::StretchBlit(*m_pDDSBack, m_rcDest, *m_pSampleSurface, m_pSampleSurface->Bounds());
  return DD_OK;
}

BOOL C_AMVideo::DrawTo(LPDIRECTDRAWSURFACE7 dst) {
  if (!m_bOpen || !dst) return FALSE;
  plat::StretchBlit(*dst, m_rcDest, *m_pSampleSurface, m_pSampleSurface->Bounds());
  return TRUE;
}

BOOL C_AMVideo::DrawTo(plat::Presenter* screen) {
  if (!m_bOpen || !screen) return FALSE;
  screen->Present(*m_pSampleSurface, m_rcDest, m_pSampleSurface->Bounds());
  return TRUE;
}

BOOL C_AMVideo::UpdateFrame() {
  if (g_pInput) g_pInput->Poll();
  if (!m_bPlaying) return TRUE;
  const BOOL held = g_pInput && g_pInput->IsLButtonDown();
  // The sample is updated before the button counts, so a held button still gets the newest frame
  // before the video stops.
  if (UpdateSample() && !held) return TRUE;
  Stop();
  return FALSE;
}

BOOL C_AMVideo::CopyFrameTo(DDSURFACEDESC2* dst) {
  if (!m_bOpen || !dst || !dst->lpSurface) return FALSE;
  if (!UpdateSample()) {
    if (m_bPlaying) Stop();
    return FALSE;
  }
  // Only what fits in the destination is copied.
  const int x = m_rcDest.left, y = m_rcDest.top;
  // A 640 wide video at x = 300 in an 800 wide destination copies 500 pixels a row. A negative
  // position or no overlap copies nothing and still returns TRUE.
  const int w = std::min(m_nWidth, (int)dst->dwWidth - x), h = std::min(m_nHeight, (int)dst->dwHeight - y);
  if (x < 0 || y < 0 || w <= 0 || h <= 0) return TRUE;
  // Rows are copied as raw 16-bit pixels without scaling or conversion, so the destination must
  // have the sample's pixel layout.
  for (int row = 0; row < h; ++row)
    std::memcpy(DescRow(*dst, y + row) + x, m_pSampleSurface->Row(row), (std::size_t)w * 2);
  return TRUE;
}

// The surface stays owned by this object: it is gone after Close or the next Open, and the next
// sample update overwrites the first frame in it.
LPDIRECTDRAWSURFACE7 C_AMVideo::GetSurface7(RECT* out) {
  if (!m_bOpen) return nullptr;
  m_pStream->Seek(0);
  UpdateSample();
  m_pStream->Seek(m_llPos);
  if (out) *out = m_rcSample;
  return m_pSampleSurface.get();
}

void C_AMVideo::Close() {
  if (m_pStream) m_pStream->Stop();
  m_bPlaying = FALSE;
  m_pSampleSurface.reset();
  m_pStream.reset();
}

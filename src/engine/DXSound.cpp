/*
 * Plays sounds through one device that the buffers share by pointer. A short sound is decoded
 * whole into a static buffer when it is loaded; a long one runs through a ring of segments, which
 * FillRegion refills from the reader when OnNotify is told of a segment event. Init comes first,
 * then a loader, then Play; a buffer that is not ready ignores Play, Stop and Pause. Update drives
 * the fades and finds the end of static sounds, while RunNotifyLoop serves streams. Some locked
 * methods call others that take the same lock, so it has to be recursive.
 */
#include "engine/DXSound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/BaseWnd.h"
#include "engine/RunLog.h"

C_DXSound g_DXSound;

C_DXSound::C_DXSound() = default;

C_DXSound::~C_DXSound() { Release(); }

HRESULT C_DXSound::Create(HWND) {
  m_bReady = 0;
  HRESULT hr = DS_OK;
  m_pDS = plat::OpenSoundDevice(&hr);
  if (!m_pDS) return FAILED(hr) ? hr : DSERR_NODRIVER;
  m_bReady = 1;
  return DS_OK;
}

void C_DXSound::Release() {
  m_bReady = 0;
  m_pDS.reset();
}

// One step of v is worth one decibel: 50 gives 50 * 100 - 10000 = -5000. The extra 1 keeps zero
// just above DirectSound's minimum of -10000.
LONG SoundVolumeToDb(int v) {
  if (v > 100) v = 100;
  return v * 100 + (v == 0 ? 1 : 0) - 10000;
}

// ---------------------------------------------------------------------------

C_DXSoundBuffer::C_DXSoundBuffer() = default;

C_DXSoundBuffer::~C_DXSoundBuffer() {
  std::lock_guard lock(m_Lock);
  m_Reader.Close();
  m_pBuffer.reset();
}

BOOL C_DXSoundBuffer::Init(int id, C_DXSound* pDevice, C_BaseWnd* pNotifyWnd) {
  std::lock_guard lock(m_Lock);
  m_nID = id;
  m_pDevice = pDevice;
  m_pNotifyWnd = pNotifyWnd;
  return pDevice != nullptr;
}

void C_DXSoundBuffer::ResetCounters() {
  m_nBufferSize = m_nSegmentSize = m_nWriteOffset = 0;
  m_nBytesPlayed = m_nLastPlayCursor = 0;
  m_bEndReached = 0;
  m_bLoop = 0;
  m_dwSoundBytes = 0;
  std::fill(std::begin(m_aNotify), std::end(m_aNotify), DSBPOSITIONNOTIFY{});
}

HRESULT C_DXSoundBuffer::OpenReader(const char* name) {
  m_Reader.Close();
  return m_Reader.Open(name);
}

// A nonzero flag or a missing device gives 1, which FAILED does not count as an error, so callers
// must compare with DS_OK. Past those checks the old sound is gone, even if the new file cannot be
// opened.
HRESULT C_DXSoundBuffer::LoadSound(const char* name, int flag) {
  if (flag != 0) return 1;
  std::lock_guard lock(m_Lock);
  if (!m_pDevice) return 1;
  ResetCounters();
  m_bReady = 0;
  m_pBuffer.reset();
  m_bStreaming = 0;
  HRESULT hr = OpenReader(name);
  if (FAILED(hr)) {
    WriteRunLog("Load sound file::", FALSE);
    WriteRunLog(name ? name : "", FALSE);
    WriteRunLog("--- return failse", TRUE);
    return hr;
  }
  plat::SoundDevice* ds = m_pDevice->GetInterface();
  if (!ds) return DSERR_ALLOCATED;
  hr = ds->CreateBuffer(*m_Reader.GetFormat(), m_Reader.GetSize(), DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME, &m_pBuffer);
  if (SUCCEEDED(hr)) hr = FillWhole();
  if (FAILED(hr)) {
    m_Reader.Close();
    m_pBuffer.reset();
    return hr;
  }
  m_nBufferSize = (int)m_pBuffer->Size();
  m_bReady = 1;
  return DS_OK;
}

// The events are kept as plain pointers and never deleted here, so they must outlive their use.
// m_bReady is set last: after a failure in between, Play ignores the stream.
HRESULT C_DXSoundBuffer::LoadStreamBuffer(const char* name, plat::Event* pSegmentEvent, plat::Event* pStopEvent) {
  std::lock_guard lock(m_Lock);
  if (!m_pDevice || !pSegmentEvent || !pStopEvent) return 1;
  if (m_pBuffer) m_pBuffer->Stop();
  ResetCounters();
  m_bReady = 0;
  m_pBuffer.reset();
  m_bStreaming = 1;
  m_hEvents[0] = pSegmentEvent;
  m_hEvents[1] = pStopEvent;
  HRESULT hr = OpenReader(name);
  if (FAILED(hr)) return hr;
  plat::SoundDevice* ds = m_pDevice->GetInterface();
  if (!ds) return DSERR_ALLOCATED;
  const WAVEFORMATEX& wfx = *m_Reader.GetFormat();
  // The arithmetic below needs a format the device can play.
  if (!plat::IsMixablePcm(wfx)) return DSERR_BADFORMAT;
  // For 44100 Hz, 16-bit stereo (block align 4) this is 529200 >> 4 = 33075, cut to 33072 so that
  // a segment ends on a whole sample frame.
  int s = (int)((wfx.nBlockAlign * wfx.nSamplesPerSec * 3) >> 4);  // three sixteenths of a second
  s -= s % wfx.nBlockAlign;
  m_nSegmentSize = s;
  m_nBufferSize = kSegments * s;
  hr = ds->CreateBuffer(wfx, (DWORD)m_nBufferSize,
                        DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2,
                        &m_pBuffer);
  if (FAILED(hr)) return hr;
  // Each offset is the last byte of its segment, so the event comes when that segment may be
  // overwritten. With s = 33072 they are 33071, 66143 and so on up to 529151.
  for (int i = 0; i < kSegments; ++i) {
    m_aNotify[i].dwOffset = (DWORD)((i + 1) * s - 1);
    m_aNotify[i].hEventNotify = pSegmentEvent;
  }
  m_aNotify[kSegments].dwOffset = DSBPN_OFFSETSTOP;
  m_aNotify[kSegments].hEventNotify = pStopEvent;
  hr = m_pBuffer->SetNotificationPositions(kSegments + 1, m_aNotify);
  if (FAILED(hr)) return hr;
  m_bReady = 1;
  return DS_OK;
}

// A short read counts as the end of the file: a looping sound rewinds and reads on, another gets
// silence for the rest. With n = 1000, 300 bytes left and a looping file of 500, the reads give
// 300, 500 and 200. If a sound that does not loop ends exactly with the region, m_bEndReached is
// set only by the next call, whose read gives nothing.
HRESULT C_DXSoundBuffer::FillRegion(BYTE* p, DWORD n) {
  const BYTE silence = m_Reader.GetFormat()->wBitsPerSample == 8 ? 128 : 0;
  DWORD filled = 0;
  bool rewound = false;
  while (!m_bEndReached && filled < n) {
    UINT got = 0;
    const HRESULT hr = m_Reader.Read(n - filled, p + filled, &got);
    if (FAILED(hr)) return hr;
    filled += got;
    m_dwSoundBytes += got;
    if (filled >= n) break;
    // A looping sound starts again; one that gives nothing even from its start ends.
    if (m_bLoop && !(rewound && got == 0)) {
      if (FAILED(m_Reader.Reset())) return E_FAIL;
      rewound = true;
      continue;
    }
    m_bEndReached = 1;
  }
  if (filled < n) std::memset(p + filled, silence, n - filled);
  return DS_OK;
}

HRESULT C_DXSoundBuffer::FillWhole() {
  void* p1 = nullptr;
  DWORD n1 = 0;
  HRESULT hr = m_pBuffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  if (FAILED(hr)) return hr;
  hr = FillRegion(static_cast<BYTE*>(p1), n1);
  m_pBuffer->Unlock(p1, n1, nullptr, 0);
  return hr;
}

void C_DXSoundBuffer::ApplyVolume(int v) {
  if (m_bReady && m_pBuffer) m_pBuffer->SetVolume(SoundVolumeToDb(v));
}

// A static sound rewinds only from STATE_STOPPED and otherwise goes on at its present position. A
// stream starts from the beginning at each call, with the whole ring filled before the buffer
// runs.
HRESULT C_DXSoundBuffer::Play(BOOL bLoop, BOOL bFade) {
  std::lock_guard lock(m_Lock);
  ApplyVolume(*m_pVolume);
  if (!m_bReady || !m_pBuffer) return DS_OK;
  if (m_nState == STATE_STOPPED) {
    m_Reader.Reset();
    m_pBuffer->SetCurrentPosition(0);
  }
  m_nState = bFade && m_bStreaming ? STATE_FADEIN : STATE_PLAYING;
  m_bLoop = bLoop;
  if (!m_bStreaming) {
    ApplyVolume(*m_pVolume);
    return m_pBuffer->Play(bLoop ? (DWORD)DSBPLAY_LOOPING : 0u);
  }
  // Buffers in memory are never lost, so there is nothing to restore first.
  m_bEndReached = 0;
  m_nBytesPlayed = m_nLastPlayCursor = 0;
  m_dwSoundBytes = 0;
  HRESULT hr = m_Reader.Reset();
  if (FAILED(hr)) return hr;
  m_pBuffer->SetCurrentPosition(0);
  void* p1 = nullptr;
  DWORD n1 = 0;
  hr = m_pBuffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  if (FAILED(hr)) return hr;
  hr = FillRegion(static_cast<BYTE*>(p1), n1);
  m_pBuffer->Unlock(p1, n1, nullptr, 0);
  if (FAILED(hr)) return hr;
  m_nWriteOffset = (int)(n1 % (DWORD)m_nBufferSize);
  ApplyVolume(m_nState == STATE_FADEIN ? 0 : *m_pVolume);
  // The ring has to go round even for a sound that plays once; OnNotify is what stops that one.
  return m_pBuffer->Play(DSBPLAY_LOOPING);
}

HRESULT C_DXSoundBuffer::OnNotify(int which) {
  std::lock_guard lock(m_Lock);
  if (which == 1) {
    // A stop signalled before the buffer was made again and started is stale.
    DWORD status = 0;
    if (m_pBuffer && SUCCEEDED(m_pBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) return DS_OK;
    m_nState = STATE_STOPPED;
    PostEnd();
    return DS_OK;
  }
  if (!m_bReady || !m_pBuffer) return DS_OK;
  // The distance played since the last call is taken modulo the buffer size: from 500000 to 10000
  // in a buffer of 529152 it is 39152 bytes. A full lap between two calls would count as nothing,
  // so calls must come more often.
  DWORD play = 0;
  HRESULT hr = m_pBuffer->GetCurrentPosition(&play, nullptr);
  if (FAILED(hr)) return hr;
  // Counted modulo 2^32: a looping stream may play for hours.
  m_nBytesPlayed = (int)((DWORD)m_nBytesPlayed + (DWORD)(((int)play - m_nLastPlayCursor + m_nBufferSize) % m_nBufferSize));
  m_nLastPlayCursor = (int)play;
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  hr = m_pBuffer->Lock((DWORD)m_nWriteOffset, (DWORD)m_nSegmentSize, &p1, &n1, &p2, &n2, 0);
  if (FAILED(hr)) return hr;
  hr = FillRegion(static_cast<BYTE*>(p1), n1);
  if (SUCCEEDED(hr) && n2) hr = FillRegion(static_cast<BYTE*>(p2), n2);
  m_pBuffer->Unlock(p1, n1, p2, n2);
  if (FAILED(hr)) return hr;
  // A sound that does not loop stops at the first segment end after all of it has
  // played: the count is of the bytes the reader gave (for ADPCM and MPEG files
  // the file's own size says nothing about that).
  if (m_bEndReached && (DWORD)m_nBytesPlayed >= m_dwSoundBytes) m_pBuffer->Stop();
  m_nWriteOffset = (int)((m_nWriteOffset + n1 + n2) % (DWORD)m_nBufferSize);
  return DS_OK;
}

void C_DXSoundBuffer::PostEnd() {
  UINT msg = MSG_SOUND_END;
  WPARAM w = (WPARAM)m_nID;
  LPARAM l = 0;
  PostNotifyTo(m_pNotifyWnd, nullptr, &msg, &w, &l);
}

// With bFade the buffer plays on and only the state changes; Update has to be called until it has
// lowered the volume and stopped the sound.
HRESULT C_DXSoundBuffer::Stop(BOOL bFade) {
  std::lock_guard lock(m_Lock);
  if (!m_bReady || !m_pBuffer) return DS_OK;
  if (bFade) {
    m_nState = STATE_FADEOUT;
    m_nCurVolume = GetVolume();
    m_nFadeTime = 0;
    return DS_OK;
  }
  m_nState = STATE_STOPPED;
  return StopReported();
}

HRESULT C_DXSoundBuffer::Pause() {
  std::lock_guard lock(m_Lock);
  if (!m_bReady || !m_pBuffer) return DS_OK;
  m_nState = STATE_PAUSED;
  return StopReported();
}

// A static sound stopped here posts no end message: its state is no longer STATE_PLAYING, so the
// check at the end of Update passes it by.
HRESULT C_DXSoundBuffer::StopReported() {
  DWORD status = 0;
  if (!m_bStreaming || (SUCCEEDED(m_pBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)))
    return m_pBuffer->Stop();  // a playing stream passes its stop position: the music thread reports it
  // A stream that has stopped already passes no stop position again, yet whoever
  // waits for its end (the music player's switch after a fade-out) must hear of it.
  m_nState = STATE_STOPPED;
  PostEnd();
  return DS_OK;
}

int C_DXSoundBuffer::Update(int* pElapsedMs) {
  std::lock_guard lock(m_Lock);
  const int elapsed = pElapsedMs ? *pElapsedMs : 0;
  const int v = GetVolume();
  int result = 0;
  if (m_bReady && m_nState != STATE_PLAYING && m_nState != STATE_STOPPED) {
    m_nFadeTime += elapsed;
    if (m_nState == STATE_FADEIN) {
      if (m_nFadeTime >= kFadeMs) {
        m_nFadeTime = 0;
        m_nState = STATE_PLAYING;
        ApplyVolume(v);
        result = 1;
      } else {
        // The ramp covers the upper third of the volume: with v = 90 it starts at 60, is 60 + 1000
        // * 90 / 6000 = 75 after 1000 ms, and gives way to the full 90 at 2000 ms.
        ApplyVolume(2 * v / 3 + m_nFadeTime * v / 6000);
      }
    } else if (m_nFadeTime >= kFadeMs) {
      m_nFadeTime = 0;
      m_nState = STATE_STOPPED;
      if (m_pBuffer) StopReported();
      result = 1;
    } else {
      ApplyVolume(2 * v / 3 + (kFadeMs - m_nFadeTime) * v / 6000);
    }
  }
  // Static buffers are made without notifications, so their end is found by asking the buffer at
  // each call.
  if (!m_bStreaming && m_nState == STATE_PLAYING && m_pBuffer) {
    DWORD status = 0;
    if (SUCCEEDED(m_pBuffer->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING)) {
      m_nState = STATE_STOPPED;
      PostEnd();
    }
  }
  return result;
}

void C_DXSoundBuffer::SetVolume(int v) {
  std::lock_guard lock(m_Lock);
  m_nOwnVolume = v;
  m_pVolume = &m_nOwnVolume;
  ApplyVolume(*m_pVolume);
}

// The variable is read again at each use, so it must live as long as the buffer points to it; null
// goes back to the buffer's own volume. A change to it is not heard until something applies it,
// such as Play, a fade step or another call here.
void C_DXSoundBuffer::SetVolumePtr(int* p) {
  std::lock_guard lock(m_Lock);
  m_pVolume = p ? p : &m_nOwnVolume;
  ApplyVolume(*m_pVolume);
}

int C_DXSoundBuffer::GetVolume() {
  std::lock_guard lock(m_Lock);
  return *m_pVolume;
}

BOOL C_DXSoundBuffer::IsPlaying() {
  std::lock_guard lock(m_Lock);
  if (m_bStreaming)
    return m_nState == STATE_FADEIN || m_nState == STATE_PLAYING || m_nState == STATE_FADEOUT;
  if (m_nState != STATE_PLAYING || !m_pBuffer) return FALSE;
  DWORD status = 0;
  return SUCCEEDED(m_pBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

int C_DXSoundBuffer::GetState() {
  std::lock_guard lock(m_Lock);
  return m_nState;
}

BOOL C_DXSoundBuffer::IsReady() {
  std::lock_guard lock(m_Lock);
  return m_bReady;
}

// The events are copied under the lock but the wait runs without it, or Play and Stop on another
// thread would block. A running loop does not see events given to a later LoadStreamBuffer.
HRESULT C_DXSoundBuffer::RunNotifyLoop(plat::MessageQueue& queue) {
  plat::Event* events[2];
  {
    std::lock_guard lock(m_Lock);
    events[0] = m_hEvents[0];
    events[1] = m_hEvents[1];
  }
  if (!events[0] || !events[1]) return E_FAIL;
  for (;;) {
    const DWORD r = plat::MsgWaitForMultiple(events, queue, plat::INFINITE_WAIT);
    if (r == plat::WAIT_OBJECT_0 || r == plat::WAIT_OBJECT_0 + 1) {
      const HRESULT hr = OnNotify((int)(r - plat::WAIT_OBJECT_0));
      if (FAILED(hr)) return hr;
      continue;
    }
    plat::QueuedMessage m;
    while (queue.Peek(m))
      if (m.message == WM_QUIT) return DS_OK;
  }
}

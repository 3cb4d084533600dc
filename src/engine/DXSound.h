// C_DXSound, the one sound device g_DXSound, and C_DXSoundBuffer, one sound: a
// static buffer that holds a whole decoded file (effects, voices), or a streaming
// buffer of three seconds in sixteen segments that is refilled from the file while
// it plays (music). A buffer's volume (0..100) is its own or a shared variable it
// points to; streams fade in and out over 2000 ms and report their end with 1045.
//
// Threads: OnNotify runs on the thread that waits on a stream's events (the music
// thread); everything else on the main thread. Each buffer's state, reader and
// offsets are guarded by the buffer's own lock.
#pragma once

#include <memory>

#include "engine/WaveSoundRead.h"
#include "platform/Sound.h"
#include "platform/Sync.h"
#include "platform/WinTypes.h"

class C_BaseWnd;

class C_DXSound {
 public:
  C_DXSound();
  virtual ~C_DXSound();
  // 0, or the error of the device that could not be made (the game then runs silent).
  HRESULT Create(HWND window);
  int IsReady() const { return m_bReady; }
  plat::SoundDevice* GetInterface() const { return m_pDS.get(); }
  void Release();

 private:
  std::unique_ptr<plat::SoundDevice> m_pDS;
  int m_bReady = 0;
};

extern C_DXSound g_DXSound;

// The volume a buffer is set to for v in 0..100 (above 100 counts as 100), in
// hundredths of a decibel: 100 gives 0, 1 gives -9900, 0 gives -9999.
LONG SoundVolumeToDb(int v);

class C_DXSoundBuffer {
 public:
  enum State { STATE_NONE = 0, STATE_PAUSED = 1, STATE_FADEIN = 2, STATE_PLAYING = 3, STATE_FADEOUT = 4, STATE_STOPPED = 5 };
  static constexpr int kSegments = 16;
  static constexpr int kFadeMs = 2000;

  C_DXSoundBuffer();
  virtual ~C_DXSoundBuffer();
  C_DXSoundBuffer(const C_DXSoundBuffer&) = delete;
  C_DXSoundBuffer& operator=(const C_DXSoundBuffer&) = delete;

  BOOL Init(int id, C_DXSound* pDevice, C_BaseWnd* pNotifyWnd);
  HRESULT LoadSound(const char* name, int flag);
  HRESULT LoadStreamBuffer(const char* name, plat::Event* pSegmentEvent, plat::Event* pStopEvent);
  HRESULT Play(BOOL bLoop, BOOL bFade);
  HRESULT Stop(BOOL bFade);
  HRESULT Pause();
  int Update(int* pElapsedMs);
  HRESULT OnNotify(int which);
  void SetVolume(int v);
  void SetVolumePtr(int* p);
  int GetVolume();
  BOOL IsPlaying();
  // Waits on the two events and the queue: event 0 refills, event 1 reports the
  // stop; ends on an error of OnNotify or when the queue gives the quit message.
  HRESULT RunNotifyLoop(plat::MessageQueue& queue);

  int GetState();
  BOOL IsReady();
  int GetSegmentSize() const { return m_nSegmentSize; }
  int GetBufferSize() const { return m_nBufferSize; }
  plat::SoundBuffer* GetBuffer() const { return m_pBuffer.get(); }

 private:
  void ResetCounters();
  void ApplyVolume(int v);
  HRESULT OpenReader(const char* name);
  HRESULT FillRegion(BYTE* p, DWORD n);
  HRESULT FillWhole();
  void PostEnd();
  // Stops the buffer; a stream reports its end (1045) whether it was playing or not.
  HRESULT StopReported();

  plat::CriticalSection m_Lock;
  std::unique_ptr<plat::SoundBuffer> m_pBuffer;
  DSBPOSITIONNOTIFY m_aNotify[kSegments + 1]{};
  plat::Event* m_hEvents[2] = {nullptr, nullptr};
  int m_nBufferSize = 0;
  int m_nSegmentSize = 0;
  int m_nWriteOffset = 0;
  int m_nBytesPlayed = 0;
  int m_nLastPlayCursor = 0;
  int m_bEndReached = 0;
  int m_bLoop = 0;
  int m_bReady = 0;
  int m_bStreaming = 0;
  int m_nID = 0;
  C_BaseWnd* m_pNotifyWnd = nullptr;
  int m_nState = STATE_NONE;
  C_DXSound* m_pDevice = nullptr;
  C_WaveSoundRead m_Reader;
  int m_nOwnVolume = 100;
  int* m_pVolume = &m_nOwnVolume;
  int m_nCurVolume = 0;
  int m_nFadeTime = 0;
  DWORD m_dwSoundBytes = 0;  // bytes of sound written since the stream was filled whole
};

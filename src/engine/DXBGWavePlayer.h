// C_DXBGWavePlayer, the one background-music player g_BGWavePlayer: one long WAVE
// or MPEG file at a time, streamed through two buffers used in turn (so that a new
// piece can start in one while the old one fades out in the other), plus a third
// buffer for a single extra stream. A music thread of its own refills the buffers
// when their segment events fire; the end of a stream reaches the player on the
// main thread as notification 1045 through the notification queue.
#pragma once

#include <memory>

#include "engine/BaseWnd.h"
#include "engine/DXSound.h"
#include "platform/Sync.h"

class C_DXBGWavePlayer : public C_BaseWnd {
 public:
  enum Flags { FLAG_FADEIN = 1, FLAG_SWITCH = 2, FLAG_SECOND_FIRST = 4 };
  enum Mode { MODE_PLAYING = 0, MODE_WAIT_FADEOUT = 1, MODE_SECOND = 2 };

  C_DXBGWavePlayer();
  ~C_DXBGWavePlayer() override;

  BOOL Init(C_DXSound* pDevice, int reserved);
  BOOL Play(const char* file, BOOL bFadeOut, const char* second, int flags);
  void Stop(int mode);
  int Resume();
  int SetVolume(int v);
  BOOL IsPlaying();
  int PlayExtra(const char* file, BOOL bLoop);
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void Shutdown();

  int GetMode() const { return m_nMode; }
  int GetCurrent() const { return m_nCurrent; }
  int GetPlayFlags() const { return m_nPlayFlags; }
  C_DXSoundBuffer* GetBuffer(int i) const { return i >= 0 && i < 3 ? m_pBuffers[i] : nullptr; }

 private:
  BOOL Usable() const;
  BOOL StartThread();
  void ThreadMain(plat::Event& started);
  void Stream(int buffer, const char* file, BOOL bLoop, BOOL bFade);
  void OnStreamEnd(int id);

  C_DXSound* m_pDevice = nullptr;
  std::unique_ptr<plat::Event> m_hEvents[6];
  C_DXSoundBuffer* m_pBuffers[3] = {nullptr, nullptr, nullptr};
  int m_nReserved = 0;
  plat::Thread m_Thread;
  plat::MessageQueue m_Queue;  // the music thread's queue
  BOOL m_bThread = FALSE;
  int m_nPlayFlags = FLAG_SWITCH;
  char m_szSecondFile[256] = {};
  char m_szFile[256] = {};
  int m_nCurrent = 0;
  int m_nMode = MODE_PLAYING;
};

extern C_DXBGWavePlayer g_BGWavePlayer;

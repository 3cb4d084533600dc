/*
 * Init builds the three buffers and registers the player; the first Play or PlayExtra starts the
 * music thread. Play either starts the new piece at once in the other buffer, or only fades the
 * current one and leaves the start to OnStreamEnd, which WindowProc calls when MSG_SOUND_END
 * arrives. m_nMode and m_nPlayFlags carry that pending decision between the calls. Shutdown joins
 * the thread before it frees what the thread uses.
 */
#include "engine/DXBGWavePlayer.h"

#include <cstdio>
#include <cstring>

#include "engine/DialogList.h"
#include "engine/RunLog.h"

C_DXBGWavePlayer g_BGWavePlayer;

namespace {

// Cuts a name to 255 characters plus the terminator; null gives an empty string.
void CopyName(char (&dst)[256], const char* src) {
  std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

}  // namespace

C_DXBGWavePlayer::C_DXBGWavePlayer() = default;

C_DXBGWavePlayer::~C_DXBGWavePlayer() { Shutdown(); }

BOOL C_DXBGWavePlayer::Init(C_DXSound* pDevice, int reserved) {
  // Joins a running thread and frees the old buffers, so Init can be called again.
  Shutdown();
  m_pDevice = pDevice;
  m_nReserved = reserved;
  // New buffers: the play state starts afresh too.
  m_nCurrent = 0;
  m_nMode = MODE_PLAYING;
  m_nPlayFlags = FLAG_SWITCH;
  m_szFile[0] = m_szSecondFile[0] = 0;
  for (int i = 0; i < 3; ++i) {
    m_pBuffers[i] = new C_DXSoundBuffer();
    m_pBuffers[i]->Init(i, pDevice, this);
  }
  // Without a device the buffers still exist, but Usable() stays false and the calls that check it
  // return early.
  m_bCreated = pDevice != nullptr;
  // The frame's music step updates this player from now on.
  if (m_bCreated) g_pMusicPlayer = this;
  return m_bCreated;
}

BOOL C_DXBGWavePlayer::Usable() const { return m_pDevice && m_pDevice->IsReady() && m_bCreated; }

// On failure the events are released and m_bThread stays FALSE, so the next Play or PlayExtra
// tries again. The thread holds a reference to the local started, so this must not return before
// the thread has set it.
BOOL C_DXBGWavePlayer::StartThread() {
  for (auto& e : m_hEvents) e = std::make_unique<plat::Event>(false, false);
  plat::Event started(true, false);
  if (!m_Thread.Start([this, &started] { ThreadMain(started); })) {
    for (auto& e : m_hEvents) e.reset();
    return FALSE;
  }
  // The thread is known to handle the events before any of them can fire.
  started.Wait();
  m_bThread = TRUE;
  return TRUE;
}

void C_DXBGWavePlayer::ThreadMain(plat::Event& started) {
  plat::Event* events[6];
  for (int i = 0; i < 6; ++i) events[i] = m_hEvents[i].get();
  plat::BecomeHandler(events);
  started.Set();
  for (;;) {
    const DWORD r = plat::MsgWaitForMultiple(events, m_Queue, plat::INFINITE_WAIT);
    if (r < plat::WAIT_OBJECT_0 + 6) {
      const int i = (int)(r - plat::WAIT_OBJECT_0);
      // Buffer b has events 2b and 2b + 1, as Stream hands them out: event 3 gives buffer 3 / 2 =
      // 1 and notification 3 % 2 = 1.
      m_pBuffers[i / 2]->OnNotify(i % 2);
    } else if (r == plat::WAIT_OBJECT_0 + 6) {
      plat::QueuedMessage m;
      while (m_Queue.Peek(m))
        if (m.message == WM_QUIT) return;
    }
  }
}

void C_DXBGWavePlayer::Stream(int buffer, const char* file, BOOL bLoop, BOOL bFade) {
  C_DXSoundBuffer* b = m_pBuffers[buffer];
  const HRESULT hr = b->LoadStreamBuffer(file, m_hEvents[2 * buffer].get(), m_hEvents[2 * buffer + 1].get());
  // A result of 1 is no error to FAILED but counts as not loaded here. The failure is only logged;
  // Play still returns TRUE.
  if (FAILED(hr) || hr == 1) {
    char line[320];
    std::snprintf(line, sizeof line, "LoadStreamBuffer(%s),ErrorCode:%d", file, (int)hr);
    WriteRunLogLine(line);
    return;
  }
  b->Play(bLoop, bFade);
}

BOOL C_DXBGWavePlayer::Play(const char* file, BOOL bFadeOut, const char* second, int flags) {
  if (!Usable() || !file) return FALSE;
  if (!m_bThread && !StartThread()) return FALSE;
  CopyName(m_szFile, file);
  // A null second keeps the name of an earlier call, which FLAG_SECOND_FIRST can then still
  // select.
  if (second) CopyName(m_szSecondFile, second);
  m_nPlayFlags = flags;
  C_DXSoundBuffer* cur = m_pBuffers[m_nCurrent];
  if (bFadeOut && cur->IsReady()) {
    m_nMode = MODE_WAIT_FADEOUT;
    cur->Stop(TRUE);
  } else {
    // With no fade-out to wait for, the switch is forced; otherwise the return below would leave
    // the new piece waiting.
    m_nPlayFlags |= FLAG_SWITCH;
    cur->Stop(FALSE);
  }
  if (!(m_nPlayFlags & FLAG_SWITCH)) return TRUE;  // the new piece waits for the fade-out
  // Flips between 0 and 1, so the extra buffer 2 never becomes current.
  m_nCurrent = 1 - m_nCurrent;
  if ((m_nPlayFlags & FLAG_SECOND_FIRST) && m_szSecondFile[0]) {
    m_nMode = MODE_SECOND;
    Stream(m_nCurrent, m_szSecondFile, TRUE, FALSE);
  } else {
    m_nPlayFlags &= ~FLAG_SECOND_FIRST;
    m_nMode = MODE_PLAYING;
    Stream(m_nCurrent, m_szFile, TRUE, m_nPlayFlags & FLAG_FADEIN);
  }
  return TRUE;
}

void C_DXBGWavePlayer::OnStreamEnd(int id) {
  // Only the end of the current buffer's stream moves the player on: a stop of the
  // other buffer that was still on its way must not start the next piece early.
  if (id != m_nCurrent) return;
  if (m_nMode == MODE_WAIT_FADEOUT) {
    if (m_nPlayFlags & FLAG_SWITCH) return;
    m_nCurrent = 1 - m_nCurrent;
    if ((m_nPlayFlags & FLAG_SECOND_FIRST) && m_szSecondFile[0]) {
      Stream(m_nCurrent, m_szSecondFile, FALSE, FALSE);
      m_nMode = MODE_SECOND;
    } else {
      Stream(m_nCurrent, m_szFile, TRUE, m_nPlayFlags & FLAG_FADEIN);
      m_nMode = MODE_PLAYING;
    }
  } else if (m_nMode == MODE_SECOND) {
    // The second file has ended, so the main file follows in the same buffer and m_nCurrent stays.
    Stream(m_nCurrent, m_szFile, FALSE, TRUE);
    m_nMode = MODE_PLAYING;
  }
}

BOOL C_DXBGWavePlayer::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (pMsg && *pMsg == MSG_SOUND_END) {
    // An end reported with id 2 is consumed without effect.
    if (Usable() && pW && (*pW == 0 || *pW == 1)) OnStreamEnd((int)*pW);
    return TRUE;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void C_DXBGWavePlayer::Stop(int mode) {
  if (!Usable()) return;
  m_pBuffers[m_nCurrent]->Stop(mode == 4);
  m_nPlayFlags = 0;
}

int C_DXBGWavePlayer::Resume() {
  if (!Usable()) return 0;
  // Outside MODE_PLAYING the buffer resumes unlooped, so that its end can bring on the next piece.
  if (m_bThread) m_pBuffers[m_nCurrent]->Play(m_nMode == MODE_PLAYING, TRUE);
  return 1;
}

int C_DXBGWavePlayer::SetVolume(int v) {
  if (!Usable()) return 0;
  m_pBuffers[0]->SetVolume(v);
  m_pBuffers[1]->SetVolume(v);
  return 1;
}

// The extra stream counts too.
BOOL C_DXBGWavePlayer::IsPlaying() {
  if (!m_bCreated) return FALSE;
  for (C_DXSoundBuffer* b : m_pBuffers)
    if (b && b->IsPlaying()) return TRUE;
  return FALSE;
}

// Leaves m_nCurrent, m_nMode and the flags alone, so the music's sequence is undisturbed.
int C_DXBGWavePlayer::PlayExtra(const char* file, BOOL bLoop) {
  if (!Usable() || !file) return 0;
  C_DXSoundBuffer* b = m_pBuffers[2];
  b->Stop(FALSE);
  if (!m_bThread && !StartThread()) return 0;
  b->Stop(FALSE);
  if (b->LoadStreamBuffer(file, m_hEvents[4].get(), m_hEvents[5].get()) != 0) return 0;
  b->Play(bLoop, FALSE);
  return b->IsPlaying();
}

void C_DXBGWavePlayer::Update(int* pElapsedMs) {
  if (!Usable()) return;
  m_pBuffers[0]->Update(pElapsedMs);
  m_pBuffers[1]->Update(pElapsedMs);
}

void C_DXBGWavePlayer::Shutdown() {
  if (m_bThread) {
    // The thread ends before the buffers and events it waits on go.
    m_Queue.PostQuit(0);
    m_Thread.Join();
    m_bThread = FALSE;
  }
  // Nulling the pointers lets Shutdown run again without deleting twice.
  for (C_DXSoundBuffer*& b : m_pBuffers) {
    delete b;
    b = nullptr;
  }
  for (auto& e : m_hEvents) e.reset();
  m_bCreated = 0;
  if (g_pMusicPlayer == this) g_pMusicPlayer = nullptr;
}

// The music of a new game, end to end: the real program started headless on the
// test world; the title's music plays, F2 cuts it for the new game's video, and
// the first pass's music must follow on the board without anything else asking.
#include <gtest/gtest.h>

#include "app/BasicApp.h"
#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/WorldRun.h"

namespace {

constexpr int kPassMusicRate = 44100;  // the test world's pass music; the title's is 22050 Hz
constexpr int kMaxFrames = 3000;

// The piece on the music player's current buffer, and where its play cursor is:
// a rate of 0 when the current buffer's sound does not play in the mixer.
struct MusicNow {
  DWORD rate = 0;
  DWORD cursor = 0;
};

MusicNow CurrentMusic() {
  MusicNow now;
  C_DXSoundBuffer* b = g_BGWavePlayer.GetBuffer(g_BGWavePlayer.GetCurrent());
  plat::SoundBuffer* sound = b ? b->GetBuffer() : nullptr;
  DWORD status = 0;
  if (!sound || FAILED(sound->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return now;
  now.rate = sound->Format().nSamplesPerSec;
  sound->GetCurrentPosition(&now.cursor, nullptr);
  return now;
}

class NewGameMusic : public support::WorldRun {
 protected:
  NewGameMusic() {
    RunUntilClosed();
  }
};

// The title's music is cut (a stop without fade) before the new game's video;
// the pass then asks for its music with a fade-out of the old piece, which has
// already stopped: the end of that fade-out must still start the new piece. Here
// the cut comes a few frames before F2, so that the report of the cut has been
// taken (as any frame between the two takes it) before the pass asks: only the
// stops that follow can end the pass's wait.
TEST_F(NewGameMusic, TheFirstPassPlaysItsMusicWithinASecondOfTheBoard) {
  ASSERT_TRUE(m_app.InitInstance());
  auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
  ASSERT_NE(screen, nullptr);
  int frame = 0, titleFrames = 0, keyFrame = -1;
  bool titleMusic = false;
  DWORD boardAt = 0, musicAt = 0;
  DWORD lastCursor = 0;
  bool musicSeen = false;
  screen->SetPumpHook([&] {
    ++frame;
    auto* in = dynamic_cast<plat::HeadlessInput*>(plat::GetInputBackend());
    if (keyFrame < 0) {
      if (!dynamic_cast<C_First_UI*>(g_DialogList.GetTop())) return;
      ++titleFrames;
      if (titleFrames == 2) {
        titleMusic = g_BGWavePlayer.IsPlaying() && CurrentMusic().rate != 0;
        g_BGWavePlayer.Stop(2);
      } else if (titleFrames == 4) {
        keyFrame = frame;
        in->Key(support::kScanF2, true);
      }
    } else if (frame == keyFrame + 1) {
      in->Key(support::kScanF2, false);
    } else if (g_pMainProc && g_DialogList.GetBottom() == g_pMainProc) {
      if (!boardAt) boardAt = GetTickCount();
      // The pass's piece plays when its buffer plays in the mixer and its cursor moves.
      const MusicNow now = CurrentMusic();
      if (now.rate == kPassMusicRate && musicSeen && now.cursor != lastCursor && !musicAt) musicAt = GetTickCount();
      musicSeen = now.rate == kPassMusicRate;
      lastCursor = now.cursor;
      if (musicAt || GetTickCount() - boardAt > 5000) screen->QueueWindowEvents({.closed = true});
    }
    if (frame > kMaxFrames) screen->QueueWindowEvents({.closed = true});
  });
  m_app.RunMessageLoop();
  EXPECT_TRUE(titleMusic) << "the title's music played before F2";
  ASSERT_NE(boardAt, 0u) << "the board came after " << frame << " frames";
  ASSERT_NE(musicAt, 0u) << "no pass music in 5 s after the board";
  EXPECT_LE(musicAt - boardAt, 1000u);
  EXPECT_TRUE(g_BGWavePlayer.IsPlaying());
  EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_PLAYING);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Mp3TestUtil.h"
#include "SoundTestUtil.h"
#include "engine/DialogList.h"
#include "fixtures/WavWriter.h"

namespace {

// Two pieces of steady levels, so that the mix tells which plays and how loud.
class MusicPlayer : public soundtest::SoundWorld {
 protected:
  MusicPlayer() {
    m_a = Write("Sound/music/a.wav", fixtures::WavPcm16(1, 44100, std::vector<std::int16_t>(44100, 1000)));
    m_b = Write("Sound/music/b.wav", fixtures::WavPcm16(1, 44100, std::vector<std::int16_t>(44100, -2000)));
    EXPECT_TRUE(g_BGWavePlayer.Init(&g_DXSound, 0));
  }
  C_DXSoundBuffer& Buffer(int i) { return *g_BGWavePlayer.GetBuffer(i); }
  int State(int i) { return Buffer(i).GetState(); }
  // Frames of 10 ms of the application's loop (music step, message step, ...).
  void Frames(int n) { m_driver.RunFrames(n); }
  std::int16_t LastLeft() {
    const std::vector<std::int16_t> left = TakeLeft();
    return left.empty() ? 0 : left.back();
  }
  std::string m_a, m_b;
};

TEST_F(MusicPlayer, TheFirstPieceStartsAtOnceEvenWhenAFadeOutIsAskedFor) {
  EXPECT_EQ(g_pMusicPlayer, &g_BGWavePlayer);
  ASSERT_TRUE(g_BGWavePlayer.Play(m_a.c_str(), TRUE, nullptr, 0));
  EXPECT_EQ(g_BGWavePlayer.GetCurrent(), 1);
  EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_PLAYING);
  EXPECT_EQ(g_BGWavePlayer.GetPlayFlags(), C_DXBGWavePlayer::FLAG_SWITCH);
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_PLAYING);
  Frames(3);
  EXPECT_EQ(LastLeft(), 1000);
  EXPECT_TRUE(g_BGWavePlayer.IsPlaying());
  // It loops: after two seconds it still plays.
  Frames(200);
  EXPECT_EQ(LastLeft(), 1000);
}

TEST_F(MusicPlayer, AFadeOutEndsBeforeTheNextPieceFadesIn) {
  g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0);
  Frames(5);
  ASSERT_TRUE(g_BGWavePlayer.Play(m_b.c_str(), TRUE, nullptr, C_DXBGWavePlayer::FLAG_FADEIN));
  EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_WAIT_FADEOUT);
  TakeLeft();
  // The frame runs the music step twice, so a fade of 2000 ms of updates takes 100 frames.
  Frames(50);
  // Half way: the old piece alone, falling from full towards two thirds of the volume.
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_FADEOUT);
  EXPECT_FALSE(Buffer(0).IsReady());
  const std::int16_t half = LastLeft();
  EXPECT_GT(half, 0);
  EXPECT_LT(half, 1000);
  Frames(52);
  // The old piece has stopped, its 1045 switched to the other buffer: the new
  // piece fades in from two thirds of its volume.
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_EQ(g_BGWavePlayer.GetCurrent(), 0);
  EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_PLAYING);
  EXPECT_EQ(State(0), C_DXSoundBuffer::STATE_FADEIN);
  const std::int16_t rising = LastLeft();
  EXPECT_LT(rising, 0);
  EXPECT_GT(rising, -2000);
  Frames(100);
  EXPECT_EQ(State(0), C_DXSoundBuffer::STATE_PLAYING);
  EXPECT_EQ(LastLeft(), -2000);
}

TEST_F(MusicPlayer, OnlyTheEndOfTheFadingBufferStartsTheNextPiece) {
  g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0);
  g_BGWavePlayer.Play(m_b.c_str(), TRUE, nullptr, 0);
  ASSERT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_WAIT_FADEOUT);
  UINT msg = MSG_SOUND_END;
  WPARAM other = 0;
  LPARAM l = 0;
  g_BGWavePlayer.WindowProc(&msg, &other, &l);  // buffer 0 never played this piece
  EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_WAIT_FADEOUT);
  EXPECT_FALSE(Buffer(0).IsReady());
  Frames(102);
  EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_PLAYING);
  EXPECT_EQ(State(0), C_DXSoundBuffer::STATE_PLAYING);
}

// A piece stopped before the next is asked for with a fade-out: its buffer stands
// stopped, and the end of the fade-out asked of it must still start the new piece
// (the report of the first stop has been taken by the frames between).
TEST_F(MusicPlayer, APieceStoppedBeforeAFadeOutStillGivesWayToTheNext) {
  const struct {
    const char* how;
    int stopMode;
  } cases[] = {{"cut", 0}, {"cut as the title does", 2}, {"faded out", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(g_BGWavePlayer.Init(&g_DXSound, 0));
    g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0);
    Frames(5);
    g_BGWavePlayer.Stop(c.stopMode);
    Frames(110);
    ASSERT_EQ(State(1), C_DXSoundBuffer::STATE_STOPPED);
    ASSERT_FALSE(g_BGWavePlayer.IsPlaying());
    ASSERT_TRUE(g_BGWavePlayer.Play(m_b.c_str(), TRUE, nullptr, C_DXBGWavePlayer::FLAG_FADEIN));
    EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_WAIT_FADEOUT);
    Frames(102);  // 2000 ms of updates and the frame that takes the report
    EXPECT_EQ(g_BGWavePlayer.GetMode(), C_DXBGWavePlayer::MODE_PLAYING);
    EXPECT_EQ(g_BGWavePlayer.GetCurrent(), 0);
    EXPECT_EQ(State(0), C_DXSoundBuffer::STATE_FADEIN);
    TakeLeft();
    Frames(2);
    EXPECT_LT(LastLeft(), 0) << "the new piece sounds";
  }
}

TEST_F(MusicPlayer, CrossFadeAndCut) {
  g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0);
  Frames(5);
  // Fade-out with flag 2: the new piece starts at once beside the fading one.
  g_BGWavePlayer.Play(m_b.c_str(), TRUE, nullptr, C_DXBGWavePlayer::FLAG_SWITCH);
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_FADEOUT);
  EXPECT_EQ(State(0), C_DXSoundBuffer::STATE_PLAYING);
  TakeLeft();
  Frames(2);
  const std::int16_t both = LastLeft();
  EXPECT_GT(both, -2000);
  EXPECT_LT(both, -1000);
  Frames(210);
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_EQ(LastLeft(), -2000);
  EXPECT_EQ(g_BGWavePlayer.GetCurrent(), 0);
  // Without fade-out: the old piece stops at once, the new one starts without fade.
  g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, C_DXBGWavePlayer::FLAG_SWITCH);
  EXPECT_EQ(State(0), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_PLAYING);
  TakeLeft();
  Frames(1);
  EXPECT_EQ(LastLeft(), 1000);
}

TEST_F(MusicPlayer, StopFadesOrCutsAndResumePlaysThePieceAgainFromItsStart) {
  EXPECT_EQ(g_BGWavePlayer.SetVolume(50), 1);  // kept for the pieces to come
  g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0);
  LONG db = 0;
  Buffer(1).GetBuffer()->GetVolume(&db);
  EXPECT_EQ(db, -5000);
  g_BGWavePlayer.SetVolume(100);
  g_BGWavePlayer.Stop(4);
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_FADEOUT);
  EXPECT_EQ(g_BGWavePlayer.GetPlayFlags(), 0);
  Frames(205);
  EXPECT_FALSE(g_BGWavePlayer.IsPlaying());
  EXPECT_EQ(g_BGWavePlayer.Resume(), 1);
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_FADEIN);
  Frames(210);
  EXPECT_EQ(LastLeft(), 1000);
  g_BGWavePlayer.Stop(2);
  EXPECT_EQ(State(1), C_DXSoundBuffer::STATE_STOPPED);
  Frames(2);
  EXPECT_EQ(LastLeft(), 0);
}

TEST_F(MusicPlayer, AnMp3PieceLoopsWithoutAGlitchAtTheSeam) {
  const std::vector<std::uint8_t> mp3 = mp3test::ReadFixture("cbr128.mp3");
  const std::string file = Write("Sound/music/m.mp3", fixtures::Bytes(mp3.begin(), mp3.end()));
  // What the reader gives for three passes over the file.
  C_WaveSoundRead reader;
  ASSERT_EQ(reader.Open(file.c_str()), S_OK);
  const std::size_t pass = mp3test::ReadPcm("cbr128.pcm").size();
  std::vector<std::int16_t> expected(pass * 3);
  UINT got = 0;
  reader.Read((UINT)expected.size() * 2, reinterpret_cast<BYTE*>(expected.data()), &got);
  ASSERT_EQ(got, expected.size() * 2);
  TakeStereo();
  g_BGWavePlayer.Play(file.c_str(), FALSE, nullptr, 0);
  Frames(160);
  const std::vector<std::int16_t> out = TakeStereo();
  ASSERT_GE(out.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(out[i], expected[i]) << i << " of " << pass;
}

TEST_F(MusicPlayer, AFileThatCannotBeOpenedIsLoggedAndLeavesTheBufferSilent) {
  EXPECT_TRUE(g_BGWavePlayer.Play("Sound\\music\\none.wav", FALSE, nullptr, 0));
  EXPECT_FALSE(g_BGWavePlayer.IsPlaying());
  EXPECT_EQ(RunLog(), "LoadStreamBuffer(Sound\\music\\none.wav),ErrorCode:-2147467259\r\n");
}

TEST_F(MusicPlayer, ExtraStreamsPlayOnTheThirdBufferAndShutdownEndsEverything) {
  EXPECT_EQ(g_BGWavePlayer.PlayExtra(m_b.c_str(), FALSE), 1);
  EXPECT_TRUE(Buffer(2).IsPlaying());
  g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0);
  TakeLeft();
  Frames(2);
  EXPECT_EQ(LastLeft(), -1000);
  // The extra stream plays once, and its end (id 2) is not the music's business.
  Frames(150);
  EXPECT_FALSE(Buffer(2).IsPlaying());
  EXPECT_EQ(g_BGWavePlayer.GetCurrent(), 1);
  EXPECT_EQ(LastLeft(), 1000);
  g_BGWavePlayer.Shutdown();
  EXPECT_EQ(g_pMusicPlayer, nullptr);
  EXPECT_FALSE(g_BGWavePlayer.IsPlaying());
  EXPECT_FALSE(g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0));
}

TEST_F(MusicPlayer, WithoutAReadyDeviceEveryCallDoesNothing) {
  g_DXSound.Release();
  EXPECT_FALSE(g_BGWavePlayer.Play(m_a.c_str(), FALSE, nullptr, 0));
  EXPECT_EQ(g_BGWavePlayer.SetVolume(10), 0);
  EXPECT_EQ(g_BGWavePlayer.Resume(), 0);
  EXPECT_EQ(g_BGWavePlayer.PlayExtra(m_a.c_str(), TRUE), 0);
  EXPECT_FALSE(g_BGWavePlayer.IsPlaying());
  Frames(2);
  C_DXBGWavePlayer none;
  EXPECT_FALSE(none.Init(nullptr, 0));
  EXPECT_FALSE(none.Play(m_a.c_str(), FALSE, nullptr, 0));
}

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "SoundTestUtil.h"
#include "fixtures/WavWriter.h"
#include "platform/Clock.h"

namespace {

using soundtest::EndCatcher;

class SoundBuffer : public soundtest::SoundWorld {
 protected:
  static LONG Volume(C_DXSoundBuffer& b) {
    LONG v = 1;
    b.GetBuffer()->GetVolume(&v);
    return v;
  }
  // Lets ms milliseconds pass, 10 at a time.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) plat::AdvanceVirtualClock(10);
  }
};

TEST(SoundVolume, MapsZeroToOneHundredOntoHundredthsOfADecibel) {
  const std::pair<int, LONG> table[] = {{100, 0}, {50, -5000}, {1, -9900}, {0, -9999}, {150, 0}};
  for (auto [v, db] : table) EXPECT_EQ(SoundVolumeToDb(v), db) << v;
}

// PCM and ADPCM effects come out of the mixer sample for sample; the end of a
// static sound is noticed by the next update and reported with 1045.
TEST_F(SoundBuffer, StaticSoundsAreMixedAsTheirFilesHoldAndReportTheirEnd) {
  const std::vector<std::int16_t> tone = fixtures::SineSamples(1, 44100, 1500, 500, 15000);
  const fixtures::ImaWav ima = fixtures::WavImaAdpcm(1, 44100, tone, 256);
  const std::string files[2] = {Write("pcm.wav", fixtures::WavPcm16(1, 44100, tone)), Write("ima.wav", ima.file)};
  const std::vector<std::int16_t>* expected[2] = {&tone, &ima.decoded};
  for (int i = 0; i < 2; ++i) {
    EndCatcher catcher;
    C_DXSoundBuffer buffer;
    ASSERT_TRUE(buffer.Init(7, &g_DXSound, &catcher));
    ASSERT_EQ(buffer.LoadSound(files[i].c_str(), 0), DS_OK);
    TakeLeft();
    ASSERT_EQ(buffer.Play(FALSE, FALSE), DS_OK);
    EXPECT_TRUE(buffer.IsPlaying());
    Run(100);
    const std::vector<std::int16_t> left = TakeLeft();
    ASSERT_EQ(left.size(), 4410u);
    const std::vector<std::int16_t>& want = *expected[i];
    EXPECT_EQ(std::vector<std::int16_t>(left.begin(), left.begin() + (long)want.size()), want) << files[i];
    // After the sound (and the unfilled end of the ADPCM buffer, which stays silent): nothing.
    EXPECT_EQ(std::count(left.begin() + (long)want.size(), left.end(), 0), (long)(left.size() - want.size()));
    int t = 10;
    EXPECT_EQ(buffer.Update(&t), 0);
    EXPECT_EQ(buffer.GetState(), C_DXSoundBuffer::STATE_STOPPED);
    EXPECT_FALSE(buffer.IsPlaying());
    DeliverQueuedMessages({});
    EXPECT_EQ(catcher.ends, std::vector<int>{7});
    // Played again from the stopped state it starts from its beginning.
    buffer.Play(FALSE, FALSE);
    Run(10);
    EXPECT_EQ(TakeLeft()[0], want[0]);
  }
}

TEST_F(SoundBuffer, SharedVolumesReachABufferAtItsNextPlayOrAtOnceThroughSetVolumePtr) {
  const std::string file = Write("click.wav", fixtures::WavPcm16(1, 22050, std::vector<std::int16_t>(500, 100)));
  C_DXSoundBuffer buffer;
  buffer.Init(1, &g_DXSound, nullptr);
  ASSERT_EQ(buffer.LoadSound(file.c_str(), 0), DS_OK);
  int shared = 50;
  buffer.SetVolumePtr(&shared);
  EXPECT_EQ(Volume(buffer), -5000);
  shared = 0;
  EXPECT_EQ(Volume(buffer), -5000);  // not yet
  buffer.Play(FALSE, FALSE);
  EXPECT_EQ(Volume(buffer), -9999);
  EXPECT_EQ(buffer.GetVolume(), 0);
  buffer.SetVolume(150);  // its own volume again, above 100 counting as 100
  EXPECT_EQ(Volume(buffer), 0);
  shared = 30;
  buffer.SetVolumePtr(&shared);
  EXPECT_EQ(Volume(buffer), -7000);
  buffer.SetVolumePtr(nullptr);
  EXPECT_EQ(buffer.GetVolume(), 150);
  EXPECT_EQ(buffer.LoadSound(file.c_str(), 1), 1);  // only flag 0 loads
}

TEST_F(SoundBuffer, AMissingFileIsLoggedAndTheBufferStaysSilent) {
  C_DXSoundBuffer buffer;
  buffer.Init(1, &g_DXSound, nullptr);
  EXPECT_EQ(buffer.LoadSound("sound\\none.wav", 0), E_FAIL);
  EXPECT_EQ(RunLog(), "Load sound file::sound\\none.wav--- return failse\r\n");
  EXPECT_EQ(buffer.Play(TRUE, FALSE), DS_OK);
  EXPECT_FALSE(buffer.IsPlaying());
  C_DXSoundBuffer unbound;
  EXPECT_FALSE(unbound.Init(1, nullptr, nullptr));
  EXPECT_EQ(unbound.LoadSound("x.wav", 0), 1);
  plat::Event a(false, false), b(false, false);
  EXPECT_EQ(unbound.LoadStreamBuffer("x.wav", &a, &b), 1);
}

// A stream on its own notification thread: three seconds in sixteen segments,
// refilled as each is played; the events that tell it so are checked here too.
class StreamBuffer : public SoundBuffer {
 protected:
  void Start(const std::string& file) {
    ASSERT_EQ(m_buffer.Init(3, &g_DXSound, &m_catcher), TRUE);
    ASSERT_EQ(m_buffer.LoadStreamBuffer(file.c_str(), &m_segment, &m_stop), DS_OK);
    plat::Event started(true, false);
    m_thread.Start([this, &started] {
      plat::Event* events[2] = {&m_segment, &m_stop};
      plat::BecomeHandler(events);
      started.Set();
      m_buffer.RunNotifyLoop(m_queue);
    });
    started.Wait();
  }
  ~StreamBuffer() override {
    m_queue.PostQuit(0);
    m_thread.Join();
  }
  std::vector<int> Ends() {
    DeliverQueuedMessages({});
    return m_catcher.ends;
  }

  EndCatcher m_catcher;
  C_DXSoundBuffer m_buffer;
  plat::Event m_segment{false, false}, m_stop{false, false};
  plat::MessageQueue m_queue;
  plat::Thread m_thread;
};

TEST_F(StreamBuffer, ASegmentIsThreeSixteenthsOfASecondAndAnEndedStreamReports1045) {
  // 4 s of a ramp at 44100 Hz stereo, longer than the buffer, so it is refilled.
  std::vector<std::int16_t> ramp(44100 * 4 * 2);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = (std::int16_t)(i / 2 % 20000);
  Start(Write("long.wav", fixtures::WavPcm16(2, 44100, ramp)));
  EXPECT_EQ(m_buffer.GetSegmentSize(), 33072);
  EXPECT_EQ(m_buffer.GetBufferSize(), 16 * 33072);
  TakeStereo();
  ASSERT_EQ(m_buffer.Play(FALSE, FALSE), DS_OK);
  Run(4000);
  std::vector<std::int16_t> out = TakeStereo();
  ASSERT_GE(out.size(), ramp.size());
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + (long)ramp.size()), ramp);
  EXPECT_TRUE(Ends().empty());
  // It stops at the first segment end after its last sample: silence until then.
  Run(300);
  out = TakeStereo();
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), (long)out.size());
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_EQ(Ends(), std::vector<int>{3});
  DWORD status = 1;
  m_buffer.GetBuffer()->GetStatus(&status);
  EXPECT_EQ(status, 0u);
}

TEST_F(StreamBuffer, ALoopingStreamWrapsWithoutAGapAndOnlyAStopReports1045) {
  std::vector<std::int16_t> ramp(22050);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = (std::int16_t)(i - 11025);
  Start(Write("loop.wav", fixtures::WavPcm16(1, 44100, ramp)));  // half a second
  TakeLeft();
  m_buffer.Play(TRUE, FALSE);
  Run(4000);
  const std::vector<std::int16_t> left = TakeLeft();
  ASSERT_EQ(left.size(), 44100u * 4);
  for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], ramp[i % ramp.size()]) << i;
  EXPECT_TRUE(Ends().empty());
  m_buffer.Pause();
  Run(20);
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_EQ(Ends(), std::vector<int>{3});
  // Played from the stopped state, it starts from the beginning of the file.
  TakeLeft();
  m_buffer.Play(TRUE, FALSE);
  Run(20);
  EXPECT_EQ(TakeLeft()[0], ramp[0]);
}

TEST_F(StreamBuffer, FadesFollowTheUpdatesElapsedTime) {
  Start(Write("tone.wav", fixtures::WavPcm16(1, 22050, fixtures::SineSamples(1, 22050, 22050, 200, 8000))));
  m_buffer.Play(TRUE, TRUE);
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_FADEIN);
  EXPECT_EQ(Volume(m_buffer), -9999);
  int t = 1000;
  EXPECT_EQ(m_buffer.Update(&t), 0);
  EXPECT_EQ(Volume(m_buffer), SoundVolumeToDb(66 + 16));  // 2V/3 + t V / 6000
  EXPECT_EQ(m_buffer.Update(&t), 1);
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_PLAYING);
  EXPECT_EQ(Volume(m_buffer), 0);
  m_buffer.Stop(TRUE);
  t = 500;
  EXPECT_EQ(m_buffer.Update(&t), 0);
  EXPECT_EQ(Volume(m_buffer), SoundVolumeToDb(66 + 25));  // falling from V to 2V/3
  EXPECT_TRUE(m_buffer.IsPlaying());
  // A second stop without fade cuts the fade short.
  m_buffer.Stop(FALSE);
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_FALSE(m_buffer.IsPlaying());
  Run(20);
  EXPECT_EQ(Ends(), std::vector<int>{3});
  // A fade-out run to its end stops the buffer.
  m_buffer.Play(TRUE, FALSE);
  m_buffer.Stop(TRUE);
  t = 2000;
  EXPECT_EQ(m_buffer.Update(&t), 1);
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_STOPPED);
  Run(20);
  EXPECT_EQ(Ends(), (std::vector<int>{3, 3}));
}

// Every stop of a stream reports its end, also when the stream has stopped
// already and passes no stop position again: a second cut, a fade-out run to its
// end, a pause.
TEST_F(StreamBuffer, StoppingAStoppedStreamReportsItsEndAgain) {
  Start(Write("tone.wav", fixtures::WavPcm16(1, 22050, fixtures::SineSamples(1, 22050, 22050, 200, 8000))));
  m_buffer.Play(TRUE, FALSE);
  Run(20);
  m_buffer.Stop(FALSE);
  Run(20);
  ASSERT_EQ(Ends(), std::vector<int>{3});
  m_buffer.Stop(FALSE);
  EXPECT_EQ(Ends(), (std::vector<int>{3, 3})) << "a cut";
  m_buffer.Stop(TRUE);
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_FADEOUT);
  int t = 1999;
  EXPECT_EQ(m_buffer.Update(&t), 0);
  EXPECT_EQ(Ends().size(), 2u) << "not before the fade-out ends";
  t = 1;
  EXPECT_EQ(m_buffer.Update(&t), 1);
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_EQ(Ends(), (std::vector<int>{3, 3, 3})) << "the end of a fade-out";
  m_buffer.Pause();
  EXPECT_EQ(m_buffer.GetState(), C_DXSoundBuffer::STATE_STOPPED);
  EXPECT_EQ(Ends(), (std::vector<int>{3, 3, 3, 3})) << "a pause";
  Run(20);
  EXPECT_EQ(Ends().size(), 4u) << "one report for each stop";
}

}  // namespace

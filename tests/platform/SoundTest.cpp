#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Clock.h"
#include "platform/Presenter.h"
#include "platform/Sound.h"
#include "platform/Sync.h"
#include "platform/headless/NullSoundSink.h"
#include "platform/sdl/SdlSoundOutput.h"

using namespace plat;

namespace {

std::unique_ptr<SoundBuffer> MakeBuffer(SoundDevice& dev, const WAVEFORMATEX& f, const void* bytes, DWORD n) {
  std::unique_ptr<SoundBuffer> b;
  EXPECT_EQ(dev.CreateBuffer(f, n, DSBCAPS_STATIC, &b), DS_OK);
  void* p = nullptr;
  DWORD got = 0;
  EXPECT_EQ(b->Lock(0, 0, &p, &got, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::memcpy(p, bytes, n);
  EXPECT_EQ(b->Unlock(p, got, nullptr, 0), DS_OK);
  return b;
}

std::vector<std::int16_t> Mix(SoundDevice& dev, int frames) {
  std::vector<std::int16_t> out((std::size_t)frames * 2);
  dev.Mix(out.data(), frames);
  return out;
}

TEST(SoundMixer, FormatsAreConvertedToStereoAt44100) {
  SoundDevice dev;
  // 16-bit mono at full volume comes out unchanged in both channels.
  const std::int16_t mono[4] = {1000, -2000, 32767, -32768};
  auto a = MakeBuffer(dev, plat::PcmFormat(1, 44100, 16), mono, sizeof mono);
  a->Play(0);
  EXPECT_EQ(Mix(dev, 6), (std::vector<std::int16_t>{1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768, 0, 0, 0, 0}));
  // 8-bit stereo: 128 is silence, each step of one is 256.
  const std::uint8_t eight[4] = {128, 129, 0, 255};
  auto b = MakeBuffer(dev, plat::PcmFormat(2, 44100, 8), eight, sizeof eight);
  b->Play(0);
  EXPECT_EQ(Mix(dev, 2), (std::vector<std::int16_t>{0, 256, -32768, 32512}));
  // 22050 Hz: every second output frame lies halfway between two source frames.
  const std::int16_t half[3] = {0, 1000, -1000};
  auto c = MakeBuffer(dev, plat::PcmFormat(1, 22050, 16), half, sizeof half);
  c->Play(0);
  const std::vector<std::int16_t> out = Mix(dev, 6);
  const std::int16_t want[6] = {0, 500, 1000, 0, -1000, -1000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], want[i]) << i;
  // Two voices add and clip.
  const std::int16_t loud[2] = {30000, -30000};
  auto d = MakeBuffer(dev, plat::PcmFormat(1, 44100, 16), loud, sizeof loud);
  auto e = MakeBuffer(dev, plat::PcmFormat(1, 44100, 16), loud, sizeof loud);
  d->Play(0);
  e->Play(0);
  EXPECT_EQ(Mix(dev, 2), (std::vector<std::int16_t>{32767, 32767, -32768, -32768}));
}

TEST(SoundMixer, VolumeAndPanAttenuateInHundredthsOfADecibel) {
  SoundDevice dev;
  std::vector<std::int16_t> tone(100, 20000);
  auto b = MakeBuffer(dev, plat::PcmFormat(1, 44100, 16), tone.data(), 200);
  struct Case { LONG volume, pan; double left, right; } cases[] = {
      {0, 0, 20000, 20000},
      {-600, 0, 20000 * std::pow(10, -0.3), 20000 * std::pow(10, -0.3)},
      {-5000, 0, 20000 * std::pow(10, -2.5), 20000 * std::pow(10, -2.5)},
      {-9999, 0, 0, 0},
      {0, 2000, 2000, 20000},    // pan right: the left side falls by 20 dB
      {-600, -1000, 20000 * std::pow(10, -0.3), 20000 * std::pow(10, -0.8)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    b->SetCurrentPosition(0);
    b->Play(0);
    const auto out = Mix(dev, 1);
    b->Stop();
    EXPECT_NEAR(out[0], c.left, 1.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], c.right, 1.0) << c.volume << " " << c.pan;
  }
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  LONG v = 1;
  b->GetVolume(&v);
  EXPECT_EQ(v, -600);
}

TEST(SoundMixer, PositionNotificationsFireAsThePlayCursorPassesAndWhenTheBufferStops) {
  SoundDevice dev;
  std::unique_ptr<SoundBuffer> b;
  ASSERT_EQ(dev.CreateBuffer(plat::PcmFormat(2, 44100, 16), 400, DSBCAPS_CTRLPOSITIONNOTIFY, &b), DS_OK);
  Event first(false, false), second(false, false), stop(false, false);
  const DSBPOSITIONNOTIFY n[3] = {{199, &first}, {399, &second}, {DSBPN_OFFSETSTOP, &stop}};
  ASSERT_EQ(b->SetNotificationPositions(3, n), DS_OK);
  b->Play(DSBPLAY_LOOPING);
  EXPECT_EQ(b->SetNotificationPositions(3, n), DSERR_INVALIDCALL);  // not while playing
  Mix(dev, 49);  // 49 of the 50 frames before offset 199 have played
  EXPECT_EQ(first.Wait(0), WAIT_TIMEOUT);
  Mix(dev, 1);
  EXPECT_EQ(first.Wait(0), WAIT_OBJECT_0);
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 200u);
  Mix(dev, 50);  // the wrap: the second notification, cursor back at 0
  EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  Mix(dev, 150);  // once more round the loop past the first offset
  EXPECT_EQ(first.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(stop.Wait(0), WAIT_TIMEOUT);
  b->Stop();
  EXPECT_EQ(stop.Wait(0), WAIT_OBJECT_0);
  b->Stop();  // a stopped buffer does not signal again
  EXPECT_EQ(stop.Wait(0), WAIT_TIMEOUT);
  // Played once, the end stops the buffer, rewinds it and signals the stop.
  b->Play(0);
  Mix(dev, 120);
  DWORD status = 1;
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(stop.Wait(0), WAIT_OBJECT_0);
}

TEST(SoundMixer, LocksHandOutTwoRegionsAcrossTheEndAndChangeOnlyWhatWasWritten) {
  SoundDevice dev;
  std::vector<std::int16_t> ramp(8);
  for (int i = 0; i < 8; ++i) ramp[i] = (std::int16_t)(i + 1);
  auto b = MakeBuffer(dev, plat::PcmFormat(1, 44100, 16), ramp.data(), 16);
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 4u);
  EXPECT_EQ(n2, 4u);
  const std::int16_t w1[2] = {70, 80}, w2[2] = {10, 20};
  std::memcpy(p1, w1, 4);
  std::memcpy(p2, w2, 2);  // only the first sample of the second region is written back
  b->Play(0);
  EXPECT_EQ(Mix(dev, 1)[0], 1);  // the lock's copy is not played before Unlock
  ASSERT_EQ(b->Unlock(p1, 4, p2, 2), DS_OK);
  std::vector<std::int16_t> got;
  b->SetCurrentPosition(0);
  for (std::int16_t s : Mix(dev, 8)) got.push_back(s);
  EXPECT_EQ(got, (std::vector<std::int16_t>{10, 10, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 70, 70, 80, 80}));
  EXPECT_EQ(b->Lock(16, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, 2, nullptr, 0), DSERR_INVALIDPARAM);  // nothing is locked
}

TEST(SoundMixer, RefusesFormatsItCannotPlay) {
  SoundDevice dev;
  std::unique_ptr<SoundBuffer> b;
  WAVEFORMATEX bad = plat::PcmFormat(2, 44100, 16);
  bad.nBlockAlign = 3;
  EXPECT_EQ(dev.CreateBuffer(bad, 400, 0, &b), DSERR_BADFORMAT);
  EXPECT_EQ(dev.CreateBuffer(plat::PcmFormat(3, 44100, 16), 600, 0, &b), DSERR_BADFORMAT);
  EXPECT_EQ(dev.CreateBuffer(plat::PcmFormat(1, 44100, 24), 600, 0, &b), DSERR_BADFORMAT);
  EXPECT_EQ(dev.CreateBuffer(plat::PcmFormat(1, 0, 16), 600, 0, &b), DSERR_BADFORMAT);
  EXPECT_EQ(dev.CreateBuffer(plat::PcmFormat(1, 44100, 16), 1, 0, &b), DSERR_INVALIDPARAM);
  EXPECT_EQ(dev.CreateBuffer(plat::PcmFormat(1, 44100, 16), 0x7FFFFFFF, 0, &b), DSERR_INVALIDPARAM);
  EXPECT_EQ(b, nullptr);
}

TEST(SoundMixer, AStreamPlaysWhatIsQueuedAndIsSilentWhenItRunsDry) {
  SoundDevice dev;
  auto s = dev.CreateStream(2, 44100);
  ASSERT_NE(s, nullptr);
  const std::int16_t frames[4] = {5, -5, 7, -7};
  EXPECT_EQ(s->Push(frames, 2), 2);
  s->Play();
  EXPECT_EQ(Mix(dev, 3), (std::vector<std::int16_t>{5, -5, 7, -7, 0, 0}));
  EXPECT_EQ(s->Queued(), 0);
  EXPECT_EQ(s->Push(frames, 1), 1);
  EXPECT_EQ(Mix(dev, 1), (std::vector<std::int16_t>{5, -5}));
  EXPECT_EQ(dev.CreateStream(3, 44100), nullptr);
}

// The headless sink mixes as the virtual clock moves, and before it goes on it
// waits for the thread that handles the notifications it raised.
TEST(NullSoundSink, MixesWithTheVirtualClockAndWaitsForTheNotificationHandler) {
  ForceHeadless(true);
  UseVirtualClock(5000);
  HRESULT hr = E_FAIL;
  auto dev = OpenSoundDevice(&hr);
  ASSERT_EQ(hr, DS_OK);
  NullSoundSink* sink = dev->HeadlessSink();
  ASSERT_NE(sink, nullptr);
  std::unique_ptr<SoundBuffer> b;
  ASSERT_EQ(dev->CreateBuffer(plat::PcmFormat(1, 44100, 16), 882, DSBCAPS_CTRLPOSITIONNOTIFY, &b), DS_OK);  // 10 ms
  Event segment(false, false);
  const DSBPOSITIONNOTIFY n{881, &segment};
  b->SetNotificationPositions(1, &n);
  // The handler writes the next value into the whole buffer each time it is told
  // that the buffer has played; it takes real time doing so.
  std::atomic<int> handled{0};
  MessageQueue queue;
  Thread handler;
  Event started(true, false);
  handler.Start([&] {
    Event* events[1] = {&segment};
    BecomeHandler(events);
    started.Set();
    while (MsgWaitForMultiple(events, queue, INFINITE_WAIT) == WAIT_OBJECT_0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const int value = ++handled * 100;
      void* p = nullptr;
      DWORD len = 0;
      b->Lock(0, 0, &p, &len, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
      for (DWORD i = 0; i < len / 2; ++i) static_cast<std::int16_t*>(p)[i] = (std::int16_t)value;
      b->Unlock(p, len, nullptr, 0);
    }
  });
  ASSERT_EQ(started.Wait(5000), WAIT_OBJECT_0);
  sink->StartCapture();
  b->Play(DSBPLAY_LOOPING);
  for (int i = 0; i < 5; ++i) AdvanceVirtualClock(10);
  queue.PostQuit(0);
  handler.Join();
  const std::vector<std::int16_t> out = sink->TakeCaptured();
  ASSERT_EQ(out.size(), 5u * 441 * 2);
  // Each 10 ms holds the value the handler wrote after the previous 10 ms.
  for (int pass = 0; pass < 5; ++pass)
    for (int f = 0; f < 441; ++f) ASSERT_EQ(out[(pass * 441 + f) * 2], pass * 100) << pass << " " << f;
  EXPECT_EQ(handled.load(), 5);
  b.reset();
  dev.reset();
  UseRealClock();
}

}  // namespace

namespace {

// SDL's audio thread pulls the mix (here from SDL's silent driver, which the test
// environment selects): a looping buffer's cursor moves in real time.
TEST(SdlSoundOutput, TheAudioThreadMixesWhileTheBufferPlays) {
  plat::SoundDevice dev;
  auto output = plat::sdl::OpenSoundOutput(dev);
  if (!output) GTEST_SKIP() << "no SDL audio driver here";
  std::unique_ptr<plat::SoundBuffer> b;
  ASSERT_EQ(dev.CreateBuffer(plat::PcmFormat(2, 44100, 16), 44100 * 4, 0, &b), DS_OK);
  b->Play(DSBPLAY_LOOPING);
  DWORD play = 0;
  for (int i = 0; i < 500 && play == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b->GetCurrentPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
  output.reset();  // closing waits for the audio thread
}

}  // namespace

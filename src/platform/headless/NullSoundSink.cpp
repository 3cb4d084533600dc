/*
 * Turns elapsed clock time into mixed sound. Two triggers lead to CatchUpLocked: the virtual
 * clock's hook, which visits the registered sinks, and a pacer thread that acts while the real
 * clock is in use. m_lock guards the time and frame counts and the capture; m_paceLock guards the
 * stop flag.
 */
#include "platform/headless/NullSoundSink.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/Clock.h"
#include "platform/SoundMixer.h"

namespace plat {

namespace {

constexpr DWORD kLongestStepMs = 60000;

std::mutex g_sinksLock;
std::vector<NullSoundSink*> g_sinks;

}  // namespace

// The virtual clock's hook. A sink already busy on another thread is skipped: its
// loop reads the clock again before it ends.
void ClockAdvanced() {
  // Held through the loop, so a sink cannot finish its destructor while it is being used here.
  std::unique_lock lock(g_sinksLock, std::try_to_lock);
  if (!lock) return;
  for (NullSoundSink* sink : g_sinks) {
    std::unique_lock sinkLock(sink->m_lock, std::try_to_lock);
    if (sinkLock) sink->CatchUpLocked();
  }
}

NullSoundSink::NullSoundSink(Mixer& mixer) : m_mixer(mixer), m_lastTick(GetTickCount()) {
  {
    std::lock_guard lock(g_sinksLock);
    g_sinks.push_back(this);
  }
  SetVirtualClockHook(&ClockAdvanced);
  m_pacer = std::thread([this] { PaceRealClock(); });
}

NullSoundSink::~NullSoundSink() {
  {
    std::lock_guard lock(m_paceLock);
    m_stop = true;
  }
  m_paceWake.notify_all();
  // The pacer must end before the members it uses are destroyed.
  m_pacer.join();
  std::lock_guard lock(g_sinksLock);
  std::erase(g_sinks, this);
}

void NullSoundSink::PaceRealClock() {
  std::unique_lock lock(m_paceLock);
  while (!m_stop) {
    // An early wake does no harm: CatchUp mixes by the clock, not by the number of wakes.
    m_paceWake.wait_for(lock, std::chrono::milliseconds(10));
    if (!m_stop && !IsVirtualClock()) CatchUp();
  }
}

void NullSoundSink::CatchUp() {
  std::lock_guard lock(m_lock);
  CatchUpLocked();
}

void NullSoundSink::CatchUpLocked() {
  for (;;) {
    const DWORD now = GetTickCount();
    const DWORD delta = now - m_lastTick;
    m_lastTick = now;
    // The difference is unsigned, so a clock set back by 1 ms gives 4294967295, fails this test
    // and adds nothing.
    if (delta <= kLongestStepMs) m_ms += delta;
    // Worked out from the total time, so the fractions dropped by the division do not pile up from
    // step to step.
    const std::uint64_t due = m_ms * kMixRate / 1000;
    if (m_frames >= due) return;
    const int n = (int)std::min<std::uint64_t>(due - m_frames, kMaxDeviceFrames);
    m_chunk.resize((std::size_t)n * 2);
    m_fired.clear();
    {
      // Released before the wait below, so that threads handling the notifications can take the
      // mixer's lock.
      std::lock_guard mix(m_mixer.m_lock);
      m_mixer.Mix(m_chunk.data(), n, &m_fired);
    }
    m_frames += (std::uint64_t)n;
    if (m_capturing) m_captured.insert(m_captured.end(), m_chunk.begin(), m_chunk.end());
    if (!m_fired.empty()) WaitUntilHandled(m_fired, kHandlerWaitMs);
  }
}

void NullSoundSink::StartCapture() {
  std::lock_guard lock(m_lock);
  m_capturing = true;
  m_captured.clear();
}

std::vector<std::int16_t> NullSoundSink::TakeCaptured() {
  std::lock_guard lock(m_lock);
  // Leaves an empty buffer behind; capturing goes on.
  return std::exchange(m_captured, {});
}

std::uint64_t NullSoundSink::FramesMixed() const {
  std::lock_guard lock(m_lock);
  return m_frames;
}

}  // namespace plat

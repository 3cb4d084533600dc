// The headless sound output: it plays nothing aloud but mixes as time passes on
// the clock (at each advance of the virtual clock, or every few milliseconds on the
// real one), so that play cursors move, notifications fire and sounds end as they
// would on a device. Tests can capture the mixed samples.
//
// After a stretch that signalled notifications it waits (a bounded real time) until
// the threads that handle them are done, so a run under the virtual clock mixes and
// refills at the same points every time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Sound.h"

namespace plat {

class NullSoundSink : public SoundOutput {
 public:
  explicit NullSoundSink(Mixer& mixer);
  ~NullSoundSink() override;

  // Mixes the time that passed on the clock since the last call, in steps of at
  // most a device period. A clock that went back, or jumped by more than a minute,
  // starts counting afresh from where it stands.
  void CatchUp();
  // Keeps every mixed frame from now on (interleaved stereo).
  void StartCapture();
  std::vector<std::int16_t> TakeCaptured();
  std::uint64_t FramesMixed() const;

  static constexpr DWORD kHandlerWaitMs = 2000;

 private:
  void CatchUpLocked();
  void PaceRealClock();

  Mixer& m_mixer;
  mutable std::mutex m_lock;
  DWORD m_lastTick;
  std::uint64_t m_ms = 0;
  std::uint64_t m_frames = 0;
  bool m_capturing = false;
  std::vector<std::int16_t> m_captured;
  std::vector<std::int16_t> m_chunk;
  std::vector<Event*> m_fired;

  std::mutex m_paceLock;
  std::condition_variable m_paceWake;
  bool m_stop = false;
  std::thread m_pacer;

  friend void ClockAdvanced();
};

}  // namespace plat

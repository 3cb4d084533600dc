// The mixer behind plat::SoundDevice: its voices and the mixing of them into
// 44100 Hz 16-bit stereo. One lock guards every voice, so buffers can be played,
// locked and changed from any thread while an output thread mixes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Sound.h"

namespace plat {

struct MixVoice {
  // The format of the bytes (a stream voice always holds 16-bit samples).
  int channels = 1;
  int bits = 16;
  int blockAlign = 2;
  DWORD frames = 0;                    // whole frames in the data (buffer voice)
  std::vector<std::uint8_t> data;      // buffer voice: its bytes; stream voice: queued frames
  std::vector<std::uint8_t> staging;   // what a lock hands out, copied in at Unlock
  std::uint64_t pos = 0;               // play position in frames, 32.32 fixed point
  std::uint64_t step = 1ull << 32;     // source frames per output frame
  bool playing = false;
  bool looping = false;
  bool stream = false;
  LONG volume = 0, pan = 0;
  float gainL = 1.0f, gainR = 1.0f;
  std::vector<DSBPOSITIONNOTIFY> notify;
  // The open lock: offset and length of the two regions.
  bool locked = false;
  DWORD lockOffset = 0, lockLen1 = 0, lockLen2 = 0;
  // Stream voice: frames of `data` already played.
  std::size_t streamHead = 0;

  void SetGains();
  std::size_t StreamFrames() const { return data.size() / blockAlign - streamHead; }
};

class Mixer {
 public:
  std::mutex m_lock;

  int Add(std::unique_ptr<MixVoice> voice);  // under the lock
  void Remove(int id);                        // under the lock
  MixVoice* Voice(int id) { return m_voices[id].get(); }

  // Mixes frames into out; the events it signalled are appended to fired (they are
  // signalled under the lock, so a buffer that goes away cannot lose one halfway).
  void Mix(std::int16_t* out, int frames, std::vector<Event*>* fired);
  // Stops a playing buffer voice and signals its stop positions (under the lock).
  // Without a list the events are kept, and the next Mix reports them as its own.
  void StopVoice(MixVoice& v, std::vector<Event*>* fired);

 private:
  void MixBuffer(MixVoice& v, float* acc, int frames, std::vector<Event*>* fired);
  void MixStream(MixVoice& v, float* acc, int frames);
  std::vector<std::unique_ptr<MixVoice>> m_voices;  // free slots are empty
  std::vector<float> m_acc;
  std::vector<Event*> m_stopsSignalled;  // by Stop calls since the last Mix
};

}  // namespace plat

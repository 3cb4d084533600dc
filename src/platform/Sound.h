// The sound device the game plays through: a software mixer of sound buffers in any
// 8- or 16-bit PCM format, mixed to 44100 Hz 16-bit stereo and handed to an output
// (SDL audio on the desktop, a sink on the virtual clock when headless).
//
// A buffer has the operations the game's sound code calls, with their usual
// spelling and results: two-region locks, play (once or looping), stop, the play
// cursor, volume and pan in hundredths of a decibel, and position notifications
// (events signalled when the play cursor passes an offset, or when the buffer
// stops). The video player's sound goes through a stream that is fed as decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Sync.h"
#include "platform/WinTypes.h"

// The description of a PCM format (18 bytes in files: cbSize counts extra bytes).
struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};
constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 17;

struct DSBPOSITIONNOTIFY {
  DWORD dwOffset = 0;
  plat::Event* hEventNotify = nullptr;
};
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFF;

enum : DWORD {
  DSBCAPS_PRIMARYBUFFER = 0x00000001,
  DSBCAPS_STATIC = 0x00000002,
  DSBCAPS_CTRLPAN = 0x00000040,
  DSBCAPS_CTRLVOLUME = 0x00000080,
  DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100,
  DSBCAPS_GETCURRENTPOSITION2 = 0x00010000,
};
enum : DWORD { DSBPLAY_LOOPING = 0x00000001 };
enum : DWORD { DSBSTATUS_PLAYING = 0x00000001, DSBSTATUS_BUFFERLOST = 0x00000002, DSBSTATUS_LOOPING = 0x00000004 };
enum : DWORD { DSBLOCK_FROMWRITECURSOR = 0x00000001, DSBLOCK_ENTIREBUFFER = 0x00000002 };
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = (HRESULT)0x8878000A;
constexpr HRESULT DSERR_INVALIDCALL = (HRESULT)0x88780032;
constexpr HRESULT DSERR_INVALIDPARAM = (HRESULT)0x80070057;
constexpr HRESULT DSERR_BADFORMAT = (HRESULT)0x88780064;
constexpr HRESULT DSERR_NODRIVER = (HRESULT)0x88780078;
constexpr HRESULT DSERR_OUTOFMEMORY = (HRESULT)0x8007000E;

namespace plat {

class Mixer;
class NullSoundSink;

constexpr int kMixRate = 44100;      // the device's output: 16-bit stereo at this rate
constexpr int kMaxDeviceFrames = 1024;
constexpr DWORD kMaxBufferBytes = 0x0FFFFFFF;

// True for a format the mixer plays: PCM, 1 or 2 channels, 8 or 16 bits, a block
// of channels x bytes per sample, 100 to 200000 samples per second.
bool IsMixablePcm(const WAVEFORMATEX& f);

// The format of PCM with these channels, samples per second and bits per sample.
WAVEFORMATEX PcmFormat(int channels, int rate, int bits);

// The linear gain of a volume in hundredths of a decibel (-10000..0; 0 gives 1).
float VolumeToGain(LONG hundredthsDb);

// One sound buffer: its bytes in the buffer's format, a play cursor, a loop flag.
// Every operation may be called from any thread.
class SoundBuffer {
 public:
  ~SoundBuffer();  // stops without notifying and leaves the mixer
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Up to two regions (the second when the range wraps past the end); the caller
  // writes them and hands them back to Unlock with the bytes written. The region
  // pointers stay valid until Unlock; playing goes on meanwhile.
  HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags);
  HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2);
  HRESULT Play(DWORD flags);
  HRESULT Stop();
  HRESULT GetStatus(DWORD* status) const;
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) const;
  HRESULT SetCurrentPosition(DWORD offset);
  HRESULT SetVolume(LONG hundredthsDb);  // DSBVOLUME_MIN..DSBVOLUME_MAX
  HRESULT GetVolume(LONG* hundredthsDb) const;
  HRESULT SetPan(LONG hundredthsDb);     // DSBPAN_LEFT..DSBPAN_RIGHT
  HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions);
  const WAVEFORMATEX& Format() const { return m_format; }
  DWORD Size() const { return m_size; }

 private:
  friend class SoundDevice;
  SoundBuffer(std::shared_ptr<Mixer> mixer, int voice, const WAVEFORMATEX& format, DWORD size);
  std::shared_ptr<Mixer> m_mixer;
  int m_voice;
  WAVEFORMATEX m_format;
  DWORD m_size;
};

// A voice fed with 16-bit samples as they are decoded (the video's sound): what is
// queued plays once; when the queue runs dry the voice is silent until fed again.
class SoundStream {
 public:
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Queues interleaved frames; returns how many fit (a few seconds are kept).
  int Push(const std::int16_t* samples, int frames);
  int Queued() const;  // frames not yet played
  void Play();
  void Stop();
  void Clear();
  HRESULT SetVolume(LONG hundredthsDb);
  int Channels() const { return m_channels; }
  int Rate() const { return m_rate; }

 private:
  friend class SoundDevice;
  SoundStream(std::shared_ptr<Mixer> mixer, int voice, int channels, int rate);
  std::shared_ptr<Mixer> m_mixer;
  int m_voice;
  int m_channels;
  int m_rate;
};

// The output of the mixed sound.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
};

// The device: the mixer and its output. Buffers may outlive it (they go silent).
class SoundDevice {
 public:
  SoundDevice();
  ~SoundDevice();

  HRESULT CreateBuffer(const WAVEFORMATEX& format, DWORD bytes, DWORD flags, std::unique_ptr<SoundBuffer>* out);
  // channels 1 or 2, rate 100..200000; none when they are out of range.
  std::unique_ptr<SoundStream> CreateStream(int channels, int rate);
  // Mixes the next frames (44100 Hz, interleaved stereo) into out; the outputs call it.
  void Mix(std::int16_t* out, int frames);
  // The headless sink when this device plays into one, else none.
  NullSoundSink* HeadlessSink() const { return m_sink; }
  Mixer& GetMixer() { return *m_mixer; }

  void SetOutput(std::unique_ptr<SoundOutput> output, NullSoundSink* sink);

 private:
  std::shared_ptr<Mixer> m_mixer;
  std::unique_ptr<SoundOutput> m_output;
  NullSoundSink* m_sink = nullptr;
};

// The program's device: the headless sink when headless is requested or forced,
// else SDL audio; none (and *error set) when no output can be opened.
std::unique_ptr<SoundDevice> OpenSoundDevice(HRESULT* error);

}  // namespace plat

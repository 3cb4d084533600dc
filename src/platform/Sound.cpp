/*
 * Gives callers handles for sound buffers and streams whose real state lives in voices inside a
 * shared mixer. A handle holds a shared reference to the mixer and the index of one voice, and
 * takes the mixer's lock before it touches that voice. The device fills in a new voice first, then
 * adds it and wraps its index in a handle under one hold of the lock. Mixing runs under the same
 * lock, so a change lands between two mixes. That lock is a plain std::mutex: code holding it must
 * not call a method that takes it again.
 */
#include "platform/Sound.h"

#include <algorithm>
#include <cstring>

#include "platform/Presenter.h"
#include "platform/SoundMixer.h"
#include "platform/headless/NullSoundSink.h"
#include "platform/sdl/SdlSoundOutput.h"

namespace plat {

namespace {

constexpr DWORD kMinRate = 100, kMaxRate = 200000;
constexpr int kStreamSeconds = 4;

// Source frames per output frame in 32.32 fixed point. 44100 gives exactly 1 << 32 and 22050 gives
// 1 << 31, values the mixer compares for exactly to pick its faster loops.
std::uint64_t StepFor(DWORD rate) { return ((std::uint64_t)rate << 32) / kMixRate; }

// Volume (pan false) or pan of a voice, both in hundredths of a decibel.
HRESULT SetLevel(Mixer& mixer, int voice, LONG hundredthsDb, bool pan) {
  const LONG low = pan ? DSBPAN_LEFT : DSBVOLUME_MIN, high = pan ? DSBPAN_RIGHT : DSBVOLUME_MAX;
  if (hundredthsDb < low || hundredthsDb > high) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer.m_lock);
  MixVoice& v = *mixer.Voice(voice);
  (pan ? v.pan : v.volume) = hundredthsDb;
  // Mixing reads only the gains, so they must follow every change. Volume -600 with pan 1000 takes
  // the left gain from -1600 and leaves the right at -600: a pan only ever lowers the far side.
  v.SetGains();
  return DS_OK;
}

}  // namespace

WAVEFORMATEX PcmFormat(int channels, int rate, int bits) {
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = (WORD)channels;
  f.nSamplesPerSec = (DWORD)rate;
  f.wBitsPerSample = (WORD)bits;
  f.nBlockAlign = (WORD)(channels * bits / 8);
  f.nAvgBytesPerSec = f.nBlockAlign * (DWORD)rate;
  return f;
}

bool IsMixablePcm(const WAVEFORMATEX& f) {
  // The block size must agree with channels and bits, since cursors are converted with the former
  // and samples are fetched with the latter. nAvgBytesPerSec is not checked.
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= kMinRate &&
         f.nSamplesPerSec <= kMaxRate;
}

// ---------------------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, int voice, const WAVEFORMATEX& format, DWORD size)
    : m_mixer(std::move(mixer)), m_voice(voice), m_format(format), m_size(size) {}

SoundBuffer::~SoundBuffer() {
  // Waits for a running mix to end. The guard lets go before m_mixer is destroyed, so the mutex
  // still exists even if this was the last reference.
  std::lock_guard lock(m_mixer->m_lock);
  m_mixer->Remove(m_voice);
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags) {
  if (!p1 || !n1) return DSERR_INVALIDPARAM;
  std::lock_guard lock(m_mixer->m_lock);
  MixVoice& v = *m_mixer->Voice(m_voice);
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = m_size;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    // The upper 32 bits of pos are whole frames; the fraction is dropped.
    offset = (DWORD)((v.pos >> 32) * v.blockAlign);
  }
  if (offset >= m_size || bytes == 0 || bytes > m_size) return DSERR_INVALIDPARAM;
  // In a 1000-byte buffer, 300 bytes from offset 900 become 100 at the end and 200 at the start.
  // The regions are filled with the current bytes, so any the caller leaves alone go back
  // unchanged.
  const DWORD first = std::min(bytes, m_size - offset);
  const DWORD second = bytes - first;
  if (second && (!p2 || !n2)) return DSERR_INVALIDPARAM;
  // The caller writes a copy, so the mixer never reads bytes being written.
  std::memcpy(v.staging.data() + offset, v.data.data() + offset, first);
  if (second) std::memcpy(v.staging.data(), v.data.data(), second);
  v.locked = true;
  v.lockOffset = offset;
  v.lockLen1 = first;
  v.lockLen2 = second;
  *p1 = v.staging.data() + offset;
  *n1 = first;
  if (p2) *p2 = second ? v.staging.data() : nullptr;
  if (n2) *n2 = second;
  return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* p1, DWORD n1, void* p2, DWORD n2) {
  std::lock_guard lock(m_mixer->m_lock);
  MixVoice& v = *m_mixer->Voice(m_voice);
  // The pointers must be those Lock gave out, while the lengths may be shorter and only that many
  // bytes are copied. A refused call leaves the lock open.
  if (!v.locked || p1 != v.staging.data() + v.lockOffset || n1 > v.lockLen1 ||
      (n2 && (p2 != v.staging.data() || n2 > v.lockLen2)))
    return DSERR_INVALIDPARAM;
  std::memcpy(v.data.data() + v.lockOffset, p1, n1);
  if (n2) std::memcpy(v.data.data(), p2, n2);
  v.locked = false;
  return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD flags) {
  std::lock_guard lock(m_mixer->m_lock);
  MixVoice& v = *m_mixer->Voice(m_voice);
  // The position is not touched, so a stopped buffer resumes where it was. One that ran to its end
  // starts over, because the mixer has set its position back to 0.
  v.playing = true;
  v.looping = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  std::lock_guard lock(m_mixer->m_lock);
  // Stop events are signalled here at once; with no list given, the mixer also keeps them for its
  // next Mix to report. A voice that isn't playing signals nothing.
  m_mixer->StopVoice(*m_mixer->Voice(m_voice), nullptr);
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) const {
  if (!status) return DSERR_INVALIDPARAM;
  std::lock_guard lock(m_mixer->m_lock);
  const MixVoice& v = *m_mixer->Voice(m_voice);
  *status = (v.playing ? (DWORD)DSBSTATUS_PLAYING : 0u) | (v.playing && v.looping ? (DWORD)DSBSTATUS_LOOPING : 0u);
  return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) const {
  std::lock_guard lock(m_mixer->m_lock);
  const MixVoice& v = *m_mixer->Voice(m_voice);
  // Both cursors report the same frame-aligned offset.
  const DWORD at = (DWORD)((v.pos >> 32) * v.blockAlign);
  if (play) *play = at;
  if (write) *write = at;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
  if (offset >= m_size) return DSERR_INVALIDPARAM;
  std::lock_guard lock(m_mixer->m_lock);
  MixVoice& v = *m_mixer->Voice(m_voice);
  // Rounds down to a whole frame: offset 7 with 4-byte frames becomes frame 1, which reads back as
  // 4.
  v.pos = (std::uint64_t)(offset / v.blockAlign) << 32;
  return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG hundredthsDb) { return SetLevel(*m_mixer, m_voice, hundredthsDb, false); }

HRESULT SoundBuffer::GetVolume(LONG* hundredthsDb) const {
  if (!hundredthsDb) return DSERR_INVALIDPARAM;
  std::lock_guard lock(m_mixer->m_lock);
  *hundredthsDb = m_mixer->Voice(m_voice)->volume;
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG hundredthsDb) { return SetLevel(*m_mixer, m_voice, hundredthsDb, true); }

HRESULT SoundBuffer::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) {
  if (count && !positions) return DSERR_INVALIDPARAM;
  for (DWORD i = 0; i < count; ++i)
    if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= m_size) return DSERR_INVALIDPARAM;
  std::lock_guard lock(m_mixer->m_lock);
  MixVoice& v = *m_mixer->Voice(m_voice);
  if (v.playing) return DSERR_INVALIDCALL;
  // Replaces the whole list, and a count of 0 clears it. The events are held as bare pointers, so
  // they must outlive their place in the list.
  v.notify.assign(positions, positions + count);
  return DS_OK;
}

// ---------------------------------------------------------------------------

SoundStream::SoundStream(std::shared_ptr<Mixer> mixer, int voice, int channels, int rate)
    : m_mixer(std::move(mixer)), m_voice(voice), m_channels(channels), m_rate(rate) {}

SoundStream::~SoundStream() {
  std::lock_guard lock(m_mixer->m_lock);
  m_mixer->Remove(m_voice);
}

int SoundStream::Push(const std::int16_t* samples, int frames) {
  if (!samples || frames <= 0) return 0;
  std::lock_guard lock(m_mixer->m_lock);
  MixVoice& v = *m_mixer->Voice(m_voice);
  // The queue is capped at four seconds at the stream's own rate. The inner min keeps the unsigned
  // subtraction from wrapping. At 22050 Hz the cap is 88200 frames, so with 88000 queued a push of
  // 1024 takes 200 and the caller keeps the rest.
  const std::size_t room = (std::size_t)m_rate * kStreamSeconds - std::min<std::size_t>(
                               v.StreamFrames(), (std::size_t)m_rate * kStreamSeconds);
  const int n = (int)std::min<std::size_t>(room, (std::size_t)frames);
  const auto* b = reinterpret_cast<const std::uint8_t*>(samples);
  v.data.insert(v.data.end(), b, b + (std::size_t)n * v.blockAlign);
  return n;
}

int SoundStream::Queued() const {
  std::lock_guard lock(m_mixer->m_lock);
  // At rates other than 44100 Hz this can settle at 1, as blending needs a following frame.
  return (int)m_mixer->Voice(m_voice)->StreamFrames();
}

void SoundStream::Play() {
  std::lock_guard lock(m_mixer->m_lock);
  m_mixer->Voice(m_voice)->playing = true;
}

void SoundStream::Stop() {
  std::lock_guard lock(m_mixer->m_lock);
  m_mixer->Voice(m_voice)->playing = false;
}

void SoundStream::Clear() {
  std::lock_guard lock(m_mixer->m_lock);
  MixVoice& v = *m_mixer->Voice(m_voice);
  // These three go together: a stale streamHead would make the unsigned frame count wrap once the
  // data is gone. The playing flag stays as it was.
  v.data.clear();
  v.streamHead = 0;
  v.pos = 0;
}

HRESULT SoundStream::SetVolume(LONG hundredthsDb) { return SetLevel(*m_mixer, m_voice, hundredthsDb, false); }

// ---------------------------------------------------------------------------

SoundDevice::SoundDevice() : m_mixer(std::make_shared<Mixer>()) {}

SoundDevice::~SoundDevice() {
  // The output stops pulling before the mixer can go.
  m_output.reset();
}

// The sink is not owned; it must be null or point into the output passed with it.
void SoundDevice::SetOutput(std::unique_ptr<SoundOutput> output, NullSoundSink* sink) {
  m_output = std::move(output);
  m_sink = sink;
}

HRESULT SoundDevice::CreateBuffer(const WAVEFORMATEX& format, DWORD bytes, DWORD flags,
                                  std::unique_ptr<SoundBuffer>* out) {
  if (!out) return DSERR_INVALIDPARAM;
  // Must come before the lock below: destroying an old buffer takes that same lock.
  out->reset();
  if (flags & DSBCAPS_PRIMARYBUFFER) return DSERR_INVALIDCALL;
  if (!IsMixablePcm(format)) return DSERR_BADFORMAT;
  // At least one whole frame is required, since the mixer computes the frame count minus one.
  if (bytes < format.nBlockAlign || bytes > kMaxBufferBytes) return DSERR_INVALIDPARAM;
  auto v = std::make_unique<MixVoice>();
  v->channels = format.nChannels;
  v->bits = format.wBitsPerSample;
  v->blockAlign = format.nBlockAlign;
  v->frames = bytes / format.nBlockAlign;
  v->step = StepFor(format.nSamplesPerSec);
  // Silence is 128 for unsigned 8-bit samples and 0 for 16-bit ones.
  try {
    // A new buffer holds silence.
    v->data.assign(bytes, format.wBitsPerSample == 8 ? 128 : 0);
    v->staging.resize(bytes);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  std::lock_guard lock(m_mixer->m_lock);
  const int id = m_mixer->Add(std::move(v));
  out->reset(new SoundBuffer(m_mixer, id, format, bytes));
  return DS_OK;
}

std::unique_ptr<SoundStream> SoundDevice::CreateStream(int channels, int rate) {
  if (channels < 1 || channels > 2 || rate < (int)kMinRate || rate > (int)kMaxRate) return nullptr;
  auto v = std::make_unique<MixVoice>();
  v->stream = true;
  v->channels = channels;
  v->bits = 16;
  v->blockAlign = 2 * channels;
  v->step = StepFor((DWORD)rate);
  std::lock_guard lock(m_mixer->m_lock);
  const int id = m_mixer->Add(std::move(v));
  return std::unique_ptr<SoundStream>(new SoundStream(m_mixer, id, channels, rate));
}

void SoundDevice::Mix(std::int16_t* out, int frames) {
  std::lock_guard lock(m_mixer->m_lock);
  m_mixer->Mix(out, frames, nullptr);
}

std::unique_ptr<SoundDevice> OpenSoundDevice(HRESULT* error) {
  auto device = std::make_unique<SoundDevice>();
  if (HeadlessSelected()) {
    auto sink = std::make_unique<NullSoundSink>(device->GetMixer());
    // Taken before the move empties the unique_ptr.
    NullSoundSink* raw = sink.get();
    device->SetOutput(std::move(sink), raw);
  } else {
    auto output = sdl::OpenSoundOutput(*device);
    if (!output) {
      if (error) *error = DSERR_NODRIVER;
      return nullptr;
    }
    device->SetOutput(std::move(output), nullptr);
  }
  if (error) *error = DS_OK;
  return device;
}

}  // namespace plat

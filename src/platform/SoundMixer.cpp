#include "platform/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

template <int Bits>
inline int Fetch(const std::uint8_t* d, std::size_t sample) {
  if constexpr (Bits == 8) {
    return ((int)d[sample] - 128) << 8;
  } else {
    std::int16_t v;
    std::memcpy(&v, d + 2 * sample, 2);
    return v;
  }
}

// Mixes n output frames from d, starting at the 32.32 frame position pos. At unit
// step the frames are taken as they are; otherwise each output frame is the linear
// blend of source frames i and i + 1, so every frame read must lie inside d.
template <int Bits, int Ch, bool Unit>
void MixRun(const std::uint8_t* d, std::uint64_t& pos, std::uint64_t step, int n, int* acc, int gl, int gr) {
  if constexpr (Unit) {
    const std::size_t first = (std::size_t)(pos >> 32) * Ch;
    for (int k = 0; k < n; ++k) {
      const int l = Fetch<Bits>(d, first + (std::size_t)k * Ch);
      const int r = Ch == 2 ? Fetch<Bits>(d, first + (std::size_t)k * Ch + 1) : l;
      acc[2 * k] += (l * gl) >> 16;
      acc[2 * k + 1] += (r * gr) >> 16;
    }
    pos += (std::uint64_t)n << 32;
  } else {
    for (int k = 0; k < n; ++k) {
      const std::size_t f = (std::size_t)(pos >> 32) * Ch;
      const int frac = (int)((pos >> 17) & 0x7FFF);
      const int l0 = Fetch<Bits>(d, f), l1 = Fetch<Bits>(d, f + Ch);
      const int l = l0 + (((l1 - l0) * frac) >> 15);
      int r = l;
      if constexpr (Ch == 2) {
        const int r0 = Fetch<Bits>(d, f + 1), r1 = Fetch<Bits>(d, f + 1 + Ch);
        r = r0 + (((r1 - r0) * frac) >> 15);
      }
      acc[2 * k] += (l * gl) >> 16;
      acc[2 * k + 1] += (r * gr) >> 16;
      pos += step;
    }
  }
}

using RunFn = void (*)(const std::uint8_t*, std::uint64_t&, std::uint64_t, int, int*, int, int);

// [8 or 16 bits][mono or stereo][unit step]
constexpr RunFn kRuns[2][2][2] = {
    {{MixRun<8, 1, false>, MixRun<8, 1, true>}, {MixRun<8, 2, false>, MixRun<8, 2, true>}},
    {{MixRun<16, 1, false>, MixRun<16, 1, true>}, {MixRun<16, 2, false>, MixRun<16, 2, true>}},
};

RunFn RunFor(const MixVoice& v, bool unit) { return kRuns[v.bits == 16][v.channels == 2][unit]; }

// One output frame blended from frame `at` and frame `next` (the wrap or the end).
void MixEdgeFrame(const MixVoice& v, const std::uint8_t* d, std::size_t at, std::size_t next, int* acc) {
  const int frac = (int)((v.pos >> 17) & 0x7FFF);
  int s[2];
  for (int c = 0; c < 2; ++c) {
    const int ch = c < v.channels ? c : 0;
    const std::size_t a = at * v.channels + ch, b = next * v.channels + ch;
    const int x = v.bits == 8 ? Fetch<8>(d, a) : Fetch<16>(d, a);
    const int y = v.bits == 8 ? Fetch<8>(d, b) : Fetch<16>(d, b);
    s[c] = x + (((y - x) * frac) >> 15);
  }
  acc[0] += (s[0] * v.gainL) >> 16;
  acc[1] += (s[1] * v.gainR) >> 16;
}

void Signal(Event* e, std::vector<Event*>* fired) {
  if (!e) return;
  e->Set();
  if (fired) fired->push_back(e);
}

// Signals the notifications whose byte offset lies in frames [from, to).
void NotifyPassed(const MixVoice& v, std::uint64_t from, std::uint64_t to, std::vector<Event*>* fired) {
  for (const DSBPOSITIONNOTIFY& n : v.notify) {
    if (n.dwOffset == DSBPN_OFFSETSTOP) continue;
    const std::uint64_t f = n.dwOffset / (DWORD)v.blockAlign;
    if (f >= from && f < to) Signal(n.hEventNotify, fired);
  }
}

}  // namespace

int VolumeToGain(LONG hundredthsDb) {
  if (hundredthsDb >= 0) return 65536;
  if (hundredthsDb <= DSBVOLUME_MIN) return 0;
  return (int)std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0));
}

void MixVoice::SetGains() {
  gainL = VolumeToGain(volume - std::max<LONG>(pan, 0));
  gainR = VolumeToGain(volume + std::min<LONG>(pan, 0));
}

int Mixer::Add(std::unique_ptr<MixVoice> voice) {
  for (std::size_t i = 0; i < m_voices.size(); ++i)
    if (!m_voices[i]) {
      m_voices[i] = std::move(voice);
      return (int)i;
    }
  m_voices.push_back(std::move(voice));
  return (int)m_voices.size() - 1;
}

void Mixer::Remove(int id) { m_voices[id].reset(); }

void Mixer::StopVoice(MixVoice& v, std::vector<Event*>* fired) {
  if (!v.playing) return;
  v.playing = false;
  for (const DSBPOSITIONNOTIFY& n : v.notify)
    if (n.dwOffset == DSBPN_OFFSETSTOP) Signal(n.hEventNotify, fired ? fired : &m_stopsSignalled);
}

void Mixer::Mix(std::int16_t* out, int frames, std::vector<Event*>* fired) {
  m_acc.assign((std::size_t)frames * 2, 0);
  if (fired) fired->insert(fired->end(), m_stopsSignalled.begin(), m_stopsSignalled.end());
  m_stopsSignalled.clear();
  for (auto& v : m_voices) {
    if (!v || !v->playing) continue;
    if (v->stream)
      MixStream(*v, m_acc.data(), frames);
    else
      MixBuffer(*v, m_acc.data(), frames, fired);
  }
  for (std::size_t i = 0; i < m_acc.size(); ++i) out[i] = (std::int16_t)std::clamp(m_acc[i], -32768, 32767);
}

void Mixer::MixBuffer(MixVoice& v, int* acc, int frames, std::vector<Event*>* fired) {
  const bool unit = v.step == (1ull << 32);
  const std::uint64_t total = v.frames;
  const std::uint8_t* d = v.data.data();
  int done = 0;
  while (done < frames && v.playing) {
    const std::uint64_t from = v.pos >> 32;
    const std::uint64_t lastWhole = (total - 1) << 32;
    if (unit) {
      const int n = (int)std::min<std::uint64_t>(frames - done, total - from);
      RunFor(v, true)(d, v.pos, v.step, n, acc + 2 * done, v.gainL, v.gainR);
      done += n;
    } else if (v.pos < lastWhole) {
      const std::uint64_t fit = (lastWhole - v.pos + v.step - 1) / v.step;
      const int n = (int)std::min<std::uint64_t>(frames - done, fit);
      RunFor(v, false)(d, v.pos, v.step, n, acc + 2 * done, v.gainL, v.gainR);
      done += n;
    } else {
      // The last frame blends into the first when looping, else holds.
      MixEdgeFrame(v, d, (std::size_t)from, v.looping ? 0 : (std::size_t)from, acc + 2 * done);
      v.pos += v.step;
      ++done;
    }
    const std::uint64_t to = v.pos >> 32;
    NotifyPassed(v, from, std::min(to, total), fired);
    if (to >= total) {
      if (v.looping) {
        v.pos -= total << 32;
        NotifyPassed(v, 0, v.pos >> 32, fired);
      } else {
        v.pos = 0;
        StopVoice(v, fired);
      }
    }
  }
}

void Mixer::MixStream(MixVoice& v, int* acc, int frames) {
  const bool unit = v.step == (1ull << 32);
  const std::uint8_t* d = v.data.data() + v.streamHead * v.blockAlign;
  const std::uint64_t avail = v.StreamFrames();
  // Frames that can be mixed with what is queued (a blend needs the next one too).
  std::uint64_t fit = 0;
  if (unit) {
    fit = avail - std::min<std::uint64_t>(avail, v.pos >> 32);
  } else if (avail >= 2 && v.pos < ((avail - 1) << 32)) {
    fit = (((avail - 1) << 32) - v.pos + v.step - 1) / v.step;
  }
  const int n = (int)std::min<std::uint64_t>(frames, fit);
  if (n > 0) RunFor(v, unit)(d, v.pos, v.step, n, acc, v.gainL, v.gainR);
  const std::size_t played = (std::size_t)std::min<std::uint64_t>(v.pos >> 32, avail);
  v.streamHead += played;
  v.pos -= (std::uint64_t)played << 32;
  // Drop what has been played once it is half the queue.
  if (v.streamHead * 2 * v.blockAlign > v.data.size()) {
    v.data.erase(v.data.begin(), v.data.begin() + (std::ptrdiff_t)(v.streamHead * v.blockAlign));
    v.streamHead = 0;
  }
}

}  // namespace plat

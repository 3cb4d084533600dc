#include "platform/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/NoCoverage.h"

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

// The weight of the next source frame at a 32.32 position, in 1/32768ths.
inline float Fraction(std::uint64_t pos) { return (float)((pos >> 17) & 0x7FFF) * (1.0f / 32768.0f); }

inline float Blend(int a, int b, float frac) { return (float)a + (float)(b - a) * frac; }

// Mixes n output frames from d, starting at the 32.32 frame position pos. At unit
// step the frames are taken as they are; otherwise each output frame is the linear
// blend of source frames i and i + 1, so every frame read must lie inside d.
template <int Bits, int Ch, bool Unit>
ZR5_NO_COVERAGE void MixRun(const std::uint8_t* d, std::uint64_t& pos, std::uint64_t step, int n, float* acc, float gl, float gr) {
  if constexpr (Unit) {
    const std::size_t first = (std::size_t)(pos >> 32) * Ch;
    for (int k = 0; k < n; ++k) {
      const int l = Fetch<Bits>(d, first + (std::size_t)k * Ch);
      const int r = Ch == 2 ? Fetch<Bits>(d, first + (std::size_t)k * Ch + 1) : l;
      acc[2 * k] += (float)l * gl;
      acc[2 * k + 1] += (float)r * gr;
    }
    pos += (std::uint64_t)n << 32;
  } else {
    for (int k = 0; k < n; ++k) {
      const std::size_t f = (std::size_t)(pos >> 32) * Ch;
      const float frac = Fraction(pos);
      const float l = Blend(Fetch<Bits>(d, f), Fetch<Bits>(d, f + Ch), frac);
      const float r = Ch == 2 ? Blend(Fetch<Bits>(d, f + 1), Fetch<Bits>(d, f + 1 + Ch), frac) : l;
      acc[2 * k] += l * gl;
      acc[2 * k + 1] += r * gr;
      pos += step;
    }
  }
}

// The same blend for a source at a whole fraction 1/M of the mix rate (22050 and
// 11025 Hz): each source frame gives M output frames at fixed weights, so the
// position need not be taken apart for every output frame. Same results.
template <int Bits, int Ch, int M>
void MixUpRun(const std::uint8_t* d, std::uint64_t& pos, std::uint64_t step, int n, float* acc, float gl, float gr) {
  // Up to the next whole source frame one output frame at a time, then M at a time.
  const std::uint64_t toWhole = (pos & 0xFFFFFFFFu) ? ((1ull << 32) - (pos & 0xFFFFFFFFu) + step - 1) / step : 0;
  int k = (int)std::min<std::uint64_t>(toWhole, (std::uint64_t)n);
  MixRun<Bits, Ch, false>(d, pos, step, k, acc, gl, gr);
  const std::size_t f = (std::size_t)(pos >> 32);
  const int groups = (n - k) / M;
  float* out = acc + 2 * k;
  for (int g = 0; g < groups; ++g) {
    const std::size_t at = (f + (std::size_t)g) * Ch;
    const int l0 = Fetch<Bits>(d, at), l1 = Fetch<Bits>(d, at + Ch);
    const int r0 = Ch == 2 ? Fetch<Bits>(d, at + 1) : l0, r1 = Ch == 2 ? Fetch<Bits>(d, at + 1 + Ch) : l1;
    for (int m = 0; m < M; ++m) {
      const float frac = (float)m / M;
      out[2 * (g * M + m)] += Blend(l0, l1, frac) * gl;
      out[2 * (g * M + m) + 1] += Blend(r0, r1, frac) * gr;
    }
  }
  k += groups * M;
  pos += step * (std::uint64_t)(groups * M);
  MixRun<Bits, Ch, false>(d, pos, step, n - k, acc + 2 * k, gl, gr);
}

using RunFn = void (*)(const std::uint8_t*, std::uint64_t&, std::uint64_t, int, float*, float, float);

// [8 or 16 bits][mono or stereo][blend, unit step, half step, quarter step]
constexpr RunFn kRuns[2][2][4] = {
    {{MixRun<8, 1, false>, MixRun<8, 1, true>, MixUpRun<8, 1, 2>, MixUpRun<8, 1, 4>},
     {MixRun<8, 2, false>, MixRun<8, 2, true>, MixUpRun<8, 2, 2>, MixUpRun<8, 2, 4>}},
    {{MixRun<16, 1, false>, MixRun<16, 1, true>, MixUpRun<16, 1, 2>, MixUpRun<16, 1, 4>},
     {MixRun<16, 2, false>, MixRun<16, 2, true>, MixUpRun<16, 2, 2>, MixUpRun<16, 2, 4>}},
};

RunFn RunFor(const MixVoice& v, bool unit) {
  int kind = unit ? 1 : 0;
  if (v.step == 1ull << 31) kind = 2;
  if (v.step == 1ull << 30) kind = 3;
  return kRuns[v.bits == 16][v.channels == 2][kind];
}

// One output frame blended from frame `at` and frame `next` (the wrap or the end).
void MixEdgeFrame(const MixVoice& v, const std::uint8_t* d, std::size_t at, std::size_t next, float* acc) {
  const float frac = Fraction(v.pos);
  float s[2];
  for (int c = 0; c < 2; ++c) {
    const int ch = c < v.channels ? c : 0;
    const std::size_t a = at * v.channels + ch, b = next * v.channels + ch;
    s[c] = v.bits == 8 ? Blend(Fetch<8>(d, a), Fetch<8>(d, b), frac) : Blend(Fetch<16>(d, a), Fetch<16>(d, b), frac);
  }
  acc[0] += s[0] * v.gainL;
  acc[1] += s[1] * v.gainR;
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

float VolumeToGain(LONG hundredthsDb) {
  if (hundredthsDb >= 0) return 1.0f;
  if (hundredthsDb <= DSBVOLUME_MIN) return 0.0f;
  return (float)std::pow(10.0, hundredthsDb / 2000.0);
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

ZR5_NO_COVERAGE void Mixer::Mix(std::int16_t* out, int frames, std::vector<Event*>* fired) {
  m_acc.assign((std::size_t)frames * 2, 0.0f);
  if (fired) fired->insert(fired->end(), m_stopsSignalled.begin(), m_stopsSignalled.end());
  m_stopsSignalled.clear();
  for (auto& v : m_voices) {
    if (!v || !v->playing) continue;
    if (v->stream)
      MixStream(*v, m_acc.data(), frames);
    else
      MixBuffer(*v, m_acc.data(), frames, fired);
  }
  // Clamped by hand: this function's callees are not inlined into it.
  const float* acc = m_acc.data();
  for (std::size_t i = 0, n = m_acc.size(); i < n; ++i) {
    const float v = acc[i];
    out[i] = (std::int16_t)(int)(v < -32768.0f ? -32768.0f : 32767.0f < v ? 32767.0f : v);
  }
}

void Mixer::MixBuffer(MixVoice& v, float* acc, int frames, std::vector<Event*>* fired) {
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

void Mixer::MixStream(MixVoice& v, float* acc, int frames) {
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

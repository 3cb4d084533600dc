#include "platform/sdl/SdlSoundOutput.h"

#include <SDL.h>

namespace plat::sdl {

namespace {

constexpr int kPeriodFrames = 512;
static_assert(kPeriodFrames <= kMaxDeviceFrames);

class SdlSoundOutput : public SoundOutput {
 public:
  explicit SdlSoundOutput(SDL_AudioDeviceID id) : m_id(id) {}
  ~SdlSoundOutput() override {
    // Closing waits for a running callback, so the device outlives every mix.
    SDL_CloseAudioDevice(m_id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  SDL_AudioDeviceID m_id;
};

void Callback(void* userdata, Uint8* stream, int len) {
  auto* device = static_cast<SoundDevice*>(userdata);
  device->Mix(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

}  // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput(SoundDevice& device) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kPeriodFrames;
  want.callback = &Callback;
  want.userdata = &device;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware plays.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(id, 0);
  return std::make_unique<SdlSoundOutput>(id);
}

}  // namespace plat::sdl

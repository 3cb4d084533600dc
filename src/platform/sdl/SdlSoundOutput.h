// SDL audio output of the mixer: 44100 Hz 16-bit stereo in periods of 512 frames
// (about 12 ms), mixed on SDL's audio thread as the device asks for them.
#pragma once

#include <memory>

#include "platform/Sound.h"

namespace plat::sdl {

// None when the audio subsystem or the default device cannot be opened.
std::unique_ptr<SoundOutput> OpenSoundOutput(SoundDevice& device);

}  // namespace plat::sdl

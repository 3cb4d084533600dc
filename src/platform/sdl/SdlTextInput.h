// The desktop's text events fed to the input method (platform/Imm.h): SDL's
// composition (text editing) and committed text, and the keys whose characters
// the window system would translate (backspace, tab, enter, escape).
#pragma once

#include <SDL.h>

namespace plat::sdl {

// Asks SDL for text events (and the system input method) on the window.
void StartTextInput();
void StopTextInput();
// Feeds one event to the input method; true when it was a text event.
bool HandleTextEvent(const SDL_Event& e);

}  // namespace plat::sdl

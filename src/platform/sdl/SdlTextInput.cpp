#include "platform/sdl/SdlTextInput.h"

#include <cstring>
#include <string>

#include "platform/Imm.h"

namespace plat::sdl {
namespace {

bool g_composing = false;

// The characters that the window system makes of these keys.
char CharOfKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
  }
}

}  // namespace

void StartTextInput() { SDL_StartTextInput(); }
void StopTextInput() { SDL_StopTextInput(); }

bool HandleTextEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_TEXTEDITING: {
      const char* text = e.edit.text;
      std::string_view s(text, strnlen(text, sizeof e.edit.text));
      if (!s.empty()) {
        if (!g_composing) ImeSetAvailable(true, "IME");
        g_composing = true;
      } else if (!g_composing) {
        return true;
      } else {
        g_composing = false;
      }
      ImeComposition(s, e.edit.start);
      return true;
    }
    case SDL_TEXTINPUT: {
      std::string_view s(e.text.text, strnlen(e.text.text, sizeof e.text.text));
      ImeCommit(s);
      g_composing = false;
      return true;
    }
    case SDL_KEYDOWN: {
      // While composing, these keys belong to the input method.
      char c = CharOfKey(e.key.keysym.sym);
      if (!c || g_composing) return false;
      ImeCommit(std::string_view(&c, 1));
      return false;  // the key itself still goes to the keyboard
    }
    default:
      return false;
  }
}

}  // namespace plat::sdl

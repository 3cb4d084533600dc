// The desktop input devices: SDL's mouse and keyboard events, watched as they
// arrive (whoever pumps the queue), become buffered records with DirectInput scan
// codes; the cursor is the system pointer in the window, mapped to the screen picture.
#pragma once

#include <functional>
#include <memory>

#include "platform/Input.h"

namespace plat {

// The DirectInput scan code of an SDL scan code, extended keys included (keypad
// Enter 156, right Ctrl 157, right Alt 184, the arrows and editing keys 199 to
// 211, the Windows and menu keys 219 to 221); 0 for keys the game has no code for.
int SdlScancodeToScanCode(int sdlScancode);

// windowToScreen maps a window point to the screen picture (the presenter's),
// screenToWindow a screen point back to the window (for placing the cursor).
std::unique_ptr<InputBackend> MakeSdlInput(std::function<POINT(int, int)> windowToScreen,
                                           std::function<POINT(int, int)> screenToWindow = {});

}  // namespace plat

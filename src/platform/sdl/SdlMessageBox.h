// Message boxes on the desktop: MessageBoxA shows an SDL message box with the
// buttons of its type and answers with the button chosen.
#pragma once

namespace plat::sdl {
// Makes MessageBoxA show real boxes. When a box cannot be shown (no display), the
// headless behaviour answers instead.
void InstallMessageBoxHandler();
}  // namespace plat::sdl

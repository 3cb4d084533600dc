#include "platform/Desktop.h"

#include <memory>

#include "platform/Input.h"
#include "platform/Presenter.h"
#include "platform/System.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlTextInput.h"

namespace plat {

void StartDevices(Presenter* screen, bool headless) {
  if (headless || screen == nullptr) {
    SetMessageBoxHandler({});
    SetInputBackend(std::make_unique<HeadlessInput>());
    return;
  }
  sdl::InstallMessageBoxHandler();
  SetInputBackend(MakeSdlInput([screen](int x, int y) { return screen->WindowToScreen(x, y); },
                               [screen](int x, int y) { return screen->ScreenToWindow(x, y); }));
  sdl::SetEventHook([](const SDL_Event& e) { sdl::HandleTextEvent(e); });
  sdl::StartTextInput();
}

}  // namespace plat

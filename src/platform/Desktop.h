// Wires the platform's devices to the program at start-up: on the desktop the
// message boxes, the mouse and keyboard and the text input come from SDL; headless
// they are the scripted ones the tests drive.
#pragma once

namespace plat {

class Presenter;

// Installs the desktop or the headless devices for the screen the display opened.
void StartDevices(Presenter* screen, bool headless);

}  // namespace plat

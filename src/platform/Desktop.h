// Wires the platform's devices to the program at start-up: on the desktop the
// message boxes, the mouse and keyboard and the text input come from SDL; headless
// they are the scripted ones the tests drive.
#pragma once

namespace plat {

class Presenter;

// Installs the desktop or the headless devices for the screen the display opened.
void StartDevices(Presenter* screen, bool headless);
// Message boxes before the display opens: on the desktop a box of its own (when the
// desktop can show none, the headless one: the text goes to the terminal).
void StartMessageBoxes(bool headless);

// The size of the desktop the game runs on (headless: the game's 800 by 600);
// 0 by 0 when it cannot be known.
struct ScreenSize {
  int width = 0, height = 0;
};
ScreenSize DesktopSize(bool headless);

}  // namespace plat

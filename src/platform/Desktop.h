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

// The desktop's video, started once for the program's life: the size probe and the
// window share that start, and nothing stops it before the program ends. Stopped
// in between, it would close the program's only connections to an X server that has
// no other client; the server then resets, and the window's connection, made a few
// milliseconds later, arrives during the reset and is refused. False when no video
// driver starts (a later call tries again).
bool StartVideo();
// Stops the video at the end of the program, once its windows are gone.
void EndVideo();
// How many times the video was started: once, for a program that ran on the desktop.
int VideoStarts();
// Whether the video runs now, as the display library tells.
bool VideoRunning();

}  // namespace plat

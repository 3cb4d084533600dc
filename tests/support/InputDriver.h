// Scripted mouse and keyboard for headless runs: installs the headless input
// devices for its lifetime and injects presses, releases, clicks and moves, which
// the game's input object takes at its next poll (once a frame, after drawing).
#pragma once

#include "platform/headless/HeadlessInput.h"

namespace support {

class InputDriver {
 public:
  InputDriver();
  ~InputDriver();
  InputDriver(const InputDriver&) = delete;
  InputDriver& operator=(const InputDriver&) = delete;

  plat::HeadlessInput& Devices() { return *m_devices; }

  // Mouse buttons: 0 left, 1 right, 2 middle.
  void Move(int x, int y);
  void Press(int button = 0);
  void Release(int button = 0);
  // Moves there, then presses and releases (both records reach the same poll).
  void Click(int x, int y, int button = 0);
  // Keys by DirectInput scan code.
  void PressKey(int scanCode);
  void ReleaseKey(int scanCode);

 private:
  plat::HeadlessInput* m_devices;  // owned by the platform while installed
};

}  // namespace support

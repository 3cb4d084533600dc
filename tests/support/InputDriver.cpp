/*
 * Feeds scripted mouse and keyboard records to the platform's input backend. The constructor hands
 * the devices over to the platform and keeps a plain pointer, through which the other methods
 * inject until the destructor uninstalls them.
 */
#include "support/InputDriver.h"

#include <memory>

namespace support {

InputDriver::InputDriver() {
  auto devices = std::make_unique<plat::HeadlessInput>();
  // Taken before the move below, which leaves the unique_ptr empty.
  m_devices = devices.get();
  plat::SetInputBackend(std::move(devices));
}

InputDriver::~InputDriver() { plat::SetInputBackend(nullptr); }

void InputDriver::Move(int x, int y) { m_devices->MoveCursor(x, y); }
void InputDriver::Press(int button) { m_devices->Button(button, true); }
void InputDriver::Release(int button) { m_devices->Button(button, false); }

void InputDriver::Click(int x, int y, int button) {
  Move(x, y);
  Press(button);
  Release(button);
}

void InputDriver::PressKey(int scanCode) { m_devices->Key(scanCode, true); }
void InputDriver::ReleaseKey(int scanCode) { m_devices->Key(scanCode, false); }

}  // namespace support

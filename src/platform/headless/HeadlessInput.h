// The headless input devices: tests inject records and cursor positions; the
// game's poll takes them as it would take DirectInput's.
#pragma once

#include <deque>
#include <mutex>

#include "platform/Input.h"

namespace plat {

class HeadlessInput : public InputBackend {
 public:
  // Moves the system cursor (clamped to nothing: the game clamps) and buffers the
  // movement records, X then Y, for the axes that changed.
  void MoveCursor(int x, int y);
  // Buttons 0 (left), 1 (right), 2 (middle); keys by scan code.
  void Button(int button, bool down);
  void Key(int scanCode, bool down);
  // A device that lost its input answers with errors until acquired again.
  void LoseInput(InputDevice device);
  std::size_t Pending(InputDevice device) const;

  bool Acquire(InputDevice device) override;
  void Unacquire(InputDevice device) override;
  bool GetMouseState(MouseState& state) override;
  bool GetKeyboardState(BYTE state[256]) override;
  HRESULT GetDeviceData(InputDevice device, InputRecord* records, DWORD* count) override;
  POINT GetCursorPos() override;
  void SetCursorPos(int x, int y) override;
  bool IsVkDown(int vk) override;

 private:
  struct Device {
    std::deque<InputRecord> records;
    bool lost = false;
    bool acquired = false;
  };
  Device& Of(InputDevice d) { return d == InputDevice::Mouse ? m_mouse : m_keyboard; }
  void Push(Device& device, DWORD ofs, DWORD data);

  mutable std::mutex m_lock;
  Device m_mouse, m_keyboard;
  MouseState m_mouseState;
  BYTE m_keys[256] = {};
  POINT m_cursor{320, 240};
  DWORD m_sequence = 0;
};

}  // namespace plat

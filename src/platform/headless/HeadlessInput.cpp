/*
 * Injected mouse and keyboard activity goes two ways: into a snapshot of the current state, and
 * into a short queue of records for the device. The polling side reads the snapshot or drains the
 * queue, and a lost device refuses both until it is acquired again. One mutex covers the whole
 * object; the public methods take it, while Push and Of expect it to be held already.
 */
#include "platform/headless/HeadlessInput.h"

#include "platform/Clock.h"
#include "platform/KeyCodes.h"

namespace plat {

// One sequence counter serves both devices, so their records can be put back in the order they
// arrived. A record dropped for lack of room uses up no number.
void HeadlessInput::Push(Device& device, DWORD ofs, DWORD data) {
  // The device buffer holds 16 records; what comes on top of a full buffer is lost.
  if (device.records.size() >= INPUT_BUFFER_RECORDS) return;
  device.records.push_back(InputRecord{ofs, data, plat::GetTickCount(), ++m_sequence, m_cursor});
}

void HeadlessInput::MoveCursor(int x, int y) {
  std::lock_guard lock(m_lock);
  const POINT from = m_cursor;
  m_mouseState.lX += x - from.x;
  m_mouseState.lY += y - from.y;
  if (x != from.x) {
    // The cursor changes before Push because the record copies it. A move from (320,240) to
    // (330,250) queues X +10 at (330,240), then Y +10 at (330,250).
    m_cursor.x = x;
    // A move to the left is stored in two's complement: -5 becomes 0xFFFFFFFB.
    Push(m_mouse, MOUSE_OFS_X, static_cast<DWORD>(x - from.x));
  }
  if (y != from.y) {
    m_cursor.y = y;
    Push(m_mouse, MOUSE_OFS_Y, static_cast<DWORD>(y - from.y));
  }
  m_cursor = POINT{x, y};
}

void HeadlessInput::Button(int button, bool down) {
  if (button < 0 || button > 3) return;
  std::lock_guard lock(m_lock);
  // The snapshot changes even when the queue is full and the record is lost.
  m_mouseState.rgbButtons[button] = down ? 0x80 : 0;
  Push(m_mouse, MOUSE_OFS_BUTTON0 + static_cast<DWORD>(button), down ? 0x80 : 0);
}

void HeadlessInput::Key(int scanCode, bool down) {
  if (scanCode <= 0 || scanCode > 255) return;
  std::lock_guard lock(m_lock);
  m_keys[scanCode] = down ? 0x80 : 0;
  Push(m_keyboard, static_cast<DWORD>(scanCode), down ? 0x80 : 0);
}

void HeadlessInput::LoseInput(InputDevice device) {
  std::lock_guard lock(m_lock);
  Device& d = Of(device);
  d.lost = true;
  d.records.clear();
}

std::size_t HeadlessInput::Pending(InputDevice device) const {
  std::lock_guard lock(m_lock);
  return device == InputDevice::Mouse ? m_mouse.records.size() : m_keyboard.records.size();
}

bool HeadlessInput::Acquire(InputDevice device) {
  std::lock_guard lock(m_lock);
  Device& d = Of(device);
  // Records injected after the loss were still queued, and can be read from now on.
  d.lost = false;
  d.acquired = true;
  return true;
}

void HeadlessInput::Unacquire(InputDevice device) {
  std::lock_guard lock(m_lock);
  Of(device).acquired = false;
}

bool HeadlessInput::GetMouseState(MouseState& state) {
  std::lock_guard lock(m_lock);
  if (m_mouse.lost) return false;
  state = m_mouseState;
  // Motion is relative to the last read, so it starts again from zero; the buttons keep their
  // state.
  m_mouseState.lX = m_mouseState.lY = m_mouseState.lZ = 0;
  return true;
}

bool HeadlessInput::GetKeyboardState(BYTE state[256]) {
  std::lock_guard lock(m_lock);
  if (m_keyboard.lost) return false;
  for (int i = 0; i < 256; ++i) state[i] = m_keys[i];
  return true;
}

// count holds the room in records on entry and the number delivered on return. With three records
// waiting and room for two, two are handed out and the third stays queued.
HRESULT HeadlessInput::GetDeviceData(InputDevice device, InputRecord* records, DWORD* count) {
  std::lock_guard lock(m_lock);
  Device& d = Of(device);
  if (d.lost) {
    *count = 0;
    return DIERR_INPUTLOST;
  }
  DWORD n = 0;
  while (n < *count && !d.records.empty()) {
    records[n++] = d.records.front();
    d.records.pop_front();
  }
  *count = n;
  return DI_OK;
}

POINT HeadlessInput::GetCursorPos() {
  std::lock_guard lock(m_lock);
  return m_cursor;
}

// Unlike MoveCursor, this queues no records and adds no motion to the mouse state.
void HeadlessInput::SetCursorPos(int x, int y) {
  std::lock_guard lock(m_lock);
  m_cursor = POINT{x, y};
}

bool HeadlessInput::IsVkDown(int vk) {
  std::lock_guard lock(m_lock);
  // Key state is kept by scan code, so the table is searched for a held key that maps to vk.
  for (int s = 1; s < 256; ++s)
    if (m_keys[s] && ScanCodeToVk(s) == vk) return true;
  return false;
}

}  // namespace plat

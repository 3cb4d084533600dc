// The mouse and keyboard devices as the game's input object reads them: buffered
// records of at most 16 per device and poll (DirectInput scan codes for keys; the
// mouse's X, Y and Z movement and its buttons at offsets 0, 4, 8 and 12 to 15),
// the device states, and the system cursor. The desktop backend fills them from
// SDL events; the headless one from records the tests inject.
#pragma once

#include <memory>

#include "platform/WinTypes.h"

namespace plat {

// One buffered record (the layout of DirectInput's DIDEVICEOBJECTDATA).
struct InputRecord {
  DWORD dwOfs = 0;   // mouse: the axis or button offset; keyboard: the scan code
  DWORD dwData = 0;  // buttons and keys: bit 7 set while pressed; axes: the movement
  DWORD dwTimeStamp = 0;
  DWORD dwSequence = 0;
  // Mouse records: where the system cursor stood once the record was made (screen
  // coordinates), so that a press or release counts where it happened.
  POINT ptCursor{0, 0};
};

constexpr DWORD MOUSE_OFS_X = 0, MOUSE_OFS_Y = 4, MOUSE_OFS_Z = 8;
constexpr DWORD MOUSE_OFS_BUTTON0 = 12, MOUSE_OFS_BUTTON1 = 13, MOUSE_OFS_BUTTON2 = 14,
                MOUSE_OFS_BUTTON3 = 15;
constexpr DWORD INPUT_BUFFER_RECORDS = 16;

// Movement since the last state read and the held buttons (DIMOUSESTATE).
struct MouseState {
  LONG lX = 0, lY = 0, lZ = 0;
  BYTE rgbButtons[4] = {0, 0, 0, 0};
};

enum class InputDevice { Mouse, Keyboard };

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DIERR_INPUTLOST = (HRESULT)0x8007001E;
constexpr HRESULT DIERR_NOTACQUIRED = (HRESULT)0x8007000C;

class InputBackend {
 public:
  virtual ~InputBackend();
  // A device that lost its input (the window lost the focus) answers with errors
  // until it is acquired again.
  virtual bool Acquire(InputDevice device) = 0;
  virtual void Unacquire(InputDevice device) = 0;
  virtual bool GetMouseState(MouseState& state) = 0;
  virtual bool GetKeyboardState(BYTE state[256]) = 0;
  // Takes up to *count buffered records, oldest first; *count becomes the number
  // taken. DIERR_INPUTLOST when the device lost its input.
  virtual HRESULT GetDeviceData(InputDevice device, InputRecord* records, DWORD* count) = 0;
  // The system cursor in screen coordinates (of the 800 by 600 picture).
  virtual POINT GetCursorPos() = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual int GetSystemMouseSpeed() { return 10; }
  // Whether a key is held, by VK code (for the window-message path).
  virtual bool IsVkDown(int vk) { return false; }
  // The key and button events the window system holds and has not handed over yet
  // reach the buffers now, and leave the window system's queue (so they bring no
  // key message after): whoever empties the buffers next has them all. Main thread.
  virtual void GatherWaitingInput() {}
};

// The backend the input object uses: none until the program or a test sets one.
InputBackend* GetInputBackend();
void SetInputBackend(std::unique_ptr<InputBackend> backend);

}  // namespace plat

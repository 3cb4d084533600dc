// Key codes: DirectInput scan codes (the game's key codes) and the window system's
// VK codes, converted through one fixed table of 224 entries. Entry i holds scan
// code i + 1 (entries 0 to 222) and, in the last entry, scan code 229 (the input
// method's processing key); the second array holds the VK code of each, 0 where
// the key has none.
#pragma once

#include "platform/WinTypes.h"

namespace plat {

constexpr int KEY_TABLE_SIZE = 224;
extern const BYTE g_aKeyScanCodes[KEY_TABLE_SIZE];
extern const BYTE g_aKeyVkCodes[KEY_TABLE_SIZE];

// The VK code of a scan code (0 when none).
int ScanCodeToVk(int scanCode);
// The first scan code in table order with that VK code (0 when none): 13 gives
// Enter 28, never keypad Enter 156.
int VkToScanCode(int vk);
// The main keyboard's twin of a keypad digit (the digit row's key) or of keypad
// Enter (Enter); any other key as it is.
int KeypadAsMainKey(int scanCode);

}  // namespace plat

// DirectInput scan codes the game names.
enum : int {
  DIK_ESCAPE = 1, DIK_BACK = 14, DIK_TAB = 15, DIK_RETURN = 28, DIK_LCONTROL = 29, DIK_LSHIFT = 42,
  DIK_RSHIFT = 54, DIK_LMENU = 56, DIK_SPACE = 57, DIK_NUMPADENTER = 156, DIK_RCONTROL = 157,
  DIK_RMENU = 184, DIK_HOME = 199, DIK_UP = 200, DIK_PRIOR = 201, DIK_LEFT = 203, DIK_RIGHT = 205,
  DIK_END = 207, DIK_DOWN = 208, DIK_NEXT = 209, DIK_INSERT = 210, DIK_DELETE = 211, DIK_LWIN = 219,
  DIK_RWIN = 220, DIK_APPS = 221,
};

// The digit row, the letters, the function keys and the keypad's digits.
enum : int {
  DIK_1 = 2, DIK_2 = 3, DIK_3 = 4, DIK_4 = 5, DIK_5 = 6, DIK_6 = 7, DIK_7 = 8, DIK_8 = 9, DIK_9 = 10, DIK_0 = 11,
  DIK_Q = 16, DIK_W = 17, DIK_E = 18, DIK_R = 19, DIK_T = 20, DIK_Y = 21, DIK_U = 22, DIK_I = 23, DIK_O = 24,
  DIK_P = 25, DIK_A = 30, DIK_S = 31, DIK_D = 32, DIK_F = 33, DIK_G = 34, DIK_H = 35, DIK_J = 36, DIK_K = 37,
  DIK_L = 38, DIK_Z = 44, DIK_X = 45, DIK_C = 46, DIK_V = 47, DIK_B = 48, DIK_N = 49, DIK_M = 50,
  DIK_F1 = 59, DIK_F2 = 60, DIK_F3 = 61, DIK_F4 = 62, DIK_F5 = 63, DIK_F6 = 64, DIK_F7 = 65, DIK_F8 = 66,
  DIK_F9 = 67, DIK_F10 = 68, DIK_F11 = 87, DIK_F12 = 88,
  DIK_NUMPAD7 = 71, DIK_NUMPAD8 = 72, DIK_NUMPAD9 = 73, DIK_NUMPAD4 = 75, DIK_NUMPAD5 = 76, DIK_NUMPAD6 = 77,
  DIK_NUMPAD1 = 79, DIK_NUMPAD2 = 80, DIK_NUMPAD3 = 81, DIK_NUMPAD0 = 82,
};

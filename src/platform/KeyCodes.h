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

}  // namespace plat

// DirectInput scan codes the engine names.
enum : int {
  DIK_ESCAPE = 1, DIK_BACK = 14, DIK_TAB = 15, DIK_RETURN = 28, DIK_LCONTROL = 29, DIK_LSHIFT = 42,
  DIK_RSHIFT = 54, DIK_LMENU = 56, DIK_SPACE = 57, DIK_NUMPADENTER = 156, DIK_RCONTROL = 157,
  DIK_RMENU = 184, DIK_HOME = 199, DIK_UP = 200, DIK_PRIOR = 201, DIK_LEFT = 203, DIK_RIGHT = 205,
  DIK_END = 207, DIK_DOWN = 208, DIK_NEXT = 209, DIK_INSERT = 210, DIK_DELETE = 211,
};

// Dialog templates of a resource library, in the plain form and in the extended
// one, read into a description of the dialog and its items that the engine's own
// widgets are built from. Texts come out in the ANSI code page in use. A template
// whose header, texts or items reach past its bytes is refused whole, so a
// damaged template never opens a dialog with half its items.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

// Window styles that templates and their items use.
constexpr DWORD WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_POPUP = 0x80000000u, WS_CAPTION = 0x00C00000,
                WS_SYSMENU = 0x00080000, WS_BORDER = 0x00800000, WS_TABSTOP = 0x00010000;
constexpr DWORD DS_SETFONT = 0x40, DS_MODALFRAME = 0x80;
constexpr DWORD ES_AUTOHSCROLL = 0x80, BS_DEFPUSHBUTTON = 0x1;

namespace plat {

// The predefined window classes of dialog items, by their numbers.
enum : WORD {
  kDlgButton = 0x80,
  kDlgEdit = 0x81,
  kDlgStatic = 0x82,
  kDlgListBox = 0x83,
  kDlgScrollBar = 0x84,
  kDlgComboBox = 0x85,
};

// A field that is either a number or a text ("none" is an empty text).
struct DialogName {
  bool isNumber = false;
  WORD number = 0;
  std::string text;
};

struct DialogItem {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD id = 0;                        // 16 bits in the plain form
  DialogName windowClass;
  DialogName title;
  std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DialogName menu;
  DialogName windowClass;
  std::string title;
  // With DS_SETFONT.
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::string faceName;
  std::vector<DialogItem> items;

  // The item of that id, null when none.
  const DialogItem* Item(DWORD id) const;
};

// False (and `out` cleared) when the bytes are not a whole template.
bool ParseDialogTemplate(std::span<const std::uint8_t> bytes, DialogTemplate& out);

}  // namespace plat

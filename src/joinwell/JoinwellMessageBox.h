// The registration program's message boxes, drawn on its window with its own
// font and run modally in its frames as its pages are, so that the pages behind a
// box are painted again while it shows. Enter and Space press the default (first)
// button and Escape presses Cancel (OK in a box without one), as in the game's
// boxes; no key or character typed while a box shows reaches the page behind it,
// nor does the release, a repeat or the character of a key still held when it
// closes (the program holds those back until the key is released).
#pragma once

#include <string>
#include <vector>

#include "joinwell/JoinwellDlg.h"

class CJoinwellMessageBox : public CJoinwellDialog {
 public:
  // The box of the text, the caption and the buttons of the type (MB_OK or
  // MB_RETRYCANCEL), centred on the program's window.
  BOOL CreateBox(const std::string& text, const std::string& caption, UINT type);
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  int DefaultAnswer() const { return m_nDefault; }
  int EscapeAnswer() const { return m_nEscape; }

 private:
  void AddFrame();

  int m_nDefault = IDOK;
  int m_nEscape = IDOK;
};

// Shows a message box of the program and returns the button pressed: the
// program's name as caption unless told. Without frames to run it in (no window
// open), the system's box answers instead.
int JoinwellMessage(const std::string& text, UINT type = MB_OK, const std::string& caption = {});

// The texts of the boxes shown, in order (the newest 256).
std::vector<std::string>& JoinwellShownMessages();

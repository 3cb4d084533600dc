// Message boxes on the desktop: MessageBoxA shows a box with the buttons of its type
// and answers with the button chosen.
//
// On the thread that installed the boxes (the main thread, where the program's window
// lives) the box is a window of the program's own, its text drawn with the program's
// fonts: the display library's own box draws with the display server's core fonts, of
// which a machine may have none that shows the text (with only the Chinese bitmap face
// the install step brings, English came out as rows of Chinese signs). A box asked for
// on another thread (a loader's error) is the display library's own, which any thread
// may show.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "platform/Text.h"
#include "platform/WinTypes.h"

namespace plat::sdl {
// Makes MessageBoxA show real boxes. When a box cannot be shown (no display, or a
// video driver that shows nothing), the headless behaviour answers instead.
void InstallMessageBoxHandler();

// The columns of a box's line: a box is as wide as its longest line (about 7 pixels
// a column), so that lines of this many keep it well inside the smallest screen the
// game runs on (800 pixels).
constexpr int kBoxColumns = 72;
// UTF-8 text with its lines broken between words so that none is wider than
// `columns` (a character beyond U+10FF, as Chinese ones, counts two): the line
// ends it has stay, a word wider than a line is broken within it (never inside a
// character), and the spaces at a break are dropped.
std::string WrapBoxText(const std::string& utf8, int columns);

// The program's own box as it is drawn and as it answers: its text (in the ANSI code
// page) broken into lines of kBoxColumns, its buttons in a row below, centred, the
// first one the default. Enter, keypad Enter or Space released chooses the default
// button; Escape released, a right click or closing the window give the answer of
// Escape (Cancel, else No, else the only button); a left click released on the button
// it was pressed on chooses that button. A key counts only when it was pressed in
// the box: one held since before the box opened (and its repeats) does nothing.
class MessageBoxView {
 public:
  // The face and cell height of the box's text: a Latin face, with Chinese text from
  // the code page's Song stand-in (platform/FontCache.h).
  static constexpr char kFace[] = "Arial";
  static constexpr int kFontHeight = 16;

  struct Button {
    int id;
    const char* label;
    RECT rect;
  };

  MessageBoxView(const std::string& text, UINT type);
  ~MessageBoxView();
  MessageBoxView(const MessageBoxView&) = delete;
  MessageBoxView& operator=(const MessageBoxView&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The text's lines as drawn, and where each one's cell starts.
  const std::vector<std::string>& Lines() const { return m_lines; }
  POINT LineOrigin(std::size_t line) const;
  const std::vector<Button>& Buttons() const { return m_buttons; }
  // The answer of Escape, a right click or the window's close.
  int Escape() const { return m_escape; }

  // The answer that an event of the box's window gives (its points are the box's
  // own); 0 while the box stays open.
  int OnEvent(const SDL_Event& e);
  // Whether the picture changed since it was last drawn (a button pressed or let go).
  bool Changed() const { return m_changed; }
  // The box's picture, drawn anew.
  const Surface& Draw();

 private:
  struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
  };
  int ButtonAt(int x, int y) const;
  void DrawButton(HDC dc, const Button& b, bool isDefault, bool pressed);
  int TextWidth(const std::string& ansi) const;

  std::unique_ptr<FontObject, FontDeleter> m_font;
  std::vector<std::string> m_lines;
  std::vector<Button> m_buttons;
  int m_escape = 0;
  int m_width = 0, m_height = 0;
  int m_lineHeight = 0, m_cellHeight = 0;
  int m_pressed = -1;     // the button the left button went down on
  int m_keyPressed = -1;  // the closing key pressed in the box (an SDL scan code)
  bool m_changed = true;
  std::unique_ptr<Surface> m_picture;
};
}  // namespace plat::sdl

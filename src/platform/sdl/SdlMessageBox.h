// Message boxes on the desktop: MessageBoxA shows an SDL message box with the
// buttons of its type and answers with the button chosen.
#pragma once

#include <string>

namespace plat::sdl {
// Makes MessageBoxA show real boxes. When a box cannot be shown (no display), the
// headless behaviour answers instead.
void InstallMessageBoxHandler();

// The columns of a box's line: the desktop's box is as wide as its longest line
// (about 7 pixels a column), so that lines of this many keep it well inside the
// smallest screen the game runs on (800 pixels).
constexpr int kBoxColumns = 72;
// UTF-8 text with its lines broken between words so that none is wider than
// `columns` (a character beyond U+10FF, as Chinese ones, counts two): the line
// ends it has stay, a word wider than a line is broken within it (never inside a
// character), and the spaces at a break are dropped.
std::string WrapBoxText(const std::string& utf8, int columns);
}  // namespace plat::sdl

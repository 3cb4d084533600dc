#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/System.h"

namespace plat::sdl {
namespace {

struct Button {
  int id;
  const char* label;
};

// The buttons of each box type, in the order they are shown.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

Uint32 IconFlags(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

// The answer when the box is closed without a button: Cancel (or No, or the only
// button), as Escape would give.
int EscapeAnswer(const std::vector<Button>& buttons) {
  for (const Button& b : buttons)
    if (b.id == IDCANCEL) return IDCANCEL;
  for (const Button& b : buttons)
    if (b.id == IDNO) return IDNO;
  return buttons.size() == 1 ? buttons.front().id : IDCANCEL;
}

// The bytes of the UTF-8 character at p and the columns it takes.
std::size_t CharBytes(const std::string& s, std::size_t p) {
  const auto b = static_cast<unsigned char>(s[p]);
  const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - p);
}
int CharColumns(const std::string& s, std::size_t p) {
  const auto b = static_cast<unsigned char>(s[p]);
  // Two-byte sequences reach U+07FF only; three bytes from 0xE1 up start at U+1000,
  // close enough to the wide scripts that begin at U+1100.
  return b >= 0xE1 ? 2 : 1;
}

// One line without line ends, wrapped.
void WrapLine(const std::string& line, int columns, std::string& out) {
  std::string current;
  int width = 0;
  const auto flush = [&] {
    out += current;
    out += '\n';
    current.clear();
    width = 0;
  };
  std::size_t p = 0;
  while (p < line.size()) {
    if (line[p] == ' ') {
      ++p;
      continue;
    }
    std::size_t end = p;
    int wordWidth = 0;
    while (end < line.size() && line[end] != ' ') {
      wordWidth += CharColumns(line, end);
      end += CharBytes(line, end);
    }
    if (width > 0 && width + 1 + wordWidth > columns) flush();
    if (width > 0) {
      current += ' ';
      ++width;
    }
    for (; p < end; p += CharBytes(line, p)) {
      const int w = CharColumns(line, p);
      if (width > 0 && width + w > columns) flush();
      current.append(line, p, CharBytes(line, p));
      width += w;
    }
  }
  out += current;
}

}  // namespace

std::string WrapBoxText(const std::string& utf8, int columns) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = utf8.find('\n', start);
    WrapLine(utf8.substr(start, end == std::string::npos ? std::string::npos : end - start), columns, out);
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

namespace {

int ShowBox(const std::string& text, const std::string& caption, UINT type) {
  const std::vector<Button> buttons = ButtonsOf(type);
  const int escape = EscapeAnswer(buttons);
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, buttons[i].id, buttons[i].label});
  }
  // The game's texts are in its ANSI code page; the box wants UTF-8.
  const std::string utf8Text = WrapBoxText(AnsiToUtf8(text), kBoxColumns);
  const std::string utf8Caption = AnsiToUtf8(caption);
  Uint32 flags = IconFlags(type);
#if SDL_VERSION_ATLEAST(2, 0, 12)
  flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
  const SDL_MessageBoxData box{flags, nullptr, utf8Caption.c_str(), utf8Text.c_str(), static_cast<int>(data.size()),
                               data.data(), nullptr};
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return HeadlessMessageBox(text, caption, type);
  return chosen < 0 ? escape : chosen;
}

}  // namespace

void InstallMessageBoxHandler() { SetMessageBoxHandler(ShowBox); }

}  // namespace plat::sdl

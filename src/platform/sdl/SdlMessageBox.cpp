#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Desktop.h"
#include "platform/System.h"
#include "platform/sdl/SdlPresenter.h"

namespace plat::sdl {
namespace {

struct ButtonKind {
  int id;
  const char* label;
};

// The buttons of each box type, in the order they are shown.
std::vector<ButtonKind> ButtonsOf(UINT type) {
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
int EscapeAnswer(const std::vector<ButtonKind>& buttons) {
  for (const ButtonKind& b : buttons)
    if (b.id == IDCANCEL) return IDCANCEL;
  for (const ButtonKind& b : buttons)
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

// ---------------------------------------------------------------------------
// The program's own box

namespace {

constexpr int kBoxMargin = 16;         // around the text and below the buttons
constexpr int kBoxTextToButtons = 16;
constexpr int kBoxLineGap = 2;         // between the cells of two lines
constexpr int kBoxMinTextWidth = 240;
constexpr int kBoxButtonHeight = 26;
constexpr int kBoxButtonMinWidth = 80;
constexpr int kBoxButtonPadding = 16;  // each side of the widest label
constexpr int kBoxButtonGap = 12;

constexpr COLORREF kBoxBackground = RGB(236, 236, 236);
constexpr COLORREF kBoxFrame = RGB(96, 96, 96);
constexpr COLORREF kBoxText = RGB(0, 0, 0);
constexpr COLORREF kBoxButtonFace = RGB(214, 214, 214);
constexpr COLORREF kBoxButtonPressed = RGB(176, 176, 176);
constexpr COLORREF kBoxDefaultFrame = RGB(40, 88, 168);

// A frame of `thickness` pixels just inside r.
void FrameBox(Surface& s, const RECT& r, int thickness, COLORREF colour) {
  const std::uint16_t p = ColorTo565(colour);
  const RECT sides[] = {{r.left, r.top, r.right, r.top + thickness},
                        {r.left, r.bottom - thickness, r.right, r.bottom},
                        {r.left, r.top, r.left + thickness, r.bottom},
                        {r.right - thickness, r.top, r.right, r.bottom}};
  for (const RECT& side : sides) Fill(s, &side, p);
}

bool IsDefaultKey(SDL_Scancode key) {
  return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER || key == SDL_SCANCODE_SPACE;
}

}  // namespace

MessageBoxView::MessageBoxView(const std::string& text, UINT type) {
  m_font.reset(CreateFontA(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kFace));
  TEXTMETRICA tm{};
  GetFontMetrics(m_font.get(), &tm);
  m_cellHeight = tm.tmHeight;
  m_lineHeight = tm.tmHeight + kBoxLineGap;

  // The text in lines of kBoxColumns; a line end of the window system's kind (CR LF)
  // counts as one.
  std::string plain = text;
  std::erase(plain, '\r');
  const std::string wrapped = WrapBoxText(AnsiToUtf8(plain), kBoxColumns);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = wrapped.find('\n', start);
    m_lines.push_back(Utf8ToAnsi(wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  int textWidth = kBoxMinTextWidth;
  for (const std::string& line : m_lines) textWidth = std::max(textWidth, TextWidth(line));

  // Every button is as wide as the widest label needs, as the window system's are.
  const std::vector<ButtonKind> kinds = ButtonsOf(type);
  m_escape = EscapeAnswer(kinds);
  int buttonWidth = kBoxButtonMinWidth;
  for (const ButtonKind& b : kinds) buttonWidth = std::max(buttonWidth, TextWidth(b.label) + 2 * kBoxButtonPadding);
  const int count = static_cast<int>(kinds.size());
  const int rowWidth = count * buttonWidth + (count - 1) * kBoxButtonGap;

  m_width = std::max(textWidth, rowWidth) + 2 * kBoxMargin;
  const int textHeight = static_cast<int>(m_lines.size()) * m_lineHeight;
  m_height = kBoxMargin + textHeight + kBoxTextToButtons + kBoxButtonHeight + kBoxMargin;
  const int top = m_height - kBoxMargin - kBoxButtonHeight;
  int left = (m_width - rowWidth) / 2;
  for (const ButtonKind& b : kinds) {
    m_buttons.push_back(Button{b.id, b.label, RECT{left, top, left + buttonWidth, top + kBoxButtonHeight}});
    left += buttonWidth + kBoxButtonGap;
  }
}

MessageBoxView::~MessageBoxView() = default;

int MessageBoxView::TextWidth(const std::string& ansi) const {
  TextState state;
  state.font = m_font.get();
  SIZE size{};
  MeasureText(state, ansi.data(), static_cast<int>(ansi.size()), 0, nullptr, nullptr, &size);
  return size.cx;
}

POINT MessageBoxView::LineOrigin(std::size_t line) const {
  return POINT{kBoxMargin, kBoxMargin + static_cast<int>(line) * m_lineHeight};
}

int MessageBoxView::ButtonAt(int x, int y) const {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const RECT& r = m_buttons[i].rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

int MessageBoxView::OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (!e.key.repeat && (IsDefaultKey(e.key.keysym.scancode) || e.key.keysym.scancode == SDL_SCANCODE_ESCAPE))
        m_keyPressed = e.key.keysym.scancode;
      return 0;
    case SDL_KEYUP: {
      // Answered as the key comes up, so that its release reaches no window after.
      if (e.key.keysym.scancode != m_keyPressed) return 0;
      return e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ? m_escape : m_buttons.front().id;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        m_pressed = ButtonAt(e.button.x, e.button.y);
        m_changed = m_changed || m_pressed >= 0;
      }
      return 0;
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button == SDL_BUTTON_RIGHT) return m_escape;
      if (e.button.button != SDL_BUTTON_LEFT || m_pressed < 0) return 0;
      const int pressed = m_pressed;
      m_pressed = -1;
      m_changed = true;
      return ButtonAt(e.button.x, e.button.y) == pressed ? m_buttons[static_cast<std::size_t>(pressed)].id : 0;
    }
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_CLOSE ? m_escape : 0;
    default:
      return 0;
  }
}

void MessageBoxView::DrawButton(HDC dc, const Button& b, bool isDefault, bool pressed) {
  Fill(*m_picture, &b.rect, ColorTo565(pressed ? kBoxButtonPressed : kBoxButtonFace));
  FrameBox(*m_picture, b.rect, 1, kBoxFrame);
  // The default button, the one Enter chooses, is marked by a frame of its own.
  if (isDefault) FrameBox(*m_picture, RECT{b.rect.left + 1, b.rect.top + 1, b.rect.right - 1, b.rect.bottom - 1}, 1,
                       kBoxDefaultFrame);
  const int x = b.rect.left + (b.rect.right - b.rect.left - TextWidth(b.label)) / 2;
  const int y = b.rect.top + (kBoxButtonHeight - m_cellHeight) / 2;
  TextOutA(dc, x, y, b.label, static_cast<int>(std::char_traits<char>::length(b.label)));
}

const Surface& MessageBoxView::Draw() {
  if (!m_picture) m_picture = std::make_unique<Surface>(m_width, m_height);
  Fill(*m_picture, nullptr, ColorTo565(kBoxBackground));
  // Without a window manager the box has no frame of the system's: it draws its own.
  FrameBox(*m_picture, m_picture->Bounds(), 1, kBoxFrame);
  HDC dc = CreateSurfaceDC(*m_picture);
  SelectObject(dc, m_font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBoxText);
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const POINT at = LineOrigin(i);
    TextOutA(dc, at.x, at.y, m_lines[i].data(), static_cast<int>(m_lines[i].size()));
  }
  for (std::size_t i = 0; i < m_buttons.size(); ++i)
    DrawButton(dc, m_buttons[i], i == 0, static_cast<int>(i) == m_pressed);
  DeleteDC(dc);
  m_changed = false;
  return *m_picture;
}

namespace {

// The window an event belongs to; 0 for events of no window (the end of the program).
Uint32 EventWindow(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}

void ShowPicture(SDL_Window* window, MessageBoxView& view) {
  const Surface& picture = view.Draw();
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return;
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint16_t*>(picture.Pixels()), picture.Width(),
                                         picture.Height(), 16, picture.Pitch(), SDL_PIXELFORMAT_RGB565);
  if (!source) return;
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window);
}

// Closing the box, the only window before the program's own exists, is no request
// to end the program: the display library would send one for its last window.
class LastWindowCloseIgnored {
 public:
  LastWindowCloseIgnored() {
    if (const char* was = SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE)) m_was = was;
    m_had = SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE) != nullptr;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  }
  ~LastWindowCloseIgnored() {
    if (m_had)
      SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, m_was.c_str());
    else
      SDL_ResetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
  }
  LastWindowCloseIgnored(const LastWindowCloseIgnored&) = delete;
  LastWindowCloseIgnored& operator=(const LastWindowCloseIgnored&) = delete;

 private:
  std::string m_was;
  bool m_had = false;
};

// The box runs its own loop, as the window system's modal box does. What belongs to
// other windows (the program's) waits, in its order, for the program's next pump;
// a request to end the program closes the box as Escape would and waits too.
int RunBox(SDL_Window* window, MessageBoxView& view) {
  const int escape = view.Escape();
  const Uint32 id = SDL_GetWindowID(window);
  std::vector<SDL_Event> others;
  int answer = 0;
  ShowPicture(window, view);
  while (answer == 0) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) {
      answer = escape;
      break;
    }
    if (EventWindow(e) != id) {
      others.push_back(e);
      if (e.type == SDL_QUIT) answer = escape;
      continue;
    }
    answer = view.OnEvent(e);
    const bool uncovered = e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
    if (answer == 0 && (uncovered || view.Changed())) ShowPicture(window, view);
  }
  if (!others.empty()) SDL_PeepEvents(others.data(), static_cast<int>(others.size()), SDL_ADDEVENT, 0, 0);
  return answer;
}

int ShowOwnBox(const std::string& text, const std::string& caption, UINT type) {
  if (!StartVideo() || DriverShowsNothing()) return HeadlessMessageBox(text, caption, type);
  MessageBoxView view(text, type);
  LastWindowCloseIgnored closing;
  // The program's window gets the keyboard back after the box: on a display without
  // a window manager nothing else would give it. (The window that has the keyboard as
  // the box opens is no guide: right after another box closed it is none.)
  SDL_Window* owner = ProgramWindow();
  SDL_Window* window = SDL_CreateWindow(AnsiToUtf8(caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        view.Width(), view.Height(), SDL_WINDOW_ALWAYS_ON_TOP);
  if (!window) return HeadlessMessageBox(text, caption, type);
  if (owner) SDL_SetWindowModalFor(window, owner);
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
  const int answer = RunBox(window, view);
  SDL_DestroyWindow(window);
  if (owner) {
    SDL_RaiseWindow(owner);
    SDL_SetWindowInputFocus(owner);
  }
  return answer;
}

// ---------------------------------------------------------------------------
// The display library's own box, for the threads that own no window

int ShowSystemBox(const std::string& text, const std::string& caption, UINT type) {
  const std::vector<ButtonKind> buttons = ButtonsOf(type);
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

void InstallMessageBoxHandler() {
  SetMessageBoxHandler([owner = std::this_thread::get_id()](const std::string& text, const std::string& caption,
                                                            UINT type) {
    return std::this_thread::get_id() == owner ? ShowOwnBox(text, caption, type) : ShowSystemBox(text, caption, type);
  });
}

}  // namespace plat::sdl

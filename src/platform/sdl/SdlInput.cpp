#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <deque>
#include <mutex>
#include <utility>

#include "platform/KeyCodes.h"
#include "platform/sdl/SdlPresenter.h"

namespace plat {

namespace {

// SDL scan code -> DirectInput scan code.
constexpr std::pair<SDL_Scancode, BYTE> kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},            {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},            {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},           {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},      {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},           {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},           {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},           {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},           {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},      {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},           {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},           {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},           {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},  {SDL_SCANCODE_GRAVE, 41},      {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},   {SDL_SCANCODE_NONUSHASH, 43},  {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},           {SDL_SCANCODE_C, 46},          {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},           {SDL_SCANCODE_N, 49},          {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},       {SDL_SCANCODE_PERIOD, 52},     {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},      {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},       {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},          {SDL_SCANCODE_F3, 61},         {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},          {SDL_SCANCODE_F6, 64},         {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},          {SDL_SCANCODE_F9, 67},         {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},        {SDL_SCANCODE_KP_9, 73},       {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},        {SDL_SCANCODE_KP_5, 76},       {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},     {SDL_SCANCODE_KP_1, 79},       {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},        {SDL_SCANCODE_KP_0, 82},       {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},        {SDL_SCANCODE_F14, 101},       {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_EQUALS, 141},  {SDL_SCANCODE_KP_ENTER, 156},  {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},  {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},      {SDL_SCANCODE_HOME, 199},      {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},     {SDL_SCANCODE_LEFT, 203},      {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},        {SDL_SCANCODE_DOWN, 208},      {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},     {SDL_SCANCODE_DELETE, 211},    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},       {SDL_SCANCODE_APPLICATION, 221}, {SDL_SCANCODE_POWER, 222},
    {SDL_SCANCODE_SLEEP, 223},
};

// The drivers that know where the system pointer stands on the desktop; the others
// report their own last point in its place.
constexpr const char* kDriversWithDesktopPointer[] = {"x11", "windows", "cocoa"};

// The system pointer on the desktop; false where the video driver does not know it.
bool DesktopPointer(POINT& at) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  for (const char* known : kDriversWithDesktopPointer) {
    if (SDL_strcmp(driver, known) != 0) continue;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    at = POINT{x, y};
    return true;
  }
  return false;
}

class SdlInput : public InputBackend {
 public:
  SdlInput(std::function<POINT(int, int)> map, std::function<POINT(int, int)> unmap)
      : m_map(std::move(map)), m_unmap(std::move(unmap)) {
    SDL_AddEventWatch(&SdlInput::Watch, this);
  }
  ~SdlInput() override { SDL_DelEventWatch(&SdlInput::Watch, this); }

  // Foreground devices: they can be had only while the window has the focus.
  bool Acquire(InputDevice d) override {
    if (SDL_GetKeyboardFocus() == nullptr) return false;
    std::lock_guard lock(m_lock);
    Of(d).acquired = true;
    return true;
  }
  void Unacquire(InputDevice d) override {
    std::lock_guard lock(m_lock);
    Of(d).acquired = false;
    Of(d).records.clear();
  }
  bool GetMouseState(MouseState& state) override {
    std::lock_guard lock(m_lock);
    if (!m_mouse.acquired) return false;
    state = m_state;
    m_state.lX = m_state.lY = m_state.lZ = 0;
    return true;
  }
  bool GetKeyboardState(BYTE state[256]) override {
    std::lock_guard lock(m_lock);
    if (!m_keyboard.acquired) return false;
    for (int i = 0; i < 256; ++i) state[i] = m_keys[i];
    return true;
  }
  HRESULT GetDeviceData(InputDevice d, InputRecord* out, DWORD* count) override {
    std::lock_guard lock(m_lock);
    Device& dev = Of(d);
    if (!dev.acquired) {
      *count = 0;
      return DIERR_NOTACQUIRED;
    }
    DWORD n = 0;
    while (n < *count && !dev.records.empty()) {
      out[n++] = dev.records.front();
      dev.records.pop_front();
    }
    *count = n;
    return DI_OK;
  }
  POINT GetCursorPos() override {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    {
      std::lock_guard lock(m_lock);
      x += m_lag.x;
      y += m_lag.y;
    }
    return m_map ? m_map(x, y) : POINT{x, y};
  }
  // x, y are screen coordinates: the window may show the screen scaled.
  void SetCursorPos(int x, int y) override {
    const POINT p = m_unmap ? m_unmap(x, y) : POINT{x, y};
    if (SDL_Window* w = SDL_GetMouseFocus()) SDL_WarpMouseInWindow(w, p.x, p.y);
  }
  // Pumping runs the watch, which buffers the records; the events themselves are
  // then taken out, so that they reach no key message or typed character either.
  void GatherWaitingInput() override {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
  }
  bool IsVkDown(int vk) override {
    std::lock_guard lock(m_lock);
    for (int s = 1; s < 256; ++s)
      if (m_keys[s] && ScanCodeToVk(s) == vk) return true;
    return false;
  }

 private:
  struct Device {
    std::deque<InputRecord> records;
    bool acquired = false;
  };
  Device& Of(InputDevice d) { return d == InputDevice::Mouse ? m_mouse : m_keyboard; }

  // A record carries the pointer as a point of the screen's picture, mapped as it
  // arrives: through the picture's placement of that moment, which is what the
  // player saw, however the window changes before the game reads the record.
  void Push(Device& d, DWORD ofs, DWORD data, DWORD time) {
    if (!d.acquired || d.records.size() >= INPUT_BUFFER_RECORDS) return;
    const POINT at = m_map ? m_map(m_ptWindow.x, m_ptWindow.y) : m_ptWindow;
    d.records.push_back(InputRecord{ofs, data, time, ++m_sequence, at});
  }

  static int Watch(void* self, SDL_Event* e) {
    static_cast<SdlInput*>(self)->OnEvent(*e);
    return 0;
  }

  void OnEvent(const SDL_Event& e) {
    std::lock_guard lock(m_lock);
    switch (e.type) {
      case SDL_MOUSEMOTION:
        m_ptWindow = POINT{e.motion.x, e.motion.y};
        m_lag = POINT{0, 0};
        m_state.lX += e.motion.xrel;
        m_state.lY += e.motion.yrel;
        if (e.motion.xrel) Push(m_mouse, MOUSE_OFS_X, static_cast<DWORD>(e.motion.xrel), e.motion.timestamp);
        if (e.motion.yrel) Push(m_mouse, MOUSE_OFS_Y, static_cast<DWORD>(e.motion.yrel), e.motion.timestamp);
        break;
      case SDL_MOUSEWHEEL:
        m_state.lZ += e.wheel.y * 120;
        Push(m_mouse, MOUSE_OFS_Z, static_cast<DWORD>(e.wheel.y * 120), e.wheel.timestamp);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                           : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0) break;
        m_ptWindow = POINT{e.button.x + m_lag.x, e.button.y + m_lag.y};
        const BYTE data = e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        m_state.rgbButtons[button] = data;
        Push(m_mouse, MOUSE_OFS_BUTTON0 + button, data, e.button.timestamp);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;  // the devices report changes only
        const int code = SdlScancodeToScanCode(e.key.keysym.scancode);
        if (code == 0) break;
        const BYTE data = e.type == SDL_KEYDOWN ? 0x80 : 0;
        m_keys[code] = data;
        Push(m_keyboard, static_cast<DWORD>(code), data, e.key.timestamp);
        break;
      }
      case SDL_WINDOWEVENT:
        if (MayMoveUnderThePointer(e.window.event)) FollowWindow(e.window.windowID);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // The devices are foreground ones: they lose their input with the focus.
          m_mouse.acquired = m_keyboard.acquired = false;
          m_mouse.records.clear();
          m_keyboard.records.clear();
          for (BYTE& k : m_keys) k = 0;
          for (BYTE& b : m_state.rgbButtons) b = 0;
        }
        break;
      default:
        break;
    }
  }

  static bool MayMoveUnderThePointer(Uint8 event) {
    return event == SDL_WINDOWEVENT_MOVED || event == SDL_WINDOWEVENT_SIZE_CHANGED || event == SDL_WINDOWEVENT_SHOWN ||
           event == SDL_WINDOWEVENT_FOCUS_GAINED;
  }

  // The display library keeps the pointer where its last motion put it in the
  // window. A window manager that moves the window (as it does when it takes the
  // frame off a full-screen one) leaves the pointer where it stands on the desktop
  // and sends no motion, so the pointer is read again from the desktop; the library
  // lags by the difference until the pointer next moves.
  void FollowWindow(Uint32 windowId) {
    SDL_Window* window = sdl::ProgramWindow();
    POINT desk{0, 0};
    if (!window || SDL_GetWindowID(window) != windowId || !DesktopPointer(desk)) return;
    int left = 0, top = 0, x = 0, y = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetMouseState(&x, &y);
    m_ptWindow = POINT{desk.x - left, desk.y - top};
    m_lag = POINT{m_ptWindow.x - x, m_ptWindow.y - y};
  }

  std::function<POINT(int, int)> m_map;    // window to screen
  std::function<POINT(int, int)> m_unmap;  // screen to window
  std::mutex m_lock;
  Device m_mouse, m_keyboard;
  MouseState m_state;
  BYTE m_keys[256] = {};
  DWORD m_sequence = 0;
  POINT m_ptWindow{0, 0};  // the pointer in the window at the last mouse event
  POINT m_lag{0, 0};       // the system pointer less the display library's point
};

}  // namespace

int SdlScancodeToScanCode(int sdlScancode) {
  for (const auto& [sdl, code] : kScanCodes)
    if (sdl == sdlScancode) return code;
  return 0;
}

std::unique_ptr<InputBackend> MakeSdlInput(std::function<POINT(int, int)> windowToScreen,
                                           std::function<POINT(int, int)> screenToWindow) {
  return std::make_unique<SdlInput>(std::move(windowToScreen), std::move(screenToWindow));
}

}  // namespace plat

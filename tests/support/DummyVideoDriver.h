// SDL's dummy video driver, asked for by name for the length of a test: a desktop
// window opens on it without a display server.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace support {

class DummyVideoDriver {
 public:
  DummyVideoDriver() {
    if (const char* was = std::getenv("SDL_VIDEODRIVER")) m_was = was;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  ~DummyVideoDriver() {
    if (m_was)
      setenv("SDL_VIDEODRIVER", m_was->c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
  DummyVideoDriver(const DummyVideoDriver&) = delete;
  DummyVideoDriver& operator=(const DummyVideoDriver&) = delete;

 private:
  std::optional<std::string> m_was;
};

}  // namespace support

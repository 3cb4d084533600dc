// An environment variable set (or removed, for nullopt) for the life of the object,
// then put back as it was. Only while no other thread of the test reads the
// environment.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace support {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* was = std::getenv(name)) m_was = was;
    Set(value);
  }
  ~ScopedEnv() { Set(m_was); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& value) const {
    if (value)
      setenv(m_name.c_str(), value->c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }

  std::string m_name;
  std::optional<std::string> m_was;
};

}  // namespace support

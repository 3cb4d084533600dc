// For as long as it lives, host names resolve to nothing without asking the machine's
// resolver (a dotted address still stands as it is): a test of a name that cannot be
// resolved depends on no network, name server or hosts file. It counts the names asked.
#pragma once

#include <atomic>

#include "platform/Socket.h"

namespace nettest {

class NoResolver {
 public:
  NoResolver() : m_before(plat::SetHostResolver(&Refuse)) { s_asked = 0; }
  ~NoResolver() { plat::SetHostResolver(m_before); }
  NoResolver(const NoResolver&) = delete;
  NoResolver& operator=(const NoResolver&) = delete;

  static int Asked() { return s_asked.load(); }

 private:
  static bool Refuse(const char*, DWORD&) {
    ++s_asked;
    return false;
  }
  inline static std::atomic<int> s_asked{0};
  plat::HostResolver m_before;
};

}  // namespace nettest

// A game folder written once (for a test suite) and handed to each test as hard
// links in the test's own folder: writing a whole world costs seconds, linking it a
// few milliseconds. The game replaces the files it writes (a new file renamed over
// the old link), and the fixture writers and TempDir::Write drop a shared link
// before they write (testutil::UnlinkShared), so what a test writes stays in its
// own folder. Other code that writes into a world file must do the same.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "support/TempDir.h"

namespace support {

class LinkedWorld {
 public:
  explicit LinkedWorld(const std::function<void(const std::string& dir)>& write) { write(m_dir.Path()); }

  const std::string& Path() const { return m_dir.Path(); }

  // Links every file of the world into dir (its folders made), over what is there.
  void LinkInto(const std::string& dir) const {
    namespace fs = std::filesystem;
    fs::copy(m_dir.Path(), dir,
             fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::overwrite_existing);
  }

 private:
  testutil::TempDir m_dir;
};

}  // namespace support

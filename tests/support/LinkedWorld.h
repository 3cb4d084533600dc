// A game folder written once (for a test suite) and handed to each test as hard
// links in the test's own folder: writing a whole world costs seconds, linking it a
// few milliseconds. The game replaces the files it writes (a new file renamed over
// the old link), and the fixture writers and TempDir::Write drop a shared link
// before they write (testutil::UnlinkShared), so what a test writes stays in its
// own folder. Other code that writes into a world file must do the same.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fixtures/TestWorld.h"
#include "support/TempDir.h"

namespace support {

// Links every file under from into to (its folders made), over what is there.
inline void LinkFolder(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links |
                         fs::copy_options::overwrite_existing);
}

// The test world put into dir: linked or copied from the run's shared world, or
// written there when there is none.
inline void PutTestWorld(const std::string& dir, bool copy) {
  namespace fs = std::filesystem;
  const char* shared = std::getenv("ZR5_TEST_WORLD");
  std::error_code ec;
  if (shared == nullptr || *shared == '\0' || !fs::is_directory(shared, ec)) {
    fixtures::WriteTestWorld(dir);
  } else if (copy) {
    fs::create_directories(dir);
    fs::copy(shared, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  } else {
    LinkFolder(shared, dir);
  }
}
// Puts the whole test world into dir (its folders made). The test command writes it
// once for the run, into the folder ZR5_TEST_WORLD names, and each suite links that
// (see above); without it (a test program run by hand) the world is written here.
inline void LinkTestWorld(const std::string& dir) { PutTestWorld(dir, false); }
// The same, as files of dir's own (copies, not links): for a test that writes into
// the world's files in place.
inline void CopyTestWorld(const std::string& dir) { PutTestWorld(dir, true); }

class LinkedWorld {
 public:
  explicit LinkedWorld(const std::function<void(const std::string& dir)>& write) { write(m_dir.Path()); }

  const std::string& Path() const { return m_dir.Path(); }

  // Links every file of the world into dir (its folders made), over what is there.
  void LinkInto(const std::string& dir) const { LinkFolder(m_dir.Path(), dir); }

 private:
  testutil::TempDir m_dir;
};

// A world written once for the whole test program, the first time a test asks for
// it by its name, and kept until the program ends: a suite whose tests each need the
// same world (or one of a few) links it instead of writing it again for every test.
// The name stands for what `write` writes: one name, one writer.
inline const LinkedWorld& ProgramWorld(const std::string& name,
                                       const std::function<void(const std::string& dir)>& write) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<LinkedWorld>> worlds;
  const std::lock_guard<std::mutex> lock(guard);
  std::unique_ptr<LinkedWorld>& world = worlds[name];
  if (!world) world = std::make_unique<LinkedWorld>(write);
  return *world;
}

}  // namespace support

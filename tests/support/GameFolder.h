// A fresh game folder for one package test: made the current folder (package paths
// are relative to it), emptied of message boxes, and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "fixtures/ZipWriter.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace pkgtest {

// Tests using it cannot run side by side in one process, since the current folder and the message
// box log belong to the whole process.
class GameFolder {
 public:
  GameFolder() {
    // The process id separates test programs running at once, and the serial separates folders
    // made within one program.
    static std::atomic<int> serial{0};
    m_old = std::filesystem::current_path();
    m_path = std::filesystem::temp_directory_path() /
             ("zr5pkg." + std::to_string(::getpid()) + "." + std::to_string(serial++));
    // A folder of the same name can remain from an earlier process that had the same id.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    std::filesystem::current_path(m_path);
    plat::ClearMessageBoxLog();
  }
  ~GameFolder() {
    std::error_code ec;
    // Leaves the folder before removing it. The error-code forms keep a failure from throwing out
    // of the destructor.
    std::filesystem::current_path(m_old, ec);
    std::filesystem::remove_all(m_path, ec);
    plat::ClearMessageBoxLog();
  }
  // A copy would remove the folder while the first object still uses it.
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  void Write(const std::string& rel, const std::vector<std::uint8_t>& bytes) const {
    fixtures::WriteArchiveFile((m_path / rel).string(), bytes);
  }
  void Write(const std::string& rel, const std::string& bytes) const {
    fixtures::WriteArchiveFile((m_path / rel).string(), bytes);
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(m_path / rel, std::ios::binary);
    // A file that cannot be opened reads as an empty string; use Exists to tell it from an empty
    // file.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(m_path / rel); }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_old, m_path;
};

inline std::vector<std::string> Boxes() { return plat::MessageBoxLog(); }
// Needs the whole text to match, while ShownBoxContaining accepts a part of it.
inline bool ShownBox(const std::string& text) {
  for (const std::string& t : plat::MessageBoxLog())
    if (t == text) return true;
  return false;
}
inline bool ShownBoxContaining(const std::string& part) {
  for (const std::string& t : plat::MessageBoxLog())
    if (t.find(part) != std::string::npos) return true;
  return false;
}
// Copies byte for byte, zero bytes included.
inline std::string Str(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace pkgtest

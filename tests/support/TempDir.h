// A fresh folder under the system's temporary folder for one test, removed with
// everything in it afterwards, plus small helpers to lay out files in it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testutil {

// Removes a file that has other links (one linked from a suite's world), so that
// what is written there next is a new file and the other links keep what they had.
inline void UnlinkShared(const std::filesystem::path& p) {
  std::error_code ec;
  const std::uintmax_t links = std::filesystem::hard_link_count(p, ec);
  if (!ec && links > 1) std::filesystem::remove(p, ec);
}

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "zr5test.XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    m_path = templ;
  }
  ~TempDir() {
    std::error_code ec;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

  // Writes a file (creating its folders) at a host path relative to the folder.
  void Write(const std::string& rel, const std::string& content) const {
    const std::filesystem::path p = std::filesystem::path(m_path) / rel;
    std::filesystem::create_directories(p.parent_path());
    UnlinkShared(p);
    std::ofstream(p, std::ios::binary) << content;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(std::filesystem::path(m_path) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string m_path;
};

// Changes the current folder for the life of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(m_old); }

 private:
  std::filesystem::path m_old;
};

}  // namespace testutil

// Every fuzz target defines LLVMFuzzerTestOneInput and ZR5FuzzSeeds: the seeds are
// well-formed inputs written by the test fixtures, so that the plain runner (and
// libFuzzer, from the corpus the runner writes) starts from real files. The test build
// holds every target in one program, each target's two names renamed after it: a
// target defines nothing else outside its file (no LLVMFuzzerInitialize: what it must
// set up once, it sets up at its first input).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/System.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

inline std::vector<std::uint8_t> FuzzBytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The bytes with the little-endian 32-bit count at `at` one more: a seed whose count
// stands one past what the bytes after it hold.
inline std::vector<std::uint8_t> CountOneMore(std::vector<std::uint8_t> bytes, std::size_t at) {
  for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i)
    if (++bytes[i] != 0) break;
  return bytes;
}

// Two seeds from the bytes: the little-endian 32-bit count at `at` set to the most
// entries of `least` bytes each that the bytes after it can hold, and one more.
inline std::vector<std::vector<std::uint8_t>> CountAtMost(const std::vector<std::uint8_t>& bytes, std::size_t at,
                                                          std::size_t least) {
  const auto most = static_cast<std::uint32_t>((bytes.size() - at - 4) / least);
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint32_t n : {most, most + 1}) {
    seeds.push_back(bytes);
    for (std::size_t i = 0; i < 4; ++i) seeds.back()[at + i] = static_cast<std::uint8_t>(n >> (8 * i));
  }
  return seeds;
}

// The bytes with the little-endian 16-bit size field at `at`, which holds 32767, one
// more: a signed field past its most.
inline std::vector<std::uint8_t> SizeFieldPast(std::vector<std::uint8_t> bytes, std::size_t at) {
  if (at + 1 < bytes.size()) {
    bytes[at] = 0x00;
    bytes[at + 1] = 0x80;
  }
  return bytes;
}

// A file in the temporary folder for this process's runs of a target (tag: "zip").
inline std::string FuzzTempFile(const std::string& tag) {
  return (std::filesystem::temp_directory_path() / ("zr5fuzz." + tag + "." + std::to_string(::getpid()))).string();
}

// Writes an input to a file in place of what it held, as a target that hands its
// input over as a file does at every run: without a stream's buffer or a copy, and
// cut to its size after the write rather than emptied before it (a file system may
// write out at its closing a file that was emptied and written again). False when
// it cannot be written whole.
inline bool FuzzWriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool whole = done == size && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  return ::close(fd) == 0 && whole;
}

// Message boxes answer at once and are not kept (the headless log would grow with every run).
inline void QuietMessageBoxes() {
  static const bool quiet = (plat::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) {
                               return IDOK;
                             }),
                             true);
  (void)quiet;
}

// A scratch folder of this process's own (tag: "list"), made with its subfolders; it
// goes, with what it holds, when the process ends, so that a run leaves nothing in
// the temporary folder. Called once for a tag, from a target's first input.
inline std::filesystem::path MakeScratchFolder(const std::string& tag, const std::vector<std::string>& subfolders = {}) {
  static std::vector<std::filesystem::path> made;
  if (made.empty())
    std::atexit([] {
      std::error_code ec;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
      for (const auto& dir : made) std::filesystem::remove_all(dir, ec);
    });
  const auto dir = std::filesystem::temp_directory_path() / ("zr5fuzz." + tag + "." + std::to_string(::getpid()));
  made.push_back(dir);
  for (const std::string& sub : subfolders) std::filesystem::create_directories(dir / sub);
  std::filesystem::create_directories(dir);
  return dir;
}

// The same, made the current folder.
inline void EnterScratchFolder(const std::string& tag, const std::vector<std::string>& subfolders = {}) {
  std::filesystem::current_path(MakeScratchFolder(tag, subfolders));
}

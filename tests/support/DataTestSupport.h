// Helpers of the game-table tests: a builder of expected bytes, a scratch folder
// that is the current folder while it lives, and a reader of the run log.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/DatStream.h"
#include "engine/RunLog.h"
#include "platform/Files.h"

namespace datatest {

using Bytes = std::vector<std::uint8_t>;

// Expected bytes, little-endian, in the order they are added.
class B {
 public:
  B& i32(std::int32_t v) { return raw(&v, 4); }
  B& u32(std::uint32_t v) { return raw(&v, 4); }
  B& i16(std::int16_t v) { return raw(&v, 2); }
  B& f32(float v) { return raw(&v, 4); }
  B& u8(std::uint8_t v) { return raw(&v, 1); }
  B& i32s(std::initializer_list<std::int32_t> vs) {
    for (auto v : vs) i32(v);
    return *this;
  }
  B& i32n(int n, std::int32_t v) {
    for (int k = 0; k < n; ++k) i32(v);
    return *this;
  }
  // An editor-file string: 16-bit length and the bytes.
  B& dat(const std::string& s) {
    i16(static_cast<std::int16_t>(s.size()));
    return raw(s.data(), s.size());
  }
  B& datn(int n, const std::string& s = "") {
    for (int k = 0; k < n; ++k) dat(s);
    return *this;
  }
  // A class-library archive string below 255 bytes.
  B& ar(const std::string& s) {
    u8(static_cast<std::uint8_t>(s.size()));
    return raw(s.data(), s.size());
  }
  B& bytes(const Bytes& b) { return raw(b.data(), b.size()); }
  const Bytes& get() const { return m_b; }
  operator const Bytes&() const { return m_b; }

 private:
  B& raw(const void* p, std::size_t n) {
    // The test machines are little-endian, as the files are.
    auto c = static_cast<const std::uint8_t*>(p);
    m_b.insert(m_b.end(), c, c + n);
    return *this;
  }
  Bytes m_b;
};

// The bytes a record's own writer gives: two records hold the same stored fields
// exactly when these are equal.
template <class T>
Bytes RecordBytes(T& rec) {
  CDatOutStream out;
  rec.Write(out);
  return out.Bytes();
}

// A fresh folder that is the current folder while the object lives, with the run
// log opened (emptied) inside it.
class ScratchDir {
 public:
  ScratchDir() {
    static int s_n = 0;
    m_path = std::filesystem::temp_directory_path() /
             ("zr5data_" + std::to_string(::getpid()) + "_" + std::to_string(++s_n));
    std::filesystem::create_directories(m_path);
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
    g_RunLogFile.Open((m_path / "RunLog.txt").string().c_str(), TRUE);
  }
  ~ScratchDir() {
    g_RunLogFile.Open("", FALSE);  // an empty path closes the log
    std::filesystem::current_path(m_old);
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::string Path() const { return m_path.string(); }
  std::string Host(const std::string& rel) const { return (m_path / rel).string(); }

  // The lines of a log file in the folder (CR LF removed); the run log by default.
  std::vector<std::string> LogLines(const std::string& name = "RunLog.txt") const {
    std::ifstream in(m_path / name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t pos = 0, crlf;
    while ((crlf = text.find("\r\n", pos)) != std::string::npos) {
      lines.push_back(text.substr(pos, crlf - pos));
      pos = crlf + 2;
    }
    if (pos < text.size()) lines.push_back(text.substr(pos));
    return lines;
  }
  std::string Log() const {
    std::string all;
    for (const auto& l : LogLines()) all += l + "\n";
    return all;
  }

 private:
  std::filesystem::path m_path;
  std::filesystem::path m_old;
};

}  // namespace datatest

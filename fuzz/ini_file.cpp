// The game's INI reader over any bytes: every look-up, iteration and section walk
// must stay inside the text, keep its results terminated, answer their true lengths
// and end its loops.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSeeds.h"
#include "engine/IniFile.h"
#include "fixtures/IniText.h"

namespace {

constexpr int kLen = 16;

// A buffer with a guard byte after the len + 1 bytes a caller provides.
struct Buffer {
  char bytes[kLen + 2];
  Buffer() { std::memset(bytes, '#', sizeof(bytes)); }
  // A copy's answer is its length: the text holds no NUL, so exactly that many bytes
  // precede the terminator, none of them a line end (a copy run onto the text's end
  // would take its terminator and answer one more).
  void Check(int length) const {
    if (bytes[kLen + 1] != '#' || std::memchr(bytes, '\0', kLen + 1) == nullptr) std::abort();
    if (length > kLen || std::strlen(bytes) != static_cast<std::size_t>(length)) std::abort();
    if (std::strpbrk(bytes, "\r\n") != nullptr) std::abort();
  }
};

// Position loops end: every step moves on, so a text of n bytes allows n steps.
template <class Step>
void Iterate(std::size_t size, Step step) {
  int position = 0;
  std::size_t steps = 0;
  do {
    step(position);
    if (++steps > size + 2) std::abort();
  } while (position != 0);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const std::string tools = fixtures::MakeIniText(
      {{"Tool0", {{"filename", "a.bmp"}, {"name", "Lamp"}, {"price", " 120"}}},
       {"Tool1", {{"item", "1"}, {"item", "-2"}, {"key", "x,\"y\"\"z\",w"}}},
       {" A ", {{"key", "value"}}}});
  std::vector<std::vector<std::uint8_t>> seeds = {FuzzBytes(tools), FuzzBytes("[A]\nkey=\n[B]key=5 item=3\r\nitem"),
                                                  FuzzBytes("[[[]]=item="), FuzzBytes("[Tool0]\nname=Lamp")};
  // Values and section names one short of the caller's buffer, filling it and one
  // past it; numbers at the ends of an int and one past them; a value, a key's "="
  // and a section's "[" as the text's last byte.
  std::string limits;
  for (int n : {kLen - 1, kLen, kLen + 1}) {
    const auto count = static_cast<std::size_t>(n);
    limits.append("[").append(count, 's').append("]\r\n");
    limits.append("[A]\nkey=").append(count, 'v').append("\nitem=").append(count, '7').append("\r\n");
  }
  limits += "[Tool1]\nitem=2147483647\nitem=2147483648\nitem=-2147483648\nitem=-2147483649\nname=";
  seeds.push_back(FuzzBytes(limits));
  seeds.push_back(FuzzBytes(std::string("[Tool0]\nname=").append(kLen, 'n')));
  seeds.push_back(FuzzBytes("[A]\nkey=1\n["));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/zr5_fuzz_ini_" + std::to_string(::getpid()) + ".ini";
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!fixtures::WriteTextFile(path, text)) return 0;
  CIniFile ini;
  const bool loaded = ini.Load(path.c_str());
  std::remove(path.c_str());
  if (!loaded) return 0;

  const char* sections[] = {"[A]", "[Tool0]", "[Tool1]", "["};
  const char* keys[] = {"key", "name", "item", "="};
  for (const char* section : sections) {
    for (const char* key : keys) {
      Buffer b;
      ini.GetInt(section, key);
      const int length = ini.GetString(section, key, b.bytes, kLen);
      if (length >= 0) b.Check(length);
      Iterate(size, [&](int& pos) { ini.GetNextInt(pos, section, key); });
      Iterate(size, [&](int& pos) {
        Buffer v;
        const int length = ini.GetNextString(pos, section, key, v.bytes, kLen);
        if (length >= 0) v.Check(length);
      });
    }
  }
  Iterate(size, [&](int& pos) {
    Buffer b;
    const int length = ini.GetNextSection(pos, b.bytes, kLen);
    if (length >= 0) b.Check(length);
  });

  Csv csv;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const int n = csv.SetLine(text.substr(start, end - start));
    for (int i = -1; i <= n; ++i) csv.GetField(i);
    start = end + 1;
  }
  GetRelativePath(MakePathInDir(text.c_str(), "%s", text.c_str()));
  return 0;
}

// The registry's keys and values in memory, and the text file they are kept in.
//
// File format (ASCII text, one record per line, every line ended by '\n'):
//
//   ZR5 registry 1
//   [HKEY_LOCAL_MACHINE\Software\Maker\Game\1.00.000]
//   "Volume1"=dword:00000064
//   "SrcDisk"=sz:"D:\Game"
//   @=hex(3):01,ff,00
//
// The first line names the format. A key line gives the full path of a key: a root
// name and the sub-key names, separated by backslashes; every key is listed, empty
// ones too, and the value lines after it belong to it. A value line gives the name
// in double quotes (or @ for the key's unnamed value), then the value: a 4-byte
// REG_DWORD as eight hex digits, a REG_SZ as its bytes in double quotes, anything
// else as its type number and its bytes in hex. In names, paths and strings the bytes
// below 0x20, from 0x7F up, '%', '"', '[' and ']' are written as '%' and two hex
// digits, so the file stays plain ASCII and every line stays one line.
//
// A damaged file keeps every whole line: a line that does not follow the format is
// skipped (after a bad key line, its value lines with it) and a last line without
// its '\n' was cut short and is dropped. A file that does not start with the format
// line is not a store and reads as empty.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

namespace plat {

struct RegValue {
  std::string name;  // as first written
  DWORD type = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const RegValue&) const = default;
};

class RegistryStore {
 public:
  static constexpr std::string_view kRoots[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

  RegistryStore();  // the two roots, empty; they always exist

  // whole (when given) tells whether every byte was read into the store.
  static RegistryStore Parse(std::span<const std::uint8_t> bytes, bool* whole = nullptr);
  std::vector<std::uint8_t> Serialize() const;

  // Paths are "ROOT\\sub\\key"; names compare without regard to ASCII case and empty
  // components are ignored. A path must start with one of the roots.
  static bool IsValidPath(std::string_view path);
  bool HasKey(std::string_view path) const;
  // Creates the key and any missing parents; false when the path is not valid.
  bool CreateKey(std::string_view path);
  // The key's path with the case it was created with ("" when it does not exist).
  std::string KeyPath(std::string_view path) const;

  const RegValue* FindValue(std::string_view keyPath, std::string_view name) const;
  bool SetValue(std::string_view keyPath, std::string_view name, DWORD type,
                std::span<const std::uint8_t> data);  // false: no such key
  bool DeleteValue(std::string_view keyPath, std::string_view name);  // false: none

  std::size_t KeyCount() const { return m_keys.size(); }
  bool operator==(const RegistryStore&) const = default;

 private:
  struct Key {
    std::string path;
    std::map<std::string, RegValue> values;  // by folded name
    bool operator==(const Key&) const = default;
  };
  Key* Find(std::string_view path);
  const Key* Find(std::string_view path) const;

  std::map<std::string, Key> m_keys;  // by folded, normalised path
};

}  // namespace plat

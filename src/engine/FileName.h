// Comparing and changing the file names that loaders take: names are compared
// without regard to ASCII case, as the game's file system did, and an extension
// is the last four characters (".tgl", ".flc").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline char FoldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  return true;
}

// Whether the name ends in ext (such as ".flc"), in any case.
inline bool HasExtension(std::string_view name, std::string_view ext) {
  return name.size() >= ext.size() && SameNameNoCase(name.substr(name.size() - ext.size()), ext);
}

// The name with its last ext.size() characters replaced by ext.
inline std::string WithExtension(std::string_view name, std::string_view ext) {
  std::string out(name.substr(0, name.size() >= ext.size() ? name.size() - ext.size() : 0));
  return out += ext;
}

/*
 * Keeps a registry in memory as a map of keys, each holding a map of values, and turns it into
 * text and back. Paths and names are folded to lower case to index the maps, while the spelling
 * first given is stored beside the data and is what gets written out. Parse builds a store through
 * the same CreateKey and SetValue that callers use. The line parsers return nothing for a
 * malformed line rather than part of one. Nothing here locks, so callers must keep threads apart.
 */
#include "platform/RegistryStore.h"

#include <optional>

#include "platform/Registry.h"

namespace plat {
namespace {

constexpr std::string_view kHeader = "ZR5 registry 1";
constexpr char kHex[] = "0123456789abcdef";

// Only A to Z change, whatever the locale, so bytes from 0x80 up compare exactly. Insertions and
// lookups must both use this form, or a key stored as "Software" would not be found as "SOFTWARE".
std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The escaped set covers the marks the parser searches for: a quote or bracket inside a name
// cannot end its field early, and a newline cannot end the line. '%' itself becomes %25, so
// Unescape gives the same bytes back.
void Escape(std::string& out, std::string_view bytes) {
  for (char ch : bytes) {
    // As a signed char, a byte from 0x80 up would be negative and index kHex out of range.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || c == '%' || c == '"' || c == '[' || c == ']') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the '%': in "a%4" i is 1 and the size 3, so 3 >= 3 rejects the
    // text.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Splits "ROOT\\a\\\\b\\" into its non-empty components and puts the root in its
// standard spelling; nothing when the root is not known.
std::optional<std::string> Normalise(std::string_view path) {
  std::string out;
  bool first = true;
  std::size_t pos = 0;
  // The bound is <= because end + 1 lies one past the size after the last component, which ends
  // the loop. A path with a trailing backslash gives one more, empty part, which is skipped.
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    if (first) {
      std::optional<std::string> root;
      for (std::string_view r : RegistryStore::kRoots)
        if (Fold(part) == Fold(r)) root = std::string(r);
      if (!root) return std::nullopt;
      out = *root;
      first = false;
    } else {
      out += '\\';
      out += part;
    }
  }
  if (first) return std::nullopt;
  return out;
}

bool ConsumePrefix(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The value part of a value line: "dword:0000abcd", "sz:\"...\"" or "hex(3):01,02".
std::optional<RegValue> ParseValueData(std::string_view s) {
  RegValue v;
  if (ConsumePrefix(s, "dword:")) {
    if (s.size() != 8) return std::nullopt;
    DWORD n = 0;
    for (char c : s) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      n = n * 16 + static_cast<DWORD>(d);
    }
    v.type = REG_DWORD;
    // Stored lowest byte first, whatever the host: 0000abcd becomes cd ab 00 00.
    for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    return v;
  }
  if (ConsumePrefix(s, "sz:\"")) {
    if (s.empty() || s.back() != '"') return std::nullopt;
    s.remove_suffix(1);
    // Escape writes a quote in the text as %22, so a bare one here means a damaged line.
    if (s.find('"') != std::string_view::npos) return std::nullopt;
    const auto text = Unescape(s);
    if (!text) return std::nullopt;
    v.type = REG_SZ;
    v.data.assign(text->begin(), text->end());
    return v;
  }
  if (!ConsumePrefix(s, "hex(")) return std::nullopt;
  std::uint64_t type = 0;
  std::size_t digits = 0;
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. The range is tested
  // after the loop, and an eleventh digit fails the match of "):".
  while (!s.empty() && s.front() >= '0' && s.front() <= '9' && digits < 10) {
    type = type * 10 + static_cast<std::uint64_t>(s.front() - '0');
    s.remove_prefix(1);
    ++digits;
  }
  if (digits == 0 || type > 0xFFFFFFFFull || !ConsumePrefix(s, "):")) return std::nullopt;
  v.type = static_cast<DWORD>(type);
  while (!s.empty()) {
    if (s.size() < 2) return std::nullopt;
    const int hi = HexDigit(s[0]), lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v.data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    s.remove_prefix(2);
    if (s.empty()) break;
    // A comma must have another byte after it, so "01," is refused, while an empty list is a value
    // with no data.
    if (!ConsumePrefix(s, ",") || s.empty()) return std::nullopt;
  }
  return v;
}

}  // namespace

RegistryStore::RegistryStore() {
  for (std::string_view root : kRoots) CreateKey(root);
}

bool RegistryStore::IsValidPath(std::string_view path) { return Normalise(path).has_value(); }

// Null covers both an invalid path and a missing key, so callers need no check of their own. The
// pointer leads into m_keys and survives the creation of other keys, since map nodes do not move.
RegistryStore::Key* RegistryStore::Find(std::string_view path) {
  const auto norm = Normalise(path);
  if (!norm) return nullptr;
  const auto it = m_keys.find(Fold(*norm));
  return it == m_keys.end() ? nullptr : &it->second;
}

const RegistryStore::Key* RegistryStore::Find(std::string_view path) const {
  return const_cast<RegistryStore*>(this)->Find(path);
}

bool RegistryStore::HasKey(std::string_view path) const { return Find(path) != nullptr; }

std::string RegistryStore::KeyPath(std::string_view path) const {
  const Key* key = Find(path);
  return key ? key->path : std::string();
}

bool RegistryStore::CreateKey(std::string_view path) {
  const auto norm = Normalise(path);
  if (!norm) return false;
  // Every level from the root down, each keeping the case it was first created with.
  std::string built;
  std::size_t pos = 0;
  while (pos <= norm->size()) {
    std::size_t end = norm->find('\\', pos);
    if (end == std::string::npos) end = norm->size();
    const std::string_view part = std::string_view(*norm).substr(pos, end - pos);
    pos = end + 1;
    const std::string candidate = built.empty() ? std::string(part) : built + "\\" + std::string(part);
    // try_emplace leaves an existing key alone, so creating a key again keeps its values and its
    // spelling.
    auto [it, added] = m_keys.try_emplace(Fold(candidate));
    if (added) it->second.path = candidate;
    // Going on from the stored spelling keeps children in line with their parents: with "Software"
    // present, creating "SOFTWARE\Zr5" under the same root stores "Software\Zr5".
    built = it->second.path;
  }
  return true;
}

const RegValue* RegistryStore::FindValue(std::string_view keyPath, std::string_view name) const {
  const Key* key = Find(keyPath);
  if (!key) return nullptr;
  const auto it = key->values.find(Fold(name));
  return it == key->values.end() ? nullptr : &it->second;
}

bool RegistryStore::SetValue(std::string_view keyPath, std::string_view name, DWORD type,
                             std::span<const std::uint8_t> data) {
  Key* key = Find(keyPath);
  if (!key) return false;
  // Setting an existing name replaces its type and data but keeps the name's first spelling, which
  // Serialize writes.
  auto [it, added] = key->values.try_emplace(Fold(name));
  if (added) it->second.name = std::string(name);
  it->second.type = type;
  it->second.data.assign(data.begin(), data.end());
  return true;
}

bool RegistryStore::DeleteValue(std::string_view keyPath, std::string_view name) {
  Key* key = Find(keyPath);
  return key && key->values.erase(Fold(name)) > 0;
}

// Output follows map order, sorted by folded text, so equal stores give equal bytes. A parent's
// path is a prefix of its children's and so comes before them.
std::vector<std::uint8_t> RegistryStore::Serialize() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [folded, key] : m_keys) {
    out += '[';
    // Components are escaped one by one; the separators stay backslashes.
    std::size_t pos = 0;
    while (pos <= key.path.size()) {
      std::size_t end = key.path.find('\\', pos);
      if (end == std::string::npos) end = key.path.size();
      if (pos > 0) out += '\\';
      Escape(out, std::string_view(key.path).substr(pos, end - pos));
      pos = end + 1;
    }
    out += "]\n";
    for (const auto& [vfolded, value] : key.values) {
      if (value.name.empty()) {
        out += '@';
      } else {
        out += '"';
        Escape(out, value.name);
        out += '"';
      }
      out += '=';
      // Only a four-byte REG_DWORD fits the dword form; one of another length goes out as hex(4),
      // which keeps its bytes as they are.
      if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD n = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                        (static_cast<DWORD>(value.data[3]) << 24);
        out += "dword:";
        for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(n >> shift) & 15];
      } else if (value.type == REG_SZ) {
        out += "sz:\"";
        Escape(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
        out += '"';
      } else {
        out += "hex(" + std::to_string(value.type) + "):";
        for (std::size_t i = 0; i < value.data.size(); ++i) {
          if (i > 0) out += ',';
          out += kHex[value.data[i] >> 4];
          out += kHex[value.data[i] & 15];
        }
      }
      out += '\n';
    }
  }
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

namespace {

// The path of a key line "[ROOT\\a\\b]", or nothing.
std::optional<std::string> ParseKeyLine(std::string_view line) {
  if (line.size() < 2 || line.back() != ']') return std::nullopt;
  auto path = Unescape(line.substr(1, line.size() - 2));
  if (!path || !RegistryStore::IsValidPath(*path)) return std::nullopt;
  return path;
}

// A value line: its name and value, or nothing.
std::optional<std::pair<std::string, RegValue>> ParseValueLine(std::string_view line) {
  std::string name;
  if (ConsumePrefix(line, "@=")) {
  } else if (ConsumePrefix(line, "\"")) {
    const std::size_t close = line.find('"');
    if (close == std::string_view::npos) return std::nullopt;
    const auto decoded = Unescape(line.substr(0, close));
    if (!decoded) return std::nullopt;
    name = *decoded;
    line.remove_prefix(close + 1);
    if (!ConsumePrefix(line, "=")) return std::nullopt;
  } else {
    return std::nullopt;
  }
  auto value = ParseValueData(line);
  if (!value) return std::nullopt;
  return std::make_pair(std::move(name), std::move(*value));
}

}  // namespace

// A bad line clears complete and reading goes on, except that a wrong first line ends it. The
// caller can thus learn from whole whether rewriting the file would lose something. Empty input
// gives the bare roots and counts as whole. A repeated key line adds to the same key, and a
// repeated value name takes the later data.
RegistryStore RegistryStore::Parse(std::span<const std::uint8_t> bytes, bool* whole) {
  RegistryStore store;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool complete = true;
  std::string currentKey;  // empty after a bad key line: its values are skipped too
  bool first = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {  // an unterminated last line was cut short
      complete = false;
      break;
    }
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kHeader) {  // not a store
        complete = false;
        break;
      }
      first = false;
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      const auto path = ParseKeyLine(line);
      currentKey = path ? *path : std::string();
      // Created before its values are seen, so that SetValue finds the key and a key without
      // values is kept too.
      if (path) store.CreateKey(*path);
      complete = complete && path.has_value();
      continue;
    }
    const auto value = currentKey.empty() ? std::nullopt : ParseValueLine(line);
    if (value) store.SetValue(currentKey, value->first, value->second.type, value->second.data);
    complete = complete && value.has_value();
  }
  if (whole) *whole = complete;
  return store;
}

}  // namespace plat

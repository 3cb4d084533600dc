#include "platform/Profile.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Decimal.h"
#include "platform/Files.h"

namespace plat {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool ProfileEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One line of the file as read: a section header, an entry or anything else.
struct ProfileLine {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string_view text;  // without its line break
  std::string_view name;  // section name or key, trimmed
  std::string_view value; // entry value, trimmed
};

ProfileLine Classify(std::string_view text) {
  ProfileLine line;
  line.text = text;
  const std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    const std::size_t close = t.find(']');
    line.kind = ProfileLine::kSection;
    line.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return line;
  }
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = ProfileLine::kEntry;
  line.name = Trim(t.substr(0, eq));
  line.value = Trim(t.substr(eq + 1));
  return line;
}

std::vector<ProfileLine> SplitLines(std::string_view text) {
  std::vector<ProfileLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(Classify(line));
    pos = end + 1;
  }
  return lines;
}

// A value in matching single or double quotes is read without them.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Index of the line that heads the section, or lines.size().
std::size_t FindSection(const std::vector<ProfileLine>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == ProfileLine::kSection && ProfileEqualNoCase(lines[i].name, section)) return i;
  return lines.size();
}

// One past the last line of the section that starts at `head`.
std::size_t SectionEnd(const std::vector<ProfileLine>& lines, std::size_t head) {
  std::size_t i = head + 1;
  while (i < lines.size() && lines[i].kind != ProfileLine::kSection) ++i;
  return i;
}

std::size_t FindEntry(const std::vector<ProfileLine>& lines, std::size_t head, std::string_view key) {
  const std::size_t end = SectionEnd(lines, head);
  for (std::size_t i = head + 1; i < end; ++i)
    if (lines[i].kind == ProfileLine::kEntry && ProfileEqualNoCase(lines[i].name, key)) return i;
  return lines.size();
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A write must read back as written and touch nothing else: a line break would
// start a line of its own (a section, say), "]" would end a section name early, "="
// a key, and a key that opens with "[" or ";" would read as a section or a comment.
bool ReadsBackAsWritten(std::string_view section, const char* key, const char* value) {
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos) return false;
  if (key && (HasLineBreak(key) || std::strchr(key, '=') || key[0] == '[' || key[0] == ';')) return false;
  return !value || !HasLineBreak(value);
}

std::optional<std::string> FindInLines(const std::vector<ProfileLine>& lines, std::string_view section,
                                       std::string_view key) {
  const std::size_t head = FindSection(lines, section);
  if (head == lines.size()) return std::nullopt;
  const std::size_t entry = FindEntry(lines, head, key);
  if (entry == lines.size()) return std::nullopt;
  return std::string(Unquote(lines[entry].value));
}

// The files read so far, kept in memory while each stays as it was: the battle reads
// its settings on every tick, and a look at the file's stamp costs far less than
// reading and splitting it again.
struct ProfileFile {
  std::string text;
  std::vector<ProfileLine> lines;  // views into text: the object is never moved
  FileStamp stamp;
  // A file changed just before it was read may change again under the same stamp:
  // it is read again on each use until its stamp is settled (see StampSettled).
  bool settled = false;
};
constexpr std::size_t kProfileMostFiles = 64;  // past that, the cache starts afresh

struct ProfileCache {
  std::mutex lock;
  std::unordered_map<std::string, std::unique_ptr<ProfileFile>> files;
  std::atomic<unsigned long> diskReads{0};
};

ProfileCache& TheProfileCache() {
  static ProfileCache cache;
  return cache;
}

// Files the text as what the file holds at that stamp, read at `readAt`; erases the
// entry when there is no text.
const ProfileFile* KeepProfileFile(ProfileCache& cache, const char* file, std::string* text,
                                   const FileStamp& stamp, std::int64_t readAt) {
  if (text == nullptr) {
    cache.files.erase(file);
    return nullptr;
  }
  if (cache.files.size() >= kProfileMostFiles && cache.files.find(file) == cache.files.end()) cache.files.clear();
  auto kept = std::make_unique<ProfileFile>();
  kept->text = std::move(*text);
  kept->lines = SplitLines(kept->text);
  kept->stamp = stamp;
  kept->settled = StampSettled(stamp, readAt);
  return (cache.files[file] = std::move(kept)).get();
}

// The file as it is now: kept, or read when it changed since (or was not settled);
// null when it cannot be read. The cache's lock is held.
const ProfileFile* CurrentProfileFile(ProfileCache& cache, const char* file) {
  const auto it = cache.files.find(file);
  FileStamp now;
  if (it != cache.files.end() && it->second->settled && StampFile(file, now) && now == it->second->stamp)
    return it->second.get();
  const std::int64_t readAt = WallClockNs();
  std::vector<std::uint8_t> bytes;
  FileStamp stamp;
  cache.diskReads.fetch_add(1, std::memory_order_relaxed);
  if (!ReadWholeFile(file, bytes, &stamp)) return KeepProfileFile(cache, file, nullptr, stamp, readAt);
  std::string text(bytes.begin(), bytes.end());
  return KeepProfileFile(cache, file, &text, stamp, readAt);
}

std::optional<std::string> ReadProfileValue(const char* file, std::string_view section, std::string_view key) {
  if (file == nullptr) return std::nullopt;
  ProfileCache& cache = TheProfileCache();
  std::lock_guard<std::mutex> hold(cache.lock);
  const ProfileFile* kept = CurrentProfileFile(cache, file);
  return kept ? FindInLines(kept->lines, section, key) : std::nullopt;
}

}  // namespace

unsigned long ProfileDiskReads() { return TheProfileCache().diskReads.load(std::memory_order_relaxed); }

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key) {
  return FindInLines(SplitLines(text), section, key);
}

std::string SetProfileValue(std::string_view text, std::string_view section, const char* key, const char* value) {
  const std::vector<ProfileLine> lines = SplitLines(text);
  std::vector<std::string> out;
  for (const ProfileLine& l : lines) out.emplace_back(l.text);
  const std::size_t head = FindSection(lines, section);

  if (head == lines.size()) {
    if (key && value) {  // a new section at the end, after a blank line
      if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
      out.push_back("[" + std::string(section) + "]");
      out.push_back(std::string(key) + "=" + value);
    }
  } else if (!key) {  // the whole section goes
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(head),
              out.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, head)));
  } else {
    const std::size_t entry = FindEntry(lines, head, key);
    if (entry != lines.size()) {
      if (value)
        out[entry] = std::string(key) + "=" + value;
      else
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(entry));
    } else if (value) {  // after the section's last line that is not blank
      std::size_t at = SectionEnd(lines, head);
      while (at > head + 1 && Trim(lines[at - 1].text).empty()) --at;
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), std::string(key) + "=" + value);
    }
  }
  std::string result;
  for (const std::string& l : out) result += l + "\r\n";
  return result;
}

}  // namespace plat

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file) {
  if (!out || size == 0) return 0;
  std::optional<std::string> found;
  if (section && key) found = plat::ReadProfileValue(file, section, key);
  // The default is taken as given, trailing blanks included: the map readers' "NULL "
  // default is the name they show for a missing entry.
  const std::string value = found ? *found : std::string(def ? def : "");
  const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
  if (!section || !key) return static_cast<UINT>(def);
  const std::optional<std::string> found = plat::ReadProfileValue(file, section, key);
  if (!found || found->empty()) return static_cast<UINT>(def);
  const plat::Decimal number = plat::ReadDecimal(*found, INT_MIN, UINT_MAX);
  return number.inRange ? static_cast<UINT>(number.value) : static_cast<UINT>(def);
}

// Read, changed and written under the cache's lock, so that two writers in the
// program never lose each other's change; the cache then holds what was written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !file || !plat::ReadsBackAsWritten(section, key, value)) return FALSE;
  plat::ProfileCache& cache = plat::TheProfileCache();
  std::lock_guard<std::mutex> hold(cache.lock);
  const plat::ProfileFile* current = plat::CurrentProfileFile(cache, file);
  const bool exists = current != nullptr;
  if (!exists && plat::FileSize(file) >= 0) return FALSE;  // there but unreadable
  const std::string text = exists ? current->text : std::string();
  std::string changed = plat::SetProfileValue(text, section, key, value);
  if (!exists && (!key || !value)) return TRUE;  // nothing to remove
  if (exists && changed == text) return TRUE;
  const std::span<const std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(changed.data()), changed.size());
  const std::int64_t writtenAt = plat::WallClockNs();
  if (!plat::WriteFileAtomic(file, out)) return FALSE;
  plat::FileStamp stamp;
  plat::KeepProfileFile(cache, file, plat::StampFile(file, stamp) ? &changed : nullptr, stamp, writtenAt);
  return TRUE;
}

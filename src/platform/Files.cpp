#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace plat {
namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
    const auto cb = static_cast<unsigned char>(FoldCase(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names differing only in case: a fixed order all the same
}

// '*' matches any run of characters, '?' any one character; case is ignored.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ReadDirNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  return names;
}

bool PathExists(const std::string& hostPath) {
  struct stat st{};
  return lstat(hostPath.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

FileStamp FilesStampOf(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::int64_t>(st.st_size);
  s.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

// The names of the folders searched without regard to case, kept while the folder
// stays as it was (its stamp the same): the game names many files in another case
// than the folder has them (and probes for many that are not there), and reading a
// folder for each such name cost more than the rest of opening the file.
struct KeptListing {
  FileStamp stamp;
  std::vector<std::string> names;
};
std::mutex g_listingMutex;
std::map<std::string, KeptListing>* g_pListings = nullptr;  // made at first use, never freed
constexpr std::size_t kMaxKeptListings = 512;

// The least name of the list equal to `component` without regard to case, in the
// order of LessNoCase (one pass, no sort), into `component`; false when none.
bool TakeLeastMatch(const std::vector<std::string>& names, std::string& component) {
  const std::string* best = nullptr;
  for (const std::string& name : names)
    if (EqualNoCase(name, component) && (best == nullptr || LessNoCase(name, *best))) best = &name;
  if (best == nullptr) return false;
  component = *best;
  return true;
}

// The entry of `dir` whose name equals `component` without regard to case: the exact
// name when it exists, else the first match in a fixed order; false when none. The
// folder's names come from the kept listing when the folder has not changed since;
// a listing is kept only when its stamp is settled, so that a later change cannot
// leave the stamp as it was.
bool MatchComponent(const std::string& dir, std::string& component) {
  if (PathExists(Join(dir, component))) return true;
  const std::string host = dir.empty() ? "." : dir;
  struct stat st{};
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const FileStamp stamp = FilesStampOf(st);
  {
    std::lock_guard<std::mutex> lock(g_listingMutex);
    if (g_pListings) {
      const auto it = g_pListings->find(host);
      if (it != g_pListings->end() && it->second.stamp == stamp) return TakeLeastMatch(it->second.names, component);
    }
  }
  std::vector<std::string> names = ReadDirNames(host);
  const bool found = TakeLeastMatch(names, component);
  if (StampSettled(stamp, WallClockNs())) {
    std::lock_guard<std::mutex> lock(g_listingMutex);
    if (!g_pListings) g_pListings = new std::map<std::string, KeptListing>;
    if (g_pListings->size() >= kMaxKeptListings) g_pListings->clear();
    (*g_pListings)[host] = KeptListing{stamp, std::move(names)};
  }
  return found;
}

std::mutex g_dirMutex;
std::string g_programDir;  // empty: from /proc/self/exe

std::atomic<std::int64_t> g_writeFault{-1};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string ParentOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

}  // namespace

std::string ResolvePath(std::string_view gamePath) {
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || PathExists(path)) return path;

  std::string resolved = path.front() == '/' ? "/" : "";
  bool missing = false;  // below a missing component nothing can be matched
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;  // doubled separators
    if (!missing && component != "." && component != "..") missing = !MatchComponent(resolved, component);
    resolved = Join(resolved, component);
  }
  if (path.back() == '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
  return resolved;
}

bool FileExists(std::string_view gamePath) {
  struct stat st{};
  return stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view gamePath) {
  struct stat st{};
  const std::string p = ResolvePath(gamePath);
  return stat(p.empty() ? "." : p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ProgramDir() {
  {
    std::lock_guard<std::mutex> lock(g_dirMutex);
    if (!g_programDir.empty()) return g_programDir;
  }
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return CurrentDir();
  return ParentOf(std::string(buf, static_cast<std::size_t>(n)));
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return CurrentDir();
  return ParentOf(std::string(buf, static_cast<std::size_t>(n)));
}

void SetProgramDir(std::string_view hostDir) {
  std::string dir(hostDir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::lock_guard<std::mutex> lock(g_dirMutex);
  g_programDir = dir;
}

std::string CurrentDir() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return ".";
  return buf;
}

bool SetCurrentDir(std::string_view gamePath) { return chdir(ResolvePath(gamePath).c_str()) == 0; }

bool IsReadOnly(std::string_view gamePath) {
  struct stat st{};
  if (stat(ResolvePath(gamePath).c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
}

bool SetReadOnly(std::string_view gamePath, bool readOnly) {
  // Through the file itself, never through a link: a link's target keeps its mode.
  const int fd = open(ResolvePath(gamePath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = fstat(fd, &st) == 0;
  if (ok) {
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    ok = fchmod(fd, mode) == 0;
  }
  close(fd);
  return ok;
}

bool CreateFolder(std::string_view gamePath) {
  const std::string p = ResolvePath(gamePath);
  if (mkdir(p.c_str(), 0755) == 0) return true;
  struct stat st{};
  return errno == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::string_view gamePath) { return unlink(ResolvePath(gamePath).c_str()) == 0; }

bool RenameFile(std::string_view from, std::string_view to) {
  return rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

std::int64_t FileSize(std::string_view gamePath) {
  struct stat st{};
  if (stat(ResolvePath(gamePath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::vector<std::string> ListDirectory(std::string_view gamePattern) {
  std::string pattern(gamePattern);
  std::replace(pattern.begin(), pattern.end(), '\\', '/');
  const std::size_t slash = pattern.find_last_of('/');
  std::string dir;
  if (slash != std::string::npos) dir = slash == 0 ? "/" : ResolvePath(pattern.substr(0, slash));
  const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);

  std::vector<std::string> result;
  for (std::string& name : ReadDirNames(dir))
    if (WildcardMatch(namePattern, name)) result.push_back(std::move(name));
  std::sort(result.begin(), result.end(), LessNoCase);
  return result;
}

int RemoveStaleAtomicTemps(std::string_view gameFolder, std::int64_t before,
                           const std::function<bool(std::string_view)>& isTarget) {
  constexpr std::size_t kRandomPart = 6;  // mkostemp's XXXXXX
  const std::string dir = ResolvePath(gameFolder);
  int removed = 0;
  for (const std::string& name : ReadDirNames(dir)) {
    // "." + target + "." + six letters or digits, with a target of at least one character.
    if (name.size() < kRandomPart + 3 || name.front() != '.' || name[name.size() - kRandomPart - 1] != '.') continue;
    const std::string_view random = std::string_view(name).substr(name.size() - kRandomPart);
    if (!std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    if (!isTarget(std::string_view(name).substr(1, name.size() - kRandomPart - 2))) continue;
    const std::string path = Join(dir, name);
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime >= before) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

// One look at the file where the path names it as written (ResolvePath would look
// there too, and then again), the search without regard to case only when that fails.
bool StampFile(std::string_view gamePath, FileStamp& out) {
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  struct stat st{};
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    if (stat(ResolvePath(gamePath).c_str(), &st) != 0) return false;
  }
  if (!S_ISREG(st.st_mode)) return false;
  out = FilesStampOf(st);
  return true;
}

std::int64_t WallClockNs() {
  struct timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool StampSettled(const FileStamp& stamp, std::int64_t takenAt) {
  const bool wholeSeconds = stamp.modifiedNs % 1000000000 == 0;
  return takenAt - stamp.modifiedNs > (wholeSeconds ? 3'000'000'000 : 100'000'000);
}

bool ReadWholeFile(std::string_view gamePath, std::vector<std::uint8_t>& out) {
  return ReadWholeFile(gamePath, out, nullptr);
}

bool ReadWholeFile(std::string_view gamePath, std::vector<std::uint8_t>& out, FileStamp* stamp) {
  out.clear();
  const int fd = open(ResolvePath(gamePath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  if (stamp) *stamp = FilesStampOf(st);
  // Straight into a buffer exactly as large as the file, so that a reader that runs
  // past the file's end runs past the allocation, where the address sanitizer sees
  // it (spare room would hide an overread of a byte or two). Once the size the file
  // said is read, a read into `probe` tells its end from its growth; a file that
  // grows or shrinks meanwhile is read to its end and the buffer made exact after.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  for (;;) {
    std::uint8_t probe[512];
    const bool full = have == bytes.size();
    const ssize_t n = full ? ::read(fd, probe, sizeof probe) : ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    if (n == 0) break;
    if (full) {
      bytes.resize(std::max(bytes.size() * 2, have + static_cast<std::size_t>(n)));
      std::memcpy(bytes.data() + have, probe, static_cast<std::size_t>(n));
    }
    have += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(have);
  if (bytes.capacity() != bytes.size()) bytes.shrink_to_fit();
  out = std::move(bytes);
  return true;
}

bool WriteFileAtomic(std::string_view gamePath, std::span<const std::uint8_t> bytes) {
  const std::string target = ResolvePath(gamePath);
  if (target.empty() || target.back() == '/') return false;
  mode_t mode = 0644;
  struct stat st{};
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & S_IWUSR) == 0) return false;  // read-only: kept as it is
    mode = st.st_mode & 07777;
  }

  const std::string dir = ParentOf(target);
  const std::size_t slash = target.find_last_of('/');
  std::string temp = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  temp += "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;

  bool ok = true;
  const std::int64_t fault = g_writeFault.load();
  if (fault >= 0) {  // a test's simulated failure: part of the data goes out, then an error
    WriteAll(fd, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(fault)));
    ok = false;
  } else {
    ok = WriteAll(fd, bytes.data(), bytes.size());
  }
  ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

void SetAtomicWriteFault(std::int64_t bytesBeforeFailure) { g_writeFault.store(bytesBeforeFailure); }

}  // namespace plat

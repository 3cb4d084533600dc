/*
 * Gives the program registry calls backed by a text store that is read from a file once and then
 * kept in memory. Each call takes the one mutex, checks the handle, loads the store if that has
 * not happened yet and turns the handle into a key path. Reads are answered from memory. Changes
 * are made on a copy of the store, which replaces the one in memory only after the whole file has
 * been written.
 */
#include "platform/Registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <vector>

#include "platform/Files.h"
#include "platform/RegistryStore.h"
#include "platform/System.h"

// An open key: the full path of the key it stands for. The two roots are fixed
// objects; every other handle is made by an open or create call and freed by
// RegCloseKey.
struct RegKey {
  // Stays empty in the two root objects; PathOf supplies their names instead.
  std::string path;
};

namespace {

// Only the addresses of these two count: they are compared to recognise a root, and they never
// enter the handle set, so they are never deleted.
RegKey g_localMachine;
RegKey g_currentUser;

// A store file larger than this is damaged; only its start is read.
constexpr std::streamsize kMaxStoreBytes = 16 << 20;

struct RegistryState {
  std::mutex mutex;
  std::string file;  // empty: the default location
  bool loaded = false;
  bool damaged = false;      // the file holds more than the store could read from it
  bool writeFailed = false;  // the last write failed (reported once until one succeeds)
  plat::RegistryStore store;
  // Open handles other than the roots. Membership is tested by pointer value alone, so an unknown
  // handle is refused without being dereferenced.
  std::set<const RegKey*> handles;
};

RegistryState& S() {
  static RegistryState state;
  return state;
}

// The first variable that is set and not empty wins: with only HOME=/home/u the store is
// /home/u/.config/zr5/registry. The last resort is relative to the current folder.
std::string DefaultFile() {
  if (const char* p = std::getenv("ZR5_REGISTRY"); p && *p) return p;
  if (const char* p = std::getenv("XDG_CONFIG_HOME"); p && *p) return std::string(p) + "/zr5/registry";
  if (const char* p = std::getenv("HOME"); p && *p) return std::string(p) + "/.config/zr5/registry";
  return ".zr5-registry";
}

// As with the other functions ending in Locked, the caller holds the mutex, which is not recursive
// and must not be taken again here.
std::string FileLocked(RegistryState& s) { return s.file.empty() ? DefaultFile() : s.file; }

void LoadLocked(RegistryState& s) {
  if (s.loaded) return;
  // Set before the file is opened, so a missing file is not looked for again on each call.
  s.loaded = true;
  std::ifstream in(FileLocked(s), std::ios::binary | std::ios::ate);
  if (!in) return;  // no store yet: empty
  const std::streamoff length = in.tellg();
  in.seekg(0);
  // A failed tellg gives -1, which the clamp turns into an empty buffer; a 20 MiB file gets a 16
  // MiB one.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::clamp<std::streamoff>(length, 0, kMaxStoreBytes)));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  bool whole = true;
  s.store = plat::RegistryStore::Parse(bytes, &whole);
  // The length is checked as well, because a cut at the limit could fall on a line end and still
  // parse as whole.
  s.damaged = !whole || length > kMaxStoreBytes;
  if (s.damaged)
    plat::RunLogLine("The registry store " + FileLocked(s) + " is damaged: only its whole lines are kept");
}

void MakeParentFolders(const std::string& file) {
  // The search starts at 1 to skip a leading slash. Results of mkdir are ignored: a folder that
  // exists already is fine, and a real failure shows when the file is written.
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
    mkdir(file.substr(0, slash).c_str(), 0700);
}

// Writes the changed store and takes it on only when it reached the file, so the
// store in memory never claims what the file does not hold. A damaged file is first
// kept aside, so that what the store could not read is not lost with it.
LSTATUS CommitLocked(RegistryState& s, plat::RegistryStore changed) {
  const std::string file = FileLocked(s);
  const std::string aside = file + ".damaged";
  MakeParentFolders(file);
  const bool keptAside = s.damaged && std::rename(file.c_str(), aside.c_str()) == 0;
  if (s.damaged && !keptAside) {
    plat::RunLogLine("The damaged registry store " + file + " cannot be kept as " + aside);
    return ERROR_ACCESS_DENIED;
  }
  if (!plat::WriteFileAtomic(file, changed.Serialize())) {
    // Puts the damaged file back under its name; the damaged flag is still set, so the next commit
    // tries to keep it aside again.
    if (keptAside) std::rename(aside.c_str(), file.c_str());
    if (!s.writeFailed) plat::RunLogLine("The registry store " + file + " cannot be written");
    s.writeFailed = true;
    return ERROR_ACCESS_DENIED;
  }
  if (keptAside) plat::RunLogLine("The damaged registry store is kept as " + aside);
  s.damaged = s.writeFailed = false;
  s.store = std::move(changed);
  return ERROR_SUCCESS;
}

// Must pass before PathOf is called, since that dereferences any handle that is not a root.
bool IsHandleLocked(const RegistryState& s, HKEY key) {
  return key == &g_localMachine || key == &g_currentUser || s.handles.count(key) > 0;
}

std::string PathOf(HKEY key) {
  if (key == &g_localMachine) return std::string(plat::RegistryStore::kRoots[0]);
  if (key == &g_currentUser) return std::string(plat::RegistryStore::kRoots[1]);
  return key->path;
}

std::string SubPath(HKEY root, const char* subKey) {
  std::string path = PathOf(root);
  if (subKey && *subKey) path += std::string("\\") + subKey;
  return path;
}

// The set holds a plain pointer; the object lives until RegCloseKey deletes it.
HKEY NewHandleLocked(RegistryState& s, std::string path) {
  auto* key = new RegKey{std::move(path)};
  s.handles.insert(key);
  return key;
}

// Every success returns a new handle, even for a key already open, and each needs its own
// RegCloseKey. A created key is on disk before its handle is handed out.
LSTATUS OpenOrCreate(HKEY root, const char* subKey, bool create, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  RegistryState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsHandleLocked(s, root)) return ERROR_INVALID_HANDLE;
  LoadLocked(s);
  const std::string path = SubPath(root, subKey);
  if (!plat::RegistryStore::IsValidPath(path)) return ERROR_INVALID_PARAMETER;
  const bool existed = s.store.HasKey(path);
  if (!existed) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    plat::RegistryStore changed = s.store;
    changed.CreateKey(path);
    if (const LSTATUS st = CommitLocked(s, std::move(changed)); st != ERROR_SUCCESS) return st;
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandleLocked(s, s.store.KeyPath(path));
  return ERROR_SUCCESS;
}

}  // namespace

const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;
const HKEY HKEY_CURRENT_USER = &g_currentUser;

LSTATUS RegOpenKey(HKEY root, const char* subKey, HKEY* result) {
  return OpenOrCreate(root, subKey, false, result, nullptr);
}

// The two unnamed parameters are ignored, so this behaves exactly as RegOpenKey.
LSTATUS RegOpenKeyEx(HKEY root, const char* subKey, DWORD, DWORD, HKEY* result) {
  return OpenOrCreate(root, subKey, false, result, nullptr);
}

LSTATUS RegCreateKey(HKEY root, const char* subKey, HKEY* result) {
  return OpenOrCreate(root, subKey, true, result, nullptr);
}

LSTATUS RegCreateKeyEx(HKEY root, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* result,
                       DWORD* disposition) {
  return OpenOrCreate(root, subKey, true, result, disposition);
}

LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  RegistryState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsHandleLocked(s, key)) return ERROR_INVALID_HANDLE;
  LoadLocked(s);
  const plat::RegValue* value = s.store.FindValue(PathOf(key), name ? name : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  const auto needed = static_cast<DWORD>(value->data.size());
  // Without a buffer this is a query for the type and size only.
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // The room is read before the size overwrites it. With 4 bytes of room for a 10-byte value, the
  // caller gets 10 and ERROR_MORE_DATA, and nothing is copied.
  const DWORD room = *size;
  *size = needed;
  if (room < needed) return ERROR_MORE_DATA;
  // A terminator added below is not counted in the size: 5 unterminated bytes in a buffer of 8
  // still report 5.
  std::copy(value->data.begin(), value->data.end(), data);
  // Strings are often stored without their terminator; add one when there is room.
  if (value->type == REG_SZ && room > needed && (needed == 0 || value->data.back() != 0)) data[needed] = 0;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  RegistryState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsHandleLocked(s, key)) return ERROR_INVALID_HANDLE;
  LoadLocked(s);
  plat::RegistryStore changed = s.store;
  const std::span<const std::uint8_t> bytes(data, data ? size : 0);
  // The key may have been opened from a store that tests have since replaced.
  changed.CreateKey(PathOf(key));
  changed.SetValue(PathOf(key), name ? name : "", type, bytes);
  return CommitLocked(s, std::move(changed));
}

LSTATUS RegDeleteValue(HKEY key, const char* name) {
  RegistryState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsHandleLocked(s, key)) return ERROR_INVALID_HANDLE;
  LoadLocked(s);
  plat::RegistryStore changed = s.store;
  // A missing value returns before the commit, so the file is not rewritten.
  if (!changed.DeleteValue(PathOf(key), name ? name : "")) return ERROR_FILE_NOT_FOUND;
  return CommitLocked(s, std::move(changed));
}

LSTATUS RegCloseKey(HKEY key) {
  RegistryState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (key == &g_localMachine || key == &g_currentUser) return ERROR_SUCCESS;
  // Erasing first makes a second close of the same handle fail here instead of deleting twice.
  if (s.handles.erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

namespace plat {

// An empty path returns to the default location. The new file is read at the next call that needs
// it, and open handles stay valid because they hold paths, not store entries.
void SetRegistryFile(const std::string& hostPath) {
  RegistryState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.file = hostPath;
  s.loaded = s.damaged = s.writeFailed = false;
  s.store = RegistryStore();
}

std::string RegistryFile() {
  RegistryState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return FileLocked(s);
}

}  // namespace plat

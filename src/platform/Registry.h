// The registry: a per-user, file-backed store of keys and values (strings and
// 32-bit numbers), written atomically. The game calls it with the Win32 names.
// The store lives in $ZR5_REGISTRY, else $XDG_CONFIG_HOME/zr5/registry, else
// ~/.config/zr5/registry; both roots are kept in it (its text format is described
// in platform/RegistryStore.h). It is read once, on first use; every change is
// written to the file at once, through a temporary file and a rename, and a change
// that cannot be written is not made (ERROR_ACCESS_DENIED; the run log says so). A
// damaged file keeps its whole lines, and is kept aside as "<store>.damaged" before
// the first change writes a new one. Key and value names compare without regard to
// ASCII case; a NULL or empty value name is the key's unnamed value. All calls are
// thread-safe; handles other than the two roots must be closed with RegCloseKey, and
// a handle that is not open gives ERROR_INVALID_HANDLE.
#pragma once

#include <string>

#include "platform/WinTypes.h"

struct RegKey;
using HKEY = RegKey*;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_CURRENT_USER;

using LSTATUS = LONG;
constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F, KEY_READ = 0x20019, KEY_WRITE = 0x20006;
constexpr DWORD REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegOpenKey(HKEY root, const char* subKey, HKEY* result);
LSTATUS RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, DWORD access, HKEY* result);
LSTATUS RegCreateKey(HKEY root, const char* subKey, HKEY* result);
LSTATUS RegCreateKeyEx(HKEY root, const char* subKey, DWORD reserved, char* cls, DWORD options,
                       DWORD access, void* security, HKEY* result, DWORD* disposition);
// Fills data (up to *size bytes) and *size; ERROR_MORE_DATA when it does not fit, and
// only the size with no data buffer. A REG_SZ stored without a terminator gets one
// after its bytes when the buffer has room for it (not counted in *size).
LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                        DWORD* size);
LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                      DWORD size);
LSTATUS RegDeleteValue(HKEY key, const char* name);
LSTATUS RegCloseKey(HKEY key);

namespace plat {
// Tests point the store at a file of their own and drop what is cached (open handles
// stay valid and name the same keys in the new store). Every test that touches the
// registry must do so, or it reads and writes the user's own store.
void SetRegistryFile(const std::string& hostPath);
std::string RegistryFile();
}  // namespace plat

/*
 * Keeps the settings that outlive a game and carries them between memory and the registry. Init
 * sets defaults first, then lets LoadSettings replace them with stored values, fills the default
 * and digit rows of the hot-key table, reads the tools and finally loads the collection file,
 * whose result it returns. The registry helpers open or create a key for each write, while the
 * readers work on a key the caller has already opened. SaveSettings writes the current values
 * back, and NewGameData resets the player and the event pool for a new game.
 */
#include "data/GameDoc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>

#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "engine/RunLog.h"
#include "data/StoryServices.h"
#include "platform/Decimal.h"
#include "platform/KeyCodes.h"

const char* const g_szRegistryKey = "Software\\Korvant\\Zarvelle3\\1.00.000";

CGameDoc g_docGame;
int g_bPassEventsRestored = 0;

namespace {

// Default codes of "HotKey1".."HotKey17".
constexpr BYTE kHotKeyDefault[CGameDoc::HOTKEYS] = {DIK_B, DIK_T, DIK_RETURN, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_A,
                                                    DIK_S, DIK_H, DIK_M,      DIK_R, DIK_C, DIK_E, DIK_Z, DIK_X};

constexpr const char* kColorNames[5] = {"ColorSystemMsg", "ColorSendMsg", "ColorSender", "ColorReceiveMsg",
                                        "ColorReceiver"};
constexpr const char* kCommunityNames[4] = {"FirstLogin", "ShowOnlineOnly", "LoginNotify", "ChatSound"};
constexpr int kWhite = 0xFFFFFF;

constexpr const char* kToolsFile = "uidata\\pvd\\tools\\tools.inf";

std::string HotKeyName(int n) { return "HotKey" + std::to_string(n); }

// Maps a hot-key number to its place in m_abyHotKey, where keys 4 to 17 come before keys 1 to 3: n
// = 1 gives 28, n = 3 gives 30, n = 4 gives 0 and n = 17 gives 13. Another n gives -1, which
// callers must check before indexing.
int HotKeyPos(int n) {
  if (n >= 1 && n <= 3) return CGameDoc::HK_CURRENT1 + n - 1;
  if (n >= 4 && n <= CGameDoc::HOTKEYS) return CGameDoc::HK_CURRENT4 + n - 4;
  return -1;
}

// A negative price is 0. A price too large for a number is the largest price: read
// as 0, it would make the tool free.
int ReadPrice(const char* section, const std::string& text) {
  const plat::Decimal price = plat::ReadDecimal(text, 0, INT_MAX);
  // A negative price is also out of range but comes back as 0, so the second condition limits the
  // log line to prices that are too large.
  if (!price.inRange && price.value != 0)
    WriteRunLogLine(std::string(kToolsFile) + ": the price of " + section + " is too large: " + text);
  return static_cast<int>(price.value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry helpers

void WriteRegString(HKEY root, const char* subKey, const char* name, const std::string& text) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return;
  RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
  RegCloseKey(key);
}

bool WriteRegDword(HKEY root, const char* subKey, const char* name, DWORD value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return false;
  BYTE data[4];
  // REG_DWORD data is stored low byte first, whatever the byte order of the machine: 0xFFFFFF
  // becomes FF FF FF 00.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<BYTE>(value >> (8 * i));
  const bool written = RegSetValueEx(key, name, 0, REG_DWORD, data, 4) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

bool ReadRegString(HKEY key, const char* subKey, const char* name, std::string& out, const std::string& def,
                   bool writeBack) {
  char buffer[255] = {};
  DWORD type = 0, size = sizeof buffer;
  // A text that does not fit the buffer makes the query fail, so it is treated like a missing one
  // and the default is used.
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
    // Registry text need not end with a zero byte, so the search for the end is limited to the
    // size the query returned.
    out.assign(buffer, strnlen(buffer, std::min<std::size_t>(size, sizeof buffer)));
    return true;
  }
  out = def;
  // The write opens the key anew by its path under HKEY_LOCAL_MACHINE, so subKey must name the
  // same key as the open handle.
  if (writeBack) WriteRegString(HKEY_LOCAL_MACHINE, subKey, name, def);
  return false;
}

bool ReadRegDword(HKEY key, const char* subKey, const char* name, int& out, int def, bool writeBack) {
  BYTE data[4] = {};
  DWORD type = 0, size = sizeof data;
  // A value of another size counts as missing, so the default replaces it, in the registry too
  // when writeBack is set.
  if (RegQueryValueEx(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS && size == 4) {
    // The top byte is widened to DWORD before the shift, because a byte of 0x80 or more would not
    // fit a signed int there.
    out = static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
    return true;
  }
  out = def;
  if (writeBack) WriteRegDword(HKEY_LOCAL_MACHINE, subKey, name, static_cast<DWORD>(def));
  return false;
}

// ---------------------------------------------------------------------------

CGameDoc::~CGameDoc() = default;

int CGameDoc::Init() {
  m_tStarted = static_cast<std::int64_t>(std::time(nullptr));
  m_bCheat = 0;
  m_nMusicVolume = m_nSoundVolume = 100;
  m_bFirstRun = 1;
  m_nMouseSpeed = 10;
  m_strCheatCode = kDefaultCheatCode;
  // Must follow the defaults above: if the registry key can be neither opened nor created,
  // LoadSettings returns at once and those values stay.
  LoadSettings();
  for (int n = 1; n <= HOTKEYS; ++n) {
    const int pos = HotKeyPos(n);
    // A default lies a fixed distance after its current code, 3 places for keys 1 to 3 and 14 for
    // the others: key 2 has its code at 29 and its default at 32.
    m_abyHotKey[pos + (n <= 3 ? HK_DEFAULT1 - HK_CURRENT1 : HK_DEFAULT4 - HK_CURRENT4)] = kHotKeyDefault[n - 1];
  }
  // The DirectInput codes of the digit keys 1 to 9 run from 2 to 10 without a gap.
  for (int i = 0; i < 9; ++i) m_abyHotKey[HK_DIGITS + i] = static_cast<BYTE>(2 + i);
  m_bOnline = 0;
  LoadTools();
  return LoadGlobal() ? 1 : 0;
}

void CGameDoc::LoadSettings() {
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_LOCAL_MACHINE, g_szRegistryKey, &key) != ERROR_SUCCESS &&
      RegCreateKey(HKEY_LOCAL_MACHINE, g_szRegistryKey, &key) != ERROR_SUCCESS)
    return;
  const char* sub = g_szRegistryKey;
  ReadRegString(key, sub, "SrcDisk", m_strSrcDisk, "", false);
  ReadRegString(key, sub, "CheatCode", m_strCheatCode, kDefaultCheatCode, false);
  ReadRegDword(key, sub, "Volume1", m_nMusicVolume, 100, true);
  ReadRegDword(key, sub, "Volume2", m_nSoundVolume, 100, true);
  // Clamping changes only the copy in memory: a stored 150 plays as 100, and the registry keeps
  // 150 until SaveSettings runs.
  m_nMusicVolume = std::clamp(m_nMusicVolume, 0, 100);
  m_nSoundVolume = std::clamp(m_nSoundVolume, 0, 100);
  ReadRegDword(key, sub, "FirstRun", m_bFirstRun, 1, true);
  for (int i = 0; i < 5; ++i) ReadRegDword(key, sub, kColorNames[i], m_anChatColor[i], kWhite, true);
  for (int i = 0; i < 4; ++i) ReadRegDword(key, sub, kCommunityNames[i], m_anCommunity[i], 0, true);
  for (int n = 1; n <= HOTKEYS; ++n) {
    int code = 0;
    ReadRegDword(key, sub, HotKeyName(n).c_str(), code, kHotKeyDefault[n - 1], true);
    // Only the low byte is kept, since the table holds one byte per key.
    m_abyHotKey[HotKeyPos(n)] = static_cast<BYTE>(code & 0xFF);
  }
  RegCloseKey(key);
}

bool CGameDoc::SaveSettings() {
  bool written = true;
  const auto put = [&written](const char* name, int v) {
    // The write stands left of && so that it runs even after an earlier failure; the other way
    // round, the first failure would skip the remaining settings.
    written = WriteRegDword(HKEY_LOCAL_MACHINE, g_szRegistryKey, name, static_cast<DWORD>(v)) && written;
  };
  put("Volume1", m_nMusicVolume);
  put("Volume2", m_nSoundVolume);
  put("FirstRun", m_bFirstRun);
  put("MouseSpeed", m_nMouseSpeed);
  for (int i = 0; i < 5; ++i) put(kColorNames[i], m_anChatColor[i]);
  for (int i = 0; i < 4; ++i) put(kCommunityNames[i], m_anCommunity[i]);
  for (int n = 1; n <= HOTKEYS; ++n) put(HotKeyName(n).c_str(), GetHotKey(n));
  return written;
}

BYTE CGameDoc::GetHotKey(int n) const {
  const int pos = HotKeyPos(n);
  return pos < 0 ? 0 : m_abyHotKey[pos];
}

BYTE CGameDoc::GetHotKeyDefault(int n) const {
  const int pos = HotKeyPos(n);
  return pos < 0 ? 0 : m_abyHotKey[pos + (n <= 3 ? HK_DEFAULT1 - HK_CURRENT1 : HK_DEFAULT4 - HK_CURRENT4)];
}

void CGameDoc::SetHotKey(int n, BYTE code) {
  const int pos = HotKeyPos(n);
  if (pos >= 0) m_abyHotKey[pos] = code;
}

// Tools are numbered from 0 without gaps: the first section whose name yields -1 ends the list, so
// a Tool3 after a missing Tool2 is not read. Tools are appended, so the list must be empty
// beforehand.
void CGameDoc::LoadTools() {
  CIniFile ini;
  ini.Load(kToolsFile);
  char section[32];
  char buffer[256];
  for (int n = 0;; ++n) {
    std::snprintf(section, sizeof section, "[Tool%d]", n);
    if (ini.GetString(section, "name", buffer, 255) == -1) break;
    auto tool = std::make_unique<stTool>();
    tool->m_strName = buffer;
    const auto read = [&](const char* key) {
      // The buffer still holds the previous value; clearing it keeps that text from passing for a
      // key that GetString leaves unfilled.
      buffer[0] = 0;
      ini.GetString(section, key, buffer, 255);
      return std::string(buffer);
    };
    tool->m_nPrice = ReadPrice(section, read("price"));
    tool->m_strInfo = read("info");
    tool->m_strFileName = read("filename");
    tool->m_strBigFileName = read("bigefilename");
    m_apTool.push_back(std::move(tool));
  }
}

int CGameDoc::NewGameData(int mode) {
  WriteRunLogLine("g_MainNpc.Create(0,0,TRUE) start");
  g_MainNpc.Reset(mode);
  WriteRunLogLine("g_MainNpc.Create(0,0,TRUE) end");
  g_AllEventPool.ResetState();
  // The flag may still be 1 from a loaded game, which would keep the board from loading the pass's
  // events.
  g_bPassEventsRestored = 0;
  return 1;
}

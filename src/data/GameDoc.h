// The game's document, g_docGame: what outlives a single game and is not part of
// the player character. It keeps the player's settings (volumes, chat colours and
// options, hot keys) in the registry, the developer cheat flag and the online flag,
// the tool list of "tools.inf", and the lists of the shared collection file; it
// starts a new game and saves and loads the save slots (SaveGame.cpp; the slots'
// games in SaveSlots.cpp).
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "data/SaveHeader.h"
#include "platform/Registry.h"
#include "platform/WinTypes.h"

class CArchive;

// The document's registry key under HKEY_LOCAL_MACHINE.
extern const char* const g_szRegistryKey;  // "Software\Korvant\Zarvelle3\1.00.000"

// Registry helpers. The writers create or open root\subKey; the number writer says
// whether the value was written, the text writer reports nothing. The readers answer true with the stored value, or false with the default, which they
// write back under HKEY_LOCAL_MACHINE\subKey when asked to.
void WriteRegString(HKEY root, const char* subKey, const char* name, const std::string& text);
bool WriteRegDword(HKEY root, const char* subKey, const char* name, DWORD value);
bool ReadRegString(HKEY key, const char* subKey, const char* name, std::string& out, const std::string& def,
                   bool writeBack);
bool ReadRegDword(HKEY key, const char* subKey, const char* name, int& out, int def, bool writeBack);

class CGameDoc {
 public:
  // One tool of "tools.inf".
  struct stTool {
    int m_nPrice = 0;
    std::string m_strName;
    std::string m_strFileName;
    std::string m_strBigFileName;
    std::string m_strInfo;
  };
  // A character icon of the collection: icon, name and text.
  struct _npcicondata {
    std::string m_strIcon;
    std::string m_strName;
    std::string m_strText;
    bool operator==(const _npcicondata&) const = default;
  };

  static constexpr int HOTKEYS = 17;
  // Layout of m_abyHotKey.
  enum {
    HK_CURRENT4 = 0,   // current codes of "HotKey4".."HotKey17"
    HK_DEFAULT4 = 14,  // their defaults
    HK_CURRENT1 = 28,  // current codes of "HotKey1".."HotKey3"
    HK_DEFAULT1 = 31,  // their defaults
    HK_DIGITS = 34,    // the digit keys 1 to 9, never stored
    HK_SIZE = 43
  };

  CGameDoc() = default;
  virtual ~CGameDoc();
  CGameDoc(const CGameDoc&) = delete;
  CGameDoc& operator=(const CGameDoc&) = delete;

  // Start-up: defaults, the registry, the hot-key rows, the tools and the collection
  // file; the result of loading the collection file.
  int Init();
  void LoadSettings();
  // Writes every setting to the registry; false when any value could not be written.
  bool SaveSettings();
  void LoadTools();
  // Starts a new game: 0 a fresh character, 1 the character carried into a new loop.
  int NewGameData(int mode);

  // The access code of the developer cheat prompt: the setting "CheatCode", by
  // default the code the game was built with. It is never written back, so the
  // code stays out of the settings unless someone puts it there.
  static constexpr const char* kDefaultCheatCode = "GodModeSwitch = on";
  const std::string& GetCheatCode() const { return m_strCheatCode; }
  // Whether a typed text is the code (exactly; an empty code matches nothing).
  bool IsCheatCode(const std::string& typed) const { return !m_strCheatCode.empty() && typed == m_strCheatCode; }

  // The current code of "HotKey<n>" (1..17), 0 for another n; and setting it.
  BYTE GetHotKey(int n) const;
  void SetHotKey(int n, BYTE code);
  // The default code of "HotKey<n>" (1..17), 0 for another n.
  BYTE GetHotKeyDefault(int n) const;

  // Save slots 0..8 and the autosave (-1). A save writes the collection file and
  // the slot; it is true only when both were written. A file that cannot be
  // written (a full disk, a read-only folder) stays as it was and gets a run-log
  // line, and the false result lets the caller tell the player. A save holds the
  // spirits on the board's map and a failed load shows the save error, both through
  // the player's view (SaveSlots.cpp).
  bool SaveGame(int slot);
  bool LoadGame(int slot);
  int ReadSaveHeader(int slot, CSaveHeader* out);
  static std::string GetSlotPath(int slot);

  // The collection file "save\Golbal.sav" (false, with a run-log line, when it
  // cannot be written).
  bool SaveGlobal();
  bool LoadGlobal();
  void SerializeGlobal(CArchive& ar);
  bool UpdateCardSaveInfor();
  bool AddCardSaveInfor(int card, int exp);
  void AddSeenBackground(const std::string& path);
  int GetBackgroundCount() const { return static_cast<int>(m_astrBackground.size()); }
  int GetBackground(int i, std::string& out) const;
  void AddEventScene(const std::string& path);
  void AddMetPeople(int id);
  void AddNpcIcon(const std::string& icon, const std::string& name, const std::string& text);

  int m_bCheat = 0;
  int m_bOnline = 0;
  int m_nMusicVolume = 100;
  int m_nSoundVolume = 100;
  int m_bFirstRun = 1;
  int m_nMouseSpeed = 10;
  int m_anChatColor[5] = {};  // system message, sent message, sender, received message, receiver
  std::string m_strSrcDisk;
  int m_anCommunity[4] = {};  // first login, show online only, login notify, chat sound
  std::string m_strVersion;

  std::vector<CCardSaveInfor> m_aCardSaveInfor;  // sorted by card number
  std::vector<std::string> m_astrBackground;
  std::vector<std::string> m_astrBackgroundInfo;
  std::vector<std::string> m_astrEventScene;
  std::vector<int> m_anMetPeople;
  std::vector<_npcicondata> m_aNpcIcon;
  std::vector<CSpiritLoadInfo> m_aSpiritLoadInfo;

  std::vector<std::unique_ptr<stTool>> m_apTool;
  BYTE m_abyHotKey[HK_SIZE] = {};

 private:
  void EmptyCollection();
  std::string m_strCheatCode{kDefaultCheatCode};
  // Set when the collection file could not be read: it is kept aside before the
  // next save replaces it.
  bool m_bGlobalDamaged = false;
  // When Init ran (seconds since the epoch): the save folder's temporary files of
  // writes older than this start were cut off and are removed (RemoveStaleSaveTemps).
  std::int64_t m_tStarted = 0;
  void RemoveStaleSaveTemps() const;
};

extern CGameDoc g_docGame;
// Tells the player that a save file could not be written: text 221, then text 222
// with the run log's name and the file's path, in the player's view.
void ShowSaveError(const std::string& path);
// Tells the player in one box that a save could not be loaded: text 221 and, on
// the next line, text 222 with the run log's name and the file's path.
void ShowLoadError(const std::string& path);
// 1 after a game was loaded, so that the board does not load the pass's events again.
extern int g_bPassEventsRestored;

// What the player character, the document and the save slots need of the event
// scripting and story presentation: the event pools and their saved state, the
// story globals that a new game clears and a save stores, the parameter change of
// an event, the pass tables, the hearsay lists, the background table and the
// picture and animation dialogs. Until the event system exists these are small
// stand-ins that keep only what a save needs; it replaces this file pair.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CArchive;
class C_DibBmp;

// A pool of compiled events.
class CEventPool {
 public:
  // Loads every event file of "\Data\event\script\" + folder + "\"; nonzero on success.
  int LoadEventFromOneDir(const std::string& folder);
  // Writes or reads the enabled state of the pool's events; archive errors pass through.
  void SerializeState(CArchive& ar);
  // Clears the story switches and enables every event again.
  void ResetState();

  std::string m_strFolder;
  std::vector<int> m_abEnabled;  // one flag per event
};

extern CEventPool g_AllEventPool;   // the common events
extern CEventPool g_PassEventPool;  // the current pass's events
extern int g_Switch[1000];          // the story switches

// One pass: its name and the folder of its events.
struct CPassInfo {
  std::string m_strName;
  std::string m_strEventDir;
};
extern std::vector<CPassInfo> g_aPass;
extern std::vector<CPassInfo> g_aHidePass;

extern std::string g_strPendingPass;  // the pass a pass-change command asked for
extern int g_nGameEnd;                // the ending state
extern int g_nGameEndValue;           // the value kept beside it
extern C_DibBmp* g_pSceneBitmap;      // the scene capture picture

// An accepted exploration task and a running work event: 4 and 13 values.
struct CEventContent {
  int m_anValue[4] = {};
};
struct CWorkContent {
  int m_anValue[13] = {};
};
extern std::vector<std::unique_ptr<CEventContent>> g_apEventContent;
extern std::vector<std::unique_ptr<CWorkContent>> g_apWorkContent;

// The heard rumours of one hearsay kind.
class CHearsay {
 public:
  void Serialize(CArchive& ar);
  void RemoveAll() { m_anHeard.clear(); }
  std::vector<int> m_anHeard;
};
constexpr int HEARSAY_KINDS = 8;
extern CHearsay g_aHearsayKind[HEARSAY_KINDS];

// One parameter change of an event: a parameter code and a signed amount.
class CChange_Paramater {
 public:
  CChange_Paramater(int param = 0, int value = 0) : m_nParam(param), m_nValue(value) {}
  virtual ~CChange_Paramater() = default;
  int m_nParam;
  int m_nValue;
};

// Shows a picture dialog modally.
void ShowEventPicture(const std::string& file, BOOL withSound);

// The animation dialog.
class CPlayFlicDlg {
 public:
  int LoadFlic(const std::string& file, int flags);  // nonzero when loaded
  int DoModal();
  std::string m_strFile;
};

// The picture dialog.
class CPlayBmpDlg {
 public:
  void LoadPicture(const std::string& file, BOOL centred, int x, int y);
  int DoModal();
  std::string m_strFile;
};

// The phone book of the people the player may meet.
class CPhoneData {
 public:
  // The person's text of that kind (2: the name), empty when none.
  static std::string FindText(int person, int kind);
  static void SetText(int person, int kind, const std::string& text);
};

// One entry of the background table: a picture path and its description.
struct CBackgroundEntry {
  std::string m_strPath;
  std::string m_strDescription;
};
extern std::vector<CBackgroundEntry> g_aBackground;
// The position of the entry whose picture path equals path, -1 when none.
int FindBackground(const std::string& path);

// Stand-in record of the dialogs run: "picture:", "flic:" or "bmp:" and the file.
std::vector<std::string>& StoryDialogLog();

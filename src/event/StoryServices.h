// What the player character, the document and the save slots need of the parts of
// the event system that are not built yet: the event pools and their saved state,
// the story globals that a new game clears and a save stores, the parameter change
// of an event, the picture and animation dialogs and the phone book. These stand in
// with the least a save needs and are replaced as the event system grows. The scene
// tables, hearsay, switches and event-file reading are real (their own headers are
// included here for the code that used to find them in this file).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "event/Hearsay.h"
#include "event/SceneData.h"
#include "event/SceneLookup.h"
#include "event/Switch.h"
#include "event/TrigEvent.h"
#include "platform/WinTypes.h"

class CArchive;
class C_DibBmp;

// Standing in: a pool of compiled events, keeping one enabled flag per event.
class CEventPool {
 public:
  // Standing in: remembers the folder and keeps no events; nonzero.
  int LoadEventFromOneDir(const std::string& folder);
  // Reads the event file "\Data\event\script\" + relPath and appends its events;
  // 0, with a run-log line and nothing appended, when the file cannot be read whole.
  // (The real reader; it uses no pool state.)
  int ReadTrgFile(std::vector<CTrigEvent>& events, const std::string& relPath);
  // Writes or reads the enabled flags (standing in), then the values of the pool's
  // switch tests; archive errors pass through.
  void SerializeState(CArchive& ar);
  // Clears the story switches and enables every event again.
  void ResetState();

  std::string m_strFolder;
  std::vector<int> m_abEnabled;           // one flag per event
  std::vector<CTestSwitch> m_apTestSwitch;  // the switch tests of the pool's events
};

extern CEventPool g_AllEventPool;   // the common events
extern CEventPool g_PassEventPool;  // the current pass's events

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

// Stand-in record of the dialogs run: "picture:", "flic:" or "bmp:" and the file.
std::vector<std::string>& StoryDialogLog();

// What the player character, the document and the save slots need of the parts of
// the event system that are not built yet: the story globals that a new game clears
// and a save stores, the picture and animation dialogs and the phone book. These
// stand in with the least a save needs and are replaced as the event system grows.
// The scene tables, hearsay, switches, the event pools and the commands are real
// (their own headers are included here for the code that used to find them in this
// file).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "event/EventPool.h"
#include "event/Hearsay.h"
#include "event/PlayerCommand.h"
#include "event/SceneData.h"
#include "event/SceneLookup.h"
#include "event/Switch.h"
#include "event/TrigEvent.h"
#include "platform/WinTypes.h"

class CArchive;
class C_DibBmp;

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

// What the player character, the document and the save slots need of the event
// system, gathered in one place: the story globals that a new game clears and a
// save stores, the picture and animation dialogs, the scene capture, the
// exploration and work records, and the phone book. The phone book stands in with
// the least the player record and the call dialog need, until the phone events are
// built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "event/CommandRunner.h"
#include "event/EventPool.h"
#include "event/GameEvent.h"
#include "event/Hearsay.h"
#include "event/PictureDialogs.h"
#include "event/PlayerCommand.h"
#include "event/SceneData.h"
#include "event/SceneExchange.h"
#include "event/SceneLookup.h"
#include "event/Switch.h"
#include "event/TrigEvent.h"
#include "platform/WinTypes.h"

class CArchive;

extern int g_nGameEndValue;  // the value kept beside the ending state

// An accepted exploration task and a running work event: 4 and 13 values.
struct CEventContent {
  int m_anValue[4] = {};
};
struct CWorkContent {
  int m_anValue[13] = {};
};
extern std::vector<std::unique_ptr<CEventContent>> g_apEventContent;
extern std::vector<std::unique_ptr<CWorkContent>> g_apWorkContent;

// The phone events of one person: six slots of events (0 the greeting, 3 the
// answer to a date, 4 to a greeting, 5 to an apology).
class CPhoneData {
 public:
  virtual ~CPhoneData() = default;
  int m_nGirlId = 0;  // the person's index among the opponents and persons
  CGameEvent m_Event[6];

  // The person's text of that kind (2: the name), empty when none.
  static std::string FindText(int person, int kind);
  static void SetText(int person, int kind, const std::string& text);
};

// The phone book of the common events: the first entry of the person, none when
// there is none. Nothing fills it in the game; tests may.
CPhoneData* FindPhoneData(int girl);
std::vector<std::unique_ptr<CPhoneData>>& PhoneBook();

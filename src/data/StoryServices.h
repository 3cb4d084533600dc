// What the player character, the document and the save slots need of the story's
// records, gathered in one place: the story globals that a new game clears and a
// save stores, the exploration and work records, and the headers of the events,
// their pools, switches, scenes and hearsay. The phone book is the event pools' own
// (data/PhoneBook.h). The story as it plays (dialogs, scene captures, the command
// runner) is event/'s.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/EventPool.h"
#include "data/GameEvent.h"
#include "data/Hearsay.h"
#include "data/PlayerCommand.h"
#include "data/SceneData.h"
#include "data/SceneLookup.h"
#include "data/Switch.h"
#include "data/TrigEvent.h"
#include "platform/WinTypes.h"

class CArchive;

// 0 none, 1 the ending asked for, 2 the short ending of a game that starts over.
extern int g_nGameEnd;
extern int g_nGameEndValue;  // the value kept beside the ending state
// The pass to enter after the turn (saved with the game).
extern std::string g_strPendingPass;

// An accepted exploration task: the card sent on it, when and for how long. The
// save holds the four fields as 32-bit values in this order.
struct CEventContent {
  int m_nStartBout = 0;  // the turn counter when the card was sent
  int m_nCardIndex = 0;  // the card sent (an index of the card table)
  int m_nBouts = 0;      // turns the adventure lasts
  int m_nExplore = 0;    // the task, an index of g_apMonsterExplore

  std::array<int*, 4> Fields() { return {&m_nStartBout, &m_nCardIndex, &m_nBouts, &m_nExplore}; }
};
// An accepted work event with the player's values when it was accepted. The save
// holds the thirteen fields as 32-bit values in this order.
struct CWorkContent {
  int m_nStartBout = 0;  // the turn counter when the work was accepted
  int m_nBouts = 0;      // turns allowed
  int m_nEvent = 0;      // the work, an index of g_apWorkEvent
  int m_nStartCharm = 0;
  int m_nStartReputation = 0;
  int m_nStartStamina = 0;
  int m_nStartIntelligence = 0;
  int m_nStartMoney = 0;
  int m_nReserved = 0;
  int m_anStartAffection[4] = {};  // heroines A, D, C and B; only for work event 12

  std::array<int*, 13> Fields() {
    return {&m_nStartBout,         &m_nBouts,           &m_nEvent,           &m_nStartCharm,
            &m_nStartReputation,   &m_nStartStamina,    &m_nStartIntelligence, &m_nStartMoney,
            &m_nReserved,          &m_anStartAffection[0], &m_anStartAffection[1], &m_anStartAffection[2],
            &m_anStartAffection[3]};
  }
};
extern std::vector<std::unique_ptr<CEventContent>> g_apEventContent;
extern std::vector<std::unique_ptr<CWorkContent>> g_apWorkContent;

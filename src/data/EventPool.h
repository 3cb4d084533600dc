// The event pools: the compiled events of one folder of event files, filed in seven
// lists by kind, with everything their tests and actions need (the commands, the
// test records and the switch-test lists), which the pool owns and frees with its
// events. The game keeps the common pool (folder "ALL", loaded once at start) and
// the pass pool (reloaded at every pass change); the player keeps nine replay pools.
// Loading is here, compiling in EventCompiler.cpp, firing in EventFire.cpp and the
// saved state in EventPoolState.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/EventTest.h"
#include "data/GameEvent.h"
#include "data/PhoneBook.h"
#include "data/PlayerCommand.h"
#include "data/Switch.h"
#include "data/TrigEvent.h"

class CArchive;

constexpr int EVENT_KINDS = 7;

// The saved enabled flags of one list entry and of its alternatives.
struct CSavedEventFlags {
  int m_bEnable = 0;
  std::vector<int> m_abAlternative;
};

// A pool's state as a save holds it, read but not yet put into the pool.
struct CEventPoolState {
  std::vector<CSavedEventFlags> m_aList[EVENT_KINDS];
  std::vector<std::vector<int>> m_aSwitchValues;  // one list of values per switch-test list
};

class CEventPool {
 public:
  CEventPool() = default;
  CEventPool(const CEventPool&) = delete;
  CEventPool& operator=(const CEventPool&) = delete;
  CEventPool(CEventPool&&) noexcept = default;
  CEventPool& operator=(CEventPool&&) noexcept = default;
  virtual ~CEventPool();

  // Replaces the pool's events with those of every ".trg" file of the folder under
  // "\Data\event\script\", the files taken in name order. False, with the run-log
  // line "No .trg files found." and an empty pool, when the folder has none.
  bool LoadEventFromOneDir(const std::string& folder);
  // Reads the event file "\Data\event\script\" + relPath and appends its events;
  // 0, with a run-log line and nothing appended, when the file cannot be read whole.
  int ReadTrgFile(std::vector<CTrigEvent>& events, const std::string& relPath);
  // Compiles and files every event: into its group's alternatives when a head of its
  // group exists, else at the end of its kind's list. An event that failed to compile
  // in part is filed all the same, with its name in the run log; one of a kind
  // outside 0 to 6 is refused with a run-log line.
  void AddEvent(const std::vector<CTrigEvent>& events);
  // Clears the pool and files the events of one file; 1.
  int LoadEventFile(const std::string& relPath);

  // Fills the empty event from the node and its subtree (the branches). Sets *pError
  // to 1, and never back to 0, when some test or action had to be left out. 0.
  int CompileTrigEvent(CGameEvent* pEvent, const CTrigNode* pNode, int* pError);

  // The first list entry (lists 0 to 6 in order) of that group name; null when none.
  CGameEvent* FindGroup(const std::string& name) const;
  // Fires the events of one kind (0 to 6), or for any other kind of the lists 0 to
  // 3, stopping after the first list in which one fired. 1 when one fired.
  int TriggerEvent(int kind);
  // The event-test dialog's firing: other kinds walk lists 0 to 4; no replay mark;
  // every fired event with a name is handed to fired (the dialog's row) and gets the
  // event-log block.
  using FiredForTest = std::function<void(const CGameEvent& event)>;
  int TriggerEventForTest(int kind, const FiredForTest& fired);

  // Writes or reads the enabled flags of the seven lists and the switch-test values.
  // Archive errors are reported and passed on.
  void SerializeState(CArchive& ar);
  // Reads a saved state, checking every count against the bytes left and logging
  // where it does not match the pool; nothing in the pool changes.
  CEventPoolState ReadState(CArchive& ar) const;
  // Puts a read state into the pool: the flags of the entries and alternatives that
  // exist, and the switch values into the switches of the switch tests that exist.
  void ApplyState(const CEventPoolState& state);
  // A new game: every story switch 0, every event enabled.
  void ResetState();

  // Fills the phone book from "data\event\phone.ini" and the event files it names
  // under "Data\event\script\phone\" (at most four persons; an entry whose
  // "GirlID" names no person is left out with a run-log line); once only. 1.
  int LoadPhoneEvents();
  // Compiles the events of one phone file into a new entry of the phone book.
  void AddPhoneData(const std::vector<CTrigEvent>& events, int girl);
  CPhoneData* FindPhoneData(int girl) const;

  // Deletes the events, their test records, the phone entries and the switch-test
  // lists. The events' commands stay in g_aPlayerCommand.
  void Clear();
  // Deletes the events of the seven lists.
  void ClearLists();
  void ClearAll() { Clear(); }
  int HasEvents() const;
  int GetEventCount() const;

  std::vector<std::unique_ptr<CGameEvent>> m_aEvent[EVENT_KINDS];
  CPhoneBook m_PhoneBook;
  std::vector<std::unique_ptr<CTestSwitch>> m_apTestSwitch;

  // What the compiled events' tests refer to (their commands are in g_aPlayerCommand).
  std::vector<std::unique_ptr<CTestAttribute>> m_aTestAttribute;
  std::vector<std::unique_ptr<CTestVariable>> m_aTestVariable;
  std::vector<std::unique_ptr<ProfessionSet>> m_aProfessionSet;
  std::vector<std::unique_ptr<EventRates>> m_aEventRates;
  std::vector<std::unique_ptr<BelongTools>> m_aBelongTools;

 private:
  int FireList(int kind, const FiredForTest* fired, bool forTest);
  int FireEntry(CGameEvent& entry, const FiredForTest* fired, bool forTest);
};

extern CEventPool g_AllEventPool;   // the common events
extern CEventPool g_PassEventPool;  // the current pass's events

// Start-up of the event system: the scene data files, then the common events, with
// a run-log line before and after each. False when either fails.
bool InitEvent();

// Writes a text as one run-log line.
void WriteRunLogText(const char* text);

// A compiled story event: its tests and actions as lists of {function, parameter}
// entries, the kind that says who fires it, the group that joins it with its
// alternatives, and the flags that make it fire once or every time. The first event
// of a group (its head) holds the others as alternatives; an event's branches are
// the compiled child parts that a choice command runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/EventTest.h"

// One entry of a test or action list: m_pFunc(m_nParam).
class COneParameterFunc {
 public:
  COneParameterFunc(EVENTFUNC func = nullptr, LPARAM param = 0) : m_pFunc(func), m_nParam(param) {}
  COneParameterFunc(const COneParameterFunc&) = default;
  COneParameterFunc& operator=(const COneParameterFunc&) = default;
  virtual ~COneParameterFunc() = default;
  int Call() const { return m_pFunc ? m_pFunc(m_nParam) : 0; }

  EVENTFUNC m_pFunc;
  LPARAM m_nParam;
};

class CGameEvent {
 public:
  static constexpr int BRANCHES = 4;

  CGameEvent() = default;
  CGameEvent(const CGameEvent&) = delete;
  CGameEvent& operator=(const CGameEvent&) = delete;
  // Deletes the branches and alternatives, however deep their chain.
  virtual ~CGameEvent();

  // 1 when there are tests and each passes, called in order up to the first that fails.
  int TestConditions() const;
  // Sets the enabled flag of the event and of its alternatives.
  void Disable();
  void Enable();
  // The members of the event's group in the order firing examines them: the
  // alternatives, then the event itself.
  std::vector<CGameEvent*> GroupMembers();
  // The members whose tests pass and that are enabled (the tests of every member
  // run, in member order, also for a disabled one).
  std::vector<CGameEvent*> GatherCandidates();
  // One of the candidates, drawn with the game's generator (a draw modulo their
  // number); null when there are none. Runs no action and changes no flag.
  CGameEvent* PickCandidate();
  // Calls every action in order; their results are not used.
  void RunActions() const;

  int m_nKind = 0;
  int m_bEnable = 1;
  int m_bRepeat = 0;  // 0: fires once and is logged; else every time, silently
  std::string m_strIntroduce;
  std::string m_strBackground;
  std::string m_strGroup;
  std::string m_strMusic;
  std::string m_strName;
  std::vector<COneParameterFunc> m_aTest;
  std::vector<COneParameterFunc> m_aAction;
  std::unique_ptr<CGameEvent> m_apBranch[BRANCHES];
  std::vector<std::unique_ptr<CGameEvent>> m_apAlternative;

 private:
  // Moves the owned branches and alternatives to the end of out.
  void ReleaseOwned(std::vector<std::unique_ptr<CGameEvent>>& out);
};

// Marks the replay record of a fired event's group as seen: in the replay list of
// the player's current pass, the first record whose name equals the group name
// (both trimmed of white space) gets seen flag 1 when it had 0. An empty group
// name does nothing.
void MarkEventSeen(const std::string& group);

// The index of a square-type name in the square-type names, -1 when none.
int FindGridIndex(const std::string& name);

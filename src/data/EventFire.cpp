// Firing the events of a pool: for each group head of a list, one of the group's
// enabled members whose tests pass is drawn with the game's generator; its tests run
// again, its actions run, a one-shot event is disabled (a head with its group) and
// logged, and its replay record is marked.
#include "data/EventLog.h"
#include "data/EventPool.h"
#include "platform/Rand.h"

namespace {

// The lists that a kind outside 0 to 6 walks: 0 to 3, and 0 to 4 for the test dialog.
constexpr int kRandomKinds = 4;
constexpr int kTestDialogKinds = 5;

void WriteEventLogBlock(const CGameEvent& event) {
  WriteEventLog(std::string(40, '.'));
  WriteEventLog(event.m_strName);
  WriteEventLog(event.m_strGroup);
}

}  // namespace

int CEventPool::TriggerEvent(int kind) {
  if (kind >= 0 && kind < EVENT_KINDS) return FireList(kind, nullptr, false);
  for (int list = 0; list < kRandomKinds; ++list)
    if (FireList(list, nullptr, false)) return 1;
  return 0;
}

int CEventPool::TriggerEventForTest(int kind, const FiredForTest& fired) {
  if (kind >= 0 && kind < EVENT_KINDS) return FireList(kind, &fired, true);
  for (int list = 0; list < kTestDialogKinds; ++list)
    if (FireList(list, &fired, true)) return 1;
  return 0;
}

int CEventPool::FireList(int kind, const FiredForTest* fired, bool forTest) {
  int any = 0;
  // By index: an entry's actions run modal screens, and the list is read afresh.
  for (std::size_t i = 0; i < m_aEvent[kind].size(); ++i)
    if (FireEntry(*m_aEvent[kind][i], fired, forTest)) any = 1;
  return any;
}

int CEventPool::FireEntry(CGameEvent& entry, const FiredForTest* fired, bool forTest) {
  const std::vector<CGameEvent*> candidates = entry.GatherCandidates();
  if (candidates.empty()) return 0;
  CGameEvent& chosen = *candidates[static_cast<std::size_t>(plat::rand()) % candidates.size()];
  // The tests run a second time: a chance test draws again.
  if (!chosen.TestConditions() || !chosen.m_bEnable) return 0;
  chosen.RunActions();
  if (!chosen.m_bRepeat) chosen.Disable();
  if (forTest) {
    if (chosen.m_strName.empty()) return 1;
    if (fired && *fired) (*fired)(chosen);
    WriteEventLogBlock(chosen);
    return 1;
  }
  MarkEventSeen(chosen.m_strGroup);
  if (!chosen.m_bRepeat && !(chosen.m_strName.empty() && chosen.m_strGroup.empty())) WriteEventLogBlock(chosen);
  return 1;
}

// A pool's state in a save: the enabled flags of every list entry and of its
// alternatives, list by list, then the values of the switches its switch tests name.
// A pool that has changed since the save takes what still matches.
#include <algorithm>

#include "engine/RunLog.h"
#include "data/EventPool.h"
#include "platform/Archive.h"

namespace {

// The fewest bytes a saved entry takes: its flag and its count of alternatives.
constexpr std::uint64_t kMinEntryBytes = 8;

void StoreKindList(CArchive& ar, const std::vector<std::unique_ptr<CGameEvent>>& list) {
  ar << static_cast<int>(list.size());
  for (const auto& event : list) {
    ar << event->m_bEnable << static_cast<int>(event->m_apAlternative.size());
    for (const auto& alternative : event->m_apAlternative) ar << alternative->m_bEnable;
  }
}

std::vector<CSavedEventFlags> ReadKindList(CArchive& ar, std::size_t have) {
  const int n = ReadSignedCount(ar, kMinEntryBytes);
  if (static_cast<std::size_t>(n) != have) WriteRunLogLine("Save file is inconsistent with EventEditor");
  std::vector<CSavedEventFlags> entries(static_cast<std::size_t>(n));
  for (CSavedEventFlags& entry : entries) {
    ar >> entry.m_bEnable;
    entry.m_abAlternative.resize(static_cast<std::size_t>(ReadSignedCount(ar, 4)));
    for (int& flag : entry.m_abAlternative) ar >> flag;
  }
  return entries;
}

void ApplyKindList(const std::vector<CSavedEventFlags>& saved, std::vector<std::unique_ptr<CGameEvent>>& list) {
  for (std::size_t i = 0; i < saved.size() && i < list.size(); ++i) {
    CGameEvent& event = *list[i];
    event.m_bEnable = saved[i].m_bEnable;
    const auto& flags = saved[i].m_abAlternative;
    for (std::size_t a = 0; a < flags.size() && a < event.m_apAlternative.size(); ++a)
      event.m_apAlternative[a]->m_bEnable = flags[a];
  }
}

}  // namespace

void CEventPool::SerializeState(CArchive& ar) {
  if (!ar.IsStoring()) {
    ApplyState(ReadState(ar));
    return;
  }
  try {
    for (const auto& list : m_aEvent) StoreKindList(ar, list);
    SerializeSwitchTests(ar, m_apTestSwitch);
  } catch (const CArchiveException& e) {
    e.ReportError();
    throw;
  }
}

CEventPoolState CEventPool::ReadState(CArchive& ar) const {
  CEventPoolState state;
  try {
    for (int kind = 0; kind < EVENT_KINDS; ++kind) state.m_aList[kind] = ReadKindList(ar, m_aEvent[kind].size());
    state.m_aSwitchValues = ReadSwitchTestValues(ar, m_apTestSwitch.size());
  } catch (const CArchiveException& e) {
    e.ReportError();
    throw;
  }
  return state;
}

void CEventPool::ApplyState(const CEventPoolState& state) {
  for (int kind = 0; kind < EVENT_KINDS; ++kind) ApplyKindList(state.m_aList[kind], m_aEvent[kind]);
  ApplySwitchTestValues(state.m_aSwitchValues, m_apTestSwitch);
}

void CEventPool::ResetState() {
  std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
  for (auto& list : m_aEvent)
    for (auto& event : list) event->Enable();
}

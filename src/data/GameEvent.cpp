/*
 * Tests, picks and runs compiled story events. A group's head collects its alternatives and
 * itself, keeps those that are enabled and whose tests pass, and draws one at random; running its
 * actions and marking the group as seen are separate calls left to the caller. Ownership runs from
 * an event to its branches and alternatives, and the destructor takes that tree apart without
 * recursion.
 */
#include "data/GameEvent.h"

#include "data/MainNpcData.h"
#include "data/SceneLookup.h"
#include "platform/Rand.h"

namespace {

// Plain comparisons also suit negative char values, which must not be passed to std::isspace.
bool GameEventIsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && GameEventIsBlank(text[begin])) ++begin;
  while (end > begin && GameEventIsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The replay list of a pass: passes 0 to 4 and the heroines' passes 22 to 25 have
// their own, every other pass shares the first.
int ReplayListOfPass(int pass) {
  if (pass >= 0 && pass <= 4) return pass;
  // The heroines' lists follow the first five: pass 23 uses list 6.
  if (pass >= 22 && pass <= 25) return pass - 22 + 5;
  return 0;
}

}  // namespace

CGameEvent::~CGameEvent() {
  // A chain of branches read from a damaged file can be deep: it is taken apart
  // with a list of its own rather than by nested destructors.
  std::vector<std::unique_ptr<CGameEvent>> pending;
  ReleaseOwned(pending);
  while (!pending.empty()) {
    std::unique_ptr<CGameEvent> event = std::move(pending.back());
    pending.pop_back();
    // The event's children move to the list before the event is destroyed at the end of this turn,
    // so its own destructor finds nothing left and the nesting stays one level deep.
    event->ReleaseOwned(pending);
  }
}

void CGameEvent::ReleaseOwned(std::vector<std::unique_ptr<CGameEvent>>& out) {
  for (auto& branch : m_apBranch)
    if (branch) out.push_back(std::move(branch));
  for (auto& alternative : m_apAlternative)
    if (alternative) out.push_back(std::move(alternative));
  m_apAlternative.clear();
}

int CGameEvent::TestConditions() const {
  // An event without tests never passes, so it cannot become a candidate.
  if (m_aTest.empty()) return 0;
  for (const COneParameterFunc& test : m_aTest)
    if (!test.Call()) return 0;
  return 1;
}

void CGameEvent::Disable() {
  m_bEnable = 0;
  for (auto& alternative : m_apAlternative)
    if (alternative) alternative->Disable();
}

void CGameEvent::Enable() {
  m_bEnable = 1;
  for (auto& alternative : m_apAlternative)
    if (alternative) alternative->Enable();
}

std::vector<CGameEvent*> CGameEvent::GroupMembers() {
  std::vector<CGameEvent*> members;
  for (auto& alternative : m_apAlternative) members.push_back(alternative.get());
  members.push_back(this);
  return members;
}

std::vector<CGameEvent*> CGameEvent::GatherCandidates() {
  std::vector<CGameEvent*> candidates;
  // The tests come before the enabled flag on purpose of order: a chance test draws from the
  // generator, so swapping them would change later draws.
  for (CGameEvent* member : GroupMembers())
    if (member && member->TestConditions() && member->m_bEnable) candidates.push_back(member);
  return candidates;
}

CGameEvent* CGameEvent::PickCandidate() {
  const std::vector<CGameEvent*> candidates = GatherCandidates();
  if (candidates.empty()) return nullptr;
  // A draw of 7 among 3 candidates picks index 1; the empty case must be gone by now, as modulo 0
  // is undefined.
  return candidates[static_cast<std::size_t>(plat::rand()) % candidates.size()];
}

void CGameEvent::RunActions() const {
  for (const COneParameterFunc& action : m_aAction) action.Call();
}

void MarkEventSeen(const std::string& group) {
  if (group.empty()) return;
  const std::string wanted = Trimmed(group);
  for (auto& record : g_MainNpc.m_aReplayEvent[ReplayListOfPass(g_MainNpc.m_nPassType)]) {
    if (Trimmed(record.m_strName) != wanted) continue;
    // Other states are left alone, and the search ends at the first matching name.
    if (record.m_nState == 0) record.m_nState = 1;
    return;
  }
}

int FindGridIndex(const std::string& name) { return FindSquareTypeIndex(name); }

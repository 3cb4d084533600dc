/*
 * Logs calls for a skill pop-up and answers them from a preset list, read in order through one
 * shared position.
 */
#include "screens/character/WorkSkillEffect.h"
#include "engine/CallLog.h"

#include <cstddef>
#include <utility>

namespace {

std::vector<int>& Results() {
  static std::vector<int> results;
  return results;
}
std::size_t g_nNextResult = 0;

}  // namespace

std::vector<WorkSkillEffectCall>& WorkSkillEffectCalls() {
  static std::vector<WorkSkillEffectCall> calls;
  return calls;
}

// Replaces the remaining answers and starts again at the first; recorded calls are kept.
void SetWorkSkillEffectResults(std::vector<int> results) {
  Results() = std::move(results);
  g_nNextResult = 0;
}

int ShowWorkSkillEffect(int skill, int value, int work, int arg4, int arg5) {
  RecordCall(WorkSkillEffectCalls(), WorkSkillEffectCall{skill, value, work, arg4, arg5});
  return g_nNextResult < Results().size() ? Results()[g_nNextResult++] : -1;
}

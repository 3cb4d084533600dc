// What the board and its piece open of the character screens: the pop-up of a work
// skill's effect. Until the character screens exist this is a stand-in that records
// each call and answers a scripted result; the character screens replace this file
// pair with the real pop-up.
#pragma once

#include <vector>

// Shows the effect of work skill `skill` (value `value`, the player's work
// `work`); skills that offer a choice show two icons. 0 the first icon was
// clicked, 1 the second, -1 closed otherwise.
int ShowWorkSkillEffect(int skill, int value, int work, int arg4, int arg5);

// Stand-in record of the calls, and the answers the next calls give (in order;
// -1 once they are used up).
struct WorkSkillEffectCall {
  int skill, value, work, arg4, arg5;
  bool operator==(const WorkSkillEffectCall&) const = default;
};
std::vector<WorkSkillEffectCall>& WorkSkillEffectCalls();
void SetWorkSkillEffectResults(std::vector<int> results);

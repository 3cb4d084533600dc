// Parameter changes: events, quizzes, mini-games and the ending reward or punish the
// player by numbered parameters; one list of changes becomes one message and one
// property animation.
#include <algorithm>
#include <cstdlib>

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/PlayerView.h"
#include "data/TextFormat.h"

namespace {

struct ParamInfo {
  UINT label;    // text id of its name
  int animKind;  // property animation bit, 0 none
  int upperLimit;
  const char* firstGainPicture;  // shown before the first gain of a heroine's affection
};

constexpr ParamInfo kParams[PARAM_COUNT] = {
    {26, 1, 9999, nullptr},
    {29, 4, 9999, nullptr},
    {27, 8, 9999, nullptr},
    {30, 2, 9999, nullptr},
    {28, 16, 9999999, nullptr},
    {31, 32, 9999, "uidata\\pvd\\select_girl_ui\\fengling.bmp"},
    {33, 32, 9999, "uidata\\pvd\\select_girl_ui\\xiaoya.bmp"},
    {32, 32, 9999, "uidata\\pvd\\select_girl_ui\\xiaowu.bmp"},
    {34, 32, 9999, "uidata\\pvd\\select_girl_ui\\xiaoling.bmp"},
    {325, 0, 9999, nullptr},
};

constexpr std::size_t kShownAtOnce = 4;

}  // namespace

void CMainNpcData::ShowParamChanges(std::vector<CChange_Paramater*>& changes, BOOL show) {
  std::vector<CChange_Paramater*> queue;
  if (changes.size() > kShownAtOnce) {
    queue.assign(changes.begin() + kShownAtOnce, changes.end());
    changes.resize(kShownAtOnce);
  }
  std::vector<CPlayerView::ParamShown> shown;
  std::string message;
  for (CChange_Paramater* change : changes) {
    if (!change || change->m_nValue == 0) continue;
    int* value = GetParam(change->m_nType);
    if (!value) continue;
    const ParamInfo& info = kParams[change->m_nType];
    const int amount = change->m_nValue;
    shown.push_back({info.animKind, amount, *value == 0 ? info.firstGainPicture : nullptr});
    const long long result = static_cast<long long>(*value) + amount;
    std::string line = LoadResString(info.label);
    if (result < 1) {
      *value = 1;
      line += LoadResString(130);
    } else if (result > info.upperLimit) {
      *value = info.upperLimit;
      line += LoadResString(326);
    } else {
      *value = static_cast<int>(result);
      line += FormatResText(LoadResString(amount >= 0 ? 24 : 25), {std::llabs(static_cast<long long>(amount))});
    }
    message += line + "\n";
  }
  PlayerView().ShowParamChanges(shown, message, show != FALSE);
  if (!queue.empty()) {
    ShowParamChanges(queue, TRUE);
    // The caller's list no longer holds these, so they are freed here.
    for (CChange_Paramater* change : queue) delete change;
  }
}

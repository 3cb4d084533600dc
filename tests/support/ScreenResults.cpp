/*
 * Both stores are function-local statics, built on first use and shared by the whole program, so
 * scripts and log carry over from test to test until ResetScreenResults empties them.
 */
#include "support/ScreenResults.h"

#include <deque>
#include <map>

namespace {

struct ScreenResultScript {
  std::deque<int> codes;
  std::optional<int> fallback;
};

std::map<std::string, ScreenResultScript>& ScreenResultScripts() {
  static std::map<std::string, ScreenResultScript> scripts;
  return scripts;
}

}  // namespace

std::vector<std::string>& ScreenRunLog() {
  static std::vector<std::string> log;
  return log;
}

void SetScreenResults(const std::string& name, std::vector<int> codes, std::optional<int> fallback) {
  ScreenResultScripts()[name] = ScreenResultScript{std::deque<int>(codes.begin(), codes.end()), fallback};
}

void ResetScreenResults() {
  ScreenRunLog().clear();
  ScreenResultScripts().clear();
}

int TakeScreenResult(const std::string& name, int closed) {
  auto found = ScreenResultScripts().find(name);
  if (found == ScreenResultScripts().end()) return closed;
  ScreenResultScript& s = found->second;
  // With codes {6, 2} and fallback 1, the calls give 6, 2, 1, 1 and so on.
  int code = s.fallback.value_or(closed);
  if (!s.codes.empty()) {
    code = s.codes.front();
    s.codes.pop_front();
  }
  return code;
}

/*
 * Answers each modal run from a table of result codes kept per screen name, which lives as long as
 * the process, like the run log, so screens with the same name draw on one script until
 * ResetStandInScreens clears both.
 */
#include "ui/StandInScreen.h"

#include <deque>
#include <map>

#include "engine/CallLog.h"

namespace {

struct Script {
  std::deque<int> codes;
  std::optional<int> fallback;
};

std::map<std::string, Script>& Scripts() {
  static std::map<std::string, Script> scripts;
  return scripts;
}

}  // namespace

std::vector<std::string>& StandInScreenLog() {
  static std::vector<std::string> log;
  return log;
}

void SetStandInResults(const std::string& name, std::vector<int> codes, std::optional<int> fallback) {
  // Replaces the whole script of the name, so codes left over from an earlier call are dropped.
  Scripts()[name] = Script{std::deque<int>(codes.begin(), codes.end()), fallback};
}

void ResetStandInScreens() {
  StandInScreenLog().clear();
  Scripts().clear();
}

int TakeStandInResult(const std::string& name, int closed) {
  auto found = Scripts().find(name);
  if (found == Scripts().end()) return closed;
  Script& s = found->second;
  // With codes 3 and 4 and fallback 9, runs answer 3, 4, 9, 9; without the fallback the third
  // answers closed.
  int code = s.fallback.value_or(closed);
  if (!s.codes.empty()) {
    code = s.codes.front();
    s.codes.pop_front();
  }
  return code;
}

BOOL CStandInScreen::Create(int id, C_BaseWnd* notify, int x, int y) { return CUIDialog::Create(id, notify, x, y); }

int CStandInScreen::DoModal() {
  RecordCall(StandInScreenLog(), m_strName + " " + std::to_string(m_nID));
  const int code = TakeStandInResult(m_strName, m_nClosedCode);
  OnRun(code);
  return code;
}

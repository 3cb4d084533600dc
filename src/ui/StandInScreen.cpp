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
  Scripts()[name] = Script{std::deque<int>(codes.begin(), codes.end()), fallback};
}

void ResetStandInScreens() {
  StandInScreenLog().clear();
  Scripts().clear();
}

BOOL CStandInScreen::Create(int id, C_BaseWnd* notify, int x, int y) { return CUIDialog::Create(id, notify, x, y); }

int CStandInScreen::DoModal() {
  RecordCall(StandInScreenLog(), m_strName + " " + std::to_string(m_nID));
  int code = m_nClosedCode;
  if (auto found = Scripts().find(m_strName); found != Scripts().end()) {
    Script& s = found->second;
    code = s.fallback.value_or(m_nClosedCode);
    if (!s.codes.empty()) {
      code = s.codes.front();
      s.codes.pop_front();
    }
  }
  OnRun(code);
  return code;
}

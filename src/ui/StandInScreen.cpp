#include "ui/StandInScreen.h"

#include <deque>
#include <map>

namespace {

struct Script {
  std::deque<int> codes;
  int fallback = 0;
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

void SetStandInResults(const std::string& name, std::vector<int> codes, int fallback) {
  Scripts()[name] = Script{std::deque<int>(codes.begin(), codes.end()), fallback};
}

void ResetStandInScreens() {
  StandInScreenLog().clear();
  Scripts().clear();
}

BOOL CStandInScreen::Create(int id, C_BaseWnd* notify, int x, int y) { return CUIDialog::Create(id, notify, x, y); }

int CStandInScreen::DoModal() {
  StandInScreenLog().push_back(m_strName + " " + std::to_string(m_nID));
  Script& s = Scripts()[m_strName];
  int code = s.fallback;
  if (!s.codes.empty()) {
    code = s.codes.front();
    s.codes.pop_front();
  }
  OnRun(code);
  return code;
}

#include "games/event/EventGames.h"
#include "engine/CallLog.h"

#include "event/Switch.h"

namespace {
int g_nOutcome = 0;
}

std::vector<std::string>& EventGameLog() {
  static std::vector<std::string> log;
  return log;
}

void SetEventGameOutcome(int outcome) { g_nOutcome = outcome; }

void ResetEventGames() {
  EventGameLog().clear();
  g_nOutcome = 0;
}

int CEventGameStandIn::DoModal() {
  std::string entry = m_pszScript;
  if (C_BaseWnd* notify = GetNotifyWnd()) entry += notify->IsVisible() ? " shown" : " hidden";
  RecordCall(EventGameLog(), entry);
  // Outcomes below 10 are padded: "shuxing" with outcome 2 sets "shuxing02".
  if (g_nOutcome > 0) SetSwitchByName(std::string(m_pszScript) + (g_nOutcome < 10 ? "0" : "") + std::to_string(g_nOutcome), 1);
  return 0;
}

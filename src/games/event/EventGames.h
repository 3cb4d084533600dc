// Standing in for the event mini-games not built yet: the games that an event
// opens by name. Each is a dialog created with (0, the board, 0, 0), run modally
// and destroyed, and reports its outcome through the switch named after its script
// name followed by "01" (won), "02" (lost) and so on. The stand-ins record each
// run and set the outcome the test scripts; each game replaces its stand-in here,
// and the last one this file pair.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CEventGameStandIn : public CDXDialog {
 public:
  explicit CEventGameStandIn(const char* scriptName) : m_pszScript(scriptName) {}
  // Records the script name and sets the scripted outcome's switch.
  int DoModal() override;
  const char* m_pszScript;
};

#define ZR5_EVENT_GAME(Class, script) \
  class Class : public CEventGameStandIn { \
   public: \
    Class() : CEventGameStandIn(script) {} \
  }
ZR5_EVENT_GAME(CCalculateStar, "shuxing");
ZR5_EVENT_GAME(CRecognize, "caitupian");
ZR5_EVENT_GAME(CTVQuestion, "tvshop");
ZR5_EVENT_GAME(CMathQuestion, "shuxue");
#undef ZR5_EVENT_GAME

// Stand-in record of the games run ("<script name> <notify window's visibility>",
// "shown" or "hidden"), and the outcome the next games report: n sets the switch
// "<script name>0n" to 1; 0 (unless set) sets none.
std::vector<std::string>& EventGameLog();
void SetEventGameOutcome(int outcome);
// Forgets the log, and the next games report no outcome.
void ResetEventGames();

// The common base of the screens that stand in for screens not built yet: it is
// created like the real one, and its modal run ends at once with a scripted code
// after recording "<name> <id>" (the id it was created with). Unless a test scripts
// another code, a run ends with the code of the real screen closed without a
// choice, so that a stand-in changes nothing. Each stand-in file pair derives its
// classes from it; they go with it when the real screens land.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CStandInScreen : public CDXDialog {
 public:
  // `closed`: what the real screen answers when it is closed without a choice.
  CStandInScreen(std::string name, int closed) : m_strName(std::move(name)), m_nClosedCode(closed) {}

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Records the run and returns the next scripted code of the screen's name.
  int DoModal() override;
  const std::string& GetName() const { return m_strName; }
  int GetClosedCode() const { return m_nClosedCode; }

 protected:
  // Called by DoModal before it returns the code, for what the real screen would
  // change; nothing by default.
  virtual void OnRun(int code) {}

 private:
  std::string m_strName;
  int m_nClosedCode;
};

// The runs recorded, in order: "<name> <id>" (the newest kMaxCallLog).
std::vector<std::string>& StandInScreenLog();
// The codes the next runs of a screen end with, in order; once they are used up,
// runs end with the fallback, or without one with the screen's closed code.
void SetStandInResults(const std::string& name, std::vector<int> codes, std::optional<int> fallback = std::nullopt);
// Takes the next scripted code of a name: what a stand-in that is not a screen of
// its own (an entry step, say) answers; `closed` when none is scripted.
int TakeStandInResult(const std::string& name, int closed);
// Forgets the log and every scripted code.
void ResetStandInScreens();

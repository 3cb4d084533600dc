// The common base of the screens that stand in for screens not built yet: it is
// created like the real one, and its modal run ends at once with a scripted code
// after recording "<name> <id>" (the id it was created with). Each stand-in file
// pair derives its classes from it; they go with it when the real screens land.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CStandInScreen : public CDXDialog {
 public:
  explicit CStandInScreen(std::string name) : m_strName(std::move(name)) {}

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Records the run and returns the next scripted code of the screen's name.
  int DoModal() override;
  const std::string& GetName() const { return m_strName; }

 protected:
  // Called by DoModal before it returns the code, for what the real screen would
  // change; nothing by default.
  virtual void OnRun(int code) {}

 private:
  std::string m_strName;
};

// The runs recorded, in order: "<name> <id>".
std::vector<std::string>& StandInScreenLog();
// The codes the next runs of a screen end with, in order; once they are used up,
// runs end with the fallback (0 unless set).
void SetStandInResults(const std::string& name, std::vector<int> codes, int fallback = 0);
// Forgets the log and every scripted code.
void ResetStandInScreens();

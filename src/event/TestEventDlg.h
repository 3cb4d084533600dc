// Standing in for the developer event-test dialog, which a later part of the event
// system brings: the rows that the test firing adds, kept as {name, introduce text}.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CGameEvent;

class CTestEventDlg {
 public:
  virtual ~CTestEventDlg() = default;
  // A new last row: the event's name and its introduce text.
  void AddRow(const CGameEvent& event);

  std::vector<std::pair<std::string, std::string>> m_aRow;
};

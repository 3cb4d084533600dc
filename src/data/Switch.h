// The story state that event scripts set and test: 1000 switches, named by the
// switch table ("switch.ini", line n names switch n), and 100 numeric variables.
// Games and screens started by an event report their outcome through the switch
// named after their script name followed by "01" (won), "02" (lost) and so on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CArchive;

constexpr int SWITCH_COUNT = 1000;
constexpr int VARIABLE_COUNT = 100;

extern int g_Switch[SWITCH_COUNT];
extern float g_fVariable[VARIABLE_COUNT];

// The cell of switch index, or null outside 0 to 999.
int* GetSwitchCell(int index);

// Sets the named switch; false with the run-log line "There is no switch called
// <name>" when no switch has that name (names past the 1000th have no switch).
bool SetSwitchByName(const std::string& name, BYTE value);
// The named switch's value; 0, silently, when no switch has that name.
int GetSwitchByName(const std::string& name);
// The position of the first name equal to name in the switch table, -1 when none.
int FindSwitchIndex(const std::string& name);
// The position of the first name whose leading number is n, -1 when none.
int FindSwitchByNumber(int n);

// One entry of a switch test.
class CSwitch {
 public:
  virtual ~CSwitch() = default;
  int m_bAll = 0;              // 1: the switch must hold the wanted value
  int* m_pnSwitch = nullptr;   // the switch's cell; null when the name was not found
  int m_nValue = 0;            // the wanted value: 1 for "ON", else 0
  std::string m_strValue;      // the wanted value as written
  std::string m_strName;
  // A cell of the entry's own, made when a saved value is loaded into an entry
  // without a switch; entries copied from it share it.
  std::shared_ptr<int> m_pOwnCell;
};

// The switch entries of one event part.
using CTestSwitch = std::vector<CSwitch>;

// 1 when the switch test passes: every "all" entry's switch holds its wanted value,
// except that a plain entry whose switch is set passes the test at once; a plain
// entry whose switch is 0 fails it unless a later plain entry's switch is set. An
// entry without a switch fails the test with a run-log line. An empty list passes.
int TestSwitchList(const CTestSwitch& list);

// The saved values of the switch-test lists of an event pool: a list count, then for
// each list its entry count and each entry's switch value (writing an entry without
// a switch shows "Switch is scared" and writes 1). Loading is ReadSwitchTestValues
// and then ApplySwitchTestValues.
void SerializeSwitchTests(CArchive& ar, std::vector<std::unique_ptr<CTestSwitch>>& lists);
// Reads the saved values, checking each count against the bytes left, with a
// run-log line when the count of lists differs from listCount.
std::vector<std::vector<int>> ReadSwitchTestValues(CArchive& ar, std::size_t listCount);
// Writes the values into the switches of the lists and entries that exist (an entry
// without a switch gets a cell of its own); the other values are dropped.
void ApplySwitchTestValues(const std::vector<std::vector<int>>& values,
                           std::vector<std::unique_ptr<CTestSwitch>>& lists);

/*
 * Keeps the story switches and variables in global arrays and reaches a switch through its name's
 * index in g_aSwitchName. Entries of a test list hold pointers to their cells, so TestSwitchList
 * reads the live values and loading a saved list writes through the same pointers.
 */
#include "event/Switch.h"

#include "engine/RunLog.h"
#include "event/SceneData.h"
#include "event/TrigPart.h"
#include "platform/Archive.h"
#include "platform/System.h"

int g_Switch[SWITCH_COUNT] = {};
float g_fVariable[VARIABLE_COUNT] = {};

namespace {

// The cell of a named switch, or null.
int* NamedCell(const std::string& name) { return GetSwitchCell(FindSwitchIndex(name)); }

void StoreValues(CArchive& ar, const CTestSwitch& list) {
  ar << static_cast<int>(list.size());
  for (const CSwitch& s : list) {
    if (s.m_pnSwitch) {
      ar << *s.m_pnSwitch;
      continue;
    }
    MessageBoxA(nullptr, "Switch is scared", AfxGetAppName(), MB_OK);
    // A value is written even without a cell, so that the count before the list still matches what
    // follows.
    ar << 1;
  }
}

// Reads one saved list into list, or past it when list is null.
void LoadValues(CArchive& ar, CTestSwitch* list) {
  const int k = ReadSignedCount(ar, 4);
  for (int i = 0; i < k; ++i) {
    int value = 0;
    // The value is read before the bounds test, so a surplus one is passed over and the archive
    // stays in step.
    ar >> value;
    if (!list || static_cast<std::size_t>(i) >= list->size()) continue;
    CSwitch& s = (*list)[static_cast<std::size_t>(i)];
    if (!s.m_pnSwitch) {
      // An entry without a cell gets one of its own, apart from the named switches.
      s.m_pOwnCell = std::make_shared<int>(0);
      s.m_pnSwitch = s.m_pOwnCell.get();
    }
    *s.m_pnSwitch = value;
  }
}

}  // namespace

int* GetSwitchCell(int index) { return index >= 0 && index < SWITCH_COUNT ? &g_Switch[index] : nullptr; }

bool SetSwitchByName(const std::string& name, BYTE value) {
  int* cell = NamedCell(name);
  if (!cell) {
    WriteRunLogLine("There is no switch called " + name);
    return false;
  }
  *cell = value;
  return true;
}

int GetSwitchByName(const std::string& name) {
  const int* cell = NamedCell(name);
  return cell ? *cell : 0;
}

int FindSwitchIndex(const std::string& name) {
  for (std::size_t i = 0; i < g_aSwitchName.size(); ++i)
    if (g_aSwitchName[i] == name) return static_cast<int>(i);
  return -1;
}

int FindSwitchByNumber(int n) {
  for (std::size_t i = 0; i < g_aSwitchName.size(); ++i)
    if (LeadingNumber(g_aSwitchName[i]) == n) return static_cast<int>(i);
  return -1;
}

// Entries with m_bAll must each equal their value, while a nonzero cell without it gives 1 at
// once, even after a failed entry. Without m_bAll, cells 0 and 3 set the result to 0 and then
// return 1; an empty list gives 1.
int TestSwitchList(const CTestSwitch& list) {
  int result = 1;
  for (const CSwitch& s : list) {
    if (!s.m_pnSwitch) {
      WriteRunLogLine("switch.ini haven't switch or have wrong switch");
      return 0;
    }
    if (s.m_bAll) {
      result = result && *s.m_pnSwitch == s.m_nValue;
    } else if (*s.m_pnSwitch != 0) {
      return 1;
    } else {
      result = 0;
    }
  }
  return result;
}

void SerializeSwitchTests(CArchive& ar, std::vector<CTestSwitch>& lists) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(lists.size());
    for (const CTestSwitch& list : lists) StoreValues(ar, list);
    return;
  }
  const int c = ReadSignedCount(ar, 4);
  if (static_cast<std::size_t>(c) != lists.size())
    WriteRunLogLine("switch is inconsistent at switch with Event Editor");
  // With 5 saved lists and 3 in memory, lists 3 and 4 are read and dropped; with 2 saved, the
  // third keeps its values.
  for (int i = 0; i < c; ++i)
    LoadValues(ar, static_cast<std::size_t>(i) < lists.size() ? &lists[static_cast<std::size_t>(i)] : nullptr);
}

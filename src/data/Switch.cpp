/*
 * Keeps the switch values in one array and finds them by name, a name's position in g_aSwitchName
 * being the index of its cell, so LoadSwitchNames has to run first. Switch tests reach their
 * values through pointers. Loading them reads the whole block before applying it, so a read that
 * throws has changed no value.
 */
#include "data/Switch.h"

#include "engine/RunLog.h"
#include "data/SceneData.h"
#include "data/TrigPart.h"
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
    // A value is written even here, so that the values still match the count stored before them.
    ar << 1;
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

// A name without leading digits reads as 0, so 0 finds the first such name as well as one that
// starts with 0.
int FindSwitchByNumber(int n) {
  for (std::size_t i = 0; i < g_aSwitchName.size(); ++i)
    if (LeadingNumber(g_aSwitchName[i]) == n) return static_cast<int>(i);
  return -1;
}

// The order of the entries matters. An m_bAll entry must equal its m_nValue and can only lower the
// result; of the others, the first non-zero cell returns 1 at once, even after a failed m_bAll
// entry, and a zero cell sets the result to 0. An empty list gives 1.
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

void SerializeSwitchTests(CArchive& ar, std::vector<std::unique_ptr<CTestSwitch>>& lists) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(lists.size());
    for (const auto& list : lists) StoreValues(ar, *list);
    return;
  }
  ApplySwitchTestValues(ReadSwitchTestValues(ar, lists.size()), lists);
}

std::vector<std::vector<int>> ReadSwitchTestValues(CArchive& ar, std::size_t listCount) {
  const int c = ReadSignedCount(ar, 4);
  // A differing count is only logged: as many lists as were stored are read, and
  // ApplySwitchTestValues ignores the surplus on either side.
  if (static_cast<std::size_t>(c) != listCount) WriteRunLogLine("switch is inconsistent at switch with Event Editor");
  std::vector<std::vector<int>> values(static_cast<std::size_t>(c));
  for (auto& list : values) {
    list.resize(static_cast<std::size_t>(ReadSignedCount(ar, 4)));
    for (int& value : list) ar >> value;
  }
  return values;
}

void ApplySwitchTestValues(const std::vector<std::vector<int>>& values,
                           std::vector<std::unique_ptr<CTestSwitch>>& lists) {
  for (std::size_t l = 0; l < values.size() && l < lists.size(); ++l) {
    CTestSwitch& list = *lists[l];
    for (std::size_t i = 0; i < values[l].size() && i < list.size(); ++i) {
      CSwitch& s = list[i];
      if (!s.m_pnSwitch) {
        // Gives an entry without a cell one of its own, so the loaded value has a place;
        // m_pOwnCell keeps it alive.
        s.m_pOwnCell = std::make_shared<int>(0);
        s.m_pnSwitch = s.m_pOwnCell.get();
      }
      *s.m_pnSwitch = values[l][i];
    }
  }
}

/*
 * Fills the event pools from script files and answers simple questions about what they hold. Both
 * loaders clear the pool, read a file into a temporary list and pass that to AddEvent, which
 * compiles the events and files them as list entries or as alternatives under an existing entry.
 * InitEvent loads the scene data before it fills the common pool.
 */
#include "data/EventPool.h"

#include <algorithm>

#include "engine/DataPath.h"
#include "engine/RunLog.h"
#include "data/SceneData.h"
#include "data/TrigFile.h"
#include "platform/Files.h"

CEventPool g_AllEventPool;
CEventPool g_PassEventPool;

namespace {

// A file's path under the script folder: the folder, a backslash and the name (the
// name alone for the script folder itself).
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

}  // namespace

CEventPool::~CEventPool() { Clear(); }

bool CEventPool::LoadEventFromOneDir(const std::string& folder) {
  Clear();
  const std::string pattern = MakeDataPath(kTrgFolder, InFolder(folder, "*.trg"));
  std::vector<std::string> names;
  if (!pattern.empty()) names = plat::ListDirectory(pattern);
  // Folders whose names end in ".trg" hold no events.
  const std::string base = pattern.substr(0, pattern.size() - 5);
  // The base is the pattern without the five characters of "*.trg", so a bare file name can follow
  // it. An empty pattern gives no names and ends in the false return below.
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&](const std::string& name) { return !plat::FileExists(base + name); }),
              names.end());
  if (names.empty()) {
    WriteRunLogLine("No .trg files found.");
    return false;
  }
  for (const std::string& name : names) {
    std::vector<CTrigEvent> events;
    // A file that cannot be read adds no events and does not stop the others; the result is still
    // true.
    ReadTrgFile(events, InFolder(folder, name));
    AddEvent(events);
  }
  return true;
}

void CEventPool::AddEvent(const std::vector<CTrigEvent>& events) {
  for (const CTrigEvent& trig : events) {
    if (!trig.m_pRoot) continue;
    auto event = std::make_unique<CGameEvent>();
    int error = 0;
    CompileTrigEvent(event.get(), trig.m_pRoot, &error);
    if (error) {
      WriteRunLogLine(event->m_strName);
      WriteRunLogLine("\n");
    }
    // The kind is the index into m_aEvent below, so it is checked first, even for an event that
    // would join a group.
    if (event->m_nKind < 0 || event->m_nKind >= EVENT_KINDS) {
      WriteRunLogLine("CEventPool::AddEvent(" + event->m_strName + ")::kind " + std::to_string(event->m_nKind) +
                      " is unknown, the event is left out");
      continue;
    }
    // The search covers all the lists, so the head's kind decides: an event of kind 3 whose group
    // has its head in list 1 goes under that head, and list 3 gets nothing.
    if (CGameEvent* head = FindGroup(event->m_strGroup))
      head->m_apAlternative.push_back(std::move(event));
    else
      m_aEvent[event->m_nKind].push_back(std::move(event));
  }
}

int CEventPool::LoadEventFile(const std::string& relPath) {
  Clear();
  std::vector<CTrigEvent> events;
  ReadTrgFile(events, relPath);
  AddEvent(events);
  return 1;
}

CGameEvent* CEventPool::FindGroup(const std::string& name) const {
  for (const auto& list : m_aEvent)
    for (const auto& event : list)
      if (event->m_strGroup == name) return event.get();
  return nullptr;
}

void CEventPool::ClearLists() {
  for (auto& list : m_aEvent) list.clear();
}

void CEventPool::Clear() {
  // The events go first, because their tests refer to the records freed after them.
  ClearLists();
  m_PhoneBook.m_apPhoneData.clear();
  m_apTestSwitch.clear();
  m_aTestAttribute.clear();
  m_aTestVariable.clear();
  m_aProfessionSet.clear();
  m_aEventRates.clear();
  m_aBelongTools.clear();
}

int CEventPool::HasEvents() const {
  return std::any_of(std::begin(m_aEvent), std::end(m_aEvent), [](const auto& list) { return !list.empty(); });
}

// Counts list entries only: a head with two alternatives adds 1.
int CEventPool::GetEventCount() const {
  int count = 0;
  for (const auto& list : m_aEvent) count += static_cast<int>(list.size());
  return count;
}

bool InitEvent() {
  // In the run log, a start line without its end line shows which step failed.
  WriteRunLogLine("LoadZr5Information() start");
  if (!LoadZr5Information()) return false;
  WriteRunLogLine("LoadZr5Information() end and success");
  WriteRunLogLine("LoadEventFromOneDir(\"ALL\") start");
  if (!g_AllEventPool.LoadEventFromOneDir("ALL")) return false;
  WriteRunLogLine("LoadEventFromOneDir(\"ALL\") end and success");
  return true;
}

// A null text is written as an empty line.
void WriteRunLogText(const char* text) { WriteRunLogLine(text ? text : ""); }

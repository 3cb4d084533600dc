// The older trigger mechanism kept beside the event pools: a list of trigger
// records with conditions and actions read from their own archive file, a check
// that knows one condition type (a rectangle), the parameter parsers, and a worker
// thread that waits on an in-process event. The story itself runs on the pools.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Sync.h"
#include "platform/WinTypes.h"

class CArchive;

class CConditionActionData {
 public:
  enum { TYPE_RECT = 10001 };
  virtual ~CConditionActionData() = default;
  int m_nFlag = 1;   // 0: the condition is still open
  int m_nType = -1;
  std::vector<std::string> m_astrParam;
};

class CTriggerData {
 public:
  virtual ~CTriggerData() = default;
  int m_nFlag = 1;  // a record with 0 is examined by CTrigger::Run
  int m_nValue = 0;
  std::string m_strName;
  std::vector<CConditionActionData> m_aCondition;
  std::vector<CConditionActionData> m_aAction;
};

class CTrigger {
 public:
  static constexpr int kVersion = 4096;
  virtual ~CTrigger() = default;

  // Reads the file at that path under the program folder (through the data-path
  // helper); false with a message box for a wrong head or version, false with a
  // run-log line for a file that cannot be read or is damaged (the list then
  // holds nothing).
  bool Load(const std::string& relPath);
  // Reads the records of an archive; what Load does after opening the file.
  bool Read(CArchive& ar);
  int Add(const CTriggerData* record);  // its index, -1 for none
  void RemoveAll() { m_aTrigger.clear(); }
  int RemoveAt(int i);
  int GetCount() const { return static_cast<int>(m_aTrigger.size()); }
  CTriggerData GetAt(int i) const { return m_aTrigger.at(static_cast<std::size_t>(i)); }
  void Run();
  bool CheckConditions();

  std::vector<CTriggerData> m_aTrigger;
  int m_nCount = 0;    // the records as last counted by Load
  int m_nCurrent = 0;  // the record being examined
};

struct TriggerRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// Skips past the first ","; then four times past the next ":" and reads up to
// the next "," (or the end) as a decimal number: left, top, right, bottom.
TriggerRect ParseRectParam(const std::string& text);
int ParseIntParam(const std::string& text);
int ParseNumberBeforeColon(const std::string& text);
void ParseNumberList(const std::string& text, std::vector<int>& list);
// Always false: no rectangle condition is ever met.
bool TestRectCondition(const TriggerRect& rect);

// The trigger worker: waits on its auto-reset event while it runs. Stop clears the
// running flag, wakes the thread and joins it before the event goes.
class CTriggerThread {
 public:
  ~CTriggerThread() { Stop(); }
  void Init();
  // Creates the event ("TriggleEvent", unsignalled) and starts the thread; true
  // when it runs.
  bool Start();
  void Stop();
  bool IsStarted() const { return m_pThread != nullptr; }
  // Wakes the waiting thread once.
  void Signal();
  int Wakes() const { return m_nWakes.load(); }

 private:
  friend int TriggerThreadProc(CTriggerThread* thread);
  std::unique_ptr<std::thread> m_pThread;
  std::unique_ptr<plat::Event> m_pEvent;
  std::atomic<int> m_bRunning{0};
  std::atomic<int> m_nWakes{0};
};
int TriggerThreadProc(CTriggerThread* thread);

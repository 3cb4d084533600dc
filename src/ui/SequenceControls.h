// SequenceControls: runs time controls one after another. Each control it holds
// reports its end to the sequence, which starts the next; when the last one ends
// the sequence notifies its own observers (SequenceObservers) with itself.
#pragma once

#include <vector>

#include "ui/Subject.h"

class SequenceControls : public TimeControl {
 public:
  SequenceControls() = default;
  // Deletes the controls it owns; the others stop calling it.
  ~SequenceControls() override;

  void Start() override;
  void Update(unsigned elapsedMs) override {
    if (m_pCurrent) m_pCurrent->Update(elapsedMs);
  }
  virtual void OnChildFinish(Subject* subject, int event);

  // Appends a control (none: nothing), deleted with the sequence when owned.
  void Add(TimeControl* control, bool owned);
  // Takes a control out (deleting it when owned). A control taken out but still
  // running ends the sequence when it ends.
  void Remove(TimeControl* control);
  void Clear();
  void Stop() { m_pCurrent = nullptr; }
  bool IsRunning() const { return m_pCurrent != nullptr; }

  ObserverList& SequenceObservers() { return m_SeqObservers; }
  TimeControl* GetCurrent() const { return m_pCurrent; }
  int GetCount() const { return static_cast<int>(m_aControls.size()); }

 private:
  struct Entry {
    bool bOwned;
    TimeControl* pControl;
  };
  void RemoveAt(std::size_t i);

  ObserverList m_SeqObservers;
  std::vector<Entry> m_aControls;
  TimeControl* m_pCurrent = nullptr;
};

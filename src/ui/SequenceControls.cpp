#include "ui/SequenceControls.h"

SequenceControls::~SequenceControls() {
  for (const Entry& e : m_aControls)
    if (e.bOwned) delete e.pControl;
}

void SequenceControls::Add(TimeControl* control, bool owned) {
  if (control == nullptr) return;
  // Attached with the sequence's life: a control that outlives it does not call it.
  control->Attach(control->Observers(), MakeObserver(this, &SequenceControls::OnChildFinish), &Life());
  m_aControls.push_back(Entry{owned, control});
}

void SequenceControls::RemoveAt(std::size_t i) {
  const Entry e = m_aControls[i];
  m_aControls.erase(m_aControls.begin() + static_cast<std::ptrdiff_t>(i));
  if (m_pCurrent == e.pControl) m_pCurrent = nullptr;  // nothing left to update
  if (e.bOwned) delete e.pControl;
}

void SequenceControls::Remove(TimeControl* control) {
  for (std::size_t i = 0; i < m_aControls.size(); ++i) {
    if (m_aControls[i].pControl != control) continue;
    RemoveAt(i);
    return;
  }
}

void SequenceControls::Clear() {
  m_pCurrent = nullptr;
  while (!m_aControls.empty()) RemoveAt(m_aControls.size() - 1);
}

void SequenceControls::Start() {
  if (m_aControls.empty()) return;
  m_pCurrent = m_aControls.front().pControl;
  m_pCurrent->Start();
}

// The next control after the one that ended starts; after the last (or after a
// control the sequence no longer holds) the sequence itself has ended.
void SequenceControls::OnChildFinish(Subject* subject, int event) {
  for (std::size_t i = 0; i < m_aControls.size(); ++i) {
    if (m_aControls[i].pControl != subject) continue;
    if (i + 1 < m_aControls.size()) {
      m_pCurrent = m_aControls[i + 1].pControl;
      m_pCurrent->Start();
      return;
    }
    break;
  }
  m_pCurrent = nullptr;
  Notify(this, m_SeqObservers, event);
}

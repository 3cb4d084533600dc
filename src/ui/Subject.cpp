#include "ui/Subject.h"

#include <algorithm>

int ObserverList::GetCount() const {
  return static_cast<int>(std::count_if(m_aEntries.begin(), m_aEntries.end(), [](const Entry& e) { return e.Live(); }));
}

void ObserverList::Compact() {
  std::erase_if(m_aEntries, [](const Entry& e) { return !e.Live(); });
  m_aDetached.clear();
}

SubjectObserver* Subject::Attach(ObserverList& list, SubjectObserver* fn, const LifeToken* observer) {
  if (fn == nullptr) return nullptr;
  // The same function object twice is called twice but deleted once.
  const bool owned = std::none_of(list.m_aEntries.begin(), list.m_aEntries.end(),
                                  [fn](const ObserverList::Entry& e) { return e.pFn.get() == fn; });
  ObserverList::Entry entry;
  entry.pFn.reset(fn, owned);
  if (observer) {
    entry.bTracked = true;
    entry.holder = observer->Weak();
  }
  list.m_aEntries.push_back(std::move(entry));
  return fn;
}

void Subject::Detach(ObserverList& list, SubjectObserver* handle) {
  if (handle == nullptr) return;
  for (ObserverList::Entry& e : list.m_aEntries) {
    if (e.pFn.get() != handle) continue;
    // While observers are being called the one detached may be running: it is
    // deleted when the notification ends.
    if (list.m_nNotifying > 0 && e.pFn.owns())
      list.m_aDetached.emplace_back(e.pFn.release());
    else
      e.pFn.reset();
  }
  if (list.m_nNotifying == 0) list.Compact();
}

void Subject::Notify(Subject* subject, ObserverList& list, int event) {
  const LifeWatch watch(m_Life);
  ++list.m_nNotifying;
  // By index, reading the entry again after every call: observers may attach more.
  for (std::size_t i = 0; i < list.m_aEntries.size(); ++i) {
    if (!list.m_aEntries[i].Live()) continue;
    SubjectObserver* fn = list.m_aEntries[i].pFn.get();
    (*fn)(subject, event);
    if (watch.Gone()) return;  // the list went with this subject
  }
  if (--list.m_nNotifying == 0) list.Compact();
}

// Observed subjects: an object that keeps lists of function objects (observers)
// and calls them with itself and an event number when something happens to it.
// The timed window controls are subjects (a sequence of controls moves on when
// one ends), and so are the contestants of the party games.
//
// Either side may go first: a subject deletes its observers with itself, and an
// observer attached together with its holder's life token is no longer called
// once that holder is gone. An observer may detach itself or any other observer
// while it is being called, and may destroy the subject that calls it.
#pragma once

#include <memory>
#include <vector>

#include "engine/Callback.h"

class Subject;
using SubjectObserver = function_2param_interface<Subject*, int, void>;

// A token that lives exactly as long as the object holding it; watches and the
// observer lists keep weak references to learn that the holder has gone.
class LifeToken {
 public:
  LifeToken() : m_p(std::make_shared<char>(0)) {}
  LifeToken(const LifeToken&) : LifeToken() {}  // every holder has its own
  LifeToken& operator=(const LifeToken&) { return *this; }
  std::weak_ptr<char> Weak() const { return m_p; }

 private:
  std::shared_ptr<char> m_p;
};

// Watches a token's holder across a call that may destroy it.
class LifeWatch {
 public:
  explicit LifeWatch(const LifeToken& token) : m_p(token.Weak()) {}
  bool Gone() const { return m_p.expired(); }

 private:
  std::weak_ptr<char> m_p;
};

// The observers of one list of a subject, in the order attached.
class ObserverList {
 public:
  ObserverList() = default;
  ~ObserverList() = default;
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;

  // Observers that are still attached and whose holder (when known) lives.
  int GetCount() const;

 private:
  friend class Subject;
  struct Entry {
    owning_ptr<SubjectObserver> pFn;
    bool bTracked = false;          // attached with its holder's life token
    std::weak_ptr<char> holder;
    bool Live() const { return pFn && !(bTracked && holder.expired()); }
  };
  // Drops what was detached or lost its holder, once no notification runs.
  void Compact();

  std::vector<Entry> m_aEntries;
  std::vector<owning_ptr<SubjectObserver>> m_aDetached;  // kept until the notification ends
  int m_nNotifying = 0;
};

class Subject {
 public:
  Subject() = default;
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  // The destructor deletes every observer of every list.
  virtual ~Subject() = default;
  virtual void Reserved1() = 0;
  virtual void Reserved2(int) = 0;

  // Appends fn, owned, and returns it as the handle (none: nothing attached). With
  // the observer's life token, fn is no longer called once its holder has gone.
  SubjectObserver* Attach(ObserverList& list, SubjectObserver* fn, const LifeToken* observer = nullptr);
  // Removes every entry holding the handle, deleting it.
  void Detach(ObserverList& list, SubjectObserver* handle);
  // Calls every observer of the list with (subject, event), in order; stops when
  // an observer has destroyed this subject.
  void Notify(Subject* subject, ObserverList& list, int event);

  ObserverList& Observers() { return m_Observers; }
  const LifeToken& Life() const { return m_Life; }

 protected:
  ObserverList m_Observers;

 private:
  LifeToken m_Life;
};

// A subject with nothing of its own to add; the contestants derive from it.
class RegisterSubject : public Subject {
 public:
  void Reserved1() override {}
  void Reserved2(int) override {}
};

// A control that runs for a while on the frame time it is given and notifies its
// observers with event 0 when it ends.
class TimeControl : public RegisterSubject {
 public:
  virtual void Start() = 0;
  virtual void Update(unsigned elapsedMs) = 0;
  virtual void OnStart() {}
  virtual void Finish() { Notify(this, m_Observers, 0); }
};

// An observer bound to a member function of obj (the caller owns the result
// until it is attached).
template <class T>
SubjectObserver* MakeObserver(T* obj, void (T::*fn)(Subject*, int)) {
  return make_function_2param_no_return<SubjectObserver>(obj, fn);
}

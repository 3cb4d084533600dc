// The phone book of an event pool: for a number of persons, six slots of phone
// events (each slot a compiled event with its alternatives), from which one event
// can be picked at random and its talk text read. Slot s holds the events whose
// group is the text of string 304 + s.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/GameEvent.h"

class CPhoneData {
 public:
  static constexpr int kSlots = 6;
  virtual ~CPhoneData() = default;
  int m_nGirlId = 0;  // the person's index among the opponents and persons
  CGameEvent m_Event[kSlots];
};

class CPhoneBook {
 public:
  // The first entry of the person; null when none.
  CPhoneData* Find(int girl) const;
  // An event of the person's slot drawn at random among those that may fire; null
  // for a person without phone data or a slot outside 0 to 5.
  CGameEvent* PickEvent(int girl, int slot) const;
  // The text of the first talk command of a freshly picked event; the empty text
  // when none is picked or it has no talk.
  const std::string& FindText(int girl, int slot);

  int m_nUnused = 0;
  std::vector<std::unique_ptr<CPhoneData>> m_apPhoneData;
  std::string m_strEmpty;

 private:
  std::string m_strFound;
};

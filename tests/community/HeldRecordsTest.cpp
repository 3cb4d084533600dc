// The panel's held records against a plain form of them: a list in the order they
// came, where what gives way is found by adding up over every record what each
// stranger holds. Random adds, drops, takes from the middle, walks that take or add
// as they go (as a handler's nested pass does), a link's records taken at its close,
// and everything taken at logout; after every step both must agree on the count,
// the bytes, the order of a walk and the record that gives way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "community/HeldRecords.h"

namespace {

using Stranger = std::pair<DWORD, std::int64_t>;

// The plain form: records in the order they came (their ids go up in that order).
class PlainHeld {
 public:
  void Add(const HeldRecord& held) { m_records.push_back(held); }
  void Take(LPARAM id) {
    m_records.erase(std::find_if(m_records.begin(), m_records.end(),
                                 [id](const HeldRecord& held) { return held.entry.record == id; }));
  }
  void Clear() { m_records.clear(); }
  std::size_t Size() const { return m_records.size(); }
  std::size_t Bytes() const {
    std::size_t bytes = 0;
    for (const HeldRecord& held : m_records) bytes += held.bytes;
    return bytes;
  }
  std::vector<LPARAM> Order() const {
    std::vector<LPARAM> ids;
    for (const HeldRecord& held : m_records) ids.push_back(held.entry.record);
    return ids;
  }
  // The first held record that came after `id`; 0 when none.
  LPARAM After(LPARAM id) const {
    for (const HeldRecord& held : m_records)
      if (held.entry.record > id) return held.entry.record;
    return 0;
  }
  // The stranger who holds the most bytes (the first in key order of those who hold
  // as many), its oldest record; else the oldest from outside; 0 when none.
  LPARAM FirstToGo() const {
    std::map<Stranger, std::size_t> strangers;
    for (const HeldRecord& held : m_records)
      if (held.from == HeldFrom::kStranger) strangers[held.stranger] += held.bytes;
    if (!strangers.empty()) {
      const auto most = std::max_element(strangers.begin(), strangers.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
      for (const HeldRecord& held : m_records)
        if (held.from == HeldFrom::kStranger && held.stranger == most->first) return held.entry.record;
    }
    for (const HeldRecord& held : m_records)
      if (held.from != HeldFrom::kOwn) return held.entry.record;
    return 0;
  }
  const std::vector<HeldRecord>& Records() const { return m_records; }

 private:
  std::vector<HeldRecord> m_records;
};

std::vector<LPARAM> WalkOf(const CHeldRecords& held) {
  std::vector<LPARAM> ids;
  for (auto at = held.First(); at; at = held.After(at)) ids.push_back(held.At(at).entry.record);
  return ids;
}

CHeldRecords::Place PlaceOf(const CHeldRecords& held, LPARAM id) {
  for (auto at = held.First(); at; at = held.After(at))
    if (held.At(at).entry.record == id) return at;
  return {};
}

LPARAM IdAt(const CHeldRecords& held, CHeldRecords::Place at) { return at ? held.At(at).entry.record : 0; }

class HeldRecords : public ::testing::Test {
 protected:
  // The same draws on every platform: the engine's bare output, no distribution.
  std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(m_rng() % n); }

  // Senders repeat (a few strangers over two channels, the same address or link on
  // both) and sizes repeat, so that strangers often hold as many bytes as others.
  HeldRecord NewRecord() {
    static constexpr HeldFrom kFrom[] = {HeldFrom::kStranger, HeldFrom::kStranger,    HeldFrom::kStranger,
                                         HeldFrom::kStranger, HeldFrom::kFriend,      HeldFrom::kSessionPeer,
                                         HeldFrom::kOwn};
    static constexpr std::size_t kBytes[] = {0, 12, 24, 24, 36, 300};
    HeldRecord held;
    held.from = kFrom[Pick(std::size(kFrom))];
    held.entry = {held.from == HeldFrom::kStranger && Pick(2) ? 1026u : 1025u, ++m_nLastId};
    if (held.from == HeldFrom::kStranger) held.stranger = {held.entry.channel, static_cast<std::int64_t>(Pick(6))};
    held.bytes = kBytes[Pick(std::size(kBytes))];
    held.bKeepsLink = held.from == HeldFrom::kFriend;
    return held;
  }

  void Add() {
    const HeldRecord record = NewRecord();
    m_Held.Add(record);
    m_Plain.Add(record);
  }

  void Take(CHeldRecords::Place at) {
    const LPARAM id = m_Held.At(at).entry.record;
    EXPECT_EQ(m_Held.Take(at).entry.record, id);
    m_Plain.Take(id);
  }

  // What drops one held record does: the one that gives way.
  void Drop() {
    if (const auto first = m_Held.FirstToGo()) Take(first);
  }

  // A walk that takes records as it goes, and now and then runs what a handler's
  // nested pass does: takes another record, before or behind it, and adds one.
  void WalkTaking() {
    LPARAM id = 0;
    for (auto at = m_Held.First(); at; at = m_Held.After(at)) {
      ASSERT_EQ(m_Held.At(at).entry.record, m_Plain.After(id));
      id = m_Held.At(at).entry.record;
      if (Pick(3) == 0) Take(at);
      if (Pick(8) == 0 && m_Plain.Size() > 1) {
        const LPARAM other = m_Plain.Order()[Pick(m_Plain.Size())];
        if (other != id) Take(PlaceOf(m_Held, other));
        Add();
      }
    }
    EXPECT_EQ(m_Plain.After(id), 0);
  }

  // What a link's close does: every record of the link taken in one walk.
  void TakeStranger() {
    const Stranger stranger{Pick(2) ? 1026u : 1025u, static_cast<std::int64_t>(Pick(6))};
    for (auto at = m_Held.First(); at; at = m_Held.After(at))
      if (m_Held.At(at).from == HeldFrom::kStranger && m_Held.At(at).stranger == stranger) Take(at);
  }

  void TakeAll() {
    std::vector<LPARAM> taken;
    for (const HeldRecord& held : m_Held.TakeAll()) taken.push_back(held.entry.record);
    EXPECT_EQ(taken, m_Plain.Order());
    m_Plain.Clear();
  }

  void Step() {
    const std::size_t what = Pick(100);
    if (what < 45) {
      // Held records stay about as many as a covered board holds in a busy hour.
      if (m_Plain.Size() < kMostHeld)
        Add();
      else
        Drop();
    } else if (what < 65) {
      Drop();
    } else if (what < 80) {
      if (m_Plain.Size() > 0) Take(PlaceOf(m_Held, m_Plain.Order()[Pick(m_Plain.Size())]));
    } else if (what < 88) {
      WalkTaking();
    } else if (what < 96) {
      TakeStranger();
    } else if (what < 97) {
      TakeAll();
    } else {
      Add();
    }
  }

  void ExpectSame() {
    EXPECT_EQ(m_Held.Size(), m_Plain.Size());
    EXPECT_EQ(m_Held.Bytes(), m_Plain.Bytes());
    EXPECT_EQ(WalkOf(m_Held), m_Plain.Order());
    EXPECT_EQ(IdAt(m_Held, m_Held.FirstToGo()), m_Plain.FirstToGo());
  }

  static constexpr std::size_t kMostHeld = 160;
  std::mt19937 m_rng{20261218};
  LPARAM m_nLastId = 0;
  CHeldRecords m_Held;
  PlainHeld m_Plain;
};

TEST_F(HeldRecords, AgreesWithAPlainListStepByStep) {
  for (int step = 0; step < 5000; ++step) {
    SCOPED_TRACE(step);
    Step();
    ExpectSame();
    if (HasFailure()) return;
  }
}

// A walk's place outlives its record: the walk carries on after it, while the
// record itself can be neither read nor taken again.
TEST_F(HeldRecords, APlaceOfARecordTakenOut) {
  for (int i = 0; i < 3; ++i) Add();
  const auto first = m_Held.First();
  Take(first);
  EXPECT_EQ(IdAt(m_Held, m_Held.After(first)), 2);
  EXPECT_THROW(m_Held.At(first), std::out_of_range);
  EXPECT_THROW(m_Held.Take(first), std::out_of_range);
  EXPECT_THROW(m_Held.At(CHeldRecords::Place()), std::out_of_range);
  EXPECT_FALSE(m_Held.After(CHeldRecords::Place()));
  ExpectSame();
}

}  // namespace

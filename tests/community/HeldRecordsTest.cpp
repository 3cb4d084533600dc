// The panel's held records against a plain form of them: a list in the order they
// came, where what gives way is found by adding up over every record what each
// stranger holds. Random adds, drops, takes from the middle, walks that take or add
// as they go (as a handler's nested pass does), a link's records taken at its close,
// and everything taken at logout; after every step both must agree on the count,
// the bytes, the order of a walk and the record that gives way, places kept since
// their records came must still lead to them (or past them, once taken) however
// often the gaps were closed up meanwhile, and the gaps left must stay few.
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
  void Add(const HeldRecord& held) {
    m_records.push_back(held);
    if (held.from == HeldFrom::kStranger) {
      Holding& holding = m_strangers[held.stranger];
      ++holding.records;
      holding.bytes += held.bytes;
    }
  }
  void Take(LPARAM id) {
    const auto at = FirstFrom(id);
    if (at->from == HeldFrom::kStranger) {
      const auto stranger = m_strangers.find(at->stranger);
      stranger->second.bytes -= at->bytes;
      if (--stranger->second.records == 0) m_strangers.erase(stranger);
    }
    m_records.erase(at);
  }
  void Clear() {
    m_records.clear();
    m_strangers.clear();
  }
  bool Holds(LPARAM id) const {
    const auto at = FirstFrom(id);
    return at != m_records.end() && at->entry.record == id;
  }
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
    const auto at = FirstFrom(id + 1);
    return at == m_records.end() ? 0 : at->entry.record;
  }
  // The stranger who holds the most bytes (the first in key order of those who hold
  // as many), its oldest record; else the oldest from outside; 0 when none.
  LPARAM FirstToGo() const {
    if (!m_strangers.empty()) {
      const auto most = std::max_element(m_strangers.begin(), m_strangers.end(),
                                         [](const auto& a, const auto& b) { return a.second.bytes < b.second.bytes; });
      for (const HeldRecord& held : m_records)
        if (held.from == HeldFrom::kStranger && held.stranger == most->first) return held.entry.record;
    }
    for (const HeldRecord& held : m_records)
      if (held.from != HeldFrom::kOwn) return held.entry.record;
    return 0;
  }
  const std::vector<HeldRecord>& Records() const { return m_records; }

 private:
  std::vector<HeldRecord>::const_iterator FirstFrom(LPARAM id) const {
    return std::lower_bound(m_records.begin(), m_records.end(), id,
                            [](const HeldRecord& held, LPARAM from) { return held.entry.record < from; });
  }

  struct Holding {
    std::size_t records = 0;
    std::size_t bytes = 0;
  };
  std::vector<HeldRecord> m_records;
  std::map<Stranger, Holding> m_strangers;  // what each stranger holds, in key order
};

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

  // Senders repeat (strangers over two channels, the same address or link on both)
  // and sizes repeat, so that strangers often hold as many bytes as others. They are
  // enough that the heap of those held stands several levels deep.
  static constexpr std::size_t kAddresses = 40;
  Stranger AnyStranger() { return {Pick(2) ? 1026u : 1025u, static_cast<std::int64_t>(Pick(kAddresses))}; }

  HeldRecord NewRecord() {
    static constexpr HeldFrom kFrom[] = {HeldFrom::kStranger, HeldFrom::kStranger,    HeldFrom::kStranger,
                                         HeldFrom::kStranger, HeldFrom::kFriend,      HeldFrom::kSessionPeer,
                                         HeldFrom::kOwn};
    static constexpr std::size_t kBytes[] = {0, 12, 24, 24, 36, 300};
    HeldRecord held;
    held.from = kFrom[Pick(std::size(kFrom))];
    held.entry = {1025u, ++m_nLastId};
    if (held.from == HeldFrom::kStranger) {
      held.stranger = AnyStranger();
      held.entry.channel = held.stranger.first;
    }
    held.bytes = kBytes[Pick(std::size(kBytes))];
    held.bKeepsLink = held.from == HeldFrom::kFriend;
    return held;
  }

  LPARAM AnyHeld() { return m_Plain.Records()[Pick(m_Plain.Size())].entry.record; }

  // Now and then the place an add gives is kept, in place of one kept before.
  void Add() {
    const HeldRecord record = NewRecord();
    const auto at = m_Held.Add(record);
    m_Plain.Add(record);
    if (m_kept.size() < kKeptPlaces)
      m_kept.push_back({at, record.entry.record});
    else if (Pick(4) == 0)
      m_kept[Pick(kKeptPlaces)] = {at, record.entry.record};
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
      if (Pick(16) == 0) Take(at);
      if (Pick(8) == 0 && m_Plain.Size() > 1) {
        const LPARAM other = AnyHeld();
        if (other != id) Take(PlaceOf(m_Held, other));
        Add();
      }
    }
    EXPECT_EQ(m_Plain.After(id), 0);
  }

  // What a link's close does: every record of the link taken in one walk.
  void TakeStranger() {
    const Stranger stranger = AnyStranger();
    for (auto at = m_Held.First(); at; at = m_Held.After(at))
      if (m_Held.At(at).from == HeldFrom::kStranger && m_Held.At(at).stranger == stranger) Take(at);
  }

  void TakeAll() {
    std::vector<LPARAM> taken;
    for (const HeldRecord& held : m_Held.TakeAll()) taken.push_back(held.entry.record);
    EXPECT_EQ(taken, m_Plain.Order());
    m_Plain.Clear();
  }

  // Takes are spread so that the records held stay many, and the strangers among them
  // some dozens, between the rare times everything goes.
  void Step() {
    const std::size_t what = Pick(1000);
    if (what < 450) {
      // Held records stay about as many as a covered board holds in a busy hour.
      if (m_Plain.Size() < kMostHeld)
        Add();
      else
        Drop();
    } else if (what < 530) {
      Drop();
    } else if (what < 650) {
      if (m_Plain.Size() > 0) Take(PlaceOf(m_Held, AnyHeld()));
    } else if (what < 700) {
      // Taken through a place kept since its record came.
      if (!m_kept.empty()) {
        const Kept& kept = m_kept[Pick(m_kept.size())];
        if (m_Plain.Holds(kept.id)) Take(kept.at);
      }
    } else if (what < 740) {
      WalkTaking();
    } else if (what < 800) {
      TakeStranger();
    } else if (what < 802) {
      TakeAll();
    } else {
      Add();
    }
  }

  void ExpectSame() {
    EXPECT_EQ(m_Held.Size(), m_Plain.Size());
    EXPECT_EQ(m_Held.Bytes(), m_Plain.Bytes());
    ExpectSameWalk();
    EXPECT_EQ(IdAt(m_Held, m_Held.FirstToGo()), m_Plain.FirstToGo());
    // The gaps are closed up once they are 32 and half as many as the records held.
    EXPECT_LE(m_Held.SlotsInUse(), m_Plain.Size() + std::max<std::size_t>(31, m_Plain.Size() / 2));
    // (That a place of a record taken out can no longer be read is left to a test of
    // its own: a throw each step would cost more than all the rest.)
    for (const Kept& kept : m_kept) {
      if (m_Plain.Holds(kept.id)) EXPECT_EQ(m_Held.At(kept.at).entry.record, kept.id);
      EXPECT_EQ(IdAt(m_Held, m_Held.After(kept.at)), m_Plain.After(kept.id)) << "after " << kept.id;
    }
  }

  // A walk over every record meets them in the order they came (compared as it goes:
  // the walk is the most of what each step costs).
  void ExpectSameWalk() {
    const auto& records = m_Plain.Records();
    std::size_t i = 0;
    for (auto at = m_Held.First(); at; at = m_Held.After(at), ++i) {
      ASSERT_LT(i, records.size()) << "the walk met more records than are held";
      ASSERT_EQ(m_Held.At(at).entry.record, records[i].entry.record) << "the walk's record " << i;
    }
    EXPECT_EQ(i, records.size()) << "the records the walk met";
  }

  struct Kept {
    CHeldRecords::Place at;
    LPARAM id;
  };
  static constexpr std::size_t kMostHeld = 100;
  static constexpr std::size_t kKeptPlaces = 8;
  std::mt19937 m_rng{20261218};
  LPARAM m_nLastId = 0;
  CHeldRecords m_Held;
  PlainHeld m_Plain;
  std::vector<Kept> m_kept;  // places from adds, kept through everything after
};

TEST_F(HeldRecords, AgreesWithAPlainListStepByStep) {
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    Step();
    ExpectSame();
    if (HasFailure()) return;
  }
}

// A walk's place outlives its record: the walk carries on after it, while the
// record itself can be neither read nor taken again; so too once the gaps were closed
// up and other records stand where it and the next stood.
TEST_F(HeldRecords, APlaceOfARecordTakenOut) {
  for (int i = 0; i < 100; ++i) Add();
  const auto first = m_Held.First();
  const auto second = m_Held.After(first);
  Take(first);
  const auto expectOutlived = [&] {
    EXPECT_EQ(IdAt(m_Held, m_Held.After(first)), 2);
    EXPECT_EQ(IdAt(m_Held, second), 2);
    EXPECT_THROW(m_Held.At(first), std::out_of_range);
    EXPECT_THROW(m_Held.Take(first), std::out_of_range);
  };
  expectOutlived();
  // The newest taken until the gaps are closed up (at a third of them).
  for (int i = 0; i < 40 && m_Held.SlotsInUse() > m_Held.Size(); ++i)
    Take(PlaceOf(m_Held, m_Plain.Records().back().entry.record));
  ASSERT_EQ(m_Held.SlotsInUse(), m_Held.Size()) << "the gaps were closed up";
  expectOutlived();
  EXPECT_THROW(m_Held.At(CHeldRecords::Place()), std::out_of_range);
  EXPECT_FALSE(m_Held.After(CHeldRecords::Place()));
  ExpectSame();
}

// While one record stays held and a flood of others comes and goes, the gaps they
// leave are closed up: what the records take stays a page or so, not the flood's
// worth.
TEST_F(HeldRecords, OneRecordHeldWhileManyComeAndGo) {
  HeldRecord own;
  own.from = HeldFrom::kOwn;
  m_Held.Add(own);
  std::size_t mostSlots = 0;
  for (int i = 0; i < 4000; ++i) {
    m_Held.Take(m_Held.Add(NewRecord()));
    mostSlots = std::max(mostSlots, m_Held.SlotsInUse());
  }
  EXPECT_EQ(m_Held.Size(), 1u);
  EXPECT_LE(mostSlots, 33u) << "the record held, the one added, and fewer than 32 gaps";
}

// Many strangers held when the gaps are closed up: each is still found, adding to
// what it holds, and the one holding the most gives way first.
TEST_F(HeldRecords, ManyStrangersHeldWhenTheGapsClose) {
  constexpr int kStrangers = 300;
  std::vector<CHeldRecords::Place> own;
  for (int i = 0; i < kStrangers; ++i) {
    HeldRecord held;
    held.stranger = {1025u, i};
    held.bytes = 10;
    held.entry.record = ++m_nLastId;
    m_Held.Add(held);
    HeldRecord mine;
    mine.from = HeldFrom::kOwn;
    own.push_back(m_Held.Add(mine));
  }
  const std::size_t before = m_Held.SlotsInUse();
  for (const auto at : own) ASSERT_NO_THROW(m_Held.Take(at));
  ASSERT_LT(m_Held.SlotsInUse(), before) << "the gaps were closed up";
  // Each stranger in turn comes to hold the most.
  for (int i = 0; i < kStrangers; ++i) {
    HeldRecord more;
    more.stranger = {1025u, i};
    more.bytes = 10 + static_cast<std::size_t>(i);
    ASSERT_NO_THROW(m_Held.Add(more));
    ASSERT_EQ(m_Held.At(m_Held.FirstToGo()).stranger, more.stranger) << i;
    EXPECT_EQ(m_Held.At(m_Held.FirstToGo()).entry.record, i + 1) << "its oldest";
  }
  EXPECT_EQ(m_Held.Size(), 2u * kStrangers);
}

}  // namespace

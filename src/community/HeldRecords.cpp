#include "community/HeldRecords.h"

CHeldRecords::Number CHeldRecords::Add(const HeldRecord& held) {
  const Number number = m_nNext++;
  m_records.emplace_hint(m_records.end(), number, held);
  m_nBytes += held.bytes;
  switch (held.from) {
    case HeldFrom::kStranger: AddStranger(held, number); break;
    case HeldFrom::kOwn: break;
    default: m_fromOutside.insert(m_fromOutside.end(), number); break;
  }
  return number;
}

CHeldRecords::Number CHeldRecords::NextFrom(Number from) const {
  const auto it = m_records.lower_bound(from);
  return it == m_records.end() ? kNone : it->first;
}

HeldRecord CHeldRecords::Take(Number number) {
  const auto it = m_records.find(number);
  const HeldRecord held = it->second;
  m_records.erase(it);
  m_nBytes -= held.bytes;
  switch (held.from) {
    case HeldFrom::kStranger: TakeStranger(held, number); break;
    case HeldFrom::kOwn: break;
    default: m_fromOutside.erase(number); break;
  }
  return held;
}

CHeldRecords::Number CHeldRecords::FirstToGo() const {
  if (!m_byBytes.empty()) return *m_strangers.at(m_byBytes.begin()->second).records.begin();
  return m_fromOutside.empty() ? kNone : *m_fromOutside.begin();
}

std::vector<HeldRecord> CHeldRecords::TakeAll() {
  std::vector<HeldRecord> all;
  all.reserve(m_records.size());
  for (const auto& [number, held] : m_records) all.push_back(held);
  m_records.clear();
  m_strangers.clear();
  m_byBytes.clear();
  m_fromOutside.clear();
  m_nBytes = 0;
  return all;
}

void CHeldRecords::AddStranger(const HeldRecord& held, Number number) {
  StrangerHeld& stranger = m_strangers[held.stranger];
  if (!stranger.records.empty()) m_byBytes.erase({stranger.bytes, held.stranger});
  stranger.bytes += held.bytes;
  stranger.records.insert(stranger.records.end(), number);
  m_byBytes.emplace(stranger.bytes, held.stranger);
}

void CHeldRecords::TakeStranger(const HeldRecord& held, Number number) {
  const auto it = m_strangers.find(held.stranger);
  StrangerHeld& stranger = it->second;
  m_byBytes.erase({stranger.bytes, held.stranger});
  stranger.bytes -= held.bytes;
  stranger.records.erase(number);
  if (stranger.records.empty())
    m_strangers.erase(it);
  else
    m_byBytes.emplace(stranger.bytes, held.stranger);
}

// The occupation screens' bounded look-ups: a work, a work type and the player's
// entry for a work by number (null outside the tables), and whether the player
// meets a work's first requirement row.
#pragma once

#include <cstddef>

#include "data/MainNpcData.h"
#include "data/ZR5Data.h"

namespace jobs {

inline const CWorkInfor* Work(int work) {
  const auto& works = g_ZR5Data.m_apWork;
  return work >= 0 && static_cast<std::size_t>(work) < works.size() ? works[static_cast<std::size_t>(work)].get()
                                                                     : nullptr;
}
inline const CWorkTypeInfor* WorkType(int type) {
  const auto& types = g_ZR5Data.m_apWorkType;
  return type >= 0 && static_cast<std::size_t>(type) < types.size() ? types[static_cast<std::size_t>(type)].get()
                                                                    : nullptr;
}
inline const CMainNpcData::CWorkData* WorkEntry(int work) {
  const auto& entries = g_MainNpc.m_apWorkData;
  return work >= 0 && static_cast<std::size_t>(work) < entries.size() ? entries[static_cast<std::size_t>(work)].get()
                                                                       : nullptr;
}
// Reputation, stamina, intelligence, charm and money at least the first row's.
inline bool MeetsFirstRow(const CWorkInfor& w) {
  const int have[5] = {g_MainNpc.GetReputation(), g_MainNpc.GetStamina(), g_MainNpc.GetIntelligence(),
                       g_MainNpc.GetCharm(), g_MainNpc.GetMoney()};
  for (int k = 0; k < 5; ++k)
    if (have[k] < w.m_anRequire[0][k]) return false;
  return true;
}

}  // namespace jobs

#include "screens/activity/SquareActivities.h"

#include <algorithm>
#include <string>

#include "data/MainNpcData.h"
#include "engine/CallLog.h"

void CCounter::ShowAmount(int amount) {
  RecordCall(StandInScreenLog(), "CCounter::ShowAmount " + std::to_string(amount));
  DoModal();
  const long long total = static_cast<long long>(g_MainNpc.m_nMoney) + amount;
  g_MainNpc.m_nMoney = static_cast<int>(std::clamp<long long>(total, 0, 9999999));
}

void RollShopGoods() { RecordCall(StandInScreenLog(), "RollShopGoods"); }

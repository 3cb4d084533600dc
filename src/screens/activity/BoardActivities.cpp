#include "screens/activity/BoardActivities.h"

#include <algorithm>

#include "app/MainProc.h"
#include "data/MainNpcData.h"

void CToyDlg::OnRun(int) {
  const long long total = static_cast<long long>(g_MainNpc.m_nMoney) + m_Counter.m_nAmount;
  g_MainNpc.m_nMoney = static_cast<int>(std::clamp<long long>(total, 0, 9999999));
  m_Counter.m_bDone = 1;
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

#include "app/ShellServices.h"

#include <algorithm>

#include "data/MainNpcData.h"

CMainProc* g_pMainProc = nullptr;
int g_bPassingGrid = 0;
CWalkGrid* g_pCurGridDlg = nullptr;
C_BaseWnd* g_pEventWnd = nullptr;
C_DXFlic g_MouseCursor;

std::vector<std::pair<int, int>>& PriestCalls() {
  static std::vector<std::pair<int, int>> calls;
  return calls;
}

void PriestShenTou(int start) {
  PriestCalls().push_back({0, start});
  if (g_pMainProc) g_pMainProc->m_bThief = start;
}

void PriestMoFaMao1(int start) {
  PriestCalls().push_back({1, start});
  g_MainNpc.m_fAttackMod = g_MainNpc.m_fDefenceMod = start ? 1.0f : 0.0f;
}

void PriestMoFaMao2(int start) {
  PriestCalls().push_back({2, start});
  g_MainNpc.m_fAttackMod = g_MainNpc.m_fDefenceMod = start ? -0.5f : 0.0f;
}

void PriestBaiShouTao(int start) { PriestCalls().push_back({3, start}); }
void PriestHeiShouTao(int start) { PriestCalls().push_back({4, start}); }
void PriestJingShen(int start) { PriestCalls().push_back({5, start}); }

void PriestMeiLiZuan(int start) {
  PriestCalls().push_back({6, start});
  g_MainNpc.m_fAffectionRate = start ? 2.0f : 1.0f;
}

void PriestDuJiZuan(int start) {
  PriestCalls().push_back({7, start});
  g_MainNpc.m_fAffectionRate = start ? 0.5f : 1.0f;
}

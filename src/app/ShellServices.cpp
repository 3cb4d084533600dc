#include "app/ShellServices.h"

#include <algorithm>

#include "data/MainNpcData.h"

CMainProc* g_pMainProc = nullptr;
int g_bPassingGrid = 0;
CWalkGrid* g_pCurGridDlg = nullptr;
C_DXSoundBuffer* g_pSoundYzdjgw = nullptr;
C_DXSoundBuffer* g_pSoundTywtptc = nullptr;
C_DXSoundBuffer* g_pSoundMofa = nullptr;
C_DXSoundBuffer* g_pSoundEhsdi = nullptr;
C_BaseWnd* g_pEventWnd = nullptr;
C_DXFlic g_MouseCursor;

namespace {
int g_nMessageAnswer = 6;
}

std::vector<ShownMessage>& ShownMessages() {
  static std::vector<ShownMessage> shown;
  return shown;
}

void SetMessageAnswer(int answer) { g_nMessageAnswer = answer; }

int ShowMessage(const std::string& text, int style) {
  ShownMessages().push_back({text, -1, -1, style ? style : 7});
  return g_nMessageAnswer;
}

int ShowMessageAt(const std::string& text, int x, int y, int style) {
  ShownMessages().push_back({text, std::max(x, 0), std::max(y, 0), style ? style : 7});
  return g_nMessageAnswer;
}

BOOL CMessageDialog::CreateText(const std::string&, int) { return TRUE; }

int CMessageDialog::ShowToolEffect(int index, int level, int isTool) {
  ShownToolEffects().push_back({index, level, isTool, m_bGain});
  return 6;
}

std::vector<ShownToolEffect>& ShownToolEffects() {
  static std::vector<ShownToolEffect> shown;
  return shown;
}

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

#include "battle/FightDialog2.h"

namespace {
BOOL g_bCreateResult = TRUE;
int g_nModalResult = 4;
}  // namespace

std::vector<std::string>& FightDialogLog() {
  static std::vector<std::string> log;
  return log;
}

void CDXFightDialog2::SetCreateResult(BOOL ok) { g_bCreateResult = ok; }
void CDXFightDialog2::SetModalResult(int code) { g_nModalResult = code; }

CDXFightDialog2::CDXFightDialog2(int) { Show(FALSE); }

CDXFightDialog2::~CDXFightDialog2() { FightDialogLog().push_back("delete"); }

BOOL CDXFightDialog2::Create(int id, C_BaseWnd* notify, int x, int y) {
  FightDialogLog().push_back("Create " + std::to_string(id));
  if (!g_bCreateResult || !C_BaseWnd::Create(id, notify, x, y)) return FALSE;
  SetSize(800, 600);
  m_bCreated = 1;
  return TRUE;
}

int CDXFightDialog2::DoModal() {
  FightDialogLog().push_back("DoModal");
  return g_nModalResult;
}

void CDXFightDialog2::InitCommandBar(int) { FightDialogLog().push_back("InitCommandBar"); }
void CDXFightDialog2::SetBackground(const std::string& name) { FightDialogLog().push_back("SetBackground " + name); }

void CDXFightDialog2::SetupFight(CNpcData* opponent) {
  m_pOpponent = opponent;
  FightDialogLog().push_back("SetupFight");
}

void CDXFightDialog2::ApplySoundVolume() { FightDialogLog().push_back("ApplySoundVolume"); }

#include "app/MainProcSquares.h"
#include "engine/CallLog.h"

#include "app/BoardPopups.h"
#include "app/MainProc.h"
#include "map/Chip.h"

namespace {

int g_nFightResult = -1;

void Record(const std::string& call) { RecordCall(BoardSquareLog(), call); }
void Record(const std::string& call, int value) { Record(call + " " + std::to_string(value)); }

}  // namespace

std::vector<std::string>& BoardSquareLog() {
  static std::vector<std::string> log;
  return log;
}

void SetBoardFightResult(int code) { g_nFightResult = code; }

void CMainProc::EnterSquare(int kind) { Record("EnterSquare", kind); }
void CMainProc::PassSquare(int, CGrid* square) { Record("PassSquare", square ? static_cast<int>(square->m_nType) : -1); }

int CMainProc::Fight(int index) {
  Record("Fight", index);
  return g_nFightResult;
}

void CMainProc::AfterTurn() {
  Record("AfterTurn");
  UpdateStatus();
}

void CMainProc::CheckPartyDate() { Record("CheckPartyDate"); }

int CMainProc::ApplyWorkSkillBonus(int n) {
  Record("ApplyWorkSkillBonus", n);
  return 0;
}

void CMainProc::ShowActInfo() {
  CDialogActInfor info;
  info.Create(0, this, 0, 0);
  info.DoModal();
}

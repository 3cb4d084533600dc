#include "screens/activity/TradeTools.h"
#include "engine/CallLog.h"

namespace {
void Record(const std::string& entry) { RecordCall(TradeToolsLog(), entry); }
}  // namespace

std::vector<std::string>& TradeToolsLog() {
  static std::vector<std::string> log;
  return log;
}

BOOL CTradeTools::Create(int id, C_BaseWnd* notify, int x, int y) {
  Record("create " + std::to_string(id));
  m_bCreated = 0;
  const BOOL ok = CDXDialog::Create(id, notify, x, y);
  m_bCreated = 1;
  return ok;
}

void CTradeTools::Update(int* pElapsedMs) {
  ++m_nUpdates;
  CDXDialog::Update(pElapsedMs);
}

void CTradeTools::ProcessMouse() { ++m_nMouseSteps; }

int CTradeTools::Draw() {
  ++m_nDraws;
  return 0;
}

void CTradeTools::OnLButtonDown(UINT*, POINT*) { Record("lbuttondown"); }
void CTradeTools::OnLButtonUp(UINT*, POINT*) { Record("lbuttonup"); }
void CTradeTools::OnMouseMove(UINT*, POINT*) { Record("mousemove"); }
void CTradeTools::OnCommand(WPARAM* pW, LPARAM*) { Record("command " + std::to_string(LOWORD(*pW))); }

void CTradeTools::ShowPanel(BOOL bShow) {
  Record(std::string("show ") + (bShow ? "1" : "0"));
  Show(bShow);
}

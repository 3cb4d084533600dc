/*
 * Both entry calls end in Entered, which logs the call and answers the code scripted under the
 * screen's name plus "::Enter"; a run logs itself, calls the s_OnRun hook if one is set and takes
 * its own code after that.
 */
#include "map/SquareScreens.h"

#include "engine/CallLog.h"
#include "screens/activity/SquareActivities.h"
#include "ui/StandInScreen.h"

std::function<void(CSquareScreenStandIn&)> CSquareScreenStandIn::s_OnRun;

BOOL CSquareScreenStandIn::Create(int id, C_BaseWnd* notify, int x, int y) {
  return CDXDialog::Create(id, notify, x, y);
}

int CSquareScreenStandIn::Entered(const std::string& call) {
  RecordCall(StandInScreenLog(), m_strName + "::" + call);
  return TakeStandInResult(m_strName + "::Enter", 0);
}

int CSquareScreenStandIn::EnterMap(const CMapRecord& record) {
  return Entered("EnterMap " + record.m_strFile + " " + std::to_string(record.m_nKind));
}

int CSquareScreenStandIn::EnterGrid(int arg) { return Entered("EnterGrid " + std::to_string(arg)); }

int CSquareScreenStandIn::DoModal() {
  RecordCall(StandInScreenLog(), m_strName + " " + std::to_string(m_nID));
  if (s_OnRun) s_OnRun(*this);
  return TakeStandInResult(m_strName, -1);
}

int CShopGrid::EnterGrid(int arg) {
  const int opened = CSquareScreenStandIn::EnterGrid(arg);
  // An entry answered with 0 skips the roll and leaves the earlier board choice as it was.
  if (opened) {
    RollShopGoods();
    m_nBoardChoice = arg;
  }
  return opened;
}

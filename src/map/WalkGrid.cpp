#include "map/WalkGrid.h"
#include "engine/CallLog.h"

void CWalkGrid::LeaveGrid(int code) {
  RecordCall(m_aLeaveCodes, code);
  EndDialog(code);
}

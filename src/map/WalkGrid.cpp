#include "map/WalkGrid.h"

void CWalkGrid::LeaveGrid(int code) {
  m_aLeaveCodes.push_back(code);
  EndDialog(code);
}

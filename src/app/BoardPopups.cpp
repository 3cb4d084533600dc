#include "app/BoardPopups.h"

void CLVUPDialog::Setup(int kind, int job, int) {
  m_nKind = kind;
  m_nJob = job;
}

void CNewCounterDlg::SetLayout(int x, int y, BOOL bRollUp, int step) {
  m_nX = x;
  m_nY = y;
  m_bRollUp = bRollUp;
  m_nStep = step;
}

void CNewCounterDlg::SetAmount(int amount) {
  m_nAmount = amount;
  m_bPositive = amount >= 0;
}

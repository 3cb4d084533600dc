/*
 * Both dialogs end themselves through a one-shot timer that moves only as their own Update passes
 * the elapsed time on. Their callers block in DoModal until the timer calls EndDialog, so the time
 * has to be set before the run starts.
 */
#include "games/party/WenDaDialogs.h"

#include <cstdio>
#include <string>

namespace {

std::string NumberPicture(int digit) {
  char name[64];
  std::snprintf(name, sizeof name, "data\\fngame\\wenda\\number\\%d.bmp", digit);
  return name;
}

}  // namespace

void CWaitDialog::Start(unsigned ms) { m_Timer.Set(ms, false, this, &CWaitDialog::OnTimer, true); }

int CWaitDialog::OnTimer(unsigned, unsigned) {
  EndDialog(0);
  return 1;
}

void CWaitDialog::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_Timer.Update(static_cast<unsigned>(*pElapsedMs));
}

void WaitModal(unsigned ms) {
  CWaitDialog wait;
  wait.Start(ms);
  wait.DoModal();
}

BOOL CQuestionNumberDialog::Create(int id, C_BaseWnd* notify, int x, int y, int number, unsigned ms) {
  C_DXDialog::Create(id, notify, x, y);
  m_Background.CreateKeyed("data\\fngame\\wenda\\number\\question.bmp", 215, 180);
  AddChild(&m_Background, FALSE);
  // 7 shows the units picture alone; 12 splits into tens 1 and units 2, and 20 still draws its 0.
  const int tens = number / 10, units = number % 10;
  if (tens != 0) {
    m_Tens.CreateKeyed(NumberPicture(tens), 500, 186);
    AddChild(&m_Tens, FALSE);
  }
  m_Units.CreateKeyed(NumberPicture(units), 536, 186);
  AddChild(&m_Units, FALSE);
  m_Timer.Set(ms, false, this, &CQuestionNumberDialog::OnTimer, true);
  return 1;
}

int CQuestionNumberDialog::OnTimer(unsigned, unsigned) {
  EndDialog(0);
  return 1;
}

void CQuestionNumberDialog::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_Timer.Update(static_cast<unsigned>(*pElapsedMs));
}

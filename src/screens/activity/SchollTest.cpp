/*
 * Shortens the inherited exam: BuildScreen sets it up, key C goes through Judge, and the end
 * yields only a pass flag.
 */
#include "screens/activity/SchollTest.h"

#include <cstdio>

#include "engine/BaseInput.h"

BOOL C_SchollTest::Create(int id, C_BaseWnd* notify, int x, int y) { return BuildScreen(id, notify, x, y) ? 1 : 0; }

std::string C_SchollTest::ProgressText(int number) const {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", number, QuestionsToAsk());
  return text;
}

void C_SchollTest::ProcessMouse() {
  CTestDlg::ProcessMouse();
  if (!m_bVisible || !m_bAwaiting || !g_pInput || !g_pInput->IsKeyPressed(kKeyC)) return;
  // Only the four answers are searched: a question without a right one ignores the key.
  for (int i = 0; i < kAnswers; ++i)
    if (m_aRow[i].bRight) {
      Judge(i);
      return;
    }
}

// RunResult gets 0 for a pass, the reverse of m_bPass, which EndDialog then returns.
void C_SchollTest::OnAllAnswered() {
  const int pass = m_nRight >= RightToPass() ? 1 : 0;
  RunResult(pass ? 0 : 1);
  m_bPass = pass;
  Show(TRUE);
  EndDialog(m_bPass);
}

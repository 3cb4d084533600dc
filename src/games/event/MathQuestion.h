// CMathQuestion, the event game "shuxue": one of nine question pictures, answered
// with one of six buttons standing for 11, 12, 13, 14, 15 and 16 or more. Sets
// "shuxue01" (right) or "shuxue02" (wrong).
#pragma once

#include "games/event/Accident.h"

class CMathQuestion : public CEventGame {
 public:
  static constexpr int kQuestions = 9;
  static constexpr int kAnswers = 6;

  ~CMathQuestion() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override { C_BaseWnd::OnTimer(pTimerID); }

  // The answer of question q (1 to 9), and whether button b (1 to 6) gives it.
  static int AnswerOf(int question);
  static bool IsRightButton(int answer, int button);

  C_DXTGA m_Question;
  C_DXTGA m_Frame;
  C_DXButton m_aAnswer[kAnswers];
  C_DXStaticText m_Text;
  int m_nAnswer = 0;
  int m_nQuestion = 0;

 private:
  void ShowOutcome(UINT text, const char* result);
};

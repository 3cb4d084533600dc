// C_SchollTest, the school test: a short form of the exam with three questions
// from question bank A, passed only when all three are answered right, with no
// reward and no help animation. Key C answers the awaited question with its first
// right answer, as a click on it would; on a question that marks no answer right
// the key does nothing. No screen of the game opens it: a caller creates it with
// id 0 and runs it like the exam (1 pass, 0 fail).
#pragma once

#include "platform/KeyCodes.h"
#include "screens/activity/TestDlg.h"

class C_SchollTest : public CTestDlg {
 public:
  static constexpr int kKeyC = DIK_C;

  // The exam's screen and first question, without the help.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void ProcessMouse() override;

 protected:
  int QuestionsToAsk() const override { return 3; }
  int RightToPass() const override { return 3; }
  int NameWidth() const override { return 74; }
  int TextLineSpace() const override { return 0; }
  // Counted against the three questions asked.
  std::string ProgressText(int number) const override;
  // The result scene, then the run ends with the pass flag; nothing is given.
  void OnAllAnswered() override;
};

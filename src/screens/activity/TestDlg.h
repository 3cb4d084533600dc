// The exam the board sets at the end of the second school stage, CTestDlg: ten
// questions drawn from question bank A, each judged at once with a tick or a
// cross; ten points a right answer, six right pass, ten also earn card 47. A short
// result scene, CTestResult, follows. Created with id 0 and the board as notify
// window; its modal run opens with the scene-change effect and answers 1 for a
// pass, 0 for a fail. A bank too small to give ten different questions refuses
// the exam at Create (a run-log line), and an exam that was not created answers 0
// at once. The school test is built on this class: the protected operations are
// the points where it differs.
#pragma once

#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CTestResult : public CDXDialog {
 public:
  CTestResult();
  ~CTestResult() override;
  // 0 passed, 1 failed; set before Create.
  void SetResult(int result) { m_nResult = result; }
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;

  C_DXFlic& GetSpeaker() { return m_flicSpeaker; }
  C_DXFlic& GetResultAnimation() { return m_flicResult; }
  int GetResultShown() const { return m_nResult; }
  bool IsFinished() const { return m_bFinished; }

 private:
  void Finish();

  int m_nResult = 0;
  POINT m_ptOrigin{80, 60};
  bool m_bSpeakerArrived = false;
  bool m_bResultStarted = false;
  bool m_bOverlayShown = false;
  bool m_bFinished = false;
  int m_nCountdown = 3;
  C_DXBitmap m_bmpBoard;
  C_DXBitmap m_bmpBlack;
  C_DXFlic m_flicSpeaker;
  C_DXFlic m_flicResult;
};

class CTestDlg : public CDXDialog {
 public:
  static constexpr int kAnswers = 4;
  CTestDlg();
  ~CTestDlg() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  int DoModal() override;
  // Draws and shows the next question.
  virtual void LoadQuestion();

  int GetAsked() const { return static_cast<int>(m_anAsked.size()); }
  const std::vector<int>& GetAskedIndexes() const { return m_anAsked; }
  int GetRight() const { return m_nRight; }
  bool IsAwaiting() const { return m_bAwaiting; }
  bool IsFinished() const { return m_bFinished; }
  int GetPassFlag() const { return m_bPass; }
  // The score the digit pictures show, read back from their files ("" for a hidden one).
  std::string GetScoreDigit(int i) const;
  RECT GetAnswerRect(int i) const { return m_aRow[i].rcHit; }
  C_DXButton& GetAnswerButton(int i) { return m_aRow[i].button; }
  C_DXStaticText& GetAnswerText(int i) { return m_aRow[i].text; }
  C_DXStaticText& GetQuestionText() { return m_txtQuestion; }
  C_DXStaticText& GetProgressText() { return m_txtProgress; }
  C_DXFlic& GetTick() { return m_flicTick; }
  C_DXFlic& GetCross() { return m_flicCross; }

 protected:
  struct AnswerRow {
    C_DXButton button;
    C_DXStaticText text;
    RECT rcHit{};
    POINT ptJudge{};
    int bRight = 0;
  };
  // What the school test changes.
  virtual int QuestionsToAsk() const { return 10; }
  virtual int RightToPass() const { return 6; }
  virtual int NameWidth() const { return 84; }
  virtual int TextLineSpace() const { return 2; }
  virtual std::string ProgressText(int number) const;
  // After the last answer's animation: the reward, the result scene and the end.
  virtual void OnAllAnswered();
  // The widgets of the layout; false when the bank cannot give the questions.
  bool BuildScreen(int id, C_BaseWnd* notify, int x, int y);
  // Judges answer i of the question awaiting its answer.
  void Judge(int i);
  void ShowScore();
  void HideAnswers();
  // Runs the result scene (0 passed, 1 failed) over the hidden exam.
  void RunResult(int result);

  POINT m_ptOrigin{80, 60};
  std::vector<int> m_anAsked;
  int m_nRight = 0;
  bool m_bAwaiting = false;
  bool m_bRightShown = false;
  bool m_bWrongShown = false;
  bool m_bFinished = false;
  int m_bPass = 0;
  AnswerRow m_aRow[kAnswers];
  C_DXStaticText m_txtQuestion;
  C_DXStaticText m_txtName;
  C_DXStaticText m_txtProgress;
  C_DXBitmap m_bmpFrame;
  C_DXBitmap m_bmpScore[3];  // hundreds (only for 100), tens, units
  C_DXFlic m_flicTick;
  C_DXFlic m_flicCross;
  CTestResult m_Result;
};

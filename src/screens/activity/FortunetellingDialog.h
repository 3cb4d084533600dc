// The older fortune-teller screen, CFortunetellingDialog: the fortune teller greets
// the player, asks one question of question bank B (the questions are not repeated
// until the bank is through, the same pool as the spirit screen's), shows the reply
// to the chosen answer and, on the release after it, changes intelligence, charm,
// stamina and reputation by the answer's first four pairs. Each change plays an up
// or down animation, after which its amount, in digit pictures, flies away; a
// closing text follows and the next press ends the run with 0. Money never changes
// here. There is no way out before the result.
//
// Construction draws the greeting and the question (rand() in that order) and lays
// the texts out. Create fails (0, with a run-log line) when bank B is empty, the
// question drawn has no answers or the background does not load; the opener then
// runs nothing. A question with more than 20 answers shows the first 20. The pictures load at
// once, none through the background loader.
#pragma once

#include <string>

#include "services/BitmapNumber.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "ui/UIDialog.h"

class CFortunetellingDialog : public CDXDialog {
 public:
  static constexpr int kRows = 20;
  static constexpr int kArmingTimer = 450;
  static constexpr int kStepTimer = 0;
  static constexpr int kScrollUp = 801;
  static constexpr int kScrollDown = 802;
  static constexpr int kLastStep = 36;
  // The attributes in the order they animate.
  enum { ATTR_INTELLIGENCE, ATTR_CHARM, ATTR_STAMINA, ATTR_REPUTATION, ATTR_COUNT };
  // The digit pictures.
  enum { DIGIT_HUNDREDS, DIGIT_TENS, DIGIT_UNITS };
  // The text area the question, the answers and their buttons are clipped to.
  static constexpr RECT kTextArea{359, 136, 756, 418};

  struct Change {
    int bChange = 0;
    int bGain = 0;
    int nAmount = 0;
  };
  struct Row {
    int bEnabled = 0;
    C_DXButton button;
    C_DXStaticText text;
    RECT rcHit{};
  };

  CFortunetellingDialog();
  ~CFortunetellingDialog() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;

  // The next bank-B question index from the player's pool (refilled with the whole
  // bank when empty); -1 for an empty bank.
  static int PickQuestion();
  // The digits an amount shows: hundreds (at most 9), tens, units.
  static void SplitDigits(int amount, int digits[3]);

  // State, for the opener and the tests.
  int GetQuestion() const { return m_nQuestion; }
  bool IsGreeting() const { return m_bGreeting != 0; }
  bool IsAnswered() const { return m_bAnswered != 0; }
  bool IsArmed() const { return m_bArmed != 0; }
  bool IsRunning() const { return m_bRunning != 0; }
  int GetRowCount() const { return m_nRows; }
  int GetChosen() const { return m_nChosen; }
  bool IsScrolling() const { return m_bScroll != 0; }
  int GetContentBottom() const { return m_nBottom; }
  int GetScrolledBottom() const { return m_nScrolledBottom; }
  const Change& GetChange(int attr) const { return m_aChange[attr]; }
  bool IsAnimating(int attr) const { return m_abAnimating[attr] != 0; }
  int GetCurrentAttribute() const { return m_nCurrent; }
  int GetStep() const { return m_nStep; }
  bool IsDigitShown(int digit) const { return m_abDigit[digit] != 0; }
  Row& GetRow(int i) { return m_aRow[i]; }
  C_DXStaticText& GetGreetingText() { return m_txtGreeting; }
  C_DXStaticText& GetQuestionText() { return m_txtQuestion; }
  C_DXStaticText& GetSecondText() { return m_txtSecond; }
  C_DXBitmap& GetDigitPicture(int digit) { return m_bmpDigit[digit]; }
  C_DXFlic& GetAttributeAnimation() { return m_flicAttribute; }
  C_DXButton& GetArrow(int id) { return id == kScrollUp ? m_btnUp : m_btnDown; }
  // Numbers: ATTR_* for the four attributes, ATTR_COUNT for money.
  CBitmapNumber& GetNumber(int attr) { return m_numValue[attr]; }

 private:
  void LayOut();
  void Choose(int row);
  void Apply();
  // Starts the animation of the first attribute from `from` on with a change; false
  // when none is left.
  bool StartNextAnimation(int from);
  void StartAnimation(int attr);
  void Step();
  void MoveContent(int dy);
  void ShowRows(bool bShow);
  void ShowNumber(int attr);
  bool AnimationPlaying() const;

  int m_nQuestion = -1;
  int m_bGreeting = 1;
  int m_bAnswered = 0;
  int m_bArmed = 0;
  int m_bRunning = 0;
  Row m_aRow[kRows];
  int m_nRows = 0;
  int m_nChosen = -1;
  int m_bScroll = 0;
  int m_nBottom = 0;
  int m_nScrolledBottom = 0;
  Change m_aChange[ATTR_COUNT];
  int m_abAnimating[ATTR_COUNT] = {};
  int m_nCurrent = -1;
  int m_nAnimated = 0;  // attributes whose animation has started in this run
  int m_nStep = 0;
  int m_abDigit[3] = {};
  std::string m_strGreeting;

  C_DXBitmap m_bmpTeller;
  C_DXFlic m_flicLight;
  C_DXButton m_btnUp, m_btnDown;
  CBitmapNumber m_numValue[ATTR_COUNT + 1];
  C_DXStaticText m_txtGreeting;
  C_DXStaticText m_txtQuestion;
  C_DXStaticText m_txtSecond;
  C_DXBitmap m_bmpDigit[3];
  C_DXFlic m_flicAttribute;
  C_DXTimer m_tmArming;
  C_DXTimer m_tmStep;
};

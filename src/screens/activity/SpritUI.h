// C_Sprit_UI, the fortune teller of the board's fortune-teller square: a greeting,
// then one question of question bank B with up to 20 answers; the chosen answer's
// reply replaces the question, and the next release plays that answer's attribute
// changes one after another (intelligence, charm, reputation, stamina, money: the
// raise when it is not 0, else the lower), each applied as its animation shows its
// number (message 1000). The screen then ends with 0; there is no other way out.
// Questions are not repeated until the player has been asked every one.
//
// Use: construct (greeting and question drawn), Create(0, board, 0, 0) (0 when
// there is no question to ask: the opener then runs nothing), DoModal, destroy.
#pragma once

#include <memory>
#include <string>

#include "services/BitmapNumber.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class C_PlayPropertyAnimation;

class C_Sprit_UI : public CDXDialog {
 public:
  enum { ID_SCROLL_UP = 801, ID_SCROLL_DOWN = 802 };
  static constexpr UINT MSG_PROPERTY_SHOWN = 1000;
  static constexpr int kMaxAnswers = 20;
  static constexpr RECT kTextArea{326, 203, 696, 443};
  static constexpr COLORREF kTextColour = 0x01DEFF;
  static constexpr COLORREF kAnswerColour = 0x00B3FD;

  // Draws the greeting and the question (in that rand() order) and counts the visit.
  C_Sprit_UI();
  ~C_Sprit_UI() override;

  // 0 (nothing built) when the question drawn is not one of bank B or has no answer.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Message 1000 of the animation queue applies one change.
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // The next bank-B question not asked yet (a new round of every question once all
  // were asked), taken out of the player's pool; -1 for an empty bank. Pool entries
  // the bank does not have (a save of another bank) are dropped first.
  static int PickQuestion();
  // Adds (up) or takes away the amount: kind 1 reputation, 2 charm, 4 intelligence,
  // 8 stamina, 16 money; another kind changes nothing. The number shows the result.
  void ApplyChange(unsigned kind, int amount, int up);

  // What the screen shows and holds, for the tests.
  int GetQuestion() const { return m_nQuestion; }
  UINT GetGreetingString() const { return m_nGreetingString; }
  bool IsGreeting() const { return m_bGreeting; }
  bool IsScroll() const { return m_bScroll; }
  int GetAnswerCount() const { return m_nAnswers; }
  int GetChosen() const { return m_nChosen; }
  bool IsAnswered() const { return m_bAnswered; }
  bool IsResultArmed() const { return m_bResultArmed; }
  int GetBottom() const { return m_nBottom; }
  int GetScrolledBottom() const { return m_nScrolledBottom; }
  bool IsAnswerEnabled(int i) const { return m_aRow[i].bEnabled != 0; }
  const RECT& GetAnswerRect(int i) const { return m_aRow[i].rcHit; }
  C_DXButton& GetOptionButton(int i) { return m_aRow[i].button; }
  C_DXStaticText& GetAnswerText(int i) { return m_aRow[i].text; }
  C_DXStaticText& GetGreetingText() { return m_txtGreeting; }
  C_DXStaticText& GetQuestionText() { return m_txtQuestion; }
  C_DXStaticText& GetSecondText() { return m_txtSecond; }
  C_DXButton& GetArrow(int id) { return id == ID_SCROLL_UP ? m_btnUp : m_btnDown; }
  CBitmapNumber& GetMoneyNumber() { return m_numMoney; }
  C_DXSoundBuffer& GetHoverSound() { return m_sndHover; }
  C_DXSoundBuffer& GetClickSound() { return m_sndClick; }

 private:
  struct AnswerRow {
    int bEnabled = 0;
    bool bHover = false;
    C_DXStaticText text;
    C_DXButton button;
    RECT rcHit{};
  };

  void LayOut();
  void ShowQuestion();
  void Choose(int i);
  void RunResult();
  void Scroll(int dy);
  int HitAnswer(const POINT& p) const;
  void RefreshNumbers();

  int m_nQuestion = -1;
  UINT m_nGreetingString = 0;
  bool m_bGreeting = true;
  int m_nAnswers = 0;
  int m_nChosen = -1;
  bool m_bAnswered = false;
  bool m_bResultArmed = false;
  bool m_bScroll = false;
  int m_nBottom = 0;
  int m_nScrolledBottom = 0;
  AnswerRow m_aRow[kMaxAnswers];
  C_DXStaticText m_txtGreeting, m_txtQuestion, m_txtSecond;
  C_DXBitmap m_bmpTeller;
  C_DXTGA m_tgaFrame;
  C_DXButton m_btnUp, m_btnDown;
  CBitmapNumber m_numReputation, m_numStamina, m_numIntelligence, m_numCharm, m_numMoney;
  std::unique_ptr<C_PlayPropertyAnimation> m_pAnimation;
  C_DXSoundBuffer m_sndHover, m_sndClick;
};

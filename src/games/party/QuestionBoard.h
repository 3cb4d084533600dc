// CQuestionBoard: the quiz's board. Shows one question of question bank A with its
// four numbered answers, greys wrong answers in advance by the board's level and
// as they are tried, lights the answer under the mouse, and places the markers of
// who answered what. It keeps no score.
#pragma once

#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"

class CQuesAData;

class CQuestionBoard : public C_DXDialog {
 public:
  enum { MARK_PLAYER_RIGHT, MARK_PLAYER_WRONG, MARK_COMPUTER_RIGHT, MARK_COMPUTER_WRONG, MARK_COUNT };

  CQuestionBoard() = default;
  ~CQuestionBoard() override = default;
  using C_DXDialog::Create;

  // The texts and markers stand at fixed screen positions whatever x and y are;
  // level: wrong answers greyed in advance (0 to 3). Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, int level);
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;

  void ShowQuestion(const CQuesAData& record);
  // Shows the record of question bank A at a random index; nothing for an empty bank.
  void ShowRandomQuestion();
  bool IsGreyed(int answer) const;
  bool IsTried(int answer) const;
  // Marks the player's answer; true when it is the right one.
  bool PlayerChoose(int answer);
  void MarkComputerRight();
  // A random answer that is neither right nor tried, marked as the computer's.
  void MarkComputerWrong();
  void MarkTried(int answer);
  // The first answer (0..3) whose text holds the point.
  bool AnswerAt(POINT pt, int* answer) const;
  int GetRightAnswer() const { return m_nRight; }
  int GetLevel() const { return m_nLevel; }

  C_DXStaticText& GetQuestionText() { return m_Question; }
  C_DXStaticText& GetAnswerText(int k) { return m_aAnswer[k]; }
  C_DXBitmap& GetMarker(int mark) { return m_aMarker[mark]; }
  const std::vector<int>& GetGreyed() const { return m_aGreyed; }
  const std::vector<int>& GetTried() const { return m_aTried; }

 private:
  void PlaceMarker(int mark, int answer);

  C_DXStaticText m_Question;
  C_DXStaticText m_aAnswer[4];
  C_DXBitmap m_aMarker[MARK_COUNT];
  int m_nRight = 0;
  int m_nLevel = 0;
  std::vector<int> m_aGreyed;
  std::vector<int> m_aTried;
};

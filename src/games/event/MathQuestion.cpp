/*
 * Asks one random question and checks the answer given by button. Create draws the question, loads
 * its picture and keeps its answer in m_nAnswer; OnCommand passes that answer and the button's id
 * to IsRightButton and sets m_nState to 10 for right or 20 for wrong. Update shows the outcome for
 * that state, and a mouse release then closes the game.
 */
#include "games/event/MathQuestion.h"

#include <string>

#include "data/LanguageText.h"
#include "platform/Rand.h"

namespace {

const std::string kMathFolder = "UIData\\zoq\\mathquestion\\";

// In the order of the pictures 1.tgl to 9.tgl: a picture that changes or moves needs its entry
// here changed with it.
constexpr int kMathAnswers[CMathQuestion::kQuestions] = {12, 11, 18, 11, 11, 16, 13, 14, 16};
constexpr POINT kMathButtonAt[CMathQuestion::kAnswers] = {{487, 202}, {619, 202}, {487, 246},
                                                          {619, 246}, {487, 290}, {619, 290}};
constexpr COLORREF kMathTextColour = 0x000189FF;
constexpr int kMathOpenEnded = 16;  // the last button answers this or more

enum : UINT { MATH_TEXT_OPENING = 868, MATH_TEXT_QUESTION = 869, MATH_TEXT_RIGHT = 870, MATH_TEXT_WRONG = 871 };

}  // namespace

CMathQuestion::~CMathQuestion() = default;

int CMathQuestion::AnswerOf(int question) {
  // An unknown question gives 0, which no button matches: buttons 1 to 5 stand for 11 to 15 and
  // the last for 16 or more.
  return question >= 1 && question <= kQuestions ? kMathAnswers[question - 1] : 0;
}

bool CMathQuestion::IsRightButton(int answer, int button) {
  // The open-ended button is tested first because it has no single value. An answer of 18 makes
  // only button 6 right; an answer of 14 makes only button 4 right, as 10 + 4 = 14.
  if (button == kAnswers) return answer >= kMathOpenEnded;
  return button >= 1 && button < kAnswers && answer == 10 + button;
}

BOOL CMathQuestion::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  // 1 to 9, the number used in the picture's name and by AnswerOf.
  m_nQuestion = plat::rand() % kQuestions + 1;
  m_Question.Load((kMathFolder + std::to_string(m_nQuestion) + ".tgl").c_str(), FALSE);
  m_Question.MoveTo(104, 92, FALSE);
  m_nAnswer = AnswerOf(m_nQuestion);
  m_Frame.Load((kMathFolder + "kuang.tgl").c_str(), FALSE);
  m_Frame.MoveTo(485, 92, FALSE);
  for (int b = 0; b < kAnswers; ++b)
    CreateButton(m_aAnswer[b], b + 1, kMathButtonAt[b].x, kMathButtonAt[b].y,
                 (kMathFolder + std::to_string(b + 1) + ".bmp").c_str());
  CreateLabel(MATH_TEXT_OPENING, 36);
  m_Text.Create(LoadResString(MATH_TEXT_QUESTION).c_str(), 210, 90, 0, 0, 0, nullptr);
  m_Text.MoveTo(487, 94, TRUE);
  m_Text.SetTextColor(kMathTextColour);
  m_Text.SetFont("Arial", 700, 20, 0);
  m_Text.SetShadow(TRUE);
  m_nState = 1;
  return 1;
}

void CMathQuestion::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  if (m_nState == 10) ShowOutcome(MATH_TEXT_RIGHT, "shuxue01");
  else if (m_nState == 20) ShowOutcome(MATH_TEXT_WRONG, "shuxue02");
}

// Repeated every frame until the closing click.
void CMathQuestion::ShowOutcome(UINT text, const char* result) {
  SetLabel(text);
  SetResult(result);
  ShowPush(TRUE);
}

void CMathQuestion::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& answer : m_aAnswer) answer.ProcessMouse();
}

int CMathQuestion::Draw() {
  if (!DrawStage()) return 0;
  m_Question.Draw();
  m_Frame.Draw();
  for (C_DXButton& answer : m_aAnswer) answer.Draw();
  m_Label.Draw();
  m_Text.Draw();
  return 0;
}

void CMathQuestion::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  // Both outcomes lie at 10 or above; in state 1 a release leaves the question open.
  if (m_nState >= 10) EndGame();
}

void CMathQuestion::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  // Other ids leave the state alone, so only the answer buttons can decide the game.
  if (id < 1 || id > kAnswers) return;
  m_nState = IsRightButton(m_nAnswer, id) ? 10 : 20;
}

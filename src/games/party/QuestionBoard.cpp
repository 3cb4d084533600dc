/*
 * Lays out the quiz's question, answers and markers once and reuses them for each question.
 * Showing a question clears what the last one left and records which answer is right; the marking
 * methods work from that index and add wrong tries to a list the caller can ask about. Texts and
 * lists share the answer index 0 to 3, so a question has to be shown before anything is marked.
 */
#include "games/party/QuestionBoard.h"

#include <algorithm>
#include <cstdio>

#include "data/QuestionBank.h"
#include "engine/DirtyRect.h"
#include "platform/Rand.h"

namespace {

constexpr COLORREF kBoardWhite = RGB(255, 255, 255);
constexpr COLORREF kBoardGrey = RGB(128, 128, 128);
constexpr int kBoardAnswerTop[4] = {238, 276, 314, 352};
const char* const kBoardMarkers[CQuestionBoard::MARK_COUNT] = {
    "data\\fngame\\wenda\\other\\1pwin.bmp",
    "data\\fngame\\wenda\\other\\1plose.bmp",
    "data\\fngame\\wenda\\other\\comwin.bmp",
    "data\\fngame\\wenda\\other\\comlose.bmp",
};

bool Holds(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

BOOL CQuestionBoard::Create(int id, C_BaseWnd* notify, int x, int y, int level) {
  m_nLevel = level;
  C_DXDialog::Create(id, notify, x, y);
  m_Question.Create("", 426, 90, 185, 126, 0, this);
  m_Question.SetAlign(0);
  AddChild(&m_Question, FALSE);
  for (int k = 0; k < 4; ++k) {
    m_aAnswer[k].Create("", 427, 36, 185, kBoardAnswerTop[k], 0, this);
    m_aAnswer[k].SetAlign(0);
    AddChild(&m_aAnswer[k], FALSE);
  }
  for (int m = 0; m < MARK_COUNT; ++m) {
    m_aMarker[m].CreateKeyed(kBoardMarkers[m], 0, 0);
    m_aMarker[m].Show(FALSE);
    AddChild(&m_aMarker[m], FALSE);
  }
  return 1;
}

// Wrong answers are greyed from the top down until the level is used up, and the right one is
// passed over. At level 2 with the right answer at index 1, indexes 0 and 2 turn grey and 3 stays
// white; level 3 leaves only the right answer white.
void CQuestionBoard::ShowQuestion(const CQuesAData& record) {
  for (C_DXBitmap& marker : m_aMarker) marker.Show(FALSE);
  m_aGreyed.clear();
  m_aTried.clear();
  m_Question.SetText(record.m_strQuestion.c_str());
  for (int k = 0; k < 4; ++k) {
    char line[1024];
    std::snprintf(line, sizeof line, "%d.  %s", k + 1, record.m_aAnswer[k].m_strText.c_str());
    m_aAnswer[k].SetText(line);
    m_aAnswer[k].SetTextColor(kBoardWhite);
    if (record.m_aAnswer[k].m_bRight) {
      m_nRight = k;
    } else if (static_cast<int>(m_aGreyed.size()) < m_nLevel) {
      m_aGreyed.push_back(k);
      m_aAnswer[k].SetTextColor(kBoardGrey);
    }
  }
}

void CQuestionBoard::ShowRandomQuestion() {
  if (g_apQuesAData.empty()) return;
  ShowQuestion(*g_apQuesAData[static_cast<std::size_t>(plat::rand()) % g_apQuesAData.size()]);
}

bool CQuestionBoard::IsGreyed(int answer) const { return Holds(m_aGreyed, answer); }
bool CQuestionBoard::IsTried(int answer) const { return Holds(m_aTried, answer); }

void CQuestionBoard::PlaceMarker(int mark, int answer) {
  const C_DXStaticText& text = m_aAnswer[answer];
  m_aMarker[mark].MoveTo(text.GetX() - 30, text.GetY() - 18, TRUE);
  m_aMarker[mark].Show(TRUE);
}

void CQuestionBoard::MarkTried(int answer) {
  if (answer < 0 || answer > 3) return;
  m_aTried.push_back(answer);
  m_aAnswer[answer].SetTextColor(kBoardGrey);
}

// Does not ask whether the answer is greyed or already tried; the caller has to check that first.
// False means wrong or out of range, and only a wrong answer is recorded.
bool CQuestionBoard::PlayerChoose(int answer) {
  if (answer < 0 || answer > 3) return false;
  if (answer == m_nRight) {
    PlaceMarker(MARK_PLAYER_RIGHT, answer);
    return true;
  }
  m_aTried.push_back(answer);
  PlaceMarker(MARK_PLAYER_WRONG, answer);
  m_aAnswer[answer].SetTextColor(kBoardGrey);
  return false;
}

void CQuestionBoard::MarkComputerRight() { PlaceMarker(MARK_COMPUTER_RIGHT, m_nRight); }

// Only the right and the tried answers are left out, so an answer greyed in advance can still be
// the computer's pick.
void CQuestionBoard::MarkComputerWrong() {
  std::vector<int> rest;
  for (int k = 0; k < 4; ++k)
    if (k != m_nRight && !IsTried(k)) rest.push_back(k);
  // Each contestant tries at most one wrong answer per question, so two of the
  // three wrong answers at least are left.
  if (rest.empty()) return;
  const int answer = rest[static_cast<std::size_t>(plat::rand()) % rest.size()];
  m_aTried.push_back(answer);
  PlaceMarker(MARK_COMPUTER_WRONG, answer);
  m_aAnswer[answer].SetTextColor(kBoardGrey);
}

// The left and top edges count as inside, the right and bottom ones do not; on a miss *answer
// keeps its value.
bool CQuestionBoard::AnswerAt(POINT pt, int* answer) const {
  for (int k = 0; k < 4; ++k) {
    RECT rc;
    m_aAnswer[k].GetBounds(&rc);
    if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) {
      if (answer) *answer = k;
      return true;
    }
  }
  return false;
}

void CQuestionBoard::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  C_DXDialog::OnMouseMove(pFlags, pPoint);
  for (int k = 0; k < 4; ++k) {
    RECT rc;
    m_aAnswer[k].GetBounds(&rc);
    const bool inside = pPoint->x >= rc.left && pPoint->x < rc.right && pPoint->y >= rc.top && pPoint->y < rc.bottom;
    m_aAnswer[k].SetTransparent(inside ? FALSE : TRUE);
    // Every answer is marked for redrawing on each move, so the one the mouse has just left loses
    // its light too.
    AddDirtyRect(&rc);
  }
}

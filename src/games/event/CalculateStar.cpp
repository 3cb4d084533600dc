/*
 * Runs one round of a counting game as a small state machine in m_nState. Create scatters a random
 * number of stars and sets state 1; an answer button reaches OnCommand, which compares its id with
 * m_nStars and sets 10 for right or 20 for wrong. Update then shows the outcome for that state,
 * and a mouse release in either state closes the game.
 */
#include "games/event/CalculateStar.h"

#include <string>

#include "platform/Rand.h"

namespace {

const std::string kStarFolder = "UIData\\zoq\\calcullatestar\\";
// The buttons' folder is spelled with a lower-case d.
const std::string kStarButtonFolder = "UIdata\\zoq\\calcullatestar\\";

constexpr int kStarAnswerX[CCalculateStar::kAnswers] = {102, 235, 366, 495, 620};

enum : UINT { STAR_TEXT_OPENING = 858, STAR_TEXT_RIGHT = 859, STAR_TEXT_WRONG = 860 };

}  // namespace

CCalculateStar::~CCalculateStar() = default;

BOOL CCalculateStar::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  m_Sky.Load((kStarFolder + "sky.tgl").c_str(), FALSE);
  m_Sky.MoveTo(88, 68, FALSE);
  // The remainder is 0 to 4, so there are 19 to 23 stars. The top value fills m_aStar exactly, so
  // kMaxStars has to grow with kFewest or kAnswers.
  m_nStars = plat::rand() % kAnswers + kFewest;
  for (int i = 0; i < m_nStars; ++i) {
    const bool bBig = plat::rand() % 6 == 0;
    PlaceStar(m_aStar[i], bBig);
  }
  for (int b = 0; b < kAnswers; ++b)
    CreateButton(m_aAnswer[b], b + 1, kStarAnswerX[b], 318, (kStarButtonFolder + std::to_string(b + 1) + ".bmp").c_str());
  CreateLabel(STAR_TEXT_OPENING, 24);
  m_nState = 1;
  return 1;
}

void CCalculateStar::PlaceStar(C_DXTGA& star, bool bBig) {
  star.Load((kStarFolder + (bBig ? "bstar.tgl" : "lstar.tgl")).c_str(), FALSE);
  // The draws run in the order r1 to r5, so swapping them changes the sky that a given random
  // sequence produces.
  const int r1 = plat::rand() % 5, r2 = plat::rand() % 29, r3 = plat::rand() % 6, r4 = plat::rand() % 5,
            r5 = plat::rand() % 10;
  // A coarse grid step plus a small shift: x runs from 90 to 3 * 4 + 20 * 28 + 90 = 662, y from 70
  // to 3 * 4 + 30 * 5 + 70 = 232.
  star.MoveTo(3 * r1 + 20 * r2 + 90, 3 * r4 + 30 * r3 + 70, FALSE);
  star.SetFrameDelay(static_cast<unsigned>(10 * r5 + 300));
  star.SetPlayFlags(IMAGELIST_LOOP);
  star.Play();
}

void CCalculateStar::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  for (int i = 0; i < m_nStars; ++i) m_aStar[i].Update(pElapsedMs);
  if (m_nState == 10) ShowOutcome(STAR_TEXT_RIGHT, "shuxing01");
  else if (m_nState == 20) ShowOutcome(STAR_TEXT_WRONG, "shuxing02");
}

// Repeated every frame until the closing click.
void CCalculateStar::ShowOutcome(UINT text, const char* result) {
  SetLabel(text);
  SetResult(result);
  ShowPush(TRUE);
}

void CCalculateStar::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& answer : m_aAnswer) answer.ProcessMouse();
}

int CCalculateStar::Draw() {
  if (!DrawStage()) return 0;
  m_Sky.Draw();
  for (int i = 0; i < m_nStars; ++i) m_aStar[i].Draw();
  for (C_DXButton& answer : m_aAnswer) answer.Draw();
  m_Label.Draw();
  return 0;
}

void CCalculateStar::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState >= 10) EndGame();
}

// Button b answers 18 + b.
void CCalculateStar::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id < 1 || id > kAnswers) return;
  // With 21 stars only button 3 is right: 19 - 1 + 3 = 21.
  m_nState = m_nStars == kFewest - 1 + id ? 10 : 20;
}

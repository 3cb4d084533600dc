/*
 * Plays a memory game of pairs as a state machine in m_nState, driven by a one-second timer, by
 * Update and by clicks. The timer counts down the viewing time in state 1 and the playing time in
 * state 40; in between, Update loads the backs (10) and shuffles them (30). In 40 a click goes to
 * Turn, which compares the picks and leads to 50 (won) or 60 (lost); in 70 it ends the game.
 * m_anPair and m_anBack are both indexed by position, and swapping keeps every pair number present
 * twice.
 */
#include "games/event/PictureMate.h"

#include <string>
#include <utility>

#include "platform/Rand.h"

namespace {

const std::string kPictureMateFolder = "UIData\\zoq\\picturemate\\";

std::string Picture(int pair) { return kPictureMateFolder + std::to_string(pair) + ".bmp"; }
std::string Back(int number) { return kPictureMateFolder + "n" + std::to_string(number) + ".bmp"; }

constexpr int kColumnX[4] = {152, 263, 374, 485};
constexpr COLORREF kCountdownColour = 0x000101FF;
constexpr int kPairs = CPictureMate::kCards / 2;
constexpr int kPlaySeconds = 16;

enum : UINT { PICTUREMATE_TEXT_OPENING = 854, TEXT_FIND = 855, PICTUREMATE_TEXT_WON = 856, PICTUREMATE_TEXT_LOST = 857 };

}  // namespace

CPictureMate::~CPictureMate() = default;

// Positions run row by row: p 5 is column 1 of the lower row, at 263, 220.
POINT CPictureMate::CardPlace(int p) { return POINT{kColumnX[p % 4], p < 4 ? 77 : 220}; }

BOOL CPictureMate::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  for (int p = 0; p < kCards; ++p) {
    // Gives 1, 1, 2, 2 and so on to 4, 4; no card gets 0, so m_nFirstPick can use 0 for no open
    // pick.
    m_anPair[p] = p / 2 + 1;
    m_anBack[p] = p + 1;
  }
  // The backs stay in order here, as state 10 loads back p + 1 at position p without consulting
  // m_anBack.
  for (int i = 0; i < 3; ++i) ShuffleSwap(false);
  for (int p = 0; p < kCards; ++p) {
    const POINT at = CardPlace(p);
    m_aCard[p].Create(Picture(m_anPair[p]).c_str(), at.x, at.y, FALSE);
  }
  m_Board.Create((kPictureMateFolder + "kuang.bmp").c_str(), 129, 62, FALSE);
  m_SecondTimer.Create(TIMER_SECOND, this, 1000, TRUE);
  CreateLabel(PICTUREMATE_TEXT_OPENING, 36);
  m_Countdown.Create("5", 100, 50, 0, 0, 0, nullptr);
  m_Countdown.MoveTo(620, 220, TRUE);
  m_Countdown.SetTextColor(kCountdownColour);
  m_Countdown.SetFont("Arial", 700, 50, 0);
  m_nState = 1;
  m_nSeconds = 5;
  return 1;
}

void CPictureMate::ShuffleSwap(bool bWithBacks) {
  int i = 0, j = 0;
  // Draws again while both positions are equal, as such a swap would change nothing.
  while (i == j) {
    i = plat::rand() % kCards;
    j = plat::rand() % kCards;
  }
  std::swap(m_anPair[i], m_anPair[j]);
  if (bWithBacks) std::swap(m_anBack[i], m_anBack[j]);
}

void CPictureMate::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  m_SecondTimer.Update(pElapsedMs);
  switch (m_nState) {
    case 10:
      for (int p = 0; p < kCards; ++p) m_aCard[p].LoadFile(Back(p + 1).c_str(), FALSE);
      m_nState = 20;
      break;
    case 30:
      // Each back keeps its picture as it moves, so the player can follow them.
      for (int i = 0; i < 4; ++i) ShuffleSwap(true);
      // Had only positions 0 and 5 been exchanged, position 0 would now show back 6 and position 5
      // back 1.
      for (int p = 0; p < kCards; ++p) m_aCard[p].LoadFile(Back(m_anBack[p]).c_str(), FALSE);
      SetLabel(TEXT_FIND);
      m_nSeconds = kPlaySeconds;
      m_nState = 40;
      break;
    case 50: ShowOutcome(PICTUREMATE_TEXT_WON, "peidui01"); break;
    case 60: ShowOutcome(PICTUREMATE_TEXT_LOST, "peidui02"); break;
    default: break;
  }
}

void CPictureMate::ShowOutcome(UINT text, const char* result) {
  SetLabel(text);
  SetResult(result);
  ShowPush(TRUE);
  // Leaving 50 or 60 makes this run once; 70 then waits for the click.
  m_nState = 70;
}

void CPictureMate::CountDown(int stateAtZero) {
  --m_nSeconds;
  m_Countdown.SetText(std::to_string(m_nSeconds).c_str());
  if (m_nSeconds < 1) m_nState = stateAtZero;
}

void CPictureMate::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  if (*pTimerID != TIMER_SECOND) return;
  if (m_nState == 1) CountDown(10);
  else if (m_nState == 20) m_nState = 30;
  else if (m_nState == 40) CountDown(60);
}

// A card turned once stays turned: picking it again, or the first card twice,
// neither counts as a pick.
void CPictureMate::Turn(int p) {
  if (m_abTurned[p] || m_anPair[p] == 0) return;
  m_abTurned[p] = 1;
  m_aCard[p].LoadFile(Picture(m_anPair[p]).c_str(), FALSE);
  if (m_nFirstPick == 0) {
    m_nFirstPick = m_anPair[p];
    return;
  }
  m_nSecondPick = m_anPair[p];
  if (m_nSecondPick != m_nFirstPick) {
    m_nState = 60;
    return;
  }
  // Clearing the first pick lets the next card turned open a new pair.
  m_nFirstPick = m_nSecondPick = 0;
  if (++m_nPairs == kPairs) m_nState = 50;
}

int CPictureMate::Draw() {
  if (!DrawStage()) return 0;
  m_Board.Draw();
  m_Label.Draw();
  m_Countdown.Draw();
  for (C_DXBitmap& card : m_aCard) card.Draw();
  return 0;
}

void CPictureMate::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 40) {
    const POINT pt = EventGameMousePoint();
    for (int p = 0; p < kCards; ++p) {
      RECT card;
      m_aCard[p].GetBounds(&card);
      if (PtInRect(&card, pt)) Turn(p);
    }
  } else if (m_nState == 70) {
    EndGame();
  }
}

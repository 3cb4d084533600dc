/*
 * Runs one rock-paper-scissors duel inside a modal popup. Create lays out the board, marks and
 * three buttons, and OnActivate shows the rules. Each button click reaches OnCommand, then Throw,
 * which draws the computer's choice and records a win or loss unless both chose alike. Once the
 * result is certain, m_bFinished lets the next click end the dialog with the number of wins. Draw
 * rebuilds the whole picture from the recorded throws and the last two choices.
 */
#include "battle/screen/FightDumo.h"

#include <algorithm>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "engine/DirtyRect.h"
#include "platform/Rand.h"

namespace {

constexpr POINT kAt{156, 99};
constexpr const char* kBoard = "Data\\trw\\Fight\\du\\back_board.tgl";
constexpr const char* kWinMark = "Data\\trw\\Fight\\du\\mark_win.tgl";
constexpr const char* kLostMark = "Data\\trw\\Fight\\du\\mark_lost.tgl";
struct ButtonRow {
  const char* picture;
  POINT at;
  const char* hand;
};
// The rows must stay in the order of the CHOICE_ values: the index is at once the button's id, the
// choice it sends and the place of its hand picture.
constexpr ButtonRow kButtons[CFight_Dumo::kThrows] = {
    {"Data\\trw\\Fight\\du\\bottem_bao.tgl", {387, 329}, "Data\\trw\\Fight\\du\\bao.tgl"},
    {"Data\\trw\\Fight\\du\\bottem_chui.tgl", {470, 329}, "Data\\trw\\Fight\\du\\chui.tgl"},
    {"Data\\trw\\Fight\\du\\bottem_jian.tgl", {551, 329}, "Data\\trw\\Fight\\du\\jian.tgl"},
};
// The marks of throw i stand 80 pixels apart, the player's on the right.
constexpr POINT kPlayerMark{666, 137};
constexpr POINT kComputerMark{70, 137};
constexpr int kMarkStep = 80;
constexpr POINT kPlayerHand{417, 100};
constexpr POINT kComputerHand{181, 100};
constexpr UINT kFirstRulesText = 1046;

void DrawAt(C_DXTGA& anim, int x, int y) {
  anim.MoveTo(x, y, FALSE);
  anim.Draw();
}

}  // namespace

CFight_Dumo::CFight_Dumo() = default;
CFight_Dumo::~CFight_Dumo() = default;

// The wins needed are stored as the window id, so OnActivate and Throw read them back from m_nID.
BOOL CFight_Dumo::Create(int winsNeeded, C_BaseWnd* notify, int, int) {
  auto* board = new C_DXTGA;
  board->C_BaseWnd::Create(0, this, kAt.x, kAt.y);
  board->Load(kBoard, FALSE);
  AddChild(board, TRUE);
  C_BaseWnd::Create(winsNeeded, notify, kAt.x, kAt.y);
  // The popup takes the board's size, so the board picture has to be loaded before this.
  const SIZE size = board->GetSize();
  SetSize(size.cx, size.cy);
  m_tgaWinMark.Load(kWinMark, FALSE);
  m_tgaLostMark.Load(kLostMark, FALSE);
  for (int i = 0; i < kThrows; ++i) {
    m_aHand[i].Load(kButtons[i].hand, FALSE);
    m_aButton[i].CreateButton(i, this, kButtons[i].at.x, kButtons[i].at.y, kButtons[i].picture, FALSE);
    AddChild(&m_aButton[i], FALSE);
  }
  return 1;
}

void CFight_Dumo::OnActivate() {
  // Wins needed outside 0 to 3 still name one of the four rules texts.
  const int wins = std::clamp(m_nID, 0, kThrows);
  // Two wins needed give text 1049 - 2 = 1047.
  ShowMessage(LoadResString(std::max(kRulesText - static_cast<UINT>(wins), kFirstRulesText)), 0);
  m_bFinished = 0;
}

void CFight_Dumo::Update(int*) {}

int CFight_Dumo::GetWins() const {
  int wins = 0;
  for (int i = 0; i < m_nThrows; ++i) wins += m_abWon[i];
  return wins;
}

// The low word carries the id of the pressed button; ids that are no choice are ignored.
void CFight_Dumo::OnCommand(WPARAM* pW, LPARAM*) {
  if (!pW) return;
  const int choice = LOWORD(static_cast<DWORD>(*pW));
  if (choice < CHOICE_PAPER || choice > CHOICE_SCISSORS) return;
  Throw(choice);
}

// Paper beats rock, rock beats scissors, scissors beat paper: the player wins when
// the computer's choice is the next one (or two before).
void CFight_Dumo::Throw(int choice) {
  // m_abWon holds three results, so a further throw must not be recorded.
  if (m_nThrows >= kThrows) return;
  m_nPlayerChoice = choice;
  m_nComputerChoice = plat::rand() % 3;
  AddDirtyRect(nullptr);
  // A tie leaves m_nThrows as it is and the player throws again; both choices are already stored,
  // so Draw still shows the two hands.
  if (m_nComputerChoice == choice) return;
  // Scissors (2) against paper (0) win by the second test, 0 == 2 - 2; paper against scissors
  // meets neither test and loses.
  const bool won = m_nComputerChoice == choice + 1 || m_nComputerChoice == choice - 2;
  m_abWon[m_nThrows++] = won ? 1 : 0;
  const int wins = GetWins();
  if (wins >= m_nID) {
    ShowMessage(LoadResString(kWonText), 0);
    m_bFinished = 1;
  } else if (m_nThrows - wins > kThrows - m_nID) {
    // The duel is lost once the losses exceed those the player can afford: with 2 wins needed, the
    // second loss makes 2 > 3 - 2.
    ShowMessage(LoadResString(kLostText), 0);
    m_bFinished = 1;
  }
}

void CFight_Dumo::OnLButtonUp(UINT*, POINT*) {
  if (m_bFinished) EndDialog(GetWins());
}

int CFight_Dumo::Draw() {
  C_DXDialog::Draw();
  for (int i = 0; i < m_nThrows; ++i) {
    const int y = kPlayerMark.y + kMarkStep * i;
    DrawAt(m_abWon[i] ? m_tgaWinMark : m_tgaLostMark, kPlayerMark.x, y);
    // The computer's mark is the reverse of the player's, as only decided throws are recorded.
    DrawAt(m_abWon[i] ? m_tgaLostMark : m_tgaWinMark, kComputerMark.x, y);
  }
  // Throw sets both choices together, so testing the player's also covers the computer's index.
  if (m_nPlayerChoice >= 0) {
    DrawAt(m_aHand[m_nPlayerChoice], kPlayerHand.x, kPlayerHand.y);
    DrawAt(m_aHand[m_nComputerChoice], kComputerHand.x, kComputerHand.y);
  }
  return 0;
}

/*
 * Runs the quiz as a chain of callbacks: the host arrives and speaks, the end of his introduction
 * starts the first round, and each answer that settles a round calls NextRound. The player answers
 * by key or click, the computer when its answer timer stops. NextRound either opens the next
 * question or, with a winner, brings the host back, whose last words lead to the prize and the
 * end. Pauses are nested modal runs, so Update goes on being called inside them and moves the
 * host, the timers and the sounds.
 */
#include "games/party/WenDaGameDialog.h"

#include <algorithm>

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/QuestionBank.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "event/PictureDialogs.h"
#include "games/party/PartyChance.h"
#include "games/party/PartyReward.h"
#include "games/party/WenDaDialogs.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"

namespace {

// Draws of a question that may fail before the quiz gives up.
constexpr int kWenDaMaxDraws = 1000;
// 632 has to stay last: the host view takes that number as the end of the introduction, which
// starts the game.
constexpr int kWenDaIntroLines[] = {629, 630, 645, 631, 632};
// Where the host speaks from, and where he waits below the screen's bottom edge:
// away whenever a question is open, so his balloon never lies on an answer then.
constexpr POINT kWenDaHostSpeaking{300, 240};
constexpr POINT kWenDaHostAway{300, 600};

// The answer is the board's index, one less than the digit on the key.
struct WenDaKey {
  UINT key;
  int answer;
};
// The digits 1 to 4 of the main keyboard and of the keypad.
constexpr WenDaKey kWenDaKeys[] = {{DIK_1, 0}, {DIK_NUMPAD1, 0}, {DIK_2, 1}, {DIK_NUMPAD2, 1},
                                   {DIK_3, 2}, {DIK_NUMPAD3, 2}, {DIK_4, 3}, {DIK_NUMPAD4, 3}};

}  // namespace

int CWenDaGameDialog::BoardLevelFor(int intelligence) {
  if (intelligence >= 3000) return 3;
  if (intelligence >= 1500) return 2;
  if (intelligence >= 500) return 1;
  return 0;
}

BOOL CWenDaGameDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_Background.Create("data\\fngame\\wenda\\bg.bmp", 0, 0, FALSE);
  AddChild(&m_Background, FALSE);
  m_bQuestionOpen = 0;
  m_nRound = 0;
  m_Board.Create(0, this, 215, 180, BoardLevelFor(g_MainNpc.GetIntelligence()));
  AddChild(&m_Board, FALSE);
  for (WenDaJoiner& joiner : m_aJoiner)
    joiner.Attach(joiner.StoppedObservers(), MakeObserver(this, &CWenDaGameDialog::OnJoinerTimerStopped));
  m_aView[PLAYER].Create(0, this, 0, 0, 0);
  m_aView[PLAYER].Bind(&m_aJoiner[PLAYER]);
  m_aView[COMPUTER].Create(0, this, 0, 0, 4);
  m_aView[COMPUTER].Bind(&m_aJoiner[COMPUTER]);
  AddChild(&m_aView[PLAYER], FALSE);
  AddChild(&m_aView[COMPUTER], FALSE);
  m_HostView.Create(0, this, kWenDaHostAway.x, kWenDaHostAway.y, &m_Host);
  AddChild(&m_HostView, FALSE);
  m_MoveIn.Init(&m_HostView, kWenDaHostAway, kWenDaHostSpeaking, 500, EaseSquare);
  m_MoveOut.Init(&m_HostView, kWenDaHostSpeaking, kWenDaHostAway, 500, EaseSquare);
  m_MoveIn.SetEndCallback(make_callback(this, &CWenDaGameDialog::OnHostArrived));
  m_HostView.SetAfterIntro(make_callback(this, &CWenDaGameDialog::OnIntroSpoken));
  m_HostView.SetAfterClosing(make_callback(this, &CWenDaGameDialog::OnClosingSpoken));
  // Its time counts only from the end of the intro picture (Update waits for it).
  m_MoveIn.Start();
  m_SoundRight.Init(1, &g_DXSound, this);
  m_SoundRight.LoadSound("data\\fngame\\wenda\\sound\\F-dadui.wav", 0);
  m_SoundWrong.Init(2, &g_DXSound, this);
  m_SoundWrong.LoadSound("data\\fngame\\wenda\\sound\\F-dacuo.wav", 0);
  return 1;
}

void CWenDaGameDialog::OnActivate() {
  m_bStarted = 0;
  CPlayBmpDlg intro;
  intro.CreateFromBitmap(0, nullptr, "data\\fngame\\intro\\g3.bmp", 0, 0);
  intro.SetShowTime(30000);
  intro.DoModal();
  m_bStarted = 1;
}

void CWenDaGameDialog::Update(int* pElapsedMs) {
  if (!m_bStarted) return;
  C_DXDialog::Update(pElapsedMs);
  const unsigned ms = static_cast<unsigned>(*pElapsedMs);
  m_MoveIn.Update(ms);
  m_MoveOut.Update(ms);
  // When the computer's time runs out here, its answer and the pauses before the next question all
  // run inside this call, so Update can be entered again before it returns.
  for (WenDaJoiner& joiner : m_aJoiner) joiner.Update(ms);
  m_SoundRight.Update(pElapsedMs);
  m_SoundWrong.Update(pElapsedMs);
}

void CWenDaGameDialog::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  for (const WenDaKey& k : kWenDaKeys) {
    if (k.key == *pKey) {
      PlayerAnswer(k.answer);
      return;
    }
  }
  C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
}

void CWenDaGameDialog::OnLButtonUp(UINT*, POINT* pPoint) {
  m_HostView.ShowNext();
  int answer = 0;
  if (m_bQuestionOpen && m_Board.AnswerAt(*pPoint, &answer)) PlayerAnswer(answer);
}

// The round number tells the two arrivals apart: it is 0 until the introduction has been spoken
// and at least 1 when a winner is announced.
void CWenDaGameDialog::OnHostArrived() {
  if (m_nRound < 1) {
    for (int line : kWenDaIntroLines) m_Host.Say(line, LoadResString(static_cast<UINT>(line)));
  } else if (m_bPlayerWon) {
    m_Host.PlayerWins();
  } else {
    m_Host.ComputerWins();
  }
}

void CWenDaGameDialog::OnIntroSpoken() {
  // The move has to start before NewGame, which blocks in its pauses; the host leaves during the
  // first one.
  m_MoveOut.Start();
  // Without questions there is no game to play: the quiz ends with no winner.
  if (g_apQuesAData.empty()) {
    WriteRunLogLine("CWenDaGameDialog: question bank A holds no question");
    EndDialog(0);
    return;
  }
  NewGame();
}

void CWenDaGameDialog::NewGame() {
  m_nRound = 0;
  m_aUsed.clear();
  NextRound();
}

int CWenDaGameDialog::FindWinner() {
  for (int i : {PLAYER, COMPUTER})
    if (m_aJoiner[i].GetScore() >= kWinningScore) return i;
  return -1;
}

void CWenDaGameDialog::NextRound() {
  const int winner = FindWinner();
  if (winner >= 0) {
    m_bPlayerWon = winner == PLAYER;
    // No answer counts once the winner is known: a late right answer would run
    // the end of the game again.
    m_bQuestionOpen = 0;
    m_aView[winner].ShowWin();
    m_aView[1 - winner].ShowLose();
    m_MoveIn.Start();
    WaitModal(5000);
    return;
  }
  ++m_nRound;
  WaitModal(2000);
  for (WenDaJoinerView& view : m_aView) view.ShowWait();
  NewQuestion();
  // Started only after the question is up, so the number dialog costs the computer none of its
  // 6000 ms.
  m_aJoiner[COMPUTER].StartTimer();
}

void CWenDaGameDialog::NewQuestion() {
  m_Board.Show(FALSE);
  {
    CQuestionNumberDialog number;
    number.Create(0, this, 215, 180, m_nRound, 1000);
    number.DoModal();
  }
  m_Board.Show(TRUE);
  const std::size_t size = g_apQuesAData.size();
  // A used index costs one failed draw: with 3 and 7 used, drawing 7 leads to another draw and 5
  // is then taken. The limit ends the loop even when every index has been used.
  for (int failed = 0; size > 0 && failed < kWenDaMaxDraws;) {
    const int index = static_cast<int>(static_cast<std::size_t>(plat::rand()) % size);
    if (std::find(m_aUsed.begin(), m_aUsed.end(), index) != m_aUsed.end()) {
      ++failed;
      continue;
    }
    m_aUsed.push_back(index);
    m_Board.ShowQuestion(*g_apQuesAData[static_cast<std::size_t>(index)]);
    break;
  }
  m_bQuestionOpen = 1;
  for (WenDaJoiner& joiner : m_aJoiner) joiner.SetActive(true);
}

// Each contestant has one try per question. A greyed or tried answer is refused without costing
// the player the try; a wrong one costs it, and the round then goes on only while the computer may
// still answer.
void CWenDaGameDialog::PlayerAnswer(int answer) {
  if (!m_bQuestionOpen) return;
  WenDaJoiner& player = m_aJoiner[PLAYER];
  WenDaJoiner& computer = m_aJoiner[COMPUTER];
  if (player.IsActive() && !m_Board.IsGreyed(answer) && !m_Board.IsTried(answer)) {
    if (m_Board.PlayerChoose(answer)) {
      player.AddPoint();
      m_aView[PLAYER].ShowRight();
      // This has to come before StopTimer: stopping notifies ComputerAnswer, which would otherwise
      // let the computer answer a question the player has already won.
      computer.SetActive(false);
      computer.StopTimer();
      m_Host.OnRight();
      m_SoundRight.Play(FALSE, FALSE);
      NextRound();
      return;
    }
    m_aView[PLAYER].ShowWrong();
    m_Host.OnWrong();
    m_SoundWrong.Play(FALSE, FALSE);
    player.SetActive(false);
  }
  if (!player.IsActive() && !computer.IsActive()) NextRound();
}

// Chance gets 0.7 while the player may still answer and 0.9 once the player has missed. After a
// miss by the computer the round waits for the player with no time limit, since the computer's
// timer has stopped.
void CWenDaGameDialog::ComputerAnswer() {
  WenDaJoiner& player = m_aJoiner[PLAYER];
  WenDaJoiner& computer = m_aJoiner[COMPUTER];
  if (!m_bQuestionOpen || !computer.IsActive()) return;
  if (Chance(player.IsActive() ? 0.7 : 0.9)) {
    computer.AddPoint();
    m_aView[COMPUTER].ShowRight();
    m_Board.MarkComputerRight();
    m_SoundRight.Play(FALSE, FALSE);
    NextRound();
    return;
  }
  m_aView[COMPUTER].ShowWrong();
  m_Board.MarkComputerWrong();
  m_SoundWrong.Play(FALSE, FALSE);
  computer.SetActive(false);
  if (!player.IsActive()) NextRound();
}

void CWenDaGameDialog::OnClosingSpoken() {
  if (m_aJoiner[PLAYER].GetScore() >= kWinningScore) GivePartyPrize(this, "CWenDaGameDialog");
  EndDialog(0);
}

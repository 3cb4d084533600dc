#include "games/party/BaoJianChuiGame.h"

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "games/party/PartyChance.h"
#include "platform/Rand.h"

namespace {
// The names of contestants 1 to 3.
constexpr UINT kBjcJoinerNameText[3] = {660, 659, 658};
}  // namespace

bool BJCBeats(int a, int b) { return (a == 2 && b == 1) || (a == 3 && b == 2) || (a == 1 && b == 3); }

// ---------------------------------------------------------------------------
// BJCJoiner
//
// State machine (each transition stores, notifies the state, then tells the
// choice or answer):
//   idle      BeginChoose  -> choosing   choice := 0
//   choosing  Choose(c)    -> chosen     choice := c
//   chosen    BeginAnswer  -> answering  answer := 0; a computer arms its answer timer
//   answering Answer(a)    -> answered   answer := a
//   chosen, answering, answered  Idle -> idle
// Anything else is dropped, so a computer's answer after Idle changes nothing.

void BJCJoiner::Init(int id, std::string name) {
  m_nID = id;
  m_strName = std::move(name);
}

void BJCJoiner::ResetHP() {
  m_nHP = kFullHP;
  Notify(this, m_HPObservers, m_nHP);
}

int BJCJoiner::Hurt(int amount) {
  m_nHP = m_nHP - amount < 0 ? 0 : m_nHP - amount;
  Notify(this, m_HPObservers, m_nHP);
  return m_nHP;
}

void BJCJoiner::BeginChoose() {
  if (m_nState != STATE_IDLE) return;
  m_nState = STATE_CHOOSING;
  m_nChoice = CHOICE_NONE;
  NotifyState();
}

void BJCJoiner::Choose(int choice) {
  if (m_nState != STATE_CHOOSING) return;
  m_nState = STATE_CHOSEN;
  m_nChoice = choice;
  NotifyState();
  Notify(this, m_ChoiceObservers, choice);
}

void BJCJoiner::BeginAnswer() {
  if (m_nState != STATE_CHOSEN) return;
  m_nState = STATE_ANSWERING;
  m_nAnswer = ANSWER_NONE;
  if (m_nID != 0) m_AnswerTimer.Set(200 + plat::rand() % 801, false, this, &BJCJoiner::OnAnswerTimer, true);
  NotifyState();
}

void BJCJoiner::Answer(int answer) {
  if (m_nState != STATE_ANSWERING) return;
  m_nState = STATE_ANSWERED;
  m_nAnswer = answer;
  NotifyState();
  Notify(this, m_AnswerObservers, answer);
}

void BJCJoiner::Idle() {
  if (m_nState != STATE_CHOSEN && m_nState != STATE_ANSWERING && m_nState != STATE_ANSWERED) return;
  m_nState = STATE_IDLE;
  NotifyState();
}

void BJCJoiner::ComputerChoose() { Choose(plat::rand() % 3 + 1); }

void BJCJoiner::ComputerAnswer() {
  const int right = m_bAttacker ? ANSWER_ATTACK : ANSWER_DEFEND;
  Answer(Chance(0.8) ? right : ANSWER_ATTACK + ANSWER_DEFEND - right);
}

int BJCJoiner::OnAnswerTimer(unsigned, unsigned) {
  ComputerAnswer();
  return 1;
}

// ---------------------------------------------------------------------------
// CBaoJianChuiGame

void CBaoJianChuiGame::Init() {
  m_aJoiner[0].Init(0, g_MainNpc.GetName());
  for (int i = 1; i < 4; ++i) m_aJoiner[i].Init(i, LoadResString(kBjcJoinerNameText[i - 1]));
  for (BJCJoiner& joiner : m_aJoiner) {
    m_Queue.push_back(&joiner);
    m_Seeding.push_back(&joiner);
  }
}

bool CBaoJianChuiGame::PopPair() {
  if (m_Queue.size() < 2) return false;
  m_pFirst = m_Queue.front();
  m_Queue.pop_front();
  m_pSecond = m_Queue.front();
  m_Queue.pop_front();
  return true;
}

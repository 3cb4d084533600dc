/*
 * Leads two contestants through rounds until one has no hit points left. Start subscribes to their
 * choices and answers and opens a round; OnChoice starts a delay once both have chosen, and
 * Compare then hands out the roles or repeats the round on a draw. OnAnswer deals the damage, and
 * CheckBout either opens the next round or names the winner and unsubscribes. Update must keep
 * running, since it drives both the delay and the contestants.
 */
#include "games/party/BJCFightManager.h"

#include "games/party/BaoJianChuiGame.h"

BJCFightManager::BJCFightManager() {
  m_CompareTimer.m_nInterval = kCompareMs;
  // A single shot: OnChoice rearms it by hand for each comparison.
  m_CompareTimer.m_bLoop = false;
  m_CompareTimer.Add(make_function_2param<KX::TimerHandler>(this, &BJCFightManager::Compare));
}

void BJCFightManager::Start(BJCJoiner* first, BJCJoiner* second) {
  m_pFirst = first;
  m_pSecond = second;
  m_pWinner = nullptr;
  // DetachAll relies on this order of handles: choice and answer of the first, then choice and
  // answer of the second. Both contestants must be non-null.
  m_apHandle[0] = first->Attach(first->ChoiceObservers(), MakeObserver(this, &BJCFightManager::OnChoice), &m_Life);
  m_apHandle[1] = first->Attach(first->AnswerObservers(), MakeObserver(this, &BJCFightManager::OnAnswer), &m_Life);
  m_apHandle[2] = second->Attach(second->ChoiceObservers(), MakeObserver(this, &BJCFightManager::OnChoice), &m_Life);
  m_apHandle[3] = second->Attach(second->AnswerObservers(), MakeObserver(this, &BJCFightManager::OnAnswer), &m_Life);
  first->ResetHP();
  second->ResetHP();
  NewRound();
}

void BJCFightManager::Update(unsigned elapsedMs) {
  m_CompareTimer.Update(elapsedMs);
  if (m_pFirst) m_pFirst->Update(elapsedMs);
  if (m_pSecond) m_pSecond->Update(elapsedMs);
}

void BJCFightManager::NewRound() {
  for (BJCJoiner* joiner : {m_pFirst, m_pSecond}) {
    joiner->Idle();
    joiner->BeginChoose();
  }
}

void BJCFightManager::OnChoice(Subject*, int) {
  // 0 means not chosen yet. The delay counts from the later choice, since the accumulated time is
  // cleared here.
  if (m_pFirst->GetChoice() == 0 || m_pSecond->GetChoice() == 0) return;
  m_CompareTimer.m_nAccumulated = 0;
  m_CompareTimer.m_nState = KX::TimerSubject::kRunning;
}

int BJCFightManager::Compare(unsigned, unsigned) {
  const int a = m_pFirst->GetChoice(), b = m_pSecond->GetChoice();
  // The winner of the hands becomes the attacker. Equal choices beat neither way and lead to a new
  // round without damage.
  if (BJCBeats(b, a)) {
    m_pAttacker = m_pSecond;
    m_pDefender = m_pFirst;
  } else if (BJCBeats(a, b)) {
    m_pAttacker = m_pFirst;
    m_pDefender = m_pSecond;
  } else {
    NewRound();
    return 1;
  }
  // The roles are set before the answer phase begins, so they are already known when the
  // contestants start to answer.
  m_pAttacker->SetAttacker(1);
  m_pDefender->SetAttacker(0);
  m_pFirst->BeginAnswer();
  m_pSecond->BeginAnswer();
  if (m_pAnswerPhase) (*m_pAnswerPhase)();
  return 1;
}

void BJCFightManager::OnAnswer(Subject*, int) {
  // A defender's early answer changes nothing yet; it is read when the attacker's arrives. Before
  // the first decided comparison there are no roles.
  if (!m_pAttacker || !m_pDefender || m_pAttacker->GetAnswer() == BJCJoiner::ANSWER_NONE) return;
  // Whatever the attacker answered, the defender's answer settles the exchange.
  switch (m_pDefender->GetAnswer()) {
    case BJCJoiner::ANSWER_NONE: m_pDefender->Hurt20(); break;
    case BJCJoiner::ANSWER_ATTACK: m_pDefender->Hurt40(); break;
    default: break;
  }
  CheckBout();
}

void BJCFightManager::CheckBout() {
  if (m_pFirst->GetHP() <= 0)
    m_pWinner = m_pSecond;
  else if (m_pSecond->GetHP() <= 0)
    m_pWinner = m_pFirst;
  // This runs inside an answer notification, so both the next round and the unsubscribing start
  // before that notification has returned.
  if (m_pWinner)
    DetachAll();
  else
    NewRound();
}

void BJCFightManager::DetachAll() {
  m_pFirst->Detach(m_pFirst->ChoiceObservers(), m_apHandle[0]);
  m_pFirst->Detach(m_pFirst->AnswerObservers(), m_apHandle[1]);
  m_pSecond->Detach(m_pSecond->ChoiceObservers(), m_apHandle[2]);
  m_pSecond->Detach(m_pSecond->AnswerObservers(), m_apHandle[3]);
  for (SubjectObserver*& handle : m_apHandle) handle = nullptr;
}

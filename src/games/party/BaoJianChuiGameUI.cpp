/*
 * Plays one bout as a chain of contestant notifications and timers. NewRound opens the choosing,
 * OnChoice starts the compare timer once both have chosen, Compare assigns attacker and defender
 * and opens the answering, and OnAnswer applies the hit and starts the exchange timer. CheckBout
 * then begins another round or ends the bout. The attacker and defender pointers hold the roles of
 * the round and, at the end, the winner and loser.
 */
#include "games/party/BaoJianChuiGameUI.h"

#include "games/party/BaoJianChuiGame.h"
#include "games/party/PartyChance.h"
#include "platform/KeyCodes.h"
#include "ui/DXBmpBox.h"

namespace {

constexpr const char* kBjcReady = "data\\fngame\\baojianchui\\Other\\ready.bmp";
constexpr const char* kBjcDraw = "data\\fngame\\baojianchui\\Other\\draw.bmp";
constexpr const char* kBjcYouWin = "data\\fngame\\baojianchui\\Other\\you_win.bmp";
constexpr const char* kBjcComWin = "data\\fngame\\baojianchui\\Other\\com_win.bmp";

// The keys of a bout (scan codes): a choice, or an answer, for one side.
struct BjcKey {
  // A row with a non-zero choice is a choosing key; otherwise answer counts. The numbers are
  // BJCJoiner's CHOICE_ and ANSWER_ values, so Z gives 3, CHOICE_CHUI, and Q gives 1,
  // ANSWER_ATTACK.
  UINT key;
  bool left;
  int choice;  // 0: the key answers
  int answer;
};
constexpr BjcKey kBjcKeys[] = {
    {DIK_Z, true, 3, 0},        {DIK_X, true, 2, 0},        {DIK_C, true, 1, 0},        {DIK_Q, true, 0, 1},
    {DIK_A, true, 0, 2},        {DIK_NUMPAD1, false, 3, 0}, {DIK_NUMPAD2, false, 2, 0}, {DIK_NUMPAD3, false, 1, 0},
    {DIK_NUMPAD7, false, 0, 1}, {DIK_NUMPAD4, false, 0, 2},
};

}  // namespace

CBaoJianChuiGameUI::CBaoJianChuiGameUI() {
  m_CompareTimer.Set(kCompareMs, false, this, &CBaoJianChuiGameUI::Compare, false);
  m_ExchangeTimer.Set(kExchangeMs, false, this, &CBaoJianChuiGameUI::CheckBout, false);
}

BOOL CBaoJianChuiGameUI::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_LeftView.Create(0, this, 0, 0);
  AddChild(&m_LeftView, FALSE);
  m_RightView.Create(0, this, 0, 0);
  AddChild(&m_RightView, FALSE);
  return 1;
}

void CBaoJianChuiGameUI::ShowPicture(const char* file) {
  CDXBmpBox box;
  box.CreateFromFile(0, this, 279, 183, file);
  box.SetShowTime(2000);
  // Runs modally, so the caller's next step waits until the picture has closed.
  box.DoModal();
}

void CBaoJianChuiGameUI::StartBout(BJCJoiner* left, BJCJoiner* right) {
  m_pLeft = left;
  m_pRight = right;
  m_LeftView.SetJoiner(left, true);
  m_RightView.SetJoiner(right, false);
  // After the views are bound, so that their hit-point observers receive the full value.
  left->ResetHP();
  right->ResetHP();
  // Without the player no round is played: an even draw fills the two roles and the end callback
  // runs at once. No observers have been attached by then, so DetachAll is not needed on this
  // path.
  if (left->GetID() != 0 && right->GetID() != 0) {
    const bool leftWins = Chance(0.5);
    m_pAttacker = leftWins ? left : right;
    m_pDefender = leftWins ? right : left;
    if (m_pEndCallback) (*m_pEndCallback)();
    return;
  }
  // DetachAll relies on this handle order: left choice, left answer, right choice, right answer.
  m_apHandle[0] = left->Attach(left->ChoiceObservers(), MakeObserver(this, &CBaoJianChuiGameUI::OnChoice), &m_Life);
  m_apHandle[1] = left->Attach(left->AnswerObservers(), MakeObserver(this, &CBaoJianChuiGameUI::OnAnswer), &m_Life);
  m_apHandle[2] = right->Attach(right->ChoiceObservers(), MakeObserver(this, &CBaoJianChuiGameUI::OnChoice), &m_Life);
  m_apHandle[3] = right->Attach(right->AnswerObservers(), MakeObserver(this, &CBaoJianChuiGameUI::OnAnswer), &m_Life);
  Show(TRUE);
  NewRound();
}

void CBaoJianChuiGameUI::NewRound() {
  ShowPicture(kBjcReady);
  m_pAttacker = m_pDefender = nullptr;
  // BeginChoose is accepted only from the idle state, so both must be idled first. It also clears
  // the old choice, which OnChoice relies on.
  m_pLeft->Idle();
  m_pRight->Idle();
  m_pLeft->BeginChoose();
  m_pRight->BeginChoose();
}

void CBaoJianChuiGameUI::OnChoice(Subject*, int) {
  // The first of the two choices finds the other still 0 and does nothing; the second starts the
  // timer.
  if (m_pLeft->GetChoice() != 0 && m_pRight->GetChoice() != 0) m_CompareTimer.Reset(true);
}

int CBaoJianChuiGameUI::Compare(unsigned, unsigned) {
  const int a = m_pLeft->GetChoice(), b = m_pRight->GetChoice();
  // For a = 2 and b = 1 the first test fails and the second, BJCBeats(2, 1), holds, so the left
  // contestant attacks.
  if (BJCBeats(b, a)) {
    m_pAttacker = m_pRight;
    m_pDefender = m_pLeft;
  } else if (BJCBeats(a, b)) {
    m_pAttacker = m_pLeft;
    m_pDefender = m_pRight;
  } else {
    // Equal choices, or one outside 1 to 3: a draw and another round.
    ShowPicture(kBjcDraw);
    NewRound();
    return 1;
  }
  // The flags have to be set before a computer's answer timer fires, because ComputerAnswer reads
  // them to tell the right answer from the wrong one.
  m_pAttacker->SetAttacker(1);
  m_pDefender->SetAttacker(0);
  m_pLeft->BeginAnswer();
  m_pRight->BeginAnswer();
  return 1;
}

void CBaoJianChuiGameUI::OnAnswer(Subject* subject, int answer) {
  // Only the attacker's answer settles the exchange. An earlier answer by the defender is merely
  // stored and read here: none yet costs the defender 20, a mistaken attack 40, a defence nothing.
  // From 100 hit points, two mistaken attacks and one late answer end the bout.
  if (subject == m_pAttacker && m_pDefender) {
    if (answer == BJCJoiner::ANSWER_ATTACK) {
      switch (m_pDefender->GetAnswer()) {
        case BJCJoiner::ANSWER_NONE:
          // Its own answer can no longer come.
          m_pDefender->Idle();
          ViewOf(m_pDefender).ShowBeenAttacked();
          m_pDefender->Hurt20();
          break;
        case BJCJoiner::ANSWER_ATTACK:
          ViewOf(m_pDefender).ShowBeenAttacked();
          m_pDefender->Hurt40();
          break;
        default:
          break;
      }
    } else if (answer == BJCJoiner::ANSWER_DEFEND) {
      ViewOf(m_pAttacker).ShowWrongDefence();
    }
    // Started for either answer, so a blocked or wrong move also leads on to CheckBout.
    m_ExchangeTimer.Reset(true);
  }
  if (subject == m_pDefender && answer == BJCJoiner::ANSWER_ATTACK) ViewOf(m_pDefender).ShowWrongAttack();
}

int CBaoJianChuiGameUI::CheckBout(unsigned, unsigned) {
  if (m_pLeft->GetHP() > 0 && m_pRight->GetHP() > 0)
    NewRound();
  else
    EndBout();
  return 1;
}

void CBaoJianChuiGameUI::DetachAll() {
  // The handles must go back to the lists they came from. The winner can return in a later bout,
  // where leftover observers would report to this screen twice.
  m_pLeft->Detach(m_pLeft->ChoiceObservers(), m_apHandle[0]);
  m_pLeft->Detach(m_pLeft->AnswerObservers(), m_apHandle[1]);
  m_pRight->Detach(m_pRight->ChoiceObservers(), m_apHandle[2]);
  m_pRight->Detach(m_pRight->AnswerObservers(), m_apHandle[3]);
  for (SubjectObserver*& handle : m_apHandle) handle = nullptr;
}

void CBaoJianChuiGameUI::EndBout() {
  // Only the defender is ever hurt, so when someone stands at 0 the attacker of that exchange is
  // the winner.
  BJCJoinerView& winnerView = ViewOf(m_pAttacker);
  BJCJoinerView& loserView = &winnerView == &m_LeftView ? m_RightView : m_LeftView;
  winnerView.ShowWin();
  loserView.ShowLose();
  ShowPicture(m_pAttacker->GetID() == 0 ? kBjcYouWin : kBjcComWin);
  // Detach and hide before the callback: it may start the next bout at once, which replaces both
  // contestants and all four handles.
  DetachAll();
  Show(FALSE);
  if (m_pEndCallback) (*m_pEndCallback)();
}

void CBaoJianChuiGameUI::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  const unsigned ms = static_cast<unsigned>(*pElapsedMs);
  // A timer callback can end this bout and start another, so the contestants are read from the
  // members again afterwards.
  m_CompareTimer.Update(ms);
  m_ExchangeTimer.Update(ms);
  if (m_pLeft) m_pLeft->Update(ms);
  if (m_pRight) m_pRight->Update(ms);
  if (m_pLeft && m_pRight && m_pLeft->GetID() != 0 && m_pRight->GetID() != 0) {
    m_pLeft->ComputerChoose();
    m_pRight->ComputerChoose();
  }
}

int CBaoJianChuiGameUI::Draw() {
  const int result = C_DXDialog::Draw();
  // The left contestant's strike passes over the right one.
  if (m_LeftView.IsAttacking() && m_LeftView.IsVisible()) m_LeftView.Draw();
  return result;
}

void CBaoJianChuiGameUI::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  for (const BjcKey& k : kBjcKeys) {
    if (k.key != *pKey) continue;
    BJCJoiner* own = k.left ? m_pLeft : m_pRight;
    BJCJoiner* other = k.left ? m_pRight : m_pLeft;
    if (k.choice) {
      // A choice needs both contestants, as the computer's choice follows in the same key press.
      // An answer key concerns only the player's own side.
      if (!m_pLeft || !m_pRight || own->GetID() != 0) return;
      own->Choose(k.choice);
      // Pressing again changes nothing: both are then in the chosen state, where Choose returns at
      // once.
      other->ComputerChoose();
    } else {
      if (!own || own->GetID() != 0) return;
      own->Answer(k.answer);
    }
    // A key from the table ends here even if the contestant ignored it; only other keys reach the
    // base dialog.
    return;
  }
  C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
}

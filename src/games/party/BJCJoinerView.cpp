/*
 * Shows one contestant as a set of animation windows of which one is normally visible, tracked in
 * m_pCurrent. SetJoiner binds the view to a contestant and a side of the screen, loads that
 * character's pictures and builds its attack sequence. From then on the contestant's notifications
 * drive the display: choices, answers and states pick an animation, and hit points set the bar. An
 * attack runs as a timed sequence advanced by Update, and OnAttackEnd tidies up after it.
 */
#include "games/party/BJCJoinerView.h"

#include <cstdio>

#include "games/party/BaoJianChuiGame.h"
#include "ui/MoveWndCtl.h"
#include "ui/WindowActionCtrl.h"

namespace {

// In the order of the view's animations; "%d" is the character number.
constexpr const char* kBjcAnimFormat[BJCJoinerView::ANIM_COUNT] = {
    "data\\fngame\\baojianchui\\character%d\\wait.tgl",
    "data\\fngame\\baojianchui\\character%d\\win.tgl",
    "data\\fngame\\baojianchui\\character%d\\lose.tgl",
    "data\\fngame\\baojianchui\\character%d\\bao.tgl",
    "data\\fngame\\baojianchui\\character%d\\jian.tgl",
    "data\\fngame\\baojianchui\\character%d\\chui.tgl",
    "data\\fngame\\baojianchui\\character%d\\attack.tgl",
    "data\\fngame\\baojianchui\\character%d\\defence.tgl",
    "data\\fngame\\baojianchui\\character%d\\attack_wrong.tgl",
    "data\\fngame\\baojianchui\\character%d\\defence_wrong.tgl",
    "data\\fngame\\baojianchui\\character%d\\been_attacked.tgl",
};

// Screen positions of one side's parts.
struct BjcSide {
  POINT bar;
  int barDirection;
  POINT prompt;
  // The name plate has two places because its picture differs between the player and a computer
  // opponent; on the right side they lie 70 pixels apart.
  POINT plate1p;
  POINT plateCom;
  // The resting place of the animations, to which a striker also returns.
  POINT anim;
  POINT strike;           // where a contestant who strikes in person lands
  POINT throwFrom, throwTo;  // the hammer's flight
  POINT dropTo;              // and its fall
};
// Row 0 is the left side and row 1 the right, and the sides attack towards each other: a striker
// goes from 85 to 312 on the left and from 382 to 155 on the right, 227 pixels either way.
constexpr BjcSide kBjcSides[2] = {
    // left
    {{23, 18}, CProcessCtrl::FROM_RIGHT, {4, 320}, {20, 88}, {20, 88}, {85, 256}, {312, 256},
     {85, 256}, {382, 256}, {382, 600}},
    // right
    {{480, 18}, CProcessCtrl::FROM_LEFT, {416, 320}, {657, 88}, {587, 88}, {382, 256}, {155, 256},
     {532, 256}, {185, 256}, {185, 600}},
};

}  // namespace

// Ids 0 to 3 become characters 1 to 4, which select the picture folder and the kind of attack. Any
// other id gives 0.
int BJCJoinerView::CharacterOf(int id) { return id >= 0 && id <= 3 ? id + 1 : 0; }

BOOL BJCJoinerView::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_Bar.Create("data\\fngame\\baojianchui\\other\\xue.bmp", 0, 0, FALSE);
  m_Bar.SetPos(0.0f);
  m_Bar.SetColorKey(0, 0, TRUE);
  AddChild(&m_Bar, FALSE);
  AddChild(&m_Plate, FALSE);
  m_Prompt.Create(0, this, 0, 0);
  m_Prompt.Load("data\\fngame\\baojianchui\\other\\q&a.tgl", FALSE);
  m_Prompt.Show(FALSE);
  AddChild(&m_Prompt, FALSE);
  // Gathers the animations and the two hammers so that they get the same set-up. They start
  // hidden, and the code that needs one shows it.
  C_DXTGA* windows[ANIM_COUNT + 2];
  for (int i = 0; i < ANIM_COUNT; ++i) windows[i] = &m_aAnim[i];
  windows[ANIM_COUNT] = &m_HammerDrop;
  windows[ANIM_COUNT + 1] = &m_HammerThrow;
  for (C_DXTGA* w : windows) {
    w->Create(0, this, 0, 0);
    w->Show(FALSE);
    AddChild(w, FALSE);
  }
  // PlayAnim sets the play flags of what it starts, but ShowAttack does not go through it, so the
  // attack is made non-looping here.
  m_aAnim[ANIM_ATTACK].SetPlayFlags(0);
  m_AttackSeq.Attach(m_AttackSeq.SequenceObservers(), MakeObserver(this, &BJCJoinerView::OnAttackEnd), &m_Life);
  return 1;
}

void BJCJoinerView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  // The sequence is no child window, so the dialog's own update does not reach it.
  m_AttackSeq.Update(static_cast<unsigned>(*pElapsedMs));
}

void BJCJoinerView::SetJoiner(BJCJoiner* joiner, bool leftSide) {
  // The old contestant must be released first, or its notifications would go on changing this
  // view. The handles are in the order choice, answer, hit points, state, as attached below.
  if (m_pJoiner) {
    m_pJoiner->Detach(m_pJoiner->ChoiceObservers(), m_apHandle[0]);
    m_pJoiner->Detach(m_pJoiner->AnswerObservers(), m_apHandle[1]);
    m_pJoiner->Detach(m_pJoiner->HPObservers(), m_apHandle[2]);
    m_pJoiner->Detach(m_pJoiner->StateObservers(), m_apHandle[3]);
  }
  m_pJoiner = joiner;
  // A null joiner just unbinds the view; the pictures stay as they are.
  if (!joiner) return;
  m_apHandle[0] = joiner->Attach(joiner->ChoiceObservers(), MakeObserver(this, &BJCJoinerView::OnChoice), &m_Life);
  m_apHandle[1] = joiner->Attach(joiner->AnswerObservers(), MakeObserver(this, &BJCJoinerView::OnAnswer), &m_Life);
  m_apHandle[2] = joiner->Attach(joiner->HPObservers(), MakeObserver(this, &BJCJoinerView::OnHP), &m_Life);
  m_apHandle[3] = joiner->Attach(joiner->StateObservers(), MakeObserver(this, &BJCJoinerView::OnState), &m_Life);

  const int character = CharacterOf(joiner->GetID());
  // Id 0 is the human player, who gets the prompt and the player's plate.
  const bool player = joiner->GetID() == 0;
  m_Prompt.Show(player);
  // The left side uses the mirrored pictures, for the hammers as well as the character.
  const BOOL mirror = leftSide ? TRUE : FALSE;
  m_HammerDrop.Load("data\\fngame\\baojianchui\\other\\chui_down.tgl", mirror);
  m_HammerDrop.Play();
  m_HammerThrow.Load("data\\fngame\\baojianchui\\other\\rengchui.tgl", mirror);
  m_HammerThrow.SetPlayFlags(IMAGELIST_LOOP);
  m_HammerThrow.Play();

  const BjcSide& side = kBjcSides[leftSide ? 0 : 1];
  m_Bar.MoveTo(side.bar.x, side.bar.y, TRUE);
  m_Bar.SetDirection(side.barDirection);
  m_Bar.SetPos(m_Bar.GetPos());
  m_Prompt.MoveTo(side.prompt.x, side.prompt.y, TRUE);
  m_Plate.LoadFile(player ? "data\\fngame\\baojianchui\\other\\1p.bmp" : "data\\fngame\\baojianchui\\other\\com.bmp",
                   FALSE);
  const POINT plate = player ? side.plate1p : side.plateCom;
  m_Plate.MoveTo(plate.x, plate.y, TRUE);
  for (int i = 0; i < ANIM_COUNT; ++i) {
    // The longest of these paths, with a one-digit character number, has 52 characters, so the
    // buffer leaves room to spare.
    char file[96];
    std::snprintf(file, sizeof file, kBjcAnimFormat[i], character);
    m_aAnim[i].Load(file, mirror);
    m_aAnim[i].MoveTo(side.anim.x, side.anim.y, TRUE);
  }
  BuildAttack(character, leftSide);
  ShowWait();
}

// Characters 2 and 4 throw a hammer across; the others strike in person.
void BJCJoinerView::BuildAttack(int character, bool leftSide) {
  const BjcSide& side = kBjcSides[leftSide ? 0 : 1];
  // Drops the steps of the former contestant, which would otherwise run before the new ones.
  m_AttackSeq.Clear();
  if (character == 2 || character == 4) {
    auto* flight = new CMoveChuiCtrl;
    // The hammer flies level for 300 ms at even speed and then falls out of the picture for 500
    // ms. The fall starts at throwTo, where the flight ends, so the two windows look like one
    // hammer.
    flight->Init(&m_HammerThrow, side.throwFrom, side.throwTo, 300, EaseLinear);
    m_AttackSeq.Add(flight, true);
    auto* drop = new CMoveChuiCtrl;
    drop->Init(&m_HammerDrop, side.throwTo, side.dropTo, 500, EaseSquare);
    m_AttackSeq.Add(drop, true);
    return;
  }
  // Out to the strike place in 300 ms, the blow there, and back to the resting place in another
  // 300 ms. The three steps share the attack window, so it has to end where the other animations
  // stand.
  auto* out = new CChangeWindowCtrl;
  out->SetWindow(&m_aAnim[ANIM_ATTACK]);
  out->SetInterval(300);
  out->SetTarget(side.strike.x, side.strike.y);
  m_AttackSeq.Add(out, true);
  auto* strike = new CPlayTGACtrl;
  strike->SetAnimation(&m_aAnim[ANIM_ATTACK]);
  m_AttackSeq.Add(strike, true);
  auto* back = new CChangeWindowCtrl;
  back->SetWindow(&m_aAnim[ANIM_ATTACK]);
  back->SetInterval(300);
  back->SetTarget(side.anim.x, side.anim.y);
  m_AttackSeq.Add(back, true);
}

void BJCJoinerView::PlayAnim(C_DXTGA* anim, int mode) {
  // An animation that is already current is left running and does not start over.
  if (anim == m_pCurrent) return;
  if (m_pCurrent) m_pCurrent->Show(FALSE);
  anim->Show(TRUE);
  // A negative mode loops without setting a count, 1 plays without the loop flag, and another
  // value sets the loop count, so 3 asks for three loops.
  if (mode < 0) {
    anim->SetPlayFlags(IMAGELIST_LOOP);
  } else if (mode == 1) {
    anim->SetPlayFlags(0);
  } else {
    anim->SetPlayFlags(IMAGELIST_LOOP);
    anim->SetLoopCount(mode);
  }
  anim->Stop();
  anim->Play();
  m_pCurrent = anim;
}

void BJCJoinerView::ShowAttack() {
  if (m_pCurrent) m_pCurrent->Show(FALSE);
  // The window only shows here: a striker's sequence plays it at the strike place,
  // a hammer thrower's stands on the frame it holds while the hammer flies.
  m_aAnim[ANIM_ATTACK].Show(TRUE);
  // Recorded here because PlayAnim hides m_pCurrent when the next animation starts.
  m_pCurrent = &m_aAnim[ANIM_ATTACK];
  m_AttackSeq.Start();
}

void BJCJoinerView::ShowWrongAttack() {
  // Set before the sequence starts, because OnAttackEnd reads it to decide how the attack closes.
  m_bWrongAttack = 1;
  ShowAttack();
}

void BJCJoinerView::ShowBeenAttacked() {
  // A hit breaks off the contestant's own attack. If the sequence ran on, OnAttackEnd would hide
  // the hit animation when it finished.
  if (m_AttackSeq.IsRunning()) m_AttackSeq.Stop();
  HideAll();
  PlayAnim(&m_aAnim[ANIM_BEEN_ATTACKED], 1);
}

void BJCJoinerView::HideAll() {
  // The win and lose animations are not in this list and keep their visibility.
  for (int i : {ANIM_WAIT, ANIM_BAO, ANIM_JIAN, ANIM_CHUI, ANIM_ATTACK, ANIM_ATTACK_WRONG, ANIM_DEFENCE,
                ANIM_DEFENCE_WRONG, ANIM_BEEN_ATTACKED})
    m_aAnim[i].Show(FALSE);
  m_HammerDrop.Show(FALSE);
  m_HammerThrow.Show(FALSE);
}

void BJCJoinerView::OnChoice(Subject*, int choice) {
  switch (choice) {
    case BJCJoiner::CHOICE_BAO: ShowBao(); break;
    case BJCJoiner::CHOICE_JIAN: ShowJian(); break;
    case BJCJoiner::CHOICE_CHUI: ShowChui(); break;
    default: break;
  }
}

void BJCJoinerView::OnAnswer(Subject*, int answer) {
  // An answer of neither kind leaves the display as it is.
  if (answer == BJCJoiner::ANSWER_ATTACK) ShowAttack();
  if (answer == BJCJoiner::ANSWER_DEFEND) ShowDefence();
}

// The bar takes a fraction: 100 points fill it, and 40 points give 0.4.
void BJCJoinerView::OnHP(Subject*, int hp) { m_Bar.SetPos(static_cast<float>(hp) * 0.01f); }

void BJCJoinerView::OnState(Subject*, int state) {
  // ANSWERED matches neither branch, so an attack or defence that has just begun is not replaced
  // by the waiting pose. ANSWERING clears a wrong-attack mark left over from the exchange before.
  if (state == BJCJoiner::STATE_IDLE || state == BJCJoiner::STATE_CHOOSING || state > BJCJoiner::STATE_ANSWERED)
    ShowWait();
  else if (state == BJCJoiner::STATE_ANSWERING)
    m_bWrongAttack = 0;
}

void BJCJoinerView::OnAttackEnd(Subject*, int) {
  // Also removes the hammers, which are hidden nowhere else once their flight is over.
  HideAll();
  if (m_bWrongAttack) {
    m_AttackSeq.Stop();
    PlayAnim(&m_aAnim[ANIM_ATTACK_WRONG], 1);
    // The mark holds for one attack, so the next one ends normally unless it is marked again.
    m_bWrongAttack = 0;
    return;
  }
  // HideAll has just hidden the attack window too; it is shown again so that the contestant does
  // not vanish before the next state change.
  m_aAnim[ANIM_ATTACK].Show(TRUE);
  m_pCurrent = &m_aAnim[ANIM_ATTACK];
}

/*
 * Runs the contest screen as a chain of callbacks set up in Create. The intro picture holds
 * everything back, then the big host slides in and speaks the opening; its end starts the contest
 * and sends him off, and the small host takes over. Update drives the rules and the motions, while
 * Enter and clicks become the player's takes or, once the rules are over, the end of the dialog.
 * The rules alone decide the result.
 */
#include "games/party/DelicaciesGame.h"

#include "event/PictureDialogs.h"
#include "games/party/PartyReward.h"
#include "platform/KeyCodes.h"

namespace {

constexpr unsigned kContestIntroMs = 30000;
constexpr int kBigHostMoveMs = 500;
constexpr int kSmallHostMoveMs = 250;

// The contestant views: x, first animation row, fullness bar x.
struct ContestSeat {
  int x, firstRow, barX;
};
constexpr ContestSeat kContestSeats[CDelicaciesGameRule::kSeats] = {{0, 0, 92}, {265, 12, 358}, {530, 24, 621}};
constexpr int kContestViewY = 240;
constexpr int kContestBarY = 208;

struct ContestMotion {
  POINT from, to;
  int ms;
};
// Indexed by the MOVE_ values, as is the list of windows in Create. The big host covers 500 pixels
// coming in (800 to 300) and 600 going out, each in 500 ms.
constexpr ContestMotion kContestMotions[CDelicaciesGame::MOVE_COUNT] = {
    {{800, 240}, {300, 240}, kBigHostMoveMs},
    {{300, 240}, {-300, 240}, kBigHostMoveMs},
    {{0, 6}, {42, 6}, kSmallHostMoveMs},
    {{42, 6}, {0, 6}, kSmallHostMoveMs},
};

}  // namespace

BOOL CDelicaciesGame::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  // The contestants must exist before the seat loop below, which looks them up and hands them to
  // their views.
  m_Rules.Init();
  m_Rules.SetEndCallback(make_callback(this, &CDelicaciesGame::OnContestOver));

  m_Background.Create(0, this, x, y);
  m_Background.Load("data\\fngame\\delicacy\\back.flc", FALSE);
  m_Background.Play();
  AddChild(&m_Background, FALSE);
  m_Chair.CreateKeyed("data\\fngame\\delicacy\\other\\yizi.bmp", x + 56, y + 68);
  AddChild(&m_Chair, FALSE);
  m_Clock.Create(0, this, x + 664, y + 34);
  AddChild(&m_Clock, FALSE);

  m_CarrierView.Create(0, this, 0, FoodCarrierView::kLineY);
  m_Rules.GetCarrier().SetTakenCallback(
      make_function_1param<FoodCarrier::TakenObserver>(&m_CarrierView, &FoodCarrierView::OnFoodTaken));
  AddChild(&m_CarrierView, FALSE);

  for (int seat = 0; seat < CDelicaciesGameRule::kSeats; ++seat) {
    const ContestSeat& s = kContestSeats[seat];
    FoodPlayerView& view = m_aPlayerView[seat];
    FoodGameJoiner* joiner = m_Rules.GetJoiner(seat);
    view.Create(0, this, s.x, kContestViewY, joiner, s.firstRow);
    view.GetFullnessBar().MoveTo(s.barX, kContestBarY, TRUE);
    if (joiner) joiner->SetObserver(make_callback(&view, &FoodPlayerView::OnJoinerChanged));
    AddChild(&view, FALSE);
  }

  m_SmallHost.Create(0, this, 42, 6);
  m_nStep = 0;
  m_BigHost.Create(0, this, 800, 240, &m_Rules.GetPresenter());
  AddChild(&m_BigHost, FALSE);

  C_BaseWnd* const moved[MOVE_COUNT] = {&m_BigHost, &m_BigHost, &m_SmallHost, &m_SmallHost};
  for (int i = 0; i < MOVE_COUNT; ++i) {
    const ContestMotion& m = kContestMotions[i];
    m_aMove[i].Init(moved[i], m.from, m.to, m.ms, EaseSquare);
  }
  m_aMove[MOVE_BIG_IN].SetEndCallback(make_callback(this, &CDelicaciesGame::OnHostArrived));
  m_aMove[MOVE_BIG_OUT].SetEndCallback(make_callback(this, &CDelicaciesGame::OnHostLeft));
  m_BigHost.SetIntroDoneCallback(make_callback(this, &CDelicaciesGame::OnIntroDone));
  m_BigHost.SetFinalCallback(make_callback(this, &CDelicaciesGame::Finish));
  // Its time counts only from the end of the intro picture (Update waits for it).
  m_aMove[MOVE_BIG_IN].Start();
  return 1;
}

// DoModal returns only when the picture is gone. Until then m_bStarted is false and Update returns
// at once, so neither the host's motion nor the rules use up time behind it.
void CDelicaciesGame::OnActivate() {
  m_bStarted = false;
  CPlayBmpDlg intro;
  intro.CreateFromBitmap(0, nullptr, "data\\fngame\\intro\\g1.bmp", 0, 0);
  intro.SetShowTime(kContestIntroMs);
  intro.DoModal();
  m_bStarted = true;
}

void CDelicaciesGame::Update(int* pElapsedMs) {
  if (!m_bStarted) return;
  C_DXDialog::Update(pElapsedMs);
  const unsigned ms = static_cast<unsigned>(*pElapsedMs);
  m_Rules.Update(ms);
  m_StepTimer.Update(ms);
  for (CDXMoveWndCtl& motion : m_aMove) {
    // Step gets a pointer to the time, so each motion works on its own copy and cannot change what
    // the next one receives.
    int step = *pElapsedMs;
    motion.Step(&step);
  }
}

// Enter acts by the rules' state: a take while running, the end once over, nothing before the
// start. Other keys go to the base class.
void CDelicaciesGame::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (*pKey != DIK_RETURN && *pKey != DIK_NUMPADENTER) {
    C_DXDialog::OnKeyDown(pKey, pRepeat, pFlags);
    return;
  }
  if (m_Rules.GetState() == CDelicaciesGameRule::STATE_RUNNING)
    TakeForPlayer();
  else if (m_Rules.GetState() == CDelicaciesGameRule::STATE_OVER)
    Finish();
}

void CDelicaciesGame::OnLButtonUp(UINT*, POINT*) {
  // During the opening a click brings the next line at once.
  m_BigHost.ShowNext();
  if (m_Rules.GetState() == CDelicaciesGameRule::STATE_RUNNING)
    TakeForPlayer();
  else if (m_Rules.GetState() == CDelicaciesGameRule::STATE_OVER)
    Finish();
}

void CDelicaciesGame::OnHostArrived() {
  Presenter& script = m_Rules.GetPresenter();
  script.SayWelcome();
  script.SayContestants();
  script.SayRule1();
  script.SayRule2();
  script.SayRule3();
  script.SayStart();
  m_BigHost.ShowNext();
  m_nStep = 1;
}

// The contest begins as the big host starts to leave, so its first 500 ms overlap his slide out.
void CDelicaciesGame::OnIntroDone() {
  m_aMove[MOVE_BIG_OUT].Start();
  m_StepTimer.Enable(false);
  StartContest();
}

// Both clocks start in the same call, so that the countdown on screen keeps step with the rules'
// own clock, which ends the contest.
void CDelicaciesGame::StartContest() {
  m_Rules.Start();
  m_Clock.Start();
}

// The script's listener changes here, so lines said from now on go to the small host, who slides
// from x = 0 to 42.
void CDelicaciesGame::OnHostLeft() {
  m_BigHost.Show(FALSE);
  m_Rules.GetPresenter().SetListener(&m_SmallHost, &CPresenterView::OnSay);
  AddChild(&m_SmallHost, FALSE);
  m_aMove[MOVE_SMALL_IN].Start();
}

// The handler of the announcement step timer, which the contest never arms.
int CDelicaciesGame::OnAnnounceStep(unsigned extra, unsigned) {
  Presenter& script = m_Rules.GetPresenter();
  if (m_nStep == 0) return static_cast<int>(extra);
  if (m_nStep <= 4) {
    void (Presenter::*const lines[4])() = {&Presenter::SayContestants, &Presenter::SayRule1, &Presenter::SayRule2,
                                            &Presenter::SayRule3};
    (script.*lines[m_nStep - 1])();
    ++m_nStep;
  } else if (m_nStep == 5 || m_nStep == 6) {
    if (m_nStep == 5) script.SayStart();
    m_nStep = 7;
    OnIntroDone();
  } else {
    m_StepTimer.Enable(false);
    StartContest();
  }
  return static_cast<int>(extra);
}

void CDelicaciesGame::TakeForPlayer() {
  if (m_Rules.CanTake(0)) m_Rules.Take(0);
}

// Only the countdown stops; the dialog stays open until a key, a click or the big host's final
// callback leads to Finish.
void CDelicaciesGame::OnContestOver() { m_Clock.Stop(); }

void CDelicaciesGame::Finish() {
  // Once the dialog has ended (an Enter and a click in one frame), the prize is not
  // given again.
  if (m_bEndModal) return;
  // The winner is null when nobody is left or nobody has eaten by time-up; no prize is given then.
  FoodGameJoiner* winner = m_Rules.GetWinner();
  if (winner && winner->GetId() == 0) GivePartyPrize(this, "CDelicaciesGame");
  EndDialog(0);
}

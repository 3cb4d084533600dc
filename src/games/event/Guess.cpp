/*
 * Runs the match as a state machine in m_nState, which OnCommand, OnTimer and Step move on
 * together. A pick starts state 5; ticks of timer B then drive the hands in (5, 6) and out (9,
 * 10), while timer A ends the pauses before the judgement (7 to 8) and after the throw (15 to 20).
 * Decide either returns to 1 for another throw or ends the match through 30, 40 or 50. Giving up
 * runs through 80, the shaking face in 90, and 100. Both endings meet in 110, which waits for the
 * closing click.
 */
#include "games/event/Guess.h"

#include <string>

#include "platform/Rand.h"

namespace {

const std::string kGuessFolder = "UIData\\zoq\\guess\\";

std::string GuessPath(const char* name) { return kGuessFolder + name; }

// The hands a choice shows (choice 1 to 3).
const char* const kThrown[] = {"bbao.tgl", "bjian.tgl", "bchui.tgl"};

struct ButtonDef {
  const char* picture;
  int x, y;
};
constexpr ButtonDef kButtonDefs[CGuess::kButtons] = {
    {"ok.bmp", 287, 332}, {"ok.bmp", 464, 332}, {"ok.bmp", 635, 332}, {"again.bmp", 97, 269}, {"exit.bmp", 97, 320},
};

constexpr POINT kFaceAt{223, 60};
constexpr POINT kTheirStart{800, 100};
constexpr POINT kMyStart{-150, 200};  // after a throw; the first throw starts at y 300
constexpr int kSlide = 100;
constexpr int kShakes = 10;  // the counter's last value: eleven shakes

// The texts of the match.
enum : UINT {
  TEXT_LOST_FIRST = 795, TEXT_LOST = 796, TEXT_WON = 797, TEXT_GIVEN_UP = 798, TEXT_THROW_WON = 799,
  TEXT_THROW_DRAWN = 800, TEXT_THROW_LOST = 801, TEXT_FIRST_WIN = 802, GUESS_TEXT_OPENING = 803,
};

void LoadAt(C_DXTGA& picture, const char* name, int x, int y) {
  picture.Load(GuessPath(name).c_str(), FALSE);
  picture.MoveTo(x, y, FALSE);
}

}  // namespace

CGuess::~CGuess() = default;

BOOL CGuess::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  LoadAt(m_aHandPicture[0], "bao.tgl", 224, 305);
  LoadAt(m_aHandPicture[1], "jian.tgl", 401, 305);
  LoadAt(m_aHandPicture[2], "chui.tgl", 572, 305);
  LoadAt(m_Face, "normal.tgl", kFaceAt.x, kFaceAt.y);
  LoadAt(m_TheirHand, "null.tgl", kTheirStart.x, kTheirStart.y);
  LoadAt(m_MyHand, "null.tgl", -150, 300);
  LoadAt(m_Title, "text.tgl", 70, 58);
  m_Lamp.Load(GuessPath("light.tgl").c_str(), FALSE);
  m_LitLamp.Load(GuessPath("victory.tgl").c_str(), FALSE);
  for (int i = 0; i < kButtons; ++i)
    CreateButton(m_aButton[i], i + 1, kButtonDefs[i].x, kButtonDefs[i].y, GuessPath(kButtonDefs[i].picture).c_str());
  // These two are enabled only in state 60, after a lost match.
  m_aButton[ID_AGAIN - 1].SetState(C_DXButton::STATE_DISABLED);
  m_aButton[ID_GIVEUP - 1].SetState(C_DXButton::STATE_DISABLED);
  m_TimerA.Create(TIMER_A, this, 500, FALSE);
  // Both timers are paused until a throw or a slide needs them.
  m_TimerA.Pause();
  m_TimerB.Create(TIMER_B, this, 25, TRUE);
  m_TimerB.Pause();
  CreateLabel(GUESS_TEXT_OPENING, 36);
  m_Label.SetShadow(1);
  m_nState = 1;
  return 1;
}

void CGuess::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  for (int i = 0; i < 3; ++i) m_aButton[i].Update(pElapsedMs);
  m_TimerA.Update(pElapsedMs);
  m_aButton[ID_AGAIN - 1].Update(pElapsedMs);
  m_aButton[ID_GIVEUP - 1].Update(pElapsedMs);
  m_Face.Update(pElapsedMs);
  m_TimerB.Update(pElapsedMs);
  // Runs after the timers, so a state that a tick sets during their Update is carried out in the
  // same frame.
  Step();
}

void CGuess::Step() {
  switch (m_nState) {
    case 6: SlideIn(); break;
    case 8: ShowJudgement(); break;
    case 10: SlideOut(); break;
    case 20:
      Decide();
      // Decide has already chosen the next state; the face goes back to normal whichever it is.
      m_Face.Load(GuessPath("normal.tgl").c_str(), FALSE);
      break;
    case 30:
      SetLabel(TEXT_LOST_FIRST);
      m_nState = 60;
      break;
    case 40:
      SetLabel(TEXT_WON);
      m_bWon = 1;
      m_nState = 70;
      break;
    case 50:
      SetLabel(TEXT_LOST);
      m_nState = 60;
      break;
    case 60:
      // State 60 repeats this every frame, so a command that disables the buttons must also leave
      // the state, as ID_AGAIN does.
      m_aButton[ID_AGAIN - 1].SetState(C_DXButton::STATE_NORMAL);
      m_aButton[ID_GIVEUP - 1].SetState(C_DXButton::STATE_NORMAL);
      break;
    case 70:
      ShowPush(TRUE);
      m_nState = 110;
      break;
    case 80:
      SetLabel(TEXT_GIVEN_UP);
      m_nState = 90;
      break;
    case 90:
      m_TimerB.Start(100, FALSE);
      m_TimerB.Resume();
      break;
    case 100:
      m_Face.Load(GuessPath("lose.tgl").c_str(), FALSE);
      ShowPush(TRUE);
      m_nState = 110;
      break;
    default: break;  // waiting for a pick, a timer or the closing click
  }
}

void CGuess::SlideIn() {
  // On the first throw the player's hand goes from -150 through -50, 50 and 150 to 250 while the
  // other goes from 800 to 400. The fifth call finds 250 and puts both on their exact places.
  // Going back to state 5 makes each move wait for a tick of timer B.
  if (m_MyHand.GetX() < 200) {
    m_TheirHand.MoveTo(m_TheirHand.GetX() - kSlide, 100, TRUE);
    m_MyHand.MoveTo(m_MyHand.GetX() + kSlide, 200, TRUE);
    m_nState = 5;
    return;
  }
  m_MyHand.MoveTo(200, 200, TRUE);
  m_TheirHand.MoveTo(450, 100, TRUE);
  // Timer A takes over from timer B here: its tick moves state 7 to 8, so the hands rest before
  // they are judged.
  m_TimerA.Stop();
  m_TimerA.Resume();
  m_TimerB.Pause();
  m_nState = 7;
}

void CGuess::ShowJudgement() {
  switch (Judge(m_nMine, m_nTheirs)) {
    case 1:
      // The face belongs to the opponent, so it shows the losing picture when the player wins the
      // throw, and the winning one when the player loses.
      m_Face.Load(GuessPath("lose.tgl").c_str(), FALSE);
      SetLabel(TEXT_THROW_WON);
      ++m_nWon;
      break;
    case 2:
      m_Face.Load(GuessPath("draw.tgl").c_str(), FALSE);
      SetLabel(TEXT_THROW_DRAWN);
      // A drawn throw changes neither count and is simply played again.
      break;
    default:
      m_Face.Load(GuessPath("win.tgl").c_str(), FALSE);
      SetLabel(TEXT_THROW_LOST);
      ++m_nLost;
      break;
  }
  m_TimerB.Stop();
  m_TimerB.Resume();
  m_Label.Show(TRUE);
  m_nState = 9;
}

void CGuess::SlideOut() {
  // The way back: from 200 the player's hand takes four moves to reach -200, and the next call
  // ends the slide.
  if (m_MyHand.GetX() > -200) {
    m_TheirHand.MoveTo(m_TheirHand.GetX() + kSlide, 100, TRUE);
    m_MyHand.MoveTo(m_MyHand.GetX() - kSlide, 200, TRUE);
    m_nState = 9;
    return;
  }
  m_TheirHand.MoveTo(kTheirStart.x, kTheirStart.y, TRUE);
  // Set back to the start at -150 rather than left at -200, so that the next slide in takes the
  // same number of moves.
  m_MyHand.MoveTo(kMyStart.x, kMyStart.y, TRUE);
  m_TimerA.Stop();
  m_TimerA.Resume();
  m_TimerB.Pause();
  m_nState = 15;
}

void CGuess::Decide() {
  // A loss with no win before it ends the match at once, so this test comes first. State 50
  // therefore needs a won throw earlier in the match; at one win and one loss the match goes on.
  if (m_nLost == 1 && m_nWon == 0) {
    m_nState = 30;
  } else if (m_nWon >= 2) {
    m_nState = 40;
  } else if (m_nLost >= 2) {
    m_nState = 50;
  } else {
    if (m_nLost == 0 && m_nWon == 1 && m_bFirstWinText) {
      SetLabel(TEXT_FIRST_WIN);
      // The text appears once in the life of the dialog, as starting again does not set the flag
      // back.
      m_bFirstWinText = 0;
    }
    EnablePicks(TRUE);
    m_TheirHand.Load(GuessPath("null.tgl").c_str(), FALSE);
    m_MyHand.Load(GuessPath("null.tgl").c_str(), FALSE);
    m_nState = 1;
  }
}

void CGuess::ShakeStep() {
  // Even counts put the face at x 173, odd ones at 273. The tick that finds 10 puts it back at 223
  // in the same call and ends the shaking.
  m_Face.MoveTo(m_nShake % 2 == 0 ? kFaceAt.x - 50 : kFaceAt.x + 50, kFaceAt.y, TRUE);
  if (m_nShake >= kShakes) {
    m_Face.MoveTo(kFaceAt.x, kFaceAt.y, TRUE);
    m_nState = 100;
    m_TimerB.Pause();
  } else {
    ++m_nShake;
  }
}

void CGuess::EnablePicks(BOOL bEnable) {
  for (int i = 0; i < 3; ++i) m_aButton[i].SetState(bEnable ? C_DXButton::STATE_NORMAL : C_DXButton::STATE_DISABLED);
}

int CGuess::Judge(int mine, int theirs) {
  if (mine == theirs) return 2;
  // Cloth beats hammer, hammer beats scissors, scissors beat cloth.
  const bool beats = (mine == 1 && theirs == 3) || (mine == 3 && theirs == 2) || (mine == 2 && theirs == 1);
  return beats ? 1 : 3;
}

void CGuess::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& button : m_aButton) button.ProcessMouse();
}

int CGuess::Draw() {
  if (!DrawStage()) return 0;
  m_Label.Draw();
  m_Title.Draw();
  // The upper row counts the opponent's wins, the lower row the player's.
  const POINT lamps[4] = {{80, 108}, {150, 108}, {80, 208}, {150, 208}};
  for (const POINT& p : lamps) {
    // One picture serves all four lamps, so it has to be moved before each draw.
    m_Lamp.MoveTo(p.x, p.y, FALSE);
    m_Lamp.Draw();
  }
  // Each row fills from the right: the first win lights the lamp at x 150, the second the one at x
  // 80.
  const struct {
    bool lit;
    POINT at;
  } lit[4] = {{m_nWon >= 1, {150, 208}}, {m_nWon >= 2, {80, 208}}, {m_nLost >= 1, {150, 108}}, {m_nLost >= 2, {80, 108}}};
  for (const auto& l : lit) {
    if (!l.lit) continue;
    m_LitLamp.MoveTo(l.at.x, l.at.y, FALSE);
    m_LitLamp.Draw();
  }
  m_Face.Draw();
  for (C_DXTGA& hand : m_aHandPicture) hand.Draw();
  for (C_DXButton& button : m_aButton) button.Draw();
  m_TheirHand.Draw();
  m_MyHand.Draw();
  return 0;
}

void CGuess::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  // The result is reported only here, so clicks during the match set no switch.
  if (m_nState != 110) return;
  SetResult(m_bWon ? "caiquan01" : "caiquan02");
  EndGame();
}

void CGuess::OnCommand(WPARAM* pW, LPARAM*) {
  // From state 100 on the match is over and a late command must not pull it back into play.
  if (m_nState >= 100) return;
  const int id = LOWORD(*pW);
  switch (id) {
    case ID_CLOTH:
    case ID_SCISSORS:
    case ID_HAMMER: {
      m_MyHand.Load(GuessPath(kThrown[id - 1]).c_str(), FALSE);
      // No new pick until Decide or ID_AGAIN enables the buttons, as it would restart the throw in
      // mid-slide.
      EnablePicks(FALSE);
      m_nMine = id;
      const int r = plat::rand() % 3;
      // r indexes kThrown from 0, while choices count from 1: r = 2 shows "bchui.tgl" and is
      // stored as 3, the hammer.
      m_nTheirs = r + 1;
      m_TheirHand.Load(GuessPath(kThrown[r]).c_str(), FALSE);
      m_TimerB.Stop();
      m_TimerB.Resume();
      m_nState = 5;
      break;
    }
    case ID_AGAIN:
      EnablePicks(TRUE);
      m_aButton[ID_AGAIN - 1].SetState(C_DXButton::STATE_DISABLED);
      m_aButton[ID_GIVEUP - 1].SetState(C_DXButton::STATE_DISABLED);
      // Only the counts start over; the match is again open to a loss on its first throw.
      m_nWon = m_nLost = 0;
      m_nState = 1;
      break;
    case ID_GIVEUP: m_nState = 80; break;
    default: break;
  }
}

void CGuess::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  if (*pTimerID == TIMER_A) {
    // A tick counts only in the state that waits for it, so a stray one cannot skip a step.
    if (m_nState == 7) m_nState = 8;
    else if (m_nState == 15) m_nState = 20;
  } else if (*pTimerID == TIMER_B) {
    if (m_nState == 5) m_nState = 6;
    else if (m_nState == 9) m_nState = 10;
    else if (m_nState == 90) ShakeStep();
  }
}

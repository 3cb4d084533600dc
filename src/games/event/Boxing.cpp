/*
 * Runs a boxing match as a state machine in m_nState. Step, called at the end of Update, does a
 * state's work and moves on; states without a case, such as 20, 35, 70 and 105, wait until
 * OnCommand, OnTimer or OnLButtonUp sets the next one. A turn goes through 10, 20, 30, 35 and 40,
 * a real-time round through 60, 65, 70, 75, 35 and 40, and rounds repeat until a fighter is at 0.
 * Then 80, 90 or 100 settles the bout and leads to 105 for another bout or 110 for the end.
 */
#include "games/event/Boxing.h"

#include <algorithm>
#include <string>

#include "data/LanguageText.h"
#include "games/event/NewBoxDlg.h"
#include "platform/Rand.h"

namespace {

const std::string kOldBoxingFolder = "UIData\\zoq\\boxing\\";

enum : UINT {
  BOXING_TEXT_OPENING = 833,  // 834 to 837: the moves
  TEXT_REAL_TIME = 838,
  TEXT_TURNS = 839,
  TEXT_NEXT_BOUT = 840,
  BOXING_TEXT_WON = 841,
  BOXING_TEXT_LOST = 842,
  TEXT_PLAYER_NAME = 874,
  TEXT_OPPONENT_NAME = 875,
};

constexpr POINT kOldFighterAt[2] = {{99, 56}, {401, 56}};
constexpr POINT kNameAt[2] = {{107, 247}, {574, 247}};
constexpr POINT kOldSweatAt[2] = {{220, 100}, {550, 100}};
constexpr POINT kOldBarAt[2] = {{99, 295}, {496, 295}};
constexpr POINT kMoveButtonAt[CBoxing::kMoves] = {{308, 316}, {328, 299}, {326, 338}, {410, 316}};
// The left pair counts the bouts won, the right pair the bouts lost; Draw lights each pair from
// the middle outwards.
constexpr POINT kOldLampAt[4] = {{215, 325}, {265, 325}, {510, 325}, {560, 325}};
constexpr const char* kNormal[2] = {"normal1.tgl", "normal2.tgl"};
// What an equal move costs both, and what a won pair costs the loser, by move 1 to 4.
constexpr int kEqualLoss[CBoxing::kMoves + 1] = {0, 20, 30, 10, 40};
// The pairs that hit: winner, loser, loss. 1 against 3 and 2 against 4 hit nobody.
constexpr struct { int winner, loser, loss; } kHits[] = {{2, 1, 30}, {3, 2, 30}, {4, 3, 40}, {1, 4, 40}};

std::string OldBoxing(const char* name) { return kOldBoxingFolder + name; }

}  // namespace

CBoxing::~CBoxing() = default;

BOOL CBoxing::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  for (int f = 0; f < 2; ++f) {
    m_aFighter[f].Load(OldBoxing(kNormal[f]).c_str(), FALSE);
    m_aFighter[f].MoveTo(kOldFighterAt[f].x, kOldFighterAt[f].y, FALSE);
    m_aNameFrame[f].Load(OldBoxing("kuang.tgl").c_str(), FALSE);
    m_aNameFrame[f].MoveTo(kNameAt[f].x, kNameAt[f].y, FALSE);
  }
  m_Lamp.Load("UIData\\zoq\\guess\\light.tgl", FALSE);
  m_LitLamp.Load("UIData\\zoq\\guess\\victory.tgl", FALSE);
  for (int f = 0; f < 2; ++f) {
    m_aSweat[f].Load(OldBoxing("water.tgl").c_str(), FALSE);
    m_aSweat[f].MoveTo(kOldSweatAt[f].x, kOldSweatAt[f].y, FALSE);
    m_aSweat[f].SetPlayFlags(0);
    m_aSweat[f].Show(FALSE);
  }
  for (int i = 0; i < kMoves; ++i) {
    const std::string file = OldBoxing((std::to_string(i + 1) + ".bmp").c_str());
    CreateButton(m_aMoveButton[i], ID_MOVE_FIRST + i, kMoveButtonAt[i].x, kMoveButtonAt[i].y, file.c_str());
    m_aMoveButton[i].SetPixelHitTest(TRUE);
  }
  EnableMoves(FALSE);
  CreateButton(m_aModeButton[0], ID_REAL_TIME, 100, 330, OldBoxing("jishi.bmp").c_str());
  CreateButton(m_aModeButton[1], ID_TURNS, 610, 330, OldBoxing("huihe.bmp").c_str());
  for (int f = 0; f < 2; ++f) {
    m_aBar[f].Create(OldBoxing("hp.bmp").c_str(), kOldBarAt[f].x, kOldBarAt[f].y, FALSE);
    m_aBarBack[f].Create(OldBoxing("hpbk.bmp").c_str(), kOldBarAt[f].x, kOldBarAt[f].y, FALSE);
  }
  const UINT names[2] = {TEXT_PLAYER_NAME, TEXT_OPPONENT_NAME};
  for (int f = 0; f < 2; ++f) {
    C_DXStaticText& name = m_aName[f];
    name.Create(LoadResString(names[f]).c_str(), 120, 30, 0, 0, 0, nullptr);
    name.MoveTo(kNameAt[f].x, kNameAt[f].y, FALSE);
    name.SetTextColor(RGB(0, 0, 0));
    name.SetFont("Arial", 700, 24, 0);
  }
  CreateLabel(BOXING_TEXT_OPENING, 24);
  m_UnusedTimer.Create(TIMER_UNUSED, this, 50, TRUE);
  m_UnusedTimer.Pause();
  m_ExchangeTimer.Create(TIMER_EXCHANGE, this, 2000, FALSE);
  m_ExchangeTimer.Pause();
  m_AnswerTimer.Create(TIMER_ANSWER, this, 1000, FALSE);
  m_AnswerTimer.Pause();
  MakeBoxingSound(m_NoHitSound, this, "sound\\quanji02.wav");
  MakeBoxingSound(m_HitSound, this, "sound\\quanji01.wav");
  // Step has no case for 1, so the match waits here for a mode button; the move buttons stay
  // disabled until state 10 or 60.
  m_nState = 1;
  return 1;
}

void CBoxing::EnableMoves(BOOL bEnable) {
  for (C_DXButton& button : m_aMoveButton)
    button.SetState(bEnable ? C_DXButton::STATE_NORMAL : C_DXButton::STATE_DISABLED);
}

void CBoxing::ShowFighter(int fighter, const char* picture) {
  m_aFighter[fighter].Load(OldBoxing(picture).c_str(), FALSE);
}

void CBoxing::SetBars() {
  const int hp[2] = {m_nPlayerHP, m_nOpponentHP};
  for (int f = 0; f < 2; ++f) {
    // Multiplying before dividing keeps the integer result from falling to 0: 70 hit points give
    // 70 * 216 / 100 = 151 pixels.
    const RECT src{0, 0, hp[f] * kBarWidth / kHitPoints, kBarHeight};
    m_aBar[f].SetSrcRect(&src, TRUE, TRUE);
  }
}

void CBoxing::RestoreHitPoints(bool bars) {
  m_nPlayerHP = m_nOpponentHP = kHitPoints;
  if (bars) SetBars();
}

void CBoxing::OpponentDraw() {
  // The remainder 0 to 3 plus 1 gives the move, which also picks its text: move 3 shows 833 + 3 =
  // 836.
  m_nOpponentMove = plat::rand() % kMoves + 1;
  m_aName[1].SetText(LoadResString(BOXING_TEXT_OPENING + m_nOpponentMove).c_str());
}

// Both moves must be set before the call. Player 2 against opponent 1 matches the first entry of
// kHits, so winner is 2 and loss 30, and an opponent at 100 drops to 70. A pair that is not in the
// table leaves winner at 0 and costs nothing.
void CBoxing::Exchange() {
  const int m = m_nPlayerMove, c = m_nOpponentMove;
  int playerLoss = 0, opponentLoss = 0;
  if (m == c) {
    playerLoss = opponentLoss = kEqualLoss[c];
    ShowFighter(0, "hit1.tgl");
    ShowFighter(1, "hit2.tgl");
  } else {
    int winner = 0, loss = 0;
    if (m == 0) {
      // No answer in time: the opponent's blow lands whole.
      winner = c;
      loss = kEqualLoss[c];
    }
    // The table's moves start at 1, so with m at 0 nothing matches and the winner and loss set
    // above stand.
    for (const auto& hit : kHits) {
      if (hit.winner == m && hit.loser == c) winner = m, loss = hit.loss;
      if (hit.winner == c && hit.loser == m) winner = c, loss = hit.loss;
    }
    if (winner == 0) {
      ShowFighter(0, kNormal[0]);
      ShowFighter(1, kNormal[1]);
      for (C_DXTGA& sweat : m_aSweat) {
        sweat.Show(TRUE);
        sweat.SetFrame(0);
        sweat.Play();
      }
    } else {
      const bool playerWins = m != 0 && winner == m;
      (playerWins ? opponentLoss : playerLoss) = loss;
      ShowFighter(0, playerWins ? "hit1.tgl" : "yun1.tgl");
      ShowFighter(1, playerWins ? "yun2.tgl" : "hit2.tgl");
      m_HitSound.Play(FALSE, FALSE);
    }
  }
  // Hit points stop at 0, so a bar never takes a negative width.
  m_nPlayerHP = std::max(0, m_nPlayerHP - playerLoss);
  m_nOpponentHP = std::max(0, m_nOpponentHP - opponentLoss);
  SetBars();
}

void CBoxing::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  m_UnusedTimer.Update(pElapsedMs);
  m_ExchangeTimer.Update(pElapsedMs);
  m_AnswerTimer.Update(pElapsedMs);
  for (C_DXTGA& sweat : m_aSweat) sweat.Update(pElapsedMs);
  // Step comes last, so a state set while the timers update is acted on in the same pass.
  Step();
}

void CBoxing::Step() {
  switch (m_nState) {
    case 10:
      EnableMoves(TRUE);
      m_nState = 20;
      break;
    case 30:
      OpponentDraw();
      Exchange();
      EnableMoves(FALSE);
      m_ExchangeTimer.Start(2000, TRUE);
      m_nState = 35;
      break;
    case 40: {
      ShowFighter(0, kNormal[0]);
      ShowFighter(1, kNormal[1]);
      for (C_DXStaticText& name : m_aName) name.SetText("");
      const bool playerDown = m_nPlayerHP <= 0, opponentDown = m_nOpponentHP <= 0;
      if (!playerDown && !opponentDown) {
        m_nState = m_bRealTime ? 60 : 10;
        break;
      }
      ShowPush(TRUE);
      // Equal moves can bring both fighters to 0 in one exchange, so that case is tested first;
      // otherwise the opponent's fall alone would give the player the bout.
      m_nState = playerDown && opponentDown ? 90 : opponentDown ? 80 : 100;
      break;
    }
    case 60:
      EnableMoves(TRUE);
      m_nState = 65;
      break;
    case 65:
      // The draw belongs here, ahead of the player's answer, so case 75 must not draw again; case
      // 30 draws and exchanges in one go.
      OpponentDraw();
      m_AnswerTimer.Start(1000, TRUE);
      m_nState = 70;
      break;
    case 75:
      Exchange();
      EnableMoves(FALSE);
      // Cleared for the next round: a move left over from this one would count as an answer when
      // the timer runs out.
      m_nPlayerMove = 0;
      m_ExchangeTimer.Start(2000, TRUE);
      m_nState = 35;
      break;
    case 80:
      ShowFighter(1, "dao2.tgl");
      // This state is left in the same pass, so a bout is counted once. The result switch is set
      // as soon as the second win is counted, before the closing click.
      if (++m_nWon >= 2) {
        SetLabel(BOXING_TEXT_WON);
        SetResult("quanji01");
        m_nState = 110;
      } else {
        RestoreHitPoints(true);
        SetLabel(TEXT_NEXT_BOUT);
        m_nState = 105;
      }
      break;
    case 90:
      // A double knock-out raises neither m_nWon nor m_nLost, so the bout is fought again.
      ShowFighter(0, "dao1.tgl");
      ShowFighter(1, "dao2.tgl");
      SetLabel(TEXT_NEXT_BOUT);
      RestoreHitPoints(false);
      m_nState = 105;
      break;
    case 100:
      ShowFighter(0, "dao1.tgl");
      SetLabel(BOXING_TEXT_LOST);
      if (++m_nLost >= 2) {
        SetLabel(BOXING_TEXT_LOST);
        SetResult("quanji02");
        m_nState = 110;
      } else {
        RestoreHitPoints(true);
        SetLabel(TEXT_NEXT_BOUT);
        m_nState = 105;
      }
      break;
    default:
      break;  // waiting for a click, a move or a timer
  }
}

void CBoxing::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& button : m_aMoveButton) button.ProcessMouse();
  for (C_DXButton& button : m_aModeButton) button.ProcessMouse();
}

int CBoxing::Draw() {
  if (!DrawStage()) return 0;
  for (C_DXTGA& fighter : m_aFighter) fighter.Draw();
  for (C_DXTGA& frame : m_aNameFrame) frame.Draw();
  for (int f = 0; f < 2; ++f) {
    // The bar is cut to the hit points and drawn over its backing, which shows through where
    // points are lost.
    m_aBarBack[f].Draw();
    m_aBar[f].Draw();
  }
  for (C_DXButton& button : m_aMoveButton) button.Draw();
  m_Label.Draw();
  for (C_DXStaticText& name : m_aName) name.Draw();
  for (C_DXButton& button : m_aModeButton) button.Draw();
  for (const POINT& at : kOldLampAt) {
    // One picture serves all four places by being moved before each draw; the lit lamps then go on
    // top.
    m_Lamp.MoveTo(at.x, at.y, FALSE);
    m_Lamp.Draw();
  }
  for (C_DXTGA& sweat : m_aSweat) sweat.Draw();
  const struct {
    bool lit;
    POINT at;
  } lit[4] = {{m_nWon >= 1, kOldLampAt[1]},
              {m_nWon >= 2, kOldLampAt[0]},
              {m_nLost >= 1, kOldLampAt[2]},
              {m_nLost >= 2, kOldLampAt[3]}};
  for (const auto& l : lit) {
    if (!l.lit) continue;
    m_LitLamp.MoveTo(l.at.x, l.at.y, FALSE);
    m_LitLamp.Draw();
  }
  return 0;
}

void CBoxing::Acknowledge() {
  ShowPush(FALSE);
  m_Label.SetText("");
}

void CBoxing::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 5 || m_nState == 55) {
    Acknowledge();
    // The click that dismisses the mode's message starts play: 5 leads to the first turn, 55 to
    // the first real-time round.
    m_nState = m_nState == 5 ? 10 : 60;
  } else if (m_nState == 105) {
    Acknowledge();
    ShowFighter(0, kNormal[0]);
    ShowFighter(1, kNormal[1]);
    m_nState = m_bRealTime ? 60 : 10;
  } else if (m_nState >= 110) {
    EndGame();
  }
}

void CBoxing::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= ID_MOVE_FIRST && id <= ID_MOVE_LAST) {
    // The button ids 1 to 4 are the move numbers themselves, so the id serves Exchange and the
    // text lookup unchanged.
    m_nPlayerMove = id;
    m_aName[0].SetText(LoadResString(BOXING_TEXT_OPENING + id).c_str());
    if (m_bRealTime) {
      // Without the pause the timer could still run out during the wait in 35 and set 75 again,
      // and that second exchange would find the move cleared to 0 and cost the player a full blow.
      m_AnswerTimer.Pause();
      m_nState = 75;
    } else {
      m_nState = 30;
    }
  } else if (id == ID_REAL_TIME) {
    SetLabel(TEXT_REAL_TIME);
    m_bRealTime = 1;
    m_nState = 55;
  } else if (id == ID_TURNS) {
    SetLabel(TEXT_TURNS);
    m_nState = 5;
  }
}

void CBoxing::OnTimer(UINT* pTimerID) {
  C_BaseWnd::OnTimer(pTimerID);
  // The exchange timer ends the two-second wait in 35 that keeps the hit pictures in view. The
  // answer timer running out leaves m_nPlayerMove at 0, which Exchange takes as no answer.
  if (*pTimerID == TIMER_EXCHANGE)
    m_nState = 40;
  else if (*pTimerID == TIMER_ANSWER)
    m_nState = 75;
}

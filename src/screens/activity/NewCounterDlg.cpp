/*
 * Rolls an amount into or out of the player's money, one digit wheel after another, with each
 * Update making one Step. SetLayout must come before SetAmount, which uses its place and
 * direction; Create starts the sound. The money changes only inside Step, so closing the dialog
 * before m_bDone is set leaves the rest of the amount unbooked.
 */
#include "screens/activity/NewCounterDlg.h"

#include <algorithm>
#include <cstdlib>

#include "services/Board.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"

namespace {
// Where each wheel's window lies from the counter's corner, ones first.
constexpr int kWheelX[CNewCounterDlg::kWheels] = {129, 112, 95, 79, 62};
constexpr int kWheelY = 124;
constexpr int kUnit[CNewCounterDlg::kWheels] = {1, 10, 100, 1000, 10000};
// Three steps of 5 pixels make one digit's height of 15, which ties the money to the wheel;
// another step size would break the match.
constexpr int kStepsPerUnit = 3;
}  // namespace

CNewCounterDlg::CNewCounterDlg() = default;

CNewCounterDlg::~CNewCounterDlg() { m_Sound.Stop(FALSE); }

void CNewCounterDlg::SetLayout(int x, int y, BOOL bRollUp, int step) {
  m_nX = x;
  m_nY = y;
  m_bRollUp = bRollUp;
  m_nStep = step;
  m_nPos = 0;
}

void CNewCounterDlg::SetAmount(int amount) {
  m_nAmount = amount;
  m_bPositive = amount >= 0;
  m_bmpFrame.Create(kFrame, m_nX, m_nY, FALSE);
  m_bmpFrame.SetColorKey(0, 0, TRUE);
  // Widened first, because the smallest int has no positive counterpart in int.
  const long long a = std::llabs(static_cast<long long>(amount));
  m_anTarget[0] = static_cast<int>(a % 10) * kDigitHeight;
  m_anTarget[1] = static_cast<int>(a / 10 % 10) * kDigitHeight;
  m_anTarget[2] = static_cast<int>(a / 100 % 10) * kDigitHeight;
  m_anTarget[3] = static_cast<int>(a / 1000 % 10) * kDigitHeight;
  // Takes all that is left, not one digit: 123456 gives 12 * 15 = 180, which ShowWheel wraps to
  // 30, the digit 2.
  m_anTarget[4] = static_cast<int>(a / 10000) * kDigitHeight;
  for (int w = 0; w < kWheels; ++w) {
    m_abmpWheel[w].Create(kDigits, m_nX + kWheelX[w], m_nY + kWheelY, FALSE);
    m_anSteps[w] = 0;
    m_abWheelDone[w] = 0;
    ShowWheel(w, m_bRollUp ? 0 : m_anTarget[w]);
  }
  m_nWheel = 0;
  m_nPos = m_bRollUp ? 0 : m_anTarget[0];
  m_bDone = 0;
}

BOOL CNewCounterDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  const BOOL created = CUIDialog::Create(id, notify, x, y);
  m_Sound.Init(0, &g_DXSound, this);
  m_Sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  m_Sound.LoadSound(kSound, 0);
  m_Sound.Play(TRUE, FALSE);
  return created;
}

// The strip holds the digits 0 to 9 from the top; a wheel past 9 (an amount of
// 100000 or more on the ten-thousands wheel) shows its digit within the strip.
void CNewCounterDlg::ShowWheel(int wheel, int pos) {
  C_DXBitmap& strip = m_abmpWheel[wheel];
  const int stripHeight = strip.m_nHeight;
  if (stripHeight < kDigitHeight || strip.m_nWidth < kWheelWidth) return;
  const int cycle = 10 * kDigitHeight;
  // The window must stay within the strip: in one 150 high, position 145 shows from 135.
  const int top = std::min(pos % cycle, stripHeight - kDigitHeight);
  const RECT src{0, top, kWheelWidth, top + kDigitHeight};
  strip.SetSrcRect(&src, TRUE, TRUE);
}

void CNewCounterDlg::FinishWheel() {
  m_abWheelDone[m_nWheel] = 1;
  if (++m_nWheel >= kWheels) {
    m_bDone = 1;
    m_Sound.Stop(FALSE);
    return;
  }
  // Rolling down, a wheel starts at its digit and runs to 0.
  m_nPos = m_bRollUp ? 0 : m_anTarget[m_nWheel];
}

void CNewCounterDlg::Step() {
  if (m_bDone) return;
  // A wheel with nothing to turn takes a step of its own.
  if (m_bRollUp ? m_nPos >= m_anTarget[m_nWheel] : m_nPos <= 0) {
    FinishWheel();
    return;
  }
  const int w = m_nWheel;
  m_nPos = m_bRollUp ? std::min(m_nPos + m_nStep, m_anTarget[w]) : std::max(m_nPos - m_nStep, 0);
  ShowWheel(w, m_nPos);
  // A tens digit of 4 has the target 60, so its 12 steps book 10 four times.
  if (++m_anSteps[w] % kStepsPerUnit == 0) {
    g_MainNpc.AddMoney(m_bPositive ? kUnit[w] : -kUnit[w]);
    if (g_pMainProc) g_pMainProc->UpdateStatus();
  }
  if (m_bRollUp ? m_nPos >= m_anTarget[w] : m_nPos <= 0) {
    if (m_bRollUp) m_nPos = 0;
    FinishWheel();
  }
}

void CNewCounterDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  Step();
}

int CNewCounterDlg::Draw() {
  CDXDialog::Draw();
  m_bmpFrame.Draw();
  for (C_DXBitmap& wheel : m_abmpWheel) wheel.Draw();
  return 0;
}

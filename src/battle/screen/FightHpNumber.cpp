/*
 * Shows hit-point changes as rising, drifting digits or a miss mark. Add places a number above a
 * fighter and Set picks its digit pictures; Start then sets the queue going, and Update and Draw
 * must be called every frame. Within a number, one lead picture, the ones digit or the miss mark,
 * decides whether it is still playing. The list watches that lead to bring in the next number and
 * to run the end callback after the last.
 */
#include "battle/screen/FightHpNumber.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A number stands this far above its fighter, and never above this line.
constexpr int kAboveFighter = 50;
constexpr int kTopY = 160;
constexpr int kLowFighterY = 210;
constexpr int kCentreShift = 15;
// Per frame a number rises 5 pixels and, during the first two thirds of its frames,
// drifts 2 pixels to the right.
constexpr int kRisePerFrame = 5;
constexpr int kDriftPerFrame = 2;
// The burst is centred on digits counted this wide.
constexpr int kBurstDigitWidth = 33;
constexpr int kBurstDrop = 25;

// With 12 frames the drift stops growing at frame 8, 16 pixels to the right, while the number goes
// on rising.
int Drift(int frame, int count) { return std::min(frame, 2 * count / 3); }

void Replay(C_DXTGA& anim) {
  anim.Stop();
  anim.Play();
}

}  // namespace

// ---------------------------------------------------------------------------
// CDXFight_HpNumber

CDXFight_HpNumber::CDXFight_HpNumber() = default;
CDXFight_HpNumber::~CDXFight_HpNumber() = default;

BOOL CDXFight_HpNumber::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_BaseWnd::Create(id, notify, x, y);
  // Only the ones digit and the miss mark get the report id and the notify window here: they are
  // the two pictures Lead can return.
  C_DXTGA& ones = m_aDigit[kDigits - 1];
  ones.SetID(kReportID);
  ones.SetNotifyWnd(notify);
  m_tgaMiss.SetID(kReportID);
  m_tgaBurst.Load(kBurstPicture, FALSE);
  m_tgaMiss.Load(kMissPicture, FALSE);
  m_tgaBurst.SetPlayFlags(IMAGELIST_REPORT);
  m_tgaMiss.SetPlayFlags(IMAGELIST_REPORT);
  m_bCreated = notify != nullptr;
  return m_bCreated;
}

void CDXFight_HpNumber::SetDigitSets(CTgaData* set1, CTgaData* set2, CTgaData* set3, CTgaData* set4) {
  m_apDigitSet[0] = set1;
  m_apDigitSet[1] = set2;
  m_apDigitSet[2] = set3;
  m_apDigitSet[3] = set4;
}

// A value of 0 returns before the digits are touched, so they may still hold an earlier number;
// Update and Draw test m_nValue to leave them out.
void CDXFight_HpNumber::Set(int value, int style, int x, int y, BOOL bBurst) {
  m_nValue = value;
  m_nStyle = style;
  m_bBurst = bBurst;
  C_BaseWnd::MoveTo(x, y, FALSE);
  if (value == 0) {
    m_tgaMiss.MoveTo(x, y, TRUE);
    return;
  }
  // Styles 1 and 2 override the sign; otherwise a positive value takes the first set and a
  // negative one the second.
  CTgaData* set = style == 1 ? m_apDigitSet[2] : style == 2 ? m_apDigitSet[3] : m_apDigitSet[value > 0 ? 0 : 1];
  // Widening to long long first keeps the magnitude of the lowest int representable; -12345 is
  // shown as 9999.
  const int m = static_cast<int>(std::min<long long>(std::llabs(static_cast<long long>(value)), kMaxShown));
  const int digits[kDigits] = {m / 1000, m / 100 % 10, m / 10 % 10, m % 10};
  // The tests use the whole magnitude, not the single digit, so 305 drops its leading zero but
  // keeps the inner one.
  const bool needed[kDigits] = {m >= 1000, m >= 100, m >= 10, true};
  int runX = x;
  for (int i = 0; i < kDigits; ++i) {
    C_DXTGA& digit = m_aDigit[i];
    CTgaData* frames = set ? &set[digits[i]] : nullptr;
    // A digit without loaded frames is hidden and takes no width. If that is the ones digit,
    // IsPlaying is false and the whole number stays undrawn.
    if (!needed[i] || !frames || !frames->IsLoaded()) {
      digit.Show(FALSE);
      continue;
    }
    digit.AttachData(frames, FALSE);
    digit.MoveTo(runX, y, TRUE);
    // Update measures each frame's position from this starting column, because MoveTo overwrites
    // the digit's own position.
    m_anDigitX[i] = runX;
    runX += digit.GetFrameWidth();
    digit.Show(TRUE);
    digit.SetPlayFlags(IMAGELIST_REPORT);
    digit.SetFrameDelay(kDigitFrameMs);
    Replay(digit);
  }
}

void CDXFight_HpNumber::Restart() {
  Replay(m_tgaBurst);
  Replay(m_tgaMiss);
  for (C_DXTGA& digit : m_aDigit) Replay(digit);
}

// Only the animation of what the number shows counts: a miss mark after a number
// of digits (or digits after a miss) must not keep the old animation "playing".
BOOL CDXFight_HpNumber::IsPlaying() {
  C_DXTGA& lead = Lead();
  return lead.m_bCreated && lead.IsVisible() && lead.GetPlayState() == IMAGELIST_PLAYING;
}

BOOL CDXFight_HpNumber::IsHalfWay() {
  // A number that has ended or cannot be shown counts as half way, so it never holds up the queue.
  if (!IsPlaying()) return TRUE;
  C_DXTGA& lead = Lead();
  return lead.GetCurrentFrame() >= (lead.GetFrameCount() + 1) / 2;
}

void CDXFight_HpNumber::Update(int* pElapsedMs) {
  if (!IsPlaying()) return;
  if (m_nValue == 0) {
    m_tgaMiss.Update(pElapsedMs);
    const int f = m_tgaMiss.GetCurrentFrame();
    const int g = Drift(f, m_tgaMiss.GetFrameCount());
    m_tgaMiss.MoveTo(m_nX + kDriftPerFrame * g, m_nY - kRisePerFrame * f, TRUE);
    return;
  }
  int first = -1, moved = 0;
  for (int i = 0; i < kDigits; ++i) {
    C_DXTGA& digit = m_aDigit[i];
    if (!digit.IsVisible() || !digit.m_bCreated || digit.GetPlayState() != IMAGELIST_PLAYING) continue;
    digit.Update(pElapsedMs);
    const int f = digit.GetCurrentFrame();
    const int c = digit.GetFrameCount();
    // Positions are worked out from the start each time, not added up, so skipped frames do no
    // harm. The last term pulls the digits together: with 10 frames the tens digit (i = 2) stands
    // 20 pixels left of its starting column.
    digit.MoveTo(m_anDigitX[i] + kDriftPerFrame * Drift(f, c) - i * c, m_nY - kRisePerFrame * f, TRUE);
    if (first < 0) first = i;
    ++moved;
  }
  if (m_bBurst && m_aDigit[kDigits - 1].GetPlayState() != IMAGELIST_PLAYING) m_tgaBurst.Invalidate();
  if (!m_bBurst) return;
  m_tgaBurst.Update(pElapsedMs);
  if (first < 0) return;
  const SIZE burst = m_tgaBurst.GetSize();
  const C_DXTGA& lead = m_aDigit[first];
  // The burst's centre lies half the digits' width right of the first moving digit and 25 pixels
  // below its top. A burst 133 wide behind 3 digits starts (133 - 99) / 2 = 17 pixels left of that
  // digit.
  m_tgaBurst.MoveTo(lead.m_nX - (burst.cx - kBurstDigitWidth * moved) / 2, lead.m_nY - burst.cy / 2 + kBurstDrop, TRUE);
}

int CDXFight_HpNumber::Draw() {
  if (!IsPlaying()) return 0;
  if (m_nValue == 0) {
    m_tgaMiss.Draw();
    return 0;
  }
  // The burst is drawn first so that the digits lie over it.
  if (m_bBurst) m_tgaBurst.Draw();
  for (C_DXTGA& digit : m_aDigit) digit.Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// CDXFight_HpNumberList

CDXFight_HpNumberList::CDXFight_HpNumberList() = default;
CDXFight_HpNumberList::~CDXFight_HpNumberList() = default;

BOOL CDXFight_HpNumberList::Create(int, C_BaseWnd* notify) {
  for (CDXFight_HpNumber& number : m_aNumber) number.Create(0, notify, 0, 0);
  return notify != nullptr;
}

void CDXFight_HpNumberList::SetDigitSets(CTgaData* set1, CTgaData* set2, CTgaData* set3, CTgaData* set4) {
  for (CDXFight_HpNumber& number : m_aNumber) number.SetDigitSets(set1, set2, set3, set4);
}

// The position is taken from the fighter now and does not follow it later.
void CDXFight_HpNumberList::Add(int value, int style, C_BaseWnd* fighter, BOOL bBurst) {
  if (m_nCount >= kNumbers || !fighter) return;
  const SIZE size = fighter->GetSize();
  const int x = fighter->GetX() + size.cx / 2 - kCentreShift;
  // A fighter at y 300 gets its number at 250; one at 180 is counted as 210 and gets 160.
  const int y = std::max(std::max(fighter->GetY(), kLowFighterY) - kAboveFighter, kTopY);
  m_aNumber[m_nCount].Set(value, style, x, y, bBurst);
  ++m_nCount;
}

void CDXFight_HpNumberList::Clear() {
  m_nCount = 0;
  m_nCurrent = 0;
  m_bPlaying = 0;
}

int CDXFight_HpNumberList::Start() {
  if (m_nCount > 0) {
    m_bPlaying = 1;
    m_nCurrent = 0;
    // All numbers are restarted here because Update moves m_nCurrent on without a restart; those
    // further back are not updated until their turn.
    for (int i = 0; i < m_nCount; ++i) m_aNumber[i].Restart();
  }
  return m_nCount;
}

// Brings in the next number without waiting for the current one to be half way.
void CDXFight_HpNumberList::ShowNext() {
  if (!m_bPlaying || m_nCurrent >= m_nCount - 1) return;
  ++m_nCurrent;
  m_aNumber[m_nCurrent].Restart();
}

void CDXFight_HpNumberList::Update(int* pElapsedMs) {
  if (!m_bPlaying) return;
  for (int i = 0; i <= m_nCurrent && i < kNumbers; ++i) m_aNumber[i].Update(pElapsedMs);
  if (m_nCurrent == m_nCount - 1) {
    // The list ends with its last number. The flag is cleared before the callback runs and nothing
    // is changed after it, so a callback may start the list again.
    m_bPlaying = m_aNumber[m_nCurrent].IsPlaying();
    if (!m_bPlaying && m_pEndCallback) (*m_pEndCallback)();
    return;
  }
  while (m_nCurrent < m_nCount - 1 && m_aNumber[m_nCurrent].IsHalfWay()) ++m_nCurrent;
}

void CDXFight_HpNumberList::Draw() {
  if (!m_bPlaying) return;
  for (int i = 0; i <= m_nCurrent && i < kNumbers; ++i) m_aNumber[i].Draw();
}

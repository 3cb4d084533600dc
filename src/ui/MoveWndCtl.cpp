#include "ui/MoveWndCtl.h"

#include <cmath>
#include <limits>

namespace {

// A curve's value as a pixel offset, truncated toward zero; a value outside the
// int range (or not a number, from a curve of the caller's) stops at its edge.
int Truncate(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::fmax(lo, std::fmin(hi, v)));
}

void MoveWnd(C_BaseWnd* wnd, POINT p) { wnd->MoveTo(p.x, p.y, TRUE); }

}  // namespace

double EaseSquare(double x) { return 2 * x - std::pow(x, 2.0); }
double EaseLinear(double x) { return x; }
int EaseIdentity(int x) { return x; }

// ---------------------------------------------------------------------------
// CDXMoveWndCtl

void CDXMoveWndCtl::Init(C_BaseWnd* wnd, POINT from, POINT to, int durationMs, MoveCurve curve) {
  m_pWnd = wnd;
  m_ptStart = from;
  m_ptEnd = to;
  m_nDuration = durationMs;
  m_pCurve = curve;
  m_nElapsed = 0;
}

void CDXMoveWndCtl::Start() {
  m_bRunning = 1;
  m_nElapsed = 0;
  if (m_pWnd) MoveWnd(m_pWnd, m_ptStart);
  OnStart();
}

void CDXMoveWndCtl::Finish() {
  const LifeWatch watch(Life());
  TimeControl::Finish();
  if (!watch.Gone() && m_pEndCallback) (*m_pEndCallback)();
}

// An elapsed time equal to the duration still runs; the step that passes it ends
// the motion, notifies, and then puts the window on the end point.
void CDXMoveWndCtl::Step(int* pElapsedMs) {
  if (!m_pCurve || *pElapsedMs == 0 || !m_bRunning || !m_pWnd) return;
  m_nElapsed += *pElapsedMs;
  if (m_nElapsed > m_nDuration) {
    m_nElapsed = m_nDuration;
    m_bRunning = 0;
    const LifeWatch watch(Life());
    Finish();
    if (watch.Gone()) return;  // an observer deleted the control
  }
  // Without a duration the motion is at its end at once.
  const double f = m_nDuration > 0 ? m_pCurve(static_cast<double>(m_nElapsed) / m_nDuration) : m_pCurve(1.0);
  const int dx = Truncate(f * (m_ptEnd.x - m_ptStart.x));
  const int dy = Truncate(f * (m_ptEnd.y - m_ptStart.y));
  if (dx == 0 && dy == 0) return;
  MoveWnd(m_pWnd, POINT{m_ptStart.x + dx, m_ptStart.y + dy});
}

// ---------------------------------------------------------------------------
// CMoveChuiCtrl

void CMoveChuiCtrl::OnStart() {
  if (m_pWnd) m_pWnd->Show(TRUE);
}

void CMoveChuiCtrl::Finish() {
  const LifeWatch watch(Life());
  CDXMoveWndCtl::Finish();
  if (!watch.Gone() && m_pWnd) m_pWnd->Show(FALSE);
}

// ---------------------------------------------------------------------------
// CDXFixedTimeMoveWndCtl

void CDXFixedTimeMoveWndCtl::Init(C_BaseWnd* wnd, POINT start, int durationMs, int number, MoveCurve step) {
  m_pWnd = wnd;
  m_ptStart = start;
  m_nDuration = durationMs;
  m_nNumber = number;
  m_pStep = step;
  m_nElapsed = 0;
}

void CDXFixedTimeMoveWndCtl::Start() {
  m_bRunning = 1;
  m_nElapsed = 0;
}

// The step that passes the duration still moves the window.
void CDXFixedTimeMoveWndCtl::Step(int* pElapsedMs) {
  if (!m_pStep || !m_bRunning || !m_pWnd) return;
  m_nElapsed += *pElapsedMs;
  if (m_nElapsed > m_nDuration) {
    m_nElapsed = m_nDuration;
    m_bRunning = 0;
  }
  const int d = Truncate(m_pStep(*pElapsedMs));
  m_pWnd->MoveTo(m_pWnd->GetX() + d, m_pWnd->GetY() + d, TRUE);
}

// ---------------------------------------------------------------------------
// CDXFixedLengthMoveWndCtl

void CDXFixedLengthMoveWndCtl::Init(C_BaseWnd* wnd, POINT from, POINT to, MoveCurve distance) {
  m_pWnd = wnd;
  m_ptStart = from;
  m_ptEnd = to;
  m_pDistance = distance;
  m_nElapsed = 0;
  m_bRunning = 0;
  const int dx = to.x - from.x, dy = to.y - from.y;
  m_fLength = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  if (m_fLength > 0) {
    m_fUnitX = dx / m_fLength;
    m_fUnitY = dy / m_fLength;
  }
}

void CDXFixedLengthMoveWndCtl::Start() {
  m_bRunning = 1;
  m_nElapsed = 0;
  if (m_pWnd) MoveWnd(m_pWnd, m_ptStart);
}

void CDXFixedLengthMoveWndCtl::Step(int* pElapsedMs) {
  if (!m_pDistance || *pElapsedMs == 0 || !m_bRunning || !m_pWnd) return;
  m_nElapsed += *pElapsedMs;
  const double d = m_pDistance(m_nElapsed);
  if (d < m_fLength) {
    const int ox = Truncate(m_fUnitX * d), oy = Truncate(m_fUnitY * d);
    if (ox != 0 || oy != 0) MoveWnd(m_pWnd, POINT{m_ptStart.x + ox, m_ptStart.y + oy});
    return;
  }
  MoveWnd(m_pWnd, m_ptEnd);
  m_bRunning = 0;
  if (m_pEndCallback) (*m_pEndCallback)();
}

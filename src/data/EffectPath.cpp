/*
 * Loads, saves and samples paths made of steps. A path reads its mode and step count, then lets
 * each step read its own kind, points and two texts; writing follows the same order. Both Read
 * methods return true even for damaged data, so the caller has to ask the stream whether it
 * failed. Sampling goes through Step(), whose null result for a bad index becomes a zero point or
 * an empty text.
 */
#include "data/EffectPath.h"

bool CEffectStep::Read(CDatInStream& in) {
  ReadDatInt(in, m_nKind);
  int count = 0;
  ReadDatInt(in, count);
  m_aPoint.clear();
  // Each point takes eight bytes: a count the data cannot hold marks the file damaged
  // before anything is allocated for it.
  if (count < 0 || static_cast<std::size_t>(count) > in.Left() / 8) {
    // Once the stream has failed, the string reads below clear both texts, so a reused step keeps
    // nothing old.
    in.Fail();
    count = 0;
  }
  m_aPoint.resize(static_cast<std::size_t>(count));
  for (POINT& pt : m_aPoint) {
    ReadDatInt(in, pt.x);
    ReadDatInt(in, pt.y);
  }
  ReadDatString(in, m_strPicture);
  ReadDatString(in, m_strSecond);
  return true;
}

bool CEffectStep::Write(CDatOutStream& out) const {
  WriteDatInt(out, m_nKind);
  WriteDatInt(out, static_cast<int>(m_aPoint.size()));
  for (const POINT& pt : m_aPoint) {
    WriteDatInt(out, pt.x);
    WriteDatInt(out, pt.y);
  }
  WriteDatString(out, m_strPicture);
  WriteDatString(out, m_strSecond);
  return true;
}

POINT CEffectStep::GetFirstPoint() const { return m_aPoint.empty() ? POINT{0, 0} : m_aPoint[0]; }

POINT CEffectStep::GetPoint(int t, int total) const {
  const POINT p0 = GetFirstPoint();
  switch (m_nKind) {
    case KIND_MOVE_X:
    case KIND_MOVE_Y: {
      // A moving step needs two points and a time span; without them it stays put.
      if (m_aPoint.size() < 2 || total == 0) return p0;
      const POINT p1 = m_aPoint[1];
      // Widening to 64 bits keeps far-apart points from overflowing. From x 10 to 20 at t 3 of 4
      // the shift is 30 / 4 = 7, giving 17. t is not clamped, so a t above total runs past the
      // second point.
      const long long dx = static_cast<long long>(t) * (static_cast<long long>(p1.x) - p0.x) / total;
      const long long dy = static_cast<long long>(t) * (static_cast<long long>(p1.y) - p0.y) / total;
      if (m_nKind == KIND_MOVE_X) return POINT{static_cast<LONG>(p0.x + dx), p0.y};
      return POINT{p0.x, static_cast<LONG>(p0.y + dy)};
    }
    case KIND_POINTS:
      // Here t is an index and total is ignored; a t outside the list gives the first point, not
      // the last.
      if (t >= 0 && static_cast<std::size_t>(t) < m_aPoint.size()) return m_aPoint[static_cast<std::size_t>(t)];
      return p0;
    default:
      return p0;
  }
}

CEffectPath& CEffectPath::operator=(const CEffectPath& other) {
  // Without this test, clearing the list would destroy the steps about to be copied.
  if (this == &other) return *this;
  m_dwMode = other.m_dwMode;
  m_apStep.clear();
  for (const auto& step : other.m_apStep) m_apStep.push_back(std::make_unique<CEffectStep>(*step));
  return *this;
}

bool CEffectPath::Read(CDatInStream& in) {
  ReadDatWord(in, m_dwMode);
  if (m_dwMode > 1) m_dwMode = 0;
  int count = 0;
  ReadDatInt(in, count);
  // A step takes at least twelve bytes (kind, point count, two empty strings).
  if (count < 0 || static_cast<std::size_t>(count) > in.Left() / 12) {
    in.Fail();
    count = 0;
  }
  // Steps already present are reused and overwritten. Surplus ones go from the front: five steps
  // and a count of three leave the last three objects.
  const auto m = static_cast<std::size_t>(count);
  while (m_apStep.size() > m) m_apStep.erase(m_apStep.begin());
  m_apStep.reserve(m);
  while (m_apStep.size() < m) m_apStep.push_back(std::make_unique<CEffectStep>());
  for (auto& step : m_apStep) {
    // After a failure the list keeps its full length, but the remaining steps are not read.
    if (in.Failed()) break;
    step->Read(in);
  }
  return true;
}

bool CEffectPath::Write(CDatOutStream& out) const {
  WriteDatWord(out, m_dwMode);
  WriteDatInt(out, GetStepCount());
  for (const auto& step : m_apStep) step->Write(out);
  return true;
}

// The path still owns the step, so the pointer must not outlive a later Read or assignment.
const CEffectStep* CEffectPath::Step(int i) const {
  if (i < 0 || i >= GetStepCount()) return nullptr;
  return m_apStep[static_cast<std::size_t>(i)].get();
}

POINT CEffectPath::GetPoint(int i, int t, int total) const {
  const CEffectStep* s = Step(i);
  return s ? s->GetPoint(t, total) : POINT{0, 0};
}

POINT CEffectPath::GetFirstPoint(int i) const {
  const CEffectStep* s = Step(i);
  return s ? s->GetFirstPoint() : POINT{0, 0};
}

std::string CEffectPath::GetPicture(int i) const {
  const CEffectStep* s = Step(i);
  return s ? s->m_strPicture : std::string();
}

std::string CEffectPath::GetSecondString(int i) const {
  const CEffectStep* s = Step(i);
  return s ? s->m_strSecond : std::string();
}

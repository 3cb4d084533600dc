// The animation path of a card, a card effect, a work or a work skill: a list of
// steps, each a way of moving between its points with a picture. The card battle
// screen samples a path step by step with GetPoint and takes each step's picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/DatStream.h"
#include "platform/WinTypes.h"

class CEffectStep {
 public:
  // How a step moves: 1 along x from its first point towards its second, 2 along y,
  // 4 through its points one per time unit; anything else stays at the first point.
  enum { KIND_MOVE_X = 1, KIND_MOVE_Y = 2, KIND_POINTS = 4 };

  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  // The point at time t of total (integer arithmetic, truncating toward zero).
  POINT GetPoint(int t, int total) const;
  POINT GetFirstPoint() const;

  int m_nKind = 0;
  std::vector<POINT> m_aPoint;
  std::string m_strPicture;
  std::string m_strSecond;
};

class CEffectPath {
 public:
  CEffectPath() = default;
  CEffectPath(const CEffectPath& other) { *this = other; }
  CEffectPath& operator=(const CEffectPath& other);  // deep, step by step

  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  int GetStepCount() const { return static_cast<int>(m_apStep.size()); }
  POINT GetPoint(int i, int t, int total) const;  // (0, 0) outside the path
  POINT GetFirstPoint(int i) const;
  std::string GetPicture(int i) const;       // empty outside the path
  std::string GetSecondString(int i) const;  // empty outside the path
  std::string GetFirstPicture() const { return GetPicture(0); }
  std::string GetFirstSecondString() const { return GetSecondString(0); }

  DWORD m_dwMode = 0;  // 0 or 1
  std::vector<std::unique_ptr<CEffectStep>> m_apStep;

 private:
  const CEffectStep* Step(int i) const;
};

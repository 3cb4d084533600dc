// C_SceneTransition: the pictures of an animated change from one full-screen
// picture (the source) to another (the target), one per Step, computed into a
// work picture; Step returns none when the effect has ended. Effects 0 to 7;
// 8 picks one of 0 to 4 at random.
#pragma once

#include <memory>

#include "engine/DibBmp.h"

class C_SceneTransition;

class C_TransitionEffect {
 public:
  explicit C_TransitionEffect(C_SceneTransition& owner) : m_Owner(owner) {}
  virtual ~C_TransitionEffect() = default;
  virtual C_DibBmp* Step() = 0;

 protected:
  C_SceneTransition& m_Owner;
};

class C_SceneTransition {
 public:
  C_SceneTransition();
  ~C_SceneTransition();

  BOOL SetSurfaces(C_DibBmp* source, C_DibBmp* target);
  void SetEffect(int type);
  void Start(C_DibBmp* source, C_DibBmp* target, int type) {
    SetSurfaces(source, target);
    SetEffect(type);
  }
  C_DibBmp* Step();

  int GetEffect() const { return m_nEffect; }
  C_DibBmp* Source() const { return m_pSource; }
  C_DibBmp* Target() const { return m_pTarget; }
  C_DibBmp* Work() const { return m_pWork.get(); }

 private:
  int m_nEffect = -1;
  C_DibBmp* m_pSource = nullptr;
  C_DibBmp* m_pTarget = nullptr;
  std::unique_ptr<C_DibBmp> m_pWork;
  std::unique_ptr<C_TransitionEffect> m_pEffect;
};

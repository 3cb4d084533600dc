/*
 * Produces the pictures of a change between two full-screen pictures, one for each Step.
 * C_SceneTransition lends its source, target and work picture to an effect object, which keeps the
 * progress and returns null when it is done. SetSurfaces must come before SetEffect, since some
 * effects read picture sizes in their constructors. A picture keeps its selected source rectangle
 * between calls, so effects that draw a part select the whole again by their end.
 */
#include "engine/SceneTransition.h"

#include <algorithm>

#include "engine/DirtyRect.h"
#include "platform/Rand.h"
#include "platform/System.h"

namespace {

constexpr int kW = 800, kH = 600;

// A plain blit of the whole picture to (0, 0) of the work picture.
void CopyWhole(C_DibBmp* from, C_DibBmp* work) {
  from->SetSrcRect(nullptr);
  from->Draw(0, 0, work->GetSurface());
}

// A plain blit of part of a picture to the same place in the work picture.
void ShowPart(C_DibBmp* from, const RECT& part, C_DibBmp* work) {
  // Bricks passes empty parts for cells clamped away at the edges, and ClosingWindow passes one
  // for its last picture.
  if (IsRectEmpty(&part)) return;
  from->SetSrcRect(&part);
  from->Draw(part.left, part.top, work->GetSurface());
}

// Opens ten bands of 60 rows downwards, 6 rows more each call, to show the target through them.
// The tenth picture is the whole target and the eleventh call ends the effect.
class Blinds : public C_TransitionEffect {
 public:
  using C_TransitionEffect::C_TransitionEffect;
  C_DibBmp* Step() override {
    C_DibBmp *src = m_Owner.Source(), *dst = m_Owner.Target(), *work = m_Owner.Work();
    if (m_nOpening >= kBand) {
      dst->SetSrcRect(nullptr);
      return nullptr;
    }
    m_nOpening += 6;
    CopyWhole(src, work);
    for (int i = 0; i < kH / kBand; ++i) {
      const RECT band{0, kBand * i, kW, kBand * i + m_nOpening};
      dst->SetSrcRect(&band);
      dst->DrawClipped(band.left, band.top, work->GetSurface(), &band, FALSE);
    }
    return work;
  }

 private:
  static constexpr int kBand = 60;
  int m_nOpening = 0;
};

// Draws the target with a shrinking window of the source in its middle. The window is 720 by 540
// on the first call and empty on the tenth, which leaves the target alone.
class ClosingWindow : public C_TransitionEffect {
 public:
  using C_TransitionEffect::C_TransitionEffect;
  C_DibBmp* Step() override {
    C_DibBmp *src = m_Owner.Source(), *dst = m_Owner.Target(), *work = m_Owner.Work();
    if (m_rc.left >= m_rc.right || m_rc.top >= m_rc.bottom) {
      src->SetSrcRect(nullptr);
      return nullptr;
    }
    CopyWhole(dst, work);
    m_rc.left += 40;
    m_rc.right -= 40;
    m_rc.top += 30;
    m_rc.bottom -= 30;
    ShowPart(src, m_rc, work);
    return work;
  }

 private:
  RECT m_rc{0, 0, kW, kH};
};

class Bricks : public C_TransitionEffect {
 public:
  using C_TransitionEffect::C_TransitionEffect;
  C_DibBmp* Step() override {
    C_DibBmp *src = m_Owner.Source(), *dst = m_Owner.Target(), *work = m_Owner.Work();
    if (m_nOpening >= kCellW) {
      dst->SetSrcRect(nullptr);
      return nullptr;
    }
    m_nOpening += 8;
    CopyWhole(src, work);
    for (int row = 0; row < kH / kCellH; ++row) {
      const int shift = (row & 1) ? kCellW / 2 : 0;
      // Odd rows start at -40, so their tenth cell ends at 760 and an eleventh is needed to reach
      // 800. In even rows the eleventh cell lies at 800 and is clamped to nothing.
      for (int cell = 0; cell < 11; ++cell) {
        const int left = std::clamp(cell * kCellW - shift, 0, kW);
        const int right = std::clamp(cell * kCellW - shift + m_nOpening, 0, kW);
        ShowPart(dst, RECT{left, row * kCellH, right, (row + 1) * kCellH}, work);
      }
    }
    return work;
  }

 private:
  static constexpr int kCellW = 80, kCellH = 60;
  int m_nOpening = 0;
};

// Draws the source over the target with an alpha value falling from 30 to 0 in 31 calls. The next
// call hands out the target itself, once, before the effect ends.
class CrossFade : public C_TransitionEffect {
 public:
  using C_TransitionEffect::C_TransitionEffect;
  C_DibBmp* Step() override {
    C_DibBmp *src = m_Owner.Source(), *dst = m_Owner.Target(), *work = m_Owner.Work();
    if (m_nCounter >= kLimit) {
      if (m_bTargetShown) return nullptr;
      m_bTargetShown = true;
      return dst;
    }
    ++m_nCounter;
    CopyWhole(dst, work);
    src->SetSrcRect(nullptr);
    src->DrawAlpha(work->GetDesc(), 0, 0, kLimit - m_nCounter);
    return work;
  }

 private:
  static constexpr int kLimit = 31;
  int m_nCounter = 0;
  bool m_bTargetShown = false;
};

// Blends the source into white, then white into the target. Each half gives six blends, with alpha
// values from 26 down to 1, and then the plain picture it led to.
class FadeThroughWhite : public C_TransitionEffect {
 public:
  explicit FadeThroughWhite(C_SceneTransition& owner) : C_TransitionEffect(owner) {
    C_DibBmp* dst = owner.Target();
    m_White.CreateSurface(dst->GetWidth(), dst->GetHeight());
    m_White.Fill(RGB(255, 255, 255), nullptr, 0);
  }
  C_DibBmp* Step() override {
    C_DibBmp *src = m_Owner.Source(), *dst = m_Owner.Target(), *work = m_Owner.Work();
    if (m_nPhase > 2) return nullptr;
    m_nCounter += 5;
    if (m_nCounter > 30) {
      m_nCounter = 0;
      // The white picture belongs to this effect, so the returned pointer must not be used after
      // SetEffect has replaced the effect.
      return m_nPhase++ == 1 ? &m_White : dst;
    }
    C_DibBmp* back = m_nPhase == 1 ? &m_White : dst;
    C_DibBmp* front = m_nPhase == 1 ? src : &m_White;
    CopyWhole(back, work);
    front->SetSrcRect(nullptr);
    front->DrawAlpha(work->GetDesc(), 0, 0, 31 - m_nCounter);
    return work;
  }

 private:
  C_DibBmp m_White;
  int m_nCounter = 0;
  int m_nPhase = 1;
};

// Zoom in (shrinking part of the source stretched over the picture) or out.
class Zoom : public C_TransitionEffect {
 public:
  Zoom(C_SceneTransition& owner, bool in) : C_TransitionEffect(owner), m_bIn(in) {
    C_DibBmp* src = owner.Source();
    m_nW = src->GetWidth();
    m_nStepX = m_nW / 20;
    m_nStepY = src->GetHeight() / 20;
    if (in)
      m_rc = RECT{0, 0, m_nW, src->GetHeight()};
    else
      m_rc = RECT{m_nW / 2, src->GetHeight() / 2, m_nW / 2, src->GetHeight() / 2};
  }
  C_DibBmp* Step() override {
    C_DibBmp *src = m_Owner.Source(), *work = m_Owner.Work();
    m_nProgress += m_nStepX;
    // For a source 800 wide the progress grows by 40 and reaches 400 on the tenth call, so nine
    // pictures are shown. A source narrower than 20 has a step of 0 and ends at once, since its
    // progress would never grow.
    if (m_nStepX <= 0 || m_nProgress >= m_nW / 2) return nullptr;
    const int sign = m_bIn ? 1 : -1;
    m_rc.left += sign * m_nStepX;
    m_rc.right -= sign * m_nStepX;
    m_rc.top += sign * m_nStepY;
    m_rc.bottom -= sign * m_nStepY;
    src->SetSrcRect(&m_rc);
    src->StretchTo(0, 0, work->GetWidth(), work->GetHeight(), work->GetSurface(), FALSE);
    src->SetSrcRect(nullptr);
    return work;
  }

 private:
  bool m_bIn;
  int m_nW = 0, m_nStepX = 0, m_nStepY = 0, m_nProgress = 0;
  RECT m_rc{};
};

// Presses the source together between black bars that grow by 5 rows a call. The fourteenth and
// last picture has bars of 70 rows and 460 rows of source; the target is never drawn.
class Squeeze : public C_TransitionEffect {
 public:
  explicit Squeeze(C_SceneTransition& owner) : C_TransitionEffect(owner) {
    m_Middle.CreateSurface(owner.Source()->GetWidth(), owner.Source()->GetHeight());
  }
  C_DibBmp* Step() override {
    C_DibBmp *src = m_Owner.Source(), *work = m_Owner.Work();
    if (m_nOffset >= 70) return nullptr;
    m_nOffset += 5;
    m_Middle.Fill(RGB(0, 0, 0), nullptr, 0);
    CopyWhole(src, &m_Middle);
    work->Fill(RGB(0, 0, 0), nullptr, 0);
    m_Middle.SetSrcRect(nullptr);
    m_Middle.StretchTo(0, m_nOffset, kW, kH - 2 * m_nOffset, work->GetSurface(), FALSE);
    return work;
  }

 private:
  C_DibBmp m_Middle;
  int m_nOffset = 0;
};

}  // namespace

C_SceneTransition::C_SceneTransition() = default;
C_SceneTransition::~C_SceneTransition() = default;

// Stores both pointers without taking ownership, so the pictures must outlive the transition. With
// a null source, SetEffect makes no effect.
BOOL C_SceneTransition::SetSurfaces(C_DibBmp* source, C_DibBmp* target) {
  m_pSource = source;
  m_pTarget = target;
  m_pWork = std::make_unique<C_DibBmp>();
  if (!source) return FALSE;
  return m_pWork->CreateSurface(source->GetWidth(), source->GetHeight());
}

void C_SceneTransition::SetEffect(int type) {
  m_pEffect.reset();
  if (type == 8) {
    // The time of day through the platform, which a test run can fix, so seeded runs
    // stay the same after a background change.
    plat::srand((unsigned)CTime::GetCurrentTime().GetTime());
    // Effects 0 to 4 lead to the target picture, while 5 to 7 draw only the source.
    type = plat::rand() % 5;
  }
  // Stored after the random choice, so GetEffect reports the chosen effect instead of 8.
  m_nEffect = type;
  // Every effect needs both pictures and the work picture.
  if (!m_pSource || !m_pTarget || !m_pWork || !m_pWork->GetSurface()) return;
  switch (type) {
    case 0: m_pEffect = std::make_unique<Blinds>(*this); break;
    case 1: m_pEffect = std::make_unique<ClosingWindow>(*this); break;
    case 2: m_pEffect = std::make_unique<Bricks>(*this); break;
    case 3: m_pEffect = std::make_unique<CrossFade>(*this); break;
    case 4: m_pEffect = std::make_unique<FadeThroughWhite>(*this); break;
    case 5: m_pEffect = std::make_unique<Zoom>(*this, true); break;
    case 6: m_pEffect = std::make_unique<Zoom>(*this, false); break;
    case 7: m_pEffect = std::make_unique<Squeeze>(*this); break;
    default: break;
  }
}

C_DibBmp* C_SceneTransition::Step() { return m_pEffect ? m_pEffect->Step() : nullptr; }

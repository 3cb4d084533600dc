/*
 * Keeps a line of dishes as a queue of flags and, apart from it, a row of sliding bowls.
 * FoodCarrier::Update feeds a repeating timer whose ticks take turns at stopping the line and
 * shifting it, while TakeFood clears a flag and reports the take. FoodCarrierView rotates a queue
 * of motions on its own timer, the front one being the rightmost bowl. The two share no data, so
 * their places agree only while both clocks keep step. Start has to run before TakeFood can find a
 * dish.
 */
#include "games/party/FoodCarrier.h"

namespace {

constexpr const char* kCarrierBowlFile = "data\\fngame\\delicacy\\other\\wan.bmp";
constexpr unsigned kCarrierViewStepMs = 2000;
constexpr int kCarrierSlideMs = 1000;
constexpr int kCarrierLiftMs = 500;
// The x of the lifted bowl of positions 1, 2 and 3.
constexpr int kCarrierLiftX[3] = {125, 391, 657};

}  // namespace

// ---------------------------------------------------------------------------
// FoodCarrier

void FoodCarrier::Start() {
  m_StepTimer.Set(kStepMs, true, this, &FoodCarrier::OnTimer, true);
  while (m_Line.size() < static_cast<std::size_t>(kPlaces)) m_Line.push_back(true);
  m_Line.resize(kPlaces);
  m_nState = MOVING;
}

int FoodCarrier::OnTimer(unsigned extra, unsigned) {
  // Each tick flips the state once, so the line shifts on every second tick: stop at 1000 ms,
  // shift at 2000, stop at 3000. State and line are updated before a callback runs, so it sees the
  // new situation.
  if (m_nState == MOVING) {
    m_nState = STOPPED;
    if (m_pStopped) (*m_pStopped)();
    return 0;
  }
  if (m_Line.size() < static_cast<std::size_t>(kPlaces)) {
    m_Line.push_back(true);
  } else {
    // Dishes enter at the back as the oldest places leave at the front, which keeps the size
    // constant; extra = 2 shifts three places at once.
    for (unsigned i = 0; i <= extra; ++i) {
      m_Line.push_back(true);
      m_Line.pop_front();
    }
  }
  m_nState = MOVING;
  if (m_pMoved) (*m_pMoved)();
  return 0;
}

int FoodCarrier::IndexOf(int position) const {
  if (position < FOOD_POSITION_PLAYER || position > FOOD_POSITION_COMPUTER2) return -1;
  // The back is the newest place, so with seven places position 1 is index 5, position 2 index 3
  // and position 3 index 1; a line not yet started is empty and gives -1.
  const int index = static_cast<int>(m_Line.size()) - 2 * position;
  return index >= 0 ? index : -1;
}

bool FoodCarrier::HasDish(int position) const {
  const int index = IndexOf(position);
  return index >= 0 && m_Line[static_cast<std::size_t>(index)];
}

bool FoodCarrier::TakeFood(int position) {
  const int index = IndexOf(position);
  if (index < 0) return false;
  const bool had = m_Line[static_cast<std::size_t>(index)];
  m_Line[static_cast<std::size_t>(index)] = false;
  if (had && m_pTaken) (*m_pTaken)(static_cast<FOOD_POSITION>(position));
  return had;
}

void FoodCarrier::Update(unsigned elapsed) {
  m_StepTimer.Update(elapsed);
  for (KX::Timer& bite : m_aBite) bite.Update(elapsed);
}

// ---------------------------------------------------------------------------
// FoodCarrierView

BOOL FoodCarrierView::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_DXDialog::Create(id, notify, x, y);
  m_bBowlLoaded = m_BowlPicture.Attach(kCarrierBowlFile) != 0;
  const POINT corner{0, 0};
  if (m_bBowlLoaded) m_BowlPicture.SetColorKeyAt(&corner);
  C_DibBmp* picture = m_bBowlLoaded ? &m_BowlPicture : nullptr;
  for (int k = 0; k < kBowls; ++k) {
    m_aBowl[k].Create(id, notify, -141, kLineY);
    m_aBowl[k].AttachBmp(picture);
    if (picture) m_aBowl[k].SetColorKey(0, 0, TRUE);
    AddChild(&m_aBowl[k], FALSE);
  }
  for (int k = 0; k < kBowls; ++k) {
    // The first slide starts 8 pixels left of the later ones.
    const int to = 790 - kPlaceWidth * k;
    // Bowl 0 slides from 657 to 790 and bowl 6 from -141 to -8, so the queue is filled from right
    // to left.
    m_aMove[k].Init(&m_aBowl[k], POINT{to - kPlaceWidth, kLineY}, POINT{to, kLineY}, kCarrierSlideMs, EaseLinear);
    m_aMove[k].Start();
    m_Queue.push_back(&m_aMove[k]);
  }
  for (int p = 0; p < 3; ++p) {
    m_aLifted[p].Create(id, notify, 0, 0);
    m_aLifted[p].AttachBmp(picture);
    if (picture) m_aLifted[p].SetColorKey(0, 0, TRUE);
    m_aLift[p].Init(&m_aLifted[p], POINT{kCarrierLiftX[p], kLineY}, POINT{kCarrierLiftX[p], kLineY - kLiftHeight},
                    kCarrierLiftMs, EaseLinear);
  }
  m_StepTimer.Set(kCarrierViewStepMs, true, this, &FoodCarrierView::OnStepTimer, true);
  return 1;
}

int FoodCarrierView::OnStepTimer(unsigned, unsigned) {
  CDXMoveWndCtl* front = m_Queue.front();
  m_Queue.pop_front();
  m_Queue.push_back(front);
  // The recycled bowl shows again at the left edge.
  for (int k = 0; k < kBowls; ++k)
    if (&m_aMove[k] == front) m_aBowl[k].Show(TRUE);
  int j = 0;
  for (auto it = m_Queue.rbegin(); it != m_Queue.rend(); ++it, ++j) {
    CDXMoveWndCtl* move = *it;
    // The queue holds only addresses inside m_aMove, so this difference is the index of the
    // motion's own bowl.
    const int index = static_cast<int>(move - m_aMove);
    move->Init(&m_aBowl[index], POINT{-kPlaceWidth + kPlaceWidth * j, kLineY}, POINT{kPlaceWidth * j, kLineY},
               kCarrierSlideMs, EaseLinear);
    move->Start();
  }
  return 0;
}

C_DXBitmap* FoodCarrierView::GetQueuedBowl(int i) {
  if (i < 0 || i >= static_cast<int>(m_Queue.size())) return nullptr;
  return &m_aBowl[m_Queue[static_cast<std::size_t>(i)] - m_aMove];
}

void FoodCarrierView::HideBowl(int k) {
  C_DXBitmap* bowl = GetQueuedBowl(static_cast<int>(m_Queue.size()) - k - 1);
  if (bowl) bowl->Show(FALSE);
}

bool FoodCarrierView::OnFoodTaken(FOOD_POSITION position) {
  if (position < FOOD_POSITION_PLAYER || position > FOOD_POSITION_COMPUTER2) return true;
  const int p = position - FOOD_POSITION_PLAYER;
  // Positions 1, 2 and 3 give k = 1, 3 and 5, which are queue indexes 5, 3 and 1, the same ones
  // FoodCarrier::IndexOf yields.
  HideBowl(2 * p + 1);
  m_aLift[p].Start();
  return true;
}

void FoodCarrierView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_StepTimer.Update(static_cast<unsigned>(*pElapsedMs));
  for (CDXMoveWndCtl* move : m_Queue) {
    // Step takes a pointer, so each motion gets a fresh copy and nothing written there reaches the
    // next one.
    int ms = *pElapsedMs;
    move->Step(&ms);
  }
  for (CDXMoveWndCtl& lift : m_aLift) {
    int ms = *pElapsedMs;
    lift.Step(&ms);
  }
}

int FoodCarrierView::Draw() {
  C_DXDialog::Draw();
  // The lifted bowls are not added as children, so they are drawn by hand, after the line and only
  // while the lift runs.
  for (int p = 0; p < 3; ++p)
    if (m_aLift[p].IsRunning()) m_aLifted[p].Draw();
  return 1;
}

/*
 * Shows one contestant as a chain of animations with a fullness bar and a pile of empty dishes.
 * OnJoinerChanged turns the contestant's state into a first animation; when that reports its end,
 * WindowProc calls OnAnimationDone, which looks up what follows. The bar and pile change as a dish
 * is eaten up, not when it is taken, so they trail the contestant's own numbers. Create comes
 * first, since it stores the contestant and fills the animation map.
 */
#include "games/party/FoodPlayerView.h"

#include "engine/DXBitmap.h"
#include "games/party/FoodGameJoiner.h"

namespace {

constexpr const char* kPlayerViewDishFile = "data\\fngame\\delicacy\\other\\emptydish.bmp";
constexpr const char* kPlayerViewBarFile = "data\\fngame\\delicacy\\other\\xue.bmp";
constexpr int kPlayerViewBarDx = 92;
constexpr int kPlayerViewBarY = 208;
constexpr int kPlayerViewDishDx = 12;

#define FOOD_CHARACTER(n) "data\\fngame\\delicacy\\character" #n "\\"
// Each character has twelve rows in the order of the animation keys: wait, win, lose, then take,
// eat and eat up for burger, noodles and ice cream. Moving a row within its block would pair a key
// with the wrong file. The positions are used as they stand, without adding the view's x.
constexpr FoodAnimationEntry kFoodAnimations[FoodPlayerView::kTableRows] = {
    {FOOD_CHARACTER(1) "wait.tgl", 6, 243, -1},
    {FOOD_CHARACTER(1) "win.tgl", 6, 243, -1},
    {FOOD_CHARACTER(1) "lose.tgl", 9, 237, -1},
    {FOOD_CHARACTER(1) "hanberg\\take.tgl", 12, 242, 1},
    {FOOD_CHARACTER(1) "hanberg\\eat.tgl", 13, 243, 3},
    {FOOD_CHARACTER(1) "hanberg\\eatup.tgl", 13, 243, 1},
    {FOOD_CHARACTER(1) "mian\\take.tgl", 13, 246, 1},
    {FOOD_CHARACTER(1) "mian\\eat.tgl", 9, 232, 3},
    {FOOD_CHARACTER(1) "mian\\eatup.tgl", 11, 242, 1},
    {FOOD_CHARACTER(1) "icecream\\take.tgl", 13, 243, 1},
    {FOOD_CHARACTER(1) "icecream\\eat.tgl", 13, 234, 3},
    {FOOD_CHARACTER(1) "icecream\\eatup.tgl", 6, 243, 1},
    {FOOD_CHARACTER(2) "wait.tgl", 279, 203, -1},
    {FOOD_CHARACTER(2) "win.tgl", 279, 203, -1},
    {FOOD_CHARACTER(2) "lose.tgl", 277, 210, -1},
    {FOOD_CHARACTER(2) "hanberg\\take.tgl", 297, 223, 1},
    {FOOD_CHARACTER(2) "hanberg\\eat.tgl", 296, 240, 3},
    {FOOD_CHARACTER(2) "hanberg\\eatup.tgl", 296, 240, 1},
    {FOOD_CHARACTER(2) "mian\\take.tgl", 279, 203, 1},
    {FOOD_CHARACTER(2) "mian\\eat.tgl", 279, 203, 4},
    {FOOD_CHARACTER(2) "mian\\eatup.tgl", 279, 203, 1},
    {FOOD_CHARACTER(2) "icecream\\take.tgl", 252, 244, 1},
    {FOOD_CHARACTER(2) "icecream\\eat.tgl", 290, 245, 3},
    {FOOD_CHARACTER(2) "icecream\\eatup.tgl", 290, 244, 1},
    {FOOD_CHARACTER(3) "wait.tgl", 541, 246, -1},
    {FOOD_CHARACTER(3) "win.tgl", 565, 246, -1},
    {FOOD_CHARACTER(3) "lose.tgl", 562, 245, -1},
    {FOOD_CHARACTER(3) "hanberg\\take.tgl", 560, 246, 1},
    {FOOD_CHARACTER(3) "hanberg\\eat.tgl", 540, 245, 3},
    {FOOD_CHARACTER(3) "hanberg\\eatup.tgl", 540, 245, 1},
    {FOOD_CHARACTER(3) "mian\\take.tgl", 566, 245, 1},
    {FOOD_CHARACTER(3) "mian\\eat.tgl", 544, 245, 3},
    {FOOD_CHARACTER(3) "mian\\eatup.tgl", 569, 246, 1},
    {FOOD_CHARACTER(3) "icecream\\take.tgl", 544, 245, 1},
    {FOOD_CHARACTER(3) "icecream\\eat.tgl", 536, 245, 3},
    {FOOD_CHARACTER(3) "icecream\\eatup.tgl", 543, 247, 1},
};
#undef FOOD_CHARACTER

// What follows the end of each key's run: the next key, -1 nothing, -2 the bar and
// a dish with the animation staying.
constexpr int kFoodAfterKey[FoodPlayerView::ANIM_COUNT] = {-1, -1, -1, 4, 5, 0, 7, 8, -2, 10, 11, 0};

}  // namespace

const FoodAnimationEntry& FoodPlayerView::TableRow(int row) { return kFoodAnimations[row]; }

BOOL FoodPlayerView::Create(int id, C_BaseWnd* notify, int x, int y, FoodGameJoiner* contestant, int firstRow) {
  C_DXDialog::Create(id, notify, x, y);
  m_pJoiner = contestant;
  m_nDishes = 0;
  m_bEmptyDishLoaded = m_EmptyDish.Attach(kPlayerViewDishFile) != 0;
  const POINT corner{0, 0};
  if (m_bEmptyDishLoaded) m_EmptyDish.SetColorKeyAt(&corner);
  // Rows 0, 12 and 24 start a character; a start that leaves no full block after it falls back to
  // the first character.
  if (firstRow < 0 || firstRow > kTableRows - ANIM_COUNT) firstRow = 0;
  for (int k = 0; k < ANIM_COUNT; ++k) {
    const FoodAnimationEntry& row = kFoodAnimations[firstRow + k];
    m_aAnim[k].Create(0, this, row.x, row.y);
    m_aAnim[k].Load(row.file, FALSE);
    SetPlayCount(&m_aAnim[k], row.count);
    m_aAnim[k].Show(FALSE);
    m_Animations[k] = &m_aAnim[k];
  }
  m_Bar.Create(kPlayerViewBarFile, x + kPlayerViewBarDx, kPlayerViewBarY, FALSE);
  AddChild(&m_Bar, FALSE);
  ShowAnimation(ANIM_WAIT);
  return 1;
}

// A count of -1 loops without asking for a report, 1 asks for a report without looping, and 3
// loops three times with reports on. Other values below 1 leave the flags alone.
void FoodPlayerView::SetPlayCount(C_DXTGA* animation, int count) {
  if (animation == nullptr) return;
  if (count == -1) {
    animation->SetPlayFlags(IMAGELIST_LOOP);
  } else if (count == 1) {
    animation->SetPlayFlags(IMAGELIST_REPORT);
  } else if (count > 1) {
    animation->SetPlayFlags(IMAGELIST_LOOP | IMAGELIST_REPORT);
    animation->SetLoopCount(count);
  }
}

// An animation that did not load ends at its first update with the same report,
// so the sequence still moves on.
BOOL FoodPlayerView::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_IMAGELIST_EVENT) {
    const DWORD value = static_cast<DWORD>(static_cast<std::uintptr_t>(*pL));
    // A report moves the sequence on only when its two words are equal; one with 2 and 3 is
    // consumed without effect.
    if (LOWORD(value) == HIWORD(value)) OnAnimationDone();
    return 1;
  }
  C_BaseWnd::WindowProc(pMsg, pW, pL);
  return 1;
}

void FoodPlayerView::ShowAnimation(int key) {
  if (m_pCurrent) m_pCurrent->Show(FALSE);
  m_nCurrentKey = key;
  const auto it = m_Animations.find(key);
  m_pCurrent = it == m_Animations.end() ? nullptr : it->second;
  if (m_pCurrent == nullptr) return;
  // Burger and ice cream update the bar and pile as the eating up starts; noodles do so at its
  // end, through the -2 in kFoodAfterKey. Doing both for one food would add two dishes.
  if (key == ANIM_BURGER_EATUP || key == ANIM_ICE_EATUP) {
    UpdateBar();
    AddEmptyDish();
  }
  m_pCurrent->Show(TRUE);
  m_pCurrent->Play();
}

void FoodPlayerView::OnAnimationDone() {
  if (m_nCurrentKey < 0 || m_nCurrentKey >= ANIM_COUNT) return;
  // A burger runs 3, 4, 5 and back to 0, the waiting animation. Noodles run 6, 7, 8 and then stay
  // on 8 until the contestant's next state change.
  const int next = kFoodAfterKey[m_nCurrentKey];
  if (next >= 0) {
    ShowAnimation(next);
  } else if (next == -2) {
    UpdateBar();
    AddEmptyDish();
  }
}

void FoodPlayerView::OnJoinerChanged() {
  if (m_pJoiner == nullptr) return;
  switch (m_pJoiner->GetStateId()) {
    case FoodGameJoinerState::WAITING: ShowAnimation(ANIM_WAIT); break;
    case FoodGameJoinerState::LOSE: ShowAnimation(ANIM_LOSE); break;
    case FoodGameJoinerState::WIN: ShowAnimation(ANIM_WIN); break;
    case FoodGameJoinerState::EATING: {
      // Indexed by outcome, where noodles come before the burger, unlike the order of the
      // animation rows. Eat stores the take before it changes the state, so the outcome read here
      // is the new one.
      constexpr int kTakeOf[3] = {ANIM_NOODLES_TAKE, ANIM_BURGER_TAKE, ANIM_ICE_TAKE};
      const int outcome = m_pJoiner->GetLastTake()->outcome;
      if (outcome >= 0 && outcome < 3) ShowAnimation(kTakeOf[outcome]);
      break;
    }
    default: break;
  }
}

void FoodPlayerView::UpdateBar() {
  // The bar empties as the stomach fills: fullness 0 gives 1.0, 30 gives 0.7 and 100 gives 0.
  if (m_pJoiner) m_Bar.SetPos(1.0f - 0.01f * static_cast<float>(m_pJoiner->GetFullness()));
}

void FoodPlayerView::AddEmptyDish() {
  auto* dish = new C_DXBitmap;
  // The integer division rounds kDishTop down to a multiple of kDishStep; each further dish then
  // stands one step higher.
  dish->Create(0, this, m_nX + kPlayerViewDishDx, (kDishTop / kDishStep - m_nDishes) * kDishStep);
  dish->AttachBmp(m_bEmptyDishLoaded ? &m_EmptyDish : nullptr);
  if (m_bEmptyDishLoaded) dish->SetColorKey(0, 0, TRUE);
  AddChild(dish, TRUE);
  ++m_nDishes;
}

void FoodPlayerView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  // Only the current animation is advanced, so OnAnimationDone can take a report as belonging to
  // m_nCurrentKey.
  if (m_pCurrent) m_pCurrent->Update(pElapsedMs);
}

int FoodPlayerView::Draw() {
  // The animation is drawn first so that the bar and dishes, which are children, appear over it.
  if (m_pCurrent) m_pCurrent->Draw();
  C_DXDialog::Draw();
  return 1;
}

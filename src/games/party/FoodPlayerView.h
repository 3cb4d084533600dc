// FoodPlayerView: one contestant of the eating contest on screen. A character
// animation follows the contestant's state (wait, win, lose, or the take, eat and
// eat-up sequence of the food just taken), a fullness bar empties as he fills up,
// and a stack of empty dishes grows upward from y = 440, one per dish, at the
// eat-up points.
#pragma once

#include <map>

#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "engine/DibBmp.h"
#include "ui/ProcessCtrl.h"

class FoodGameJoiner;

// One row of the contestants' animation table: a view whose first row is R uses
// rows R to R + 11 for its keys 0 to 11. Positions are screen coordinates; a play
// count of -1 loops.
struct FoodAnimationEntry {
  const char* file;
  int x, y;
  int count;
};

class FoodPlayerView : public C_DXDialog {
 public:
  enum : int {
    ANIM_WAIT = 0,
    ANIM_WIN = 1,
    ANIM_LOSE = 2,
    ANIM_BURGER_TAKE = 3,
    ANIM_BURGER_EAT = 4,
    ANIM_BURGER_EATUP = 5,
    ANIM_NOODLES_TAKE = 6,
    ANIM_NOODLES_EAT = 7,
    ANIM_NOODLES_EATUP = 8,
    ANIM_ICE_TAKE = 9,
    ANIM_ICE_EAT = 10,
    ANIM_ICE_EATUP = 11,
    ANIM_COUNT = 12
  };
  static constexpr int kTableRows = 36;
  static constexpr int kDishTop = 440;
  static constexpr int kDishStep = 10;

  FoodPlayerView() = default;
  ~FoodPlayerView() override = default;
  using C_DXDialog::Create;

  static const FoodAnimationEntry& TableRow(int row);

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y, FoodGameJoiner* contestant, int firstRow);
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;

  // The contestant's state changed.
  void OnJoinerChanged();
  void ShowAnimation(int key);
  void OnAnimationDone();
  static void SetPlayCount(C_DXTGA* animation, int count);
  void AddEmptyDish();

  CProcessCtrl& GetFullnessBar() { return m_Bar; }
  int GetCurrentKey() const { return m_nCurrentKey; }
  C_DXTGA* GetCurrent() const { return m_pCurrent; }
  C_DXTGA& GetAnimation(int key) { return m_aAnim[key]; }
  int GetEmptyDishes() const { return m_nDishes; }

 private:
  void UpdateBar();

  C_DXTGA m_aAnim[ANIM_COUNT];
  std::map<int, C_DXTGA*> m_Animations;
  int m_nCurrentKey = -1;
  C_DXTGA* m_pCurrent = nullptr;
  FoodGameJoiner* m_pJoiner = nullptr;
  CProcessCtrl m_Bar;
  C_DibBmp m_EmptyDish;
  bool m_bEmptyDishLoaded = false;
  int m_nDishes = 0;
};

// Two small panels on the picture panel CS_Game_Head_Base.
//
// CS_Game_PrevInter: the start panel of the glove and heart game. It shows the
// game's instructions over the game until the first click or key, then counts
// down 3, 2, 1 (12 frames each, or at once on a click or key) and plays the "go"
// animation, after which it closes. Use: Create(0, game, 0, 0),
// SetBackgroundPicture, the instructions with AddBitmap (the last item added shows
// first), DoModal.
//
// CS_Game_Head: a rules panel that shows one picture and closes on a click or key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/common/GameHeadBase.h"

class CS_Game_PrevInter : public CS_Game_Head_Base {
 public:
  // Frames each number (and the instructions after the start) stays.
  static constexpr int kFramesPerItem = 12;

  // The "go" animation (item 0) and the numbers 1, 2 and 3 (items 1 to 3).
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void ProcessMouse() override;
  // The last item shows first; -1 without items.
  int DoModal() override;

  // The dialog background (GetBackground) from a file, keyed at (keyX, keyY) when
  // asked, and the panel moved to (x, y).
  void SetBackgroundPicture(const std::string& file, int x, int y, BOOL bKey, int keyX, int keyY);
  // The next item: the shown one goes out of the list; at 0 the "go" animation plays.
  void Advance();

  int GetShown() const { return m_nShown; }
  BOOL IsStarted() const { return m_bStarted; }

  int m_nTicks = 0;
  int m_nShown = 3;  // the item shown
  BOOL m_bStarted = 0;

 private:
  // The items taken out of the list, kept until the panel goes.
  std::vector<std::unique_ptr<C_BaseWnd>> m_apTaken;
};

class CS_Game_Head : public CS_Game_Head_Base {
 public:
  // The rules picture "uidata\pvd\dig_ui\guize.bmp" at (0, 0).
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
};

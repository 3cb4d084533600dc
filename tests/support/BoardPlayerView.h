// The player's changes shown as on the board (the message boxes, card screens and
// animations that tests log) while one of these lives: the program sets that view
// as it starts, and a test that changes the player without the program's start
// holds one in its fixture.
#pragma once

#include "app/PlayerView.h"
#include "data/PlayerView.h"

namespace support {

class BoardPlayerViewScope {
 public:
  BoardPlayerViewScope() : m_pPrev(SetPlayerView(&BoardPlayerView())) {}
  ~BoardPlayerViewScope() { SetPlayerView(m_pPrev); }
  BoardPlayerViewScope(const BoardPlayerViewScope&) = delete;
  BoardPlayerViewScope& operator=(const BoardPlayerViewScope&) = delete;

 private:
  CPlayerView* m_pPrev;
};

}  // namespace support
